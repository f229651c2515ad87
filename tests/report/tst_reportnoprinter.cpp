/*
 * Checks what printReport does when no printer can be reached: it asks whether to save a PDF file
 * and, if so, opens a file dialog. main() points CUPS at a missing socket before the application
 * object exists, and initTestCase skips the tests if a default printer shows up all the same. A
 * test first tells a ModalUser which dialogs to expect and how to answer them, then calls
 * printReport, and afterwards looks at the messages and files that are left. The answers have to
 * be in place before the call, because the dialogs come up while it runs.
 */
#include "englishtext.h"
#include "japaneseapplication.h"
#include "modaluser.h"
#include "reportprinting.h"
#include "reportsample.h"
#include "testlocale.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

ModalUser::Action clickButton(const QString &text)
{
    // The text is captured by value because the action runs later, when the caller's string may be
    // gone. A button is found by its exact label; if none matches, the dialog is rejected, so that
    // it closes and the test can fail instead of waiting for an answer. The widget must be a
    // QDialog for that cast.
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
ModalUser::Action typeFileName(const QString &path, QString *suggested = nullptr)
{
    return [path, suggested](QWidget *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!edit) {
            static_cast<QDialog *>(dialog)->reject();
            return;
        }
        // Read before setText replaces it. The pointer is used while the dialog is open, so the
        // string it points to must live until printReport returns.
        if (suggested)
            *suggested = edit->text();
        edit->setText(path);
        QTest::keyClick(edit, Qt::Key_Return);
    };
}

ModalUser::Action reject()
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
    void silentServerIsNamed();
    void unwritablePdfReported();
    void pdfDialogInJapanese_data();
    void pdfDialogInJapanese();

private:
    QTemporaryDir m_dir;
};

