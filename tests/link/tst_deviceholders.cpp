// Who holds a device, as real processes hold it: a fake logger on its pseudo-terminal, a cat
// reading the same device, a process that holds another pseudo-terminal's master side.

#include "deviceholders.h"
#include "fakeloggerrun.h"
#include "openfiles.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A process that keeps descriptors open until it is dropped: the master side of a fresh
// pseudo-terminal, then the device.
class Holder
{
public:
    bool start(const QByteArray &device)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return false;
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only system calls here: the child of a program with threads.
            ::close(ready[0]);
            const bool held = ::posix_openpt(O_RDWR | O_NOCTTY) >= 0
                && ::open(device.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK) >= 0;
            const char answer = held ? '1' : '0';
            ::write(ready[1], &answer, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char answer = '0';
        const bool started = m_pid > 0 && ::read(ready[0], &answer, 1) == 1 && answer == '1';
        ::close(ready[0]);
        return started;
    }

    qint64 pid() const { return m_pid; }

    ~Holder()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

private:
    pid_t m_pid = -1;
};

QList<qint64> pids(const QList<DeviceHolder> &holders)
{
    QList<qint64> list;
    for (const DeviceHolder &holder : holders)
        list.append(holder.pid);
    return list;
}

} // namespace

class TestDeviceHolders : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void theLinesOtherEndIsNoHolder();
    void readersAreFound();
};

void TestDeviceHolders::initTestCase()
{
#ifndef Q_OS_LINUX
    QSKIP("the holders are found through /proc");
#endif
    if (!QFileInfo(QStringLiteral("/proc/self/fd")).isDir())
        QSKIP("this machine has no /proc");
    if (!QFileInfo(FakeLoggerRun::program()).isExecutable())
        QSKIP("the fake logger has not been built");
}

// The fake logger holds the master side and a descriptor of the receiver's side; this process
// holding the device is no other process either.
void TestDeviceHolders::theLinesOtherEndIsNoHolder()
{
    FakeLoggerRun logger;
    const QString device = logger.start({ "--lockstep", "--stall-after", "0" });
    QVERIFY(!device.isEmpty());
    QCOMPARE(pids(deviceHolders(device)), QList<qint64>());
    const int own = ::open(QFile::encodeName(device).constData(), O_RDONLY | O_NOCTTY);
    QVERIFY(own >= 0);
    QCOMPARE(pids(deviceHolders(device)), QList<qint64>());
    ::close(own);
}

// A cat found by its name and number, whether the device or a link to it is asked about; a
// process that holds another pseudo-terminal's master side is no other end of this one.
void TestDeviceHolders::readersAreFound()
{
    FakeLoggerRun logger;
    const QString device = logger.start({ "--lockstep", "--stall-after", "0" });
    QVERIFY(!device.isEmpty());
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("port"));
    QVERIFY(QFile::link(device, link));

    QProcess cat;
    cat.setStandardOutputFile(QProcess::nullDevice());
    cat.start(QStringLiteral("cat"), { link });
    QVERIFY(cat.waitForStarted());
    QVERIFY(waitUntilHeld(cat.processId(), device));
    Holder other;
    QVERIFY(other.start(QFile::encodeName(device)));

    const QList<qint64> expected { std::min(cat.processId(), other.pid()),
        std::max(cat.processId(), other.pid()) };
    for (const QString &name : { device, link }) {
        const QList<DeviceHolder> holders = deviceHolders(name);
        QCOMPARE(pids(holders), expected);
        for (const DeviceHolder &holder : holders) {
            if (holder.pid == cat.processId())
                QCOMPARE(holder.program, QStringLiteral("cat"));
        }
    }
    cat.kill();
    cat.waitForFinished();
}

QTEST_GUILESS_MAIN(TestDeviceHolders)
#include "tst_deviceholders.moc"
