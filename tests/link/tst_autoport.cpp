// A transfer with the port name auto, on pseudo-terminals bound over /dev/ttyUSB0-2 in a /dev of
// the test's own: the fake logger beside an NMEA GPS streaming at 19200 bit/s and a silent device,
// ports that cannot be opened or hang up, a device named auto, and a port named by its by-id link.

#include "endstatement.h"
#include "fakeloggerwire.h"
#include "pluggeddevices.h"
#include "serialports.h"
#include "trackcompare.h"
#include "tracktransfer.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include <signal.h>
#include <sys/stat.h>

using Outcome = TrackTransfer::Outcome;

namespace {

// The 40 and the 1 must agree with generateLoggerTrack(40, 1) in theLoggersPortIsTaken, which
// builds the track that is expected to arrive.
const QStringList LOGGER_ARGUMENTS { "--generate", "40", "--mode", "1", "--pause", "0" };

// Whether a descriptor of this process refers to the device at path, under whatever name it was
// opened.
bool openHere(const QString &path)
{
    struct stat device
    {
    };
    // A path that does not exist counts as not open.
    if (::stat(QFile::encodeName(path).constData(), &device) != 0)
        return false;
    const QFileInfoList fds = QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System);
    for (const QFileInfo &fd : fds) {
        struct stat info
        {
        };
        // stat follows the entry to the open file itself, and the device number identifies it
        // whatever its name, as when a pseudo-terminal is bound over /dev/ttyUSB0. The number has
        // a meaning only for device files, hence the check for a character device.
        if (::stat(QFile::encodeName(fd.filePath()).constData(), &info) == 0
            && S_ISCHR(info.st_mode) && info.st_rdev == device.st_rdev)
            return true;
    }
    return false;
}

// Waits (at most timeout) until the transfer has ended.
bool runToEnd(TrackTransfer &transfer, int timeout = 30000)
{
    // The spy sees only what is emitted after it was made, so callers must come here while the
    // transfer is still running. On a time-out the result is false.
    QSignalSpy finished(&transfer, &TrackTransfer::finished);
    return finished.count() > 0 || finished.wait(timeout);
}

} // namespace

// Qt Test calls init and cleanup around each data row, so each row plugs its devices into a fresh
// PluggedDevices and sees nothing of the row before.
class TestAutoPort : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void theLoggersPortIsTaken_data();
    void theLoggersPortIsTaken();
    void otherDevicesAreNotTaken_data();
    void otherDevicesAreNotTaken();
    void noPortToListenOn_data();
    void noPortToListenOn();
    void portsThatHangUp();
    void aDeviceNamedAuto_data();
    void aDeviceNamedAuto();
    void aPortByItsByIdLink();

private:
    std::unique_ptr<PluggedDevices> m_devices;
};

void TestAutoPort::init()
{
    m_devices = std::make_unique<PluggedDevices>();
    // Skipping in init also keeps the test function itself from running, so the tests may take
    // m_devices as set up.
    if (const QString problem = m_devices->setUp(); !problem.isEmpty())
        QSKIP(qPrintable(problem));
}

void TestAutoPort::cleanup()
{
    m_devices.reset();
}

// The rows put the logger last, first and in the middle, so that neither the order of the ports
// nor what streams beside the logger may decide the choice.
void TestAutoPort::theLoggersPortIsTaken_data()
{
    // What is on /dev/ttyUSB0, 1 and 2.
    QTest::addColumn<QStringList>("devices");
    QTest::newRow("NMEA streaming, silence, the logger after a pause")
        << QStringList { "nmea", "silent", "logger" };
    QTest::newRow("the logger before a port that streams NMEA")
        << QStringList { "logger", "nmea", "silent" };
    QTest::newRow("a GPS's burst each second, the logger, silence")
        << QStringList { "bursts", "logger", "silent" };
}

