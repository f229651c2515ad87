#pragma once

#include "report.h"
#include "trackrecord.h"

#include <QString>

// Writes the page as a PDF file at path: A4 landscape, 5 mm margins, 600 dots per inch. An
// existing file is replaced only once the new one is complete. Needs a QGuiApplication (for the
// fonts), not a window system. Returns an empty text on success, otherwise the message for the
// user.
QString printReportToPdf(const QString &path, TrackRecord &track, const ReportTexts &texts);
