#pragma once

#include "trackrecord.h"

#include <QtGlobal>

#include <vector>

// Figures about a track for a reader of numbers rather than of the plot.
struct TrackSummary
{
    int pointCount = 0;
    int sampleInterval = 0;
    int coordMode = 0;
    qint64 durationSeconds = 0; // (points - 1) x interval, 0 without points
    // Extent in metres. A metric track's are those of its own coordinates; a degree track's are
    // geodesics on the WGS84 ellipsoid: east-west between the westmost and eastmost longitudes
    // at the middle latitude, north-south between the lowest and highest latitudes at the middle
    // longitude.
    double eastWestMetres = 0.0;
    double northSouthMetres = 0.0;
    // Sum of the geodesics between successive points on the WGS84 ellipsoid, a metric track's
    // points converted about its origin fix first (as for GPX); the step to a point that begins
    // a segment is a jump, not counted.
    double lengthMetres = 0.0;
};

// segmentStarts: the points (indices from 1, ascending) that begin a segment after the first.
TrackSummary summarizeTrack(const TrackRecord &track, const std::vector<int> &segmentStarts = {});
