#pragma once

#include "trackrecord.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// GPX 1.1. A degree track is one <trk> with one <trkseg>, a <trkpt> per point with <ele> from z.
// A metric track (coordMode 1) has its origin and end fixes as the waypoints 原点 and 終点, and
// its points converted about the origin fix to latitude and longitude (see geodesy.h). The
// sampling interval, the point count and the mode are told in the metadata's <desc>. No times:
// the logger records none.

// The GPX for track. Returns false, with a Japanese reason, when the track cannot be written: a
// point count above MAX_POINT_INDEX, a value that is not a finite number, a latitude or longitude
// out of range.
bool gpxBytes(const TrackRecord &track, QByteArray *bytes, QString *reason);

// Writes the GPX for track to path through saveFileContents. On failure returns false and puts a
// Japanese message naming the file and the reason into *errorMessage; on success *warning is set
// as writeTrackFile sets it.
bool writeGpxFile(
    const QString &path, const TrackRecord &track, QString *errorMessage, QString *warning);

struct GpxReadCounts
{
    qint64 pointsRead = 0; // points of the track, route or waypoints taken
    int pointsKept = 0; // after thinning to MAX_POINT_INDEX
};

// Reads the first track (or else the first route, or else the waypoints) of a GPX 1.0 or 1.1
// document into a coordMode 0 track. Every field of track is set: the fixes, auxCode and
// headerWord to 0, the sampling interval from the metadata's description this program writes,
// else 0. More than MAX_POINT_INDEX points are thinned evenly to that many, the first and the last
// kept. On failure returns false, leaves track as it was and puts a Japanese reason naming the
// line into *reason.
bool readGpx(QIODevice &device, TrackRecord &track, QString *reason, GpxReadCounts *counts);

// readGpx on the file at path; messages name the file. *notice is set, on success, when the track
// was thinned (how many points were read and kept), and cleared otherwise.
bool readGpxFile(const QString &path, TrackRecord &track, QString *errorMessage, QString *notice);
