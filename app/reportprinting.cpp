#include "reportprinting.h"

#include "messagebox.h"
#include "paintercanvas.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSaveFile>

namespace {

constexpr int PDF_RESOLUTION = 600;
constexpr double PDF_MARGIN_MM = 5;

QString suggestedPdfPath(const QString &trackFileName)
{
    const QFileInfo track(trackFileName);
    if (trackFileName.isEmpty() || track.completeBaseName().isEmpty())
        return QDir::current().filePath(QStringLiteral("qelvo.pdf"));
    const QDir dir = track.dir().exists() ? track.dir() : QDir::current();
    return dir.filePath(track.completeBaseName() + QStringLiteral(".pdf"));
}

bool userWantsPdf(QWidget *window)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("ＱＥＬＶＯ"),
                    QStringLiteral("プリンタが設定されていません。\n"
                                   "グラフをPDFファイルに保存しますか？"),
                    QMessageBox::Yes | QMessageBox::No, window);
    box.setObjectName(QLatin1String(REPORT_PDF_QUESTION_NAME));
    box.button(QMessageBox::Yes)->setText(QStringLiteral("はい"));
    box.button(QMessageBox::No)->setText(QStringLiteral("いいえ"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString askPdfPath(QWidget *window, const QString &trackFileName)
{
    QFileDialog dialog(window, QStringLiteral("グラフをPDFファイルに保存"));
    dialog.setObjectName(QLatin1String(REPORT_PDF_DIALOG_NAME));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("PDFファイル (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    const QString suggested = suggestedPdfPath(trackFileName);
    dialog.setDirectory(QFileInfo(suggested).absolutePath());
    dialog.selectFile(QFileInfo(suggested).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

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
        writer.setResolution(PDF_RESOLUTION);
        writer.setCreator(QStringLiteral("ＱＥＬＶＯ"));
        writer.setTitle(QStringLiteral("ＱＥＬＶＯ"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                         QMarginsF(PDF_MARGIN_MM, PDF_MARGIN_MM, PDF_MARGIN_MM,
                                                   PDF_MARGIN_MM),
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

void printReport(QWidget *window, TrackRecord &track, const ReportTexts &texts)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        if (!userWantsPdf(window))
            return;
        const QString path = askPdfPath(window, texts.fileName);
        if (path.isEmpty())
            return;
        const QString error = printReportToPdf(path, track, texts);
        if (!error.isEmpty())
            showMessage(window, error);
        return;
    }

    QPrinter printer(info, QPrinter::HighResolution);
    // The page reaches from 30 mm to past 230 mm across: it needs the sheet's long side.
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(QStringLiteral("ＱＥＬＶＯ"));
    PainterCanvas canvas(&printer);
    const bool printed = layoutReport(canvas, track, texts);
    if (canvas.failed()) {
        showMessage(window, QStringLiteral("プリンタ「%1」で印刷を始められませんでした。")
                                    .arg(info.printerName()));
    } else if (!printed || printer.printerState() == QPrinter::Error) {
        showMessage(window, QStringLiteral("プリンタ「%1」で印刷できませんでした。")
                                    .arg(info.printerName()));
    }
}
