// The companion in a shell's pipelines: "-" for standard input and output through real pipes,
// gpsbabel at the other end, names of other tools' formats refused, and many files at once.

#include "filecontents.h"
#include "geodesy.h"
#include "gpxreader.h"
#include "gpxwriter.h"
#include "programrun.h"
#include "trackfile.h"
#include "trackformat.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

const QString SAMPLES = QStringLiteral(QELVO_SOURCE_DIR "/examples/");
const QString WALK = SAMPLES + QStringLiteral("walk-degrees.trk");
const QString RIDE = SAMPLES + QStringLiteral("ride-metres.trk");

using Run = ProgramRun;

// One command of a pipeline. Tests write a stage as { program, arguments }, and a null QString in
// the first place stands for the companion, so its path is filled in at one spot, where the
// processes start.
struct Stage
{
    QString program; // empty: the companion
    QStringList arguments;
};

// Runs the stages as a shell runs a pipeline, each one's standard output a pipe into the next
// one's standard input; input goes into the first through a pipe, closed after it. Each stage's
// status and standard error; the last one's standard output.
QList<Run> pipeline(
    const QList<Stage> &stages, const QByteArray &input = {}, const QString &folder = QString())
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (qsizetype i = 0; i < stages.size(); ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(environmentWithoutDisplay());
        if (!folder.isEmpty())
            p->setWorkingDirectory(folder);
        if (!processes.empty())
            processes.back()->setStandardOutputProcess(p.get());
        processes.push_back(std::move(p));
    }
    for (std::size_t i = 0; i < processes.size(); ++i) {
        processes[i]->start(stages[qsizetype(i)].program.isEmpty() ? companionProgram()
                                                                   : stages[qsizetype(i)].program,
            stages[qsizetype(i)].arguments);
    }
    processes.front()->write(input);
    processes.front()->closeWriteChannel();
    QList<Run> runs;
    for (auto &p : processes) {
        Run r;
        if (!p->waitForFinished(60000)) {
            p->kill();
            p->waitForFinished();
            r.err = QStringLiteral("did not end");
        } else {
            r.status = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
        }
        r.err += QString::fromUtf8(p->readAllStandardError());
        runs.append(r);
    }
    runs.last().out = processes.back()->readAllStandardOutput();
    return runs;
}

// A sample that cannot be read only leaves a warning in the log; the caller still gets a record,
// not a null pointer, and may dereference it unchecked. The comparison that uses the record is
// then what fails.
std::unique_ptr<TrackRecord> readSample(const QString &path)
{
    auto t = std::make_unique<TrackRecord>();
    QString error;
    if (!readTrackFile(path, *t, &error))
        qWarning() << error;
    return t;
}

// The expected bytes are made by gpxBytes inside the test process, so comparing with them tells
// whether the command line passes the GPX on unchanged. Whether another program understands that
// GPX is what the gpsbabel tests check.
QByteArray gpxOf(const QString &sample)
{
    QByteArray bytes;
    QString reason;
    if (!gpxBytes(*readSample(sample), &bytes, &reason))
        qWarning() << reason;
    return bytes;
}

// The figures info prints after each label, of its first block.
QHash<QString, QString> infoFigures(const QByteArray &out)
{
    // "点の数: 300" becomes the key "点の数" with the value "300". The blank line after the first block
    // ends the loop, and empty output gives an empty hash, because splitting it yields a single
    // empty line.
    QHash<QString, QString> figures;
    for (const QString &line : QString::fromUtf8(out).split(QLatin1Char('\n'))) {
        if (line.isEmpty())
            break;
        // The value is everything after the first ": ", so a value that holds ": " itself stays
        // whole. A line without the separator becomes a key with an empty value.
        figures.insert(
            line.section(QStringLiteral(": "), 0, 0), line.section(QStringLiteral(": "), 1));
    }
    return figures;
}

// The rows of gpsbabel's unicsv output (its header line left out), each its fields.
QList<QStringList> csvRows(const QByteArray &csv)
{
    // Fields are split at every comma with no regard to quotes, which suits the numbers read here.
    // trimmed() takes off a carriage return that would otherwise cling to the last field, and
    // output with no more than a header gives an empty list.
    QList<QStringList> rows;
    const QStringList lines = QString::fromUtf8(csv).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines.mid(1))
        rows.append(line.trimmed().split(QLatin1Char(',')));
    return rows;
}

