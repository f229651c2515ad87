#pragma once

#include <QString>

#include <array>
#include <cstdint>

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
