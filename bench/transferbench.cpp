// Receives tracks from the fake logger with no pause between groups and prints whether every byte
// arrived, how soon after the last byte the receiver was done, and what receiving costs: a bare
// tick reader (the least a receiver on the same tick can cost, the anchor of the transfer and the
// companion), a bare Qt window that reads nothing and shows a count four times a second (the
// anchor of the window), the transfer alone, the real window with its progress dialog, and the
// companion's receive; each of them in every round of the same run, and their costs as ratios to
// their anchor's in the same round. Then whether transfers stay intact while busy processes share
// the receiver's CPU.

#include "benchfigures.h"
#include "companionendmessage.h"
#include "fakeloggerwire.h"
#include "form1.h"
#include "japaneseapplication.h"
#include "pacing.h"
#include "programrun.h"
#include "receivebar.h"
#include "trackcompare.h"
#include "trackformat.h"
#include "tracktransfer.h"
#include "windowcommandline.h"
#include "windowsystem.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QList>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sched.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The process clock adds up every thread, so work done off the calling thread is counted too;
// receiveWithTicks reads the thread clock instead.
double cpuSeconds()
{
    return clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

// Every thread of another process of ours; -1 when it cannot be read.
double cpuSecondsOf(qint64 pid)
{
    clockid_t clock;
    if (clock_getcpuclockid(pid_t(pid), &clock) != 0)
        return -1;
    return clockSeconds(clock);
}

// The CPUs everything is pinned to under load; empty: no pinning.
QList<int> g_cpus;

// Restricts the calling thread, which is what pid 0 names; threads and processes it starts later
// inherit the mask. It also runs in forked children before they execute their program, and the
// mask survives that step.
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

// What one receive yields, whichever path ran it. The absolute times share the monotonic clock, so
// they can be subtracted across processes: doneAt minus lastWrite is how long the receiver needed
// after the logger's last byte. Fields a path does not measure stay at zero.
struct Run
{
    bool intact = false; // completed, nothing left over, every value as sent
    // intact becomes true only while this is empty, so a problem noted early keeps the run from
    // counting as intact.
    QString problem;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double doneAt = 0; // monotonic
    double firstWrite = 0; // monotonic, as the fake logger reports it
    double lastWrite = 0;
    int shownCounts = 0; // the window: counts the progress bar painted
    double showingSpan = 0; // seconds from the first of them to the last
    double longestGap = 0; // seconds between two of them

    // Percent of one core, so several busy threads could exceed 100. For example, 0.05 s of CPU
    // over 20 s gives 0.25.
    double cpuPercent() const { return wallSeconds > 0 ? 100.0 * cpuSeconds / wallSeconds : 0; }
};

// Owns one fake logger process for one receive: start() comes before the receiver opens the
// device, finish() once receiving has ended, because the write times are read from what the
// process has reported by its end.
class Logger
{
public:
    QString start(int points)
    {
        // The modifier runs in the forked child before the program is executed, so it has to be
        // set before start().
        if (!g_cpus.isEmpty())
            m_process.setChildProcessModifier([] { pinTo(g_cpus); });
        m_process.start(
            QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/fakelogger"),
            { QStringLiteral("--generate"), QString::number(points), QStringLiteral("--pause"),
                QStringLiteral("0") });
        // The logger's first output line names the device to receive from; the name is empty if
        // the process does not start or stays silent for ten seconds.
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
        // Picks two numbers followed by " s". A report with "12.50 s、" and later "28.10 s" yields
        // 12.5 and 28.1, provided no digit stands between them. Without a match both times stay
        // zero.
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

// The reference is generated again from the point count the logger was given, so generation has to
// give the same track each time. Stray bytes are reported ahead of differing values, since problem
// holds one text.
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

QByteArray wireBytes(int points)
{
    QByteArray bytes;
    for (const QByteArray &group : loggerWireGroups(generateLoggerTrack(points, 0)))
        bytes += group;
    return bytes;
}

// The anchor: the least a receiver on the same 50 ms tick costs. A raw line, and at each tick one
// read of what waits until the whole track is there and the receivers' wait for stray bytes has
// passed; nothing parsed, shown or watched. Its own thread's time only.
Run receiveWithTicks(int points)
{
    Run run;
    Logger logger;
    const QString device = logger.start(points);
    // Built before the clocks start, so that generating the reference is not charged to the
    // anchor.
    const QByteArray expected = wireBytes(points);
    QByteArray received;
    const double cpuStart = clockSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double wallStart = nowSeconds();
    // O_NOCTTY keeps the line from becoming the controlling terminal, and O_NONBLOCK makes a read
    // with nothing waiting return at once, which ends the inner loop below.
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    termios tio {};
    if (fd < 0 || ::tcgetattr(fd, &tio) != 0) {
        run.problem = QStringLiteral("cannot open %1").arg(device);
    } else {
        ::cfmakeraw(&tio);
        // CLOCAL ignores the modem control lines and CREAD enables receiving. With VMIN and VTIME
        // both zero a read takes what is there, even nothing, without waiting.
        tio.c_cflag |= CLOCAL | CREAD;
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        ::cfsetspeed(&tio, B19200);
        ::tcsetattr(fd, TCSANOW, &tio);
        ::tcflush(fd, TCIFLUSH);
        const auto tick = std::chrono::nanoseconds(TrackTransfer::TICK).count();
        const auto trailing = std::chrono::nanoseconds(TrackTransfer::TRAILING_WAIT).count();
        // Ends the loop if bytes go missing. Each point is allowed 30 bytes of 10 bits, so 1000
        // points get 300000 / 19200 = 15.6 s, plus a minute.
        const double limit = wallStart + points * 30 * 10 / 19200.0 + 60;
        timespec next {};
        clock_gettime(CLOCK_MONOTONIC, &next);
        // Stays -1 while bytes are due, which keeps the product in the loop condition negative.
        // The tick that completes the track makes it 0 and later ticks count up: with 50 ms ticks
        // and a wait of, say, 200 ms, the loop ends at 4. Bytes arriving meanwhile are still
        // appended and count as left over.
        qint64 ticksAfterAll = -1;
        char buffer[4096];
        while (nowSeconds() < limit && ticksAfterAll * tick < trailing) {
            // Advancing an absolute deadline keeps the ticks from drifting by the time spent
            // reading. The carry keeps the nanoseconds below one second, as clock_nanosleep
            // requires: 980000000 + 50000000 becomes one more second and 30000000.
            next.tv_nsec += tick;
            next.tv_sec += next.tv_nsec / 1000000000;
            next.tv_nsec %= 1000000000;
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
            ssize_t got;
            while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
                received.append(buffer, got);
                // A read that does not fill the buffer has emptied the line, so another call that
                // would return nothing is saved.
                if (got < ssize_t(sizeof buffer))
                    break;
            }
            if (ticksAfterAll >= 0 || received.size() >= expected.size())
                ++ticksAfterAll;
        }
    }
    if (fd >= 0)
        ::close(fd);
    run.doneAt = nowSeconds();
    run.wallSeconds = run.doneAt - wallStart;
    run.cpuSeconds = clockSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
    logger.finish(&run);
    if (run.problem.isEmpty()) {
        if (received.size() > expected.size())
            run.problem
                = QStringLiteral("%1 bytes left over").arg(received.size() - expected.size());
        else if (received != expected)
            run.problem = QStringLiteral("%1 of %2 bytes as sent")
                              .arg(received.size())
                              .arg(expected.size());
    }
    run.intact = run.problem.isEmpty();
    return run;
}

Run receiveWithTransfer(int points)
{
    Run run;
    Logger logger;
    const QString device = logger.start(points);
    TrackTransfer transfer(device, TrackRecord {});
    QSignalSpy finished(&transfer, &TrackTransfer::finished);
    QObject::connect(&transfer, &TrackTransfer::finished, [&run] { run.doneAt = nowSeconds(); });
    const double cpuStart = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    if (transfer.start() && finished.isEmpty())
        finished.wait(points * 30 * 1000 / 1920 + 60000);
    run.wallSeconds = double(wall.nsecsElapsed()) / 1e9;
    run.cpuSeconds = cpuSeconds() - cpuStart;
    logger.finish(&run);
    if (transfer.outcome() != TrackTransfer::Outcome::Completed)
        run.problem = companionEndMessage(transfer.end());
    else
        judge(&run, points, transfer.receivedTrack(), transfer.droppedBytes());
    return run;
}

// The anchor of the window's receive: as little as a Qt window showing a count can cost. A bare
// window that reads nothing and, on a 50 ms timer, shows a new count in a QLabel at every fifth
// tick (four times a second), for as long as the logger takes to send as many points.
Run showCountsInLabel(int points)
{
    Run run;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *label = new QLabel(&window);
    layout->addWidget(label);
    const auto countText = [points](int count) {
        return QStringLiteral("受信した点: %1 / %2").arg(count).arg(points);
    };
    label->setText(countText(0));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        run.problem = QStringLiteral("the window was not shown");
    const double sending = double(wireBytes(points).size()) * 10 / 19200
        + std::chrono::duration<double>(TrackTransfer::TRAILING_WAIT).count();
    QEventLoop loop;
    QTimer ticks;
    ticks.setInterval(TrackTransfer::TICK);
    int tick = 0;
    double firstShown = 0;
    double lastShown = 0;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (++tick % 5 != 0)
            return;
        const double at = double(tick) * std::chrono::duration<double>(TrackTransfer::TICK).count();
        label->setText(countText(std::min(points, int(points * at / sending))));
        const double now = nowSeconds();
        if (run.shownCounts++ == 0)
            firstShown = now;
        else
            run.longestGap = std::max(run.longestGap, now - lastShown);
        lastShown = now;
    });
    QTimer::singleShot(std::chrono::milliseconds(qint64(sending * 1000)), &loop, &QEventLoop::quit);
    const double cpuStart = cpuSeconds();
    const double wallStart = nowSeconds();
    ticks.start();
    loop.exec();
    run.doneAt = nowSeconds();
    run.wallSeconds = run.doneAt - wallStart;
    run.cpuSeconds = cpuSeconds() - cpuStart;
    run.showingSpan = lastShown - firstShown;
    run.intact = run.problem.isEmpty();
    return run;
}