void TestReportNoPrinter::initTestCase()
{
    // A skip in initTestCase skips all the tests of the class. The locale comes first because the
    // tests look for Japanese labels, and the printer check matters because with a default printer
    // the PDF question is not what these tests would meet.
    if (const QString problem = missingLocale(); !problem.isEmpty())
        QSKIP(qPrintable(problem));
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
    ModalUser user;
    // The question comes first, then the file dialog, and allAnswered() below checks that both
    // appeared. The button is found by its Japanese label, so a change of that label makes the
    // action reject the question, and no file is written.
    user.expect(QLatin1String(REPORT_PDF_QUESTION_NAME), clickButton(QStringLiteral("はい")));
    user.expect(QLatin1String(REPORT_PDF_DIALOG_NAME), typeFileName(path, &suggested));

    printReport(&window, *track, sampleTexts());

    QVERIFY(user.allAnswered());
    QCOMPARE(user.unexpected(), QStringList());
    QCOMPARE(user.messages(), QStringList());
    QCOMPARE(suggested, QStringLiteral("trk1.pdf"));
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    QCOMPARE(track->pointY, pointsBefore);
    // Rendering the page needs the pdftoppm program, so this part runs only where it is installed.
    // It shows that the page has something drawn on it, which the five bytes of the header cannot.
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
    // The working folder becomes an empty one, so that a file written under a relative name would
    // turn up in the listing at the end.
    QDir::setCurrent(dir.path());
    auto track = sampleTrack();
    QWidget window;
    ModalUser user;
    user.expect(QLatin1String(REPORT_PDF_QUESTION_NAME),
        clickButton(saveChosen ? QStringLiteral("はい") : QStringLiteral("いいえ")));
    // After いいえ no file dialog may follow, so one is announced only for the row that answers はい
    // and then cancels.
    if (saveChosen)
        user.expect(QLatin1String(REPORT_PDF_DIALOG_NAME), reject());

    printReport(&window, *track, sampleTexts());

    QVERIFY(user.allAnswered());
    QCOMPARE(user.unexpected(), QStringList());
    QCOMPARE(user.messages(), QStringList());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

// The print server does not answer (here its socket is not there): the question says that, not
// that no printer is set up, and still offers the PDF.
void TestReportNoPrinter::silentServerIsNamed()
{
    auto track = sampleTrack();
    QWidget window;
    ModalUser user;
    QString question;
    // The question's text has to be copied while the box is open. The same box then goes to an
    // ordinary clickButton action, called at once.
    user.expect(QLatin1String(REPORT_PDF_QUESTION_NAME), [&](QWidget *box) {
        question = static_cast<QMessageBox *>(box)->text();
        clickButton(QStringLiteral("いいえ"))(box);
    });

    printReport(&window, *track, sampleTexts());

    QVERIFY(user.allAnswered());
    QCOMPARE(question,
        QStringLiteral("印刷サーバー「%1」が応答しないので、プリンタを使えません。\n"
                       "グラフをPDFファイルに保存しますか？")
            .arg(QString::fromLocal8Bit(qgetenv("CUPS_SERVER"))));
}

void TestReportNoPrinter::unwritablePdfReported()
{
    // Nobody, root included, creates files in /proc.
    if (!QFileInfo(QStringLiteral("/proc")).isDir())
        QSKIP("needs /proc as a directory where no file can be made");
    auto track = sampleTrack();
    QWidget window;
    ModalUser user;
    user.expect(QLatin1String(REPORT_PDF_QUESTION_NAME), clickButton(QStringLiteral("はい")));
    user.expect(QLatin1String(REPORT_PDF_DIALOG_NAME),
        typeFileName(QStringLiteral("/proc/qelvo-report.pdf")));

    printReport(&window, *track, sampleTexts());

    QVERIFY(user.allAnswered());
    QCOMPARE(user.unexpected(), QStringList());
    // One message is expected, and only its start is compared: it must name the file that could
    // not be written, while the wording after that is left open.
    QCOMPARE(user.messages().size(), 1);
    QVERIFY2(
        user.messages().first().startsWith(QStringLiteral("PDFファイル「/proc/qelvo-report.pdf」")),
        qPrintable(user.messages().first()));
}

namespace {

// What the PDF file dialog shows, by where it shows it, collected from one dialog: in a folder that
// holds a folder and a PDF file, and with the name of that file typed, the question whether to
// replace it.
QHash<QString, QString> pdfDialogTexts(QString *problem)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    QFile existing(dir.filePath(QStringLiteral("old.pdf")));
    if (!existing.open(QIODevice::WriteOnly) || existing.write("%PDF-1.4\n") < 0) {
        *problem = QStringLiteral("no file can be made in a temporary folder");
        return {};
    }
    existing.close();
    // The dialog is meant to list this folder, with sub and old.pdf in it. The old working folder
    // is put back after printReport, before the temporary one is removed on return.
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QHash<QString, QString> texts;
    auto collect = [&texts, problem, &existing](QWidget *dialog) {
        const auto child = [dialog](const char *name) {
            return dialog->findChild<QWidget *>(QLatin1String(name));
        };
        for (const char *label : { "lookInLabel", "fileNameLabel", "fileTypeLabel" }) {
            // A part that is not found is left out of the table without an error here.
            // pdfDialogInJapanese then fails for that place alone and lists the keys it did get.
            if (auto *l = qobject_cast<QLabel *>(child(label)))
                texts.insert(QLatin1String(label), l->text());
        }
        for (const char *button : { "backButton", "forwardButton", "toParentButton",
                 "newFolderButton", "listModeButton", "detailModeButton" }) {
            if (QWidget *b = child(button))
                texts.insert(QLatin1String(button), b->toolTip());
        }
        if (auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))) {
            for (QAbstractButton *b : box->buttons()) {
                const auto role = box->buttonRole(b);
                texts.insert(role == QDialogButtonBox::AcceptRole ? QStringLiteral("accept")
                                                                  : QStringLiteral("reject"),
                    b->text());
            }
        }
        for (QAction *a : dialog->findChildren<QAction *>()) {
            if (a->objectName().startsWith(QLatin1String("qt_")) && !a->text().isEmpty())
                texts.insert(a->objectName(), a->text());
        }
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        if (!view) {
            *problem = QStringLiteral("the dialog has no detail view");
            return static_cast<QDialog *>(dialog)->reject();
        }
        QAbstractItemModel *model = view->model();
        for (int column = 0; column < model->columnCount(); ++column)
            texts.insert(QStringLiteral("column %1").arg(column),
                model->headerData(column, Qt::Horizontal).toString());
        // The folder is read in the background.
        QElapsedTimer waited;
        waited.start();
        // qWait keeps events running so that the two entries can arrive, for at most ten seconds.
        // After that the loop below takes the rows there are, and an entry that never came shows
        // up as a missing "type of" key.
        while (model->rowCount(view->rootIndex()) < 2 && waited.elapsed() < 10000)
            QTest::qWait(20);
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            const QString name = model->index(row, 0, view->rootIndex()).data().toString();
            texts.insert(QStringLiteral("type of ") + name,
                model->index(row, 2, view->rootIndex()).data().toString());
        }
        // Asked whether to replace the existing file (the user's last step below), the question
        // is read and declined.
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        edit->setText(QFileInfo(existing).fileName());
        // Enter on an existing name brings up the replace question inside this call, and
        // readQuestion answers it before keyClick returns. Declining leaves the file dialog open,
        // so it has to be rejected as well, or printReport would not return.
        QTest::keyClick(edit, Qt::Key_Return);
        static_cast<QDialog *>(dialog)->reject();
    };
    auto track = sampleTrack();
    QWidget window;
    // Qt's question whether to replace a file has no name.
    const auto readQuestion = [&texts](QWidget *modal) {
        auto *question = static_cast<QMessageBox *>(modal);
        texts.insert(QStringLiteral("replace question"), question->text());
        // The button's label is part of the key, so both buttons are kept. The test finds them by
        // the prefix with its colon and space, which the key of the question itself does not
        // contain.
        for (QAbstractButton *b : question->buttons())
            texts.insert(QStringLiteral("replace question: ") + b->text(), b->text());
        question->reject();
    };
    ModalUser user;
    user.expect(QLatin1String(REPORT_PDF_QUESTION_NAME), clickButton(QStringLiteral("はい")));
    user.expect(QLatin1String(REPORT_PDF_DIALOG_NAME), collect);
    user.expect(QString(), readQuestion);
    printReport(&window, *track, sampleTexts());
    QDir::setCurrent(before);
    if (!user.allAnswered())
        *problem = QStringLiteral(
            "the PDF file dialog, or its question whether to replace, did not come");
    return texts;
}

} // namespace

