// A save reports success only for a file it wrote whole, and on any failure leaves the old file as
// it was and no new file behind: on a real full file system, and with each system call of the
// save failing in turn.

#include "../support/smalltmpfs.h"
#include "trackfile.h"
#include "trackformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

const QString FULL_DISK = QStringLiteral("ディスクの空き容量が足りません。");

std::unique_ptr<TrackRecord> walk(int points, float shift = 0.0f)
{
    auto track = std::make_unique<TrackRecord>();
    track->pointCount = points;
    track->sampleInterval = 1;
    for (int i = 1; i <= points; ++i) {
        track->pointX[i] = 139.7671f + shift + float(i) * 1e-4f;
        track->pointY[i] = 35.6812f - float(i) * 1e-4f;
        track->pointZ[i] = float(i % 50);
    }
    return track;
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestSaveFile : public QObject
{
    Q_OBJECT
private slots:
    void ontoFullDisk_data();
    void ontoFullDisk();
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
};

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
    const QByteArray old = contentsOf(existing);
    QVERIFY2(old.size() > 8192, qPrintable(QString::number(old.size())));
    QVERIFY(fillLeaving(full, left));
    const QStringList before = entries(full);

    const QString path = overExisting ? existing : QDir(full).filePath(QStringLiteral("new.trk"));
    const auto track = walk(points, 0.5f);
    QVERIFY(!writeTrackFile(path, *track, &error, &warning));
    QCOMPARE(error,
        QStringLiteral("ファイル「%1」に保存できません。%2")
            .arg(QDir::toNativeSeparators(path), FULL_DISK));
    QCOMPARE(contentsOf(existing), old);
    QCOMPARE(entries(full), before);
    QCOMPARE(freeBytes(full), qint64(left));
}

// The helper saving a track of the given size to path under strace, with faults injected.
struct HelperRun
{
    int exitCode = -1;
    QString message; // what the helper printed: the save's message
    QString trace; // the traced calls, injected ones marked
    QString problem; // why the run could not be made
};

HelperRun runHelper(
    const QString &path, int points, const QStringList &calls, const QStringList &injections)
{
    HelperRun run;
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()) {
        run.problem = QStringLiteral("strace is not installed");
        return run;
    }
    QTemporaryDir logDir;
    const QString log = logDir.filePath(QStringLiteral("strace.log"));
    QStringList arguments { QStringLiteral("-f"), QStringLiteral("-o"), log, QStringLiteral("-e"),
        QStringLiteral("trace=") + calls.join(QLatin1Char(',')) };
    for (const QString &injection : injections)
        arguments << QStringLiteral("-e") << QStringLiteral("inject=") + injection;
    arguments << QStringLiteral(QELVO_SAVE_HELPER) << path << QString::number(points);
    QProcess helper;
    helper.start(strace, arguments);
    if (!helper.waitForFinished(30000)) {
        run.problem = QStringLiteral("strace did not finish");
        return run;
    }
    const QString err = QString::fromLocal8Bit(helper.readAllStandardError());
    if (err.contains(QStringLiteral("ptrace"))) {
        run.problem = QStringLiteral("strace may not trace here: ") + err;
        return run;
    }
    run.exitCode = helper.exitCode();
    run.message = QString::fromUtf8(helper.readAllStandardOutput()) + err;
    run.trace = QString::fromLocal8Bit(contentsOf(log));
    return run;
}

