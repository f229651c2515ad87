#include "modaluser.h"
#include "printerresolution.h"
#include "reportprinting.h"
#include "reportsample.h"
#include "smalltmpfs.h"

#include <QApplication>
#include <QDir>
#include <QPrinterInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Must match the queue the script creates; the expected messages further down spell the same name
// out.
constexpr char QUEUE_NAME[] = "qelvo-pdf";

// The private print queue of this run, started before Qt first asks CUPS for printers.
struct CupsQueue
{
    QString skipReason;
    // Why a queue that could run here did not start: the tests fail with it.
    QString failure;
    // May be set even when skipReason is, so that a start that got only halfway can still be
    // stopped.
    QString dir;
    QString outDir;
};

QString queueScript()
{
    return QStringLiteral(QELVO_SOURCE_DIR "/tools/cups-pdf-queue.sh");
}

CupsQueue startQueue()
{
    CupsQueue queue;
    if (geteuid() != 0) {
        queue.skipReason = QStringLiteral("needs root to run a private cupsd with cups-pdf");
        return queue;
    }
    // Should this process die before it stops the daemon, the script stops it.
    qputenv("QELVO_CUPS_OWNER_PID", QByteArray::number(qint64(getpid())));
    // The script waits for the daemon up to its own deadline, and says why it gave up.
    const QByteArray command = "timeout 300 sh '" + queueScript().toLocal8Bit() + "' start 2>&1";
    FILE *pipe = popen(command.constData(), "r");
    if (!pipe) {
        queue.failure = QStringLiteral("cannot run the queue script");
        return queue;
    }
    QByteArray output;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, qsizetype(n));
    const int status = pclose(pipe);
    // The assignments of the server and of a client configuration of the tests' own, which keep
    // the user's and the machine's printer settings out.
    QList<std::pair<QByteArray, QByteArray>> assignments;
    QList<QByteArray> unset;
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("unset "))
            unset += line.mid(6).split(' ');
        const qsizetype equals = line.indexOf("='");
        if (equals < 0 || !line.endsWith('\''))
            continue;
        const QByteArray name = line.left(equals);
        const QByteArray value = line.mid(equals + 2).chopped(1);
        assignments.append({ name, value });
        if (name == "QELVO_CUPS_DIR")
            queue.dir = QString::fromLocal8Bit(value);
        else if (name == "QELVO_CUPS_PDF_OUT")
            queue.outDir = QString::fromLocal8Bit(value);
    }
    if (status != 0 || queue.outDir.isEmpty() || !unset.contains("PRINTER")) {
        queue.failure = QStringLiteral("CUPS with cups-pdf could not be started: ")
            + QString::fromLocal8Bit(output).trimmed();
        return queue;
    }
    for (const auto &[name, value] : std::as_const(assignments))
        qputenv(name.constData(), value);
    for (const QByteArray &name : std::as_const(unset))
        qunsetenv(name.constData());
    return queue;
}

// A failed stop is only reported on stderr; it does not change the test result.
void stopQueue(const CupsQueue &queue)
{
    if (queue.dir.isEmpty())
        return;
    const QByteArray command = "timeout 30 sh '" + queueScript().toLocal8Bit() + "' stop '"
        + queue.dir.toLocal8Bit() + "'";
    if (std::system(command.constData()) != 0)
        std::fprintf(stderr, "could not stop the print queue in %s\n", qPrintable(queue.dir));
}

// A finished cups-pdf output file, or an empty string while there is none.
QString printedPdf(const QString &outDir)
{
    const QFileInfoList files
        = QDir(outDir).entryInfoList({ QStringLiteral("*.pdf") }, QDir::Files);
    for (const QFileInfo &info : files) {
        QFile file(info.filePath());
        // The size check also keeps the seek below from going negative.
        if (info.size() < 100 || !file.open(QIODevice::ReadOnly))
            continue;
        // A PDF ends with this marker, so a file still being written is passed over: of 5000
        // bytes, those from 4968 on are read.
        file.seek(info.size() - 32);
        if (file.read(32).contains("%%EOF"))
            return info.filePath();
    }
    return {};
}

// True only for exit code 0. A program that cannot be started, crashes or runs past 20 seconds
// gives another value and so false.
bool runLp(const QString &program, const QStringList &arguments)
{
    return QProcess::execute(
               QStringLiteral("timeout"), QStringList { QStringLiteral("20"), program } + arguments)
        == 0;
}

} // namespace

// QTest runs the slots in the order declared here, all on the one queue, so each has to leave it
// accepting jobs.
class TestReportCups : public QObject
{
    Q_OBJECT
public:
    explicit TestReportCups(const CupsQueue &queue)
        : m_queue(queue)
    { }

private slots:
    void initTestCase();
    void pageArrives();
    void lineWidthsInPrinterDots();
    void refusedJobReported();
    void fullTemporaryFolderReported();

private:
    CupsQueue m_queue;
};

