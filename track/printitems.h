#pragma once

#include <QString>
#include <QStringList>

// Numbers in printed lists (window lines, track files, the report) carry a sign place in front
// (a space, or '-') and one space behind.
QString printedInteger(qint64 value);

// A single-precision value as a printed item: rounded to 7 significant digits, shortest form
// (" .5 ", "-.5 ", " 139.7671 "), exponent form (" 1.234567E+07 ", "-1E-03 ") from 1E+07 up and
// below .01. Never longer than 14 characters. Not-a-number and infinities have no printed form
// and give an empty string.
QString printedSingle(float value);

// value with at most decimals places after the point, trailing zeros and a trailing point dropped,
// and never "-0" ("12.5", "3", "0"): for texts that are read by people and other tools, not printed
// in zones.
QString trimmedDecimal(double value, int decimals);

// Width of one print zone, in columns.
inline constexpr int PRINT_ZONE_WIDTH = 14;

// What follows an item in a printed list.
enum class PrintSeparator {
    Join, // the next item follows directly
    NextZone, // the next item starts at the next zone
    EndOfLine,
};

// Lays out items in print zones. After NextZone the next item starts at the first zone boundary
// at or after the end of the item (but after its start), so an item that fills its zone exactly
// is followed directly by the next one.
class PrintedLines
{
public:
    void add(const QString &item, PrintSeparator after);
    // The finished lines, without line ends; a line still open is included.
    QStringList lines() const;
    // All lines, each followed by lineEnd.
    QString text(const QString &lineEnd) const;

private:
    QStringList m_done;
    QString m_current;
    bool m_open = false;
};
