// Starts the window, qelvo, and beside it in every round a bare Japanese Qt window (barewindow:
// QApplication and one label in IPAPGothic), and prints for each the time from its start to the
// X server's map of its window, the most memory it held once shown and settled, the libraries it
// loaded, and the window's figures as ratios to the bare one's in the same round.

#include "benchfigures.h"
#include "windowcommandline.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include <csignal>
#include <poll.h>
#include <xcb/xcb.h>

namespace {

constexpr double TIME_TARGET = 1.15;
constexpr double MEMORY_TARGET = 1.1;
// How long a window has to come up before the round counts it as failed.
constexpr double MAP_TIMEOUT = 30;
// A window is settled once its CPU time stays the same this long after its map.
constexpr std::chrono::milliseconds SETTLED { 100 };
constexpr double SETTLE_TIMEOUT = 5;

// Sees the X server map the top-level windows of the display: with no window manager they are
// the root's children, and Qt names the process of each in its _NET_WM_PID.
class MapWatch
{
public:
    ~MapWatch()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    bool open()
    {
        int screenNumber = 0;
        m_connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_connection))
            return false;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&screens);
        m_root = screens.data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
        if (!atom)
            return false;
        m_pidAtom = atom->atom;
        free(atom);
        return true;
    }

    // The monotonic time at which a window of process pid was mapped, waiting up to timeout
    // seconds for it; nothing when none was.
    std::optional<double> waitForMap(pid_t pid, double timeout)
    {
        const double deadline = monotonicSeconds() + timeout;
        pollfd watched { xcb_get_file_descriptor(m_connection), POLLIN, 0 };
        while (true) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                const double now = monotonicSeconds();
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                const xcb_window_t window
                    = mapped ? reinterpret_cast<xcb_map_notify_event_t *>(event)->window : 0;
                free(event);
                if (mapped && processOf(window) == pid)
                    return now;
            }
            if (xcb_connection_has_error(m_connection))
                return {};
            const double left = deadline - monotonicSeconds();
            if (left <= 0)
                return {};
            ::poll(&watched, 1, int(left * 1000) + 1);
        }
    }

private:
    pid_t processOf(xcb_window_t window)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        pid_t pid = -1;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = pid_t(*static_cast<uint32_t *>(xcb_get_property_value(reply)));
        free(reply);
        return pid;
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = 0;
};

// User and system time of a running process, in clock ticks; -1 once it cannot be read.
long long cpuTicksOf(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command's name, which ends with the last ')': state is the first.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return fields[11].toLongLong() + fields[12].toLongLong();
}

// The shared libraries a running process has mapped.
int librariesOf(pid_t pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return 0;
    QSet<QByteArray> libraries;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype path = line.indexOf('/');
        if (path >= 0 && line.indexOf(".so", path) >= 0)
            libraries.insert(line.mid(path));
    }
    return int(libraries.size());
}

struct Start
{
    QString problem; // empty: shown
    double mapSeconds = 0; // from just before the start to the map
    double peakMegabytes = 0;
    int libraries = 0;
};

// Starts program, waits for its window's map and then for it to settle, and ends it.
Start startWindow(
    MapWatch &watch, const QString &program, const QStringList &arguments, const QString &folder)
{
    Start start;
    const double started = monotonicSeconds();
    const pid_t pid = startChild(program, arguments, true, folder);
    if (pid < 0) {
        start.problem = QStringLiteral("could not be started");
        return start;
    }
    const std::optional<double> mapped = watch.waitForMap(pid, MAP_TIMEOUT);
    if (!mapped) {
        start.problem = QStringLiteral("no window mapped within %1 s").arg(MAP_TIMEOUT);
    } else {
        start.mapSeconds = *mapped - started;
        const double deadline = monotonicSeconds() + SETTLE_TIMEOUT;
        long long ticks = cpuTicksOf(pid);
        while (ticks >= 0 && monotonicSeconds() < deadline) {
            std::this_thread::sleep_for(SETTLED);
            const long long now = cpuTicksOf(pid);
            if (now == ticks)
                break;
            ticks = now;
        }
        start.libraries = librariesOf(pid);
    }
    ::kill(pid, SIGTERM);
    const ChildRun run = finishChild(pid, started);
    start.peakMegabytes = run.peakMegabytes;
    if (start.problem.isEmpty() && run.status >= 0)
        start.problem = QStringLiteral("ended by itself with status %1").arg(run.status);
    return start;
}

struct Program
{
    const char *name;
    QString path;
    QStringList arguments;
};

} // namespace

