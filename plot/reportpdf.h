#pragma once

#include "report.h"
#include "trackrecord.h"

#include <QString>

// The page's line widths are counted in printer dots: a PDF, and a printer that does not give
// its own resolution, has dots of 1/600 inch.
inline constexpr int REPORT_PDF_RESOLUTION = 600;

// Writes the page as a PDF file at path: A4 landscape, 5 mm margins, 600 dots per inch. An
// existing file is replaced only once the new one is complete. Needs a QGuiApplication (for the
// fonts), not a window system. Returns an empty text on success, otherwise the message for the
// user.
QString printReportToPdf(const QString &path, TrackRecord &track, const ReportTexts &texts);
