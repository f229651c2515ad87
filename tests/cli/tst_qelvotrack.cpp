// The companion as a user runs it: the real binary, with no display in its environment.

#include "../link/fakeloggerrun.h"
#include "../support/testlocale.h"
#include "../support/trackcompare.h"
#include "designfonts.h"
#include "gpxfile.h"
#include "japaneseapplication.h"
#include "progressline.h"
#include "reportpdf.h"
#include "screenplot.h"
#include "trackfile.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

const QString SAMPLES = QStringLiteral(QELVO_SOURCE_DIR "/examples/");
const QString SYSTEM_PYTHON = QStringLiteral("/usr/bin/python3");

struct Run
{
    int status = -1;
    QByteArray out;
    QString err;
};

Run qelvoTrack(const QStringList &arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        env.remove(QLatin1String(name));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QELVO_BINARY_DIR "/cli/qelvo-track"), arguments);
    p.closeWriteChannel();
    Run r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("did not end");
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::unique_ptr<TrackRecord> readSample(const QString &name)
{
    auto t = std::make_unique<TrackRecord>();
    QString error;
    if (!readTrackFile(SAMPLES + name, *t, &error))
        qWarning() << error;
    return t;
}

// The numbers that info prints after each label.
QHash<QString, double> infoFigures(const QByteArray &out)
{
    QHash<QString, double> figures;
    static const QRegularExpression line(
        QStringLiteral("^([^:]+): (-?[0-9.]+)"), QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(QString::fromUtf8(out)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        figures.insert(m.captured(1), m.captured(2).toDouble());
    }
    return figures;
}

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("pdftotext failed");
    // The header's date and time are those of the moment each page was made.
    static const QRegularExpression dateTime(
        QStringLiteral("\\d+ 年 +\\d+ 月 +\\d+ 日 +\\d+ : +\\d+"));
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
    static const QRegularExpression subset(QStringLiteral("^[A-Z]{6}\\+"));
    for (const QString &line : lines.mid(2)) {
        if (!line.isEmpty())
            fonts.append(line.section(QLatin1Char(' '), 0, 0).remove(subset));
    }
    fonts.sort();
    fonts.removeDuplicates();
    return fonts;
}

} // namespace

class TestQelvoTrack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void help_data();
    void help();
    void refusals_data();
    void refusals();
    void convertBothWays();
    void infoMatchesPyproj_data();
    void infoMatchesPyproj();
    void pageIsTheWindowsPage_data();
    void pageIsTheWindowsPage();
    void receiveToStandardOutput();
    void receiveToGpx();
    void unsavableReceiveGoesToStandardOutput();
    void failedReceiveWritesNothing();
    void failedReceiveKeepsPartialOnlyWhenAsked_data();
    void failedReceiveKeepsPartialOnlyWhenAsked();
    void progressBarOnATerminal();
    void interruptCancelsTheWait();
    void progressTexts_data();
    void progressTexts();
};

void TestQelvoTrack::initTestCase()
{
    if (const QString problem = missingLocale(); !problem.isEmpty())
        QSKIP(qPrintable(problem));
    // The window's page below is painted in what the window program sets up at its start.
    QVERIFY(makeApplicationJapanese());
}

void TestQelvoTrack::help_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("usage");
    QTest::newRow("program") << QStringList { "--help" } << QStringLiteral("qelvo-track コマンド");
    for (const char *command : { "receive", "convert", "info", "page" }) {
        QTest::addRow("%s --help", command)
            << QStringList { command, "--help" } << QStringLiteral("qelvo-track %1").arg(command);
        QTest::addRow("%s -h", command)
            << QStringList { command, "-h" } << QStringLiteral("qelvo-track %1").arg(command);
    }
}

void TestQelvoTrack::help()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, usage);
    const Run r = qelvoTrack(arguments);
    QCOMPARE(r.status, 0);
    QVERIFY2(
        QString::fromUtf8(r.out).startsWith(QStringLiteral("使い方: ") + usage), r.out.constData());
    QCOMPARE(r.err, QString());
}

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
    QTest::newRow("info with two names")
        << QStringList { "info", walk, "more" } << 2 << QStringLiteral("余分な引数「more」");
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
}

void TestQelvoTrack::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    const Run r = qelvoTrack(arguments);
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(r.out, QByteArray());
}

