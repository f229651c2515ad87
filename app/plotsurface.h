#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

// The plot's drawing surface: a white picture that keeps what is drawn on it across repaints
// until it is cleared. paintEvent only copies the picture to the screen. The surface is the one
// owner of the picture: it makes it at its own size and at the screen's pixel density.
class PlotSurface : public QWidget
{
    Q_OBJECT
public:
    explicit PlotSurface(QWidget *parent = nullptr);

    // The picture, one pixel per logical pixel of the surface, each of them devicePixelRatio()
    // device pixels across.
    QImage &image() { return m_image; }
    const QImage &image() const { return m_image; }

signals:
    void doubleClicked();
    void resized();
    // The wheel turned by `steps` notches (away from the user positive) over `at`, in logical
    // pixels of the surface.
    void wheelTurned(QPointF at, double steps);
    // The left button, held down, moved the pointer by `delta` logical pixels.
    void dragged(QPointF delta);
    // The screen's pixel density changed under the surface (the window moved to another
    // screen): the picture was made anew at the new density and wants drawing again.
    void densityChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void fitImage();

    QImage m_image;
    bool m_dragging = false;
    QPointF m_dragAt;
};