// The real window, as a user drives it: the receive button runs the transfer inside its modal
// progress dialog and returns once it has ended.
// Which counts the receive dialog's bar painted, and when: its showings of the progress.
class ShowWatch : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            // The count as figures, not as its text: the watch costs next to nothing of what is
            // measured.
            const auto *bar = static_cast<ReceiveBar *>(watched);
            const std::pair count { bar->received(), bar->expected() };
            if (count.second >= 0 && count != m_last) {
                m_last = count;
                const double now = nowSeconds();
                if (m_shown > 0)
                    m_longestGap = std::max(m_longestGap, now - m_lastAt);
                else
                    m_firstAt = now;
                m_lastAt = now;
                ++m_shown;
            }
        }
        return false;
    }

    void watchBarOf(QWidget *dialog)
    {
        if (auto *bar
            = dialog ? dialog->findChild<ReceiveBar *>(QStringLiteral("receiveBar")) : nullptr)
            bar->installEventFilter(this);
    }

    int shown() const { return m_shown; }
    double span() const { return m_lastAt - m_firstAt; }
    double longestGap() const { return m_longestGap; }

private:
    std::pair<int, int> m_last { 0, -1 };
    int m_shown = 0;
    double m_firstAt = 0;
    double m_lastAt = 0;
    double m_longestGap = 0;
};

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
    // A user presses the receive button a while after the window has come up: what the window
    // does once shown (its lists laid out, say) is the start's, not the receive's.
    QTest::qWait(1000);
    const double cpuStart = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    ShowWatch shows;
    QString message;
    // A message box that ends the receive is closed, its text kept, so that the round goes on.
    const auto closeMessage = [&message] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            message = box->text();
            box->done(0);
        }
    };
    // Runs inside the receive's modal dialog, or inside the message that came instead of it.
    QTimer::singleShot(0, &shows, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QDialog *>(modal);
            dialog && !qobject_cast<QMessageBox *>(modal)) {
            shows.watchBarOf(dialog);
            QObject::connect(dialog, &QDialog::finished, &shows,
                [&] { QTimer::singleShot(0, &shows, closeMessage); });
        } else {
            closeMessage();
        }
    });
    window.findChild<QPushButton *>(QStringLiteral("rs_start"))->click();
    run.doneAt = nowSeconds();
    run.shownCounts = shows.shown();
    run.showingSpan = shows.span();
    run.longestGap = shows.longestGap();
    run.wallSeconds = double(wall.nsecsElapsed()) / 1e9;
    run.cpuSeconds = cpuSeconds() - cpuStart;
    logger.finish(&run);
    if (!message.isEmpty())
        run.problem = message;
    else if (!window.findChild<QWidget *>(QStringLiteral("recieve_end"))->isVisibleTo(&window))
        run.problem = QStringLiteral("the transfer did not complete");
    else if (window.surfaceLines().size() != 2)
        run.problem = QStringLiteral("a warning was printed");
    else
        judge(&run, points, window.track(), 0);
    return run;
}