// name as the program quotes it for a shell: in single quotes where anything in it is special.
QString shellQuoted(const QString &name)
{
    return name.contains(QLatin1Char(' ')) ? QStringLiteral("'%1'").arg(name) : name;
}

// Gives the reason for skipping, or an empty string when gpsbabel is on the PATH. It does not skip
// by itself: QSKIP leaves only the function it stands in, so each test has to call it in its own
// body.
QString missingGpsbabel()
{
    return QStandardPaths::findExecutable(QStringLiteral("gpsbabel")).isEmpty()
        ? QStringLiteral("gpsbabel (Debian's gpsbabel) is the program at the other end")
        : QString();
}

} // namespace

class TestPipelines : public QObject
{
    Q_OBJECT

private slots:
    void toGpsbabel_data();
    void toGpsbabel();
    void standardOutputHoldsOnlyTheTrack_data();
    void standardOutputHoldsOnlyTheTrack();
    void fromStandardInput_data();
    void fromStandardInput();
    void throughGpsbabelAndBack();
    void pageToStandardOutput();
    void standardInputOnATerminal();
    void fileNamedDash();
    void outputNames_data();
    void outputNames();
    void suggestedPipelineMakesTheFile_data();
    void suggestedPipelineMakesTheFile();
    void receiveRefusesAForeignNameBeforeReceiving();
    void foreignInputsGetTheirPipeline_data();
    void foreignInputsGetTheirPipeline();
    void manyFiles_data();
    void manyFiles();
};

void TestPipelines::toGpsbabel_data()
{
    QTest::addColumn<QString>("sample");
    QTest::newRow("a track in degrees") << WALK;
    QTest::newRow("a track in metres") << RIDE;
}

// What gpsbabel reads from the pipe is every point of the track, where the GPX file puts it.
void TestPipelines::toGpsbabel()
{
    QFETCH(QString, sample);
    if (const QString why = missingGpsbabel(); !why.isEmpty())
        QSKIP(qPrintable(why));
    const QList<Run> runs = pipeline({ { QString(), { "convert", sample, "-", "--to", "gpx" } },
        { QStringLiteral("gpsbabel"),
            { "-t", "-i", "gpx", "-f", "-", "-o", "unicsv", "-F", "-" } } });
    QVERIFY2(runs[0].status == 0 && runs[0].err.isEmpty(), qPrintable(runs[0].err));
    QVERIFY2(runs[1].status == 0, qPrintable(runs[1].err));

    // The points as the GPX file gives them, read back by the program's own reader.
    QBuffer gpx;
    gpx.setData(gpxOf(sample));
    QVERIFY(gpx.open(QIODevice::ReadOnly));
    auto expected = std::make_unique<TrackRecord>();
    QString reason;
    QVERIFY2(readGpx(gpx, *expected, &reason), qPrintable(reason));
    const QList<QStringList> rows = csvRows(runs[1].out);
    QCOMPARE(rows.size(), expected->pointCount);
    // A metric track comes back in metres: its points where the GPX puts them are converted.
    const std::vector<GeoPosition> positions = geographicPoints(*expected);
    for (int i = 1; i <= expected->pointCount; ++i) {
        const QStringList &row = rows[i - 1];
        QCOMPARE(row.value(0).toInt(), i);
        // Single precision holds a degree near 36 to about 4e-6.
        QVERIFY2(qAbs(row.value(1).toDouble() - positions[std::size_t(i - 1)].latitude) < 1e-5
                && qAbs(row.value(2).toDouble() - positions[std::size_t(i - 1)].longitude) < 1e-5,
            qPrintable(row.join(QLatin1Char(','))));
    }
}

void TestPipelines::standardOutputHoldsOnlyTheTrack_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("--to gpx") << QStringList { "convert", WALK, "-", "--to", "gpx" } << gpxOf(WALK);
    // Reading a track file and writing it again has to give the very bytes of the sample. A sample
    // replaced by one with another layout of the same numbers would fail here.
    QTest::newRow("--to TRK, in another case")
        << QStringList { "convert", WALK, "-", "--to", "TRK" } << contents(WALK);
    QTest::newRow("no --to: a track file")
        << QStringList { "convert", RIDE, "-" } << contents(RIDE);
    QTest::newRow("standard input to standard output")
        << QStringList { "convert", "-", "-", "--to", "gpx" } << gpxOf(WALK);
}

void TestPipelines::standardOutputHoldsOnlyTheTrack()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);
    const Run r = runCompanion(arguments, { .input = contents(WALK) });
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(r.out, expected);
    QCOMPARE(r.err, QString());
}

