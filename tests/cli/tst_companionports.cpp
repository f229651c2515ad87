// The companion's ports command and its receive from every port at once or by a by-id link, run
// as a user runs them, in a /dev, lock folder and device table of the test's own where the fake
// logger and other devices sit on pseudo-terminals bound over the device names.

#include "deviceholders.h"
#include "endstatement.h"
#include "filecontents.h"
#include "jsonpeers.h"
#include "pluggeddevices.h"
#include "programrun.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

const QString SAMPLE = QStringLiteral(QELVO_SOURCE_DIR "/examples/walk-degrees.trk");

using Run = ProgramRun;

} // namespace

class TestCompanionPorts : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void portsListed();
    void noPortListed();
    void portsRefusesArguments_data();
    void portsRefusesArguments();
    void receiveFromEveryPort_data();
    void receiveFromEveryPort();
    void receiveFromEveryPortWithNone();
    void receiveByTheByIdLink();
    void outsideTextsAreShown_data();
    void outsideTextsAreShown();
    void aHolderInAnotherPtyInstanceHoldsNothingHere();

private:
    // Made anew in init and dropped in cleanup, which Qt Test calls around each test function and
    // each data row, so no row sees the devices of the one before.
    std::unique_ptr<PluggedDevices> m_devices;
};

void TestCompanionPorts::init()
{
    m_devices = std::make_unique<PluggedDevices>();
    // setUp returns the reason it failed, or an empty string. A machine that does not allow the
    // private devices skips the tests rather than failing them.
    if (const QString problem = m_devices->setUp(); !problem.isEmpty())
        QSKIP(qPrintable(problem));
}

void TestCompanionPorts::cleanup()
{
    // Taken down here, not at the next init, so names such as ttyUSB0 are free to be plugged again
    // by the next row.
    m_devices.reset();
}

// One line a port: the device, free or held, its by-id link, its description, who holds it.
void TestCompanionPorts::portsListed()
{
    for (const char *name : { "ttyUSB0", "ttyUSB1", "ttyS0", "ttyS1" })
        QVERIFY(!m_devices->plug(QLatin1String(name), FakeLoggerRun::fakeDevice(), { "--silent" })
                     .isEmpty());
    QCOMPARE(m_devices->describeUsb(QStringLiteral("/dev/ttyUSB0"),
                 { "FTDI", "FT232R USB UART", "A6008isP", "0403", "6001" }),
        QString());
    const QString link
        = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A6008isP-if00-port0");
    QCOMPARE(PrivateDevices::link(link, QStringLiteral("../../ttyUSB0")), QString());
    QCOMPARE(m_devices->describeUart(QStringLiteral("/dev/ttyS0"), 4), QString());
    QProcess holder;
    holder.setStandardInputFile(QStringLiteral("/dev/ttyUSB1"));
    holder.start(QStringLiteral("sleep"), { QStringLiteral("600") });
    QVERIFY(holder.waitForStarted(5000));
    const auto stop = qScopeGuard([&] {
        holder.kill();
        holder.waitForFinished(5000);
    });
    QTRY_VERIFY(!deviceHolders(QStringLiteral("/dev/ttyUSB1")).isEmpty());

    const Run r = runCompanion({ "ports" });
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, QString());
    QCOMPARE(QString::fromUtf8(r.out),
        QStringLiteral("/dev/ttyUSB0\t空き\t%1\tFTDI FT232R USB UART（シリアル番号 A6008isP、USB "
                       "0403:6001）\t-\n"
                       "/dev/ttyUSB1\t使用中\t-\tUSB シリアル変換器\t「sleep」（プロセス番号 %2）が"
                       "開いています\n"
                       "/dev/ttyS0\t空き\t-\t内蔵シリアルポート\t-\n")
            .arg(link)
            .arg(holder.processId()));

    // The same ports for a script, field by field.
    const Run json = runCompanion({ "ports", "--json" });
    QCOMPARE(json.status, 0);
    QCOMPARE(json.err, QString());
    const QString problems = jsonProblems(json.out);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    QCOMPARE(
        jq(QStringLiteral(".[] | [.device, .held, .byId, .kind, .manufacturer, .product, "
                          ".serialNumber, .usbId, .description, (.holders | map(\"\\(.program) "
                          "\\(.pid)\") | join(\",\")), .lock] | map(tostring) | join(\"|\")"),
            json.out),
        QStringLiteral("/dev/ttyUSB0|false|%1|usbAdapter|FTDI|FT232R USB UART|A6008isP|0403:6001|"
                       "FTDI FT232R USB UART（シリアル番号 A6008isP、USB 0403:6001）||null\n"
                       "/dev/ttyUSB1|true|null|usbAdapter|null|null|null|null|USB シリアル変換器|"
                       "sleep %2|null\n"
                       "/dev/ttyS0|false|null|builtIn|null|null|null|null|内蔵シリアルポート||null")
            .arg(link)
            .arg(holder.processId()));
}

