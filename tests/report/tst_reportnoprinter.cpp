#include "dialogdriver.h"
#include "reportprinting.h"
#include "reportsample.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

DialogDriver::Action clickButton(const QString &text)
{
    return [text](QWidget *box) {
        for (QPushButton *button : box->findChildren<QPushButton *>()) {
            if (button->text() == text) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        static_cast<QDialog *>(box)->reject();
    };
}

// Types the name into the dialog's file name field as a user would, and presses Enter.
DialogDriver::Action typeFileName(const QString &path, QString *suggested = nullptr)
{
    return [path, suggested](QWidget *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!edit) {
            static_cast<QDialog *>(dialog)->reject();
            return;
        }
        if (suggested)
            *suggested = edit->text();
        edit->setText(path);
        QTest::keyClick(edit, Qt::Key_Return);
    };
}

DialogDriver::Action reject()
{
    return [](QWidget *dialog) { static_cast<QDialog *>(dialog)->reject(); };
}

} // namespace

class TestReportNoPrinter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void savesPdfInstead();
    void declined_data();
    void declined();
    void unwritablePdfReported();

private:
    QTemporaryDir m_dir;
};

void TestReportNoPrinter::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("a default printer is still visible although CUPS_SERVER points nowhere");
}

void TestReportNoPrinter::savesPdfInstead()
{
    auto track = sampleTrack();
    const auto pointsBefore = track->pointY;
    const QString path = m_dir.filePath(QStringLiteral("page.pdf"));
    QString suggested;
    QWidget window;
    window.show();
    DialogDriver driver;
    driver.expect(QLatin1String(REPORT_PDF_QUESTION_NAME), clickButton(QStringLiteral("はい")));
    driver.expect(QLatin1String(REPORT_PDF_DIALOG_NAME), typeFileName(path, &suggested));

    printReport(&window, *track, sampleTexts());

    QVERIFY(driver.allAnswered());
    QCOMPARE(driver.unexpected(), QStringList());
    QCOMPARE(driver.messages(), QStringList());
    QCOMPARE(suggested, QStringLiteral("trk1.pdf"));
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    QCOMPARE(track->pointY, pointsBefore);
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) {
        QString error;
        QVERIFY2(inkOfFirstPage(path, error) > 100, qPrintable(error));
    }
}

void TestReportNoPrinter::declined_data()
{
    QTest::addColumn<bool>("saveChosen");
    QTest::newRow("no PDF wanted") << false;
    QTest::newRow("file dialog cancelled") << true;
}

void TestReportNoPrinter::declined()
{
    QFETCH(bool, saveChosen);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir::setCurrent(dir.path());
    auto track = sampleTrack();
    QWidget window;
    DialogDriver driver;
    driver.expect(QLatin1String(REPORT_PDF_QUESTION_NAME),
        clickButton(saveChosen ? QStringLiteral("はい") : QStringLiteral("いいえ")));
    if (saveChosen)
        driver.expect(QLatin1String(REPORT_PDF_DIALOG_NAME), reject());

    printReport(&window, *track, sampleTexts());

    QVERIFY(driver.allAnswered());
    QCOMPARE(driver.unexpected(), QStringList());
    QCOMPARE(driver.messages(), QStringList());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

void TestReportNoPrinter::unwritablePdfReported()
{
    // Nobody, root included, creates files in /proc.
    if (!QFileInfo(QStringLiteral("/proc")).isDir())
        QSKIP("needs /proc as a directory where no file can be made");
    auto track = sampleTrack();
    QWidget window;
    DialogDriver driver;
    driver.expect(QLatin1String(REPORT_PDF_QUESTION_NAME), clickButton(QStringLiteral("はい")));
    driver.expect(QLatin1String(REPORT_PDF_DIALOG_NAME),
        typeFileName(QStringLiteral("/proc/qelvo-report.pdf")));

    printReport(&window, *track, sampleTexts());

    QVERIFY(driver.allAnswered());
    QCOMPARE(driver.unexpected(), QStringList());
    QCOMPARE(driver.messages().size(), 1);
    QVERIFY2(driver.messages().first().startsWith(
                 QStringLiteral("PDFファイル「/proc/qelvo-report.pdf」")),
        qPrintable(driver.messages().first()));
}

int main(int argc, char **argv)
{
    // Qt asks CUPS for its printers: with the server's socket missing there is none.
    qputenv("CUPS_SERVER", "/nonexistent/qelvo-test/cups.sock");
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    QApplication app(argc, argv);
    TestReportNoPrinter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reportnoprinter.moc"
