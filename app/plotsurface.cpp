#include "plotsurface.h"

#include <QMouseEvent>
#include <QPainter>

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
    QPainter painter(this);
    painter.drawImage(0, 0, m_image);
}

void PlotSurface::resizeEvent(QResizeEvent *event)
{
    // A new size keeps what was drawn where it still fits; the rest is background.
    if (m_image.size() != event->size()) {
        QImage next(event->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        next.fill(Qt::white);
        if (!m_image.isNull()) {
            QPainter painter(&next);
            painter.drawImage(0, 0, m_image);
        }
        m_image = next;
    }
    emit resized();
}

void PlotSurface::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}
