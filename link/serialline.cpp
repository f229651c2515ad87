#include "serialline.h"

#ifdef Q_OS_UNIX

#include <QFile>
#include <QFileInfo>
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

QString devicePath(const QString &device)
{
    return device.contains(QLatin1Char('/')) ? device : QStringLiteral("/dev/") + device;
}

// The lock file other serial programs use for the same device (the same rule, so that each sees
// the other): LCK.. and the name under /dev with its slashes as underscores, in the first lock
// directory that can take it.
QString lockFilePath(const QString &path)
{
    QString name = path.startsWith(QLatin1String("/dev/")) ? path.mid(5) : path;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const char *directory : { "/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp",
             "/tmp", "/var/tmp", "/var/lock/lockdev", "/run/lock" }) {
        const QFileInfo info { QLatin1String(directory) };
        const QString file = QLatin1String(directory) + QStringLiteral("/LCK..") + name;
        if (info.isDir() && info.isReadable() && (QFile::exists(file) || info.isWritable()))
            return file;
    }
    return {};
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

struct SerialLine::Handle
{
    int fd = -1;
    std::unique_ptr<QLockFile> lock;
};

SerialLine::SerialLine() = default;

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
    m_openError = OpenError::None;
    m_errorText.clear();
    m_group.clear();
    const QString path = devicePath(device);
    const QByteArray native = QFile::encodeName(path);

    const auto fail = [&](OpenError error, const QString &text) {
        m_openError = error;
        m_errorText = text;
        close();
        return false;
    };

    auto handle = std::make_unique<Handle>();
    if (::access(native.constData(), F_OK) != 0 && errno == ENOENT)
        return fail(OpenError::NotFound, errnoText(ENOENT));
    if (::access(native.constData(), R_OK) != 0 && errno == EACCES) {
        struct stat info
        {
        };
        if (::stat(native.constData(), &info) == 0) {
            const struct group *entry = ::getgrgid(info.st_gid);
            m_group = entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(info.st_gid);
        }
        return fail(OpenError::NoPermission, errnoText(EACCES));
    }

    const QString lockPath = lockFilePath(path);
    if (!lockPath.isEmpty()) {
        handle->lock = std::make_unique<QLockFile>(lockPath);
        if (!handle->lock->tryLock(0)) {
            const bool held = handle->lock->error() == QLockFile::LockFailedError;
            return fail(held ? OpenError::InUse : OpenError::Other,
                held ? QStringLiteral("%1 が使用中です").arg(lockPath)
                     : QStringLiteral("%1 を作れません").arg(lockPath));
        }
    }
    m_handle = std::move(handle);

    m_handle->fd = ::open(native.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_handle->fd < 0) {
        const int error = errno;
        return fail(error == ENOENT ? OpenError::NotFound
                : error == EBUSY    ? OpenError::InUse
                : error == EACCES   ? OpenError::NoPermission
                                    : OpenError::Other,
            errnoText(error));
    }
    const int fd = m_handle->fd;
    if (::ioctl(fd, TIOCEXCL) != 0) {
        const int error = errno;
        return fail(error == ENOTTY ? OpenError::Other : OpenError::InUse,
            error == ENOTTY ? QStringLiteral("シリアル装置ではありません") : errnoText(error));
    }

    termios tio {};
    if (::tcgetattr(fd, &tio) != 0)
        return fail(OpenError::Other, errnoText(errno));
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
        return fail(OpenError::Other, errnoText(errno));
    // Bytes from before the receive button was pressed are no part of this transfer.
    ::tcflush(fd, TCIFLUSH);
    return true;
}

void SerialLine::close()
{
    if (!m_handle)
        return;
    if (m_handle->fd >= 0)
        ::close(m_handle->fd);
    m_handle.reset();
}

bool SerialLine::readWaiting(QByteArray *bytes)
{
    if (!isOpen())
        return false;
    // Read straight into the end of bytes. The driver hands over all it holds up to the size
    // offered, so a read that fills less has emptied it: one read a tick, not one more to hear
    // that nothing is left.
    constexpr qsizetype CHUNK = 4096;
    for (;;) {
        const qsizetype start = bytes->size();
        bytes->resize(start + CHUNK);
        const ssize_t got = ::read(m_handle->fd, bytes->data() + start, CHUNK);
        const int error = errno;
        bytes->resize(start + std::max<qsizetype>(got, 0));
        if (got == CHUNK)
            continue;
        if (got >= 0 || error == EAGAIN || error == EINTR)
            return true;
        m_errorText = errnoText(error);
        return false;
    }
}

bool SerialLine::hungUp()
{
    if (!isOpen())
        return true;
    pollfd pfd { m_handle->fd, POLLIN, 0 };
    return ::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL));
}

#else // a platform without POSIX terminals: the serial port module behind the same calls

#include <QSerialPort>

struct SerialLine::Handle
{
    QSerialPort port;
};

SerialLine::SerialLine() = default;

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
    m_handle = std::make_unique<Handle>();
    QSerialPort &port = m_handle->port;
    port.setPortName(device);
    port.setBaudRate(19200);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    if (port.open(QIODevice::ReadOnly))
        return true;
    m_openError = port.error() == QSerialPort::DeviceNotFoundError ? OpenError::NotFound
        : port.error() == QSerialPort::PermissionError             ? OpenError::InUse
                                                                   : OpenError::Other;
    m_errorText = port.errorString();
    close();
    return false;
}

void SerialLine::close()
{
    if (m_handle && m_handle->port.isOpen())
        m_handle->port.close();
    m_handle.reset();
}

bool SerialLine::readWaiting(QByteArray *bytes)
{
    if (!isOpen())
        return false;
    bytes->append(m_handle->port.readAll());
    if (m_handle->port.error() == QSerialPort::ReadError) {
        m_errorText = m_handle->port.errorString();
        return false;
    }
    return true;
}

bool SerialLine::hungUp()
{
    return !isOpen() || m_handle->port.error() == QSerialPort::ResourceError;
}

#endif