int main(int argc, char *argv[])
{
    const QString program = QStringLiteral("startbench");
    WindowCommandLine parser(program,
        QStringLiteral("qelvo の起動の速さとメモリを、同じ回の素の日本語の Qt のウィンドウ"
                       "（barewindow）と比べて測ります。起動からウィンドウが X で表示される"
                       "（map）までの時間と、表示して落ち着くまでの最大のメモリです。"
                       "ウィンドウマネージャーのない X の画面が要ります"
                       "（tests/e2e/with-xvfb.sh の下で動かしてください）。"),
        QString());
    const QCommandLineOption rounds(QStringLiteral("rounds"),
        QStringLiteral("起動の回数。回ごとに、素のウィンドウと qelvo を順に起動し、中央値を取り"
                       "ます（既定 20）。"),
        QStringLiteral("n"), QStringLiteral("20"));
    const QCommandLineOption programs(QStringLiteral("programs"),
        QStringLiteral(
            "起動するもの: bare（基準の素のウィンドウ）、qelvo のいくつか（既定は両方）。"),
        QStringLiteral("list"), QStringLiteral("bare,qelvo"));
    const QCommandLineOption folder(QStringLiteral("folder"),
        QStringLiteral("qelvo を起動するフォルダー。一覧はここを示します（既定は、見本の航跡二つ"
                       "を置いた一時フォルダー）。"),
        QStringLiteral("path"));
    for (const QCommandLineOption &option : { rounds, programs, folder })
        parser.addOption(option);
    if (const std::optional<int> status = parser.read(argc, argv))
        return *status;
    QCoreApplication app(argc, argv);

    MapWatch watch;
    if (!watch.open()) {
        std::fprintf(
            stderr, "startbench: no X display (DISPLAY=%s)\n", qgetenv("DISPLAY").constData());
        return 1;
    }
    QTemporaryDir temporary;
    QString startFolder = parser.value(folder);
    if (startFolder.isEmpty()) {
        startFolder = temporary.path();
        const QDir examples(QStringLiteral(QELVO_SOURCE_DIR "/examples"));
        for (const QString &name : examples.entryList(QDir::Files))
            QFile::copy(examples.filePath(name), temporary.filePath(name));
    }

    const QString here = QCoreApplication::applicationDirPath();
    std::vector<Program> all { { "bare", here + QStringLiteral("/barewindow"), {} },
        { "qelvo", here + QStringLiteral("/../app/qelvo"), {} } };
    const QStringList chosen = parser.value(programs).split(QLatin1Char(','));
    std::vector<Program> started;
    for (const Program &candidate : all) {
        if (chosen.contains(QLatin1String(candidate.name)))
            started.push_back(candidate);
    }
    const bool anchored = started.size() > 1 && qstrcmp(started.front().name, "bare") == 0;

    std::map<const Program *, TimeAndMemory> figures;
    std::map<const Program *, QList<double>> libraries;
    const int roundCount = std::max(parser.value(rounds).toInt(), 1);
    for (int round = 1; round <= roundCount; ++round) {
        std::optional<std::pair<double, double>> anchor;
        for (const Program &one : started) {
            const Start start = startWindow(watch, one.path, one.arguments, startFolder);
            TimeAndMemory &figure = figures[&one];
            std::printf("round %d, %s: %s, mapped %.1f ms after its start, at most %.1f MB, %d "
                        "libraries\n",
                round, one.name, start.problem.isEmpty() ? "shown" : qPrintable(start.problem),
                start.mapSeconds * 1000, start.peakMegabytes, start.libraries);
            std::fflush(stdout);
            if (!start.problem.isEmpty()) {
                ++figure.failed;
                continue;
            }
            const bool isAnchor = anchored && &one == &started.front();
            figure.add(start.mapSeconds * 1000, start.peakMegabytes,
                isAnchor || !anchor ? nullptr : &*anchor);
            if (isAnchor)
                anchor = std::pair { start.mapSeconds * 1000, start.peakMegabytes };
            libraries[&one].append(start.libraries);
        }
    }

    std::printf("start to the window's map, median of %d rounds (lowest-highest)%s:\n", roundCount,
        anchored ? ", ratios to the bare window's in the same round" : "");
    for (const Program &one : started) {
        const bool anchor = anchored && &one == &started.front();
        figures[&one].print(
            one.name, "ms", 1, anchor ? 0 : TIME_TARGET, anchor ? 0 : MEMORY_TARGET);
        printFigure(qPrintable(QStringLiteral("%1 libraries").arg(QLatin1String(one.name))),
            libraries[&one], "", 0, {}, 0);
    }
    return 0;
}
