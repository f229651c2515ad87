#pragma once

#include "report.h"
#include "trackrecord.h"

#include <QByteArray>
#include <QPageLayout>
#include <QString>

#include <optional>

// The page's line widths are counted in printer dots: a PDF, and a printer that does not give
// its own resolution, has dots of 1/600 inch.
inline constexpr int REPORT_PDF_RESOLUTION = 600;

// The page as a PDF document on `layout` at `resolution` dots per inch, made in memory; none when
// it could not be painted.
std::optional<QByteArray> reportPdfDocument(
    TrackRecord &track, const ReportTexts &texts, const QPageLayout &layout, int resolution);

// The PDF file's contents that printReportToPdf writes, made in memory; none when the page could
// not be painted.
std::optional<QByteArray> reportPdfFileContents(TrackRecord &track, const ReportTexts &texts);

// Writes the page as a PDF file at path: A4 landscape, 5 mm margins, 600 dots per inch. An
// existing file is replaced only once the new one is complete. Needs a QGuiApplication (for the
// fonts), not a window system. Returns an empty text on success, otherwise the message for the
// user: why it failed, or that the file was saved but the disk reported an error while making it
// durable (which counts as a failure to a script).
QString printReportToPdf(const QString &path, TrackRecord &track, const ReportTexts &texts);

// Writes a page's document, made in memory, to path as printReportToPdf does; kind names the
// file in the messages ("PNGファイル"). None: the page could not be painted.
QString saveReportFile(
    const QString &path, const std::optional<QByteArray> &document, const QString &kind);

// The sheet every file of the page is laid out on: A4 landscape with 5 mm margins.
QPageLayout reportPageLayout();
