#pragma once

#include "gpxdescription.h"
#include "trackrecord.h"

#include <QString>

class QIODevice;

// Reads a GPX 1.0 or 1.1 document into a coordMode 0 track: its track number wantedTrack (from 1,
// counting the root's tracks that have points, in file order), or when the file has no such
// track and wantedTrack is 1, its first route with points, or else its waypoints. The segments of
// a track are joined into one line. Every field of track is set: the fixes, auxCode and headerWord
// to 0; the sampling interval from the times of the points kept (see GpxFileDescription::Times),
// or where none has a time from the metadata's description this program writes, else 0. More
// than MAX_POINT_INDEX points are thinned evenly to that many, the first and the last kept. What
// the file held beside the track goes into *description. On failure (broken XML, no GPX, a bad
// point, no track wantedTrack) returns false, leaves track as it was and puts a Japanese reason,
// naming the line where there is one, into *reason. A file is read by what it holds, whatever its
// name (see trackformat.h).
bool readGpx(QIODevice &device, TrackRecord &track, QString *reason,
    GpxFileDescription *description = nullptr, int wantedTrack = 1);
