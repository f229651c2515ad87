// The serial ports that are there, in a /dev, a lock folder and a kernel device table of the
// test's own: which devices are listed, in what order, what describes them, and who holds them.

#include "privatedevices.h"
#include "pseudoterminal.h"
#include "serialports.h"

#include <QProcess>
#include <QTest>

#include <memory>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// A process that has the device open as its input until it is dropped.
class Holder
{
public:
    // Starts the child with the device as its standard input, so the open descriptor belongs to
    // another process than the test. False when sleep has not started within five seconds.
    bool start(const QString &device)
    {
        m_process.setStandardInputFile(device);
        m_process.start(QStringLiteral("sleep"), { QStringLiteral("600") });
        return m_process.waitForStarted(5000);
    }
    qint64 pid() const { return m_process.processId(); }
    // Waiting after the kill makes sure the process is gone, and its descriptor with it, before
    // the test goes on. A holder that was never started, as in the rows with open false, has no
    // process for either call to act on.
    ~Holder()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
};

// A process number that no process has: one that has just ended.
qint64 endedProcess()
{
    // The child leaves through _exit, so it runs none of the exit handlers and flushes none of the
    // buffers it copied from the test. The waitpid is needed too: until it is reaped, an ended
    // child still occupies its process number.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// Keeps the order of the list, so that comparing the result checks the sorting as well as the
// selection.
QStringList devices(const QList<SerialPortEntry> &ports)
{
    QStringList names;
    for (const SerialPortEntry &port : ports)
        names.append(port.device);
    return names;
}

} // namespace

// Qt Test runs init() and cleanup() around each data row, so a row starts with devices of its own
// and leaves none to the next. The test functions fill /dev through addTerminal() and
// PrivateDevices, then compare what serialPorts() returns.
class TestSerialPorts : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void whichDevicesAreListed();
    void usbDevicesDescribed_data();
    void usbDevicesDescribed();
    void heldPorts_data();
    void heldPorts();

private:
    // Binds a fresh pseudo-terminal over /dev/name; empty, or what failed.
    QString addTerminal(const QString &name);

    // Members are destroyed in reverse order, which would drop the terminals before this;
    // cleanup() therefore resets both explicitly, this one first.
    std::unique_ptr<PrivateDevices> m_devices;
    // Keeps the terminal behind each bound name alive until cleanup().
    std::vector<std::unique_ptr<PseudoTerminal>> m_terminals;
};

void TestSerialPorts::init()
{
    m_devices = std::make_unique<PrivateDevices>();
    // A machine that cannot give the test its private folders skips the row with the reason
    // instead of failing it.
    if (const QString problem = m_devices->setUp(); !problem.isEmpty())
        QSKIP(qPrintable(problem));
}

void TestSerialPorts::cleanup()
{
    // The bindings go before the terminals they were made from.
    m_devices.reset();
    m_terminals.clear();
}

QString TestSerialPorts::addTerminal(const QString &name)
{
    auto terminal = std::make_unique<PseudoTerminal>();
    if (!terminal->isValid())
        return QStringLiteral("no pseudo-terminal: %1")
            .arg(QString::fromLocal8Bit(strerror(errno)));
    // When the bind fails, the terminal is dropped on return and m_terminals stays as it was.
    if (const QString problem = m_devices->bind(terminal->name(), name); !problem.isEmpty())
        return problem;
    m_terminals.push_back(std::move(terminal));
    return {};
}

