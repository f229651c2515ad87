#pragma once

#include "plotview.h"
#include "trackrecord.h"
#include "viewfields.h"

#include <QObject>

#include <functional>
#include <optional>

class PlotSurface;
class QLineEdit;

// The graph-settings panel at work: the view the plot is drawn through, set from the panel's
// three fields or by the mouse on the surface (the wheel zooms about the pointer, a drag pans),
// with the fields following what is shown.
class PlotViewPanel : public QObject
{
    Q_OBJECT
public:
    // `redraw` draws the plot through view() and reports the drawing to drawn().
    PlotViewPanel(const TrackRecord &track, PlotSurface *surface, QLineEdit *longitude,
        QLineEdit *latitude, QLineEdit *width, std::function<void()> redraw,
        QObject *parent = nullptr);

    // The view chosen; none while the plot shows the automatic view.
    const std::optional<PlotView> &view() const { return m_view; }
    // What the last drawing showed and how it lay on the surface (twips).
    void drawn(const ViewMapping &mapping) { m_mapping = mapping; }
    // The fields were just filled with the plot's own texts for the view drawn.
    void filled();

    // Reads the fields and redraws through the view they ask for; a field that cannot be read is
    // reported in a message and nothing changes.
    void apply();
    // Back to the automatic view; the caller redraws and refills the fields.
    void reset() { m_view.reset(); }

    // How much narrower one notch of the wheel away from the user makes the view.
    static constexpr double ZOOM_PER_STEP = 0.8;

private:
    void show(const PlotView &view);
    void zoom(QPointF at, double steps);
    void pan(QPointF delta);

    const TrackRecord &m_track;
    PlotSurface *m_surface;
    QLineEdit *m_longitude;
    QLineEdit *m_latitude;
    QLineEdit *m_width;
    std::function<void()> m_redraw;
    std::optional<PlotView> m_view;
    ViewMapping m_mapping;
    ViewFields m_shown;
};
