// What the companion takes from outside, through the real qelvo-track: it never writes over one of
// its own inputs (a conversion's or a page's), nor two outputs into one file, nor a second input
// named as if it were the output; it reads names that are not UTF-8 by their bytes.

#include "bytenames.h"
#include "filecontents.h"
#include "programrun.h"
#include "standardinput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

const QString SAMPLES = QStringLiteral(QELVO_SOURCE_DIR "/examples/");
const QString WALK = SAMPLES + QStringLiteral("walk-degrees.trk"); // 300 points
const QString RIDE = SAMPLES + QStringLiteral("ride-metres.trk"); // 400 points

// A track of GPX points at the times given.
QByteArray timedGpx(const QStringList &times)
{
    QByteArray gpx = "<?xml version=\"1.0\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" "
                     "version=\"1.1\"><trk><trkseg>\n";
    for (qsizetype i = 0; i < times.size(); ++i)
        gpx += QStringLiteral("<trkpt lat=\"35.%1\" lon=\"139.0\"><time>%2</time></trkpt>\n")
                   .arg(i + 10)
                   .arg(times[i])
                   .toUtf8();
    return gpx + "</trkseg></trk></gpx>\n";
}

// The ride as GPX, as the companion writes it.
QByteArray rideGpx()
{
    const ProgramRun run = runCompanion({ QStringLiteral("convert"), RIDE, QStringLiteral("-"),
        QStringLiteral("--to"), QStringLiteral("gpx") });
    return run.status == 0 ? run.out : QByteArray("<no GPX of the ride>");
}

} // namespace

class TestCompanionInputs : public QObject
{
    Q_OBJECT

private slots:
    void convertNeverWritesOverAnInput_data();
    void convertNeverWritesOverAnInput();
    void outputThatIsTheInputIsRefused_data();
    void outputThatIsTheInputIsRefused();
    void twoOutputsThroughALinkAreOneFile();
    void twoNamesWithToKeepTheSecond_data();
    void twoNamesWithToKeepTheSecond();
    void namesThatAreNotUtf8_data();
    void namesThatAreNotUtf8();
    void toldOnTheWay_data();
    void toldOnTheWay();
    void standardInputWithoutEnd_data();
    void standardInputWithoutEnd();
    void standardInputUpToTheLimit_data();
    void standardInputUpToTheLimit();
};

// Each row lays out the folder (a name, then its contents or "-> target" for a link) and the
// arguments after "convert --to gpx --force"; the file named last must keep what it held.
void TestCompanionInputs::convertNeverWritesOverAnInput_data()
{
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("kept");

    QTest::newRow("the output of one input is a later input")
        << QStringList { QStringLiteral("x.trk"), WALK, QStringLiteral("d/x.gpx"), RIDE }
        << QStringList { QStringLiteral("-d"), QStringLiteral("d"), QStringLiteral("x.trk"),
               QStringLiteral("d/x.gpx") }
        << QStringLiteral("d/x.gpx");
    QTest::newRow("the output is an input through a link")
        << QStringList { QStringLiteral("x.trk"), WALK, QStringLiteral("ride.gpx"), RIDE,
               QStringLiteral("d/x.gpx"), QStringLiteral("-> ../ride.gpx") }
        << QStringList { QStringLiteral("-d"), QStringLiteral("d"), QStringLiteral("ride.gpx"),
               QStringLiteral("x.trk") }
        << QStringLiteral("ride.gpx");
    QTest::newRow("an input is its own output")
        << QStringList { QStringLiteral("d/x.gpx"), RIDE }
        << QStringList { QStringLiteral("-d"), QStringLiteral("./d/"), QStringLiteral("d/x.gpx") }
        << QStringLiteral("d/x.gpx");
}

