#include "deviceholders.h"

#include <QFile>

#include <algorithm>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The pseudo-terminals' slave sides have major 136 and their index as the minor; every master
// side is a descriptor of the multiplexer 5:2 (/dev/ptmx, or ptmx in a devpts of its own).
constexpr unsigned PTY_SLAVE_MAJOR = 136;
const dev_t PTY_MULTIPLEXER = makedev(5, 2);

// The start of a file under /proc, whose size the system gives as 0.
QByteArray readSmallFile(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray bytes(4096, Qt::Uninitialized);
    const ssize_t got = ::read(fd, bytes.data(), bytes.size());
    ::close(fd);
    bytes.resize(got > 0 ? got : 0);
    return bytes;
}

// The index of the pseudo-terminal whose master side the descriptor holds, from its fdinfo; -1
// when it names none.
int masterIndex(const QByteArray &process, const char *fd)
{
    const QByteArray info = readSmallFile(process + "/fdinfo/" + fd);
    const qsizetype at = info.indexOf("tty-index:");
    if (at < 0)
        return -1;
    const qsizetype end = info.indexOf('\n', at);
    bool ok = false;
    const int index = info.mid(at + 10, end < 0 ? -1 : end - at - 10).trimmed().toInt(&ok);
    return ok ? index : -1;
}

// What one process holds of the device: whether it has it open, and whether it holds the master
// side of the pseudo-terminal of index ptyIndex (-1: the device is none).
struct Holding
{
    bool device = false;
    bool master = false;
};

// A pseudo-terminal's numbers are those of its index in its devpts instance, and every instance
// (a container's, a test's private one) counts from 0: the instance, the file system the slave's
// node is on, tells them apart.
Holding holdingOf(const QByteArray &process, dev_t rdev, int ptyIndex, dev_t ptyInstance)
{
    Holding holding;
    const QByteArray fds = process + "/fd";
    DIR *dir = ::opendir(fds.constData());
    if (!dir) // gone, or not ours to look into
        return holding;
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const QByteArray link = fds + '/' + entry->d_name;
        char target[64];
        const ssize_t length = ::readlink(link.constData(), target, sizeof target);
        if (length <= 5 || std::memcmp(target, "/dev/", 5) != 0)
            continue;
        struct stat info
        {
        };
        if (::stat(link.constData(), &info) != 0 || !S_ISCHR(info.st_mode))
            continue;
        if (info.st_rdev == rdev && (ptyIndex < 0 || info.st_dev == ptyInstance))
            holding.device = true;
        else if (ptyIndex >= 0 && info.st_rdev == PTY_MULTIPLEXER
            && masterIndex(process, entry->d_name) == ptyIndex)
            holding.master = true;
    }
    ::closedir(dir);
    return holding;
}

} // namespace

QList<DeviceHolder> deviceHolders(const QString &device)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(device).constData(), &info) != 0 || !S_ISCHR(info.st_mode))
        return {};
    const int ptyIndex = major(info.st_rdev) == PTY_SLAVE_MAJOR ? int(minor(info.st_rdev)) : -1;

    QList<DeviceHolder> holders;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return holders;
    const qint64 self = ::getpid();
    while (const dirent *entry = ::readdir(proc)) {
        bool number = false;
        const qint64 pid = QByteArray(entry->d_name).toLongLong(&number);
        if (!number || pid == self)
            continue;
        const QByteArray process = QByteArray("/proc/") + entry->d_name;
        const Holding holding = holdingOf(process, info.st_rdev, ptyIndex, info.st_dev);
        if (!holding.device || holding.master)
            continue;
        holders.append({ pid, processName(readSmallFile(process + "/comm")) });
    }
    ::closedir(proc);
    std::sort(holders.begin(), holders.end(),
        [](const DeviceHolder &a, const DeviceHolder &b) { return a.pid < b.pid; });
    return holders;
}
