#include "reportpdf.h"

#include "paintercanvas.h"
#include "savefile.h"
#include "savemessages.h"
#include "visibletext.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPdfWriter>

namespace {

constexpr double PDF_MARGIN_MM = 5;
// What the page's file is called in the messages that name it.
const QString PDF_KIND = QStringLiteral("PDFファイル");

} // namespace

std::optional<QByteArray> reportPdfDocument(
    TrackRecord &track, const ReportTexts &texts, const QPageLayout &layout, int resolution)
{
    QBuffer document;
    document.open(QIODevice::WriteOnly);
    bool painted = false;
    {
        // The block destroys the canvas and then the writer before the buffer is read. The canvas
        // points to the writer, so it has to be declared after it.
        QPdfWriter writer(&document);
        writer.setResolution(resolution);
        writer.setCreator(QStringLiteral("ＱＥＬＶＯ"));
        writer.setTitle(QStringLiteral("ＱＥＬＶＯ"));
        writer.setPageLayout(layout);
        // The canvas takes its dots per millimetre in the constructor, so the resolution is set
        // before it: 600 / 25.4 is about 23.6.
        PainterCanvas canvas(&writer);
        painted = layoutReport(canvas, track, texts);
    }
    if (!painted)
        return std::nullopt;
    return document.data();
}

QPageLayout reportPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
        QMarginsF(PDF_MARGIN_MM, PDF_MARGIN_MM, PDF_MARGIN_MM, PDF_MARGIN_MM),
        QPageLayout::Millimeter);
}

std::optional<QByteArray> reportPdfFileContents(TrackRecord &track, const ReportTexts &texts)
{
    return reportPdfDocument(track, texts, reportPageLayout(), REPORT_PDF_RESOLUTION);
}

QString saveReportFile(
    const QString &path, const std::optional<QByteArray> &document, const QString &kind)
{
    if (!document)
        return QStringLiteral("%1「%2」を書けませんでした。").arg(kind, visiblePath(path));
    QString reason, warning;
    if (!saveFileContents(path, *document, &reason, &warning))
        return cannotSaveMessage(kind, path, reason);
    if (!warning.isEmpty())
        return savedButMessage(kind, path, warning);
    return {};
}

QString printReportToPdf(const QString &path, TrackRecord &track, const ReportTexts &texts)
{
    // The whole document is made in memory first, so the file is written by the one save path
    // that reports a full disk and keeps an existing file until the new one is complete.
    return saveReportFile(path, reportPdfFileContents(track, texts), PDF_KIND);
}
