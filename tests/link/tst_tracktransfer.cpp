/*
 * Runs whole transfers between TrackTransfer and a fake logger program on a pseudo-terminal, and
 * checks what the transfer reports, keeps and releases. The main test is a table: a row gives the
 * logger's arguments and the expected outcome, signals, counters and part of the closing
 * statement. The other tests cover waiting for the first byte, ticks run by the caller, and
 * devices that must be refused because of their permissions, a lock, another reader or their kind.
 * A logger has to be started before the transfer that opens its device, and finish() is asked of
 * it only once that transfer has ended.
 */
#include "asnobody.h"
#include "endstatement.h"
#include "fakeloggerrun.h"
#include "fakeloggerwire.h"
#include "filecontents.h"
#include "filledtrack.h"
#include "openfiles.h"
#include "printitems.h"
#include "trackcompare.h"
#include "tracktransfer.h"

#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

#include <grp.h>
#include <unistd.h>

// Lets a LoggerTrack be a column of the test table and be fetched from it.
Q_DECLARE_METATYPE(LoggerTrack)

using namespace std::chrono_literals;
using Outcome = TrackTransfer::Outcome;

namespace {

// Arguments for a logger that makes up its own data. The count is the one sent on the wire, so in
// mode 1 it includes the two fixes.
QStringList generated(int count, int mode)
{
    return { QStringLiteral("--generate"), QString::number(count), QStringLiteral("--mode"),
        QString::number(mode) };
}

} // namespace

class TestTrackTransfer : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the others; a skip here skips the whole class.
    void initTestCase();
    void transfer_data();
    void transfer();
    void waitsForFirstByteUntilCancelled();
    void runsItsTicksWithoutEventLoop();
    void refusesUnreadableDevice();
    void refusesDeviceInUse();
    void refusesDeviceHeldWithoutItsLock();
    void refusesFileThatIsNoTerminal();

private:
    // Shared by all the tests of the class, so the files written into it need different names.
    QTemporaryDir m_dir;
};

void TestTrackTransfer::initTestCase()
{
    if (!QFileInfo(FakeLoggerRun::program()).isExecutable())
        QSKIP("the fake logger has not been built");
    if (!QFileInfo::exists(QStringLiteral("/dev/ptmx")))
        QSKIP("this machine has no pseudo-terminals");
    QVERIFY(m_dir.isValid());
}

