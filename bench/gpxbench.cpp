// Reads a large GPX, a million points with times and the same without, by `qelvo-track info`
// and, in the same rounds, by gpsbabel reading it into nothing, and prints each one's time and
// the most memory it held, and the companion's as ratios to gpsbabel's in the same round.

#include "benchfigures.h"
#include "programrun.h"
#include "windowcommandline.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <vector>

namespace {

// The figures of the companion against gpsbabel's in the same round.
constexpr double TIME_TARGET = 0.7;
// An absolute bound, in megabytes of 2^20 bytes as ChildRun counts them. It is held against the
// median peak and needs no anchor, so it is judged without gpsbabel too.
constexpr double MEMORY_TARGET_MB = 45;

// A track of points a second apart, winding as a walk does, each point on a line of its own as
// GPX writers commonly put it: about 100 bytes a point with times, 69 without.
bool writeGpx(const QString &path, int points, bool withTimes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text;
    text.reserve(1 << 20);
    text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" "
            "creator=\"gpxbench\">\n"
            "<trk>\n<trkseg>\n";
    const std::time_t start = 1714521600; // 2024-05-01T00:00:00Z
    char line[160];
    for (int i = 0; i < points; ++i) {
        // The position depends on i alone, so the timed and the untimed file hold the same points
        // and every run writes the same track. The latitude drifts 1e-6 degrees a point, from 35
        // to about 36 over a million points, with a sine of 0.002 laid on it.
        const double latitude = 35.0 + 1e-6 * i + 0.002 * std::sin(i / 700.0);
        const double longitude = 135.7 + 0.01 * std::sin(i / 1000.0);
        const double elevation = 120 + 50 * std::sin(i / 500.0);
        int length = std::snprintf(line, sizeof line,
            "  <trkpt lat=\"%.8f\" lon=\"%.8f\"><ele>%.1f</ele>", latitude, longitude, elevation);
        // A line with its time comes to about 104 bytes, well inside the 160 of the buffer. That
        // matters because length is added up from the return values, which would no longer match
        // the text if a call ran out of room.
        if (withTimes) {
            const std::time_t when = start + i;
            std::tm utc {};
            gmtime_r(&when, &utc);
            length += int(std::strftime(line + length, sizeof line - size_t(length),
                "<time>%Y-%m-%dT%H:%M:%SZ</time>", &utc));
        }
        length += std::snprintf(line + length, sizeof line - size_t(length), "</trkpt>\n");
        text.append(line, length);
        // Written out in pieces of about a mebibyte, so that the benchmark never holds the whole
        // file in memory, some 100 MB for a million timed points.
        if (text.size() > (1 << 20) - 200) {
            if (file.write(text) != text.size())
                return false;
            text.clear();
        }
    }
    text += "</trkseg>\n</trk>\n</gpx>\n";
    // QFile buffers what it is given, so a full disk may show only at the flush. Flushing here
    // lets the caller learn of it before any program is measured on a short file.
    return file.write(text) == text.size() && file.flush();
}

// A program to measure. Its place in main()'s list gives its role: the anchor, when there is one,
// stands first and the companion last.
struct Reader
{
    const char *name;
    QString program;
    QStringList arguments; // the file's path is put in place of "FILE"
};

// Works on its own copy, so the reader's list keeps "FILE" for the next file and round.
QStringList withFile(QStringList arguments, const QString &path)
{
    arguments.replaceInStrings(QStringLiteral("FILE"), path);
    return arguments;
}

} // namespace

