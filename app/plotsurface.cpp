#include "plotsurface.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

PlotSurface::PlotSurface(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void PlotSurface::paintEvent(QPaintEvent *)
{
    // The density is known for certain only here, where the picture meets the screen; the drawing
    // is asked for once this paint is over.
    if (!m_image.isNull() && m_image.devicePixelRatio() != devicePixelRatioF()) {
        fitImage();
        QMetaObject::invokeMethod(this, &PlotSurface::densityChanged, Qt::QueuedConnection);
    }
    QPainter painter(this);
    painter.drawImage(0, 0, m_image);
}

void PlotSurface::fitImage()
{
    const QSize size = this->size().expandedTo(QSize(1, 1));
    const qreal ratio = devicePixelRatioF();
    if (!m_image.isNull() && m_image.deviceIndependentSize().toSize() == size
        && m_image.devicePixelRatio() == ratio)
        return;
    // A new size keeps what was drawn where it still fits; the rest is background.
    QImage next(size * ratio, QImage::Format_RGB32);
    next.setDevicePixelRatio(ratio);
    next.fill(Qt::white);
    if (!m_image.isNull()) {
        QPainter painter(&next);
        painter.drawImage(0, 0, m_image);
    }
    m_image = next;
}

void PlotSurface::resizeEvent(QResizeEvent *)
{
    fitImage();
    emit resized();
}

void PlotSurface::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only a shown surface knows the screen it is on.
    fitImage();
}

void PlotSurface::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

void PlotSurface::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_dragAt = event->position();
}

void PlotSurface::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF delta = event->position() - m_dragAt;
    m_dragAt = event->position();
    if (!delta.isNull())
        emit dragged(delta);
}

void PlotSurface::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}

void PlotSurface::wheelEvent(QWheelEvent *event)
{
    // A notch is 120 eighths of a degree; touch pads send parts of one.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0.0)
        emit wheelTurned(event->position(), steps);
    event->accept();
}
