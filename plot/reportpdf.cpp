#include "reportpdf.h"

#include "paintercanvas.h"

#include <QDir>
#include <QPageLayout>
#include <QPdfWriter>
#include <QSaveFile>

namespace {

constexpr double PDF_MARGIN_MM = 5;

} // namespace

QString printReportToPdf(const QString &path, TrackRecord &track, const ReportTexts &texts)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return QStringLiteral("PDFファイル「%1」を作れませんでした。\n%2")
            .arg(QDir::toNativeSeparators(path), file.errorString());
    }
    bool painted = false;
    {
        QPdfWriter writer(&file);
        writer.setResolution(REPORT_PDF_RESOLUTION);
        writer.setCreator(QStringLiteral("ＱＥＬＶＯ"));
        writer.setTitle(QStringLiteral("ＱＥＬＶＯ"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
            QMarginsF(PDF_MARGIN_MM, PDF_MARGIN_MM, PDF_MARGIN_MM, PDF_MARGIN_MM),
            QPageLayout::Millimeter));
        PainterCanvas canvas(&writer);
        painted = layoutReport(canvas, track, texts);
    }
    if (!painted) {
        file.cancelWriting();
        return QStringLiteral("PDFファイル「%1」を書けませんでした。")
            .arg(QDir::toNativeSeparators(path));
    }
    if (!file.commit()) {
        return QStringLiteral("PDFファイル「%1」を書けませんでした。\n%2")
            .arg(QDir::toNativeSeparators(path), file.errorString());
    }
    return {};
}
