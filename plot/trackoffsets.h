#pragma once

#include "trackrecord.h"

// What the screen plot and the printed report share: both draw the track relative to point 1,
// and the automatic view (plotview.h) scales it by the larger of its largest east–west and
// north–south offsets.

// The points both visit: pointCount kept within the arrays (a negative count visits none).
int plottedPointCount(const TrackRecord &track);

struct OffsetMaxima
{
    float maxX = 0.0f;
    float maxY = 0.0f;
};

// The largest absolute offsets of points 1..count from point 1 (single precision), found by a
// strictly-greater test starting from 0.
OffsetMaxima offsetMaxima(const TrackRecord &track, int count);

// Writes the offsets of points 1..count from point 1 into plotX/plotY and returns their maxima.
OffsetMaxima writeOffsets(TrackRecord &track, int count);