void TestAutoPort::theLoggersPortIsTaken()
{
    QFETCH(QStringList, devices);
    QString loggerPort;
    QStringList otherPorts;
    for (int i = 0; i < devices.size(); ++i) {
        const QString name = QStringLiteral("ttyUSB%1").arg(i);
        const QString &kind = devices[i];
        QString device;
        if (kind == QLatin1String("logger")) {
            // The user presses the logger's keys a while after the receive began.
            device = m_devices->plug(name, FakeLoggerRun::program(),
                LOGGER_ARGUMENTS + QStringList { "--start-delay", "1500" });
            loggerPort = QStringLiteral("/dev/") + name;
        } else {
            device = m_devices->plug(name, FakeLoggerRun::fakeDevice(),
                kind == QLatin1String("silent")       ? QStringList { "--silent" }
                    : kind == QLatin1String("bursts") ? QStringList { "--interval", "1000" }
                                                      : QStringList());
            otherPorts.append(QStringLiteral("/dev/") + name);
        }
        QVERIFY2(!device.isEmpty(), qPrintable(kind));
    }

    const TrackRecord held;
    TrackTransfer transfer(QStringLiteral("auto"), held);
    QStringList chosen;
    bool othersClosed = false;
    connect(&transfer, &TrackTransfer::portChosen, this, [&](const QString &port) {
        chosen.append(port);
        othersClosed = std::none_of(otherPorts.begin(), otherPorts.end(), openHere);
    });
    QVERIFY(transfer.start());
    QVERIFY(transfer.isListening());
    QCOMPARE(transfer.portName(), QStringLiteral("/dev/ttyUSB0、/dev/ttyUSB1、/dev/ttyUSB2"));
    QVERIFY(runToEnd(transfer));
    QCOMPARE(transfer.outcome(), Outcome::Completed);
    QCOMPARE(chosen, QStringList { loggerPort });
    QVERIFY2(othersClosed, "the other ports were still open when the logger's was taken");
    QCOMPARE(transfer.portName(), loggerPort);
    QCOMPARE(transfer.end().portName, loggerPort);
    QCOMPARE(trackDifference(
                 transfer.receivedTrack(), trackAsReceived(generateLoggerTrack(40, 1), held)),
        QString());
    QCOMPARE(endStatement(transfer.end()), QString());
}

void TestAutoPort::otherDevicesAreNotTaken_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("NMEA streaming") << QStringList();
    QTest::newRow("a GPS's burst every half second") << QStringList { "--interval", "500" };
    QTest::newRow("silence") << QStringList { "--silent" };
}

// Three seconds of what the device sends begin no transfer; the user's cancel ends the wait and
// closes the port.
void TestAutoPort::otherDevicesAreNotTaken()
{
    QFETCH(QStringList, arguments);
    const QString device
        = m_devices->plug(QStringLiteral("ttyUSB0"), FakeLoggerRun::fakeDevice(), arguments);
    QVERIFY(!device.isEmpty());
    const TrackRecord held;
    TrackTransfer transfer(QStringLiteral("auto"), held);
    QSignalSpy chosen(&transfer, &TrackTransfer::portChosen);
    QVERIFY(transfer.start());
    QTest::qWait(3000);
    QCOMPARE(chosen.count(), 0);
    QCOMPARE(transfer.outcome(), Outcome::Running);
    QVERIFY(openHere(QStringLiteral("/dev/ttyUSB0")));
    transfer.cancel();
    QCOMPARE(transfer.outcome(), Outcome::Cancelled);
    QVERIFY(!openHere(QStringLiteral("/dev/ttyUSB0")));
    QVERIFY(endStatement(transfer.end()).contains(QStringLiteral("/dev/ttyUSB0")));
}

void TestAutoPort::noPortToListenOn_data()
{
    QTest::addColumn<bool>("heldPorts");
    QTest::newRow("no serial port at all") << false;
    QTest::newRow("every port held by another program") << true;
}

