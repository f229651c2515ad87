#pragma once

#include "plotview.h"
#include "reportcanvas.h"
#include "trackrecord.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The texts of the window that the page shows, the moment of printing, the view on screen and
// the segments of the track.
struct ReportTexts
{
    QString fileName; // Text3
    QString note; // Text13
    QString scaleText; // Text8, as the screen plot or the user left it
    QDateTime now; // local date and time shown in the header
    // The part of the track the screen shows; none for the automatic view.
    std::optional<PlotView> view;
    // The points that begin a segment after the first: no line leads to them.
    SegmentStarts segmentStarts {};
};

namespace ReportPage {
inline constexpr double FRAME_LEFT = 50;
inline constexpr double FRAME_RIGHT = 200;
inline constexpr double FRAME_TOP = 30;
inline constexpr double FRAME_BOTTOM = 180;
inline constexpr double CENTRE_X = (FRAME_LEFT + FRAME_RIGHT) / 2;
inline constexpr double CENTRE_Y = (FRAME_TOP + FRAME_BOTTOM) / 2;
inline constexpr int FRAME_LINE_WIDTH = 3;
inline constexpr int TRACK_LINE_WIDTH = 6;
inline constexpr double TITLE_FONT_SIZE = 15;
inline constexpr double TEXT_FONT_SIZE = 10;
}

// Lays out the one page of the report on canvas and ends its document; returns what
// endDocument() said. Overwrites track.plotX/plotY at 1..pointCount with the page positions in
// millimetres; nothing else of the track changes. The track is drawn through texts.view, or the
// automatic view, and cut off at the frame. A track with no extent (no point, one point, all
// points at one place) has no automatic scale: its page has everything but the track, and its
// points are all given the centre of the cross.
bool layoutReport(ReportCanvas &canvas, TrackRecord &track, const ReportTexts &texts);

// The nine joined items of the header's date line.
QList<PrintItem> reportDateLine(const QDateTime &now);

// The scale text as the page prints it: a text that reads as a decimal number (spaces around it,
// an optional sign, digits with at most one '.', an optional exponent) is formatted with the
// scale pattern of coordMode; any other text, such as "1234m" or ".0123°", is kept as it is.
QString reportScaleText(const QString &text, int coordMode);
