// A save reports success only for a file it wrote whole, and on any failure leaves the old file as
// it was and no new file behind: on a real full file system, and with each system call of the
// save failing in turn. Links are followed, and those that loop refused, saving or reading; the
// temporary files that crashed saves left behind are removed once they are old enough.

#include "asnobody.h"
#include "filecontents.h"
#include "namedpipe.h"
#include "programrun.h"
#include "readablefile.h"
#include "savefile.h"
#include "savetemporary.h"
#include "smalltmpfs.h"
#include "strace.h"
#include "trackfile.h"
#include "trackformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The tests expect these words both from a file system that is really full and from an injected
// ENOSPC, so either way of running out of space must lead to the same message.
const QString FULL_DISK = QStringLiteral("ディスクの空き容量が足りません。");

// Fills the entries 1 to points and leaves entry 0 as TrackRecord made it; points may go up to
// MAX_POINT_INDEX. The same arguments give the same track, which the comparisons with
// trackFileBytes rely on, while shift gives a track of equal length with other content.
std::unique_ptr<TrackRecord> walk(int points, float shift = 0.0f)
{
    auto track = std::make_unique<TrackRecord>();
    track->pointCount = points;
    track->sampleInterval = 1;
    for (int i = 1; i <= points; ++i) {
        // Near 139.8 neighbouring floats lie about 1.5e-5 apart, so steps of 1e-4 keep each point
        // distinct from the one before.
        track->pointX[i] = 139.7671f + shift + float(i) * 1e-4f;
        track->pointY[i] = 35.6812f - float(i) * 1e-4f;
        track->pointZ[i] = float(i % 50);
    }
    return track;
}

} // namespace

class TestSaveFile : public QObject
{
    Q_OBJECT
private slots:
    void ontoFullDisk_data();
    void ontoFullDisk();
    void intoReadOnlyFolder();
    void failingStep_data();
    void failingStep();
    void replacesWholeKeepingMode_data();
    void replacesWholeKeepingMode();
    void refusesWhatIsNoFile_data();
    void refusesWhatIsNoFile();
    void syncsTheNewName_data();
    void syncsTheNewName();
    void failedFolderSync_data();
    void failedFolderSync();
    void linksThatLoop_data();
    void linksThatLoop();
    void linkToALinkToNothingCreatesTheFile();
    void abandonedTemporaryFiles_data();
    void abandonedTemporaryFiles();
};

// Two track sizes, two amounts of free space and two kinds of target make eight rows. With 4096
// bytes left there is some room but not enough for the track; with 0 there is none from the start.
void TestSaveFile::ontoFullDisk_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("left"); // bytes free before the save
    QTest::addColumn<bool>("overExisting");
    for (int points : { 300, MAX_POINT_INDEX }) {
        for (int left : { 4096, 0 }) {
            for (bool over : { true, false }) {
                QTest::addRow(
                    "%d points, %d bytes left, %s", points, left, over ? "over a file" : "new name")
                    << points << left << over;
            }
        }
    }
}

void TestSaveFile::ontoFullDisk()
{
    QFETCH(int, points);
    QFETCH(int, left);
    QFETCH(bool, overExisting);
    QTemporaryDir dir;
    const QString full = dir.filePath(QStringLiteral("full"));
    if (const QString problem = mountSmallTmpfs(full, 64 * 1024); !problem.isEmpty())
        QSKIP(qPrintable(problem));
    auto unmount = qScopeGuard([&] { unmountSmallTmpfs(full); });

    // The old file is a track of the size the logger typically sends: some 10 KB.
    const QString existing = QDir(full).filePath(QStringLiteral("walk.trk"));
    QString error, warning;
    QVERIFY2(writeTrackFile(existing, *walk(300), &error, &warning), qPrintable(error));
    const QByteArray old = contents(existing);
    QVERIFY2(old.size() > 8192, qPrintable(QString::number(old.size())));
    QVERIFY(fillLeaving(full, left));
    const QStringList before = folderEntries(full);

    const QString path = overExisting ? existing : QDir(full).filePath(QStringLiteral("new.trk"));
    const auto track = walk(points, 0.5f);
    QVERIFY(!writeTrackFile(path, *track, &error, &warning));
    QCOMPARE(error,
        QStringLiteral("ファイル「%1」に保存できません。%2")
            .arg(QDir::toNativeSeparators(path), FULL_DISK));
    QCOMPARE(contents(existing), old);
    QCOMPARE(folderEntries(full), before);
    QCOMPARE(freeBytes(full), qint64(left));
}