// Status 1 goes with input that was read but could not be used, status 2 with a command line
// refused as such. The rows without --from rely on the program telling GPX from a track file by
// its contents.
void TestPipelines::fromStandardInput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err"); // a part of standard error; empty: nothing there
    const QByteArray gpx = gpxOf(WALK);
    QTest::newRow("GPX, --from gpx")
        << QStringList { "info", "-", "--from", "gpx" } << gpx << 0 << QString();
    QTest::newRow("GPX, told by its contents")
        << QStringList { "info", "-" } << gpx << 0 << QString();
    QTest::newRow("a track file") << QStringList { "info", "-" } << contents(WALK) << 0
                                  << QString();
    QTest::newRow("a track file, --from trk")
        << QStringList { "info", "--from", "trk", "-" } << contents(WALK) << 0 << QString();
    QTest::newRow("GPX read as a track file, as asked")
        << QStringList { "info", "-", "--from", "trk" } << gpx << 1
        << QStringLiteral("標準入力を航跡ファイルとして読み出せません。1番目の数値");
    QTest::newRow("nothing") << QStringList { "info", "-" } << QByteArray() << 1
                             << QStringLiteral("標準入力が空です");
    // Well-formed XML that is not GPX: the refusal is expected to speak of GPX, not of a track
    // file.
    QTest::newRow("KML") << QStringList { "info", "-" }
                         << QByteArray("<?xml version=\"1.0\"?>\n<kml "
                                       "xmlns=\"http://www.opengis.net/kml/2.2\"/>\n")
                         << 1 << QStringLiteral("標準入力を GPX として読み出せません。");
    QTest::newRow("a second track of a track file")
        << QStringList { "info", "--track", "2", "-" } << contents(WALK) << 1
        << QStringLiteral("標準入力は航跡ファイルで、航跡は一つだけです（2 本目はありません）");
    QTest::newRow("an unknown --from") << QStringList { "info", "-", "--from", "kml" } << gpx << 2
                                       << QStringLiteral("「--from」には gpx か trk");
    QTest::newRow("standard input twice") << QStringList { "info", "-", "-" } << gpx << 2
                                          << QStringLiteral("標準入力「-」は一度しか読めません");
}

// Read whole, then parsed: the same figures as from the file.
void TestPipelines::fromStandardInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(QString, err);
    const Run r = runCompanion(arguments, { .input = input });
    QCOMPARE(r.status, status);
    if (err.isEmpty())
        QCOMPARE(r.err, QString());
    else
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
    if (status != 0) {
        QCOMPARE(r.out, QByteArray());
        return;
    }
    QHash<QString, QString> figures = infoFigures(r.out);
    QCOMPARE(figures.take(QStringLiteral("ファイル")), QStringLiteral("標準入力"));
    QHash<QString, QString> fromFile = infoFigures(runCompanion({ "info", WALK }).out);
    fromFile.remove(QStringLiteral("ファイル"));
    QCOMPARE(figures.value(QStringLiteral("点の数")), QStringLiteral("300"));
    for (auto it = fromFile.cbegin(); it != fromFile.cend(); ++it)
        QCOMPARE(figures.value(it.key()), it.value());
}

// The program writes GPX into gpsbabel, gpsbabel writes its own GPX into the program: the track
// comes back whole.
void TestPipelines::throughGpsbabelAndBack()
{
    if (const QString why = missingGpsbabel(); !why.isEmpty())
        QSKIP(qPrintable(why));
    // The last stage has neither --from nor --to, so it has to recognise gpsbabel's GPX by its
    // contents and writes a track file, the format used when none is named.
    const QList<Run> runs = pipeline({ { QString(), { "convert", WALK, "-", "--to", "gpx" } },
        { QStringLiteral("gpsbabel"), { "-t", "-i", "gpx", "-f", "-", "-o", "gpx", "-F", "-" } },
        { QString(), { "convert", "-", "-" } } });
    for (const Run &r : runs)
        QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY2(runs[0].err.isEmpty(), qPrintable(runs[0].err));
    auto back = std::make_unique<TrackRecord>();
    QBuffer bytes;
    bytes.setData(runs[2].out);
    QVERIFY(bytes.open(QIODevice::ReadOnly));
    QString reason;
    QVERIFY2(readTrack(bytes, *back, &reason), qPrintable(reason));
    const auto walk = readSample(WALK);
    // Equal counts come first, so that the loop compares points that both records hold. The
    // positions may differ by 1e-5 degrees, as they went through decimal text on the way.
    QCOMPARE(back->pointCount, walk->pointCount);
    for (int i = 1; i <= walk->pointCount; ++i) {
        QVERIFY(qAbs(back->pointX[i] - walk->pointX[i]) < 1e-5);
        QVERIFY(qAbs(back->pointY[i] - walk->pointY[i]) < 1e-5);
    }
}

