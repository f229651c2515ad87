// Receives tracks from the fake logger at wire pacing and prints how close the transfer keeps to
// the wire, what it costs the receiver, and the shortest pause between groups it keeps up with
// while the CPU is busy.

#include "tracktransfer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QSignalSpy>

#include <cstdio>
#include <ctime>
#include <memory>

#include <unistd.h>

namespace {

double cpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

struct Run
{
    bool completed = false;
    qint64 dropped = 0;
    double wallSeconds = 0;
    double wireSeconds = 0;
    double cpuSeconds = 0;
    QString message;
};

Run receiveOnce(const QString &logger, int points, double pauseMs)
{
    Run run;
    QProcess process;
    process.start(logger,
        { QStringLiteral("--generate"), QString::number(points), QStringLiteral("--pause"),
            QString::number(pauseMs) });
    if (!process.waitForStarted(10000) || !process.waitForReadyRead(10000)) {
        run.message = QStringLiteral("fake logger did not start");
        return run;
    }
    const QString device = QString::fromLocal8Bit(process.readLine()).trimmed();
    TrackTransfer transfer(device, TrackRecord {});
    QSignalSpy finished(&transfer, &TrackTransfer::finished);
    const double cpuStart = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    if (transfer.start() && finished.isEmpty())
        finished.wait(int(points * 30 * 1000 / 1920 + 60000));
    run.wallSeconds = double(wall.nsecsElapsed()) / 1e9;
    run.cpuSeconds = cpuSeconds() - cpuStart;
    const int groups = 5 + 3 * points;
    const qint64 bytes = 7 + 30LL * points;
    run.wireSeconds = double(bytes) * 10.0 / 19200.0 + (groups - 1) * pauseMs / 1000.0;
    run.completed = transfer.outcome() == TrackTransfer::Outcome::Completed;
    run.dropped = transfer.droppedBytes();
    run.message = transfer.message();
    if (!process.waitForFinished(10000))
        process.kill();
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Track transfer benchmark"));
    parser.addHelpOption();
    const QCommandLineOption burn(QStringLiteral("burn"), QStringLiteral("Keep one CPU busy."));
    const QCommandLineOption points(QStringLiteral("points"),
        QStringLiteral("Points of the timed track (default 3000)."), QStringLiteral("n"),
        QStringLiteral("3000"));
    const QCommandLineOption pause(QStringLiteral("pause"),
        QStringLiteral("Pause between groups of the timed track, ms."), QStringLiteral("ms"),
        QStringLiteral("0.5"));
    const QCommandLineOption searchPoints(QStringLiteral("search-points"),
        QStringLiteral("Points of each track of the pause search (default 3000)."),
        QStringLiteral("n"), QStringLiteral("3000"));
    const QCommandLineOption runs(QStringLiteral("runs"),
        QStringLiteral("Transfers in a row per pause (default 20)."), QStringLiteral("n"),
        QStringLiteral("20"));
    const QCommandLineOption pauses(QStringLiteral("pauses"),
        QStringLiteral("Pauses to try, ms, longest first."), QStringLiteral("list"),
        QStringLiteral("2,1,0.5,0.2,0.1,0"));
    parser.addOptions({ burn, points, pause, searchPoints, runs, pauses });
    parser.process(app);

    if (parser.isSet(burn)) {
        // Ends by itself once the benchmark is gone, however that ended.
        const pid_t parent = ::getppid();
        volatile unsigned long spin = 0;
        while (::getppid() == parent) {
            for (int i = 0; i < 10000000; ++i)
                spin = spin + 1;
        }
        return 0;
    }

    const QString logger
        = QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/fakelogger");
    const Run timed
        = receiveOnce(logger, parser.value(points).toInt(), parser.value(pause).toDouble());
    std::printf("timed transfer: %d points, pause %s ms: %s, %lld bytes dropped\n",
        parser.value(points).toInt(), qPrintable(parser.value(pause)),
        timed.completed ? "completed" : qPrintable(timed.message), timed.dropped);
    std::printf("wall / wire time: %.2f s / %.2f s = %.4f (target <= 1.02)\n", timed.wallSeconds,
        timed.wireSeconds, timed.wallSeconds / timed.wireSeconds);
    std::printf("receiver CPU / wall: %.3f s / %.2f s = %.2f %% (target <= 2 %%)\n",
        timed.cpuSeconds, timed.wallSeconds, 100.0 * timed.cpuSeconds / timed.wallSeconds);
    std::fflush(stdout);

    QList<std::shared_ptr<QProcess>> burners;
    for (int i = 0; i < 2; ++i) {
        auto burner = std::make_shared<QProcess>();
        burner->start(QCoreApplication::applicationFilePath(), { QStringLiteral("--burn") });
        burner->waitForStarted();
        burners.append(burner);
    }
    const int runsPerPause = parser.value(runs).toInt();
    QString shortest = QStringLiteral("none");
    for (const QString &candidate : parser.value(pauses).split(QLatin1Char(','))) {
        int clean = 0;
        while (clean < runsPerPause) {
            const Run run
                = receiveOnce(logger, parser.value(searchPoints).toInt(), candidate.toDouble());
            if (!run.completed || run.dropped > 0)
                break;
            ++clean;
        }
        std::printf("pause %s ms, two CPU burners: %d of %d transfers in a row clean\n",
            qPrintable(candidate), clean, runsPerPause);
        std::fflush(stdout);
        if (clean < runsPerPause)
            break;
        shortest = candidate;
    }
    for (const auto &burner : burners) {
        burner->kill();
        burner->waitForFinished();
    }
    std::printf("shortest clean pause: %s ms (target <= 1 ms), %d-point tracks\n",
        qPrintable(shortest), parser.value(searchPoints).toInt());
    return 0;
}