void TestCompanionInputs::convertNeverWritesOverAnInput()
{
    QFETCH(QStringList, layout);
    QFETCH(QStringList, arguments);
    QFETCH(QString, kept);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("d")));
    const QByteArray gpx = rideGpx();
    for (qsizetype i = 0; i < layout.size(); i += 2) {
        const QString path = dir.filePath(layout[i]);
        if (layout[i + 1].startsWith(QLatin1String("-> ")))
            QVERIFY(QFile::link(layout[i + 1].mid(3), path));
        else
            QVERIFY(writeFile(
                path, layout[i].endsWith(QLatin1String(".gpx")) ? gpx : contents(layout[i + 1])));
    }
    const QByteArray before = contents(dir.filePath(kept));

    const ProgramRun run
        = runCompanion(QStringList { QStringLiteral("convert"), QStringLiteral("--to"),
                           QStringLiteral("gpx"), QStringLiteral("--force") }
                + arguments,
            { .folder = dir.path() });
    QCOMPARE(contents(dir.filePath(kept)), before);
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(QStringLiteral("入力の")), qPrintable(run.err));
}

// One input and one output that reach the same file: by a name with "./", through a symbolic link
// or a hard link. convert and page both refuse with status 2, and the track stays as it was.
void TestCompanionInputs::outputThatIsTheInputIsRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("output"); // the second name of walk.trk
    QTest::addColumn<QString>("kind"); // how it reaches walk.trk: name, symbolic, hard

    for (const QString &command : { QStringLiteral("convert"), QStringLiteral("page") }) {
        QTest::addRow("%s, ./ more", qPrintable(command))
            << command << QStringLiteral("./walk.trk") << QStringLiteral("name");
        QTest::addRow("%s, a symbolic link", qPrintable(command))
            << command << QStringLiteral("link.trk") << QStringLiteral("symbolic");
        QTest::addRow("%s, a hard link", qPrintable(command))
            << command << QStringLiteral("hard.trk") << QStringLiteral("hard");
    }
}

void TestCompanionInputs::outputThatIsTheInputIsRefused()
{
    QFETCH(QString, command);
    QFETCH(QString, output);
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString walk = writeFileIn(dir.path(), QStringLiteral("walk.trk"), contents(WALK));
    if (kind == QLatin1String("symbolic"))
        QVERIFY(QFile::link(QStringLiteral("walk.trk"), dir.filePath(output)));
    else if (kind == QLatin1String("hard"))
        QCOMPARE(::link(QFile::encodeName(walk).constData(),
                     QFile::encodeName(dir.filePath(output)).constData()),
            0);
    const QStringList arguments = command == QLatin1String("page")
        ? QStringList { command, QStringLiteral("walk.trk"), QStringLiteral("-o"), output }
        : QStringList { command, QStringLiteral("walk.trk"), output };

    const ProgramRun run = runCompanion(arguments, { .folder = dir.path() });
    QCOMPARE(run.status, 2);
    QVERIFY2(
        run.err.contains(
            QStringLiteral("出力の「%1」は入力の「walk.trk」と同じファイルです。").arg(output)),
        qPrintable(run.err));
    QCOMPARE(contents(walk), contents(WALK));
    QCOMPARE(QFileInfo(dir.filePath(output)).isSymLink(), kind == QLatin1String("symbolic"));
}

void TestCompanionInputs::twoOutputsThroughALinkAreOneFile()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("d2")));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("d2/b.gpx")), "old\n"));
    QVERIFY(QFile::link(QStringLiteral("b.gpx"), dir.filePath(QStringLiteral("d2/a.gpx"))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("a.trk")), contents(WALK)));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("b.trk")), contents(RIDE)));

    const ProgramRun run
        = runCompanion({ QStringLiteral("convert"), QStringLiteral("--to"), QStringLiteral("gpx"),
                           QStringLiteral("--force"), QStringLiteral("-d"), QStringLiteral("d2"),
                           QStringLiteral("a.trk"), QStringLiteral("b.trk") },
            { .folder = dir.path() });
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(QStringLiteral("「b.trk」の出力「d2/b.gpx」は、「a.trk」の出力"
                                             "「d2/a.gpx」と同じファイル")),
        qPrintable(run.err));
    // The first input's conversion is what the file holds; the link stays a link.
    const ProgramRun walk = runCompanion({ QStringLiteral("convert"), WALK, QStringLiteral("-"),
        QStringLiteral("--to"), QStringLiteral("gpx") });
    QCOMPARE(contents(dir.filePath(QStringLiteral("d2/b.gpx"))), walk.out);
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("d2/a.gpx"))).isSymLink());
}