// "-o -" puts the PDF on standard output, the page the file would hold.
void TestPipelines::pageToStandardOutput()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) reads the page");
    QTemporaryDir dir;
    const Run r = runCompanion(
        { "page", "-", "-o", "-", "--note", "朝の散歩" }, { .input = contents(WALK) });
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY(r.out.startsWith("%PDF-"));
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    QVERIFY(writeFile(pdf, r.out));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") });
    QVERIFY(text.waitForFinished(30000));
    QCOMPARE(text.exitCode(), 0);
    QVERIFY(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("朝の散歩")));
}

// Typed on a terminal, the track ends with Ctrl+D; the user is told so before the wait.
void TestPipelines::standardInputOnATerminal()
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    QVERIFY(master >= 0);
    QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
    const QByteArray terminal = ::ptsname(master);
    // Without echo nothing comes back that the test would have to read.
    termios settings {};
    QVERIFY(::tcgetattr(master, &settings) == 0);
    settings.c_lflag &= ~tcflag_t(ECHO);
    QVERIFY(::tcsetattr(master, TCSANOW, &settings) == 0);
    QProcess p;
    p.setChildProcessModifier([terminal] {
        const int fd = ::open(terminal.constData(), O_RDWR | O_NOCTTY);
        ::dup2(fd, STDIN_FILENO);
        ::close(fd);
    });
    p.setReadChannel(QProcess::StandardError);
    startCompanion(p, { QStringLiteral("info"), QStringLiteral("-") });
    QVERIFY(p.waitForStarted());
    QByteArray err;
    while (!err.contains("Ctrl+D") && p.waitForReadyRead(10000))
        err += p.readAllStandardError();
    QVERIFY2(err.contains("標準入力から航跡を読みます（終わりは Ctrl+D）"), err.constData());
    QCOMPARE(p.state(), QProcess::Running);
    // GPX has no carriage returns for the terminal to turn into line ends.
    // A Ctrl+D at the start of a line ends the input, a second one if the GPX ends without one.
    const QByteArray typed = gpxOf(WALK) + "\x04\x04";
    QCOMPARE(::write(master, typed.constData(), std::size_t(typed.size())), ssize_t(typed.size()));
    QVERIFY(p.waitForFinished(30000));
    ::close(master);
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(p.readAllStandardOutput().contains("点の数: 300\n"));
}

void TestPipelines::fileNamedDash()
{
    QTemporaryDir dir;
    const Run written = runCompanion({ "convert", WALK, "./-" }, { .folder = dir.path() });
    QVERIFY2(written.status == 0, qPrintable(written.err));
    QCOMPARE(written.out, QByteArray());
    QCOMPARE(contents(dir.filePath(QStringLiteral("-"))), contents(WALK));
    const Run read
        = runCompanion({ "info", "./-" }, { .input = "not a track", .folder = dir.path() });
    QVERIFY2(read.status == 0, qPrintable(read.err));
    QVERIFY(read.out.startsWith("ファイル: ./-\n点の数: 300\n"));
}

