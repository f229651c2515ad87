#include "textfit.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace {

const QString ELLIPSIS = QStringLiteral("…");

} // namespace

FittedText fitText(const QString &text, double availableMm, double points, double minPoints,
    const TextWidth &widthAt)
{
    const double full = widthAt(text, points);
    if (text.isEmpty() || full <= availableMm)
        return { text, points };

    // Widths grow about in proportion to the size: start near the size that fits and step down
    // to where the measured width does.
    const double limit = std::max(availableMm, 0.0);
    double size = std::floor(points * limit / full * 10) / 10;
    size = std::min(size, points - 0.1);
    while (size >= minPoints && widthAt(text, size) > availableMm)
        size = std::round((size - 0.1) * 10) / 10;
    if (size >= minPoints) {
        while (size + 0.1 < points && widthAt(text, size + 0.1) <= availableMm)
            size = std::round((size + 0.1) * 10) / 10;
        return { text, size };
    }

    // Cut between whole characters, never inside one (a surrogate pair, a base and its marks).
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    QString best = ELLIPSIS;
    for (qsizetype end = graphemes.toNextBoundary(); end > 0 && end < text.size();
         end = graphemes.toNextBoundary()) {
        const QString candidate = text.left(end) + ELLIPSIS;
        if (widthAt(candidate, minPoints) > availableMm)
            break;
        best = candidate;
    }
    return { best, minPoints };
}

qsizetype wholeCharactersWithin(
    const QString &text, double availableWidth, const std::function<double(qsizetype)> &widthOf)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype fits = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary()) {
        if (widthOf(end) > availableWidth)
            break;
        fits = end;
    }
    return fits;
}
