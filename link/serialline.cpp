#include "serialline.h"

#include "systemerror.h"

#include <QStringList>

namespace {

// A name without a folder is a device under /dev.
QString devicePath(const QString &device)
{
    return device.contains(QLatin1Char('/')) ? device : QStringLiteral("/dev/") + device;
}

// "cat (4321), minicom (98765)"
QString holderNames(const QList<DeviceHolder> &holders)
{
    QStringList names;
    for (const DeviceHolder &holder : holders)
        names.append(QStringLiteral("%1 (%2)").arg(holder.program).arg(holder.pid));
    return names.join(QStringLiteral(", "));
}

} // namespace

#if defined(Q_OS_UNIX) && !defined(QELVO_QT_SERIAL_PORT)

#include "seriallock.h"

#include <QFile>
#include <QLockFile>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

QString errnoText(int error)
{
    return systemErrorText(error);
}

using OpenError = SerialLine::OpenError;

// Why a device cannot be opened; error None when nothing stands in the way.
struct Refusal
{
    Refusal() = default;
    Refusal(OpenError error, const QString &text)
        : error(error)
        , text(text)
    { }

    OpenError error = OpenError::None;
    QString text;
    QString group; // after NoPermission: the group that owns the device, when known
    QList<DeviceHolder> holders; // after HeldOpen

    explicit operator bool() const { return error != OpenError::None; }
};

// What can be told before opening: no such device, or one the user may not read.
Refusal accessRefusal(const QByteArray &native)
{
    if (::access(native.constData(), F_OK) != 0 && errno == ENOENT)
        return { OpenError::NotFound, errnoText(ENOENT) };
    if (::access(native.constData(), R_OK) != 0 && errno == EACCES) {
        Refusal refusal { OpenError::NoPermission, errnoText(EACCES) };
        struct stat info
        {
        };
        if (::stat(native.constData(), &info) == 0) {
            const struct group *entry = ::getgrgid(info.st_gid);
            refusal.group
                = entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(info.st_gid);
        }
        return refusal;
    }
    return {};
}

// A program that reads the device without taking its lock file (a cat, a terminal program)
// would take bytes from the transfer.
Refusal holderRefusal(const QString &path)
{
    const QList<DeviceHolder> holders = deviceHolders(path);
    if (holders.isEmpty())
        return {};
    Refusal refusal { OpenError::HeldOpen, holderNames(holders) };
    refusal.holders = holders;
    return refusal;
}

Refusal openRefusal(int error)
{
    return { error == ENOENT  ? OpenError::NotFound
            : error == EBUSY  ? OpenError::InUse
            : error == EACCES ? OpenError::NoPermission
                              : OpenError::Other,
        errnoText(error) };
}

constexpr short LINE_GONE = POLLHUP | POLLERR | POLLNVAL;

// What the line holds, asked without waiting: POLLIN, LINE_GONE or nothing.
short lineEvents(int fd)
{
    pollfd pfd { fd, POLLIN, 0 };
    return ::poll(&pfd, 1, 0) > 0 ? pfd.revents : 0;
}

// Appends what the driver holds straight to the end of bytes; 0 or the errno of a failed read.
// The driver hands over all it holds up to the size offered, so a read that fills less has
// emptied it: no further read to hear that nothing is left.
int readAll(int fd, QByteArray *bytes)
{
    constexpr qsizetype CHUNK = 4096;
    for (;;) {
        const qsizetype start = bytes->size();
        bytes->resize(start + CHUNK);
        const ssize_t got = ::read(fd, bytes->data() + start, CHUNK);
        const int error = errno;
        bytes->resize(start + std::max<qsizetype>(got, 0));
        if (got == CHUNK)
            continue;
        return got >= 0 || error == EAGAIN || error == EINTR ? 0 : error;
    }
}

// 19200 bit/s, 8 data bits, no parity, 1 stop bit, no flow control, raw; 0 or the errno.
int setUpLine(int fd)
{
    termios tio {};
    if (::tcgetattr(fd, &tio) != 0)
        return errno;
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CRTSCTS | CSTOPB | PARENB | CSIZE);
    tio.c_cflag |= CS8;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // Reads return at once with whatever waits.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, B19200) != 0 || ::cfsetospeed(&tio, B19200) != 0
        || ::tcsetattr(fd, TCSANOW, &tio) != 0)
        return errno;
    return 0;
}

} // namespace