void TestQelvoTrack::convertBothWays()
{
    QTemporaryDir dir;
    const QString gpx = dir.filePath(QStringLiteral("walk.GPX"));
    const QString back = dir.filePath(QStringLiteral("walk.trk"));
    auto walk = readSample(QStringLiteral("walk-degrees.trk"));
    QCOMPARE(qelvoTrack({ "convert", SAMPLES + "walk-degrees.trk", gpx }).status, 0);
    QByteArray expected;
    QString reason;
    QVERIFY(gpxBytes(*walk, &expected, &reason));
    QCOMPARE(contents(gpx), expected);

    // Back to a track file: the same bytes but the auxiliary code, which GPX does not hold.
    const Run r = qelvoTrack({ "convert", gpx, back });
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, QString());
    walk->auxCode = 0;
    QVERIFY(trackFileBytes(*walk, &expected, &reason));
    QCOMPARE(contents(back), expected);

    // A bad GPX is refused with its line, and nothing is written.
    const QString bad = dir.filePath(QStringLiteral("bad.gpx"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
            "<wpt lat=\"95\" lon=\"1\"/></gpx>\n");
    f.close();
    const Run refused = qelvoTrack({ "convert", bad, dir.filePath(QStringLiteral("never.trk")) });
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("bad.gpx」を GPX として読み出せません。3行目")),
        qPrintable(refused.err));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("never.trk"))));
}

void TestQelvoTrack::infoMatchesPyproj_data()
{
    QTest::addColumn<QString>("sample");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("mode");
    QTest::newRow("degrees") << QStringLiteral("walk-degrees.trk") << 300 << 10 << 0;
    QTest::newRow("metres") << QStringLiteral("ride-metres.trk") << 400 << 2 << 1;
}

void TestQelvoTrack::infoMatchesPyproj()
{
    QFETCH(QString, sample);
    QFETCH(int, points);
    QFETCH(int, interval);
    QFETCH(int, mode);
    const Run r = qelvoTrack({ "info", SAMPLES + sample });
    QCOMPARE(r.status, 0);
    const QHash<QString, double> figures = infoFigures(r.out);
    QCOMPARE(figures.value(QStringLiteral("点の数")), double(points));
    QCOMPARE(figures.value(QStringLiteral("サンプリング間隔")), double(interval));
    QCOMPARE(figures.value(QStringLiteral("座標モード")), double(mode));
    QCOMPARE(figures.value(QStringLiteral("所要時間")), double((points - 1) * interval));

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
    python.start(
        SYSTEM_PYTHON, { QStringLiteral("-c"), QString::fromUtf8(script), SAMPLES + sample });
    QVERIFY(python.waitForFinished(60000));
    QCOMPARE(python.exitCode(), 0);
    const QList<QByteArray> expected = python.readAllStandardOutput().trimmed().split(' ');
    QCOMPARE(expected.size(), 3);
    const char *labels[] = { "東西の広がり", "南北の広がり", "長さ（WGS84 楕円体上）" };
    for (int k = 0; k < 3; ++k) {
        const double got = figures.value(QString::fromUtf8(labels[k]), -1);
        // info prints tenths of a metre.
        QVERIFY2(std::fabs(got - expected[k].toDouble()) <= 0.05 + 1e-3,
            qPrintable(QStringLiteral("%1: %2 against %3")
                           .arg(QString::fromUtf8(labels[k]))
                           .arg(got)
                           .arg(QString::fromLatin1(expected[k]))));
    }
    QVERIFY(figures.value(QString::fromUtf8(labels[2])) > 1000);
}

void TestQelvoTrack::pageIsTheWindowsPage_data()
{
    QTest::addColumn<QString>("sample");
    QTest::newRow("metres") << QStringLiteral("ride-metres.trk");
    QTest::newRow("degrees") << QStringLiteral("walk-degrees.trk");
}