void TestTrackTransfer::transfer_data()
{
    QTest::addColumn<QStringList>("arguments"); // empty: no logger, a device that does not exist
    QTest::addColumn<bool>("paced"); // at the wire's pace; otherwise as fast as it is read
    QTest::addColumn<LoggerTrack>("sent"); // what a completed transfer must hold
    QTest::addColumn<bool>("intact"); // whether it does
    QTest::addColumn<bool>("cancelAfterCount");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QStringList>("told"); // what the signals told before progressChanged()
    QTest::addColumn<qint64>("dropped");
    QTest::addColumn<QString>("statementPart"); // empty: nothing to say at all
    QTest::addColumn<int>("kept"); // complete points received

    // A transfer that opens its device reports this first, then the count exactly as received,
    // fixes included.
    const auto told = [](int count) {
        return QStringList { QStringLiteral("opened"), QStringLiteral("count %1").arg(count) };
    };
    // Builds a row that must complete without a warning. In mode 1 two of the count are fixes, so
    // 7 keeps 5 points; the lower bound of 0 covers counts of 0 and 1, which would give -2 and -1.
    const auto completed = [&](const char *name, int count, int mode, const QStringList &more = {},
                               bool paced = false) {
        QTest::newRow(name) << generated(count, mode) + more << paced
                            << generateLoggerTrack(count, mode) << true << false
                            << int(Outcome::Completed) << told(count) << qint64(0) << QString()
                            << std::max(mode == 1 ? count - 2 : count, 0);
    };
    completed("mode 0", 6, 0);
    completed("mode 1", 7, 1);
    completed("mode 0, no point", 0, 0);
    completed("mode 1, fixes only", 2, 1);
    completed("mode 1, count 1", 1, 1);
    completed("mode 1, count 0", 0, 1);
    // Only mode 1 takes the fixes off the count: in mode 2 all four are points.
    completed("mode 2, no fixes", 4, 2);
    completed("mode 0, full", 3000, 0);
    // 3002 less the two fixes is 3000, the same number of points as the full transfer in mode 0.
    completed("mode 1, full", 3002, 1);
    completed("record in two pieces", 5, 0, { "--split", "9" });
    completed("count in two pieces", 5, 0, { "--split", "1" });
    completed("every group bunched with the next", 20, 1, { "--groups-per-write", "2" });
    completed("records cut across group boundaries", 8, 0, { "--write-size", "7" });
    completed("continuous stream, no pause", 60, 1, { "--pause", "0" }, true);
    completed("continuous stream in writes of four groups", 30, 0,
        { "--pause", "0", "--groups-per-write", "4" }, true);

    QString error;
    // The file's count leaves out the fixes: 2 here becomes 4 on the wire. Mixed separators, a
    // bare .5 and Windows line ends must be read as well.
    const QString fileTrack = writeFileIn(m_dir.path(), QStringLiteral("mode1.txt"),
        "2 1 1 3\r\n139.1 35.2 10\r\n-5 .5 2\r\n"
        "7,8,-9\r\n139.2 35.3 11\r\n");
    const LoggerTrack fromFile = *readLoggerTrackFile(fileTrack, &error);
    QTest::newRow("track file, mode 1")
        << QStringList { QStringLiteral("--track"), fileTrack } << false << fromFile << true
        << false << int(Outcome::Completed) << told(4) << qint64(0) << QString() << 2;

    // Point 2's x (group 9) sent raw: a digit byte of 10 carries into the place above; sign code
    // 7 repeats the signs of point 1's z (-9: negative, multiplying).
    const QString plain
        = writeFileIn(m_dir.path(), QStringLiteral("plain.txt"), "3 1 0 0\n1 2 -9\n4 5 6\n7 8 9\n");
    LoggerTrack carried = *readLoggerTrackFile(plain, &error);
    // Index 3 is point 2's x, as mode 0 has no origin fix before the points. Ten in the tenths
    // place gives 1.0.
    carried.values[3] = 1.0;
    QTest::newRow("digit byte above 9, completed with a warning")
        << QStringList { "--track", plain, "--raw-record", "9:000a0000000000000000" } << false
        << carried << true << false << int(Outcome::Completed) << told(3) << qint64(0)
        << QStringLiteral("1 個ありました（最初は「点2のX座標」）") << 3;
    // The digits give 0.125, and the sign comes from the -9 sent just before.
    carried.values[3] = -0.125;
    QTest::newRow("sign code 7, no warning")
        << QStringList { "--track", plain, "--raw-record", "9:07010205000000000000" } << false
        << carried << true << false << int(Outcome::Completed) << told(3) << qint64(0) << QString()
        << 3;

    LoggerTrack highBytes = generateLoggerTrack(5, 0);
    highBytes.sampleInterval = 0xC8;
    highBytes.auxCode = 0x90;
    highBytes.headerWord = 0xFEDC;
    // The seven bytes replace the header: count 5, interval 0xC8, mode 0, code 0x90 and word
    // 0xFEDC, which must match the fields set above.
    QTest::newRow("header bytes of 0x80 and above, unsigned")
        << generated(5, 0) + QStringList { "--header", "00,05,c8,00,90,fe,dc" } << false
        << highBytes << true << false << int(Outcome::Completed) << told(5) << qint64(0)
        << QString() << 5;

    // Five points in mode 0 are 20 groups on the wire, 5 of header and 15 records, so extra bytes
    // at 20 come after everything else.
    const LoggerTrack five = generateLoggerTrack(5, 0);
    QTest::newRow("extra bytes after the last group: counted, track kept")
        << generated(5, 0) + QStringList { "--extra-bytes", "20:3" } << false << five << true
        << false << int(Outcome::Completed) << told(5) << qint64(3)
        << QStringLiteral("余分な 3 バイト") << 5;
    QTest::newRow("extra bytes after the last group, at the wire's pace")
        << generated(5, 0) + QStringList { "--extra-bytes", "20:3", "--pause", "1" } << true << five
        << true << false << int(Outcome::Completed) << told(5) << qint64(3)
        << QStringLiteral("余分な 3 バイト") << 5;
    // After group 7 the reader takes the three extra bytes as the start of the next record. It
    // still fills every record, each from bytes three places early, and the last three bytes of
    // the stream are left over.
    QTest::newRow("extra bytes in the middle shift every later record: out of step")
        << generated(5, 0) + QStringList { "--extra-bytes", "7:3" } << false << five << false
        << false << int(Outcome::Completed) << told(5) << qint64(3)
        << QStringLiteral("余分な 3 バイト") << 5;
    // A single byte shifts the records after group 12 in the same way and leaves one byte over.
    QTest::newRow("one stray byte in the middle: out of step, never a clean success")
        << generated(5, 0) + QStringList { "--extra-bytes", "12:1" } << false << five << false
        << false << int(Outcome::Completed) << told(5) << qint64(1)
        << QStringLiteral("余分な 1 バイト") << 5;

    // The logger announces one point more than is accepted, and the transfer ends at the count.
    QTest::newRow("too many points")
        << generated(3000, 0) + QStringList { "--count", "3001" } << false << LoggerTrack() << false
        << false << int(Outcome::TooManyPoints) << told(3001) << qint64(0)
        << QStringLiteral("3001 点") << 0;
    // The signal carries the raw 3003, while the statement speaks of points: 3003 less the two
    // fixes.
    QTest::newRow("too many points, mode 1")
        << generated(3000, 1) + QStringList { "--count", "3003" } << false << LoggerTrack() << false
        << false << int(Outcome::TooManyPoints) << told(3003) << qint64(0)
        << QStringLiteral("3001 点") << 0;
    QTest::newRow("count FF FF") << generated(2, 0) + QStringList { "--header", "ff,ff,1,0,0,0,0" }
                                 << false << LoggerTrack() << false << false
                                 << int(Outcome::TooManyPoints) << told(65535) << qint64(0)
                                 << QStringLiteral("65535 点") << 0;
    const QString huge = writeFileIn(
        m_dir.path(), QStringLiteral("huge.txt"), "3 1 0 0\n1 2 3\n4 1e50 6\n7 8 9\n");
    // Point 1 is complete when point 2's y turns out too large, so one point counts as kept.
    QTest::newRow("value beyond single precision")
        << QStringList { QStringLiteral("--track"), huge } << false << LoggerTrack() << false
        << false << int(Outcome::ValueOutOfRange) << told(3) << qint64(0)
        << QStringLiteral("点2のY座標") << 1;
    const QString hugeFix
        = writeFileIn(m_dir.path(), QStringLiteral("hugefix.txt"), "0 1 1 0\n1 2 -4e38\n4 5 6\n");
    // No points, so the wire count is just the two fixes; the origin's third value is the one that
    // does not fit.
    QTest::newRow("fix beyond single precision")
        << QStringList { QStringLiteral("--track"), hugeFix } << false << LoggerTrack() << false
        << false << int(Outcome::ValueOutOfRange) << told(2) << qint64(0)
        << QStringLiteral("原点のZ座標") << 0;

    // Eight groups are the header's five and three records, which make one complete point.
    QTest::newRow("stall") << generated(5, 0) + QStringList { "--stall-after", "8" } << false
                           << LoggerTrack() << false << false << int(Outcome::Stalled) << told(5)
                           << qint64(0) << QStringLiteral("データが届かない") << 1;
    // Eleven groups are the header and six records, so two points are complete.
    QTest::newRow("hang-up") << generated(5, 0) + QStringList { "--hangup-after", "11" } << false
                             << LoggerTrack() << false << false << int(Outcome::HungUp) << told(5)
                             << qint64(0) << QStringLiteral("接続が切れました") << 2;
    // The logger stops after two records of point 1, which leaves the transfer waiting when the
    // cancel arrives.
    QTest::newRow("cancel") << generated(5, 0) + QStringList { "--stall-after", "7" } << false
                            << LoggerTrack() << false << true << int(Outcome::Cancelled) << told(5)
                            << qint64(0) << QStringLiteral("中止しました") << 0;
    // No logger is started here, so the transfer cannot even open its device and no signal but
    // finished() is expected.
    QTest::newRow("no such device")
        << QStringList() << false << LoggerTrack() << false << false << int(Outcome::OpenFailed)
        << QStringList() << qint64(0) << QStringLiteral("/dev/qelvo-no-such-port") << 0;
}

