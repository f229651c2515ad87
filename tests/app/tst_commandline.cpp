// The programs' command lines as a user meets them on a terminal: the real binaries, with a
// display, with none, and with one that cannot be reached. Every answer is Japanese.

#include "englishtext.h"
#include "programrun.h"
#include "testlocale.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The window systems a program may meet.
enum class Screen {
    None, // no display named at all
    XServerAbsent, // DISPLAY names an X server that is not there
    WaylandAbsent, // Wayland asked for, no compositor
    Offscreen, // one that always opens
};

// An X display number with no server behind it.
const QString ABSENT_X_DISPLAY = QStringLiteral(":987");

// What one finished program left behind. run() fills it, decoding standard output from UTF-8 and
// handing standard error on as finishProgram() gives it.
struct Run
{
    // No row expects -1, as the table uses only 0, 1 and 2, so a Run left unfilled cannot pass for
    // an answer.
    int status = -1;
    QString out, err;
};

} // namespace

// Lets the test table keep a Screen in a column and QFETCH take it out again. It specializes a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Screen)

class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds these slots by name: initTestCase() runs once before the rest, then
    // answers_data() builds the table, and answers() runs once for each of its rows.
    void initTestCase();
    void answers_data();
    void answers();

private:
    // Kept out of the slots, or Qt Test would take it for a test of its own.
    Run run(const QString &program, const QStringList &arguments, Screen screen);

    // Shared by all rows: the programs' working directory, holding the crossed GPX file and the
    // runtime folder for Wayland.
    QTemporaryDir m_dir;
};

void TestCommandLine::initTestCase()
{
    // A skip here skips every row, not just this function.
    if (const QString problem = missingLocale(); !problem.isEmpty())
        QSKIP(qPrintable(problem));
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("runtime")));
    // The XDG rules want a runtime directory that only its owner can enter, mode 0700; with wider
    // rights Qt may warn about it on standard error.
    QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A GPX file whose tags cross.
    QFile gpx(m_dir.filePath(QStringLiteral("crossed.gpx")));
    QVERIFY(gpx.open(QIODevice::WriteOnly));
    // The fourth line begins with </trk> while trkseg is still open, and the ">" of that tag is
    // its sixth character. The last row of the table expects this very place (4行目、6文字目), so a
    // change to the text here must be carried over there. The data is flushed when gpx goes out of
    // scope.
    gpx.write(
        "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" "
        "xmlns=\"http://www.topografix.com/GPX/1/1\">\n<trk><trkseg>\n</trk></trkseg></gpx>\n");
}

Run TestCommandLine::run(const QString &program, const QStringList &arguments, Screen screen)
{
    // The rest of the environment, the locale included, is passed on; only what steers the choice
    // of a window system is replaced.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed for every screen, so that the desktop the tests are run from cannot lend a program
    // its own display. Screen::None adds nothing after this.
    for (const char *name :
        { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "XDG_RUNTIME_DIR" })
        env.remove(QLatin1String(name));
    switch (screen) {
    case Screen::None:
        break;
    case Screen::XServerAbsent:
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), ABSENT_X_DISPLAY);
        break;
    case Screen::WaylandAbsent:
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("qelvo-test-none"));
        // A Wayland display name is a socket looked up in this directory, which holds nothing, so
        // no running compositor can be met by chance.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
        break;
    case Screen::Offscreen:
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        break;
    }
    QProcess p;
    p.setProcessEnvironment(env);
    // Lets a row name crossed.gpx without a path.
    p.setWorkingDirectory(m_dir.path());
    startProgram(p, program, arguments);
    const ProgramRun run = finishProgram(p);
    return { run.status, QString::fromUtf8(run.out), run.err };
}