void TestQelvoTrack::pageIsTheWindowsPage()
{
    QFETCH(QString, sample);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    const Run r
        = qelvoTrack({ "page", SAMPLES + sample, "-o", pdf, "--note", QStringLiteral("朝の走行") });
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY(!QFile::exists(pdf + QStringLiteral(".tmp")));

    // The page the window prints for the same track, file name, note and its plot's scale at
    // the window's starting size (13000 twips square).
    auto track = readSample(sample);
    ReportTexts texts { sample, QStringLiteral("朝の走行"), QString(), QDateTime::currentDateTime(),
        {} };
    const SurfacePlacement surface = placePlotSurface(13000, 13000);
    QImage image(plotImageSize(surface.width, surface.height), QImage::Format_RGB32);
    texts.scaleText = drawPlot(image, *track, surface.width, surface.height, texts.fileName).scale;
    QVERIFY(!texts.scaleText.trimmed().isEmpty());
    const QString windows = dir.filePath(QStringLiteral("window.pdf"));
    QCOMPARE(printReportToPdf(windows, *track, texts), QString());

    const QString page = pdfText(pdf);
    QVERIFY2(page.contains(sample) && page.contains(QStringLiteral("朝の走行"))
            && page.contains(texts.scaleText.trimmed()),
        qPrintable(page));
    QCOMPARE(page, pdfText(windows));
    // In the same faces, the design's, whatever the locale.
    QCOMPARE(pdfFonts(pdf), pdfFonts(windows));
    QCOMPARE(pdfFonts(pdf), QStringList { DESIGN_UI_FAMILY });
}

void TestQelvoTrack::receiveToStandardOutput()
{
    FakeLoggerRun logger;
    // Paced as the wire, so the progress lines have a rate to show.
    const QString device
        = logger.start({ "--pause", "0", "--track", SAMPLES + QStringLiteral("walk-degrees.trk") });
    QVERIFY(!device.isEmpty());
    const Run r = qelvoTrack({ "receive", "--port", device });
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY(logger.finish());
    QCOMPARE(r.out, contents(SAMPLES + QStringLiteral("walk-degrees.trk")));
    // Standard error is no terminal here: plain lines, the last with every point.
    QVERIFY2(r.err.contains(QStringLiteral("**** Data recieve ****\n")), qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("\n受信 300/300 点  ")), qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("受信完了: 300 点")), qPrintable(r.err));
    QVERIFY(!r.err.contains(QLatin1Char('\r')));
    QCOMPARE(r.err.count(QStringLiteral("300/300")), 1);
}

void TestQelvoTrack::receiveToGpx()
{
    QTemporaryDir dir;
    FakeLoggerRun logger;
    const QString device
        = logger.start({ "--lockstep", "--track", SAMPLES + QStringLiteral("ride-metres.trk") });
    QVERIFY(!device.isEmpty());
    const QString out = dir.filePath(QStringLiteral("ride.gpx"));
    const Run r = qelvoTrack({ "receive", "--port", device, "-o", out });
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY(logger.finish());
    QCOMPARE(r.out, QByteArray());
    QByteArray expected;
    QString reason;
    QVERIFY(gpxBytes(*readSample(QStringLiteral("ride-metres.trk")), &expected, &reason));
    QCOMPARE(contents(out), expected);
}

// The transfer cannot be had again: a track that its file cannot take is not lost.
void TestQelvoTrack::unsavableReceiveGoesToStandardOutput()
{
    FakeLoggerRun logger;
    const QString device
        = logger.start({ "--lockstep", "--track", SAMPLES + QStringLiteral("walk-degrees.trk") });
    QVERIFY(!device.isEmpty());
    const Run r = qelvoTrack({ "receive", "--port", device, "-o", "/nonexistent/walk.gpx" });
    QVERIFY(logger.finish());
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(QStringLiteral("「/nonexistent/walk.gpx」に保存できません")),
        qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("航跡ファイルとして標準出力に書きました")),
        qPrintable(r.err));
    QCOMPARE(r.out, contents(SAMPLES + QStringLiteral("walk-degrees.trk")));
}