void TestAutoPort::noPortToListenOn()
{
    QFETCH(bool, heldPorts);
    QProcess holder;
    if (heldPorts) {
        QVERIFY(
            !m_devices->plug(QStringLiteral("ttyUSB0"), FakeLoggerRun::program(), LOGGER_ARGUMENTS)
                 .isEmpty());
        QVERIFY(
            !m_devices->plug(QStringLiteral("ttyUSB1"), FakeLoggerRun::fakeDevice(), {}).isEmpty());
        holder.setStandardInputFile(QStringLiteral("/dev/ttyUSB0"));
        holder.start(QStringLiteral("sleep"), { QStringLiteral("600") });
        QVERIFY(holder.waitForStarted(5000));
        QCOMPARE(PrivateDevices::write(QStringLiteral("/run/lock/LCK..ttyUSB1"),
                     QStringLiteral("%1\n").arg(holder.processId())),
            QString());
        QTRY_VERIFY(!deviceHolders(QStringLiteral("/dev/ttyUSB0")).isEmpty());
    }
    const TrackRecord held;
    TrackTransfer transfer(QStringLiteral("auto"), held);
    QVERIFY(!transfer.start());
    QCOMPARE(transfer.outcome(), Outcome::OpenFailed);
    QVERIFY(transfer.end().listening);
    const QString message = endStatement(transfer.end());
    if (!heldPorts) {
        QCOMPARE(message, noSerialPortMessage());
        QVERIFY(message.contains(QStringLiteral("dmesg")));
        return;
    }
    QCOMPARE(transfer.end().refusedPorts.size(), 2);
    QVERIFY2(message.startsWith(QStringLiteral("受信を待てるシリアルポートがありません。")),
        qPrintable(message));
    QVERIFY2(
        message.contains(QStringLiteral("シリアルポート /dev/ttyUSB0 を開けません。ほかのプログラム"
                                        "がこの装置を開いていて")),
        qPrintable(message));
    QVERIFY2(
        message.contains(QStringLiteral("「sleep」（プロセス番号 %1）").arg(holder.processId())),
        qPrintable(message));
    QVERIFY2(
        message.contains(QStringLiteral("シリアルポート /dev/ttyUSB1 を開けません。ほかのプログラム"
                                        "が使っています")),
        qPrintable(message));
    // Refused before it was opened: the logger is still waiting for a receiver. Opened and set up
    // for the wire, the port would have had the logger send and end within a few milliseconds.
    QTest::qWait(300);
    const qint64 logger = m_devices->firstTool().pid();
    QVERIFY2(logger > 0 && ::kill(pid_t(logger), 0) == 0,
        "the logger ended: the port held by another program was opened");
    QVERIFY(m_devices->firstTool().errors().isEmpty());
    holder.kill();
    holder.waitForFinished(5000);
}

// A port whose line hangs up while it is listened on is left out; once no port is left, the
// transfer ends as hung up.
void TestAutoPort::portsThatHangUp()
{
    QVERIFY(!m_devices
                 ->plug(QStringLiteral("ttyUSB0"), FakeLoggerRun::program(),
                     LOGGER_ARGUMENTS + QStringList { "--hangup-after", "0" })
                 .isEmpty());
    QVERIFY(
        !m_devices
             ->plug(QStringLiteral("ttyUSB1"), FakeLoggerRun::program(),
                 LOGGER_ARGUMENTS + QStringList { "--hangup-after", "0", "--start-delay", "1500" })
             .isEmpty());
    const TrackRecord held;
    TrackTransfer transfer(QStringLiteral("auto"), held);
    QVERIFY(transfer.start());
    // The first port hangs up at once and is closed; the transfer listens on the other.
    QTRY_VERIFY_WITH_TIMEOUT(!openHere(QStringLiteral("/dev/ttyUSB0")), 10000);
    QCOMPARE(transfer.outcome(), Outcome::Running);
    QVERIFY(openHere(QStringLiteral("/dev/ttyUSB1")));
    QVERIFY(runToEnd(transfer, 10000));
    QCOMPARE(transfer.outcome(), Outcome::HungUp);
    QVERIFY2(endStatement(transfer.end())
                 .startsWith(QStringLiteral(
                     "シリアルポート /dev/ttyUSB0、/dev/ttyUSB1 との接続が切れました")),
        qPrintable(endStatement(transfer.end())));
}

