// The companion's ports command and its receive from every port at once or by a by-id link, run
// as a user runs them, in a /dev, lock folder and device table of the test's own where the fake
// logger and other devices sit on pseudo-terminals bound over the device names.

#include "endstatement.h"
#include "filecontents.h"
#include "jsonpeers.h"
#include "pluggeddevices.h"
#include "programrun.h"

#include <QProcess>
#include <QTest>

#include <memory>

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

private:
    std::unique_ptr<PluggedDevices> m_devices;
};

void TestCompanionPorts::init()
{
    m_devices = std::make_unique<PluggedDevices>();
    if (const QString problem = m_devices->setUp(); !problem.isEmpty())
        QSKIP(qPrintable(problem));
}

void TestCompanionPorts::cleanup()
{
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
}

// The track comes whole from the port the logger sends on; the waiting names every port, then
// the one taken.
void TestCompanionPorts::receiveFromEveryPort()
{
    QFETCH(QStringList, devices);
    QString taken;
    for (int i = 0; i < devices.size(); ++i) {
        const QString name = QStringLiteral("ttyUSB%1").arg(i);
        const bool logger = devices[i] == QLatin1String("logger");
        if (logger)
            taken = QStringLiteral("/dev/") + name;
        // The logger sends as fast as the line takes it: the companion's end of listening is
        // proven here, the pace of the wire beside the other devices in tst_autoport.
        const QString device = logger
            ? m_devices->plug(name, FakeLoggerRun::program(),
                { "--lockstep", "--start-delay", "1500", "--track", SAMPLE })
            : m_devices->plug(name, FakeLoggerRun::fakeDevice(),
                devices[i] == QLatin1String("silent") ? QStringList { "--silent" } : QStringList());
        QVERIFY(!device.isEmpty());
    }
    const Run r = runCompanion({ "receive", "--port", "auto" });
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(r.out, contents(SAMPLE));
    const QString waiting
        = QStringLiteral("シリアルポート /dev/ttyUSB0、/dev/ttyUSB1、/dev/ttyUSB2 で"
                         "受信を待っています。ＱＥＬＶＯ で送信を始めてください。\n");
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

QTEST_GUILESS_MAIN(TestCompanionPorts)
#include "tst_companionports.moc"
