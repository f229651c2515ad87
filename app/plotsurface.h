#pragma once

#include <QImage>
#include <QWidget>

// The plot's drawing surface: a white picture that keeps what is drawn on it across repaints
// until it is cleared. paintEvent only copies the picture to the screen.
class PlotSurface : public QWidget
{
    Q_OBJECT
public:
    explicit PlotSurface(QWidget *parent = nullptr);

    // The picture, one pixel per logical pixel of the surface.
    QImage &image() { return m_image; }
    const QImage &image() const { return m_image; }

signals:
    void doubleClicked();
    void resized();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QImage m_image;
};