// A folder the save may not write into, on a read-only file system (as root, who may write into
// any folder, mounts one) or without the permission to: neither the file in it nor a new name is
// saved, the message says why, and the folder stays as it was.
void TestSaveFile::intoReadOnlyFolder()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("ro"));
    QVERIFY(QDir().mkpath(folder));
    const QString existing = QDir(folder).filePath(QStringLiteral("keep.trk"));
    auto unmount = qScopeGuard([&] { unmountSmallTmpfs(folder); });
    QString reason;
    if (mountSmallTmpfs(folder, 64 * 1024).isEmpty()) {
        QVERIFY(writeFile(existing, "kept"));
        QCOMPARE(remountReadOnly(folder), QString());
        reason = QStringLiteral("読み取り専用です");
    } else if (::geteuid() != 0) {
        QVERIFY(writeFile(existing, "kept"));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        reason = QStringLiteral("書き込む権限がありません");
    } else {
        QSKIP("root ignores permissions and may not mount a read-only file system here");
    }
    auto restore = qScopeGuard([&] {
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });

    for (const QString &name : { QStringLiteral("keep.trk"), QStringLiteral("new.trk") }) {
        const QString path = QDir(folder).filePath(name);
        QString error, warning;
        QVERIFY(!writeTrackFile(path, *walk(3), &error, &warning));
        QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }
    QCOMPARE(contents(existing), QByteArray("kept"));
    QCOMPARE(folderEntries(folder), QStringList { QStringLiteral("keep.trk") });
}

// The helper saving a track of the given size to path under strace, with faults injected.
struct HelperRun
{
    // Stays -1 when the run could not be made. The tests expect 0 for a save without complaint, 1
    // for a failed one and 3 for one that succeeded with a warning.
    int exitCode = -1;
    QString message; // what the helper printed: the save's message
    QString trace; // the traced calls, injected ones marked
    QString problem; // why the run could not be made
};

HelperRun runHelper(
    const QString &path, int points, const QStringList &calls, const QStringList &injections)
{
    HelperRun run;
    if (const QString problem = straceProblem(); !problem.isEmpty()) {
        run.problem = problem;
        return run;
    }
    QTemporaryDir logDir;
    const QString log = logDir.filePath(QStringLiteral("strace.log"));
    QStringList options { QStringLiteral("-f"), QStringLiteral("-o"), log, QStringLiteral("-e"),
        QStringLiteral("trace=") + calls.join(QLatin1Char(',')) };
    for (const QString &injection : injections)
        options << QStringLiteral("-e") << QStringLiteral("inject=") + injection;
    const ProgramRun helper = runProgram(QStringLiteral(QELVO_SAVE_HELPER),
        { path, QString::number(points) }, { .through = straceCommand(options) });
    run.exitCode = helper.status;
    run.message = QString::fromUtf8(helper.out) + helper.err;
    run.trace = QString::fromLocal8Bit(contents(log));
    return run;
}

