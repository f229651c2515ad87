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
