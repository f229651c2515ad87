// The companion as a user runs it: the real binary, with no display in its environment.

#include "designfonts.h"
#include "fakeloggerrun.h"
#include "fakeloggerwire.h"
#include "filecontents.h"
#include "gpxwriter.h"
#include "infofigures.h"
#include "japaneseapplication.h"
#include "jsonpeers.h"
#include "openfiles.h"
#include "programrun.h"
#include "progressline.h"
#include "reportpdf.h"
#include "screenplot.h"
#include "strace.h"
#include "testlocale.h"
#include "trackcompare.h"
#include "trackfile.h"
#include "trackformat.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <csignal>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The trailing slash lets callers append a bare file name. QELVO_SOURCE_DIR has to be a string
// literal supplied by the build, because it is joined to "/examples/" at compile time.
const QString SAMPLES = QStringLiteral(QELVO_SOURCE_DIR "/examples/");
// An absolute path, so PATH has no say in which interpreter runs. infoMatchesPyproj probes this
// one for pyproj and skips if the import fails.
const QString SYSTEM_PYTHON = QStringLiteral("/usr/bin/python3");

using Run = ProgramRun;

// Returns a record even when the sample cannot be read: the failure is just a warning in the log.
// Callers dereference the result without a check, so a missing sample shows up later as a failed
// comparison, with the warning above it as the clue.
std::unique_ptr<TrackRecord> readSample(const QString &name)
{
    auto t = std::make_unique<TrackRecord>();
    QString error;
    // SAMPLES + name is a path, and readTrackFile opens it itself; trackFrom below is the
    // counterpart for bytes already in memory.
    if (!readTrackFile(SAMPLES + name, *t, &error))
        qWarning() << error;
    return t;
}

// Null means the bytes are not a readable track file, and the caller then prints the reason that
// readTrack was given to fill in. The caller owns the record that comes back.
std::unique_ptr<TrackRecord> trackFrom(const QByteArray &bytes, QString *reason)
{
    auto track = std::make_unique<TrackRecord>();
    // readTrack takes a device, so the bytes are wrapped in a buffer. The buffer must be open for
    // reading before it is passed on.
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly) || !readTrack(buffer, *track, reason))
        return nullptr;
    return track;
}

// Where the program's standard output goes.
enum class Output {
    // Opening this device succeeds, and writing to it fails as on a disk with no space left, so
    // the error appears at the write or flush and not at the start.
    FullDisk, // /dev/full
    // The program starts with descriptor 1 free. The next file it opens would get that number,
    // since the system hands out the lowest free one.
    Closed,
    // A write here raises SIGPIPE, or fails with EPIPE where that signal is ignored.
    PipeWithoutReader,
};

// Returns the text of the page with its layout kept, or a fixed failure text. Two failures
// therefore compare equal, so a caller has to check that the text holds something expected before
// comparing two pages, as pageIsTheWindowsPage does.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    // waitForFinished is also false when the process never started, so a missing pdftotext ends
    // here too.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("pdftotext failed");
    // The header's date and time are those of the moment each page was made.
    static const QRegularExpression dateTime(
        QStringLiteral("\\d+ 年 +\\d+ 月 +\\d+ 日 +\\d+ : +\\d+"));
    // Two pages made in different minutes would otherwise differ. For instance "2024 年 5 月 1 日 12
    // : 30" becomes "(date)" on both sides.
    return QString::fromUtf8(p.readAllStandardOutput()).replace(dateTime, QStringLiteral("(date)"));
}

// The fonts a PDF names, without the prefix of an embedded subset, or the reason pdffonts failed.
QStringList pdfFonts(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdffonts"), { pdf });
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return { QStringLiteral("pdffonts failed") };
    QStringList fonts;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    // An embedded subset is named by six capitals and a plus sign before the font's own name:
    // "ABCDEF+Name" is reduced to "Name". The six capitals can differ between two files that use
    // the same font, so they have to go before a comparison.
    static const QRegularExpression subset(QStringLiteral("^[A-Z]{6}\\+"));
    // pdffonts prints a line of column titles and a line of dashes before the fonts, so the first
    // two lines are skipped. The name is the first column, which ends at the first space.
    for (const QString &line : lines.mid(2)) {
        if (!line.isEmpty())
            fonts.append(line.section(QLatin1Char(' '), 0, 0).remove(subset));
    }
    // The order of fonts in a PDF and the number of subsets of one font do not matter to the
    // comparison: the names are sorted, and a name listed twice counts once.
    fonts.sort();
    fonts.removeDuplicates();
    return fonts;
}

} // namespace

// Qt Test runs the private slots in the order declared, calling a slot once per row of the table
// that its _data partner fills. Apart from progressTexts, which calls the formatting functions
// directly, the cases start the real program and judge it by its exit status, standard output,
// standard error and the files it leaves. Cases that receive first start a FakeLoggerRun, hand its
// device to the program with --port, and call finish() on it afterwards.
class TestQelvoTrack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void help_data();
    void help();
    void refusals_data();
    void refusals();
    void usageErrorsPointToTheHelp_data();
    void usageErrorsPointToTheHelp();
    void versionEverywhere_data();
    void versionEverywhere();
    void convertBothWays();
    void infoMatchesPyproj_data();
    void infoMatchesPyproj();
    void durationOfATrackFile_data();
    void durationOfATrackFile();
    void infoAsJson_data();
    void infoAsJson();
    void pageIsTheWindowsPage_data();
    void pageIsTheWindowsPage();
    void pageDrawsSegmentsApart();
    void receiveToStandardOutput();
    void receiveToGpx_data();
    void receiveToGpx();
    void bytesSentOnceTheLineIsSetUpAreKept();
    void unsavableReceiveGoesToStandardOutput();
    void failedReceiveWritesNothing();
    void failedReceiveKeepsPartialOnlyWhenAsked_data();
    void failedReceiveKeepsPartialOnlyWhenAsked();
    void outOfStepReceiveExitsThree_data();
    void outOfStepReceiveExitsThree();
    void lostOutputIsTold_data();
    void lostOutputIsTold();
    void progressBarOnATerminal();
    void interruptCancelsTheWait();
    void terminalClosedDuringReceive_data();
    void terminalClosedDuringReceive();
    void signalDuringTheSaveKeepsTheTrack_data();
    void signalDuringTheSaveKeepsTheTrack();
    void anotherProgramOnThePort_data();
    void anotherProgramOnThePort();
    void progressTexts_data();
    void progressTexts();
};

// Qt Test calls this before the other slots. A skip or a failure here stops the whole class from
// running, so what is checked here must be something that all the cases may depend on.
void TestQelvoTrack::initTestCase()
{
    // The expected messages below are Japanese text compared literally, which cannot match without
    // the locale.
    if (const QString problem = missingLocale(); !problem.isEmpty())
        QSKIP(qPrintable(problem));
    // The window's page below is painted in what the window program sets up at its start.
    QVERIFY(makeApplicationJapanese());
}

// A row holds the arguments, the start of the usage line, the parts the help must contain and the
// parts it must not contain.
void TestQelvoTrack::help_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("usage");
    QTest::addColumn<QStringList>("tells"); // lines or parts of lines it holds
    QTest::addColumn<QStringList>("absent");
    // The leading newline and spaces tie a match to the start of a line, so the same digit or word
    // inside a sentence does not count. The trailing newline after 成功 also pins the end of that
    // line.
    const QString done = QStringLiteral("\n  0  成功\n");
    const QString failed = QStringLiteral("\n  1  失敗（");
    const QString badUse = QStringLiteral("\n  2  使い方の誤り（");
    // Status 3 belongs to receive alone. The rows expect this line in the program's help and in
    // receive's, and expect it to be missing from the help of the other commands.
    const QString outOfStep = QStringLiteral("\n  3  受信して書いたが、ＱＥＬＶＯの送信と");
    QTest::newRow("program") << QStringList { "--help" } << QStringLiteral("qelvo-track コマンド")
                             << QStringList { "\n  receive [--port 装置]", "\n  convert [--track",
                                    "\n  info [--track", "\n  page [--track",
                                    "\n  ports [--json]\n", "\n  trk   航跡ファイル",
                                    "\n  gpx   GPX 1.1", ".kml .kmz .csv .tcx .fit .igc .nmea",
                                    "「./-」", done, failed, badUse,
                                    outOfStep + "\n     ずれているかもしれない（receive）\n" }
                             << QStringList();
    // What a command's own help must mention beyond the exit statuses. It is looked up by the
    // command names in the loop below, so a command added there needs an entry here, or its row
    // checks the common parts alone.
    const QHash<QString, QStringList> tells {
        { "receive", { "\n  --to 形式 ", "\n  -o 出力 ", outOfStep } },
        { "convert",
            { "\n        qelvo-track convert [--track 番号] [--from 形式] [--force] --to 形式",
                "\n  -d フォルダー ", "\n  --force ", "\n  --from 形式 ",
                "\n    gpsbabel -t -i gpx -f - -o kml -F 散歩.kml\n" } },
        { "info", { "ファイル...\n", "\n  --from 形式 ", "\n  --json ", "sampleIntervalSeconds" } },
        { "page", { "\n  --from 形式 ", "-o の「-」は標準出力" } },
        { "ports", { "使い方: qelvo-track ports [--json]\n", "/dev/serial/by-id", "\n  --json " } },
    };
    for (const char *command : { "receive", "convert", "info", "page", "ports" }) {
        const QStringList common { "\n終了状態:\n", done, failed, badUse };
        // This list goes into the "absent" column: empty for receive, the status 3 line for the
        // others.
        const QStringList outOfStepToo
            = command == QLatin1String("receive") ? QStringList() : QStringList { outOfStep };
        QTest::addRow("%s --help", command)
            << QStringList { command, "--help" } << QStringLiteral("qelvo-track %1").arg(command)
            << common + tells[command] << outOfStepToo;
        // The short option is checked for the usage line and exit statuses; the details of the
        // command are covered by its --help row.
        QTest::addRow("%s -h", command)
            << QStringList { command, "-h" } << QStringLiteral("qelvo-track %1").arg(command)
            << common << outOfStepToo;
    }
}

