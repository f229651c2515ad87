#pragma once

#include <QString>

#include <functional>

// A text as it is printed in a limited width: at which size, and whole or shortened.
struct FittedText
{
    QString text;
    double points;

    bool operator==(const FittedText &) const = default;
};

// The width in millimetres that text takes at a size in points.
using TextWidth = std::function<double(const QString &text, double points)>;

// Fits text into availableMm: at points where it fits there; else at the largest size down to
// minPoints, in steps of a tenth of a point, at which it fits; else at minPoints, cut after the
// most whole characters that fit with "…" behind them ("…" alone where no character fits).
FittedText fitText(const QString &text, double availableMm, double points, double minPoints,
    const TextWidth &widthAt);

// The length of the longest beginning of text that ends between whole characters, never inside
// one (a surrogate pair, a base and its marks), and whose width is at most availableWidth, as
// widthOf(length) gives the width of the first length code units; 0 where not even the first
// character fits.
qsizetype wholeCharactersWithin(
    const QString &text, double availableWidth, const std::function<double(qsizetype)> &widthOf);
