// The serial line where there are POSIX terminals: the program owns the descriptor, so that no
// read notifier sits on the port between ticks.
#include "serialline.h"

#include "serialdevice.h"
#include "seriallock.h"
#include "systemerror.h"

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
    Refusal refusal { OpenError::HeldOpen, deviceHolderNames(holders) };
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

// 19200 bit/s, 8 data bits, no parity, 1 stop bit, no flow control, raw; 0 or the errno. Bytes
// from before the receive button was pressed are no part of this transfer: they are discarded in
// the same step as the settings change, so that nothing sent once the line is set up is lost.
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
        || ::tcsetattr(fd, TCSAFLUSH, &tio) != 0)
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
    const Refusal refusal = handle->open(serialDevicePath(device));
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