// Each help names its commands or options, the formats and every exit status it can end with.
void TestQelvoTrack::help()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, usage);
    QFETCH(QStringList, tells);
    QFETCH(QStringList, absent);
    const Run r = runCompanion(arguments);
    QCOMPARE(r.status, 0);
    const QString out = QString::fromUtf8(r.out);
    // The usage line has to be the very first thing printed, so nothing may come before it on
    // standard output.
    QVERIFY2(out.startsWith(QStringLiteral("使い方: ") + usage), r.out.constData());
    for (const QString &part : tells)
        QVERIFY2(out.contains(part), qPrintable(part));
    for (const QString &part : absent)
        QVERIFY2(!out.contains(part), qPrintable(part));
    // Help that was asked for is output, not a complaint, so standard error stays empty.
    QCOMPARE(r.err, QString());
}

// Status 2 marks a command line that is wrong in itself. Status 1 marks a well-formed one that
// could not be carried out, such as a missing file, a folder that does not exist or a port that
// cannot be opened.
void TestQelvoTrack::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    const QString walk = SAMPLES + QStringLiteral("walk-degrees.trk");
    QTest::newRow("no command") << QStringList() << 2
                                << QStringLiteral("コマンドを指定してください");
    QTest::newRow("unknown command")
        << QStringList { "fly" } << 2 << QStringLiteral("「fly」というコマンドはありません");
    QTest::newRow("convert with one name")
        << QStringList { "convert", walk } << 2 << QStringLiteral("ファイル名が足りません");
    QTest::newRow("convert with three names") << QStringList { "convert", walk, walk, "more" } << 2
                                              << QStringLiteral("入力が複数のときは");
    QTest::newRow("page with two names") << QStringList { "page", walk, "more", "-o", "x.pdf" } << 2
                                         << QStringLiteral("余分な引数「more」");
    QTest::newRow("unknown option") << QStringList { "info", "--bogus", walk } << 2
                                    << QStringLiteral("「--bogus」というオプションはありません");
    QTest::newRow("page without -o")
        << QStringList { "page", walk } << 2 << QStringLiteral("-o ページ.pdf");
    QTest::newRow("option without value")
        << QStringList { "receive", "--port" } << 2 << QStringLiteral("「--port」には値が必要です");
    QTest::newRow("missing file") << QStringList { "info", "/nonexistent/walk.trk" } << 1
                                  << QStringLiteral("「/nonexistent/walk.trk」がありません");
    QTest::newRow("unwritable output") << QStringList { "convert", walk, "/nonexistent/walk.gpx" }
                                       << 1 << QStringLiteral("に保存できません");
    QTest::newRow("page to a missing folder") << QStringList { "page", walk, "-o",
        "/nonexistent/page.pdf" } << 1 << QStringLiteral("/nonexistent/page.pdf");
    QTest::newRow("no such port") << QStringList { "receive", "--port", "/dev/nonexistent-tty" }
                                  << 1 << QStringLiteral("/dev/nonexistent-tty を開けません");
    // Tracks are counted from 1, so 0 is refused just as -1 is. The empty string is a value that
    // was given, so it gets this message and not the one for an option without a value.
    for (const char *value : { "0", "-1", "x", "1.5", "" })
        QTest::addRow("--track %s", value)
            << QStringList { "info", "--track", value, walk } << 2
            << QStringLiteral("「--track」には 1 から数えたトラックの番号を指定してください");
    // The number 2 is well formed, and it takes the file itself to show that there is no second
    // track, hence status 1 and not 2. The output folder does not exist either, and the expected
    // message shows that the track is refused first. This row uses the --track=2 form, the next
    // one the two-argument form.
    QTest::newRow("convert, a second track of a track file")
        << QStringList { "convert", "--track=2", walk, "/nonexistent/out.gpx" } << 1
        << QStringLiteral("は航跡ファイルで、航跡は一つだけです（2 本目はありません）");
    QTest::newRow("page, a second track of a track file") << QStringList { "page", walk, "--track",
        "2", "-o", "/nonexistent/page.pdf" } << 1 << QStringLiteral("航跡は一つだけです");
}

// The message is searched for anywhere in standard error, so a row can give just the part that
// matters. Standard output must stay empty: a script reading it must not take a refusal for data.
void TestQelvoTrack::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    const Run r = runCompanion(arguments);
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(r.out, QByteArray());
}

// An empty help column stands for the program's own help, for errors found before a command is
// known.
void TestQelvoTrack::usageErrorsPointToTheHelp_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("wrong"); // what the first line says was wrong
    QTest::addColumn<QString>("help"); // the help named: the program's, or a command's
    const QString walk = SAMPLES + QStringLiteral("walk-degrees.trk");
    QTest::newRow("no command") << QStringList() << QStringLiteral("コマンドを指定してください。")
                                << QString();
    QTest::newRow("an unknown command")
        << QStringList { "fly" } << QStringLiteral("「fly」というコマンドはありません。")
        << QString();
    QTest::newRow("an option before any command")
        << QStringList { "--frob" } << QStringLiteral("「--frob」というオプションはありません")
        << QString();
    // "info" follows, but the error comes before it, so the help named is the program's and not
    // the one of info.
    QTest::newRow("a short option before any command")
        << QStringList { "-x", "info" } << QStringLiteral("「-x」というオプションはありません")
        << QString();
    QTest::newRow("an unknown option after a command")
        << QStringList { "info", "--frob", walk }
        << QStringLiteral("「--frob」というオプションはありません。") << QStringLiteral("info");
    QTest::newRow("a missing name")
        << QStringList { "convert", walk } << QStringLiteral("ファイル名が足りません。")
        << QStringLiteral("convert");
    QTest::newRow("a value missing")
        << QStringList { "receive", "--port" } << QStringLiteral("「--port」には値が必要です。")
        << QStringLiteral("receive");
    QTest::newRow("a bad track number")
        << QStringList { "page", "--track", "0", walk, "-o", "x.pdf" }
        << QStringLiteral("「--track」には 1 から数えた") << QStringLiteral("page");
    QTest::newRow("an extra argument")
        << QStringList { "ports", "more" } << QStringLiteral("余分な引数「more」があります。")
        << QStringLiteral("ports");
    // The name alone is refused, with status 2. Had the program gone on to save, the missing
    // folder would have given status 1, as it does for /nonexistent/walk.gpx in refusals_data.
    QTest::newRow("an output named for another tool")
        << QStringList { "convert", walk, "/nonexistent/walk.kml" }
        << QStringLiteral("は名前が KML の形式を指していますが") << QStringLiteral("convert");
}

// Every wrong use says what was wrong and ends with one line naming the help for the command at
// hand, with status 2, and never prints a whole help.
void TestQelvoTrack::usageErrorsPointToTheHelp()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, wrong);
    QFETCH(QString, help);
    const Run r = runCompanion(arguments);
    QCOMPARE(r.status, 2);
    QCOMPARE(r.out, QByteArray());
    QVERIFY2(r.err.startsWith(QStringLiteral("qelvo-track: ")) && r.err.contains(wrong),
        qPrintable(r.err));
    // The space after the command is part of the inserted text, so both forms come out right:
    // "info" gives "qelvo-track info --help", and an empty name gives "qelvo-track --help" without
    // a double space.
    const QString last = QStringLiteral("\n使い方は「qelvo-track %1--help」で表示します。\n")
                             .arg(help.isEmpty() ? QString() : help + QLatin1Char(' '));
    QVERIFY2(r.err.endsWith(last), qPrintable(r.err));
    // One mention is the closing line itself. A second would mean that a list of options had been
    // printed as well.
    QCOMPARE(r.err.count(QStringLiteral("--help")), 1);
    // These two phrases head the usage line and the list of exit statuses in a full help. The
    // closing line starts with 使い方は, without the colon, so it does not match the first.
    QVERIFY2(
        !r.err.contains(QStringLiteral("使い方: ")) && !r.err.contains(QStringLiteral("終了状態")),
        qPrintable(r.err));
}

// Twelve rows: each of the two spellings alone and after each of the five commands.
void TestQelvoTrack::versionEverywhere_data()
{
    QTest::addColumn<QStringList>("arguments");
    for (const char *option : { "-v", "--version" }) {
        QTest::addRow("%s", option) << QStringList { option };
        for (const char *command : { "receive", "convert", "info", "page", "ports" })
            QTest::addRow("%s %s", command, option) << QStringList { command, option };
    }
}

// The version answers before any command and after every one, as help does.
void TestQelvoTrack::versionEverywhere()
{
    QFETCH(QStringList, arguments);
    const Run r = runCompanion(arguments);
    QCOMPARE(r.status, 0);
    // The literals are joined at compile time, so QELVO_VERSION must be a string literal, and the
    // build has to give this test the same version as the program. The comparison is exact, down
    // to the single newline at the end.
    QCOMPARE(r.out, QByteArray("qelvo-track " QELVO_VERSION "\n"));
    QCOMPARE(r.err, QString());
}