void TestPipelines::outputNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("written"); // -1 refused, else the TrackFormat written
    QTest::addColumn<QString>("format"); // the format the refusal names
    const int trk = int(TrackFormat::TrackFile), gpx = int(TrackFormat::Gpx);
    // Each pair is the output name and the way the refusal spells its format. The case of the
    // ending must not matter: "walk.Tcx" is refused as TCX. "GeoJSON" shows that the spelling is
    // more than the ending in capitals.
    for (const auto &[name, format] : { std::pair { "walk.kml", "KML" },
             std::pair { "walk.KMZ", "KMZ" }, std::pair { "walk.csv", "CSV" },
             std::pair { "walk.Tcx", "TCX" }, std::pair { "walk.fit", "FIT" },
             std::pair { "walk.igc", "IGC" }, std::pair { "walk.NMEA", "NMEA" },
             std::pair { "walk.json", "JSON" }, std::pair { "walk.geojson", "GeoJSON" } })
        QTest::newRow(name) << QString::fromLatin1(name) << QStringList() << -1
                            << QString::fromLatin1(format);
    QTest::newRow("no ending") << QStringLiteral("walk") << QStringList() << trk << QString();
    QTest::newRow(".trk") << QStringLiteral("walk.trk") << QStringList() << trk << QString();
    QTest::newRow(".txt") << QStringLiteral("walk.txt") << QStringList() << trk << QString();
    // Only the last ending counts: "walk.kml.bak" ends in .bak, which names no known format, and
    // so becomes a track file.
    QTest::newRow("a dot inside") << QStringLiteral("walk.kml.bak") << QStringList() << trk
                                  << QString();
    QTest::newRow(".GPX") << QStringLiteral("walk.GPX") << QStringList() << gpx << QString();
    // An explicit --to outweighs the ending, even one that would be refused by itself.
    QTest::newRow(".kml with --to gpx")
        << QStringLiteral("walk.kml") << QStringList { "--to", "gpx" } << gpx << QString();
    QTest::newRow(".csv with --to trk")
        << QStringLiteral("walk.csv") << QStringList { "--to", "trk" } << trk << QString();
    QTest::newRow(".gpx with --to trk")
        << QStringLiteral("walk.gpx") << QStringList { "--to", "trk" } << trk << QString();
}

void TestPipelines::outputNames()
{
    QFETCH(QString, name);
    QFETCH(QStringList, options);
    QFETCH(int, written);
    QFETCH(QString, format);
    QTemporaryDir dir;
    const Run r
        = runCompanion(QStringList { "convert", WALK, name } + options, { .folder = dir.path() });
    const QString out = dir.filePath(name);
    QCOMPARE(r.out, QByteArray());
    if (written < 0) {
        QCOMPARE(r.status, 2);
        QVERIFY(!QFileInfo::exists(out));
        QVERIFY2(r.err.contains(QStringLiteral("「%1」は名前が %2 の形式を指していますが、書ける"
                                               "形式は GPX 1.1（--to gpx）と航跡ファイル"
                                               "（--to trk）だけです。")
                                    .arg(name, format))
                && r.err.contains(QStringLiteral("qelvo-track convert %1 - --to gpx | gpsbabel "
                                                 "-t -i gpx -f - -o ")
                                      .arg(WALK)),
            qPrintable(r.err));
        return;
    }
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(
        contents(out), TrackFormat(written) == TrackFormat::Gpx ? gpxOf(WALK) : contents(WALK));
}

void TestPipelines::suggestedPipelineMakesTheFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readBack"); // gpsbabel reads the track's points from the file
    // The blank in "my walk.kml" matters: the proposed command works in a shell only if the
    // program quotes the name.
    QTest::newRow("KML") << QStringLiteral("my walk.kml") << true;
    QTest::newRow("CSV") << QStringLiteral("walk.csv") << true;
    QTest::newRow("TCX") << QStringLiteral("walk.tcx") << true;
    QTest::newRow("FIT") << QStringLiteral("walk.fit") << true;
    // IGC and NMEA want the times the logger does not record; GeoJSON gpsbabel only writes.
    QTest::newRow("IGC") << QStringLiteral("walk.igc") << false;
    QTest::newRow("NMEA") << QStringLiteral("walk.nmea") << false;
    QTest::newRow("GeoJSON") << QStringLiteral("walk.geojson") << false;
}