// The companion as a user runs it, its standard error a pipe: its time (every thread) from the
// line that says it waits for the logger to the one that says the track has come.
Run receiveWithCompanion(int points)
{
    Run run;
    Logger logger;
    const QString device = logger.start(points);
    QTemporaryDir dir;
    QProcess companion;
    companion.setReadChannel(QProcess::StandardError);
    startCompanion(companion,
        { QStringLiteral("receive"), QStringLiteral("--port"), device, QStringLiteral("-o"),
            dir.filePath(QStringLiteral("track.txt")) });
    QString said;
    const auto waitFor = [&](const QString &part) {
        while (!said.contains(part)) {
            if (!companion.waitForReadyRead(points * 30 * 1000 / 1920 + 60000))
                return false;
            said += QString::fromUtf8(companion.readAllStandardError());
        }
        return true;
    };
    double cpuStart = -1;
    double wallStart = 0;
    if (waitFor(QStringLiteral("受信を待っています"))) {
        cpuStart = cpuSecondsOf(companion.processId());
        wallStart = nowSeconds();
    }
    if (cpuStart >= 0 && waitFor(QStringLiteral("受信完了"))) {
        run.cpuSeconds = cpuSecondsOf(companion.processId()) - cpuStart;
        run.doneAt = nowSeconds();
        run.wallSeconds = run.doneAt - wallStart;
    }
    if (!companion.waitForFinished(30000))
        companion.kill();
    said += QString::fromUtf8(companion.readAllStandardError());
    logger.finish(&run);
    TrackRecord track;
    QString error;
    if (companion.exitStatus() != QProcess::NormalExit || companion.exitCode() != 0
        || !said.contains(QStringLiteral("受信完了: %1 点").arg(points)))
        run.problem = said.trimmed();
    else if (!readTrackFile(dir.filePath(QStringLiteral("track.txt")), track, &error))
        run.problem = error;
    else if (track.pointCount != points)
        run.problem = QStringLiteral("%1 points written").arg(track.pointCount);
    run.intact = run.problem.isEmpty();
    return run;
}

