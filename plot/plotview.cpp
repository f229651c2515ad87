/*
 * Works out which part of a track is shown and where its points land in a frame box; nothing is
 * drawn here. mapView() joins a view and a box into a ViewMapping, and placeTrack() applies one to
 * a whole track. zoomedAbout() and draggedBy() go from a mapping to a new view, which has to be
 * mapped again to take effect. A plotScale of 0 marks a mapping without scale and is tested before
 * dividing by it.
 */
#include "plotview.h"

#include <cmath>
#include <limits>

PlotView automaticView(OffsetMaxima maxima)
{
    PlotView view;
    if (maxima.maxX >= maxima.maxY) {
        view.width = double(maxima.maxX);
        view.axis = ViewAxis::Width;
    } else {
        view.width = double(maxima.maxY);
        view.axis = ViewAxis::Height;
    }
    return view;
}

ViewMapping mapView(const PlotView &view, double cx, double cy, double rx, double ry)
{
    ViewMapping mapping;
    mapping.view = view;
    mapping.cx = cx;
    mapping.cy = cy;
    if (view.width > 0.0)
        mapping.plotScale = (view.axis == ViewAxis::Width ? rx : ry) / view.width;
    // A width too small for its scale to be a number shows as one without scale.
    if (!std::isfinite(mapping.plotScale))
        mapping.plotScale = 0.0;
    return mapping;
}

QPointF ViewMapping::place(double offsetX, double offsetY) const
{
    return { cx + (offsetX - view.centreX) * plotScale, cy - (offsetY - view.centreY) * plotScale };
}

QPointF ViewMapping::offsetAt(QPointF output) const
{
    if (plotScale == 0.0)
        return { view.centreX, view.centreY };
    return { view.centreX + (output.x() - cx) / plotScale,
        view.centreY - (output.y() - cy) / plotScale };
}

ViewMapping placeTrack(TrackRecord &track, int count, const std::optional<PlotView> &view,
    double cx, double cy, double rx, double ry)
{
    // The offsets come first because the automatic view is made from their maxima; the loop then
    // overwrites them with positions.
    const OffsetMaxima maxima = writeOffsets(track, count);
    const ViewMapping mapping = mapView(view.value_or(automaticView(maxima)), cx, cy, rx, ry);
    for (int i = 1; i <= count; ++i) {
        const QPointF p = mapping.place(double(track.plotX[i]), double(track.plotY[i]));
        track.plotX[i] = float(p.x());
        track.plotY[i] = float(p.y());
    }
    return mapping;
}

PlotView zoomedAbout(const ViewMapping &mapping, QPointF output, double factor)
{
    if (mapping.plotScale == 0.0 || !(factor > 0.0))
        return mapping.view;
    const QPointF kept = mapping.offsetAt(output);
    PlotView view = mapping.view;
    view.width *= factor;
    const double scale = mapping.plotScale / factor;
    // The width is shown in single precision, and a scale must stay a number.
    if (!(view.width > 0.0) || view.width > double(std::numeric_limits<float>::max())
        || !std::isnormal(scale))
        return mapping.view;
    // Solves place() for the centre that keeps the offset under output. With cx 100, scale 2 and
    // centre 0, output 120 shows offset 10; factor 0.5 makes the scale 4 and the centre 10 - 20 /
    // 4 = 5, and 100 + (10 - 5) * 4 is 120 again.
    view.centreX = kept.x() - (output.x() - mapping.cx) / scale;
    view.centreY = kept.y() + (output.y() - mapping.cy) / scale;
    return view;
}

PlotView draggedBy(const ViewMapping &mapping, QPointF delta)
{
    if (mapping.plotScale == 0.0)
        return mapping.view;
    PlotView view = mapping.view;
    view.centreX -= delta.x() / mapping.plotScale;
    view.centreY += delta.y() / mapping.plotScale;
    return view;
}

std::optional<QLineF> clipSegment(QLineF segment, const QRectF &bounds, double tolerance)
{
    const QRectF grown = bounds.adjusted(-tolerance, -tolerance, tolerance, tolerance);
    if (grown.contains(segment.p1()) && grown.contains(segment.p2()))
        return segment;
    // Liang–Barsky: the segment is p1 + t (p2 - p1), 0 <= t <= 1, cut by each side in turn.
    const double dx = segment.dx();
    const double dy = segment.dy();
    double enter = 0.0;
    double leave = 1.0;
    // Keeps the t with t * towards <= room, where room is the distance from p1 to the side,
    // negative outside it. A negative towards raises enter, a positive one lowers leave, and a
    // segment parallel to the side is decided by room alone. For sides at 0 and 10, x from -5 to
    // 15 gives enter 5 / 20 = 0.25 and leave 15 / 20 = 0.75.
    const auto cut = [&](double towards, double room) {
        if (towards == 0.0)
            return room >= 0.0;
        const double t = room / towards;
        if (towards < 0.0) {
            if (t > leave)
                return false;
            enter = std::max(enter, t);
        } else {
            if (t < enter)
                return false;
            leave = std::min(leave, t);
        }
        return true;
    };
    const QPointF p = segment.p1();
    if (!cut(-dx, p.x() - bounds.left()) || !cut(dx, bounds.right() - p.x())
        || !cut(-dy, p.y() - bounds.top()) || !cut(dy, bounds.bottom() - p.y()))
        return std::nullopt;
    if (!std::isfinite(enter) || !std::isfinite(leave) || enter > leave)
        return std::nullopt;
    return QLineF(segment.pointAt(enter), segment.pointAt(leave));
}