// The rows share one scheme of statuses: 0 for an answer given, 2 for a command line that is
// wrong, 1 for a correct one that fails later, for want of a display or over an unreadable file.
void TestCommandLine::answers_data()
{
    // Each row streams its values in the order of these columns, and QFETCH asks for them by the
    // same names and types.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Screen>("screen");
    QTest::addColumn<int>("status");
    // What standard output, and standard error, must hold; either may stay empty.
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QString qelvo = QStringLiteral(QELVO_BINARY_DIR "/app/qelvo");
    const QString bench = QStringLiteral(QELVO_BINARY_DIR "/bench/transferbench");
    const QString track = companionProgram();
    const QString noDisplay = QStringLiteral("ウィンドウを開く画面に接続できません");
    const QString noSuchOption = QStringLiteral("「--bogus」というオプションはありません。");

    QTest::newRow("qelvo --help, no display")
        << qelvo << QStringList { "--help" } << Screen::None << 0
        << QStringLiteral("--port <device>") << QString();
    QTest::newRow("qelvo -h, a display") << qelvo << QStringList { "-h" } << Screen::Offscreen << 0
                                         << QStringLiteral("--version") << QString();
    QTest::newRow("qelvo --help-all, no display")
        << qelvo << QStringList { "--help-all" } << Screen::None << 0
        << QStringLiteral("--platform <platformName[:options]>") << QString();
    QTest::newRow("qelvo --version, no display")
        << qelvo << QStringList { "--version" } << Screen::None << 0
        << QStringLiteral("qelvo " QELVO_VERSION "\n") << QString();
    QTest::newRow("qelvo -v, no display")
        << qelvo << QStringList { "-v" } << Screen::None << 0
        << QStringLiteral("qelvo " QELVO_VERSION "\n") << QString();
    // The usage line names the program, not the path it was started by, and the file it opens.
    QTest::newRow("qelvo --help, its usage line")
        << qelvo << QStringList { "--help" } << Screen::None << 0
        << QStringLiteral("使い方: qelvo [オプション] [ファイル]\n") << QString();
    QTest::newRow("qelvo --bogus, no display")
        << qelvo << QStringList { "--bogus" } << Screen::None << 2 << QString()
        << noSuchOption + QStringLiteral("\n使い方は「qelvo --help」で表示します。\n");
    QTest::newRow("qelvo --bogus, a display")
        << qelvo << QStringList { "--bogus" } << Screen::Offscreen << 2 << QString()
        << noSuchOption;
    // "fusion" and "offscreen" belong to the options before them; the complaint has to be about
    // --bogus and not about these.
    QTest::newRow("qelvo --bogus after the toolkit's options")
        << qelvo << QStringList { "-style", "fusion", "-platform", "offscreen", "--bogus" }
        << Screen::None << 2 << QString() << noSuchOption;
    QTest::newRow("qelvo --port without a device")
        << qelvo << QStringList { "--port" } << Screen::Offscreen << 2 << QString()
        << QStringLiteral("オプション「--port」には値が必要です。");
    QTest::newRow("qelvo with two files, a display")
        << qelvo << QStringList { "a.trk", "b.gpx" } << Screen::Offscreen << 2 << QString()
        << QStringLiteral("余分な引数「b.gpx」があります（とる引数は 1 個までです）。");
    QTest::newRow("qelvo --help with a value")
        << qelvo << QStringList { "--help=all" } << Screen::None << 2 << QString()
        << QStringLiteral("オプション「--help=all」は値をとりません。");
    QTest::newRow("qelvo, no display")
        << qelvo << QStringList {} << Screen::None << 1 << QString() << noDisplay;
    QTest::newRow("qelvo, an X display with no server")
        << qelvo << QStringList {} << Screen::XServerAbsent << 1 << QString() << noDisplay;
    QTest::newRow("qelvo, an X display named by the toolkit's option")
        << qelvo << QStringList { "-platform", "xcb", "-display", ABSENT_X_DISPLAY } << Screen::None
        << 1 << QString() << noDisplay;
    // Qt reads its options only as two arguments; they reach it even when written with "=", and
    // override the platform the environment names.
    QTest::newRow("qelvo, the toolkit's options written with =")
        << qelvo
        << QStringList { "--platform=xcb", QStringLiteral("--display=") + ABSENT_X_DISPLAY }
        << Screen::Offscreen << 1 << QString() << noDisplay;
    QTest::newRow("qelvo, Wayland with no compositor")
        << qelvo << QStringList {} << Screen::WaylandAbsent << 1 << QString() << noDisplay;

    QTest::newRow("transferbench --help, no display")
        << bench << QStringList { "--help" } << Screen::None << 0 << QStringLiteral("--points <n>")
        << QString();
    QTest::newRow("transferbench --bogus, no display")
        << bench << QStringList { "--bogus" } << Screen::None << 2 << QString() << noSuchOption;
    // The options are valid, so the program gets past reading them and fails at the display:
    // status 1, where --bogus gives 2.
    QTest::newRow("transferbench, no display")
        << bench << QStringList { "--runs", "0" } << Screen::None << 1 << QString() << noDisplay;

    QTest::newRow("qelvo-track --help") << track << QStringList { "--help" } << Screen::None << 0
                                        << QStringLiteral("qelvo-track コマンド") << QString();
    QTest::newRow("qelvo-track info of a GPX file with crossed tags")
        << track << QStringList { "info", "crossed.gpx" } << Screen::None << 1 << QString()
        << QStringLiteral("ファイル「crossed.gpx」を GPX として読み出せません。4行目、6文字目："
                          "XML として正しくありません（開始タグと終了タグが対応していません）。");
}

// Each program answers with the status and the text expected, in Japanese only: neither stream
// carries an English sentence (Qt's own texts included), nor Qt's abort.
void TestCommandLine::answers()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(Screen, screen);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    if (!QFile::exists(program))
        QSKIP(qPrintable(program + QStringLiteral(" has not been built")));
    // A row can name the absent display through its Screen or in its arguments. The filter matches
    // parts of strings, so it finds both ":987" and "--display=:987".
    if (screen == Screen::XServerAbsent || !arguments.filter(ABSENT_X_DISPLAY).isEmpty()) {
        // X servers keep a socket named after their number here; mid(1) drops the colon, so ":987"
        // gives /tmp/.X11-unix/X987.
        if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X") + ABSENT_X_DISPLAY.mid(1)))
            QSKIP("an X server runs on the display meant to have none");
    }

    const Run r = run(program, arguments, screen);
    // The two texts go in with a single arg() call, so a "%3" within the program's output is not
    // taken for a place to fill.
    const QString shown = QStringLiteral("status %1\n%2%3").arg(r.status).arg(r.out, r.err);
    QVERIFY2(r.status == status, qPrintable(shown));
    // An empty expected text is contained in any output, so an empty column demands nothing of its
    // stream.
    QVERIFY2(r.out.contains(out), qPrintable(shown));
    QVERIFY2(r.err.contains(err), qPrintable(shown));
    // A successful answer leaves standard error empty, so even a stray warning fails the row.
    if (status == 0)
        QVERIFY2(r.err.isEmpty(), qPrintable(shown));
    // The companion's commands are names of its own, one of them on a line by itself.
    const QString english = englishLine(r.out + r.err,
        { QFileInfo(program).fileName(), QStringLiteral("receive"), QStringLiteral("convert"),
            QStringLiteral("info"), QStringLiteral("page"), QStringLiteral("ports") });
    QVERIFY2(english.isEmpty(), qPrintable(QStringLiteral("English: ") + english));
}

// The test itself runs without a GUI application and so needs no display; only the programs it
// starts meet a Screen.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