// How many opens and closes (where traced) the helper makes before it opens its unnamed file,
// from a run that saves to path; empty with the reason in *problem where that cannot be told.
QMap<QString, int> callsBeforeUnnamedFile(
    const QString &path, int points, const QStringList &calls, QString *problem)
{
    // This run has no injection and really saves to path, so a caller that needs the earlier state
    // must restore it afterwards.
    const HelperRun count = runHelper(path, points, calls, {});
    *problem = count.problem;
    // The flag is printed among the arguments of openat, so calls has to include openat for the
    // unnamed file to be found.
    const qsizetype at = count.trace.indexOf(QLatin1String("O_TMPFILE"));
    // A failed save, or one without an unnamed file, gives no position to count up to. A problem
    // reported by the run itself is kept, as it is the earlier cause.
    if (problem->isEmpty() && (at < 0 || count.exitCode != 0))
        *problem = QStringLiteral("the save made no unnamed file: ") + count.message + count.trace;
    QMap<QString, int> counts;
    if (!problem->isEmpty())
        return counts;
    // Cuts the trace at the line break before the O_TMPFILE line, so that open itself is not
    // counted. With 12 opens before it the count is 12, and callers inject into number 13.
    const QString before = count.trace.left(count.trace.lastIndexOf(QLatin1Char('\n'), at));
    // The word boundary and the bracket keep longer call names that contain these from being
    // counted. A call that was not traced simply counts 0.
    for (const QString &call : { QStringLiteral("openat"), QStringLiteral("close") })
        counts[call] = int(before.count(QRegularExpression(QStringLiteral("\\b%1\\(").arg(call))));
    return counts;
}

void TestSaveFile::failingStep_data()
{
    QTest::addColumn<QString>("call"); // the system call that fails, as strace names it
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("when"); // which of those calls fails, counted from 1
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("overExisting");
    QTest::addColumn<bool>("named"); // on a file system without unnamed files
    QTest::addColumn<QString>("reason");

    const QString rename = QStringLiteral("?rename,?renameat,?renameat2");
    // The system's errors in words (systemerror.h), never by a bare number that has words.
    const QString ioError = QStringLiteral("書き込めませんでした（入出力エラーが発生しました）。");
    const QString replace = QStringLiteral(
        "元のファイルを新しい内容で置き換えられませんでした（入出力エラーが発生しました）。");
    QTest::newRow("first write, disk full") << "write"
                                            << "ENOSPC" << 1 << 300 << true << false << FULL_DISK;
    QTest::newRow("a later write, I/O error")
        << "write"
        << "EIO" << 2 << MAX_POINT_INDEX << true << false << ioError;
    QTest::newRow("sync, disk full") << "fsync"
                                     << "ENOSPC" << 1 << 300 << true << false << FULL_DISK;
    QTest::newRow("sync, I/O error") << "fsync"
                                     << "EIO" << 1 << 300 << false << false << ioError;
    QTest::newRow("link of a new name, read-only drive")
        << "linkat"
        << "EROFS" << 1 << 300 << false << false << "が読み取り専用です。";
    QTest::newRow("link of a new name, I/O error")
        << "linkat"
        << "EIO" << 1 << 300 << false << false
        << QStringLiteral("ファイルを作成できません（入出力エラーが発生しました）。");
    QTest::newRow("link beside the old file, no permission")
        << "linkat"
        << "EACCES" << 1 << 300 << true << false << "に書き込む権限がありません。";
    QTest::newRow("link beside the old file, I/O error")
        << "linkat"
        << "EIO" << 1 << 300 << true << false << replace;
    QTest::newRow("replacing, I/O error")
        << rename << "EIO" << 1 << 300 << true << false << replace;
    QTest::newRow("replacing, the temporary file taken away")
        << rename << "ENOENT" << 1 << 300 << true << true
        << QStringLiteral("保存の途中の一時ファイルが、名前を付ける前になくなりました"
                          "（ほかのプログラムが消したのかもしれません）。もう一度保存して"
                          "ください。");
    QTest::newRow("replacing, an error without words")
        << rename << "EXDEV" << 1 << 300 << true << false
        << QStringLiteral("元のファイルを新しい内容で置き換えられませんでした（エラー%1）。")
               .arg(EXDEV);
    QTest::newRow("replacing, disk full")
        << rename << "ENOSPC" << 1 << 300 << true << false << FULL_DISK;
    QTest::newRow("close of a new name, I/O error")
        << "close"
        << "EIO" << 1 << 300 << false << false << ioError;
    QTest::newRow("close beside the old file, I/O error")
        << "close"
        << "EIO" << 1 << 300 << true << false << ioError;
    QTest::newRow("named: write, disk full") << "write"
                                             << "ENOSPC" << 1 << 300 << true << true << FULL_DISK;
    QTest::newRow("named: sync, I/O error") << "fsync"
                                            << "EIO" << 1 << 300 << false << true << ioError;
    QTest::newRow("named: close, I/O error") << "close"
                                             << "EIO" << 1 << 300 << true << true << ioError;
    QTest::newRow("named: replacing, I/O error")
        << rename << "EIO" << 1 << 300 << true << true << replace;
    QTest::newRow("named: new name, no permission")
        << rename << "EACCES" << 1 << 300 << false << true << "に書き込む権限がありません。";
}