// Goes from a track file to GPX and back, and asks for the same bytes at the end. The GPX in
// between is compared with what gpxBytes makes of the same record inside the test, so an error
// that cancels itself out on the way back would still show.
void TestQelvoTrack::convertBothWays()
{
    QTemporaryDir dir;
    // No --to is given, so the format comes from the name. The capitals check that the extension
    // is recognised whatever its case.
    const QString gpx = dir.filePath(QStringLiteral("walk.GPX"));
    const QString back = dir.filePath(QStringLiteral("walk.trk"));
    auto walk = readSample(QStringLiteral("walk-degrees.trk"));
    QCOMPARE(runCompanion({ "convert", SAMPLES + "walk-degrees.trk", gpx }).status, 0);
    QByteArray expected;
    QString reason;
    QVERIFY(gpxBytes(*walk, &expected, &reason));
    QCOMPARE(contents(gpx), expected);

    // Back to a track file: the same bytes, the auxiliary code too, from the program's own
    // values in the GPX.
    const Run r = runCompanion({ "convert", gpx, back });
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, QString());
    // Comparing the raw bytes also covers number formatting and line ends, which a comparison of
    // parsed tracks would miss.
    QCOMPARE(contents(back), contents(SAMPLES + "walk-degrees.trk"));

    // A bad GPX is refused with its line, and nothing is written.
    const QString bad = dir.filePath(QStringLiteral("bad.gpx"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A latitude of 95 lies outside the range of -90 to 90. The wpt element stands on the third
    // line of the text, which is the 3行目 the message must name.
    f.write("<?xml version=\"1.0\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
            "<wpt lat=\"95\" lon=\"1\"/></gpx>\n");
    // Closing writes out what the file object still buffers; the program started next would
    // otherwise read an empty or cut file.
    f.close();
    const Run refused = runCompanion({ "convert", bad, dir.filePath(QStringLiteral("never.trk")) });
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("bad.gpx」を GPX として読み出せません。3行目")),
        qPrintable(refused.err));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("never.trk"))));
}

// The two samples cover both coordinate modes: 0 holds longitudes and latitudes in degrees, 1
// holds metres from an origin.
void TestQelvoTrack::infoMatchesPyproj_data()
{
    QTest::addColumn<QString>("sample");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("mode");
    QTest::newRow("degrees") << QStringLiteral("walk-degrees.trk") << 300 << 10 << 0;
    QTest::newRow("metres") << QStringLiteral("ride-metres.trk") << 400 << 2 << 1;
}

// The header figures are checked first and need nothing but the program. The widths and the length
// are then worked out again by pyproj, which shares no code with the program.
void TestQelvoTrack::infoMatchesPyproj()
{
    QFETCH(QString, sample);
    QFETCH(int, points);
    QFETCH(int, interval);
    QFETCH(int, mode);
    const Run r = runCompanion({ "info", SAMPLES + sample });
    QCOMPARE(r.status, 0);
    const QHash<QString, double> figures = infoFigures(r.out);
    QCOMPARE(figures.value(QStringLiteral("点の数")), double(points));
    QCOMPARE(figures.value(QStringLiteral("サンプリング間隔")), double(interval));
    QCOMPARE(figures.value(QStringLiteral("座標モード")), double(mode));
    // There is one interval fewer than there are points: 299 x 10 = 2990 s for the walk, 399 x 2 =
    // 798 s for the ride.
    QCOMPARE(figures.value(QStringLiteral("所要時間")), double((points - 1) * interval));

    // execute also returns a non-zero value when the interpreter cannot be started, so a missing
    // python skips as a missing module does. By this point the checks that need no python have
    // already run.
    if (QProcess::execute(SYSTEM_PYTHON, { QStringLiteral("-c"), QStringLiteral("import pyproj") })
        != 0)
        QSKIP("/usr/bin/python3 with pyproj (python3-pyproj) is needed");
    // The track file read on its own, each value rounded to single precision as the program
    // holds it; metric points through PROJ's topocentric conversion.
    const QByteArray script = R"(
import struct, sys
from pyproj import Geod, Transformer
single = lambda t: struct.unpack("f", struct.pack("f", float(t)))[0]
v = open(sys.argv[1]).read().split()
count, interval, mode = int(v[0]), int(v[1]), int(v[2])
at = 4
if mode == 1:
    ox, oy, oz = map(single, v[at:at + 3]); at += 3
pts = [tuple(map(single, v[at + 3 * i:at + 3 * i + 3])) for i in range(count)]
g = Geod(ellps="WGS84")
xs = [p[0] for p in pts]; ys = [p[1] for p in pts]
if mode == 1:
    ew, ns = max(xs) - min(xs), max(ys) - min(ys)
    t = Transformer.from_pipeline(
        "+proj=pipeline +step +inv +proj=topocentric +ellps=WGS84 +lat_0=%r +lon_0=%r +h_0=%r "
        "+step +inv +proj=cart +ellps=WGS84 +step +proj=unitconvert +xy_in=rad +xy_out=deg"
        % (oy, ox, oz))
    geo = [t.transform(x, y, z - oz)[:2] for x, y, z in pts]
else:
    mlat, mlon = (min(ys) + max(ys)) / 2, (min(xs) + max(xs)) / 2
    ew = g.inv(min(xs), mlat, max(xs), mlat)[2]
    ns = g.inv(mlon, min(ys), mlon, max(ys))[2]
    geo = [(p[0], p[1]) for p in pts]
length = sum(g.inv(a[0], a[1], b[0], b[1])[2] for a, b in zip(geo, geo[1:]))
print("%.6f %.6f %.6f" % (ew, ns, length))
)";
    QProcess python;
    // With -c the next argument is the script itself, so the sample's path arrives as sys.argv[1].
    python.start(
        SYSTEM_PYTHON, { QStringLiteral("-c"), QString::fromUtf8(script), SAMPLES + sample });
    QVERIFY(python.waitForFinished(60000));
    QCOMPARE(python.exitCode(), 0);
    const QList<QByteArray> expected = python.readAllStandardOutput().trimmed().split(' ');
    QCOMPARE(expected.size(), 3);
    // The order must be that of the script's last print: east-west, north-south, length.
    const char *labels[] = { "東西の広がり", "南北の広がり", "長さ（WGS84 楕円体上）" };
    for (int k = 0; k < 3; ++k) {
        // A label that is missing gives -1, which cannot pass for a width or a length. Rounding to
        // a tenth moves a value by at most 0.05, as 1234.56 printed as 1234.6 is off by 0.04; the
        // extra 0.001 leaves room for small differences in the arithmetic.
        const double got = figures.value(QString::fromUtf8(labels[k]), -1);
        // info prints tenths of a metre.
        QVERIFY2(std::fabs(got - expected[k].toDouble()) <= 0.05 + 1e-3,
            qPrintable(QStringLiteral("%1: %2 against %3")
                           .arg(QString::fromUtf8(labels[k]))
                           .arg(got)
                           .arg(QString::fromLatin1(expected[k]))));
    }
    // Makes sure the comparison was about a real distance: two lengths near zero would also have
    // agreed.
    QVERIFY(figures.value(QString::fromUtf8(labels[2])) > 1000);
}

// The small files are written inline. Their header starts with the number of points, the interval
// in seconds and the coordinate mode, and the points follow, one to a line.
void TestQelvoTrack::durationOfATrackFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("duration"); // what info says after "所要時間: "
    // (3 - 1) x 7 = 14 seconds.
    QTest::newRow("points at an interval")
        << QByteArray(" 3 7 0 0\r\n 1 1 1\r\n 2 2 2\r\n 3 3 3\r\n")
        << QStringLiteral("14 秒（0:14）");
    // (2 - 1) x 4000 seconds is 3600 + 6 x 60 + 40, so the form with hours appears: 1:06:40.
    QTest::newRow("an hour and more") << QByteArray(" 2 4000 0 0\r\n 1 1 1\r\n 2 2 2\r\n")
                                      << QStringLiteral("4000 秒（1:06:40）");
    // (1 - 1) x 7 = 0 is a known duration of zero, unlike the two rows below, where it is unknown.
    QTest::newRow("one point lasts no time")
        << QByteArray(" 1 7 0 0\r\n 1 1 1\r\n") << QStringLiteral("0 秒（0:00）");
    QTest::newRow("interval 0: not known")
        << QByteArray(" 3 0 0 0\r\n 1 1 1\r\n 2 2 2\r\n 3 3 3\r\n") << QStringLiteral("不明");
    QTest::newRow("no point: not known") << QByteArray(" 0 7 0 0\r\n") << QStringLiteral("不明");
    // (2 - 1) x -5 = -5: the sign is carried into both forms and not dropped or taken for unknown.
    QTest::newRow("a negative interval, as the file says")
        << QByteArray(" 2 -5 0 0\r\n 1 1 1\r\n 2 2 2\r\n") << QStringLiteral("-5 秒（-0:05）");
}

// A track file has no times: its duration is (points - 1) x interval where that says one.
void TestQelvoTrack::durationOfATrackFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, duration);
    // The file name "-" makes info read standard input, which is where the bytes of the row go.
    const Run r = runCompanion({ "info", "-" }, { .input = file });
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const QString out = QString::fromUtf8(r.out);
    // The expected text runs on into the next label, so it also shows that no line about pauses
    // stands between the duration and the widths.
    QVERIFY2(out.contains(QStringLiteral("\n所要時間: %1\n東西の広がり").arg(duration)),
        qPrintable(out));
}

