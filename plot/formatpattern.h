#pragma once

#include <QString>

// Writes a number by a pattern of literal text, one run of '#' digit places, an optional '.'
// with a second run of '#' places, and literal text again ("東経###.####°", "######m").
// A single-precision value is first taken to 7 significant digits, a double to 15, a whole
// number exactly; then rounded half away from zero to the pattern's decimals.
QString formatPattern(float value, const QString &pattern);
QString formatPattern(double value, const QString &pattern);
QString formatPattern(qint64 value, const QString &pattern);
inline QString formatPattern(int value, const QString &pattern)
{
    return formatPattern(qint64(value), pattern);
}
