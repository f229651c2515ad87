// Receives tracks from the fake logger with no pause between groups and prints whether every byte
// arrived, how soon after the last byte the receiver was done, what receiving costs (the transfer
// alone, or the real window with its progress dialog), and whether transfers stay intact while
// busy processes share the receiver's CPU.

#include "../tests/support/trackcompare.h"
#include "fakeloggerwire.h"
#include "form1.h"
#include "japaneseapplication.h"
#include "tracktransfer.h"
#include "windowcommandline.h"
#include "windowsystem.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>

#include <sched.h>
#include <unistd.h>

namespace {

double monotonicSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double cpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The CPUs everything is pinned to under load; empty: no pinning.
QList<int> g_cpus;

void pinTo(const QList<int> &cpus)
{
    if (cpus.isEmpty())
        return;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : cpus)
        CPU_SET(cpu, &set);
    ::sched_setaffinity(0, sizeof set, &set);
}

struct Run
{
    bool intact = false; // completed, nothing left over, every value as sent
    QString problem;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double doneAt = 0; // monotonic
    double firstWrite = 0; // monotonic, as the fake logger reports it
    double lastWrite = 0;
};

class Logger
{
public:
    QString start(int points)
    {
        if (!g_cpus.isEmpty())
            m_process.setChildProcessModifier([] { pinTo(g_cpus); });
        m_process.start(
            QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/fakelogger"),
            { QStringLiteral("--generate"), QString::number(points), QStringLiteral("--pause"),
                QStringLiteral("0") });
        if (!m_process.waitForStarted(10000) || !m_process.waitForReadyRead(10000))
            return {};
        return QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }

    // Waits for it to end and reads the times of its first and last write.
    void finish(Run *run)
    {
        if (!m_process.waitForFinished(30000))
            m_process.kill();
        const QString report = QString::fromLocal8Bit(m_process.readAllStandardError());
        const QRegularExpressionMatch times
            = QRegularExpression(QStringLiteral("([0-9.]+) s、[^0-9]*([0-9.]+) s")).match(report);
        if (times.hasMatch()) {
            run->firstWrite = times.captured(1).toDouble();
            run->lastWrite = times.captured(2).toDouble();
        }
    }

private:
    QProcess m_process;
};

void judge(Run *run, int points, const TrackRecord &received, qint64 leftover)
{
    const QString difference
        = trackDifference(received, trackAsReceived(generateLoggerTrack(points, 0), {}));
    if (leftover > 0)
        run->problem = QStringLiteral("%1 bytes left over").arg(leftover);
    else if (!difference.isEmpty())
        run->problem = difference;
    run->intact = run->problem.isEmpty();
}

Run receiveWithTransfer(int points)
{
    Run run;
    Logger logger;
    const QString device = logger.start(points);
    TrackTransfer transfer(device, TrackRecord {});
    QSignalSpy finished(&transfer, &TrackTransfer::finished);
    QObject::connect(
        &transfer, &TrackTransfer::finished, [&run] { run.doneAt = monotonicSeconds(); });
    const double cpuStart = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    if (transfer.start() && finished.isEmpty())
        finished.wait(points * 30 * 1000 / 1920 + 60000);
    run.wallSeconds = double(wall.nsecsElapsed()) / 1e9;
    run.cpuSeconds = cpuSeconds() - cpuStart;
    logger.finish(&run);
    if (transfer.outcome() != TrackTransfer::Outcome::Completed)
        run.problem = transfer.message(Speaker::Companion);
    else
        judge(&run, points, transfer.receivedTrack(), transfer.droppedBytes());
    return run;
}

// The real window, as a user drives it: the receive button runs the transfer inside its modal
// progress dialog and returns once it has ended.
Run receiveWithWindow(int points)
{
    Run run;
    Logger logger;
    const QString device = logger.start(points);
    Form1 window(device);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        run.problem = QStringLiteral("the window was not shown");
    window.findChild<QPushButton *>(QStringLiteral("start"))->click();
    window.findChild<QPushButton *>(QStringLiteral("Command3"))->click();
    const double cpuStart = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    window.findChild<QPushButton *>(QStringLiteral("rs_start"))->click();
    run.doneAt = monotonicSeconds();
    run.wallSeconds = double(wall.nsecsElapsed()) / 1e9;
    run.cpuSeconds = cpuSeconds() - cpuStart;
    logger.finish(&run);
    if (!window.findChild<QWidget *>(QStringLiteral("recieve_end"))->isVisibleTo(&window))
        run.problem = QStringLiteral("the transfer did not complete");
    else if (window.surfaceLines().size() != 2)
        run.problem = QStringLiteral("a warning was printed");
    else
        judge(&run, points, window.track(), 0);
    return run;
}

