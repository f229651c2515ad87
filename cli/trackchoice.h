#pragma once

#include "arguments.h"
#include "gpxdescription.h"

#include <QString>

// The "--track N" option of the commands that read a track: which of a GPX file's tracks with
// points to read, from 1.
inline const QString TRACK_OPTION = QStringLiteral("--track");

// The track number asked for, 1 when the option is not given; false with a Japanese reason when
// its value is not a whole number from 1.
bool chosenTrack(const Arguments &parsed, int *track, QString *reason);

// The lines info adds for a GPX file: what was read, the segments of a track read, the tracks,
// routes and waypoints of the file.
QString gpxInfoLines(const GpxFileDescription &file);