struct Path
{
    const char *name;
    Run (*receive)(int points);
    double cpuTarget; // percent of a core; 0: none
    const char *anchor; // the path whose cost in the same round this one's is measured against
    double ratioTarget; // of the anchor's cost; 0: none
};

const Path PATHS[] = {
    { "tick", receiveWithTicks, 0, nullptr, 0 },
    { "label", showCountsInLabel, 0, nullptr, 0 },
    { "transfer", receiveWithTransfer, 1, "tick", 0 },
    { "window", receiveWithWindow, 1, "label", 0.9 },
    { "companion", receiveWithCompanion, 0, "tick", 1.5 },
};

// Every path receives once in each round, in turn, so that what else the machine does falls on
// all of them alike; each cost is also taken as a ratio to its anchor's in the same round, and
// to the tick reader's, the least any receiver costs.
void timeRounds(const QStringList &names, int points, int rounds)
{
    QList<const Path *> paths;
    for (const Path &path : PATHS) {
        if (names.contains(QLatin1String(path.name)))
            paths.append(&path);
    }
    if (paths.isEmpty() || rounds == 0)
        return;
    std::map<const Path *, QList<double>> percents;
    std::map<const Path *, QList<double>> ratios; // to its anchor's
    std::map<const Path *, QList<double>> tickRatios;
    std::map<const Path *, int> intact;
    for (int round = 1; round <= rounds; ++round) {
        std::map<QString, double> costs; // of this round's paths so far
        for (const Path *path : paths) {
            const Run run = path->receive(points);
            std::printf("round %d, %s: %d points, no pause: %s; CPU %.4f s / %.2f s = %.3f %%",
                round, path->name, points,
                run.intact ? (run.lastWrite > 0 ? "completed, every byte as sent" : "shown")
                           : qPrintable(run.problem),
                run.cpuSeconds, run.wallSeconds, run.cpuPercent());
            if (run.lastWrite > 0) {
                const double span = run.lastWrite - run.firstWrite;
                const double after = run.doneAt - run.lastWrite;
                std::printf("; done %.3f s after the last byte of a %.2f s span = %.2f %% "
                            "(target <= 1 %% for a 3000-point track)",
                    after, span, span > 0 ? 100.0 * after / span : 0.0);
            }
            std::printf("\n");
            if (run.shownCounts > 1)
                std::printf("  the count shown %d times, %.1f a second (target >= 4), at most "
                            "%.3f s apart\n",
                    run.shownCounts, (run.shownCounts - 1) / run.showingSpan, run.longestGap);
            std::fflush(stdout);
            // A receive that went wrong costs what it did not do: it is left out of the figures.
            if (!run.intact)
                continue;
            ++intact[path];
            percents[path].append(run.cpuPercent());
            costs[QLatin1String(path->name)] = run.cpuPercent();
            if (path->anchor && costs.count(QLatin1String(path->anchor))
                && costs[QLatin1String(path->anchor)] > 0)
                ratios[path].append(run.cpuPercent() / costs[QLatin1String(path->anchor)]);
            if (qstrcmp(path->name, "tick") != 0 && costs.count(QStringLiteral("tick"))
                && costs[QStringLiteral("tick")] > 0)
                tickRatios[path].append(run.cpuPercent() / costs[QStringLiteral("tick")]);
        }
    }
    std::printf("cost of receiving %d points at 19200 bit/s, no pause, median of %d rounds "
                "(lowest-highest):\n",
        points, rounds);
    for (const Path *path : paths) {
        std::printf("  %-10s %d of %d intact, CPU %.3f %% of a core (%s)", path->name, intact[path],
            rounds, median(percents[path]), qPrintable(spread(percents[path], 3)));
        if (path->cpuTarget > 0)
            std::printf(" (target <= %.0f %%)", path->cpuTarget);
        if (!ratios[path].isEmpty()) {
            const double ratio = median(ratios[path]);
            std::printf(", %.2f times the %s's (%s)", ratio, path->anchor,
                qPrintable(spread(ratios[path], 2)));
            if (path->ratioTarget > 0)
                std::printf(" (target <= %.2f, %s)", path->ratioTarget,
                    ratio <= path->ratioTarget ? "met" : "not met");
        }
        if (!tickRatios[path].isEmpty() && qstrcmp(path->anchor, "tick") != 0)
            std::printf(", %.2f times the tick's (%s)", median(tickRatios[path]),
                qPrintable(spread(tickRatios[path], 2)));
        std::printf("\n");
    }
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
        QStringLiteral("時間を測る航跡の点の数（既定 1000）。"), QStringLiteral("n"),
        QStringLiteral("1000"));
    const QCommandLineOption paths(QStringLiteral("paths"),
        QStringLiteral("時間を測る受信の道筋: tick（基準の読み手）、label（ウィンドウの基準の、"
                       "数を示すだけの素のウィンドウ）、transfer、window、companion の"
                       "いくつか（既定はすべて）。"),
        QStringLiteral("list"), QStringLiteral("tick,label,transfer,window,companion"));
    const QCommandLineOption rounds(QStringLiteral("rounds"),
        QStringLiteral("道筋ごとの受信の回数。道筋を順に一回ずつ受信する回を重ね、中央値を取ります"
                       "（既定 5）。"),
        QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption loadPoints(QStringLiteral("load-points"),
        QStringLiteral("負荷の下で受信する航跡それぞれの点の数（既定 300）。"), QStringLiteral("n"),
        QStringLiteral("300"));
    const QCommandLineOption runs(QStringLiteral("runs"),
        QStringLiteral("負荷の下での受信の回数（既定 20、0 で行わない）。"), QStringLiteral("n"),
        QStringLiteral("20"));
    const QCommandLineOption cpus(QStringLiteral("cpus"),
        QStringLiteral("負荷の下で受信側、送信器と二つの忙しいプロセスが分け合う CPU（既定 0）。"),
        QStringLiteral("list"), QStringLiteral("0"));
    for (const QCommandLineOption &option : { points, paths, rounds, loadPoints, runs, cpus })
        parser.addOption(option);
    if (const std::optional<int> status = parser.read(argc, argv))
        return *status;
    const QStringList timedPaths = parser.value(paths).split(QLatin1Char(','));
    // Without the windows nothing is shown: no display is needed.
    if (!timedPaths.contains(QStringLiteral("window"))
        && !timedPaths.contains(QStringLiteral("label")) && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QApplication> app
        = openWindowSystem(program, parser.toolkitArgc(), parser.toolkitArgv());
    makeApplicationJapanese();

    const int timedPoints = parser.value(points).toInt();
    if ((timedPaths.contains(QStringLiteral("window"))
            || timedPaths.contains(QStringLiteral("label")))
        && QGuiApplication::platformName() == QLatin1String("offscreen"))
        std::printf("window: on the offscreen platform, not a real display\n");
    timeRounds(timedPaths, timedPoints, std::max(parser.value(rounds).toInt(), 0));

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