void TestReportNoPrinter::pdfDialogInJapanese_data()
{
    QTest::addColumn<QString>("place");
    for (const char *place : { "lookInLabel", "fileNameLabel", "fileTypeLabel", "backButton",
             "forwardButton", "toParentButton", "newFolderButton", "listModeButton",
             "detailModeButton", "accept", "reject", "qt_rename_action", "qt_delete_action",
             "qt_show_hidden_action", "qt_new_folder_action", "column 0", "column 1", "column 2",
             "column 3", "type of sub", "type of old.pdf", "replace question" })
        QTest::newRow(place) << QString::fromLatin1(place);
}

// Qt's own dialog speaks Japanese whatever the locale: every label, button, tip, menu entry,
// column and type it shows, and its question before a file is replaced.
void TestReportNoPrinter::pdfDialogInJapanese()
{
    QFETCH(QString, place);
    // Both are static, so the dialog is opened once, for the first row, and the later rows read
    // the same table. The problem text is declared first because collecting the table writes to
    // it, and it lets all the rows report the same failure.
    static QString problem;
    static const QHash<QString, QString> texts = pdfDialogTexts(&problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY2(
        texts.contains(place), qPrintable(QStringList(texts.keys()).join(QLatin1String(", "))));
    const QString text = texts.value(place);
    QVERIFY2(hasJapanese(text) && englishLine(text).isEmpty(), qPrintable(text));
    if (place == QLatin1String("replace question")) {
        const QStringList buttons
            = QStringList(texts.keys()).filter(QStringLiteral("replace question: "));
        QCOMPARE(buttons.size(), 2);
        for (const QString &b : buttons)
            QVERIFY2(hasJapanese(texts.value(b)), qPrintable(texts.value(b)));
    }
}

int main(int argc, char **argv)
{
    // Qt asks CUPS for its printers: with the server's socket missing there is none.
    qputenv("CUPS_SERVER", "/nonexistent/qelvo-test/cups.sock");
    // These variables can name a default printer for CUPS, so they are cleared as well, before Qt
    // asks for printers.
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    QApplication app(argc, argv);
    // As the program starts.
    makeApplicationJapanese();
    TestReportNoPrinter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reportnoprinter.moc"
