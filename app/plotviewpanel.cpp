/*
 * Keeps the plot's view and the three fields in step. Wheel, drag and field edits each work out a
 * new view from m_mapping, the last drawing, and go through show(), which redraws and refills the
 * fields; an unchanged view is dropped.
 */
#include "plotviewpanel.h"

#include "messagebox.h"
#include "plotsurface.h"
#include "twips.h"

#include <QLineEdit>

#include <cmath>

PlotViewPanel::PlotViewPanel(const TrackRecord &track, PlotSurface *surface, QLineEdit *longitude,
    QLineEdit *latitude, QLineEdit *width, std::function<void()> redraw, QObject *parent)
    : QObject(parent)
    , m_track(track)
    , m_surface(surface)
    , m_longitude(longitude)
    , m_latitude(latitude)
    , m_width(width)
    , m_redraw(std::move(redraw))
{
    connect(surface, &PlotSurface::wheelTurned, this, &PlotViewPanel::zoom);
    connect(surface, &PlotSurface::dragged, this, &PlotViewPanel::pan);
}

void PlotViewPanel::filled()
{
    // m_shown holds the texts as displayed, which apply() hands to requestedView with the current
    // ones.
    m_shown = viewFields(m_track, m_mapping.view);
    m_shown.longitudeText = m_longitude->text();
    m_shown.latitudeText = m_latitude->text();
    m_shown.widthText = m_width->text();
}

void PlotViewPanel::apply()
{
    const ViewRequest request = requestedView(
        m_track, m_mapping.view, m_shown, m_longitude->text(), m_latitude->text(), m_width->text());
    if (!request.view) {
        showMessage(m_surface->window(), request.message);
        return;
    }
    if (*request.view == m_mapping.view)
        return;
    show(*request.view);
}

void PlotViewPanel::show(const PlotView &view)
{
    // The redraw goes through m_view and reports back through drawn(), so m_mapping is new only
    // after it; the fields must be filled last.
    m_view = view;
    m_redraw();
    m_shown = viewFields(m_track, m_mapping.view);
    if (m_shown.hasCentre) {
        m_longitude->setText(m_shown.longitudeText);
        m_latitude->setText(m_shown.latitudeText);
    }
    m_width->setText(m_shown.widthText);
    for (QLineEdit *field : { m_longitude, m_latitude, m_width })
        field->setCursorPosition(0);
}

void PlotViewPanel::zoom(QPointF at, double steps)
{
    // Steps multiply: two notches give 0.8 * 0.8 = 0.64, one towards the user 1 / 0.8 = 1.25.
    const PlotView view
        = zoomedAbout(m_mapping, at * TWIPS_PER_PIXEL, std::pow(ZOOM_PER_STEP, steps));
    if (view != m_mapping.view)
        show(view);
}

void PlotViewPanel::pan(QPointF delta)
{
    const PlotView view = draggedBy(m_mapping, delta * TWIPS_PER_PIXEL);
    if (view != m_mapping.view)
        show(view);
}
