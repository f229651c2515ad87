/*
 * Runs programs as children, measures them and turns the figures of many rounds into printed
 * lines. startChild() spawns, finishChild() reaps the process and fills a ChildRun, and runChild()
 * does both in one go. A caller hands a round's figures to TimeAndMemory::add(); print() later
 * passes the collected lists to printFigure(), which reduces them with median() and spread().
 * Those lists are the state kept between rounds.
 */
#include "benchfigures.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

// Taken by value, so the sort leaves the caller's list in round order. An even count averages the
// middle two: 1, 2, 4, 9 gives 3.
double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QString spread(const QList<double> &values, int decimals)
{
    if (values.isEmpty())
        return QStringLiteral("-");
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return QStringLiteral("%1-%2").arg(*low, 0, 'f', decimals).arg(*high, 0, 'f', decimals);
}

void printFigure(const char *name, const QList<double> &values, const char *unit, int decimals,
    const QList<double> &ratios, double target)
{
    std::printf("  %-24s %.*f %s (%s)", name, decimals, median(values), unit,
        qPrintable(spread(values, decimals)));
    if (!ratios.isEmpty()) {
        // The median of the rounds' ratios, not the ratio of two medians: each ratio pairs runs of
        // one round, so a slow spell weighs on both sides.
        const double ratio = median(ratios);
        std::printf(", %.2f times the anchor's (%s)", ratio, qPrintable(spread(ratios, 2)));
        if (target > 0)
            std::printf(" (target <= %.2f, %s)", target, ratio <= target ? "met" : "not met");
    }
    std::printf("\n");
    std::fflush(stdout);
}

void TimeAndMemory::add(double time, double peakMegabytes, const std::pair<double, double> *anchor)
{
    times.append(time);
    megabytes.append(peakMegabytes);
    // Without a usable anchor the round still counts in times and megabytes, so the ratio lists
    // can be shorter. The check also keeps the divisions off zero.
    if (anchor && anchor->first > 0 && anchor->second > 0) {
        timeRatios.append(time / anchor->first);
        memoryRatios.append(peakMegabytes / anchor->second);
    }
}

void TimeAndMemory::print(const char *name, const char *timeUnit, int timeDecimals,
    double timeTarget, double memoryTarget) const
{
    if (failed)
        std::printf("  %s failed in %d of %d rounds\n", name, failed, int(times.size()) + failed);
    printFigure(qPrintable(QStringLiteral("%1 time").arg(QLatin1String(name))), times, timeUnit,
        timeDecimals, timeRatios, timeTarget);
    printFigure(qPrintable(QStringLiteral("%1 memory").arg(QLatin1String(name))), megabytes, "MB",
        1, memoryRatios, memoryTarget);
}

double monotonicSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

pid_t startChild(
    const QString &program, const QStringList &arguments, bool quiet, const QString &folder)
{
    std::vector<QByteArray> strings;
    strings.push_back(QFile::encodeName(program));
    for (const QString &argument : arguments)
        strings.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    // argv borrows these buffers, so strings must stay alive and unchanged until posix_spawn()
    // returns.
    for (QByteArray &string : strings)
        argv.push_back(string.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    const QByteArray folderName = QFile::encodeName(folder);
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, folderName.constData());
    pid_t pid = -1;
    // posix_spawn() does not search PATH, so program has to be a path. After a failure pid is
    // unspecified, hence the reset to the -1 that finishChild() tests for.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

ChildRun finishChild(pid_t pid, double started)
{
    ChildRun run;
    if (pid <= 0)
        return run;
    run.started = true;
    int status = 0;
    rusage usage {};
    // wait4() gives the usage of this one child, where getrusage(RUSAGE_CHILDREN) would give the
    // largest peak among all children reaped so far. A wait interrupted by a signal is simply
    // repeated.
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            return run;
    }
    run.wallSeconds = monotonicSeconds() - started;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const auto seconds
        = [](const timeval &tv) { return double(tv.tv_sec) + double(tv.tv_usec) / 1e6; };
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.peakMegabytes = double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    return run;
}

ChildRun runChild(const QString &program, const QStringList &arguments)
{
    const double started = monotonicSeconds();
    return finishChild(startChild(program, arguments), started);
}