// An empty file column means that the name is one of the samples; otherwise the test writes the
// bytes under that name in a temporary folder.
void TestQelvoTrack::infoAsJson_data()
{
    QTest::addColumn<QString>("name"); // a sample, or a file the test writes
    QTest::addColumn<QByteArray>("file"); // what the test writes; empty: the sample
    QTest::newRow("a track in degrees") << QStringLiteral("walk-degrees.trk") << QByteArray();
    QTest::newRow("a track in metres") << QStringLiteral("ride-metres.trk") << QByteArray();
    // The first segment lasts from 0 to 2.5 s, the second from 60 to 62 s. The half second checks
    // that fractions of a second survive.
    QTest::newRow("GPX with times and two segments")
        << QStringLiteral("timed.gpx")
        << QByteArray(
               "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" "
               "creator=\"t\"><trk><trkseg>"
               "<trkpt lat=\"35\" lon=\"135\"><time>2024-05-01T00:00:00Z</time></trkpt>"
               "<trkpt lat=\"35.001\" lon=\"135\"><time>2024-05-01T00:00:02.5Z</time></trkpt>"
               "</trkseg><trkseg>"
               "<trkpt lat=\"35.002\" lon=\"135\"><time>2024-05-01T00:01:00Z</time></trkpt>"
               "<trkpt lat=\"35.003\" lon=\"135\"><time>2024-05-01T00:01:02Z</time></trkpt>"
               "</trkseg></trk></gpx>");
    QTest::newRow("a track file with no interval")
        << QStringLiteral("still.trk") << QByteArray(" 2 0 0 0\r\n 1 1 1\r\n 2 2 2\r\n");
}

// One array that python's json.tool and jq read, whose fields say what the lines say, as
// numbers in metres, seconds and degrees; a file that cannot be read is an object with its error,
// and the status is 1 as without --json.
void TestQelvoTrack::infoAsJson()
{
    // The lines of a plain info run on the same file serve as the expected values, so the two
    // forms of output cannot drift apart unnoticed.
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    const QString path = file.isEmpty() ? SAMPLES + name : writeFileIn(dir.path(), name, file);
    const QString missing = dir.filePath(QStringLiteral("missing.trk"));
    // The missing file is passed along in every row, so the status is 1 throughout and the array
    // has two entries: the readable file first, the error second, in the order of the arguments.
    const Run r = runCompanion({ "info", "--json", path, missing });
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(QStringLiteral("missing.trk」がありません")), qPrintable(r.err));
    const QString problems = jsonProblems(r.out);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    QCOMPARE(jq(QStringLiteral("length"), r.out), QStringLiteral("2"));
    // jq sorts the names of the fields, so this holds whatever order the program writes them in.
    // It also shows that an entry with an error carries none of the track's fields.
    QCOMPARE(jq(QStringLiteral(".[1] | keys | join(\" \")"), r.out), QStringLiteral("error file"));
    QCOMPARE(jq(QStringLiteral(".[1].file"), r.out), missing);
    QVERIFY(jq(QStringLiteral(".[1].error"), r.out).contains(QStringLiteral("がありません")));

    const Run prose = runCompanion({ "info", path });
    QCOMPARE(prose.status, 0);
    const QHash<QString, double> figures = infoFigures(prose.out);
    const QString text = QString::fromUtf8(prose.out);
    QCOMPARE(jq(QStringLiteral(".[0].file"), r.out), path);
    QCOMPARE(jq(QStringLiteral(".[0].error"), r.out), QStringLiteral("null"));
    QCOMPARE(jq(QStringLiteral(".[0].format"), r.out),
        name.endsWith(QLatin1String(".gpx")) ? QStringLiteral("gpx") : QStringLiteral("trk"));
    // These three are whole numbers and are compared exactly, each field with the label that the
    // prose gives it.
    for (const auto &[field, label] : { std::pair { "points", "点の数" },
             std::pair { "sampleIntervalSeconds", "サンプリング間隔" },
             std::pair { "coordMode", "座標モード" } })
        QCOMPARE(jq(QStringLiteral(".[0].%1").arg(QLatin1String(field)), r.out).toDouble(),
            figures.value(QString::fromUtf8(label)));
    // The lines give tenths of a metre.
    for (const auto &[field, label] : { std::pair { "eastWestMetres", "東西の広がり" },
             std::pair { "northSouthMetres", "南北の広がり" },
             std::pair { "lengthMetres", "長さ（WGS84 楕円体上）" } }) {
        // The JSON value is not rounded to tenths as the line is, so it may differ by half a
        // tenth, with 1e-9 for the floating-point subtraction.
        const double value
            = jq(QStringLiteral(".[0].%1").arg(QLatin1String(field)), r.out).toDouble();
        QVERIFY2(std::fabs(value - figures.value(QString::fromUtf8(label))) <= 0.05 + 1e-9,
            qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(field)).arg(value)));
    }
    // An unknown duration has to be null and not 0, since 0 is what a track of one point lasts.
    const QString duration = jq(QStringLiteral(".[0].durationSeconds"), r.out);
    if (text.contains(QStringLiteral("所要時間: 不明")))
        QCOMPARE(duration, QStringLiteral("null"));
    else
        QCOMPARE(duration.toDouble(), figures.value(QStringLiteral("所要時間")));
    // The prose leaves the line out when there are no pauses to tell of; the JSON keeps the field
    // and makes it null.
    const QString pauses = jq(QStringLiteral(".[0].pausesBetweenSegmentsSeconds"), r.out);
    if (text.contains(QStringLiteral("うち区間の間の停止")))
        QCOMPARE(pauses.toDouble(), figures.value(QStringLiteral("うち区間の間の停止")));
    else
        QCOMPARE(pauses, QStringLiteral("null"));
    QCOMPARE(jq(QStringLiteral(".[0].coordinates"), r.out),
        figures.value(QStringLiteral("座標モード")) == 1 ? QStringLiteral("metres")
                                                         : QStringLiteral("degrees"));
    // The numbers are numbers, and the times ISO 8601 where the points have them.
    QCOMPARE(jq(QStringLiteral(".[0] | [.points, .lengthMetres, .firstPoint.latitudeDegrees] | "
                               "map(type) | join(\" \")"),
                 r.out),
        QStringLiteral("number number number"));
    // The expected text follows the order of the list given to jq. The duration runs from the
    // first time to the last, 62 s, and the pause is the gap between the segments, 60 - 2.5 = 57.5
    // s. Files without times get null for the times and for the gpx object.
    if (name == QLatin1String("timed.gpx")) {
        QCOMPARE(jq(QStringLiteral(".[0] | [.startTime, .endTime, .durationSeconds, "
                                   ".pausesBetweenSegmentsSeconds, .gpx.segments] | "
                                   "map(tostring) | join(\" \")"),
                     r.out),
            QStringLiteral("2024-05-01T00:00:00.000Z 2024-05-01T00:01:02.000Z 62 57.5 2"));
    } else {
        QCOMPARE(jq(QStringLiteral(".[0] | [.startTime, .endTime, .gpx] | map(tostring) | "
                                   "join(\" \")"),
                     r.out),
            QStringLiteral("null null null"));
    }
}

void TestQelvoTrack::pageIsTheWindowsPage_data()
{
    QTest::addColumn<QString>("sample");
    QTest::newRow("metres") << QStringLiteral("ride-metres.trk");
    QTest::newRow("degrees") << QStringLiteral("walk-degrees.trk");
}

// Makes the page twice, once with the program and once with the window's own printing code called
// here, and compares their text and fonts. The image files themselves are not compared, since the
// date of printing is in them.
void TestQelvoTrack::pageIsTheWindowsPage()
{
    QFETCH(QString, sample);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    const Run r = runCompanion(
        { "page", SAMPLES + sample, "-o", pdf, "--note", QStringLiteral("朝の走行") });
    QVERIFY2(r.status == 0, qPrintable(r.err));
    // A finished page leaves no temporary file beside it.
    QVERIFY(!QFile::exists(pdf + QStringLiteral(".tmp")));

    // The page the window prints for the same track, file name, note and its plot's scale at
    // the window's starting size (13000 twips square).
    auto track = readSample(sample);
    // The fields are filled in by position. The scale text stays empty for now, because it is
    // known only once the plot has been drawn.
    ReportTexts texts { sample, QStringLiteral("朝の走行"), QString(), QDateTime::currentDateTime(),
        {} };
    const SurfacePlacement surface = placePlotSurface(13000, 13000);
    // The plot is drawn into this image just to learn its scale text; the pixels are not looked
    // at. The size has to follow from the same surface as the window's, or the scale would come
    // out different.
    QImage image(plotImageSize(surface.width, surface.height), QImage::Format_RGB32);
    texts.scaleText = drawPlot(image, *track, surface.width, surface.height, texts.fileName).scale;
    // An empty scale would make the search for it in the page below succeed without proving
    // anything.
    QVERIFY(!texts.scaleText.trimmed().isEmpty());
    const QString windows = dir.filePath(QStringLiteral("window.pdf"));
    // printReportToPdf returns the reason it failed, so an empty string is success.
    QCOMPARE(printReportToPdf(windows, *track, texts), QString());

    const QString page = pdfText(pdf);
    // This comes before the comparison of the two pages because pdfText gives the same text for
    // each failure, and two failures would pass as equal.
    QVERIFY2(page.contains(sample) && page.contains(QStringLiteral("朝の走行"))
            && page.contains(texts.scaleText.trimmed()),
        qPrintable(page));
    QCOMPARE(page, pdfText(windows));
    // In the same faces, the design's, whatever the locale.
    QCOMPARE(pdfFonts(pdf), pdfFonts(windows));
    // Pins the list to the design's one family. This also catches the case where pdffonts failed
    // for both files and the lists above were equal for that reason.
    QCOMPARE(pdfFonts(pdf), QStringList { DESIGN_UI_FAMILY });
}

