// The companion's saves against what a user's folder and disk can do: names as long as the file
// system takes, a kill between the new file and its rename and what an ended save left, a folder
// sync the disk refuses, and links that lead round in a loop. The real binary, with the faults made
// for real.

#include "fakeloggerrun.h"
#include "filecontents.h"
#include "programrun.h"
#include "savetemporary.h"
#include "strace.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString SAMPLES = QStringLiteral(QELVO_SOURCE_DIR "/examples/");
const QString WALK = SAMPLES + QStringLiteral("walk-degrees.trk");
const QString RIDE = SAMPLES + QStringLiteral("ride-metres.trk");
const QString RENAMES = QStringLiteral("?rename,?renameat,?renameat2");

using Run = ProgramRun;

// The companion run to its end, under strace with straceOptions when there are any.
Run companion(const QStringList &arguments, const QStringList &straceOptions = {})
{
    return runCompanion(arguments,
        { .through = straceOptions.isEmpty() ? QStringList() : straceCommand(straceOptions) });
}

bool copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to)
        && QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// What the link at path holds; empty where it is no link.
QString linkText(const QString &path)
{
    char target[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
    return n > 0 ? QString::fromLocal8Bit(target, n) : QString();
}

QString notDurable(const QString &file, const QString &what)
{
    return QStringLiteral("%1を保存しましたが、内容をディスクに確実に残す処理で、ディスクがエラーを"
                          "報告しました（%2）。停電などがあると、保存が失われるおそれがあります。")
        .arg(file, what);
}

} // namespace

class TestCompanionSaves : public QObject
{
    Q_OBJECT

private slots:
    void replacesAFileWithALongName_data();
    void replacesAFileWithALongName();
    void killBeforeTheRenameLeavesNothingForLong();
    void abandonedTemporaryFileIsRemoved();
    void folderSyncFailureIsTold_data();
    void folderSyncFailureIsTold();
    void linksThatLoop_data();
    void linksThatLoop();
};

void TestCompanionSaves::replacesAFileWithALongName_data()
{
    QTest::addColumn<QString>("name");
    for (int bytes : { 246, 250, 255 })
        QTest::addRow("%d bytes", bytes)
            << QString(bytes - 4, QLatin1Char('w')) + QStringLiteral(".trk");
    // Three bytes a character: 83 of them and the ending make 253 bytes.
    QTest::newRow("253 bytes in Japanese") << QString(83, QChar(u'歩')) + QStringLiteral(".trk");
}

void TestCompanionSaves::replacesAFileWithALongName()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const Run created = companion({ "convert", RIDE, path });
    QVERIFY2(created.status == 0, qPrintable(created.err));
    QCOMPARE(contents(path), contents(RIDE));

    const Run replaced = companion({ "convert", WALK, path });
    QVERIFY2(replaced.status == 0, qPrintable(replaced.err));
    QCOMPARE(contents(path), contents(WALK));
    QCOMPARE(folderEntries(dir.path()), QStringList { name });
}

// Killed at the rename, the save leaves the old file as it was and its new contents under a name
// of the program's form, which the next save into the folder removes once it is old enough that
// no save can still be making it.
void TestCompanionSaves::killBeforeTheRenameLeavesNothingForLong()
{
    if (const QString problem = straceProblem(); !problem.isEmpty())
        QSKIP(qPrintable(problem));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("walk.trk"));
    QVERIFY(copyFile(RIDE, path));

    // strace keeps the killed process until the delay is over, and only then lets it go.
    QProcess held;
    startCompanion(held, { "convert", WALK, path },
        { .through = straceCommand({ "-f", "-o", "/dev/null", "-e", "trace=" + RENAMES, "-e",
              "inject=" + RENAMES + ":delay_enter=10s" }) });
    const QString leftover = awaitTemporary(dir.path(), held);
    if (leftover.isEmpty())
        QFAIL(qPrintable(QStringLiteral("no temporary file: ") + finishProgram(held).err));
    // The process number in the name is the companion's.
    const qint64 pid = TEMPORARY_FILE.match(leftover).captured(1).toLongLong();
    const QString program = linkText(QStringLiteral("/proc/%1/exe").arg(pid));
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    QCOMPARE(program, companionProgram());
    QVERIFY(held.waitForFinished(30000));

    QCOMPARE(contents(path), contents(RIDE));
    QCOMPARE(contents(dir.filePath(leftover)), contents(WALK));
    const QStringList afterKill { leftover, QStringLiteral("walk.trk") };
    QCOMPARE(folderEntries(dir.path()), afterKill);

    // A save soon after keeps it: a slow save may still be making a file of that age.
    const QString other = dir.filePath(QStringLiteral("other.trk"));
    Run r = companion({ "convert", WALK, other });
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(folderEntries(dir.path()), (QStringList { leftover, "other.trk", "walk.trk" }));

    QVERIFY(age(dir.filePath(leftover), 11));
    r = companion({ "convert", RIDE, other });
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(folderEntries(dir.path()), (QStringList { "other.trk", "walk.trk" }));
    QCOMPARE(contents(path), contents(RIDE));
    QCOMPARE(contents(other), contents(RIDE));
}

