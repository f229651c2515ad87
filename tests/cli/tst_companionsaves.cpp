// The companion's saves against what a user's folder and disk can do: names as long as the file
// system takes, a kill between the new file and its rename, a folder sync the disk refuses, and
// links that lead round in a loop. The real binary, with the faults made for real.

#include "fakeloggerrun.h"
#include "filecontents.h"
#include "namedpipe.h"
#include "programrun.h"
#include "savetemporary.h"
#include "strace.h"

#include <QDir>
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

// Every name in dir, hidden ones too, with where each link leads.
QStringList entries(const QString &dir)
{
    QStringList names;
    const QFileInfoList infos = QDir(dir).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : infos) {
        const QString link = linkText(info.absoluteFilePath());
        names << (link.isEmpty() ? info.fileName()
                                 : info.fileName() + QStringLiteral(" -> ") + link);
    }
    names.sort();
    return names;
}

// The number of a process that has ended.
qint64 endedProcess()
{
    QProcess p;
    p.start(QStringLiteral("true"), QStringList());
    const qint64 pid = p.processId();
    p.waitForFinished();
    return pid;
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
    void abandonedTemporaryFiles_data();
    void abandonedTemporaryFiles();
    void folderSyncFailureIsTold_data();
    void folderSyncFailureIsTold();
    void linksThatLoop_data();
    void linksThatLoop();
    void linkToALinkToNothingCreatesTheFile();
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
    QCOMPARE(entries(dir.path()), QStringList { name });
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
    QCOMPARE(entries(dir.path()), afterKill);

    // A save soon after keeps it: a slow save may still be making a file of that age.
    const QString other = dir.filePath(QStringLiteral("other.trk"));
    Run r = companion({ "convert", WALK, other });
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(entries(dir.path()), (QStringList { leftover, "other.trk", "walk.trk" }));

    QVERIFY(age(dir.filePath(leftover), 11));
    r = companion({ "convert", RIDE, other });
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(entries(dir.path()), (QStringList { "other.trk", "walk.trk" }));
    QCOMPARE(contents(path), contents(RIDE));
    QCOMPARE(contents(other), contents(RIDE));
}

void TestCompanionSaves::abandonedTemporaryFiles_data()
{
    QTest::addColumn<QString>("kind"); // file, folder, link (to an old file), pipe
    QTest::addColumn<QString>("name"); // %1: the process number
    QTest::addColumn<bool>("running"); // the process numbered in it runs: this test
    QTest::addColumn<int>("minutes"); // since it was last written
    QTest::addColumn<bool>("otherUser");
    QTest::addColumn<bool>("removed");

    const QString form = QStringLiteral(".qelvo-%1-0b80bdfb");
    QTest::newRow("ended process, 11 minutes") << "file" << form << false << 11 << false << true;
    QTest::newRow("ended process, 9 minutes") << "file" << form << false << 9 << false << false;
    QTest::newRow("running process, 11 minutes") << "file" << form << true << 11 << false << false;
    QTest::newRow("another user's") << "file" << form << false << 11 << true << false;
    QTest::newRow("a folder") << "folder" << form << false << 11 << false << false;
    QTest::newRow("a link") << "link" << form << false << 11 << false << false;
    QTest::newRow("a named pipe") << "pipe" << form << false << 11 << false << false;
    const char *otherNames[][2] = {
        { "upper-case hex digits", ".qelvo-%1-0B80BDFB" },
        { "seven hex digits", ".qelvo-%1-0b80bdf" },
        { "nine hex digits", ".qelvo-%1-0b80bdfb0" },
        { "a leading zero", ".qelvo-0%1-0b80bdfb" },
        { "no process number", ".qelvo--0b80bdfb" },
        { "no dot", "qelvo-%1-0b80bdfb" },
        { "an ending after it", ".qelvo-%1-0b80bdfb.trk" },
        { "a user's hidden file", ".walk.trk.0b80bdfb" },
    };
    for (const auto &[row, name] : otherNames)
        QTest::newRow(row) << "file" << QString::fromLatin1(name) << false << 11 << false << false;
}