void TestSerialPorts::whichDevicesAreListed()
{
    // Created out of order, so the sorted result cannot come from the order of creation. The last
    // four names other than ttyACM1x and ttyS3 include shapes that must be passed over: a letter
    // for the number, another prefix and no number at all.
    for (const char *name : { "ttyS1", "ttyUSB10", "ttyACM0", "ttyUSB2", "ttyS0", "ttyUSB0",
             "ttyS2", "ttyS3", "ttyUSBa", "ttyAMA0", "ttyUSB", "ttyACM1x" })
        QCOMPARE(addTerminal(QLatin1String(name)), QString());
    // A built-in port is listed only with a UART behind it: a known one, not the unknown type 0,
    // nor none at all.
    QCOMPARE(m_devices->describeUart(QStringLiteral("/dev/ttyS0"), 4), QString());
    QCOMPARE(m_devices->describeUart(QStringLiteral("/dev/ttyS1"), 0), QString());
    // A link to the one port with a known UART: it is listed under its own name, beside its
    // target.
    QCOMPARE(
        PrivateDevices::link(QStringLiteral("/dev/ttyS4"), QStringLiteral("ttyS0")), QString());
    // A fitting name is not enough: this regular file and the folder below must both be left out.
    QCOMPARE(
        PrivateDevices::write(QStringLiteral("/dev/ttyUSB3"), QStringLiteral("stray")), QString());
    QVERIFY(QDir().mkdir(QStringLiteral("/dev/ttyUSB4")));

    const QList<SerialPortEntry> ports = serialPorts();
    // Of fifteen names six remain: USB adapters first, then CDC-ACM, then built-in ports. Within a
    // kind the number decides and not the text, so ttyUSB2 comes before ttyUSB10.
    QCOMPARE(devices(ports),
        QStringList({ "/dev/ttyUSB0", "/dev/ttyUSB2", "/dev/ttyUSB10", "/dev/ttyACM0", "/dev/ttyS0",
            "/dev/ttyS4" }));
    const QStringList descriptions { "USB シリアル変換器", "USB シリアル変換器",
        "USB シリアル変換器", "USB 通信機器（CDC-ACM）", "内蔵シリアルポート",
        "内蔵シリアルポート" };
    for (int i = 0; i < ports.size(); ++i) {
        QCOMPARE(ports[i].description(), descriptions[i]);
        QVERIFY2(!ports[i].isHeld(), qPrintable(ports[i].heldText()));
        QCOMPARE(ports[i].byIdLink, QString());
    }
}

void TestSerialPorts::usbDevicesDescribed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>(
        "descriptor"); // manufacturer, product, serial, vendor, product id
    QTest::addColumn<QString>("byId");
    QTest::addColumn<QString>("description");

    QTest::newRow("an FTDI adapter")
        << "ttyUSB0" << QStringList { "FTDI", "FT232R USB UART", "A6008isP", "0403", "6001" }
        << "usb-FTDI_FT232R_USB_UART_A6008isP-if00-port0"
        << "FTDI FT232R USB UART（シリアル番号 A6008isP、USB 0403:6001）";
    // The product already begins with the maker's name, so the description gives the maker once.
    // The empty serial number drops its part of the brackets.
    QTest::newRow("a product that names its maker")
        << "ttyUSB1"
        << QStringList { "Prolific", "Prolific USB-Serial Controller", "", "067b", "2303" }
        << "usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0"
        << "Prolific USB-Serial Controller（USB 067b:2303）";
    // An empty byId makes the test create no link for this device and expect none.
    QTest::newRow("a maker alone")
        << "ttyUSB2" << QStringList { "QinHeng Electronics", "", "", "1a86", "7523" } << ""
        << "QinHeng Electronics（USB 1a86:7523）";
    QTest::newRow("a CDC-ACM device")
        << "ttyACM0"
        << QStringList { "Arduino (www.arduino.cc)", "Uno", "75830333", "2341", "0043" }
        << "usb-Arduino__www.arduino.cc__0043_75830333-if00"
        << "Arduino (www.arduino.cc) Uno（シリアル番号 75830333、USB 2341:0043）";
    // Without a descriptor the description falls back to the general text for the kind of device,
    // but the link is still reported.
    QTest::newRow("nothing in the device table, a by-id link")
        << "ttyUSB3" << QStringList() << "usb-1a86_USB_Serial-if00-port0"
        << "USB シリアル変換器";
}

void TestSerialPorts::usbDevicesDescribed()
{
    QFETCH(QString, name);
    QFETCH(QStringList, descriptor);
    QFETCH(QString, byId);
    QFETCH(QString, description);
    QCOMPARE(addTerminal(name), QString());
    // Another adapter beside it, and a link to it first in the folder, are not taken for it.
    QCOMPARE(addTerminal(QStringLiteral("ttyUSB9")), QString());
    // The target is relative to the link's folder: two levels up from /dev/serial/by-id is /dev.
    QCOMPARE(PrivateDevices::link(QStringLiteral("/dev/serial/by-id/usb-0000_other-if00-port0"),
                 QStringLiteral("../../ttyUSB9")),
        QString());
    const QString device = QStringLiteral("/dev/") + name;
    // A descriptor that is not empty must have five strings, since each is taken by index.
    if (!descriptor.isEmpty())
        QCOMPARE(m_devices->describeUsb(device,
                     { descriptor[0], descriptor[1], descriptor[2], descriptor[3], descriptor[4] }),
            QString());
    const QString link = byId.isEmpty() ? QString() : QStringLiteral("/dev/serial/by-id/") + byId;
    if (!link.isEmpty())
        QCOMPARE(PrivateDevices::link(link, QStringLiteral("../../") + name), QString());

    const QList<SerialPortEntry> ports = serialPorts();
    // Looked up by name, because ttyUSB9 is listed as well and the position depends on the row:
    // ttyACM0 comes after it, ttyUSB0 before.
    const auto port = std::find_if(
        ports.begin(), ports.end(), [&](const SerialPortEntry &p) { return p.device == device; });
    QVERIFY(port != ports.end());
    QCOMPARE(port->description(), description);
    QCOMPARE(port->byIdLink, link);
    const auto other = std::find_if(ports.begin(), ports.end(),
        [](const SerialPortEntry &p) { return p.device == QLatin1String("/dev/ttyUSB9"); });
    QVERIFY(other != ports.end());
    QCOMPARE(other->byIdLink, QStringLiteral("/dev/serial/by-id/usb-0000_other-if00-port0"));
    QCOMPARE(other->description(), QStringLiteral("USB シリアル変換器"));
}

