#pragma once

#include "gpxdescription.h"
#include "trackformatkind.h"

#include <QString>

// What the program says about a GPX file, in Japanese: why one is no GPX it reads, what was read
// of one and what was left, what a conversion from one drops.

// The first element is not a GPX root: names it and the formats the program reads.
QString notGpxReason(const QString &rootName);
// A GPX root in a namespace of neither GPX 1.1 nor 1.0: names the one found and those expected.
QString gpxNamespaceReason(const QString &found);
// There is no track number wanted (from 1) among the tracks that have points.
QString noSuchTrackReason(int wanted, int tracks);

// What was read of the input that subject names as a sentence's subject ("ファイル「walk.gpx」",
// "標準入力"), when there is something to tell: more tracks or segments than the one line read,
// more routes than the one read, an interval from times that is irregular or none, a thinned
// track. Its lines are joined by newlines; empty when all is plain. tracksTold false leaves out
// the tracks and segments, for a reader who chose the track among them and sees its segments apart.
QString gpxReadNoticeOf(
    const QString &subject, const GpxFileDescription &file, bool tracksTold = true);

// What a conversion from the GPX file into output drops, once, or empty when nothing is.
QString gpxDroppedNotice(const GpxFileDescription &file, TrackFormat output);