void TestSaveFile::failingStep()
{
    QFETCH(QString, call);
    QFETCH(QString, error);
    QFETCH(int, when);
    QFETCH(int, points);
    QFETCH(bool, overExisting);
    QFETCH(bool, named);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("walk.trk"));
    QString message, warning;
    QVERIFY2(writeTrackFile(existing, *walk(300), &message, &warning), qPrintable(message));
    const QString path = overExisting ? existing : dir.filePath(QStringLiteral("new.trk"));

    QStringList calls { call };
    QStringList injections;
    // Libraries are opened and closed before the save: opens and closes count from the save's.
    const bool counted = named || call == QLatin1String("close");
    if (counted) {
        calls << QStringLiteral("openat");
        QString problem;
        const QMap<QString, int> counts = callsBeforeUnnamedFile(path, points, calls, &problem);
        if (!problem.isEmpty())
            QSKIP(qPrintable(problem));
        if (overExisting)
            QVERIFY2(writeTrackFile(existing, *walk(300), &message, &warning), qPrintable(message));
        else
            QVERIFY(QFile::remove(path));
        // Where the file system has no unnamed files, the save takes a temporary name.
        if (named)
            injections
                << QStringLiteral("openat:error=EOPNOTSUPP:when=%1").arg(counts["openat"] + 1);
        when += counts.value(call);
    }
    const QByteArray old = contents(existing);
    const QStringList before = folderEntries(dir.path());
    injections << QStringLiteral("%1:error=%2:when=%3").arg(call, error).arg(when);

    const HelperRun run = runHelper(path, points, calls, injections);
    if (!run.problem.isEmpty())
        QSKIP(qPrintable(run.problem));
    QVERIFY2(run.exitCode == 1 && run.trace.count(QLatin1String("(INJECTED)")) == injections.size(),
        qPrintable(
            QStringLiteral("exit %1: %2\n%3").arg(run.exitCode).arg(run.message, run.trace)));
    QVERIFY2(run.message.startsWith(QStringLiteral("ファイル「%1」に保存できません。").arg(path))
            && run.message.endsWith(reason),
        qPrintable(run.message));
    QCOMPARE(contents(existing), old);
    QCOMPARE(folderEntries(dir.path()), before);
}

void TestSaveFile::replacesWholeKeepingMode_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<QString>("name");
    // 251 letters and the 4 of the ending make 255 bytes, the longest file name usual Linux file
    // systems accept. A temporary name formed by adding to it would be refused.
    const QString longest = QString(251, QLatin1Char('w')) + QStringLiteral(".trk");
    QTest::newRow("unnamed file") << false << QStringLiteral("walk.trk");
    QTest::newRow("temporary name") << true << QStringLiteral("walk.trk");
    // The temporary name is short whatever the target's.
    QTest::newRow("unnamed file, 255-byte name") << false << longest;
    QTest::newRow("temporary name, 255-byte name") << true << longest;
}

