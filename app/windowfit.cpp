/*
 * Works out a window's client size and position by plain arithmetic on sizes and rectangles,
 * keeping no state between calls.
 */
#include "windowfit.h"

#include <algorithm>

WindowFit fitWindow(QSize designClient, QMargins frame, QSize available, int scrollBarExtent)
{
    const QSize room(available.width() - frame.left() - frame.right(),
        available.height() - frame.top() - frame.bottom());
    bool across = designClient.width() > room.width(); // scrolls left and right
    bool down = designClient.height() > room.height(); // scrolls up and down
    // A bar that comes takes room from the other way, which may then have to scroll as well.
    for (int round = 0; round < 2; ++round) {
        // Design 800 by 600, room 810 by 590, bar 16: only the height overflows at first, but 800
        // + 16 > 810 makes the width scroll too.
        across = across || designClient.width() + (down ? scrollBarExtent : 0) > room.width();
        down = down || designClient.height() + (across ? scrollBarExtent : 0) > room.height();
    }
    if (!across && !down)
        return WindowFit { designClient, false };
    const QSize wanted(designClient.width() + (down ? scrollBarExtent : 0),
        designClient.height() + (across ? scrollBarExtent : 0));
    // The room is negative when the frame alone exceeds the area, hence the floor of 1.
    return WindowFit { QSize(std::min(wanted.width(), std::max(room.width(), 1)),
                           std::min(wanted.height(), std::max(room.height(), 1))),
        true };
}

QPoint placeWithin(const QRect &frame, const QRect &available)
{
    const auto within = [](int start, int length, int areaStart, int areaLength) {
        // The outer max wins for a frame longer than the area: start 50, length 1200 in 0 to 1000
        // gives -200, then 0.
        return std::max(areaStart, std::min(start, areaStart + areaLength - length));
    };
    return QPoint(within(frame.x(), frame.width(), available.x(), available.width()),
        within(frame.y(), frame.height(), available.y(), available.height()));
}
