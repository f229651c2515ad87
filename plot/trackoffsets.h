#pragma once

#include "trackrecord.h"

#include <QString>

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

// Writes the offsets of points 1..count from point 1 into plotX/plotY (single precision) and
// returns the largest absolute offsets, found by a strictly-greater test starting from 0.
OffsetMaxima writeOffsets(TrackRecord &track, int count);

// The pattern of the scale text: degrees for coordMode 0, metres for any other mode.
QString scalePattern(int coordMode);

// The scale text of a view's width as the plot and its settings show it: in single precision
// through the scale pattern.
QString scaleText(double width, int coordMode);