void TestTrackTransfer::transfer()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, paced);
    QFETCH(LoggerTrack, sent);
    QFETCH(bool, intact);
    QFETCH(bool, cancelAfterCount);
    QFETCH(int, outcome);
    QFETCH(QStringList, told);
    QFETCH(qint64, dropped);
    QFETCH(QString, statementPart);
    QFETCH(int, kept);

    FakeLoggerRun logger;
    QString device = QStringLiteral("/dev/qelvo-no-such-port");
    if (!arguments.isEmpty()) {
        // In lockstep the logger does not keep to the wire's timing, which keeps most rows short;
        // paced rows leave the option out.
        device = logger.start(
            arguments + (paced ? QStringList() : QStringList { QStringLiteral("--lockstep") }));
        QVERIFY2(!device.isEmpty(), qPrintable(logger.errors()));
    }

    TrackTransfer transfer(device, filledTrack());
    // Short only where the stall is the case: a busy machine may hold the logger back a moment.
    transfer.setStallTimeout(outcome == int(Outcome::Stalled) ? 300ms : 5000ms);
    // The signals in the order they came, in the same wording as the told column.
    QStringList heard;
    connect(
        &transfer, &TrackTransfer::opened, this, [&] { heard.append(QStringLiteral("opened")); });
    // The cancel is queued so that it runs from the event loop and not in the middle of the
    // transfer's own signal.
    connect(&transfer, &TrackTransfer::countReceived, this, [&](int count) {
        heard.append(QStringLiteral("count %1").arg(count));
        if (cancelAfterCount)
            QMetaObject::invokeMethod(&transfer, &TrackTransfer::cancel, Qt::QueuedConnection);
    });
    // Starts below any real value, so a completed transfer without points must still report
    // progress once, with 0 of 0, to pass the check at the end.
    int lastReceived = -1;
    int lastExpected = -1;
    // By the first progress, opened() and the count must already have been told. A signal has to
    // bring news: more points received, or a new expected number. A check that fails in here
    // returns only from the lambda, but the test is still marked as failed.
    connect(&transfer, &TrackTransfer::progressChanged, this, [&](int received, int expected) {
        QCOMPARE(heard, told);
        QVERIFY(received > lastReceived || expected != lastExpected);
        QVERIFY(received >= lastReceived);
        lastReceived = received;
        lastExpected = expected;
    });
    QSignalSpy finished(&transfer, &TrackTransfer::finished);
    transfer.start();
    // A transfer that fails to open may have finished within start(). Waiting then would run out
    // the whole minute, as no second signal comes.
    if (finished.isEmpty())
        QVERIFY(finished.wait(60000));
    // One more pass through the event loop gives a second finished() the chance to show before the
    // count is checked.
    QTest::qWait(0);
    QCOMPARE(finished.size(), 1);

    QCOMPARE(int(transfer.outcome()), outcome);
    QCOMPARE(finished.at(0).at(0).value<Outcome>(), transfer.outcome());
    // What each program says follows from these facts and this statement (the words:
    // tst_transferend, tst_windowendmessage, tst_companionendmessage).
    const TransferEnd &end = transfer.end();
    const QString statement = endStatement(end);
    QVERIFY2(statement.contains(statementPart), qPrintable(statement));
    // Needed beside the check above, because every string contains an empty one: a completed
    // transfer without a warning must say nothing at all.
    QCOMPARE(statement.isEmpty(), statementPart.isEmpty());
    // Among completed transfers, a statement is there exactly when the data may be out of step.
    QCOMPARE(end.mayBeOutOfStep(), outcome == int(Outcome::Completed) && !statementPart.isEmpty());
    QCOMPARE(heard, told);
    QCOMPARE(transfer.droppedBytes(), dropped);
    QCOMPARE(transfer.keptPoints(), kept);
    if (outcome == int(Outcome::Completed)) {
        // What the track should look like when the sent data is laid over the values held before.
        const TrackRecord expected = trackAsReceived(sent, filledTrack());
        QCOMPARE(transfer.receivedTrack().pointCount, expected.pointCount);
        const QString difference = trackDifference(transfer.receivedTrack(), expected);
        // Rows with shifted records must differ from what was sent; a match there would mean that
        // the row tests nothing.
        QVERIFY2(difference.isEmpty() == intact, qPrintable(difference));
        // The bound turns a point count below zero into the 0 that progress reports.
        QCOMPARE(lastExpected, std::max(expected.pointCount, 0));
        QCOMPARE(lastReceived, std::max(expected.pointCount, 0));
        // A completed transfer is taken as a whole, so there is no partial track to offer.
        QVERIFY(!transfer.canKeepPartial());
    } else {
        QVERIFY(statement.contains(device));
        // A value out of range rules out keeping, even with a complete point before it, as in the
        // row with 1e50 in point 2.
        const bool keepable = kept > 0 && outcome != int(Outcome::ValueOutOfRange);
        QCOMPARE(transfer.canKeepPartial(), keepable);
        // Where points can be kept, the programs leave the choice to the user or to an option.
        QCOMPARE(end.endedWithNothing(), outcome != int(Outcome::OpenFailed) && !keepable);
        if (keepable)
            QCOMPARE(transfer.partialTrack().pointCount, kept);
        // The logger may still be sending: the advice is to let it finish or start it again.
        const bool loggerGoesOn = outcome == int(Outcome::Stalled)
            || outcome == int(Outcome::Cancelled) || outcome == int(Outcome::TooManyPoints)
            || outcome == int(Outcome::ValueOutOfRange);
        // After a hang-up or a failed open, the statement must not suggest that the logger is
        // still sending.
        QCOMPARE(end.loggerMayGoOn(), loggerGoesOn);
    }
    QVERIFY(!transfer.isRunning());
    QVERIFY(deviceClosedHere(device));
    // Asked last, after the device is known to be closed on this side.
    QVERIFY2(logger.finish(), qPrintable(logger.errors()));
}