void TestSaveFile::replacesWholeKeepingMode()
{
    QFETCH(bool, named);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QString message, warning;
    QVERIFY2(writeTrackFile(path, *walk(300), &message, &warning), qPrintable(message));
    QVERIFY(QFile::setPermissions(
        path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    QStringList injections;
    if (named) {
        QString problem;
        const QMap<QString, int> counts
            = callsBeforeUnnamedFile(path, 3, { QStringLiteral("openat") }, &problem);
        if (!problem.isEmpty())
            QSKIP(qPrintable(problem));
        QVERIFY2(writeTrackFile(path, *walk(300), &message, &warning), qPrintable(message));
        injections << QStringLiteral("openat:error=EOPNOTSUPP:when=%1").arg(counts["openat"] + 1);
    }
    const HelperRun run = runHelper(path, 3, { QStringLiteral("openat") }, injections);
    if (!run.problem.isEmpty())
        QSKIP(qPrintable(run.problem));
    QVERIFY2(run.exitCode == 0, qPrintable(run.message));
    QCOMPARE(run.trace.count(QLatin1String("(INJECTED)")), injections.size());
    QByteArray expected;
    QVERIFY(trackFileBytes(*walk(3), &expected, &message));
    QCOMPARE(contents(path), expected);
    struct stat status;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
    QCOMPARE(status.st_mode & 07777, mode_t(0640));
    QCOMPARE(folderEntries(dir.path()), QStringList { name });
}

void TestSaveFile::refusesWhatIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("named pipe") << u"fifo"_qs << false;
    QTest::newRow("link to a named pipe") << u"fifo"_qs << true;
    QTest::newRow("device") << u"device"_qs << false;
    QTest::newRow("link to a device") << u"device"_qs << true;
}

// Saving over a device or a pipe would put a regular file in its place.
void TestSaveFile::refusesWhatIsNoFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, throughLink);
    QTemporaryDir dir;
    const QString node = dir.filePath(QStringLiteral("node"));
    const QByteArray nodeName = QFile::encodeName(node);
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(makeNamedPipe(node), QString());
    } else {
        // The null device's numbers, made in the test's own folder.
        if (::mknod(nodeName.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            QSKIP("needs root to make a device node");
    }
    QString path = node;
    if (throughLink) {
        path = dir.filePath(QStringLiteral("walk.trk"));
        QVERIFY(QFile::link(node, path));
    }
    const QStringList before = folderEntries(dir.path());
    QString message, warning;
    QVERIFY(!writeTrackFile(path, *walk(3), &message, &warning));
    QVERIFY2(message.endsWith(QStringLiteral(
                 "同じ名前の、通常のファイルではないもの（装置や名前付きパイプなど）があります。")),
        qPrintable(message));
    struct stat status;
    QCOMPARE(::lstat(nodeName.constData(), &status), 0);
    QVERIFY(kind == QLatin1String("fifo") ? S_ISFIFO(status.st_mode) : S_ISCHR(status.st_mode));
    QCOMPARE(folderEntries(dir.path()), before);
}

void TestSaveFile::syncsTheNewName_data()
{
    QTest::addColumn<bool>("overExisting");
    QTest::newRow("new file") << false;
    QTest::newRow("over an existing file") << true;
}

// The name a save gives is on the disk when it reports success: the directory is synced after it.
void TestSaveFile::syncsTheNewName()
{
    QFETCH(bool, overExisting);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("walk.trk"));
    QString message, warning;
    if (overExisting)
        QVERIFY2(writeTrackFile(path, *walk(300), &message, &warning), qPrintable(message));
    // Nothing is made to fail here; the trace only serves to check the order of the calls.
    const HelperRun run = runHelper(path, 3,
        { QStringLiteral("openat"), QStringLiteral("fsync"), QStringLiteral("linkat"),
            QStringLiteral("?rename"), QStringLiteral("?renameat"), QStringLiteral("?renameat2") },
        {});
    if (!run.problem.isEmpty())
        QSKIP(qPrintable(run.problem));
    QVERIFY2(run.exitCode == 0, qPrintable(run.message));
    const QRegularExpression naming(QStringLiteral("\\b(linkat|rename|renameat|renameat2)\\("));
    qsizetype named = -1;
    // Keeps the end of the last naming call. Over an existing file there can be two, linkat and
    // then a rename, and only a sync after the second covers the final name.
    for (auto it = naming.globalMatch(run.trace); it.hasNext();)
        named = it.next().capturedEnd();
    QVERIFY2(named >= 0, qPrintable(run.trace));
    // Finds an open of a directory, remembers the descriptor it returned and looks in the later
    // lines for an fsync of the same number that returned 0, as in an openat ending in "= 5"
    // followed by "fsync(5) = 0".
    const QRegularExpression directorySync(
        QStringLiteral("openat\\([^\\n]*O_DIRECTORY[^\\n]*\\) += "
                       "(\\d+)\\n(?:[^\\n]*\\n)*?[^\\n]*fsync\\(\\1\\) += 0"));
    // The search starts behind the last naming call, so a directory opened earlier does not count.
    QVERIFY2(directorySync.match(run.trace, named).hasMatch(), qPrintable(run.trace));
}