void TestCompanionInputs::twoNamesWithToKeepTheSecond_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("gpxOut"); // the second file holds GPX, not a track file
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("status");

    QTest::newRow("a track file, --to gpx") << QStringLiteral("gpx") << false << false << 2;
    QTest::newRow("GPX, --to trk") << QStringLiteral("trk") << true << false << 2;
    QTest::newRow("a track file, --to gpx --force") << QStringLiteral("gpx") << false << true << 0;
    QTest::newRow("GPX, --to gpx: the same format") << QStringLiteral("gpx") << true << false << 0;
}

void TestCompanionInputs::twoNamesWithToKeepTheSecond()
{
    QFETCH(QString, to);
    QFETCH(bool, gpxOut);
    QFETCH(bool, force);
    QFETCH(int, status);
    QTemporaryDir dir;
    const QString a = writeFileIn(dir.path(), QStringLiteral("a.trk"), contents(WALK));
    const QByteArray second = gpxOut ? rideGpx() : contents(RIDE);
    const QString b = writeFileIn(dir.path(), QStringLiteral("b.trk"), second);
    QStringList arguments { QStringLiteral("convert"), QStringLiteral("--to"), to, a, b };
    if (force)
        arguments.append(QStringLiteral("--force"));

    const ProgramRun run = runCompanion(arguments);
    QCOMPARE(run.status, status);
    if (status == 2) {
        QVERIFY2(run.err.contains(QStringLiteral("-d で書き出すフォルダーを指定してください")),
            qPrintable(run.err));
        QCOMPARE(contents(b), second);
    } else {
        QVERIFY(contents(b) != second);
    }
}

// A name of bytes that are not UTF-8, given on the command line as the shell gives it: info reads
// the file, convert writes it, convert -d writes the output under the same bytes; messages show
// the bytes as escapes.
void TestCompanionInputs::namesThatAreNotUtf8_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");

    QTest::newRow("bytes of no encoding")
        << QByteArray("\xFF\xFE.trk") << QStringLiteral("\\xFF\\xFE.trk");
    QTest::newRow("Shift_JIS") << SHIFT_JIS_WALK << QStringLiteral("\\x8EU\\x95\\xE0.trk");
}

void TestCompanionInputs::namesThatAreNotUtf8()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    const auto cleanUp = qScopeGuard([&] { removeTree(dir.path()); });
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("bad")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("out")));
    QVERIFY(writeFileNamedBytes(dir.filePath(QStringLiteral("bad")), name, contents(WALK)));
    // The shell puts the file's name, as its bytes, after the arguments given.
    const RunOptions shell { .folder = dir.path(),
        .through = { QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral("exec \"$0\" \"$@\" bad/*") } };

    const ProgramRun info = runCompanion({ QStringLiteral("info") }, shell);
    QCOMPARE(info.status, 0);
    QVERIFY2(info.out.contains(("ファイル: bad/" + shown + "\n点の数: 300\n").toUtf8()),
        info.out.constData());

    const ProgramRun one = runCompanion({ QStringLiteral("convert") },
        { .folder = dir.path(),
            .through = { QStringLiteral("sh"), QStringLiteral("-c"),
                QStringLiteral("exec \"$0\" \"$@\" bad/* one.gpx") } });
    QCOMPARE(one.status, 0);
    QVERIFY(contents(dir.filePath(QStringLiteral("one.gpx"))).contains("<trkpt"));

    const ProgramRun many
        = runCompanion({ QStringLiteral("convert"), QStringLiteral("--to"), QStringLiteral("gpx"),
                           QStringLiteral("-d"), QStringLiteral("out") },
            shell);
    QCOMPARE(many.status, 0);
    const QByteArray gpxName = name.chopped(4) + ".gpx";
    QCOMPARE(entryBytes(dir.filePath(QStringLiteral("out"))), QList<QByteArray> { gpxName });
    QVERIFY(contentsNamedBytes(dir.filePath(QStringLiteral("out")), gpxName).contains("<trkpt"));

    // Read back through its own name, and a message that names it shows the escapes.
    const ProgramRun back
        = runCompanion({ QStringLiteral("info"), QStringLiteral("--track"), QStringLiteral("2") },
            { .folder = dir.path(),
                .through = { QStringLiteral("sh"), QStringLiteral("-c"),
                    QStringLiteral("exec \"$0\" \"$@\" out/*") } });
    QCOMPARE(back.status, 1);
    QVERIFY2(back.err.contains(QStringLiteral("out/") + shown.chopped(4) + QStringLiteral(".gpx")),
        qPrintable(back.err));
}