// A GPX track of two segments is drawn on the page as the window prints it: no line across the
// gap, one line fewer than the same points in one segment.
void TestQelvoTrack::pageDrawsSegmentsApart()
{
    // Builds six points, 0 to 2 in the first half and 3 to 5 in the second, as i / 3 is 0 or 1.
    // The digits of i and i * i are appended to the text, so point 4 gets latitude 35.04 and
    // longitude 135.016. Split or not, the points are the same and in the same order.
    const auto gpx = [](bool split) {
        QByteArray points[2];
        for (int i = 0; i < 6; ++i)
            points[i / 3] += QByteArray("<trkpt lat=\"35.0") + QByteArray::number(i)
                + "\" lon=\"135.0" + QByteArray::number(i * i) + "\"/>";
        const QByteArray between = split ? "</trkseg><trkseg>" : "";
        return "<?xml version=\"1.0\"?><gpx version=\"1.1\" creator=\"t\" "
               "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>"
            + points[0] + between + points[1] + "</trkseg></trk></gpx>";
    };
    QTemporaryDir dir;
    // Counts the line elements of the page, which is written as SVG because of its name and can
    // therefore be searched as text. A failed run gives -1, which matches neither of the checks
    // below.
    const auto lines = [&](bool split) {
        const QString in
            = dir.filePath(split ? QStringLiteral("two.gpx") : QStringLiteral("one.gpx"));
        writeFile(in, gpx(split));
        const QString out = in + QStringLiteral(".svg");
        const Run r = runCompanion({ "page", in, "-o", out });
        if (r.status != 0)
            return -1;
        return int(contents(out).count("<line "));
    };
    const int joined = lines(false);
    // Six points in one segment make five lines. There must be more than that, as the page has
    // lines of its own; they are the same in both pages and cancel out in the comparison. Split in
    // two, the track has 2 + 2 = 4 lines, one fewer.
    QVERIFY(joined > 5);
    QCOMPARE(lines(true), joined - 1);
}

// Without -o the track goes to standard output, so messages must keep to standard error for the
// output to be usable in a pipe. Both streams are checked in full.
void TestQelvoTrack::receiveToStandardOutput()
{
    FakeLoggerRun logger;
    // Paced as the wire, so the progress lines have a rate to show.
    const QString device
        = logger.start({ "--pause", "0", "--track", SAMPLES + QStringLiteral("walk-degrees.trk") });
    QVERIFY(!device.isEmpty());
    const Run r = runCompanion({ "receive", "--port", device });
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY(logger.finish());
    QCOMPARE(r.out, contents(SAMPLES + QStringLiteral("walk-degrees.trk")));
    // Standard error is no terminal here: plain lines, the last with every point. It carries the
    // companion's messages and progress, none of the lines the window shows on its surface.
    QVERIFY2(r.err.contains(QStringLiteral("\n受信 300/300 点  ")), qPrintable(r.err));
    // These three openings cover the lines that are allowed. A message added to the program for
    // receiving fails here until it is listed.
    for (const QString &line : r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QVERIFY2(line.startsWith(QStringLiteral("シリアルポート ")) || line.startsWith("受信 ")
                || line.startsWith(QStringLiteral("受信完了: ")),
            qPrintable(line));
    }
    QVERIFY2(r.err.contains(QStringLiteral("受信完了: 300 点")), qPrintable(r.err));
    // The bar on a terminal is redrawn with carriage returns, which would clutter a log file.
    QVERIFY(!r.err.contains(QLatin1Char('\r')));
    // The last progress line must not be repeated when the transfer completes.
    QCOMPARE(r.err.count(QStringLiteral("300/300")), 1);
}

void TestQelvoTrack::receiveToGpx_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("file"); // where the GPX goes; empty: standard output
    QTest::newRow("-o a .gpx name")
        << QStringList { "-o", "ride.gpx" } << QStringLiteral("ride.gpx");
    QTest::newRow("--to gpx to standard output") << QStringList { "--to", "gpx" } << QString();
    QTest::newRow("-o - --to gpx") << QStringList { "-o", "-", "--to", "gpx" } << QString();
    // An explicit --to wins over the extension: the file keeps its .kml name and holds GPX.
    QTest::newRow("--to gpx under a KML name")
        << QStringList { "-o", "ride.kml", "--to", "gpx" } << QStringLiteral("ride.kml");
}

void TestQelvoTrack::receiveToGpx()
{
    QFETCH(QStringList, options);
    QFETCH(QString, file);
    QTemporaryDir dir;
    FakeLoggerRun logger;
    const QString device
        = logger.start({ "--lockstep", "--track", SAMPLES + QStringLiteral("ride-metres.trk") });
    QVERIFY(!device.isEmpty());
    // Finds the place of -o's value. With "-o" first, indexOf gives 0 and the value is at 1;
    // without -o it gives -1, so the result is 0 and the test below leaves the options alone.
    const qsizetype named = options.indexOf(QStringLiteral("-o")) + 1;
    // A plain name is moved into the temporary folder. "-" is kept as it is, since it means
    // standard output.
    if (named > 0 && options[named] != QLatin1String("-"))
        options[named] = dir.filePath(options[named]);
    const Run r = runCompanion(QStringList { "receive", "--port", device } + options);
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY(logger.finish());
    QByteArray expected;
    QString reason;
    // The expected GPX is made from the sample on disk, so the track sent over the line must come
    // out just as the same track read from its file.
    QVERIFY(gpxBytes(*readSample(QStringLiteral("ride-metres.trk")), &expected, &reason));
    if (file.isEmpty()) {
        QCOMPARE(r.out, expected);
        return;
    }
    QCOMPARE(r.out, QByteArray());
    QCOMPARE(contents(dir.filePath(file)), expected);
}

// The logger may send the moment the line is set up. Every call on the terminal is held for a
// while once it returns, so that bytes arrive between the settings and whatever the receiver does
// next: none of them may be dropped as if they came before the receive.
void TestQelvoTrack::bytesSentOnceTheLineIsSetUpAreKept()
{
    if (const QString problem = straceProblem(); !problem.isEmpty())
        QSKIP(qPrintable(problem));
    FakeLoggerRun logger;
    const QString device = logger.start({ "--pause", "0", "--generate", "12" });
    QVERIFY(!device.isEmpty());
    // strace holds the return of each ioctl for 300 ms, and terminal settings are made through
    // ioctl on Linux. -f covers further threads and children, and sending the trace to /dev/null
    // keeps it out of the program's standard error.
    const Run r = runCompanion({ "receive", "--port", device },
        { .through = straceCommand({ "-f", "-o", "/dev/null", "-e", "trace=ioctl", "-e",
              "inject=ioctl:delay_exit=300ms" }) });
    QVERIFY(logger.finish());
    QVERIFY2(r.status == 0, qPrintable(r.err));
    TrackRecord received;
    QBuffer buffer;
    buffer.setData(r.out);
    buffer.open(QIODevice::ReadOnly);
    QString reason;
    QVERIFY2(readTrack(buffer, received, &reason), qPrintable(reason));
    // Dropped bytes at the start would have spoilt the header or the count, so all twelve points
    // are the proof.
    QCOMPARE(received.pointCount, 12);
}

// The transfer cannot be had again: a track that its file cannot take is not lost.
void TestQelvoTrack::unsavableReceiveGoesToStandardOutput()
{
    FakeLoggerRun logger;
    const QString device
        = logger.start({ "--lockstep", "--track", SAMPLES + QStringLiteral("walk-degrees.trk") });
    QVERIFY(!device.isEmpty());
    // The name asks for GPX, yet what must come out on standard output is the track file, the form
    // the message names. The status is still 1, because the track is not where the user wanted it.
    const Run r = runCompanion({ "receive", "--port", device, "-o", "/nonexistent/walk.gpx" });
    QVERIFY(logger.finish());
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(QStringLiteral("「/nonexistent/walk.gpx」に保存できません")),
        qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("航跡ファイルとして標準出力に書きました")),
        qPrintable(r.err));
    QCOMPARE(r.out, contents(SAMPLES + QStringLiteral("walk-degrees.trk")));
}

// The line is cut partway through the transfer. By default that leaves neither a file nor anything
// on standard output.
void TestQelvoTrack::failedReceiveWritesNothing()
{
    QTemporaryDir dir;
    FakeLoggerRun logger;
    const QString device
        = logger.start({ "--lockstep", "--generate", "50", "--hangup-after", "40" });
    QVERIFY(!device.isEmpty());
    const QString out = dir.filePath(QStringLiteral("never.trk"));
    const Run r = runCompanion({ "receive", "--port", device, "-o", out });
    // The return value is not checked here: the logger was told to hang up before its end.
    logger.finish();
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(QStringLiteral("接続が切れました")), qPrintable(r.err));
    QVERIFY(!QFile::exists(out));
    QCOMPARE(r.out, QByteArray());
}

void TestQelvoTrack::failedReceiveKeepsPartialOnlyWhenAsked_data()
{
    QTest::addColumn<bool>("keep");
    QTest::newRow("without --keep-partial") << false;
    QTest::newRow("with --keep-partial") << true;
}