void TestSaveFile::failedFolderSync_data()
{
    QTest::addColumn<bool>("named"); // on a file system without unnamed files
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("warning"); // empty: none
    const QString ioError = QStringLiteral("（入出力エラーが発生しました）");
    QTest::newRow("unnamed file, I/O error") << false << "EIO" << ioError;
    QTest::newRow("temporary name, I/O error") << true << "EIO" << ioError;
    QTest::newRow("temporary name, disk full") << true << "ENOSPC"
                                               << "（空き容量が足りません）";
    // A file system that cannot sync a folder says so; that is no error of the disk.
    QTest::newRow("no sync for folders") << false << "EINVAL" << QString();
}

// The sync of the folder comes after the new file has replaced the old one: the save is done,
// with a warning when the disk reported an error.
void TestSaveFile::failedFolderSync()
{
    QFETCH(bool, named);
    QFETCH(QString, error);
    QFETCH(QString, warning);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("walk.trk"));
    QString message, notice;
    QVERIFY2(writeTrackFile(path, *walk(300), &message, &notice), qPrintable(message));
    const QStringList calls { QStringLiteral("openat"), QStringLiteral("fsync") };
    // The helper syncs twice: the new file, then the folder.
    QStringList injections { QStringLiteral("fsync:error=%1:when=2").arg(error) };
    if (named) {
        QString problem;
        const QMap<QString, int> counts = callsBeforeUnnamedFile(path, 3, calls, &problem);
        if (!problem.isEmpty())
            QSKIP(qPrintable(problem));
        injections << QStringLiteral("openat:error=EOPNOTSUPP:when=%1").arg(counts["openat"] + 1);
    }
    const HelperRun run = runHelper(path, 3, calls, injections);
    if (!run.problem.isEmpty())
        QSKIP(qPrintable(run.problem));
    QCOMPARE(run.trace.count(QLatin1String("(INJECTED)")), injections.size());
    // The failed sync is of the folder the save opened last.
    const QRegularExpression injected(QStringLiteral("fsync\\((\\d+)\\)[^\\n]*\\(INJECTED\\)"));
    const QRegularExpressionMatch sync = injected.match(run.trace);
    QVERIFY2(sync.hasMatch(), qPrintable(run.trace));
    const QRegularExpression folderOpen(
        QStringLiteral("openat\\([^\\n]*O_DIRECTORY[^\\n]*\\) += (\\d+)\\n"));
    QString lastFolder;
    for (auto it = folderOpen.globalMatch(run.trace.left(sync.capturedStart())); it.hasNext();)
        lastFolder = it.next().captured(1);
    QCOMPARE(sync.captured(1), lastFolder);
    if (warning.isEmpty()) {
        QVERIFY2(run.exitCode == 0 && run.message.isEmpty(), qPrintable(run.message));
    } else {
        QCOMPARE(run.exitCode, 3);
        QCOMPARE(run.message,
            QStringLiteral(
                "ファイル「%1」を保存しましたが、内容をディスクに確実に残す処理で、ディスク"
                "がエラーを報告しました%2。停電などがあると、保存が失われるおそれがあり"
                "ます。")
                .arg(path, warning));
    }
    QByteArray expected;
    QVERIFY(trackFileBytes(*walk(3), &expected, &message));
    QCOMPARE(contents(path), expected);
    QCOMPARE(folderEntries(dir.path()), QStringList { QStringLiteral("walk.trk") });
}