void TestCompanionPorts::noPortListed()
{
    const Run r = runCompanion({ "ports" });
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, QByteArray());
    QCOMPARE(r.err, QStringLiteral("qelvo-track: %1\n").arg(noSerialPortMessage()));
    // For a script, an empty array; the advice still on standard error.
    const Run json = runCompanion({ "ports", "--json" });
    QCOMPARE(json.status, 0);
    QCOMPARE(jq(QStringLiteral("length"), json.out), QStringLiteral("0"));
    QCOMPARE(json.err, r.err);
}

void TestCompanionPorts::portsRefusesArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");
    QTest::newRow("an argument") << QStringList { "ports", "/dev/ttyUSB0" }
                                 << QStringLiteral("余分な引数「/dev/ttyUSB0」があります。");
    QTest::newRow("an unknown option") << QStringList { "ports", "--all" }
                                       << QStringLiteral("「--all」というオプションはありません。");
}

void TestCompanionPorts::portsRefusesArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    const Run r = runCompanion(arguments);
    QCOMPARE(r.status, 2);
    QCOMPARE(r.out, QByteArray());
    QVERIFY2(r.err.startsWith(QStringLiteral("qelvo-track: ") + reason), qPrintable(r.err));
}

void TestCompanionPorts::receiveFromEveryPort_data()
{
    // What is on /dev/ttyUSB0, 1 and 2.
    QTest::addColumn<QStringList>("devices");
    QTest::newRow("NMEA streaming, silence, the logger after a pause")
        << QStringList { "nmea", "silent", "logger" };
    QTest::newRow("the logger's first bytes while NMEA streams beside it")
        << QStringList { "logger", "nmea", "silent" };
    QTest::newRow("a port another program holds beside the logger")
        << QStringList { "held", "logger" };
}

// The track comes whole from the port the logger sends on; the waiting names every port listened
// on, and those left out with why, then the one taken.
void TestCompanionPorts::receiveFromEveryPort()
{
    QFETCH(QStringList, devices);
    QString taken;
    QStringList listened;
    QProcess holder;
    const auto stop = qScopeGuard([&] {
        holder.kill();
        holder.waitForFinished(5000);
    });
    for (int i = 0; i < devices.size(); ++i) {
        const QString name = QStringLiteral("ttyUSB%1").arg(i);
        const bool logger = devices[i] == QLatin1String("logger");
        if (logger)
            taken = QStringLiteral("/dev/") + name;
        const bool held = devices[i] == QLatin1String("held");
        // The logger sends as fast as the line takes it: the companion's end of listening is
        // proven here, the pace of the wire beside the other devices in tst_autoport.
        const QString device = logger
            ? m_devices->plug(name, FakeLoggerRun::program(),
                { "--lockstep", "--start-delay", "1500", "--track", SAMPLE })
            : m_devices->plug(name, FakeLoggerRun::fakeDevice(),
                devices[i] == QLatin1String("nmea") ? QStringList() : QStringList { "--silent" });
        QVERIFY(!device.isEmpty());
        if (!held) {
            listened.append(QStringLiteral("/dev/") + name);
            continue;
        }
        holder.setStandardInputFile(QStringLiteral("/dev/") + name);
        holder.start(QStringLiteral("sleep"), { QStringLiteral("600") });
        QVERIFY(holder.waitForStarted(5000));
        QTRY_VERIFY(!deviceHolders(QStringLiteral("/dev/") + name).isEmpty());
    }
    const Run r = runCompanion({ "receive", "--port", "auto" });
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(r.out, contents(SAMPLE));
    QString waiting = QStringLiteral("シリアルポート %1 で受信を待っています。ＱＥＬＶＯ で送信を"
                                     "始めてください。\n")
                          .arg(listened.join(QStringLiteral("、")));
    if (devices.contains(QStringLiteral("held")))
        waiting += QStringLiteral(
            "次のシリアルポートは開けないので聞いていません: /dev/ttyUSB0"
            "（ほかのプログラムが開いています: 「sleep」（プロセス番号 %1））。\n")
                       .arg(holder.processId());
    const QString began
        = QStringLiteral("シリアルポート %1 で ＱＥＬＶＯ の送信が始まりました。\n").arg(taken);
    QVERIFY2(r.err.startsWith(waiting + began), qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("受信完了: 300 点")), qPrintable(r.err));
}