// A hang-up after 40 groups: the header and 35 records, so 11 complete points of 50.
void TestQelvoTrack::failedReceiveKeepsPartialOnlyWhenAsked()
{
    QFETCH(bool, keep);
    QTemporaryDir dir;
    const QStringList generated { "--lockstep", "--generate", "50", "--mode", "0" };
    // The full track, taken from a first transfer without a hang-up. The second run uses the same
    // options plus the hang-up, so its points must be the first eleven of these. The block ends
    // the first logger before the second one starts.
    TrackRecord whole;
    {
        FakeLoggerRun logger;
        const QString device = logger.start(generated);
        QVERIFY(!device.isEmpty());
        const Run r = runCompanion({ "receive", "--port", device });
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY(logger.finish());
        QBuffer bytes;
        bytes.setData(r.out);
        QVERIFY(bytes.open(QIODevice::ReadOnly));
        QString reason;
        QVERIFY2(readTrack(bytes, whole, &reason), qPrintable(reason));
        QCOMPARE(whole.pointCount, 50);
    }

    FakeLoggerRun logger;
    const QString device = logger.start(generated + QStringList { "--hangup-after", "40" });
    QVERIFY(!device.isEmpty());
    const QString out = dir.filePath(QStringLiteral("partial.trk"));
    QStringList arguments { "receive", "--port", device, "-o", out };
    if (keep)
        arguments << QStringLiteral("--keep-partial");
    // The header takes 5 of the 40 groups. The other 35 are 11 x 3 + 2, so point 12 lacks its last
    // coordinate and is not counted.
    const Run r = runCompanion(arguments);
    logger.finish();
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(QStringLiteral("接続が切れました")), qPrintable(r.err));
    if (!keep) {
        QVERIFY2(
            r.err.contains(QStringLiteral("受信できた 11 点は書いていません")), qPrintable(r.err));
        // Even the count of points received is told, but no file appears unless the user asked for
        // it.
        QVERIFY(!QFile::exists(out));
        return;
    }
    QVERIFY2(
        r.err.contains(QStringLiteral("受信できた点 11 / 50 点を書きます。")), qPrintable(r.err));
    TrackRecord kept;
    QString error;
    QVERIFY2(readTrackFile(out, kept, &error), qPrintable(error));
    // The expected record is the full one cut down. Points are counted from 1 in the arrays, so 1
    // to 11 stay, and 12 to 50 have to be zero, because the comparison is with a record that never
    // held them.
    TrackRecord expected = whole;
    expected.pointCount = 11;
    for (int i = 12; i <= 50; ++i)
        expected.pointX[i] = expected.pointY[i] = expected.pointZ[i] = 0.0f;
    const QString difference = trackDifference(kept, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// Five points make 5 + 5 x 3 = 20 groups. Extra bytes after group 20 thus come behind the whole
// track, and after group 12 they fall inside it.
void TestQelvoTrack::outOfStepReceiveExitsThree_data()
{
    QTest::addColumn<QStringList>("misstep"); // what the logger does wrong in five points
    QTest::addColumn<QString>("out"); // -o's file: a name, none, or one that cannot be saved
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");
    QTest::addColumn<bool>("noRecord"); // it says that no record can be pointed to
    QTest::addColumn<bool>("asSent"); // the misstep came after the last group
    // Group 9 is 5 for the header, 3 for the first point and 1 more: the X of point 2, which the
    // message must name. Here the place is known, so the sentence saying that it is not must be
    // missing.
    QTest::newRow("a digit above 9, to a file")
        << QStringList { "--raw-record", "9:000a0000000000000000" } << QStringLiteral("walk.trk")
        << 3 << QStringLiteral("最初は「点2のX座標」") << false << false;
    QTest::newRow("bytes after the last group, to standard output")
        << QStringList { "--extra-bytes", "20:3" } << QString() << 3
        << QStringLiteral("余分な 3 バイト") << true << true;
    QTest::newRow("a stray byte in the middle, to a file")
        << QStringList { "--extra-bytes", "12:1" } << QStringLiteral("walk.trk") << 3
        << QStringLiteral("余分な 1 バイト") << true << false;
    // A failed save decides the status: the track went elsewhere.
    QTest::newRow("out of step and not saved")
        << QStringList { "--extra-bytes", "20:3" } << QStringLiteral("/nonexistent/walk.trk") << 1
        << QStringLiteral("航跡ファイルとして標準出力に書きました") << true << true;
}

// The track is written as received, for the user to look at, but a script sees that it may be
// wrong.
void TestQelvoTrack::outOfStepReceiveExitsThree()
{
    QFETCH(QStringList, misstep);
    QFETCH(QString, out);
    QFETCH(int, status);
    QFETCH(QString, says);
    QFETCH(bool, noRecord);
    QFETCH(bool, asSent);
    FakeLoggerRun logger;
    const QString device
        = logger.start(QStringList { "--lockstep", "--generate", "5", "--mode", "0" } + misstep);
    QVERIFY(!device.isEmpty());
    QTemporaryDir dir;
    // An absolute name is kept, since it stands for a place that cannot be written to. With no
    // name at all, file is not used: no -o is passed, and saved below is false.
    const QString file = out.startsWith(QLatin1Char('/')) ? out : dir.filePath(out);
    QStringList arguments { "receive", "--port", device };
    if (!out.isEmpty())
        arguments << QStringLiteral("-o") << file;
    const Run r = runCompanion(arguments);
    QVERIFY(logger.finish());
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.contains(QStringLiteral("ずれている可能性があります")) && r.err.contains(says),
        qPrintable(r.err));
    QCOMPARE(r.err.contains(QStringLiteral("どのレコードからずれたかは分かりません。")), noRecord);

    // Decides where the track is to be looked for: in the file if there is one, otherwise on
    // standard output. When the file was written, standard output must be empty, so the track does
    // not appear in both places.
    const bool saved = !out.isEmpty() && QFile::exists(file);
    if (saved)
        QCOMPARE(r.out, QByteArray());
    const QByteArray written = saved ? contents(file) : r.out;
    QString reason;
    // Even a track that may be wrong must be a well-formed track file with its full count of
    // points.
    const std::unique_ptr<TrackRecord> track = trackFrom(written, &reason);
    QVERIFY2(track, qPrintable(reason));
    QCOMPARE(track->pointCount, 5);
    // Bytes that came after the last group cannot have shifted a point, so the result must match
    // what the logger generated. The arguments 5 and 0 repeat the --generate and --mode given to
    // it above.
    if (asSent) {
        QByteArray sent;
        QVERIFY(trackFileBytes(
            trackAsReceived(generateLoggerTrack(5, 0), TrackRecord()), &sent, &reason));
        QCOMPARE(written, sent);
    }
}

// Status 1 is expected where the result was bound for standard output, and 0 where it goes to a
// file and a closed standard output costs nothing. The receive rows get their --port in the test.
void TestQelvoTrack::lostOutputIsTold_data()
{
    QTest::addColumn<QStringList>("arguments"); // receive gets the logger's port
    QTest::addColumn<int>("output");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason"); // after "標準出力に書き込めません。"; empty: no message
    const QString walk = SAMPLES + QStringLiteral("walk-degrees.trk");
    const QString full = QStringLiteral("ディスクの空き容量が足りません。");
    const QString closed = QStringLiteral("標準出力が閉じられています。");
    const QString gone = QStringLiteral("読み手のプログラム（パイプの先）が終了しています。");
    QTest::newRow("info to a full disk")
        << QStringList { "info", walk } << int(Output::FullDisk) << 1 << full;
    QTest::newRow("info, standard output closed")
        << QStringList { "info", walk } << int(Output::Closed) << 1 << closed;
    QTest::newRow("info into a pipe whose reader has gone")
        << QStringList { "info", walk } << int(Output::PipeWithoutReader) << 1 << gone;
    QTest::newRow("a conversion to a full disk") << QStringList { "convert", "--to", "gpx", walk,
        "-" } << int(Output::FullDisk) << 1 << full;
    QTest::newRow("a page into a pipe whose reader has gone")
        << QStringList { "page", walk, "-o", "-" } << int(Output::PipeWithoutReader) << 1 << gone;
    QTest::newRow("help to a full disk")
        << QStringList { "--help" } << int(Output::FullDisk) << 1 << full;
    QTest::newRow("a command's help, standard output closed")
        << QStringList { "convert", "--help" } << int(Output::Closed) << 1 << closed;
    QTest::newRow("version into a pipe whose reader has gone")
        << QStringList { "--version" } << int(Output::PipeWithoutReader) << 1 << gone;
    QTest::newRow("receive into a pipe whose reader has gone")
        << QStringList { "receive" } << int(Output::PipeWithoutReader) << 1 << gone;
    // The lock file, opened next, would take the closed descriptor and the track with it.
    QTest::newRow("receive, standard output closed")
        << QStringList { "receive" } << int(Output::Closed) << 1 << closed;
    QTest::newRow("receive to a file, standard output closed: nothing to lose")
        << QStringList { "receive", "-o", "walk.trk" } << int(Output::Closed) << 0 << QString();
    QTest::newRow("convert, standard output closed: nothing to lose")
        << QStringList { "convert", walk, "walk.gpx" } << int(Output::Closed) << 0 << QString();
}