void TestSaveFile::linksThatLoop_data()
{
    QTest::addColumn<QString>("name"); // in a folder of links that lead round in loops
    QTest::addColumn<bool>("save"); // saved to, or opened for reading
    QTest::newRow("saving onto a loop") << QStringLiteral("loop1") << true;
    QTest::newRow("saving into a folder that loops") << QStringLiteral("loopdir/walk.trk") << true;
    QTest::newRow("reading a loop") << QStringLiteral("loop1") << false;
    QTest::newRow("reading in a folder that loops") << QStringLiteral("loopdir/walk.trk") << false;
}

// A name whose links lead round in a loop is refused for saving and for reading, and no link on
// the loop is replaced.
void TestSaveFile::linksThatLoop()
{
    QFETCH(QString, name);
    QFETCH(bool, save);
    QTemporaryDir dir;
    const std::pair<const char *, const char *> links[] = { { "loop1", "loop2" },
        { "loop2", "loop1" }, { "loopdir", "loopdir2" }, { "loopdir2", "loopdir" } };
    for (const auto &[link, target] : links)
        QVERIFY(QFile::link(QLatin1String(target), dir.filePath(QLatin1String(link))));
    const QStringList before = folderEntries(dir.path());
    const QString path = dir.filePath(name);
    const QString loops = QStringLiteral("リンクがループしていて、ファイルにたどり着けません。");

    QString message;
    if (save) {
        QString warning;
        QVERIFY(!saveFileContents(path, "new contents", &message, &warning));
        QCOMPARE(message, loops);
    } else {
        QFile file;
        QVERIFY(!openReadableFile(path, file, &message));
        QCOMPARE(message, QStringLiteral("ファイル「%1」を開けません。%2").arg(path, loops));
        QVERIFY(!file.isOpen());
    }
    QCOMPARE(folderEntries(dir.path()), before);
}

// A link to a link to a name that does not exist: the save creates the file at the end of the
// chain and keeps both links, as a save through one link does.
void TestSaveFile::linkToALinkToNothingCreatesTheFile()
{
    QTemporaryDir dir;
    QVERIFY(QFile::link(QStringLiteral("middle.trk"), dir.filePath(QStringLiteral("walk.trk"))));
    QVERIFY(QFile::link(QStringLiteral("end.trk"), dir.filePath(QStringLiteral("middle.trk"))));
    QString reason, warning;
    QVERIFY2(saveFileContents(
                 dir.filePath(QStringLiteral("walk.trk")), "the contents", &reason, &warning),
        qPrintable(reason));
    QCOMPARE(warning, QString());
    QCOMPARE(contents(dir.filePath(QStringLiteral("end.trk"))), QByteArray("the contents"));
    QCOMPARE(folderEntries(dir.path()),
        (QStringList { "end.trk", "middle.trk -> end.trk", "walk.trk -> middle.trk" }));
}

void TestSaveFile::abandonedTemporaryFiles_data()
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

// Before it writes, a save removes from the folder the temporary files of the program's form that
// this user's saves left when their process ended without renaming them, once they are old
// enough that no save can still be making them; nothing else.
void TestSaveFile::abandonedTemporaryFiles()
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
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("pipe")) {
        QCOMPARE(makeNamedPipe(path), QString());
    } else if (kind == QLatin1String("link")) {
        const QString target = dir.filePath(QStringLiteral("old.trk"));
        QVERIFY(writeFile(target, "old contents"));
        QVERIFY(age(target, minutes));
        QVERIFY(QFile::link(QStringLiteral("old.trk"), path));
    } else {
        QVERIFY(writeFile(path, "left by a save"));
    }
    if (otherUser)
        QVERIFY(giveToNobody({ path }));
    QVERIFY(age(path, minutes));
    const QStringList before = folderEntries(dir.path());

    QString reason, warning;
    QVERIFY2(
        saveFileContents(dir.filePath(QStringLiteral("walk.trk")), "the track", &reason, &warning),
        qPrintable(reason));
    QStringList expected = before;
    if (removed)
        expected.removeOne(QFileInfo(path).fileName());
    expected << QStringLiteral("walk.trk");
    expected.sort();
    QCOMPARE(folderEntries(dir.path()), expected);
}

// No application object is created; QProcess is used here only through its blocking waits, which
// need no event loop.
QTEST_APPLESS_MAIN(TestSaveFile)
#include "tst_savefile.moc"
