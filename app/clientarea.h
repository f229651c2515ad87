#pragma once

#include <QScrollArea>
#include <QStringList>

// The window's client area. The controls lie on its surface, at the design's places, and the
// lines printed on the window's surface are painted there beneath them. The surface is never
// smaller than the design's client area: where the window is, the area scrolls, each way on its
// own, and the control that gets the keyboard is scrolled into view. Where it is not, nothing
// scrolls and nothing shows that it could.
class ClientArea : public QScrollArea
{
public:
    explicit ClientArea(QWidget *window);

    QWidget *surface() const { return widget(); }
    // The design's client size.
    void setDesignSize(QSize size);
    // The lines printed on the window's surface, oldest first.
    QStringList lines() const;
    void printLine(const QString &line);
    void clearLines();
};