int main(int argc, char *argv[])
{
    const QString program = QStringLiteral("gpxbench");
    WindowCommandLine parser(program,
        QStringLiteral("百万点の GPX を qelvo-track info で読む時間と最大のメモリを、同じ回の "
                       "gpsbabel（-i gpx -f FILE -o unicsv -F /dev/null）と比べて測ります。"
                       "gpsbabel がなければ比べずに測ります。画面は要りません。"),
        QString());
    const QCommandLineOption points(QStringLiteral("points"),
        QStringLiteral("GPX の点の数（既定 1000000）。"), QStringLiteral("n"),
        QStringLiteral("1000000"));
    const QCommandLineOption rounds(QStringLiteral("rounds"),
        QStringLiteral("読む回数。回ごとに、それぞれのファイルを qelvo-track と gpsbabel で順に"
                       "読み、中央値を取ります（既定 5）。"),
        QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption folder(QStringLiteral("folder"),
        QStringLiteral("GPX を書くフォルダー（既定は一時フォルダー。終わると消します）。"),
        QStringLiteral("path"));
    for (const QCommandLineOption &option : { points, rounds, folder })
        parser.addOption(option);
    // Help or a wrong option ends the program here, before a temporary folder is made or a large
    // file written.
    if (const std::optional<int> status = parser.read(argc, argv))
        return *status;
    QCoreApplication app(argc, argv);

    // The folder and both files are removed when temporary goes out of scope, on the early returns
    // below as well. A folder given by the user is only the parent, in which a new one with a
    // unique name is made.
    QTemporaryDir temporary(parser.isSet(folder)
            ? QDir(parser.value(folder)).filePath(QStringLiteral("gpxbench-XXXXXX"))
            : QDir::temp().filePath(QStringLiteral("gpxbench-XXXXXX")));
    if (!temporary.isValid()) {
        std::fprintf(stderr, "gpxbench: %s\n", qPrintable(temporary.errorString()));
        return 1;
    }
    const int pointCount = parser.value(points).toInt();
    struct File
    {
        const char *name;
        bool withTimes;
        QString path;
    };
    std::vector<File> files { { "with times", true,
                                  temporary.filePath(QStringLiteral("timed.gpx")) },
        { "without times", false, temporary.filePath(QStringLiteral("untimed.gpx")) } };
    for (const File &file : files) {
        if (!writeGpx(file.path, pointCount, file.withTimes)) {
            std::fprintf(stderr, "gpxbench: cannot write %s\n", qPrintable(file.path));
            return 1;
        }
        std::printf("%s: %d points, %.1f MB\n", file.name, pointCount,
            double(QFileInfo(file.path).size()) / 1e6);
    }

    // The companion is put in first and gpsbabel, if found, inserted before it, so the last reader
    // is the companion in either case.
    std::vector<Reader> readers { { "qelvo-track info", companionProgram(),
        { QStringLiteral("info"), QStringLiteral("FILE") } } };
    const QString gpsbabel = QStandardPaths::findExecutable(QStringLiteral("gpsbabel"));
    if (gpsbabel.isEmpty())
        std::printf("gpsbabel: not installed (Debian's package gpsbabel), so no anchor: the "
                    "companion's figures alone, without ratios\n");
    else
        readers.insert(readers.begin(),
            { "gpsbabel", gpsbabel,
                { QStringLiteral("-i"), QStringLiteral("gpx"), QStringLiteral("-f"),
                    QStringLiteral("FILE"), QStringLiteral("-o"), QStringLiteral("unicsv"),
                    QStringLiteral("-F"), QStringLiteral("/dev/null") } });
    const bool anchored = readers.size() > 1;

    // The keys are addresses of elements, so files and readers must not grow, shrink or be
    // reordered from here on, or the figures could no longer be found.
    std::map<std::pair<const File *, const Reader *>, TimeAndMemory> figures;
    // Text that is no number reads as 0, and the max turns that, like a negative count, into one
    // round.
    const int roundCount = std::max(parser.value(rounds).toInt(), 1);
    for (int round = 1; round <= roundCount; ++round) {
        for (const File &file : files) {
            // Empty again for each file in each round, so a ratio never mixes files or rounds. If
            // gpsbabel fails this time, it stays empty and the companion's figures are added
            // without ratios.
            std::optional<std::pair<double, double>> anchor;
            for (const Reader &reader : readers) {
                const ChildRun run
                    = runChild(reader.program, withFile(reader.arguments, file.path));
                TimeAndMemory &figure = figures[{ &file, &reader }];
                std::printf("round %d, %s, %s: %s, %.3f s, CPU %.3f s, at most %.1f MB\n", round,
                    file.name, reader.name,
                    !run.started ? "did not start"
                        : run.status == 0
                        ? "read"
                        : qPrintable(QStringLiteral("ended with status %1").arg(run.status)),
                    run.wallSeconds, run.cpuSeconds, run.peakMegabytes);
                std::fflush(stdout);
                // A failed run is only counted. Its time would say nothing about reading the file
                // and would pull the median.
                if (!run.started || run.status != 0) {
                    ++figure.failed;
                    continue;
                }
                const bool isAnchor = anchored && &reader == &readers.front();
                figure.add(
                    run.wallSeconds, run.peakMegabytes, isAnchor || !anchor ? nullptr : &*anchor);
                // Set after add(), and in time for the companion, which runs later in the same
                // loop. With gpsbabel at 4.0 s and the companion at 2.6 s the ratio is 0.65,
                // within the target of 0.7.
                if (isAnchor)
                    anchor = std::pair { run.wallSeconds, run.peakMegabytes };
            }
        }
    }

    std::printf("reading %d points of GPX, median of %d rounds (lowest-highest)%s:\n", pointCount,
        roundCount, anchored ? ", ratios to gpsbabel's in the same round" : "");
    for (const File &file : files) {
        std::printf(" %s:\n", file.name);
        for (const Reader &reader : readers) {
            const TimeAndMemory &figure = figures[{ &file, &reader }];
            const bool ours = &reader == &readers.back();
            // The time target applies to the companion alone. The memory ratio gets no target,
            // since memory is judged by the absolute bound below.
            figure.print(reader.name, "s", 3, ours ? TIME_TARGET : 0, 0);
            if (ours) {
                const double peak = median(figure.megabytes);
                std::printf("  %-24s %.1f MB (target <= %.0f MB, %s)\n", "qelvo-track at most",
                    peak, MEMORY_TARGET_MB, peak <= MEMORY_TARGET_MB ? "met" : "not met");
            }
        }
    }
    std::fflush(stdout);
    // A missed target shows only in the printed lines; the status stays 0.
    return 0;
}