// The companion's save removes a temporary file that a save whose process has ended left long ago
// (tests/files/tst_savefile.cpp tells which files are taken for such).
void TestCompanionSaves::abandonedTemporaryFileIsRemoved()
{
    QTemporaryDir dir;
    const QString leftover = dir.filePath(QStringLiteral(".qelvo-%1-0b80bdfb").arg(endedProcess()));
    QVERIFY(copyFile(RIDE, leftover));
    QVERIFY(age(leftover, 11));

    const Run r = companion({ "convert", WALK, dir.filePath(QStringLiteral("walk.trk")) });
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(folderEntries(dir.path()), QStringList { QStringLiteral("walk.trk") });
    QCOMPARE(contents(dir.filePath(QStringLiteral("walk.trk"))), contents(WALK));
}

void TestCompanionSaves::folderSyncFailureIsTold_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("overExisting");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("what"); // how the message names the error
    const QString io = QStringLiteral("入出力エラーが発生しました");
    QTest::newRow("convert to a new name, I/O error") << "convert" << false << "EIO" << io;
    QTest::newRow("convert over a file, disk full")
        << "convert" << true << "ENOSPC" << QStringLiteral("空き容量が足りません");
    QTest::newRow("receive -o, I/O error") << "receive" << false << "EIO" << io;
    QTest::newRow("receive -o over a file, I/O error") << "receive" << true << "EIO" << io;
    QTest::newRow("page -o, I/O error") << "page" << false << "EIO" << io;
}

// The file is in place when the folder's sync fails, so it is not copied anywhere else; but the
// save may not survive a power cut, which the user is told, and a script by the exit status.
void TestCompanionSaves::folderSyncFailureIsTold()
{
    QFETCH(QString, command);
    QFETCH(bool, overExisting);
    QFETCH(QString, error);
    QFETCH(QString, what);
    if (const QString problem = straceProblem(); !problem.isEmpty())
        QSKIP(qPrintable(problem));
    QTemporaryDir dir;
    const bool page = command == QLatin1String("page");
    const QString path
        = dir.filePath(page ? QStringLiteral("walk.pdf") : QStringLiteral("walk.trk"));
    if (overExisting)
        QVERIFY(copyFile(RIDE, path));
    const QString log = dir.filePath(QStringLiteral("strace.log"));
    const QStringList strace { "-f", "-o", log, "-P", dir.path(), "-e", "trace=fsync", "-e",
        "inject=fsync:error=" + error };

    FakeLoggerRun logger;
    QStringList arguments { command };
    if (command == QLatin1String("receive")) {
        const QString device = logger.start({ "--lockstep", "--track", WALK });
        QVERIFY(!device.isEmpty());
        arguments << "--port" << device << "-o" << path;
    } else if (page) {
        arguments << WALK << "-o" << path;
    } else {
        arguments << WALK << path;
    }
    const Run r = companion(arguments, strace);
    QVERIFY(logger.finish());

    QCOMPARE(r.status, 1);
    QCOMPARE(contents(log).count("(INJECTED)"), 1);
    const QString shown
        = (page ? QStringLiteral("PDFファイル「%1」") : QStringLiteral("ファイル「%1」")).arg(path);
    QVERIFY2(r.err.endsWith(QStringLiteral("qelvo-track: %1\n").arg(notDurable(shown, what))),
        qPrintable(r.err));
    QCOMPARE(r.out, QByteArray());
    if (page)
        QVERIFY(contents(path).startsWith("%PDF-"));
    else
        QCOMPARE(contents(path), contents(WALK));
    QCOMPARE(folderEntries(dir.path()), (QStringList { "strace.log", QFileInfo(path).fileName() }));
}

void TestCompanionSaves::linksThatLoop_data()
{
    QTest::addColumn<QStringList>("arguments"); // %1 is the folder with the links
    QTest::addColumn<QString>("message"); // the same
    const QString refused = QStringLiteral("ファイル「%1/%2」に保存できません。%3");
    const QString unread = QStringLiteral("ファイル「%1/%2」を開けません。%3");
    QTest::newRow("convert onto a loop")
        << QStringList { "convert", WALK, "%1/loop1" } << refused.arg("%1", "loop1", "%2");
    QTest::newRow("info of a loop")
        << QStringList { "info", "%1/loop1" } << unread.arg("%1", "loop1", "%2");
}

// A name whose links lead round in a loop is refused for saving and for reading, as the file layer
// refuses it (tests/files/tst_savefile.cpp), and told on standard error; no link on the loop is
// replaced.
void TestCompanionSaves::linksThatLoop()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString d = dir.path();
    QVERIFY(QFile::link(QStringLiteral("loop2"), dir.filePath(QStringLiteral("loop1"))));
    QVERIFY(QFile::link(QStringLiteral("loop1"), dir.filePath(QStringLiteral("loop2"))));
    const QStringList before = folderEntries(d);
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("%1"), d);

    const Run r = companion(arguments);
    QCOMPARE(r.status, 1);
    const QString expected
        = message.arg(d, QStringLiteral("リンクがループしていて、ファイルにたどり着けません。"));
    QVERIFY2(r.err.contains(QStringLiteral("qelvo-track: %1\n").arg(expected)), qPrintable(r.err));
    QCOMPARE(r.out, QByteArray());
    QCOMPARE(folderEntries(d), before);
}

QTEST_GUILESS_MAIN(TestCompanionSaves)
#include "tst_companionsaves.moc"