void TestAutoPort::aDeviceNamedAuto_data()
{
    QTest::addColumn<bool>("fullPath");
    QTest::newRow("./auto") << false;
    QTest::newRow("its full path") << true;
}

// A device named auto is reached under a name with a folder, and is no request to listen.
void TestAutoPort::aDeviceNamedAuto()
{
    QFETCH(bool, fullPath);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString device
        = m_devices->plug(QStringLiteral("ttyUSB5"), FakeLoggerRun::program(), LOGGER_ARGUMENTS);
    QVERIFY(!device.isEmpty());
    QVERIFY(QFile::link(device, dir.filePath(QStringLiteral("auto"))));
    // Another port beside it that listening would open too.
    const QString other
        = m_devices->plug(QStringLiteral("ttyUSB0"), FakeLoggerRun::fakeDevice(), { "--silent" });
    QVERIFY(!other.isEmpty());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    // Declared after dir, so the old working directory is restored before the temporary one is
    // removed, also when a check fails and returns early.
    const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
    // The short form is found only because the working directory was changed to dir just before.
    const QString name = fullPath ? dir.filePath(QStringLiteral("auto")) : QStringLiteral("./auto");
    const TrackRecord held;
    TrackTransfer transfer(name, held);
    QSignalSpy chosen(&transfer, &TrackTransfer::portChosen);
    QVERIFY(transfer.start());
    QVERIFY(!transfer.isListening());
    // The silent device is there for this check: a transfer that took the name as a request to
    // listen would have opened it.
    QVERIFY(!openHere(QStringLiteral("/dev/ttyUSB0")));
    QVERIFY(runToEnd(transfer));
    QCOMPARE(transfer.outcome(), Outcome::Completed);
    // The name is reported as it was given, not as the device the link leads to.
    QCOMPARE(transfer.portName(), name);
    QCOMPARE(chosen.count(), 0);
}

// A port named by the link udev makes under /dev/serial/by-id is the device it leads to, lock
// file and all.
void TestAutoPort::aPortByItsByIdLink()
{
    QVERIFY(!m_devices->plug(QStringLiteral("ttyUSB0"), FakeLoggerRun::program(), LOGGER_ARGUMENTS)
                 .isEmpty());
    const QString link
        = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A6008isP-if00-port0");
    // The relative target is resolved from /dev/serial/by-id, and two folders up from there is
    // /dev, which gives /dev/ttyUSB0.
    QCOMPARE(PrivateDevices::link(link, QStringLiteral("../../ttyUSB0")), QString());
    const TrackRecord held;
    TrackTransfer transfer(link, held);
    QStringList locks;
    // The lock exists only while the port is in use, so it is read during the transfer. The first
    // listing that is not empty is kept.
    connect(&transfer, &TrackTransfer::progressChanged, this, [&] {
        if (locks.isEmpty())
            locks = QDir(QStringLiteral("/run/lock")).entryList(QDir::Files);
    });
    QVERIFY(transfer.start());
    QVERIFY(runToEnd(transfer));
    QCOMPARE(transfer.outcome(), Outcome::Completed);
    // The lock carries the device's name and not the link's; programs that open /dev/ttyUSB0
    // directly look for this one.
    QCOMPARE(locks, QStringList { "LCK..ttyUSB0" });
    // After the end the lock must be gone, or the next program would find the port taken.
    QCOMPARE(QDir(QStringLiteral("/run/lock")).entryList(QDir::Files), QStringList());
}

// Signals, timers and qWait need an event loop, so a core application is created, but no display
// is required.
QTEST_GUILESS_MAIN(TestAutoPort)
#include "tst_autoport.moc"