void TestCompanionSaves::abandonedTemporaryFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(bool, running);
    QFETCH(int, minutes);
    QFETCH(bool, otherUser);
    QFETCH(bool, removed);
    if (otherUser && ::geteuid() != 0)
        QSKIP("needs root to give a file to another user");

    QTemporaryDir dir;
    const qint64 pid = running ? QCoreApplication::applicationPid() : endedProcess();
    const QString path = dir.filePath(name.contains(QStringLiteral("%1")) ? name.arg(pid) : name);
    const QByteArray native = QFile::encodeName(path);
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("pipe")) {
        QCOMPARE(makeNamedPipe(path), QString());
    } else if (kind == QLatin1String("link")) {
        const QString target = dir.filePath(QStringLiteral("old.trk"));
        QVERIFY(copyFile(RIDE, target));
        QVERIFY(age(target, minutes));
        QVERIFY(QFile::link(QStringLiteral("old.trk"), path));
    } else {
        QVERIFY(copyFile(RIDE, path));
    }
    if (otherUser)
        QCOMPARE(::lchown(native.constData(), 65534, 65534), 0);
    QVERIFY(age(path, minutes));
    const QStringList before = entries(dir.path());

    const Run r = companion({ "convert", WALK, dir.filePath(QStringLiteral("walk.trk")) });
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QStringList expected = before;
    if (removed)
        expected.removeOne(QFileInfo(path).fileName());
    expected << QStringLiteral("walk.trk");
    expected.sort();
    QCOMPARE(entries(dir.path()), expected);
}

void TestCompanionSaves::folderSyncFailureIsTold_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("overExisting");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("what"); // how the message names the error
    const QString io = QStringLiteral("エラー%1").arg(EIO);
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
    QCOMPARE(entries(dir.path()), (QStringList { "strace.log", QFileInfo(path).fileName() }));
}

void TestCompanionSaves::linksThatLoop_data()
{
    QTest::addColumn<QStringList>("arguments"); // %1 is the folder with the links
    QTest::addColumn<QString>("message"); // the same
    const QString refused = QStringLiteral("ファイル「%1/%2」に保存できません。%3");
    const QString unread = QStringLiteral("ファイル「%1/%2」を開けません。%3");
    QTest::newRow("convert onto a loop")
        << QStringList { "convert", WALK, "%1/loop1" } << refused.arg("%1", "loop1", "%2");
    QTest::newRow("convert onto a loop of GPX names")
        << QStringList { "convert", WALK, "%1/loop.gpx" } << refused.arg("%1", "loop.gpx", "%2");
    QTest::newRow("convert into a folder that loops") << QStringList { "convert", WALK,
        "%1/loopdir/walk.trk" } << refused.arg("%1", "loopdir/walk.trk", "%2");
    QTest::newRow("info of a loop")
        << QStringList { "info", "%1/loop1" } << unread.arg("%1", "loop1", "%2");
    QTest::newRow("convert from a loop of GPX names") << QStringList { "convert", "%1/loop.gpx",
        "%1/walk.trk" } << unread.arg("%1", "loop.gpx", "%2");
    QTest::newRow("page of a loop") << QStringList { "page", "%1/loop1", "-o", "%1/walk.pdf" }
                                    << unread.arg("%1", "loop1", "%2");
}

// A name whose links lead round in a loop is refused for reading and for saving, and no link on
// the loop is replaced.
void TestCompanionSaves::linksThatLoop()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString d = dir.path();
    const std::pair<const char *, const char *> links[]
        = { { "loop1", "loop2" }, { "loop2", "loop1" }, { "loop.gpx", "loop2.gpx" },
              { "loop2.gpx", "loop.gpx" }, { "loopdir", "loopdir2" }, { "loopdir2", "loopdir" } };
    for (const auto &[link, target] : links)
        QVERIFY(QFile::link(QLatin1String(target), dir.filePath(QLatin1String(link))));
    const QStringList before = entries(d);
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("%1"), d);

    const Run r = companion(arguments);
    QCOMPARE(r.status, 1);
    const QString expected
        = message.arg(d, QStringLiteral("リンクがループしていて、ファイルにたどり着けません。"));
    QVERIFY2(r.err.contains(QStringLiteral("qelvo-track: %1\n").arg(expected)), qPrintable(r.err));
    QCOMPARE(r.out, QByteArray());
    QCOMPARE(entries(d), before);
}

// A link to a link to a name that does not exist: the save creates the file at the end of the
// chain and keeps both links, as a save through one link does.
void TestCompanionSaves::linkToALinkToNothingCreatesTheFile()
{
    QTemporaryDir dir;
    QVERIFY(QFile::link(QStringLiteral("middle.trk"), dir.filePath(QStringLiteral("walk.trk"))));
    QVERIFY(QFile::link(QStringLiteral("end.trk"), dir.filePath(QStringLiteral("middle.trk"))));
    const Run r = companion({ "convert", WALK, dir.filePath(QStringLiteral("walk.trk")) });
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(contents(dir.filePath(QStringLiteral("end.trk"))), contents(WALK));
    QCOMPARE(entries(dir.path()),
        (QStringList { "end.trk", "middle.trk -> end.trk", "walk.trk -> middle.trk" }));
}

QTEST_GUILESS_MAIN(TestCompanionSaves)
#include "tst_companionsaves.moc"
