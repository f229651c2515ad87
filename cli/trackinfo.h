#pragma once

#include "trackformat.h"
#include "trackrecord.h"

#include <QString>

// What info tells of one track read from an input (path "-" for standard input): its block of
// Japanese lines.
QString infoText(const QString &path, const TrackRecord &track, const OpenedTrack &opened);

// A duration as info says it: "19.8 秒（0:19.8）", to the millisecond.
QString durationText(double seconds);
