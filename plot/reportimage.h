#pragma once

#include "report.h"
#include "trackrecord.h"

#include <QByteArray>

#include <optional>

// The page that printReportToPdf writes, as a picture: the same sheet (reportPageLayout), laid
// out as on the PDF's 600 dots per inch, so every text and line stands where the PDF has it.
// Each is made in memory; none when the page could not be painted. Needs a QGuiApplication (for
// the fonts), not a window system.

// The dots per inch a PNG of the page gets unless asked for others, and the range it takes.
inline constexpr int REPORT_PNG_RESOLUTION = 150;
inline constexpr int REPORT_PNG_MIN_RESOLUTION = 30;
inline constexpr int REPORT_PNG_MAX_RESOLUTION = 600;

// A PNG of dpi dots per inch, on the sheet's white, of the size a PDF renderer gives the PDF at
// that resolution (its size in points times dpi / 72, rounded up).
std::optional<QByteArray> reportPngFileContents(
    TrackRecord &track, const ReportTexts &texts, int dpi);

// An SVG document of the sheet's size in millimetres, on its white.
std::optional<QByteArray> reportSvgFileContents(TrackRecord &track, const ReportTexts &texts);