void TestCompanionPorts::receiveFromEveryPortWithNone()
{
    const Run r = runCompanion({ "receive", "--port", "auto" });
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, QByteArray());
    QCOMPARE(r.err, QStringLiteral("qelvo-track: %1\n").arg(noSerialPortMessage()));
}

void TestCompanionPorts::receiveByTheByIdLink()
{
    QVERIFY(!m_devices
                 ->plug(QStringLiteral("ttyUSB3"), FakeLoggerRun::program(),
                     { "--lockstep", "--track", SAMPLE })
                 .isEmpty());
    const QString link
        = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A6008isP-if00-port0");
    QCOMPARE(PrivateDevices::link(link, QStringLiteral("../../ttyUSB3")), QString());
    const Run r = runCompanion({ "receive", "--port", link });
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(r.out, contents(SAMPLE));
    QVERIFY2(r.err.startsWith(QStringLiteral("シリアルポート %1 で受信を待っています。").arg(link)),
        qPrintable(r.err));
}

// Whether text holds a control character other than the tab between fields and the line end.
bool steersTerminal(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return (c.unicode() < 0x20 && c != u'\t' && c != u'\n')
            || (c.unicode() >= 0x7F && c.unicode() <= 0x9F);
    });
}

// What the adapter, udev and a holding process call themselves reaches the terminal as escapes:
// the port keeps one line of five fields, and neither the list nor the refusal of a held port
// steers the terminal.
void TestCompanionPorts::outsideTextsAreShown_data()
{
    QTest::addColumn<QString>("where"); // "maker", "model", "serial", "by-id" or "holder"
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("the maker: a title and a cleared screen")
        << QStringLiteral("maker") << QStringLiteral("\x1b]0;pwned\a\x1b[2J")
        << QStringLiteral("\\x1B]0;pwned\\x07\\x1B[2J");
    QTest::newRow("the model: a zero byte")
        << QStringLiteral("model") << QStringLiteral("FT") + QChar(0) + QStringLiteral("232R")
        << QStringLiteral("FT\\x00232R");
    QTest::newRow("the serial number: a line end and a tab") << QStringLiteral(
        "serial") << QStringLiteral("A6\n008\tisP") << QStringLiteral("A6\\x0A008\\x09isP");
    QTest::newRow("the by-id name")
        << QStringLiteral("by-id") << QStringLiteral("usb-\x1b[2J\tx-port0")
        << QStringLiteral("usb-\\x1B[2J\\x09x-port0");
    QTest::newRow("a holder's name: colour, tab and line end")
        << QStringLiteral("holder") << QStringLiteral("\x1b[31mRED\ttab\nnl")
        << QStringLiteral("\\x1B[31mRED\\x09tab\\x0Anl");
}