// How many opens and closes (where traced) the helper makes before it opens its unnamed file,
// from a run that saves to path; empty with the reason in *problem where that cannot be told.
QMap<QString, int> callsBeforeUnnamedFile(
    const QString &path, int points, const QStringList &calls, QString *problem)
{
    const HelperRun count = runHelper(path, points, calls, {});
    *problem = count.problem;
    const qsizetype at = count.trace.indexOf(QLatin1String("O_TMPFILE"));
    if (problem->isEmpty() && (at < 0 || count.exitCode != 0))
        *problem = QStringLiteral("the save made no unnamed file: ") + count.message + count.trace;
    QMap<QString, int> counts;
    if (!problem->isEmpty())
        return counts;
    const QString before = count.trace.left(count.trace.lastIndexOf(QLatin1Char('\n'), at));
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
    const QString ioError = QStringLiteral("書き込み中にエラー%1が発生しました。").arg(EIO);
    const QString replace
        = QStringLiteral("元のファイルを新しい内容で置き換えられませんでした（エラー%1）。")
              .arg(EIO);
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
        << QStringLiteral("エラー%1が発生しました。").arg(EIO);
    QTest::newRow("link beside the old file, no permission")
        << "linkat"
        << "EACCES" << 1 << 300 << true << false << "に書き込む権限がありません。";
    QTest::newRow("link beside the old file, I/O error")
        << "linkat"
        << "EIO" << 1 << 300 << true << false << replace;
    QTest::newRow("replacing, I/O error")
        << rename << "EIO" << 1 << 300 << true << false << replace;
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
    const QByteArray old = contentsOf(existing);
    const QStringList before = entries(dir.path());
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
    QCOMPARE(contentsOf(existing), old);
    QCOMPARE(entries(dir.path()), before);
}

void TestSaveFile::replacesWholeKeepingMode_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<QString>("name");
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
    QCOMPARE(contentsOf(path), expected);
    struct stat status;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
    QCOMPARE(status.st_mode & 07777, mode_t(0640));
    QCOMPARE(entries(dir.path()), QStringList { name });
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
        QCOMPARE(::mkfifo(nodeName.constData(), 0600), 0);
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
    const QStringList before = entries(dir.path());
    QString message, warning;
    QVERIFY(!writeTrackFile(path, *walk(3), &message, &warning));
    QVERIFY2(message.endsWith(QStringLiteral(
                 "同じ名前の、通常のファイルではないもの（装置や名前付きパイプなど）があります。")),
        qPrintable(message));
    struct stat status;
    QCOMPARE(::lstat(nodeName.constData(), &status), 0);
    QVERIFY(kind == QLatin1String("fifo") ? S_ISFIFO(status.st_mode) : S_ISCHR(status.st_mode));
    QCOMPARE(entries(dir.path()), before);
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
    const HelperRun run = runHelper(path, 3,
        { QStringLiteral("openat"), QStringLiteral("fsync"), QStringLiteral("linkat"),
            QStringLiteral("?rename"), QStringLiteral("?renameat"), QStringLiteral("?renameat2") },
        {});
    if (!run.problem.isEmpty())
        QSKIP(qPrintable(run.problem));
    QVERIFY2(run.exitCode == 0, qPrintable(run.message));
    const QRegularExpression naming(QStringLiteral("\\b(linkat|rename|renameat|renameat2)\\("));
    qsizetype named = -1;
    for (auto it = naming.globalMatch(run.trace); it.hasNext();)
        named = it.next().capturedEnd();
    QVERIFY2(named >= 0, qPrintable(run.trace));
    const QRegularExpression directorySync(
        QStringLiteral("openat\\([^\\n]*O_DIRECTORY[^\\n]*\\) += "
                       "(\\d+)\\n(?:[^\\n]*\\n)*?[^\\n]*fsync\\(\\1\\) += 0"));
    QVERIFY2(directorySync.match(run.trace, named).hasMatch(), qPrintable(run.trace));
}

void TestSaveFile::failedFolderSync_data()
{
    QTest::addColumn<bool>("named"); // on a file system without unnamed files
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("warning"); // empty: none
    const QString ioError = QStringLiteral("（エラー%1）").arg(EIO);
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
    QCOMPARE(contentsOf(path), expected);
    QCOMPARE(entries(dir.path()), QStringList { QStringLiteral("walk.trk") });
}

QTEST_APPLESS_MAIN(TestSaveFile)
#include "tst_savefile.moc"
