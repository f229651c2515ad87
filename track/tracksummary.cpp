/*
 * Works out a track's duration, extent and length. Extents come from the smallest and largest
 * coordinates, the length from successive geographic positions; a track without points returns
 * before either, with both left at zero.
 */
#include "tracksummary.h"

#include "geodesy.h"

#include <algorithm>

TrackSummary summarizeTrack(const TrackRecord &track, const std::vector<int> &segmentStarts,
    const std::optional<PointTimes> &times)
{
    TrackSummary s;
    // Keeps the ranges below inside the arrays: a stored count of -2 becomes 0.
    const int count = std::clamp(track.pointCount, 0, MAX_POINT_INDEX);
    s.pointCount = count;
    s.sampleInterval = track.sampleInterval;
    s.coordMode = track.coordMode;
    if (count == 1) {
        s.durationSeconds = 0.0;
    } else if (times && count > 1) {
        s.durationSeconds = times->spanSeconds;
        if (!segmentStarts.empty())
            s.pauseSeconds = times->pauseSeconds;
    } else if (count > 1 && track.sampleInterval != 0) {
        // There is one gap fewer than points: 5 points at interval 10 last 40 s.
        s.durationSeconds = double(count - 1) * track.sampleInterval;
    }
    if (count == 0)
        return s;

    // Index 0 is unused, and count is at least 1 here, so both iterators can be dereferenced.
    const auto xs = std::minmax_element(track.pointX.begin() + 1, track.pointX.begin() + count + 1);
    const auto ys = std::minmax_element(track.pointY.begin() + 1, track.pointY.begin() + count + 1);
    const double west = *xs.first, east = *xs.second, south = *ys.first, north = *ys.second;
    if (track.coordMode == 1) {
        s.eastWestMetres = east - west;
        s.northSouthMetres = north - south;
    } else {
        const double middleLatitude = (south + north) / 2, middleLongitude = (west + east) / 2;
        s.eastWestMetres = geodesicDistance(middleLatitude, west, middleLatitude, east);
        s.northSouthMetres = geodesicDistance(south, middleLongitude, north, middleLongitude);
    }
    const std::vector<GeoPosition> points = geographicPoints(track);
    // Moves only forward, so the starts must ascend; a start of 1 or a duplicate is passed over.
    auto nextStart = segmentStarts.begin();
    for (std::size_t i = 1; i < points.size(); ++i) {
        // points[i] is point i + 1 of the track.
        while (nextStart != segmentStarts.end() && *nextStart < int(i + 1))
            ++nextStart;
        // With a start at 4, i = 3 adds nothing for the step from point 3.
        if (nextStart != segmentStarts.end() && *nextStart == int(i + 1))
            continue;
        s.lengthMetres += geodesicDistance(points[i - 1].latitude, points[i - 1].longitude,
            points[i].latitude, points[i].longitude);
    }
    return s;
}
