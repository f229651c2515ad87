#pragma once

#include "trackoffsets.h"
#include "trackrecord.h"

#include <QLineF>
#include <QPointF>
#include <QRectF>

#include <optional>

// The axis whose half extent of the frame box a view's width measures.
enum class ViewAxis { Width, Height };

// What part of the track a plot shows: a centre, as an offset from point 1, and the width w, the
// distance from the centre to the frame box along `axis`. Both are in the track's unit: degrees
// for a degree track, metres for any other.
struct PlotView
{
    double centreX = 0.0;
    double centreY = 0.0;
    double width = 0.0;
    ViewAxis axis = ViewAxis::Width;

    bool operator==(const PlotView &) const = default;
};

// Point 1 at the centre and the larger of the maxima as the width, on its axis; a tie goes to the
// width axis.
PlotView automaticView(OffsetMaxima maxima);

// A view laid onto a frame box centred on (cx, cy), with half extents rx and ry in the output's
// units and y growing downward: east is right, north is up.
struct ViewMapping
{
    PlotView view;
    double cx = 0.0;
    double cy = 0.0;
    // Output units per track unit: rx / w or ry / w by the view's axis; 0 for a width of 0 or
    // less (or one so small that the scale would be no number), which puts every point on the
    // centre.
    double plotScale = 0.0;

    // Where an offset from point 1 lands.
    QPointF place(double offsetX, double offsetY) const;
    // The offset from point 1 shown at an output position; the centre when plotScale is 0.
    QPointF offsetAt(QPointF output) const;
};

ViewMapping mapView(const PlotView &view, double cx, double cy, double rx, double ry);

// Writes the offsets of points 1..count from point 1 into plotX/plotY, then replaces them with
// their output positions (single precision) under `view`, or under the automatic view when there
// is none. Returns the mapping used.
ViewMapping placeTrack(TrackRecord &track, int count, const std::optional<PlotView> &view,
    double cx, double cy, double rx, double ry);

// The view whose width is `factor` times the mapping's, with what is shown at `output` kept
// there. A mapping without scale, or a width beyond what single precision shows, comes back
// unchanged.
PlotView zoomedAbout(const ViewMapping &mapping, QPointF output, double factor);

// The view that shows at p + delta what the mapping shows at p. A mapping without scale is
// returned unchanged.
PlotView draggedBy(const ViewMapping &mapping, QPointF delta);

// The part of `segment` that lies within `bounds`, or none. A segment whose ends both lie within
// bounds grown by `tolerance` on every side comes back exactly as it was.
std::optional<QLineF> clipSegment(QLineF segment, const QRectF &bounds, double tolerance = 0.0);