// What the companion did beside what was asked is told, and what it could not do says why.
void TestCompanionInputs::toldOnTheWay_data()
{
    QTest::addColumn<QByteArray>("file"); // in.trk or in.gpx, as its first bytes call for
    QTest::addColumn<QStringList>("arguments"); // "IN" for the file's path
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("told");
    QTest::addColumn<QString>("out"); // a file the run must leave, empty for none

    const QByteArray walk = contents(WALK);
    QTest::newRow("convert -d of a name that is an ending alone")
        << walk << QStringList { "convert", "--to", "gpx", "-d", "out", "dot/.trk" } << 0
        << QStringLiteral("「dot/.trk」は名前が拡張子だけなので、「out/_.gpx」に書きます"
                          "（「.gpx」では隠しファイルになります）。")
        << QStringLiteral("out/_.gpx");
    QTest::newRow("convert -d into a folder whose links loop")
        << walk << QStringList { "convert", "--to", "gpx", "-d", "loop", "IN" } << 1
        << QStringLiteral("フォルダー「loop」に書けません。リンクがループしていて、フォルダーに"
                          "たどり着けません。")
        << QString();
    const QByteArray unreadable = timedGpx({ "yesterday", "today", "soon" });
    QTest::newRow("info of a GPX none of whose times reads")
        << unreadable << QStringList { "info", "IN" } << 0
        << QStringLiteral("点の時刻 3 個はどれも時刻として読めない（最初は「yesterday」）ので、"
                          "時刻のない点として読みました。")
        << QString();
    QTest::newRow("convert of a GPX none of whose times reads drops them")
        << unreadable << QStringList { "convert", "IN", "out/t.trk" } << 0
        << QStringLiteral("GPX の次のものは変換先に残りません：時刻。")
        << QStringLiteral("out/t.trk");
    QTest::newRow("info of a GPX logged every 0.75 s")
        << timedGpx({ "2026-05-01T00:00:00Z", "2026-05-01T00:00:00.75Z", "2026-05-01T00:00:01.5Z",
               "2026-05-01T00:00:02.25Z" })
        << QStringList { "info", "IN" } << 0 << QStringLiteral("サンプリング間隔: 0 秒\n")
        << QString();
    QTest::newRow("info of a GPX across a leap second")
        << timedGpx({ "2016-12-31T23:59:58Z", "2016-12-31T23:59:59Z", "2016-12-31T23:59:60Z",
               "2017-01-01T00:00:01Z" })
        << QStringList { "info", "IN" } << 0
        << QStringLiteral(
               "サンプリング間隔: 1 秒\n座標モード: 0（経度・緯度（度））\n所要時間: 3 秒")
        << QString();
}

