/*
 * Measures track points against point 1, working on entries 1 to count and leaving entry 0 alone.
 * The loops check no bounds, so count has to come from plottedPointCount or be known to fit the
 * arrays.
 */
#include "trackoffsets.h"

#include <algorithm>
#include <cmath>

int plottedPointCount(const TrackRecord &track)
{
    return std::clamp(int(track.pointCount), 0, MAX_POINT_INDEX);
}

OffsetMaxima offsetMaxima(const TrackRecord &track, int count)
{
    OffsetMaxima maxima;
    for (int i = 1; i <= count; ++i) {
        const float offset = std::fabs(track.pointX[i] - track.pointX[1]);
        // A NaN offset fails this test and leaves the maximum unchanged.
        if (offset > maxima.maxX)
            maxima.maxX = offset;
    }
    for (int i = 1; i <= count; ++i) {
        const float offset = std::fabs(track.pointY[i] - track.pointY[1]);
        if (offset > maxima.maxY)
            maxima.maxY = offset;
    }
    return maxima;
}

OffsetMaxima writeOffsets(TrackRecord &track, int count)
{
    for (int i = 1; i <= count; ++i) {
        track.plotX[i] = track.pointX[i] - track.pointX[1];
        track.plotY[i] = track.pointY[i] - track.pointY[1];
    }
    return offsetMaxima(track, count);
}
