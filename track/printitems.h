#pragma once

#include <QString>

// Numbers in printed lists (window lines, track files, the report) carry a sign place in front
// (a space, or '-') and one space behind.
QString printedInteger(qint64 value);

// Width of one print zone, in columns.
inline constexpr int PRINT_ZONE_WIDTH = 14;
