#pragma once

#include "gpxdescription.h"
#include "trackrecord.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// GPX 1.1. A degree track is one <trk> with one <trkseg>, a <trkpt> per point with <ele> from z.
// A metric track (coordMode 1) has its origin and end fixes as the waypoints 原点 and 終点, and
// its points converted about the origin fix to latitude and longitude (see geodesy.h). The
// sampling interval, the point count and the mode are told in the metadata's <desc>. No times:
// the logger records none. A file is read by what it holds, whatever its name (see
// trackformat.h).

// The GPX for track. Returns false, with a Japanese reason, when the track cannot be written: a
// point count above MAX_POINT_INDEX, a value that is not a finite number, a latitude or longitude
// out of range.
bool gpxBytes(const TrackRecord &track, QByteArray *bytes, QString *reason);

// Reads a GPX 1.0 or 1.1 document into a coordMode 0 track: its track number wantedTrack (from 1,
// counting the root's tracks that have points, in file order), or when the file has no such
// track and wantedTrack is 1, its first route with points, or else its waypoints. The segments of
// a track are joined into one line. Every field of track is set: the fixes, auxCode and headerWord
// to 0; the sampling interval from the times of the points kept (see GpxFileDescription::Times),
// or where none has a time from the metadata's description this program writes, else 0. More
// than MAX_POINT_INDEX points are thinned evenly to that many, the first and the last kept. What
// the file held beside the track goes into *description. On failure (broken XML, no GPX, a bad
// point, no track wantedTrack) returns false, leaves track as it was and puts a Japanese reason,
// naming the line where there is one, into *reason.
bool readGpx(QIODevice &device, TrackRecord &track, QString *reason,
    GpxFileDescription *description = nullptr, int wantedTrack = 1);