// The command the refusal proposes, run by a shell as the user would paste it, makes the file.
void TestPipelines::suggestedPipelineMakesTheFile()
{
    QFETCH(QString, name);
    QFETCH(bool, readBack);
    if (const QString why = missingGpsbabel(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QTemporaryDir dir;
    QVERIFY(QFile::copy(WALK, dir.filePath(QStringLiteral("walk.trk"))));
    const Run refused = runCompanion({ "convert", "walk.trk", name }, { .folder = dir.path() });
    QCOMPARE(refused.status, 2);
    static const QRegularExpression proposed(
        QStringLiteral("^  (qelvo-track .*)$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = proposed.match(refused.err);
    QVERIFY2(m.hasMatch(), qPrintable(refused.err));
    QString command = m.captured(1);
    command.replace(0, int(qstrlen("qelvo-track")), companionProgram());
    const Run made
        = pipeline({ { QStringLiteral("/bin/sh"), { "-c", command } } }, {}, dir.path()).first();
    QVERIFY2(made.status == 0, qPrintable(command + QLatin1Char('\n') + made.err));
    const QString file = dir.filePath(name);
    QVERIFY2(QFileInfo(file).size() > 0, qPrintable(command));
    if (!readBack)
        return;
    const QString format
        = command.section(QStringLiteral(" -o "), 1).section(QLatin1Char(' '), 0, 0);
    const Run csv = pipeline({ { QStringLiteral("gpsbabel"),
                                 { "-t", "-i", format, "-f", file, "-o", "unicsv", "-F", "-" } } })
                        .first();
    QVERIFY2(csv.status == 0, qPrintable(csv.err));
    QCOMPARE(csvRows(csv.out).size(), 300);
}

// The logger sends a track once: a name that will be refused is refused before it is asked for.
void TestPipelines::receiveRefusesAForeignNameBeforeReceiving()
{
    QTemporaryDir dir;
    const Run r = runCompanion({ "receive", "--port", "/dev/nonexistent-tty", "-o", "walk.KML" },
        { .folder = dir.path() });
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(QStringLiteral("qelvo-track receive --port /dev/nonexistent-tty --to "
                                           "gpx | gpsbabel -t -i gpx -f - -o kml -F walk.KML")),
        qPrintable(r.err));
    QVERIFY2(!r.err.contains(QStringLiteral("開けません")), qPrintable(r.err));
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestPipelines::foreignInputsGetTheirPipeline_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("format"); // gpsbabel's; empty: no pipeline is offered
    QTest::addColumn<QStringList>("command"); // "IN" for the input's name
    QTest::addColumn<QString>("consumer"); // the command the pipeline ends in
    QTest::addColumn<bool>("made"); // gpsbabel writes the file from the walk, to read it back
    const QStringList info { "info", "IN" };
    const QString infoConsumer = QStringLiteral("qelvo-track info - --from gpx");
    QTest::newRow("KML, a name to quote")
        << QStringLiteral("my walk.kml") << QStringLiteral("kml") << info << infoConsumer << true;
    QTest::newRow("CSV") << QStringLiteral("walk.csv") << QStringLiteral("unicsv") << info
                         << infoConsumer << true;
    QTest::newRow("TCX, in capitals")
        << QStringLiteral("walk.TCX") << QStringLiteral("gtrnctr") << info << infoConsumer << true;
    QTest::newRow("FIT") << QStringLiteral("walk.fit") << QStringLiteral("garmin_fit") << info
                         << infoConsumer << true;
    QTest::newRow("IGC") << QStringLiteral("walk.igc") << QStringLiteral("igc") << info
                         << infoConsumer << false;
    QTest::newRow("NMEA") << QStringLiteral("walk.nmea") << QStringLiteral("nmea") << info
                          << infoConsumer << false;
    QTest::newRow("JSON") << QStringLiteral("walk.json") << QStringLiteral("geojson") << info
                          << infoConsumer << false;
    QTest::newRow("GeoJSON") << QStringLiteral("walk.geojson") << QStringLiteral("geojson") << info
                             << infoConsumer << false;
    QTest::newRow("KMZ: gpsbabel does not read it")
        << QStringLiteral("walk.kmz") << QString() << info << QString() << false;
    QTest::newRow("convert, its output and options kept")
        << QStringLiteral("walk.kml") << QStringLiteral("kml")
        << QStringList { "convert", "--track", "1", "IN", "out.trk" }
        << QStringLiteral("qelvo-track convert --track 1 - out.trk --from gpx") << true;
    QTest::newRow("page, its page and note kept")
        << QStringLiteral("walk.kml") << QStringLiteral("kml")
        << QStringList { "page", "IN", "-o", "walk.pdf", "--note", "朝の 散歩" }
        << QStringLiteral("qelvo-track page - --from gpx -o walk.pdf --note '朝の 散歩'") << true;
}

// An input named as another tool's format that cannot be read is told the gpsbabel pipeline
// that reads it, as a refused output is; pasted into a shell, it reads the track.
void TestPipelines::foreignInputsGetTheirPipeline()
{
    QFETCH(QString, name);
    QFETCH(QString, format);
    QFETCH(QStringList, command);
    QFETCH(QString, consumer);
    QFETCH(bool, made);
    if (const QString why = missingGpsbabel(); !why.isEmpty() && made)
        QSKIP(qPrintable(why));
    QTemporaryDir dir;
    const QString gpx = writeFileIn(dir.path(), QStringLiteral("walk.gpx"), gpxOf(WALK));
    const QString file = dir.filePath(name);
    if (made) {
        const Run written = runProgram(
            QStringLiteral("gpsbabel"), { "-t", "-i", "gpx", "-f", gpx, "-o", format, "-F", file });
        QVERIFY2(written.status == 0, qPrintable(written.err));
    } else {
        QVERIFY(writeFile(file, "not a track\n"));
    }
    command.replace(command.indexOf(QStringLiteral("IN")), name);
    const Run refused = runCompanion(command, { .folder = dir.path() });
    QCOMPARE(refused.status, 1);
    QCOMPARE(refused.out, QByteArray());
    if (format.isEmpty()) {
        QVERIFY2(!refused.err.contains(QStringLiteral("gpsbabel")), qPrintable(refused.err));
        return;
    }
    const QString advised = QStringLiteral("gpsbabel -t -i %1 -f %2 -o gpx -F - | %3")
                                .arg(format, shellQuoted(name), consumer);
    QVERIFY2(
        refused.err.contains(QStringLiteral("\n  %1\n").arg(advised)), qPrintable(refused.err));
    if (!made)
        return;
    QString pasted = advised;
    pasted.replace(
        QStringLiteral("| qelvo-track "), QStringLiteral("| %1 ").arg(companionProgram()));
    const Run read
        = pipeline({ { QStringLiteral("/bin/sh"), { "-c", pasted } } }, {}, dir.path()).first();
    QVERIFY2(read.status == 0, qPrintable(pasted + QLatin1Char('\n') + read.err));
    if (command.first() == QLatin1String("info"))
        QVERIFY2(read.out.contains("点の数: 300\n"), read.out.constData());
    else
        QVERIFY(QFileInfo(
                    dir.filePath(command.first() == QLatin1String("page") ? "walk.pdf" : "out.trk"))
                    .size()
            > 0);
}

void TestPipelines::manyFiles_data()
{
    // Run in a folder holding walk.trk, ride.trk, other/walk.gpx (the walk as GPX), bad.trk
    // (no track) and the empty folder out.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("before"); // files made first, as "path=contents"
    QTest::addColumn<int>("status");
    // "path=walk", "path=ride", "path=walk from GPX" (the sample's track in the path's format) or
    // "path=contents"
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QString>("err"); // a part of standard error; empty: nothing there
    const QStringList none;
    QTest::newRow("two into a folder")
        << QStringList { "convert", "--to", "gpx", "-d", "out", "walk.trk", "ride.trk" } << none
        << 0 << QStringList { "out/walk.gpx=walk", "out/ride.gpx=ride" } << none << QString();
    // Both the folder and the ending of the input are dropped: "other/walk.gpx" becomes
    // "out/walk.trk".
    QTest::newRow("one into a folder, its last ending replaced")
        << QStringList { "convert", "--to", "trk", "-d", "out/", "other/walk.gpx" } << none << 0
        << QStringList { "out/walk.trk=walk from GPX" } << none << QString();
    QTest::newRow("without --to")
        << QStringList { "convert", "-d", "out", "walk.trk", "ride.trk" } << none << 2 << none
        << QStringList { "out/walk.trk", "out/ride.trk", "out/walk.gpx" }
        << QStringLiteral("-d で書くときは、出力の形式を --to gpx か --to trk で指定してください");
    // Without -d the last name is not taken for a folder, even though "out" is one; the command is
    // refused with nothing written.
    QTest::newRow("without -d")
        << QStringList { "convert", "--to", "gpx", "walk.trk", "ride.trk", "out" } << none << 2
        << none << QStringList { "out/walk.gpx", "ride.trk.gpx" }
        << QStringLiteral("入力が複数のときは、出力の形式を --to で、出力のフォルダーを -d で");
    // One input left out makes the status 1, yet the ride after it is still converted and the old
    // file keeps its contents.
    QTest::newRow("an existing file is kept without --force")
        << QStringList { "convert", "--to", "gpx", "-d", "out", "walk.trk", "ride.trk" }
        << QStringList { "out/walk.gpx=old" } << 1
        << QStringList { "out/walk.gpx=old", "out/ride.gpx=ride" } << none
        << QStringLiteral("「out/walk.gpx」はすでにあるので、「walk.trk」を変換しません");
    QTest::newRow("an existing file is replaced with --force")
        << QStringList { "convert", "--force", "--to", "gpx", "-d", "out", "walk.trk" }
        << QStringList { "out/walk.gpx=old" } << 0 << QStringList { "out/walk.gpx=walk" } << none
        << QString();
    QTest::newRow("the same name twice: the second is refused")
        << QStringList { "convert", "--to", "gpx", "-d", "out", "walk.trk", "other/walk.gpx",
               "ride.trk" }
        << none << 1 << QStringList { "out/walk.gpx=walk", "out/ride.gpx=ride" } << none
        << QStringLiteral("「other/walk.gpx」は「walk.trk」と同じ名前の「out/walk.gpx」になるので");
    // --force lets the run replace files from before, not its own output. The first input to claim
    // a name keeps it, so out/walk.trk has to hold the track that came from the GPX file.
    QTest::newRow("the same name twice, also with --force")
        << QStringList { "convert", "--force", "--to", "trk", "-d", "out", "other/walk.gpx",
               "walk.trk" }
        << none << 1 << QStringList { "out/walk.trk=walk from GPX" } << none
        << QStringLiteral("「walk.trk」は「other/walk.gpx」と同じ名前");
    QTest::newRow("a failure does not stop the rest")
        << QStringList { "convert", "--to", "gpx", "-d", "out", "bad.trk", "missing.trk",
               "ride.trk" }
        << none << 1 << QStringList { "out/ride.gpx=ride" }
        << QStringList { "out/bad.gpx", "out/missing.gpx" }
        << QStringLiteral("ファイル「missing.trk」がありません");
    QTest::newRow("no such folder")
        << QStringList { "convert", "--to", "gpx", "-d", "nowhere", "walk.trk" } << none << 1
        << none << QStringList { "nowhere" } << QStringLiteral("フォルダー「nowhere」がありません");
    // Standard input has no name from which an output name could be made, so it is refused with
    // -d.
    QTest::newRow("standard input into a folder")
        << QStringList { "convert", "--to", "gpx", "-d", "out", "-" } << none << 2 << none
        << QStringList { "out/-.gpx", "out/.gpx" } << QStringLiteral("標準入力「-」は読めません");
    QTest::newRow("one input, one output: replaced as before")
        << QStringList { "convert", "walk.trk", "out/old.gpx" } << QStringList { "out/old.gpx=old" }
        << 0 << QStringList { "out/old.gpx=walk" } << none << QString();
}

void TestPipelines::manyFiles()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, before);
    QFETCH(int, status);
    QFETCH(QStringList, files);
    QFETCH(QStringList, absent);
    QFETCH(QString, err);
    QTemporaryDir dir;
    const QHash<QString, QString> samples { { QStringLiteral("walk"), WALK },
        { QStringLiteral("ride"), RIDE }, { QStringLiteral("walk from GPX"), WALK } };
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("out"))
        && QDir(dir.path()).mkpath(QStringLiteral("other")));
    QVERIFY(QFile::copy(WALK, dir.filePath(QStringLiteral("walk.trk")))
        && QFile::copy(RIDE, dir.filePath(QStringLiteral("ride.trk")))
        && writeFile(dir.filePath(QStringLiteral("other/walk.gpx")), gpxOf(WALK))
        && writeFile(dir.filePath(QStringLiteral("bad.trk")), "no track\r\n"));
    for (const QString &file : before)
        QVERIFY(writeFile(dir.filePath(file.section(QLatin1Char('='), 0, 0)),
            file.section(QLatin1Char('='), 1).toUtf8()));

    const Run r = runCompanion(arguments, { .folder = dir.path() });
    QCOMPARE(r.status, status);
    QCOMPARE(r.out, QByteArray());
    if (err.isEmpty())
        QCOMPARE(r.err, QString());
    else
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
    for (const QString &file : files) {
        const QString path = dir.filePath(file.section(QLatin1Char('='), 0, 0));
        const QString what = file.section(QLatin1Char('='), 1);
        QByteArray expected = what.toUtf8();
        if (samples.contains(what)) {
            auto track = readSample(samples[what]);
            QString reason;
            QVERIFY(trackBytes(*track, formatForName(path), &expected, &reason));
        }
        QVERIFY2(contents(path) == expected, qPrintable(file));
    }
    for (const QString &file : absent)
        QVERIFY2(!QFileInfo::exists(dir.filePath(file)), qPrintable(file));
}

// Supplies main(), which runs the tests. The moc file has to be included below because a class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestPipelines)
#include "tst_pipelines.moc"
