#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// How the window meets the screen it is shown on, in logical pixels. Free of widgets: the window
// asks, and does what the answer says.

struct WindowFit
{
    QSize client; // the client size to give the window
    bool scrolls = false; // whether that is smaller than the design's, which then scrolls
};

// The client size of a window laid out for designClient, framed by frame, on a screen whose
// available area (the screen less the desktop's panels) measures available. Where the window's
// outer size fits, the design's. Otherwise as much of it as the area holds, each way on its own:
// a way that scrolls takes a scroll bar (scrollBarExtent across) from the other, which is made
// that much larger where the area has the room, so that it need not scroll too.
WindowFit fitWindow(QSize designClient, QMargins frame, QSize available, int scrollBarExtent);

// Where a window whose frame lies at frame goes to lie within available, moved as little as can
// be; a frame larger than the area, each way, lies at the area's left or top edge.
QPoint placeWithin(const QRect &frame, const QRect &available);