void TestQelvoTrack::failedReceiveWritesNothing()
{
    QTemporaryDir dir;
    FakeLoggerRun logger;
    const QString device
        = logger.start({ "--lockstep", "--generate", "50", "--hangup-after", "40" });
    QVERIFY(!device.isEmpty());
    const QString out = dir.filePath(QStringLiteral("never.trk"));
    const Run r = qelvoTrack({ "receive", "--port", device, "-o", out });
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
    TrackRecord whole;
    {
        FakeLoggerRun logger;
        const QString device = logger.start(generated);
        QVERIFY(!device.isEmpty());
        const Run r = qelvoTrack({ "receive", "--port", device });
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
    const Run r = qelvoTrack(arguments);
    logger.finish();
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(QStringLiteral("接続が切れました")), qPrintable(r.err));
    if (!keep) {
        QVERIFY2(
            r.err.contains(QStringLiteral("受信できた 11 点は書いていません")), qPrintable(r.err));
        QVERIFY(!QFile::exists(out));
        return;
    }
    QVERIFY2(
        r.err.contains(QStringLiteral("受信できた点 11 / 50 点を書きます。")), qPrintable(r.err));
    TrackRecord kept;
    QString error;
    QVERIFY2(readTrackFile(out, kept, &error), qPrintable(error));
    TrackRecord expected = whole;
    expected.pointCount = 11;
    for (int i = 12; i <= 50; ++i)
        expected.pointX[i] = expected.pointY[i] = expected.pointZ[i] = 0.0f;
    const QString difference = trackDifference(kept, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestQelvoTrack::progressBarOnATerminal()
{
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        QSKIP("script (util-linux) gives the program a terminal");
    QTemporaryDir dir;
    FakeLoggerRun logger;
    const QString device
        = logger.start({ "--lockstep", "--track", SAMPLES + QStringLiteral("walk-degrees.trk") });
    QVERIFY(!device.isEmpty());
    const QString out = dir.filePath(QStringLiteral("walk.trk"));
    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    script.setProcessEnvironment(env);
    script.start(QStringLiteral("script"),
        { QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-c"),
            QStringLiteral(QELVO_BINARY_DIR "/cli/qelvo-track receive --port %1 -o %2")
                .arg(device, out),
            QStringLiteral("/dev/null") });
    QVERIFY(script.waitForFinished(60000));
    QVERIFY(logger.finish());
    const QString terminal = QString::fromUtf8(script.readAllStandardOutput());
    QCOMPARE(script.exitCode(), 0);
    // The bar is redrawn in place and ends full, on a line of its own.
    QVERIFY2(terminal.contains(QStringLiteral("\r[##############################]  300/300 点")),
        qPrintable(terminal));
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
    p.setReadChannel(QProcess::StandardError);
    p.start(QStringLiteral(QELVO_BINARY_DIR "/cli/qelvo-track"),
        { QStringLiteral("receive"), QStringLiteral("--port"), device });
    QVERIFY(p.waitForStarted(10000));
    QByteArray err;
    while (!err.contains("受信を待っています") && p.waitForReadyRead(10000))
        err += p.readAllStandardError();
    QVERIFY2(err.contains("受信を待っています"), err.constData());
    p.terminate();
    QVERIFY(p.waitForFinished(10000));
    err += p.readAllStandardError();
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    QVERIFY2(err.contains("受信を中止しました"), err.constData());
    QCOMPARE(p.readAllStandardOutput(), QByteArray());
}

void TestQelvoTrack::progressTexts_data()
{
    QTest::addColumn<int>("received");
    QTest::addColumn<int>("expected");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("line");
    const QString dot = QString(QChar(0x00B7));
    QTest::newRow("header only") << 0 << 400 << 0.0
                                 << QStringLiteral("[%1]  0/400 点").arg(dot.repeated(10))
                                 << QStringLiteral("受信 0/400 点");
    QTest::newRow("under way")
        << 120 << 400 << 8.0
        << QStringLiteral("[###%1]  120/400 点  15.0 点/秒  残り 0:19").arg(dot.repeated(7))
        << QStringLiteral("受信 120/400 点  15.0 点/秒  残り 0:19");
    QTest::newRow("slow and long")
        << 1 << 3000 << 2.0
        << QStringLiteral("[%1]  1/3000 点  0.5 点/秒  残り 1:39:58").arg(dot.repeated(10))
        << QStringLiteral("受信 1/3000 点  0.5 点/秒  残り 1:39:58");
    QTest::newRow("done") << 400 << 400 << 20.0
                          << QStringLiteral("[##########]  400/400 点  20.0 点/秒  残り 0:00")
                          << QStringLiteral("受信 400/400 点  20.0 点/秒  残り 0:00");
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
    const TransferProgress p { received, expected, seconds };
    QCOMPARE(progressBar(p, 10), bar);
    QCOMPARE(progressLine(p), line);
}

QTEST_MAIN(TestQelvoTrack)
#include "tst_qelvotrack.moc"