void printTimed(const char *path, int points, const Run &run)
{
    const double span = run.lastWrite - run.firstWrite;
    const double after = run.doneAt - run.lastWrite;
    std::printf("%s: %d points, no pause: %s\n", path, points,
        run.intact ? "completed, every byte as sent" : qPrintable(run.problem));
    std::printf("  done %.3f s after the last byte, sender's span %.2f s: %.2f %% "
                "(target <= 1 %%)\n",
        after, span, 100.0 * after / span);
    std::printf("  receiver CPU / wall: %.3f s / %.2f s = %.2f %% (target <= 1 %%)\n",
        run.cpuSeconds, run.wallSeconds, 100.0 * run.cpuSeconds / run.wallSeconds);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--burn") == 0) {
            // Ends by itself once the benchmark is gone, however that ended.
            const pid_t parent = ::getppid();
            volatile unsigned long spin = 0;
            while (::getppid() == parent) {
                for (int k = 0; k < 10000000; ++k)
                    spin = spin + 1;
            }
            return 0;
        }
    }

    const QString program = QStringLiteral("transferbench");
    WindowCommandLine parser(program,
        QStringLiteral("航跡の受信の速さと負荷を測ります。ウィンドウでの受信には画面が要ります"
                       "（tests/e2e/with-xvfb.sh の下で動かしてください）。"),
        QString());
    const QCommandLineOption points(QStringLiteral("points"),
        QStringLiteral("時間を測る航跡の点の数（既定 3000）。"), QStringLiteral("n"),
        QStringLiteral("3000"));
    const QCommandLineOption paths(QStringLiteral("paths"),
        QStringLiteral("時間を測る受信の道筋: transfer、window またはその両方（既定は両方）。"),
        QStringLiteral("list"), QStringLiteral("transfer,window"));
    const QCommandLineOption loadPoints(QStringLiteral("load-points"),
        QStringLiteral("負荷の下で受信する航跡それぞれの点の数（既定 300）。"), QStringLiteral("n"),
        QStringLiteral("300"));
    const QCommandLineOption runs(QStringLiteral("runs"),
        QStringLiteral("負荷の下での受信の回数（既定 20、0 で行わない）。"), QStringLiteral("n"),
        QStringLiteral("20"));
    const QCommandLineOption cpus(QStringLiteral("cpus"),
        QStringLiteral("負荷の下で受信側、送信器と二つの忙しいプロセスが分け合う CPU（既定 0）。"),
        QStringLiteral("list"), QStringLiteral("0"));
    for (const QCommandLineOption &option : { points, paths, loadPoints, runs, cpus })
        parser.addOption(option);
    if (const std::optional<int> status = parser.read(argc, argv))
        return *status;
    const QStringList timedPaths = parser.value(paths).split(QLatin1Char(','));
    // Without the window nothing is shown: no display is needed.
    if (!timedPaths.contains(QStringLiteral("window")) && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QApplication> app
        = openWindowSystem(program, parser.toolkitArgc(), parser.toolkitArgv());
    makeApplicationJapanese();

    const int timedPoints = parser.value(points).toInt();
    if (timedPaths.contains(QStringLiteral("transfer")))
        printTimed("TrackTransfer", timedPoints, receiveWithTransfer(timedPoints));
    if (timedPaths.contains(QStringLiteral("window"))) {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            std::printf("window: on the offscreen platform, not a real display\n");
        printTimed("window", timedPoints, receiveWithWindow(timedPoints));
    }

    const int loadRuns = parser.value(runs).toInt();
    if (loadRuns <= 0)
        return 0;
    for (const QString &cpu : parser.value(cpus).split(QLatin1Char(',')))
        g_cpus.append(cpu.toInt());
    pinTo(g_cpus);
    QList<std::shared_ptr<QProcess>> burners;
    for (int i = 0; i < 2; ++i) {
        auto burner = std::make_shared<QProcess>();
        burner->setChildProcessModifier([] { pinTo(g_cpus); });
        burner->start(QCoreApplication::applicationFilePath(), { QStringLiteral("--burn") });
        burner->waitForStarted();
        burners.append(burner);
    }
    int intact = 0;
    double cpu = 0;
    double wall = 0;
    for (int i = 0; i < loadRuns; ++i) {
        const Run run = receiveWithTransfer(parser.value(loadPoints).toInt());
        cpu += run.cpuSeconds;
        wall += run.wallSeconds;
        if (run.intact)
            ++intact;
        else
            std::printf("  run %d: %s\n", i + 1, qPrintable(run.problem));
    }
    for (const auto &burner : burners) {
        burner->kill();
        burner->waitForFinished();
    }
    std::printf("under load (receiver, logger and two busy processes on CPU %s): %d of %d "
                "transfers of %d points intact, no pause (target 20 of 20); receiver CPU %.2f %%\n",
        qPrintable(parser.value(cpus)), intact, loadRuns, parser.value(loadPoints).toInt(),
        100.0 * cpu / wall);
    return 0;
}
