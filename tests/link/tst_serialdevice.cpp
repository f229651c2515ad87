// What counts as a serial device, and which device serial port 1 is, on real files, a real
// pseudo-terminal and, for the fixed names under /dev, a private /dev in a private mount
// namespace.

#include "namedpipe.h"
#include "pseudoterminal.h"
#include "serialdevice.h"
#include "serialport1.h"
#include "smalltmpfs.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <sys/stat.h>

namespace {

// Puts an entry of the given kind at path: "file", "folder", "fifo", "device" (target bound
// over an empty file), "link" (a symbolic link to target), "dangling" (a link to nothing), or
// nothing for "none". Empty on success, or what failed.
QString makeEntry(const QString &path, const QString &kind, const QString &target)
{
    const QByteArray native = QFile::encodeName(path);
    if (kind == QLatin1String("none"))
        return {};
    if (kind == QLatin1String("folder"))
        return QDir().mkdir(path) ? QString() : QStringLiteral("mkdir %1").arg(path);
    if (kind == QLatin1String("fifo"))
        return makeNamedPipe(path);
    if (kind == QLatin1String("link") || kind == QLatin1String("dangling")) {
        const QString to = kind == QLatin1String("link") ? target : path + QStringLiteral(".gone");
        return QFile::link(to, path) ? QString() : QStringLiteral("link %1").arg(path);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("create %1").arg(path);
    file.close();
    if (kind == QLatin1String("file"))
        return {};
    if (::mount(
            QFile::encodeName(target).constData(), native.constData(), nullptr, MS_BIND, nullptr)
        != 0)
        return QStringLiteral("bind %1 over %2: %3").arg(target, path, strerror(errno));
    return {};
}

} // namespace

class TestSerialDevice : public QObject
{
    Q_OBJECT
private slots:
    void whatIsASerialDevice_data();
    void whatIsASerialDevice();
    void serialPort1IsTheFirstDevice_data();
    void serialPort1IsTheFirstDevice();
};

void TestSerialDevice::whatIsASerialDevice_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("device");
    QTest::addColumn<bool>("withUart");
    QTest::newRow("pseudo-terminal") << "terminal" << true << false;
    QTest::newRow("link to a pseudo-terminal") << "link" << true << false;
    QTest::newRow("regular file") << "file" << false << false;
    QTest::newRow("folder") << "folder" << false << false;
    QTest::newRow("named pipe") << "fifo" << false << false;
    QTest::newRow("link to nothing") << "dangling" << false << false;
    QTest::newRow("nothing") << "none" << false << false;
}

void TestSerialDevice::whatIsASerialDevice()
{
    QFETCH(QString, kind);
    QFETCH(bool, device);
    QFETCH(bool, withUart);
    const PseudoTerminal terminal;
    QVERIFY(terminal.isValid());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("ttyX"));
    if (kind == QLatin1String("terminal"))
        path = terminal.name();
    else
        QCOMPARE(makeEntry(path, kind, terminal.name()), QString());
    QCOMPARE(isSerialDevice(path), device);
    QCOMPARE(isSerialDevice(path, SerialDeviceRule::CharacterDevice), device);
    QCOMPARE(isSerialDevice(path, SerialDeviceRule::WithUart), withUart);
}

void TestSerialDevice::serialPort1IsTheFirstDevice_data()
{
    // What lies at /dev/ttyUSB0, /dev/ttyACM0 and /dev/ttyS0.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("port");
    QTest::newRow("none of them") << QStringList { "none", "none", "none" } << "/dev/ttyS0";
    QTest::newRow("a USB adapter") << QStringList { "device", "none", "device" } << "/dev/ttyUSB0";
    QTest::newRow("all three") << QStringList { "device", "device", "device" } << "/dev/ttyUSB0";
    QTest::newRow("a stray file before a modem")
        << QStringList { "file", "device", "device" } << "/dev/ttyACM0";
    QTest::newRow("a link to the adapter")
        << QStringList { "link", "none", "none" } << "/dev/ttyUSB0";
    QTest::newRow("a folder and a dangling link passed over")
        << QStringList { "folder", "dangling", "device" } << "/dev/ttyS0";
    QTest::newRow("a pipe passed over")
        << QStringList { "fifo", "device", "none" } << "/dev/ttyACM0";
    QTest::newRow("only stray files") << QStringList { "file", "file", "file" } << "/dev/ttyS0";
}

void TestSerialDevice::serialPort1IsTheFirstDevice()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, port);
    if (const QString problem = privateMountNamespaceProblem(); !problem.isEmpty())
        QSKIP(qPrintable(problem));
    // Opened inside the namespace (a bind takes only its own mounts) before /dev is covered; its
    // descriptor reaches it afterwards.
    const PseudoTerminal terminal;
    QVERIFY(terminal.isValid());
    const QString device = terminal.reachable();
    if (const QString problem = mountSmallTmpfs(QStringLiteral("/dev"), 64 * 1024);
        !problem.isEmpty())
        QSKIP(qPrintable(QStringLiteral("a private /dev: ") + problem));
    const auto restore = qScopeGuard([] { unmountSmallTmpfs(QStringLiteral("/dev")); });
    QCOMPARE(makeEntry(QStringLiteral("/dev/pts0"), QStringLiteral("device"), device), QString());
    const QStringList names { "/dev/ttyUSB0", "/dev/ttyACM0", "/dev/ttyS0" };
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(makeEntry(names[i], entries[i], QStringLiteral("/dev/pts0")), QString());
    QCOMPARE(serialPort1Name(), port);
}

QTEST_APPLESS_MAIN(TestSerialDevice)
#include "tst_serialdevice.moc"
