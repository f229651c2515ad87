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
        QPdfWriter writer(&document);
        writer.setResolution(resolution);
        writer.setCreator(QStringLiteral("ＱＥＬＶＯ"));
        writer.setTitle(QStringLiteral("ＱＥＬＶＯ"));
        writer.setPageLayout(layout);
        PainterCanvas canvas(&writer);
        painted = layoutReport(canvas, track, texts);
    }
    if (!painted)
        return std::nullopt;
    return document.data();
}

std::optional<QByteArray> reportPdfFileContents(TrackRecord &track, const ReportTexts &texts)
{
    return reportPdfDocument(track, texts,
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
            QMarginsF(PDF_MARGIN_MM, PDF_MARGIN_MM, PDF_MARGIN_MM, PDF_MARGIN_MM),
            QPageLayout::Millimeter),
        REPORT_PDF_RESOLUTION);
}

QString printReportToPdf(const QString &path, TrackRecord &track, const ReportTexts &texts)
{
    // The whole document is made in memory first, so the file is written by the one save path
    // that reports a full disk and keeps an existing file until the new one is complete.
    const std::optional<QByteArray> document = reportPdfFileContents(track, texts);
    if (!document)
        return QStringLiteral("%1「%2」を書けませんでした。").arg(PDF_KIND, visiblePath(path));
    QString reason, warning;
    if (!saveFileContents(path, *document, &reason, &warning))
        return cannotSaveMessage(PDF_KIND, path, reason);
    if (!warning.isEmpty())
        return savedButMessage(PDF_KIND, path, warning);
    return {};
}