void TestQelvoTrack::lostOutputIsTold()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, output);
    QFETCH(int, status);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    // The last argument is an output file in the two rows that have more than two arguments and do
    // not end in "-". This must be settled before --port and the device are appended below, since
    // they then become the last arguments.
    const QString file = arguments.size() > 2 && arguments.last() != QLatin1String("-")
        ? dir.filePath(arguments.last())
        : QString();
    if (!file.isEmpty())
        arguments.last() = file;
    FakeLoggerRun logger;
    const bool receives = arguments.first() == QLatin1String("receive");
    if (receives) {
        const QString device = logger.start(
            { "--lockstep", "--track", SAMPLES + QStringLiteral("walk-degrees.trk") });
        QVERIFY(!device.isEmpty());
        arguments << QStringLiteral("--port") << device;
    }

    // Filled in for the pipe alone; -1 tells the clean-up below that there is nothing to close.
    int ends[2] = { -1, -1 };
    // Runs in the child between fork and exec, after QProcess has connected its own channels, so
    // it replaces the standard output that QProcess set up.
    std::function<void()> inChild;
    switch (Output(output)) {
    case Output::FullDisk:
        inChild = [] {
            const int full = ::open("/dev/full", O_WRONLY);
            ::dup2(full, STDOUT_FILENO);
        };
        break;
    case Output::Closed:
        inChild = [] { ::close(STDOUT_FILENO); };
        break;
    case Output::PipeWithoutReader:
        // Close-on-exec keeps the original pipe descriptors out of the program; the copy that dup2
        // makes on standard output does not carry the flag. The reading end is closed before the
        // start, so the pipe has no reader from the first write on.
        QVERIFY(::pipe2(ends, O_CLOEXEC) == 0);
        ::close(ends[0]);
        // Captures the array by reference, so it must outlive the start of the process below.
        inChild = [&ends] { ::dup2(ends[1], STDOUT_FILENO); };
        break;
    }
    QProcess p;
    p.setChildProcessModifier(inChild);
    startCompanion(p, arguments);
    const Run r = finishProgram(p);
    // The writing end has to stay open here until the child has made its copy, which is certain
    // once the program has finished.
    if (ends[1] >= 0)
        ::close(ends[1]);
    if (receives)
        QVERIFY(logger.finish());

    QCOMPARE(r.status, status);
    if (reason.isEmpty())
        QCOMPARE(r.err.contains(QStringLiteral("標準出力")), false);
    else
        QVERIFY2(r.err.contains(QStringLiteral("qelvo-track: 標準出力に書き込めません。") + reason),
            qPrintable(r.err));
    // The lost output must not cut the transfer short: all 300 points are taken from the logger
    // before the failure is told.
    if (receives)
        QVERIFY2(r.err.contains(QStringLiteral("受信完了: 300 点")), qPrintable(r.err));
    // In the rows with a file the contents are checked too: the same bytes as the sample for a
    // track file, the start of an XML document for GPX.
    if (file.endsWith(QLatin1String(".trk")))
        QCOMPARE(contents(file), contents(SAMPLES + QStringLiteral("walk-degrees.trk")));
    else if (!file.isEmpty())
        QVERIFY(contents(file).startsWith("<?xml"));
}

void TestQelvoTrack::progressBarOnATerminal()
{
    // The bar appears only on a terminal, and QProcess gives the program pipes, so script puts one
    // in between.
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        QSKIP("script (util-linux) gives the program a terminal");
    QTemporaryDir dir;
    FakeLoggerRun logger;
    const QString device
        = logger.start({ "--lockstep", "--track", SAMPLES + QStringLiteral("walk-degrees.trk") });
    QVERIFY(!device.isEmpty());
    const QString out = dir.filePath(QStringLiteral("walk.trk"));
    QProcess script;
    script.setProcessEnvironment(environmentWithoutDisplay());
    // -q leaves out script's own messages, -e passes on the exit status of the command, which is
    // checked below, and the record of the session goes to /dev/null.
    script.start(QStringLiteral("script"),
        { QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-c"),
            QStringLiteral("%1 receive --port %2 -o %3").arg(companionProgram(), device, out),
            QStringLiteral("/dev/null") });
    QVERIFY(script.waitForFinished(60000));
    QVERIFY(logger.finish());
    const QString terminal = QString::fromUtf8(script.readAllStandardOutput());
    QCOMPARE(script.exitCode(), 0);
    // The bar is redrawn in place and ends full, on a line of its own.
    QVERIFY2(terminal.contains(QStringLiteral("\r[##############################]  300/300 点")),
        qPrintable(terminal));
    // The plain progress lines belong to a standard error that is not a terminal and must not be
    // mixed with the bar.
    QVERIFY(!terminal.contains(QStringLiteral("受信 300/300")));
    QVERIFY2(
        terminal.contains(QRegularExpression(QStringLiteral("300/300 点[^\\n]*\\r?\\n受信完了"))),
        qPrintable(terminal));
    QCOMPARE(contents(out), contents(SAMPLES + QStringLiteral("walk-degrees.trk")));
}

void TestQelvoTrack::interruptCancelsTheWait()
{
    // The logger sends nothing: the user has not started it. An interrupt ends the wait.
    FakeLoggerRun logger;
    const QString device = logger.start({ "--lockstep", "--stall-after", "0" });
    QVERIFY(!device.isEmpty());
    QProcess p;
    // waitForReadyRead watches the current read channel, which is standard output unless changed,
    // and the messages come on standard error.
    p.setReadChannel(QProcess::StandardError);
    startCompanion(p, { QStringLiteral("receive"), QStringLiteral("--port"), device });
    QVERIFY(p.waitForStarted(10000));
    QByteArray err;
    // The signal must not be sent before the program says it is waiting; earlier, it could arrive
    // while the program is still starting and has not set up its handling.
    while (!err.contains("受信を待っています") && p.waitForReadyRead(10000))
        err += p.readAllStandardError();
    QVERIFY2(err.contains("受信を待っています"), err.constData());
    // terminate() sends SIGTERM on Unix.
    p.terminate();
    QVERIFY(p.waitForFinished(10000));
    err += p.readAllStandardError();
    // A process killed by the signal would count as crashed. A normal exit with status 1 shows
    // that the program caught it and ended by itself.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    QVERIFY2(err.contains("受信を中止しました"), err.constData());
    // The advice is the companion's own: its command, not the window's button or held track.
    QVERIFY2(err.contains("もう一度 qelvo-track receive を実行し")
            && err.contains("航跡は何も書いて"
                            "いません")
            && !err.contains("ボタン") && !err.contains("保持"),
        err.constData());
    QCOMPARE(p.readAllStandardOutput(), QByteArray());
}

void TestQelvoTrack::terminalClosedDuringReceive_data()
{
    QTest::addColumn<QStringList>("logger");
    QTest::addColumn<bool>("nohup"); // SIGHUP ignored when the program starts
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("points"); // in the track written
    // Three points of ten, then the logger pauses.
    QTest::newRow("cancelled as by Ctrl+C, the points kept")
        << QStringList { "--lockstep", "--generate", "10", "--stall-after", "15" } << false << 1
        << 3;
    // With SIGHUP ignored and the terminal gone, failing writes to standard error must not stop
    // the transfer, so all 60 points and status 0 are expected.
    QTest::newRow("under nohup the transfer goes on to its end")
        << QStringList { "--generate", "60", "--pause", "5" } << true << 0 << 60;
}

// The program runs on a terminal of its own, which closes while the points come: the session
// gets SIGHUP and every later write to the terminal fails.
void TestQelvoTrack::terminalClosedDuringReceive()
{
    QFETCH(QStringList, logger);
    QFETCH(bool, nohup);
    QFETCH(int, status);
    QFETCH(int, points);
    FakeLoggerRun fake;
    const QString device = fake.start(logger);
    QVERIFY(!device.isEmpty());
    // O_NOCTTY keeps this terminal from becoming the test's own. O_NONBLOCK lets the reading loop
    // below end when nothing is waiting. O_CLOEXEC keeps the master out of the program; if a copy
    // were open there, closing it here would not hang up the terminal.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(master >= 0);
    // Both calls are needed before the other side of the terminal can be opened.
    QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
    // ptsname returns a pointer to a static buffer, so the name is copied at once.
    const QByteArray terminal = ::ptsname(master);

    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("kept.trk"));
    QProcess p;
    // setsid comes first, because only the leader of a session without a terminal can take one
    // with TIOCSCTTY. Once the terminal is the controlling one, its closing sends SIGHUP. Standard
    // output is left as QProcess set it, while the bar goes to standard error, which is the
    // terminal.
    p.setChildProcessModifier([terminal, nohup] {
        ::setsid();
        const int fd = ::open(terminal.constData(), O_RDWR);
        ::ioctl(fd, TIOCSCTTY, 0);
        ::dup2(fd, STDIN_FILENO);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
        // An ignored signal stays ignored across exec, which is how nohup works too.
        if (nohup)
            ::signal(SIGHUP, SIG_IGN);
    });
    startCompanion(p, { "receive", "--port", device, "-o", out, "--keep-partial" });
    QVERIFY(p.waitForStarted());

    // Points are arriving once the bar shows some.
    QString seen;
    int shown = 0, announced = 0;
    static const QRegularExpression bar(QStringLiteral("(\\d+)/(\\d+) 点"));
    QDeadlineTimer deadline(20000);
    // Reads the terminal until the bar shows at least one point. The loop also ends after 20 s or
    // when the program has stopped, and the check after it then fails with all that was seen.
    while (shown == 0 && !deadline.hasExpired() && p.state() == QProcess::Running) {
        pollfd pfd { master, POLLIN, 0 };
        ::poll(&pfd, 1, 50);
        char buffer[4096];
        // Takes everything available now: the read returns -1 as soon as the terminal has nothing
        // more.
        for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;)
            seen += QString::fromUtf8(buffer, got);
        // The whole text is searched again in each round, so a count split between two reads is
        // found once it is complete. Later matches overwrite earlier ones, which leaves the newest
        // count.
        for (auto it = bar.globalMatch(seen); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            shown = m.captured(1).toInt();
            announced = m.captured(2).toInt();
        }
    }
    // More than none and fewer than announced: the terminal will close in the middle of the
    // transfer, not before or after it.
    QVERIFY2(shown > 0 && shown < announced, qPrintable(seen));
    // The bar may have shown the first point while the next two were still on their way. Without
    // the wait the file could hold fewer than the three points the row expects. Under nohup the
    // transfer runs to its end, so the moment does not matter.
    if (!nohup)
        QTest::qWait(300); // the logger's pause is reached
    QCOMPARE(p.state(), QProcess::Running);
    ::close(master);

    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), status);
    QVERIFY(fake.finish());
    TrackRecord kept;
    QString error;
    // In both rows the file must be a complete, readable track file, although its writer lost its
    // terminal on the way.
    QVERIFY2(readTrackFile(out, kept, &error), qPrintable(error));
    QCOMPARE(kept.pointCount, points);
}

