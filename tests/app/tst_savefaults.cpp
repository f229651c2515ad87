// The window's save meeting what the disk and other programs do, with the window in a process of
// its own (tests/app/windowsave.cpp) so that strace can break or hold its system calls: a folder
// sync the disk refuses after the file is in place, and the companion saving into the same
// folder while the window's save runs, and the other way round.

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

namespace {

const QString WINDOW_SAVE = QStringLiteral(QELVO_WINDOW_SAVE);
const QString WALK = QStringLiteral(QELVO_SOURCE_DIR "/examples/walk-degrees.trk");
const QString RIDE = QStringLiteral(QELVO_SOURCE_DIR "/examples/ride-metres.trk");
const QString RENAMES = QStringLiteral("?rename,?renameat,?renameat2");

struct Run
{
    int status = -1;
    QStringList lines; // standard output
    QString err;
};

Run lines(const ProgramRun &run)
{
    return { run.status, QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts), run.err };
}

// Starts the window's save, under strace with straceOptions when there are any.
void startWindowSave(
    QProcess &process, const QStringList &arguments, const QStringList &straceOptions = {})
{
    startProgram(process, WINDOW_SAVE, arguments,
        { .through = straceOptions.isEmpty() ? QStringList() : straceCommand(straceOptions) });
}

Run windowSave(const QStringList &arguments, const QStringList &straceOptions = {})
{
    QProcess process;
    startWindowSave(process, arguments, straceOptions);
    return lines(finishProgram(process));
}

} // namespace

class TestSaveFaults : public QObject
{
    Q_OBJECT

private slots:
    void folderSyncFailureIsToldAfterTheSave_data();
    void folderSyncFailureIsToldAfterTheSave();
    void bothProgramsSaveIntoOneFolder_data();
    void bothProgramsSaveIntoOneFolder();
};

void TestSaveFaults::folderSyncFailureIsToldAfterTheSave_data()
{
    QTest::addColumn<bool>("overExisting");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("what"); // how the message names the error
    QTest::newRow("new name, I/O error")
        << false << "EIO" << QStringLiteral("入出力エラーが発生しました");
    QTest::newRow("over a file, disk full")
        << true << "ENOSPC" << QStringLiteral("空き容量が足りません");
}

// Once the new file has its name, the save is done: the window moves on as after any save and
// then says that the disk reported an error while making it durable.
void TestSaveFaults::folderSyncFailureIsToldAfterTheSave()
{
    QFETCH(bool, overExisting);
    QFETCH(QString, error);
    QFETCH(QString, what);
    if (const QString problem = straceProblem(); !problem.isEmpty())
        QSKIP(qPrintable(problem));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("walk.trk"));
    if (overExisting)
        QVERIFY(QFile::copy(RIDE, path));
    QTemporaryDir logDir;
    const QString log = logDir.filePath(QStringLiteral("strace.log"));

    // Only the sync of the folder itself fails.
    const Run r = windowSave({ dir.path(), "walk.trk" },
        { "-f", "-o", log, "-P", dir.path(), "-e", "trace=fsync", "-e",
            "inject=fsync:error=" + error });
    QVERIFY2(r.status == 0, qPrintable(r.lines.join(u'\n') + r.err));
    QCOMPARE(contents(log).count("(INJECTED)"), 1);
    const QString moved = QStringLiteral("frame1 hidden, Text3 walk.trk, graph_disp shown");
    const QStringList expected {
        QStringLiteral("while the message is up: ") + moved,
        QStringLiteral("message: ファイル「%1」を保存しましたが、内容をディスクに確実に残す処理で、"
                       "ディスクがエラーを報告しました（%2）。停電などがあると、保存が失われる"
                       "おそれがあります。")
            .arg(path, what),
        QStringLiteral("after the save: ") + moved,
        QStringLiteral("the file holds the track"),
    };
    QCOMPARE(r.lines, expected);
    QCOMPARE(folderEntries(dir.path()), QStringList { QStringLiteral("walk.trk") });
}

void TestSaveFaults::bothProgramsSaveIntoOneFolder_data()
{
    QTest::addColumn<bool>("windowHeld"); // whose save is held at its rename
    QTest::newRow("the window's save held, the companion saves") << true;
    QTest::newRow("the companion's save held, the window saves") << false;
}

// One program's save is held between naming its new file and the rename, its file made to look
// old; the other program's save into the folder leaves it, since its process runs. Both then
// complete.
void TestSaveFaults::bothProgramsSaveIntoOneFolder()
{
    QFETCH(bool, windowHeld);
    if (const QString problem = straceProblem(); !problem.isEmpty())
        QSKIP(qPrintable(problem));
    QTemporaryDir dir;
    const QString windows = dir.filePath(QStringLiteral("window.trk"));
    const QString companions = dir.filePath(QStringLiteral("companion.trk"));
    // A replace, so that the new file has a temporary name beside the old one.
    QVERIFY(QFile::copy(RIDE, windows));
    QVERIFY(QFile::copy(RIDE, companions));
    const QStringList hold { "-f", "-o", "/dev/null", "-e", "trace=" + RENAMES, "-e",
        "inject=" + RENAMES + ":delay_enter=8s" };
    const QStringList windowArguments { dir.path(), "window.trk" };
    const QStringList companionArguments { "convert", WALK, companions };

    QProcess held;
    if (windowHeld)
        startWindowSave(held, windowArguments, hold);
    else
        startCompanion(held, companionArguments, { .through = straceCommand(hold) });
    const QString temporary = awaitTemporary(dir.path(), held);
    if (temporary.isEmpty())
        QFAIL(qPrintable(QStringLiteral("no temporary file: ") + finishProgram(held).err));
    QVERIFY(age(dir.filePath(temporary), 11));

    const Run other
        = windowHeld ? lines(runCompanion(companionArguments)) : windowSave(windowArguments);
    QVERIFY2(other.status == 0, qPrintable(other.lines.join(u'\n') + other.err));
    QVERIFY2(held.state() != QProcess::NotRunning, "the held save ended before the other's");
    QVERIFY(QFile::exists(dir.filePath(temporary)));

    const Run first = lines(finishProgram(held));
    QVERIFY2(first.status == 0, qPrintable(first.lines.join(u'\n') + first.err));
    const Run window = windowHeld ? first : other;
    QCOMPARE(window.lines,
        (QStringList { "after the save: frame1 hidden, Text3 window.trk, graph_disp shown",
            "the file holds the track" }));
    QCOMPARE(contents(companions), contents(WALK));
    QCOMPARE(folderEntries(dir.path()), (QStringList { "companion.trk", "window.trk" }));
}

QTEST_GUILESS_MAIN(TestSaveFaults)
#include "tst_savefaults.moc"