void TestTrackTransfer::waitsForFirstByteUntilCancelled()
{
    // With a stall after group 0 the logger opens its side but sends nothing.
    FakeLoggerRun logger;
    const QString device
        = logger.start(generated(5, 0) + QStringList { "--lockstep", "--stall-after", "0" });
    QVERIFY(!device.isEmpty());
    TrackTransfer transfer(device, filledTrack());
    transfer.setStallTimeout(50ms);
    QSignalSpy finished(&transfer, &TrackTransfer::finished);
    QVERIFY(transfer.start());
    // Many watchdog periods pass without a byte: the user may still be pressing the logger's keys.
    QVERIFY(!finished.wait(500));
    QVERIFY(transfer.isRunning());
    transfer.cancel();
    // Checked without waiting: cancel() emits finished() before it returns.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(transfer.outcome(), Outcome::Cancelled);
    QVERIFY(deviceClosedHere(device));
    // Cancelling a transfer that has ended must not report its end again.
    transfer.cancel();
    QCOMPARE(finished.size(), 1);
    QVERIFY(logger.finish());
}

// The caller runs the ticks: the transfer completes with no event loop running, and the question
// asked before each tick cancels it while it waits for the first byte.
void TestTrackTransfer::runsItsTicksWithoutEventLoop()
{
    FakeLoggerRun logger;
    const QString device = logger.start(generated(40, 1) + QStringList { "--lockstep" });
    QVERIFY(!device.isEmpty());
    TrackTransfer transfer(device, filledTrack());
    int progressSeen = 0;
    connect(&transfer, &TrackTransfer::progressChanged, this, [&] { ++progressSeen; });
    QSignalSpy finished(&transfer, &TrackTransfer::finished);
    // With Ticks::Caller, start() only opens the transfer; the work is done inside runTicks(),
    // which returns when it is over.
    QVERIFY(transfer.start(TrackTransfer::Ticks::Caller));
    int asked = 0;
    // A bound against hanging: the answer turns to yes after 1200 questions, and a transfer still
    // going then ends as cancelled and fails the check below.
    transfer.runTicks([&] { return ++asked > 60 * 20; });
    QCOMPARE(finished.size(), 1);
    QCOMPARE(transfer.outcome(), Outcome::Completed);
    QCOMPARE(trackDifference(transfer.receivedTrack(),
                 trackAsReceived(generateLoggerTrack(40, 1), filledTrack())),
        QString());
    // Signals reach the test directly during the ticks, without an event loop to deliver them.
    QVERIFY(progressSeen > 0);
    QVERIFY(deviceClosedHere(device));
    QVERIFY(logger.finish());

    FakeLoggerRun silent;
    const QString waiting
        = silent.start(generated(5, 0) + QStringList { "--lockstep", "--stall-after", "0" });
    QVERIFY(!waiting.isEmpty());
    TrackTransfer cancelled(waiting, filledTrack());
    cancelled.setStallTimeout(50ms);
    QVERIFY(cancelled.start(TrackTransfer::Ticks::Caller));
    asked = 0;
    QElapsedTimer clock;
    clock.start();
    // Says yes to the tenth question. The count must then stay at 10, which shows that nothing is
    // asked after the yes.
    cancelled.runTicks([&] { return ++asked == 10; });
    QCOMPARE(cancelled.outcome(), Outcome::Cancelled);
    QCOMPARE(asked, 10);
    // Ten ticks, slept between: not spun through.
    QVERIFY2(clock.elapsed() >= 9 * TrackTransfer::TICK.count(),
        qPrintable(QString::number(clock.elapsed())));
    QVERIFY(deviceClosedHere(waiting));
    QVERIFY(silent.finish());
}

