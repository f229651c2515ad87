#pragma once

#include "trackrecord.h"

#include <QtGlobal>

#include <optional>
#include <vector>

// Figures about a track for a reader of numbers rather than of the plot.
struct TrackSummary
{
    int pointCount = 0;
    int sampleInterval = 0;
    int coordMode = 0;
    // How long the track lasted (see summarizeTrack); none when nothing tells.
    std::optional<double> durationSeconds;
    // Of the duration, the time between the segments of a track whose points all have times;
    // none for a track of one segment or without times.
    std::optional<double> pauseSeconds;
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

// The times of the points a track was read from (a GPX file's), when every point read had one.
struct PointTimes
{
    double spanSeconds = 0.0; // from the first point's time to the last's
    double pauseSeconds = 0.0; // from the end of each segment to the start of the next, added up
};

// segmentStarts: the points (indices from 1, ascending) that begin a segment after the first.
// The duration is the points' own: times's span where they all had times (a track of one point
// lasts 0 s), else (points - 1) x interval, and none where that says nothing (no point, or two
// or more at an interval of 0).
TrackSummary summarizeTrack(const TrackRecord &track, const std::vector<int> &segmentStarts = {},
    const std::optional<PointTimes> &times = std::nullopt);
