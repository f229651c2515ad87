#include "trackoffsets.h"

#include "formatpattern.h"

#include <algorithm>
#include <cmath>

int plottedPointCount(const TrackRecord &track)
{
    return std::clamp(int(track.pointCount), 0, MAX_POINT_INDEX);
}

OffsetMaxima writeOffsets(TrackRecord &track, int count)
{
    for (int i = 1; i <= count; ++i) {
        track.plotX[i] = track.pointX[i] - track.pointX[1];
        track.plotY[i] = track.pointY[i] - track.pointY[1];
    }
    OffsetMaxima maxima;
    for (int i = 1; i <= count; ++i) {
        if (std::fabs(track.plotX[i]) > maxima.maxX)
            maxima.maxX = std::fabs(track.plotX[i]);
    }
    for (int i = 1; i <= count; ++i) {
        if (std::fabs(track.plotY[i]) > maxima.maxY)
            maxima.maxY = std::fabs(track.plotY[i]);
    }
    return maxima;
}

QString scalePattern(int coordMode)
{
    return coordMode == 0 ? QStringLiteral("##.####°") : QStringLiteral("######m");
}

QString scaleText(double width, int coordMode)
{
    return formatPattern(float(width), scalePattern(coordMode));
}