void TestReportCups::initTestCase()
{
    if (!m_queue.skipReason.isEmpty())
        QSKIP(qPrintable(m_queue.skipReason));
    QVERIFY2(m_queue.failure.isEmpty(), qPrintable(m_queue.failure));
    QCOMPARE(QPrinterInfo::defaultPrinter().printerName(), QLatin1String(QUEUE_NAME));
}

void TestReportCups::pageArrives()
{
    auto track = sampleTrack();
    const auto pointsBefore = track->pointX;
    QWidget window;
    ModalUser user;

    printReport(&window, *track, sampleTexts());

    QCOMPARE(user.messages(), QStringList());
    QCOMPARE(user.unexpected(), QStringList());
    QCOMPARE(track->pointX, pointsBefore);
    // cups-pdf runs Ghostscript on the job; it is done within seconds, the minute is a bound.
    QTRY_VERIFY_WITH_TIMEOUT(!printedPdf(m_queue.outDir).isEmpty(), 60000);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("the page arrived; pdftoppm (poppler-utils) is missing to look at its ink");
    QString error;
    const int ink = inkOfFirstPage(printedPdf(m_queue.outDir), error);
    QVERIFY2(
        ink > 100, qPrintable(error.isEmpty() ? QStringLiteral("%1 dark pixels").arg(ink) : error));
}

// The page is drawn at the printer's own resolution, so its lines are as many of its dots wide
// as the page asks for.
void TestReportCups::lineWidthsInPrinterDots()
{
    // The queue's PPD gives 300 dpi as its default resolution.
    const int dpi = printerResolution(QLatin1String(QUEUE_NAME));
    QCOMPARE(dpi, 300);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("pdftoppm (poppler-utils) is missing to measure the lines");
    for (const QFileInfo &old : QDir(m_queue.outDir).entryInfoList(QDir::Files))
        QVERIFY(QFile::remove(old.filePath()));
    auto track = straightSegmentTrack();
    QWidget window;
    ModalUser user;

    printReport(&window, *track, sampleTexts());

    QCOMPARE(user.messages(), QStringList());
    QTRY_VERIFY_WITH_TIMEOUT(!printedPdf(m_queue.outDir).isEmpty(), 60000);
    QString error;
    const QImage page = renderFirstPage(printedPdf(m_queue.outDir), 600, error);
    QVERIFY2(!page.isNull(), qPrintable(error));
    const QString problems = lineWidthProblems(straightLines(page, 600, 60), dpi);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

void TestReportCups::refusedJobReported()
{
    QVERIFY(runLp(QStringLiteral("cupsreject"), { QLatin1String(QUEUE_NAME) }));
    auto track = sampleTrack();
    QWidget window;
    ModalUser user;

    printReport(&window, *track, sampleTexts());

    QVERIFY(runLp(QStringLiteral("cupsaccept"), { QLatin1String(QUEUE_NAME) }));
    QCOMPARE(user.unexpected(), QStringList());
    QCOMPARE(user.messages().size(), 1);
    QVERIFY2(user.messages().first().startsWith(QStringLiteral("プリンタ「qelvo-pdf」")),
        qPrintable(user.messages().first()));
}

// The page for the spooler is written to the temporary folder by the one save path: a full one
// is told, and no cut-off page is handed on.
void TestReportCups::fullTemporaryFolderReported()
{
    QTemporaryDir dir;
    const QString full = dir.filePath(QStringLiteral("tmp"));
    if (const QString problem = mountSmallTmpfs(full, 64 * 1024); !problem.isEmpty())
        QSKIP(qPrintable(problem));
    auto unmount = qScopeGuard([&] { unmountSmallTmpfs(full); });
    QVERIFY(QDir(full).mkdir(QStringLiteral("room")));
    QVERIFY(fillLeaving(full, 0));
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(QDir(full).filePath(QStringLiteral("room"))));
    auto restore = qScopeGuard([&] {
        if (oldTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTmp);
    });
    for (const QFileInfo &old : QDir(m_queue.outDir).entryInfoList(QDir::Files))
        QVERIFY(QFile::remove(old.filePath()));
    auto track = sampleTrack();
    QWidget window;
    ModalUser user;

    printReport(&window, *track, sampleTexts());

    QCOMPARE(user.unexpected(), QStringList());
    QCOMPARE(user.messages().size(), 1);
    QVERIFY2(user.messages().first().startsWith(QStringLiteral("プリンタ「qelvo-pdf」"))
            && user.messages().first().contains(QStringLiteral("ディスクの空き容量が足りません。")),
        qPrintable(user.messages().first()));
    QCOMPARE(QDir(QDir(full).filePath(QStringLiteral("room")))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());
}

// The inner block destroys the test and the application before the queue is stopped. QTEST_MAIN
// would leave no place to set the CUPS environment ahead of QApplication.
int main(int argc, char **argv)
{
    const CupsQueue queue = startQueue();
    int result = 0;
    {
        QApplication app(argc, argv);
        TestReportCups test(queue);
        result = QTest::qExec(&test, argc, argv);
    }
    stopQueue(queue);
    return result;
}

#include "tst_reportcups.moc"