void TestCompanionPorts::outsideTextsAreShown()
{
    QFETCH(QString, where);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    const QString device = QStringLiteral("/dev/ttyUSB0");
    QVERIFY(!m_devices->plug(QStringLiteral("ttyUSB0"), FakeLoggerRun::fakeDevice(), { "--silent" })
                 .isEmpty());
    UsbDescriptor usb { "FTDI", "FT232R USB UART", "A6008isP", "0403", "6001" };
    if (where == QLatin1String("maker"))
        usb.manufacturer = text;
    else if (where == QLatin1String("model"))
        usb.product = text;
    else if (where == QLatin1String("serial"))
        usb.serial = text;
    QCOMPARE(m_devices->describeUsb(device, usb), QString());
    if (where == QLatin1String("by-id"))
        QCOMPARE(PrivateDevices::link(
                     QStringLiteral("/dev/serial/by-id/") + text, QStringLiteral("../../ttyUSB0")),
            QString());
    // A process that names itself, then holds the port.
    QProcess holder;
    if (where == QLatin1String("holder")) {
        holder.start(QStringLiteral("python3"),
            { QStringLiteral("-c"),
                QStringLiteral("import ctypes, os, sys, time\n"
                               "fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY)\n"
                               "ctypes.CDLL(None).prctl(15, sys.argv[2].encode(), 0, 0, 0)\n"
                               "print('ready', flush=True)\n"
                               "time.sleep(600)\n"),
                device, text });
        QVERIFY(holder.waitForReadyRead(10000));
    }
    const auto stop = qScopeGuard([&] {
        holder.kill();
        holder.waitForFinished(5000);
    });

    const Run list = runCompanion({ "ports" });
    QCOMPARE(list.status, 0);
    const QString lines = QString::fromUtf8(list.out);
    QCOMPARE(lines.count(QLatin1Char('\n')), 1);
    QCOMPARE(lines.count(QLatin1Char('\t')), 4);
    QVERIFY2(!steersTerminal(lines), qPrintable(lines));
    QVERIFY2(lines.contains(shown), qPrintable(lines));

    if (where == QLatin1String("holder")) {
        const Run refused = runCompanion({ "receive", "--port", device });
        QCOMPARE(refused.status, 1);
        QVERIFY2(!steersTerminal(refused.err), qPrintable(refused.err));
        QVERIFY2(
            refused.err.contains(
                QStringLiteral("「%1」（プロセス番号 %2）").arg(shown).arg(holder.processId())),
            qPrintable(refused.err));
    }
}

// Every devpts instance (a container's, a test's of its own) numbers its pseudo-terminals from 0:
// a process that holds the machine's terminal of an index holds nothing of the terminal of the
// same index in another instance, which the port is.
void TestCompanionPorts::aHolderInAnotherPtyInstanceHoldsNothingHere()
{
    const int hostMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    QVERIFY(hostMaster >= 0 && ::grantpt(hostMaster) == 0 && ::unlockpt(hostMaster) == 0);
    const auto closeHost = qScopeGuard([&] { ::close(hostMaster); });
    const QString hostSlave = QString::fromLocal8Bit(::ptsname(hostMaster));
    QProcess holder;
    holder.setStandardInputFile(hostSlave);
    holder.start(QStringLiteral("sleep"), { QStringLiteral("600") });
    QVERIFY(holder.waitForStarted(5000));
    const auto stop = qScopeGuard([&] {
        holder.kill();
        holder.waitForFinished(5000);
    });
    QTRY_VERIFY(!deviceHolders(hostSlave).isEmpty());

    // An instance of this test's own over /dev/pts (/dev/ptmx leads into it), and its terminals
    // up to the index of the one held.
    QVERIFY2(
        ::mount("qelvo-pts", "/dev/pts", "devpts", 0, "newinstance,ptmxmode=0666,mode=0620") == 0,
        std::strerror(errno));
    std::vector<int> masters;
    const auto undo = qScopeGuard([&] {
        for (int fd : masters)
            ::close(fd);
        ::umount2("/dev/pts", MNT_DETACH);
    });
    QString slave;
    while (slave != hostSlave && masters.size() < 4096) {
        const int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        QVERIFY(fd >= 0 && ::grantpt(fd) == 0 && ::unlockpt(fd) == 0);
        masters.push_back(fd);
        slave = QString::fromLocal8Bit(::ptsname(fd));
    }
    QCOMPARE(slave, hostSlave);
    QCOMPARE(m_devices->bind(slave, QStringLiteral("ttyUSB0")), QString());

    const Run r = runCompanion({ "ports" });
    QCOMPARE(r.status, 0);
    QCOMPARE(
        QString::fromUtf8(r.out), QStringLiteral("/dev/ttyUSB0\t空き\t-\tUSB シリアル変換器\t-\n"));
}

QTEST_GUILESS_MAIN(TestCompanionPorts)
#include "tst_companionports.moc"
