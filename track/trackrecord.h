#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// Highest index of every point array; points live at 1..pointCount, index 0 is never used.
inline constexpr int MAX_POINT_INDEX = 3000;

// Why a track cannot have count points in coordMode, or an empty text. A transfer stores -1 or
// -2 for a track of one point or none in coordinate mode 1; no other negative count comes from
// the logger.
QString impossibleCountReason(qint64 count, int coordMode);

// Why no track holds count points (more than MAX_POINT_INDEX), or an empty text.
QString tooManyPointsReason(qint64 count);

struct Fix
{
    float x = 0.0f; // longitude in decimal degrees, east positive
    float y = 0.0f; // latitude in decimal degrees, north positive
    float z = 0.0f; // altitude in metres, negative below sea level
};

// The one track the program holds. Plain data: the window and the readers fill it field by field.
struct TrackRecord
{
    using PointArray = std::array<float, MAX_POINT_INDEX + 1>;

    PointArray pointX {};
    PointArray pointY {};
    PointArray pointZ {};
    // Scratch for the screen plot and the printed report, each overwriting the other's values.
    PointArray plotX {};
    PointArray plotY {};
    std::int32_t pointCount = 0;
    std::int32_t headerWord = 0; // held, never saved or shown
    std::int16_t sampleInterval = 0;
    // 1: metric points with origin and end fixes; anything else: no fixes
    std::int16_t coordMode = 0;
    std::int16_t auxCode = 0;
    Fix originFix;
    Fix endFix;
};

// Puts every field of track back to its value at the program's start (all zero), in place.
void clearTrack(TrackRecord &track);

// The points of a track (indices from 1, ascending) that begin a segment after the first, held
// beside the track, which has no field for them: the step to each from the point before it is a
// jump, not a part of the path. A received track and a track file have one segment and none.
using SegmentStarts = std::vector<int>;

// Whether point begins a segment after the first, so that no path leads to it from point - 1.
bool startsSegment(const SegmentStarts &segmentStarts, int point);
