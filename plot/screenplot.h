#pragma once

#include "fieldtexts.h"
#include "plotview.h"
#include "trackrecord.h"

#include <QImage>
#include <QString>

#include <optional>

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

// The texts drawPlot leaves for the fields over the surface.
struct ScreenPlotTexts
{
    QString fileName; // the track file's name, its steering characters escaped
    QString pointCount;
    QString samplingTime;
    QString scale; // distance from the centre to the frame box
    // False when coordMode is neither 0 nor 1, or a degree track has no point: the six origin
    // and end fields then keep the texts they had.
    bool originEndWritten = false;
    FixFieldTexts origin;
    FixFieldTexts end;
    // The view drawn and how it lies on the surface, in twips.
    ViewMapping mapping;
};

// Size in logical pixels of the image that shows a surface of W x H twips.
QSize plotImageSize(float surfaceWidth, float surfaceHeight);

// Clears `image` to white and draws on it the plot of `track` for a surface of W x H twips (its
// outer width and height), through `view` or, when there is none, the automatic view: red cross,
// red frame box, black 3-pixel dots, cyan 1-pixel path, in logical pixels of the image at its
// device pixel ratio. The image is the caller's, sized plotImageSize(W, H); what falls outside it
// is cut off. The path leads to no point of segmentStarts from the point before it; the dots stay.
// Leaves the surface coordinates (twips) of points 1..pointCount in track.plotX/plotY and touches
// no other entry. A pointCount above MAX_POINT_INDEX is taken as MAX_POINT_INDEX, a negative one
// as 0.
ScreenPlotTexts drawPlot(QImage &image, TrackRecord &track, float surfaceWidth, float surfaceHeight,
    const QString &fileName, const std::optional<PlotView> &view = std::nullopt,
    const SegmentStarts &segmentStarts = {});
