#pragma once

// What the benchmarks share: the median and spread of a figure over rounds, one line of a
// figure against its anchor in the same run with the target, and a program run to its end with
// the time it took and the most memory it held.

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

#include <sys/types.h>

double median(QList<double> values);

// "lowest-highest", with decimals.
QString spread(const QList<double> &values, int decimals);

// A figure over rounds, its ratios to the anchor's in the same round, and the target of those
// ratios (0: none): "  name  median unit (spread), ratio times the anchor's (spread) (target <=
// t, met)". The ratio's part is left out when there is no ratio.
void printFigure(const char *name, const QList<double> &values, const char *unit, int decimals,
    const QList<double> &ratios, double target);

// One program's time and the most memory it held over the rounds of a run, with their ratios to
// the anchor's in the same round.
struct TimeAndMemory
{
    QList<double> times;
    QList<double> megabytes;
    QList<double> timeRatios;
    QList<double> memoryRatios;
    int failed = 0; // rounds in which it did not do what it was run for

    // A round's figures; anchor: the anchor's in the same round, null for the anchor itself or
    // when there is none.
    void add(double time, double peakMegabytes, const std::pair<double, double> *anchor);
    // Both figures' lines, with the targets of their ratios (0: none), after the failed rounds'.
    void print(const char *name, const char *timeUnit, int timeDecimals, double timeTarget,
        double memoryTarget) const;
};

// The monotonic clock, in seconds.
double monotonicSeconds();

struct ChildRun
{
    bool started = false;
    int status = -1; // the exit status; -1: ended by a signal
    double wallSeconds = 0; // from just before the start to the end
    double cpuSeconds = 0; // user and system, every thread
    double peakMegabytes = 0; // the most resident memory it held (2^20 bytes)
};

// Starts program with arguments in the benchmark's environment, its standard output and error to
// /dev/null unless quiet is false; folder: its working folder, empty for the benchmark's. Does
// not wait; -1 when it could not be started.
pid_t startChild(const QString &program, const QStringList &arguments, bool quiet = true,
    const QString &folder = {});

// Waits for a started child to end and takes its figures; started: the monotonic time just
// before it was started.
ChildRun finishChild(pid_t pid, double started);

// Runs program to its end.
ChildRun runChild(const QString &program, const QStringList &arguments);