void TestSerialPorts::heldPorts_data()
{
    QTest::addColumn<bool>("open"); // a sleep has the device open
    QTest::addColumn<QString>("lock"); // the lock file's contents, %1 the sleep's number, %2 an
                                       // ended process's; none when empty
    QTest::addColumn<QString>("held"); // who holds it, %1 the sleep's number; empty: free

    QTest::newRow("free") << false << ""
                          << "";
    QTest::newRow("open in another program") << true << ""
                                             << "「sleep」（プロセス番号 %1）が開いています";
    QTest::newRow("locked as serial programs lock")
        << false << "%1\n"
        << "「sleep」（プロセス番号 %1）がロックしています";
    QTest::newRow("locked in the lock format of this program's toolkit")
        << false << "%1\nsleep\nhost\n"
        << "「sleep」（プロセス番号 %1）がロックしています";
    // The lock names qelvo, but the process with that number is a sleep, so the lock counts as
    // left over and the port as free.
    QTest::newRow("the toolkit's lock of a program whose number another has taken")
        << false << "%1\nqelvo\nhost\n"
        << "";
    // With both signs present, the text reports the open device and not the lock.
    QTest::newRow("open and locked by the same program")
        << true << "      %1\n"
        << "「sleep」（プロセス番号 %1）が開いています";
    QTest::newRow("a lock left by a process that has ended") << false << "%2\n"
                                                             << "";
    // A lock whose owner cannot be read still holds the port; the text then names the file instead
    // of a process.
    QTest::newRow("a lock that names no process")
        << false << "garbage\n"
        << "ロックファイル /var/lock/LCK..ttyUSB0 があります";
}

void TestSerialPorts::heldPorts()
{
    QFETCH(bool, open);
    QFETCH(QString, lock);
    QFETCH(QString, held);
    QCOMPARE(addTerminal(QStringLiteral("ttyUSB0")), QString());
    Holder holder;
    if (open)
        QVERIFY(holder.start(QStringLiteral("/dev/ttyUSB0")));
    QProcess locker;
    // This sleep does not get the device as its input, so only the lock file ties it to the port.
    if (!open && lock.contains(QLatin1String("%1"))) {
        locker.start(QStringLiteral("sleep"), { QStringLiteral("600") });
        QVERIFY(locker.waitForStarted(5000));
    }
    // Zero in the rows that start neither process; their texts have no %1 to fill.
    const qint64 pid = open ? holder.pid() : locker.processId();
    // Written under /run/lock while the last row expects /var/lock in the text, so both paths have
    // to lead to the same folder.
    if (!lock.isEmpty())
        QCOMPARE(PrivateDevices::write(QStringLiteral("/run/lock/LCK..ttyUSB0"),
                     QString(lock)
                         .replace(QLatin1String("%1"), QString::number(pid))
                         .replace(QLatin1String("%2"), QString::number(endedProcess()))),
            QString());

    // A program just started has its input open once it runs; the table may take a moment.
    QList<SerialPortEntry> ports;
    // At most 100 looks, 20 ms apart, so about two seconds of waiting. If the expected state never
    // comes, the last list goes on to the checks below and fails there with its values.
    for (int tries = 0; tries < 100; ++tries) {
        ports = serialPorts();
        if (ports.size() == 1 && ports[0].isHeld() == !held.isEmpty())
            break;
        QTest::qWait(20);
    }
    QCOMPARE(ports.size(), 1);
    QCOMPARE(ports[0].isHeld(), !held.isEmpty());
    QCOMPARE(ports[0].heldText(), QString(held).replace(QLatin1String("%1"), QString::number(pid)));
    // Does nothing in the rows that never started the locker.
    locker.kill();
    locker.waitForFinished(5000);
}

QTEST_GUILESS_MAIN(TestSerialPorts)
#include "tst_serialports.moc"