void TestQelvoTrack::signalDuringTheSaveKeepsTheTrack_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("the terminal closed") << int(SIGHUP);
    QTest::newRow("Ctrl+C") << int(SIGINT);
    QTest::newRow("terminated") << int(SIGTERM);
}

// A signal that comes once the track is in while it is being saved ends the program only after
// the save: the logger sends a track once, and the user has it in the file.
void TestQelvoTrack::signalDuringTheSaveKeepsTheTrack()
{
    QFETCH(int, signal);
    if (const QString problem = straceProblem(); !problem.isEmpty())
        QSKIP(qPrintable(problem));
    FakeLoggerRun fake;
    const QString device = fake.start({ "--lockstep", "--generate", "12" });
    QVERIFY(!device.isEmpty());
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("received.trk"));
    // The save is held at the sync of its new contents, before the file gets its name: the first
    // fsync, the new file's; the folder's after the rename goes through as it comes.
    QProcess p;
    startCompanion(p, { "receive", "--port", device, "-o", out },
        { .through = straceCommand({ "-f", "-o", "/dev/null", "-e", "trace=fsync", "-e",
              "inject=fsync:delay_enter=2s:when=1" }) });
    QVERIFY(p.waitForStarted());
    p.setReadChannel(QProcess::StandardError);
    QByteArray said;
    // This message comes when the transfer is complete, so from here on the points exist in the
    // program's memory and can no longer be sent again.
    while (!said.contains("受信完了") && p.waitForReadyRead(10000))
        said += p.readAllStandardError();
    QVERIFY2(said.contains("受信完了"), said.constData());
    // The process started here is strace, and the program is its child. The signal has to reach
    // the program itself, so its number is read from the list of strace's children.
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(p.processId()));
    QVERIFY(children.open(QIODevice::ReadOnly));
    const qint64 companion = children.readAll().trimmed().toLongLong();
    // toLongLong gives 0 for an empty list, and kill with 0 would signal the test's own process
    // group, so this check must come before the kill.
    QVERIFY(companion > 0);
    // Held there once the system call it is in is fsync.
    const auto inFsync = [companion] {
        QFile call(QStringLiteral("/proc/%1/syscall").arg(companion));
        return call.open(QIODevice::ReadOnly)
            && call.readAll().startsWith(QByteArray::number(SYS_fsync) + ' ');
    };
    QTRY_VERIFY_WITH_TIMEOUT(inFsync(), 20000);
    // The file has no name yet, so the signal really does arrive before the save is finished.
    QVERIFY(!QFile::exists(out));
    QCOMPARE(::kill(pid_t(companion), signal), 0);

    // The exit status is left open; what counts is that the program ends and the file is whole.
    QVERIFY(p.waitForFinished(20000));
    QVERIFY(fake.finish());
    TrackRecord kept;
    QString error;
    QVERIFY2(readTrackFile(out, kept, &error), qPrintable(error));
    QCOMPARE(kept.pointCount, 12);
}

void TestQelvoTrack::anotherProgramOnThePort_data()
{
    QTest::addColumn<QString>("holder"); // cat reads the port; sleep only keeps it open
    QTest::addColumn<bool>("asNobody"); // the logger and the program run as another user
    QTest::addColumn<int>("status");
    QTest::newRow("a cat reads the port: refused, named") << QStringLiteral("cat") << false << 1;
    QTest::newRow("a holder the user may not look at: received as before")
        << QStringLiteral("sleep") << true << 0;
}

// Another process has the device open when the program starts. If the program can see who it is,
// it refuses and names it; if it may not look, it receives as usual.
void TestQelvoTrack::anotherProgramOnThePort()
{
    QFETCH(QString, holder);
    QFETCH(bool, asNobody);
    QFETCH(int, status);
    QStringList runAs;
    if (asNobody) {
        // Switching to another user needs root, so this row is skipped for an ordinary user.
        if (::geteuid() != 0)
            QSKIP("only root runs the program as another user");
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("setpriv (util-linux) runs the program as another user");
        runAs = QStringList { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" };
    }
    const QString walk = SAMPLES + QStringLiteral("walk-degrees.trk");
    FakeLoggerRun logger;
    // The logger runs as the same user as the program, while the holder below is started as root
    // by the test. That is what keeps the program from looking at the holder's open files.
    const QString device = logger.start({ "--lockstep", "--track", walk }, runAs);
    QVERIFY(!device.isEmpty());
    QProcess other;
    other.setStandardOutputFile(QProcess::nullDevice());
    // cat opens the device and reads from it. sleep gets it as standard input and does not read,
    // so it takes no bytes from the transfer and the track can still arrive whole.
    if (holder == QLatin1String("cat")) {
        other.start(holder, { device });
    } else {
        other.setStandardInputFile(device);
        other.start(holder, { QStringLiteral("60") });
    }
    QVERIFY(other.waitForStarted());
    const qint64 pid = other.processId();
    // waitForStarted does not promise that cat has opened the device yet, and a program started
    // too early would find the port free.
    QVERIFY(waitUntilHeld(pid, device));

    const Run r = runCompanion({ "receive", "--port", device }, { .through = runAs });
    // The holder is stopped before the comparisons, because a failing one returns from the test at
    // once.
    other.kill();
    other.waitForFinished();
    QCOMPARE(r.status, status);
    if (status == 0) {
        QCOMPARE(r.out, contents(walk));
        QVERIFY(logger.finish());
        return;
    }
    // The logger on the other side of the line is not named.
    QVERIFY2(r.err.contains(QStringLiteral("ほかのプログラムがこの装置を開いていて"))
            && r.err.contains(QStringLiteral(": 「cat」（プロセス番号 %1）。").arg(pid)),
        qPrintable(r.err));
    QCOMPARE(r.out, QByteArray());
}

// The bars are ten cells wide here. The rate is points received divided by seconds, and the time
// left is the points still missing divided by that rate.
void TestQelvoTrack::progressTexts_data()
{
    QTest::addColumn<int>("received");
    QTest::addColumn<int>("expected");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("line");
    const QString dot = QString(QChar(0x00B7));
    // With no points and no time there is no rate, so both the rate and the time left are missing
    // from the text.
    QTest::newRow("header only") << 0 << 400 << 0.0
                                 << QStringLiteral("[%1]  0/400 点").arg(dot.repeated(10))
                                 << QStringLiteral("受信 0/400 点");
    // 120 of 400 fills 3 of 10 cells. The rate is 120 / 8 = 15.0, and 280 points at that rate take
    // 18.67 s, shown as 0:19.
    QTest::newRow("under way")
        << 120 << 400 << 8.0
        << QStringLiteral("[###%1]  120/400 点  15.0 点/秒  残り 0:19").arg(dot.repeated(7))
        << QStringLiteral("受信 120/400 点  15.0 点/秒  残り 0:19");
    // One point of 3000 does not fill a cell. The rate is 1 / 2 = 0.5, and the other 2999 points
    // take 5998 s, which is 1:39:58.
    QTest::newRow("slow and long")
        << 1 << 3000 << 2.0
        << QStringLiteral("[%1]  1/3000 点  0.5 点/秒  残り 1:39:58").arg(dot.repeated(10))
        << QStringLiteral("受信 1/3000 点  0.5 点/秒  残り 1:39:58");
    QTest::newRow("done") << 400 << 400 << 20.0
                          << QStringLiteral("[##########]  400/400 点  20.0 点/秒  残り 0:00")
                          << QStringLiteral("受信 400/400 点  20.0 点/秒  残り 0:00");
    // Zero announced points must not lead to a division by zero: the bar stays empty, and no rate
    // is shown although a second has passed.
    QTest::newRow("nothing announced")
        << 0 << 0 << 1.0 << QStringLiteral("[%1]  0/0 点").arg(dot.repeated(10))
        << QStringLiteral("受信 0/0 点");
}

void TestQelvoTrack::progressTexts()
{
    QFETCH(int, received);
    QFETCH(int, expected);
    QFETCH(double, seconds);
    QFETCH(QString, bar);
    QFETCH(QString, line);
    // Filled in by position: points received, points expected, seconds since the start.
    const TransferProgress p { received, expected, seconds };
    QCOMPARE(progressBar(p, 10), bar);
    QCOMPARE(progressLine(p), line);
}

// Supplies main(). The moc file has to be included after it because the class with Q_OBJECT is
// declared in this source file and not in a header.
QTEST_MAIN(TestQelvoTrack)
#include "tst_qelvotrack.moc"
