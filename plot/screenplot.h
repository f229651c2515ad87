#pragma once

#include "trackrecord.h"

#include <QImage>
#include <QString>

// Place of the plot surface in the main window's client area, in twips.
struct SurfacePlacement
{
    float left = 0.0f;
    float top = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// The surface starts 5 % in from the window's left and top edges and covers 80 % of its outer
// width and height. Depends on the window's outer size alone, so running it again on the size
// change it causes changes nothing.
SurfacePlacement placePlotSurface(float windowOuterWidth, float windowOuterHeight);

// The texts drawPlot leaves for the fields over the surface, by the fields' names.
struct ScreenPlotTexts
{
    QString text14; // track file name
    QString text9; // number of points
    QString text18; // sampling time
    QString text8; // scale: distance from the centre to the frame box
    // False when coordMode is neither 0 nor 1, or a degree track has no point: the six origin
    // and end fields then keep the texts they had.
    bool originEndWritten = false;
    QString text10, text11, text12; // origin longitude, latitude, altitude
    QString text15, text16, text17; // end longitude, latitude, altitude
};

// Size in logical pixels of the image that shows a surface of W x H twips.
QSize plotImageSize(float surfaceWidth, float surfaceHeight);

// Clears `image` to white and draws the plot of `track` on it: red cross, red frame box, black
// 3-pixel dots, cyan 1-pixel path. W and H are the surface's outer width and height in twips;
// an image of another size than plotImageSize(W, H) is replaced by one of that size (keeping its
// device pixel ratio). Leaves the surface coordinates (twips) of points 1..pointCount in
// track.plotX/plotY and touches no other entry. A pointCount above MAX_POINT_INDEX is taken as
// MAX_POINT_INDEX, a negative one as 0.
ScreenPlotTexts drawPlot(QImage &image, TrackRecord &track, float surfaceWidth, float surfaceHeight,
    const QString &fileName);