struct SerialLine::Handle
{
    int fd = -1;
    std::unique_ptr<QLockFile> lock;

    ~Handle()
    {
        if (fd >= 0)
            ::close(fd);
    }

    Refusal open(const QString &path);
    Refusal takeLock(const QString &path);
};

// In order: what can be told without opening, other processes that have the device open, the
// lock file, the device, its exclusive use, the line's settings. What was taken before a refusal
// is given up with the handle.
Refusal SerialLine::Handle::open(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (Refusal refusal = accessRefusal(native))
        return refusal;
    if (Refusal refusal = holderRefusal(path))
        return refusal;
    if (Refusal refusal = takeLock(path))
        return refusal;
    fd = ::open(native.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return openRefusal(errno);
    if (::ioctl(fd, TIOCEXCL) != 0) {
        const int error = errno;
        if (error == ENOTTY)
            return { OpenError::Other, QStringLiteral("シリアル装置ではありません") };
        return { OpenError::InUse, errnoText(error) };
    }
    if (const int error = setUpLine(fd))
        return { OpenError::Other, errnoText(error) };
    // Bytes from before the receive button was pressed are no part of this transfer.
    ::tcflush(fd, TCIFLUSH);
    return {};
}

Refusal SerialLine::Handle::takeLock(const QString &path)
{
    const QString lockPath = serialLockFilePath(path);
    if (lockPath.isEmpty())
        return {};
    // The toolkit's lock takes a lock file that names no program, as other serial programs write
    // them, for a stale one whatever its process, and would remove it.
    if (serialLockOwner(path).held)
        return { OpenError::InUse, QStringLiteral("%1 が使用中です").arg(lockPath) };
    lock = std::make_unique<QLockFile>(lockPath);
    if (lock->tryLock(0))
        return {};
    if (lock->error() == QLockFile::LockFailedError)
        return { OpenError::InUse, QStringLiteral("%1 が使用中です").arg(lockPath) };
    return { OpenError::Other, QStringLiteral("%1 を作れません").arg(lockPath) };
}

SerialLine::SerialLine() = default;
SerialLine::SerialLine(SerialLine &&other) noexcept = default;
SerialLine &SerialLine::operator=(SerialLine &&other) noexcept = default;

SerialLine::~SerialLine()
{
    close();
}

bool SerialLine::isOpen() const
{
    return m_handle && m_handle->fd >= 0;
}

bool SerialLine::open(const QString &device)
{
    close();
    m_flowing = false;
    auto handle = std::make_unique<Handle>();
    const Refusal refusal = handle->open(devicePath(device));
    m_openError = refusal.error;
    m_errorText = refusal.text;
    m_group = refusal.group;
    m_holders = refusal.holders;
    if (refusal)
        return false;
    m_handle = std::move(handle);
    return true;
}

void SerialLine::close()
{
    m_handle.reset();
}

// One call a tick while bytes come, and one while none do: while they come the line is read at
// once, and only a read that brings nothing asks whether the line has gone; while none come it
// is asked first and read only when it holds bytes.
SerialLine::ReadResult SerialLine::readWaiting(QByteArray *bytes)
{
    if (!isOpen())
        return ReadResult::HungUp;
    const bool askedFirst = !m_flowing;
    if (askedFirst) {
        const short events = lineEvents(m_handle->fd);
        if (!(events & (POLLIN | LINE_GONE)))
            return ReadResult::Read;
    }
    const qsizetype before = bytes->size();
    const int error = readAll(m_handle->fd, bytes);
    m_flowing = bytes->size() > before;
    // A line that has gone reads as nothing or as an error.
    if ((error != 0 || !m_flowing) && (lineEvents(m_handle->fd) & LINE_GONE))
        return ReadResult::HungUp;
    if (error != 0) {
        m_errorText = errnoText(error);
        return ReadResult::Failed;
    }
    return ReadResult::Read;
}

#else
// A platform without POSIX terminals: the serial port module behind the same calls. The module
// keeps a read notifier on the port while it is open, so here the program is woken at each
// delivery of bytes, and it sets the line back as it found it when it closes.

#include "seriallock.h"

#include <QFileInfo>
#include <QSerialPort>

struct SerialLine::Handle
{
    QSerialPort port;
    // Kept as they come: a later call on the port replaces its error.
    bool gone = false;
    bool readFailed = false;
    QString readErrorText;
};

SerialLine::SerialLine() = default;
SerialLine::SerialLine(SerialLine &&other) noexcept = default;
SerialLine &SerialLine::operator=(SerialLine &&other) noexcept = default;

SerialLine::~SerialLine()
{
    close();
}

bool SerialLine::isOpen() const
{
    return m_handle && m_handle->port.isOpen();
}

bool SerialLine::open(const QString &device)
{
    close();
    m_openError = OpenError::None;
    m_errorText.clear();
    m_group.clear();
    m_holders.clear();
    // The module's own refusals know nothing of a program that reads the device without its
    // lock file.
    if (const QList<DeviceHolder> holders = deviceHolders(devicePath(device)); !holders.isEmpty()) {
        m_openError = OpenError::HeldOpen;
        m_errorText = holderNames(holders);
        m_holders = holders;
        return false;
    }
#ifdef Q_OS_UNIX
    // The module takes the lock file of another serial program, which names no program, for a
    // stale one and removes it.
    if (const SerialLockOwner owner = serialLockOwner(devicePath(device)); owner.held) {
        m_openError = OpenError::InUse;
        m_errorText = QStringLiteral("%1 が使用中です").arg(owner.lockFile);
        return false;
    }
#endif
    auto handle = std::make_unique<Handle>();
    QSerialPort &port = handle->port;
    // The module locks the name it is given; other programs lock the device a link leads to.
    const QString canonical = QFileInfo(devicePath(device)).canonicalFilePath();
    port.setPortName(canonical.isEmpty() ? device : canonical);
    port.setBaudRate(19200);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    if (port.open(QIODevice::ReadOnly)) {
        Handle *kept = handle.get();
        QObject::connect(
            &port, &QSerialPort::errorOccurred, [kept](QSerialPort::SerialPortError error) {
                if (error == QSerialPort::ResourceError) {
                    kept->gone = true;
                } else if (error == QSerialPort::ReadError && !kept->readFailed) {
                    kept->readFailed = true;
                    kept->readErrorText = kept->port.errorString();
                }
            });
        m_handle = std::move(handle);
        return true;
    }
    m_errorText = port.errorString();
    switch (port.error()) {
    case QSerialPort::DeviceNotFoundError:
        m_openError = OpenError::NotFound;
        break;
    case QSerialPort::PermissionError: {
        // The module says the same of a device the user may not read and of one that another
        // program holds (its lock file, its exclusive use; on some platforms any open of it).
        const QFileInfo file(devicePath(device));
        if (file.exists() && !file.isReadable()) {
            m_openError = OpenError::NoPermission;
            m_group = file.group().isEmpty() ? QString::number(file.groupId()) : file.group();
        } else {
            m_openError = OpenError::InUse;
        }
        break;
    }
    case QSerialPort::UnsupportedOperationError:
        m_openError = OpenError::Other;
        m_errorText = QStringLiteral("シリアル装置ではありません");
        break;
    default:
        m_openError = OpenError::Other;
        break;
    }
    return false;
}

void SerialLine::close()
{
    if (m_handle && m_handle->port.isOpen())
        m_handle->port.close();
    m_handle.reset();
}

SerialLine::ReadResult SerialLine::readWaiting(QByteArray *bytes)
{
    if (!isOpen())
        return ReadResult::HungUp;
    // Takes what the driver holds now, as the module's notifier would on an event loop: the
    // caller may run none (TrackTransfer::runTicks).
    m_handle->port.waitForReadyRead(0);
    bytes->append(m_handle->port.readAll());
    // A line that has gone can read as a read error whose reason is stale (a hung-up terminal
    // reads as nothing at all). Asking for the modem lines then fails with a resource error,
    // which a line that is there does not.
    if (m_handle->readFailed && !m_handle->gone)
        m_handle->port.pinoutSignals();
    if (m_handle->gone)
        return ReadResult::HungUp;
    if (m_handle->readFailed) {
        m_errorText = m_handle->readErrorText;
        return ReadResult::Failed;
    }
    return ReadResult::Read;
}

#endif