// The message a user gets for a device that only its group may read: it names the group.
// Root reads every device, so as root the attempt is made by a child as the user "nobody".
void TestTrackTransfer::refusesUnreadableDevice()
{
    // An ordinary empty file will do, because the attempt has to fail on the permissions before
    // the kind of device matters.
    const QString device = writeFileIn(m_dir.path(), QStringLiteral("locked"), QByteArray());
    const bool root = ::geteuid() == 0;
    // As a serial device is: its owner and its group may read it.
    QVERIFY(QFile::setPermissions(device,
        root ? QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                | QFileDevice::WriteGroup
             : QFileDevice::Permissions()));
    // As root the file is handed to the tty group further down. Otherwise it belongs to the user
    // running the test, has no permission bits left, and the message is expected to name that
    // user's group.
    const struct group *owning = root ? ::getgrnam("tty") : ::getgrgid(::getegid());
    if (!owning)
        QSKIP("no group to give the device to");
    const QString group = QString::fromLocal8Bit(owning->gr_name);
    if (!root) {
        TrackTransfer transfer(device, filledTrack());
        QVERIFY(!transfer.start());
        QCOMPARE(transfer.outcome(), Outcome::OpenFailed);
        const QString message = endStatement(transfer.end());
        QVERIFY2(
            message.contains(QStringLiteral("グループ「%1」").arg(group)), qPrintable(message));
        QVERIFY(message.contains(device));
        return;
    }

    // Owned by root and the group tty, so "nobody" gets no access through either.
    QVERIFY(::chown(QFile::encodeName(device).constData(), 0, owning->gr_gid) == 0);
    // A temporary folder is open to its owner alone. Without the right to pass through it,
    // "nobody" would be stopped at the folder and not at the file under test.
    QVERIFY(QFile::setPermissions(m_dir.path(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
            | QFileDevice::ExeGroup | QFileDevice::ExeOther));
    // The attempt runs in the child, so it only collects its result and message; the checks are
    // made here in the test's own process.
    const NobodyRun run = runAsNobody([&](QString *message) {
        TrackTransfer transfer(device, filledTrack());
        const bool refused = !transfer.start() && transfer.outcome() == Outcome::OpenFailed;
        *message = endStatement(transfer.end());
        return refused;
    });
    QVERIFY2(run.ok, qPrintable(run.output));
    const QString &text = run.output;
    QVERIFY2(text.contains(QStringLiteral("グループ「%1」").arg(group)), qPrintable(text));
    // The advice must include the command that adds the user to the group.
    QVERIFY2(text.contains(QStringLiteral("usermod -aG %1").arg(group)), qPrintable(text));
    QVERIFY(text.contains(device));
}

void TestTrackTransfer::refusesDeviceInUse()
{
    FakeLoggerRun logger;
    const QString device
        = logger.start(generated(5, 0) + QStringList { "--lockstep", "--stall-after", "0" });
    QVERIFY(!device.isEmpty());

    // Another serial program's lock file for the device, as it takes it.
    const QString lockPath = QStringLiteral("/var/lock/LCK..")
        + device.mid(5).replace(QLatin1Char('/'), QLatin1Char('_'));
    // The lock is named after the device without /dev/ and with underscores for slashes:
    // /dev/pts/3 gives LCK..pts_3.
    if (!QFileInfo(QStringLiteral("/var/lock")).isWritable())
        QSKIP("/var/lock cannot be written here");
    {
        // Held only inside this block: its destructor releases the lock, so the transfer below
        // finds the device free.
        QLockFile other(lockPath);
        QVERIFY(other.tryLock(0));
        TrackTransfer refused(device, filledTrack());
        QVERIFY(!refused.start());
        QCOMPARE(refused.outcome(), Outcome::OpenFailed);
        const QString refusedMessage = endStatement(refused.end());
        QVERIFY2(refusedMessage.contains(QStringLiteral("ほかのプログラム")),
            qPrintable(refusedMessage));
    }

    // While one transfer has the device, a second one is refused; each sees the other's lock.
    TrackTransfer first(device, filledTrack());
    QVERIFY(first.start());
    // The transfer must use the same file name as other serial programs, or neither would notice
    // the other.
    QVERIFY(QFileInfo::exists(lockPath));
    // The logger has seen the line set up: only then does it wait for the close to end.
    QVERIFY2(logger.waitForReport(QStringLiteral("止まりました")), qPrintable(logger.errors()));
    // Refused although it runs in the same process as the first: the lock counts between two
    // transfers, not just between programs.
    TrackTransfer second(device, filledTrack());
    QVERIFY(!second.start());
    const QString secondMessage = endStatement(second.end());
    QVERIFY2(secondMessage.contains(QStringLiteral("ほかのプログラム")), qPrintable(secondMessage));
    first.cancel();
    // The lock file must be gone as soon as cancel() returns, so that another program can take the
    // device at once.
    QVERIFY(!QFileInfo::exists(lockPath));
    QVERIFY(deviceClosedHere(device));
    QVERIFY(logger.finish());
}

// Another program reads the device without taking its lock file: refused, and named.
void TestTrackTransfer::refusesDeviceHeldWithoutItsLock()
{
    FakeLoggerRun logger;
    const QString device
        = logger.start(generated(5, 0) + QStringList { "--lockstep", "--stall-after", "0" });
    QVERIFY(!device.isEmpty());
    // The sleep has the device as its input and writes no lock file, so only the open descriptor
    // gives it away.
    QProcess reader;
    reader.setStandardInputFile(device);
    reader.start(QStringLiteral("sleep"), { QStringLiteral("30") });
    QVERIFY(reader.waitForStarted(10000));
    // Read while the process runs; after it has ended QProcess reports 0.
    const qint64 pid = reader.processId();
    TrackTransfer transfer(device, filledTrack());
    // The result is stored and the reader ended before anything is checked, since a failed check
    // would return at once.
    const bool started = transfer.start();
    reader.kill();
    reader.waitForFinished(5000);
    QVERIFY(!started);
    QCOMPARE(transfer.outcome(), Outcome::OpenFailed);
    // Tells a device that is open elsewhere from one that is locked.
    QCOMPARE(transfer.end().openError, SerialLine::OpenError::HeldOpen);
    const QString message = endStatement(transfer.end());
    QVERIFY2(message.contains(QStringLiteral("「sleep」（プロセス番号 %1）").arg(pid)),
        qPrintable(message));
    QVERIFY(deviceClosedHere(device));
}

// A regular file opens but is no terminal: refused, and neither its descriptor nor its lock file
// is left behind.
void TestTrackTransfer::refusesFileThatIsNoTerminal()
{
    const QString file
        = writeFileIn(m_dir.path(), QStringLiteral("plain-file"), QByteArray("not a tty"));
    QVERIFY(!file.isEmpty());
    TrackTransfer transfer(file, filledTrack());
    QVERIFY(!transfer.start());
    QCOMPARE(transfer.outcome(), Outcome::OpenFailed);
    // The whole statement is compared, so nothing may be added to the reason.
    QCOMPARE(endStatement(transfer.end()),
        QStringLiteral("シリアルポート %1 を開けません。理由: シリアル装置ではありません")
            .arg(file));
    QVERIFY(deviceClosedHere(file));
    // The lock file goes to /var/lock wherever that can be written.
    const QString lockPath = QStringLiteral("/var/lock/LCK..")
        + QString(file).replace(QLatin1Char('/'), QLatin1Char('_'));
    // The file lies outside /dev, so its full path goes into the lock name, with each slash turned
    // into an underscore.
    if (QFileInfo(QStringLiteral("/var/lock")).isWritable())
        QVERIFY(!QFileInfo::exists(lockPath));
}

// Processes, timers and queued calls need an application object, but no display.
QTEST_GUILESS_MAIN(TestTrackTransfer)
#include "tst_tracktransfer.moc"