void TestCompanionInputs::toldOnTheWay()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, told);
    QFETCH(QString, out);
    QTemporaryDir dir;
    for (const char *folder : { "out", "dot" })
        QVERIFY(QDir(dir.path()).mkpath(QLatin1String(folder)));
    QVERIFY(QFile::link(QStringLiteral("loop2"), dir.filePath(QStringLiteral("loop"))));
    QVERIFY(QFile::link(QStringLiteral("loop"), dir.filePath(QStringLiteral("loop2"))));
    const QString in = file.startsWith('<') ? QStringLiteral("in.gpx") : QStringLiteral("in.trk");
    QVERIFY(writeFile(dir.filePath(in), file));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("dot/.trk")), file));
    arguments.replaceInStrings(QRegularExpression(QStringLiteral("^IN$")), in);

    const ProgramRun run = runCompanion(arguments, { .folder = dir.path() });
    QCOMPARE(run.status, status);
    QVERIFY2((run.err + QString::fromUtf8(run.out)).contains(told),
        qPrintable(run.err + QString::fromUtf8(run.out)));
    if (!out.isEmpty())
        QVERIFY(QFileInfo(dir.filePath(out)).isFile());
}

// What a shell feeds info's standard input, in a process that may have 3 GB of memory at most:
// each ends with a message and status 1, at once or at the limit, never in an abort.
void TestCompanionInputs::standardInputWithoutEnd_data()
{
    QTest::addColumn<QString>("feed"); // a shell command whose output is standard input
    QTest::addColumn<QString>("message");

    const QString limit = QStringLiteral("標準入力が %1 MiB を超えても終わらないので")
                              .arg(STANDARD_INPUT_LIMIT / (1024 * 1024));
    QTest::newRow("zero bytes") << QStringLiteral("cat /dev/zero")
                                << QStringLiteral("標準入力を航跡ファイルとして読み出せません");
    QTest::newRow("a GPX without end")
        << QStringLiteral("printf '<gpx xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>';"
                          "yes '<trkpt lat=\"35\" lon=\"139\"/>'")
        << limit;
    QTest::newRow("blanks without end") << QStringLiteral("yes ' '") << limit;
}

void TestCompanionInputs::standardInputWithoutEnd()
{
    QFETCH(QString, feed);
    QFETCH(QString, message);
    const ProgramRun run = runCompanion({ QStringLiteral("info"), QStringLiteral("-") },
        { .through = { QStringLiteral("sh"), QStringLiteral("-c"),
              QStringLiteral("ulimit -v 3000000; (%1) 2>/dev/null | \"$0\" \"$@\"").arg(feed) } });
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY2(!run.err.contains(QStringLiteral("bad_alloc")), qPrintable(run.err));
}

// A GPX of the ride padded with blanks before its root's end, which is its last byte, to the limit
// is read; one byte more is refused: the limit is where the message says.
void TestCompanionInputs::standardInputUpToTheLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("status");

    QTest::newRow("at the limit") << STANDARD_INPUT_LIMIT << 0;
    QTest::newRow("one byte past it") << STANDARD_INPUT_LIMIT + 1 << 1;
}

void TestCompanionInputs::standardInputUpToTheLimit()
{
    QFETCH(qint64, size);
    QFETCH(int, status);
    QTemporaryDir dir;
    QByteArray gpx = rideGpx().trimmed();
    const qsizetype end = gpx.lastIndexOf("</gpx>");
    QVERIFY(end > 0);
    gpx.insert(end, QByteArray(size - gpx.size(), ' '));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("padded.gpx")), gpx));

    const ProgramRun run = runCompanion({ QStringLiteral("info"), QStringLiteral("-") },
        { .folder = dir.path(),
            .through = { QStringLiteral("sh"), QStringLiteral("-c"),
                QStringLiteral("cat padded.gpx | \"$0\" \"$@\"") } });
    QCOMPARE(run.status, status);
    if (status == 0)
        QVERIFY(run.out.contains("点の数: 400\n"));
    else
        QVERIFY2(run.err.contains(QStringLiteral("MiB を超えても終わらない")), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestCompanionInputs)
#include "tst_companioninputs.moc"
