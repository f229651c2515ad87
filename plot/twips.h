#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QtMath>

// Every position and size of the window, its controls and the plot surface is given in twips
// (1440 per inch). At 96 logical dots per inch one logical pixel is 15 twips; Qt's own high-DPI
// scaling takes logical pixels on to device pixels.
inline constexpr int TWIPS_PER_PIXEL = 15;

constexpr int twipsToPixels(int twips)
{
    return (twips + (twips >= 0 ? TWIPS_PER_PIXEL / 2 : -TWIPS_PER_PIXEL / 2)) / TWIPS_PER_PIXEL;
}

constexpr double twipsToPixelsF(double twips)
{
    return twips / TWIPS_PER_PIXEL;
}

constexpr int pixelsToTwips(int pixels)
{
    return pixels * TWIPS_PER_PIXEL;
}

inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(
        twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

inline QSize twipsToPixels(QSizeF twips)
{
    return QSize(qRound(twips.width() / TWIPS_PER_PIXEL), qRound(twips.height() / TWIPS_PER_PIXEL));
}

// The size in twips of something that was given the size `given` and now measures `pixels`: the
// exact twips while it still has the size it was given, its pixels in twips once something else
// has changed it.
inline QSizeF currentTwipsSize(QSizeF given, QSize pixels)
{
    if (twipsToPixels(given) == pixels)
        return given;
    return QSizeF(pixelsToTwips(pixels.width()), pixelsToTwips(pixels.height()));
}
