#include "reportprinting.h"

#include "messagebox.h"
#include "paintercanvas.h"
#include "printerresolution.h"
#include "reportpdf.h"
#include "savefile.h"

#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The spooler takes the file from the disk at once; waiting longer means it hangs.
constexpr int SPOOLER_TIMEOUT_MS = 30000;

QString suggestedPdfPath(const QString &trackFileName)
{
    const QFileInfo track(trackFileName);
    if (trackFileName.isEmpty() || track.completeBaseName().isEmpty())
        return QDir::current().filePath(QStringLiteral("qelvo.pdf"));
    const QDir dir = track.dir().exists() ? track.dir() : QDir::current();
    return dir.filePath(track.completeBaseName() + QStringLiteral(".pdf"));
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

QString printerMessage(const QString &printerName, const QString &detail = {})
{
    QString text = QStringLiteral("プリンタ「%1」で印刷できませんでした。").arg(printerName);
    if (!detail.isEmpty())
        text += QLatin1Char('\n') + detail;
    return text;
}

// The page as a PDF for the printer's default paper and margins, saved at `pdf`; returns the
// message when it cannot be made or saved, an empty text otherwise.
QString writePagePdf(
    const QPrinterInfo &info, const QString &pdf, TrackRecord &track, const ReportTexts &texts)
{
    QPrinter printer(info, QPrinter::HighResolution);
    // The page reaches from 30 mm to past 230 mm across: it needs the sheet's long side.
    printer.setPageOrientation(QPageLayout::Landscape);
    // The page is made in memory and written by the one save path, so a full temporary folder is
    // told rather than a cut-off page handed to the spooler.
    const std::optional<QByteArray> document = reportPdfDocument(
        track, texts, printer.pageLayout(), printerResolution(info.printerName()));
    if (!document)
        return printerMessage(info.printerName());
    // The file goes to the spooler at once and is removed after: how durable it is does not
    // matter, so a warning is not told.
    QString reason, warning;
    if (!saveFileContents(pdf, *document, &reason, &warning))
        return printerMessage(info.printerName(), reason);
    return {};
}

// Starts the spooler and waits until it ends, or for SPOOLER_TIMEOUT_MS. The hand-over runs in a
// local event loop behind a modal note, so the window keeps painting while a slow print system
// answers, and takes no other input meanwhile.
void runSpooler(QWidget *window, QProcess &lp, const QString &spooler, const QString &printerName,
    const QString &pdf)
{
    QProgressDialog note(
        QStringLiteral("プリンタ「%1」に送っています。").arg(printerName), QString(), 0, 0, window);
    note.setObjectName(QStringLiteral("reportSpooling"));
    note.setWindowTitle(QStringLiteral("ＱＥＬＶＯ"));
    note.setWindowModality(Qt::ApplicationModal);
    note.setMinimumDuration(500);
    note.setValue(0);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&lp, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&lp, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    lp.start(spooler,
        { QStringLiteral("-d"), printerName, QStringLiteral("-t"), QStringLiteral("ＱＥＬＶＯ"),
            QStringLiteral("--"), pdf });
    limit.start(SPOOLER_TIMEOUT_MS);
    if (lp.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    note.reset();
}

// Hands the PDF at `pdf` to the printer through the spooler; returns the message when the
// spooler cannot be started, does not answer or refuses the job, an empty text otherwise.
QString spool(
    QWidget *window, const QString &spooler, const QString &printerName, const QString &pdf)
{
    QProcess lp;
    lp.setProcessChannelMode(QProcess::MergedChannels);
    runSpooler(window, lp, spooler, printerName, pdf);
    if (lp.error() == QProcess::FailedToStart)
        return printerMessage(printerName, lp.errorString());
    if (lp.state() != QProcess::NotRunning) {
        lp.kill();
        lp.waitForFinished(1000);
        return QStringLiteral("プリンタ「%1」の印刷システムが応答しません。").arg(printerName);
    }
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0)
        return printerMessage(printerName, QString::fromLocal8Bit(lp.readAll()).trimmed());
    return {};
}

// Qt hands a page to CUPS without looking at the answer, so a queue that refuses the job would
// lose the page silently. Where the spooler's command is there, the page is made as a PDF for the
// printer's default paper and margins, and the command's answer is checked.
void printThroughSpooler(QWidget *window, const QPrinterInfo &info, const QString &spooler,
    TrackRecord &track, const ReportTexts &texts)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        showMessage(window, printerMessage(info.printerName(), dir.errorString()));
        return;
    }
    const QString pdf = dir.filePath(QStringLiteral("qelvo-report.pdf"));
    QString message = writePagePdf(info, pdf, track, texts);
    if (message.isEmpty())
        message = spool(window, spooler, info.printerName(), pdf);
    if (!message.isEmpty())
        showMessage(window, message);
}

} // namespace

void printReport(QWidget *window, TrackRecord &track, const ReportTexts &texts)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        // With its server silent the print system lists no printer, set up or not.
        const QString server = silentPrintServer();
        const QString why = server.isEmpty()
            ? QStringLiteral("プリンタが設定されていません。")
            : QStringLiteral("印刷サーバー「%1」が応答しないので、プリンタを使えません。")
                  .arg(server);
        if (!askYesNo(window, why + QStringLiteral("\nグラフをPDFファイルに保存しますか？")))
            return;
        const QString path = askPdfPath(window, texts.fileName);
        if (path.isEmpty())
            return;
        const QString error = printReportToPdf(path, track, texts);
        if (!error.isEmpty())
            showMessage(window, error);
        return;
    }

    const QString spooler = QStandardPaths::findExecutable(QStringLiteral("lp"));
    if (!spooler.isEmpty()) {
        printThroughSpooler(window, info, spooler, track, texts);
        return;
    }

    QPrinter printer(info, QPrinter::HighResolution);
    printer.setResolution(printerResolution(info.printerName()));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(QStringLiteral("ＱＥＬＶＯ"));
    PainterCanvas canvas(&printer);
    const bool printed = layoutReport(canvas, track, texts);
    if (canvas.failed()) {
        showMessage(window,
            QStringLiteral("プリンタ「%1」で印刷を始められませんでした。").arg(info.printerName()));
    } else if (!printed || printer.printerState() == QPrinter::Error) {
        showMessage(window, printerMessage(info.printerName()));
    }
}
