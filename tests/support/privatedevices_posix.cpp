/*
 * Builds a /dev of the test's own: setUp covers /dev, /run/lock and /sys/dev/char with small tmpfs
 * mounts and binds a few of the machine's nodes back in. After that, bind, forbid and remove
 * change single nodes, and describeUsb and describeUart write the sysfs-like entries that describe
 * a device. Mounts go through mountTmpfs and bindNew, which note each target in m_mounts for the
 * destructor to undo. setUp has to succeed first, because the other methods write under /dev and
 * /sys/dev/char whatever file system lies there. An empty text returned means success, any other
 * is the reason for the failure.
 */
#include "privatedevices.h"

#include "smalltmpfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

constexpr const char *NODES[] = { "null", "zero", "full", "random", "urandom", "tty" };

} // namespace

PrivateDevices::~PrivateDevices()
{
    // Newest first, because later mounts lie on earlier ones: the nodes are bound onto the tmpfs
    // that covers /dev. MNT_DETACH lets go even of a mount that is still in use.
    for (auto it = m_mounts.crbegin(); it != m_mounts.crend(); ++it)
        ::umount2(QFile::encodeName(*it).constData(), MNT_DETACH);
}

QString PrivateDevices::setUp()
{
    // Must succeed before anything is mounted, as it is what keeps the mounts below out of the
    // machine's own namespace.
    if (const QString problem = privateMountNamespaceProblem(); !problem.isEmpty())
        return problem;
    if (!m_host.isValid())
        return QStringLiteral("no temporary folder");
    // The machine's nodes are kept reachable beside /dev before it is covered.
    const QString host = m_host.path();
    // A node the machine lacks is left out of m_nodes too, so the later loop binds back only what
    // was kept here.
    for (const char *node : NODES) {
        if (!QFileInfo::exists(QStringLiteral("/dev/") + QLatin1String(node)))
            continue;
        m_nodes.append(QLatin1String(node));
        const QString kept = host + QLatin1Char('/') + QLatin1String(node);
        if (const QString problem = bindNew(QStringLiteral("/dev/") + QLatin1String(node), kept);
            !problem.isEmpty())
            return problem;
    }
    if (const QString problem = bindNew(QStringLiteral("/dev/pts"), host + QStringLiteral("/pts"));
        !problem.isEmpty())
        return problem;
    // From here on /dev is an empty folder, and the machine's nodes can be reached only through
    // the host folder.
    for (const char *folder : { "/dev", "/run/lock", "/sys/dev/char" }) {
        if (const QString problem = mountTmpfs(QLatin1String(folder)); !problem.isEmpty())
            return problem;
    }
    // The kept copy is the source, since the name under /dev no longer exists; bindNew makes an
    // empty file there to mount on.
    for (const QString &node : std::as_const(m_nodes)) {
        if (const QString problem
            = bindNew(host + QLatin1Char('/') + node, QStringLiteral("/dev/") + node);
            !problem.isEmpty())
            return problem;
    }
    if (const QString problem = bindNew(host + QStringLiteral("/pts"), QStringLiteral("/dev/pts"));
        !problem.isEmpty())
        return problem;
    // New pseudo-terminals come from the multiplexer of the folder bound in, as in a container:
    // the machine's /dev/ptmx bound elsewhere would look for its own folder of terminals.
    return link(QStringLiteral("/dev/ptmx"), QStringLiteral("pts/ptmx"));
}

QString PrivateDevices::bind(const QString &source, const QString &name)
{
    return bindNew(source, QStringLiteral("/dev/") + name);
}

// Remounts the node's own bind mount with MS_NODEV: the node still exists and stat still shows its
// numbers, but opening it is refused. MS_BIND limits the change to this one mount. The name must
// be a mount point, as nodes from setUp and bind are, or the remount fails.
QString PrivateDevices::forbid(const QString &name)
{
    const QByteArray path = QFile::encodeName(QStringLiteral("/dev/") + name);
    if (::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_NODEV, nullptr) != 0)
        return QStringLiteral("cannot forbid /dev/%1: %2")
            .arg(name, QString::fromLocal8Bit(strerror(errno)));
    return {};
}

QString PrivateDevices::remove(const QString &name)
{
    const QString path = QStringLiteral("/dev/") + name;
    if (::umount2(QFile::encodeName(path).constData(), MNT_DETACH) != 0)
        return QStringLiteral("umount %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
    // The path is forgotten once unmounted, so the destructor does not try it again. What is left
    // there is the placeholder file bindNew made, which can be removed only now that nothing is
    // mounted on it.
    m_mounts.removeAll(path);
    return QFile::remove(path) ? QString() : QStringLiteral("cannot remove %1").arg(path);
}

// The target is stored as given, so a relative one counts from the link's folder: pts/ptmx at
// /dev/ptmx leads to /dev/pts/ptmx. Fails if path already exists.
QString PrivateDevices::link(const QString &path, const QString &target)
{
    if (!QDir().mkpath(QFileInfo(path).path()) || !QFile::link(target, path))
        return QStringLiteral("cannot link %1 to %2").arg(path, target);
    return {};
}

QString PrivateDevices::describeUsb(const QString &path, const UsbDescriptor &usb)
{
    const QString name = QFileInfo(path).fileName();
    // The counter gives each description a folder of its own. With the counter at 1, /dev/ttyUSB0
    // gets usb/1/1-1 for the device and usb/1/1-1/1-1:1.0/ttyUSB0/tty/ttyUSB0 below it, so the
    // attributes are found by climbing up from the tty folder.
    const QString device = QStringLiteral("usb/%1/1-1").arg(++m_entries);
    const QString tty = device + QStringLiteral("/1-1:1.0/%1/tty/%1").arg(name);
    const QDir table(QStringLiteral("/sys/dev/char"));
    if (!table.mkpath(tty))
        return QStringLiteral("cannot make %1").arg(tty);
    const QList<std::pair<const char *, QString>> attributes { { "manufacturer", usb.manufacturer },
        { "product", usb.product }, { "serial", usb.serial }, { "idVendor", usb.vendorId },
        { "idProduct", usb.productId } };
    for (const auto &[attribute, value] : attributes) {
        // An empty value leaves the attribute file out altogether, which lets a test describe a
        // device without, say, a serial number.
        if (value.isEmpty())
            continue;
        if (const QString problem
            = write(table.filePath(device + QLatin1Char('/') + QLatin1String(attribute)),
                value + QLatin1Char('\n'));
            !problem.isEmpty())
            return problem;
    }
    return entryFor(path, tty);
}

QString PrivateDevices::describeUart(const QString &path, int type)
{
    // Shares its counter with describeUsb, so numbers are unique across both kinds of entry.
    const QString folder = QStringLiteral("uart/%1").arg(++m_entries);
    const QDir table(QStringLiteral("/sys/dev/char"));
    if (!table.mkpath(folder))
        return QStringLiteral("cannot make %1").arg(folder);
    if (const QString problem = write(table.filePath(folder + QStringLiteral("/type")),
            QString::number(type) + QLatin1Char('\n'));
        !problem.isEmpty())
        return problem;
    return entryFor(path, folder);
}

QString PrivateDevices::write(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        return QStringLiteral("cannot write %1").arg(path);
    return {};
}

// Links the entry for the device's numbers to folder, which is relative to /sys/dev/char, where
// the link lies. A node with major 188 and minor 0 gets /sys/dev/char/188:0. The node must already
// exist, and describing the same device twice fails because the link is there.
QString PrivateDevices::entryFor(const QString &path, const QString &folder)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISCHR(info.st_mode))
        return QStringLiteral("%1 is no character device").arg(path);
    const QString entry
        = QStringLiteral("/sys/dev/char/%1:%2").arg(major(info.st_rdev)).arg(minor(info.st_rdev));
    return QFile::link(folder, entry) ? QString() : QStringLiteral("cannot link %1").arg(entry);
}

QString PrivateDevices::mountTmpfs(const QString &folder)
{
    if (const QString problem = mountSmallTmpfs(folder, 1024 * 1024); !problem.isEmpty())
        return QStringLiteral("%1: %2").arg(folder, problem);
    // Noted only after the mount succeeded, so the destructor undoes no mount that was not made.
    m_mounts.append(folder);
    return {};
}

QString PrivateDevices::bindNew(const QString &source, const QString &target)
{
    // A folder can be bound only over a folder and a file only over a file, so a missing target is
    // made in the kind of its source.
    const bool folder = QFileInfo(source).isDir();
    if (!QFileInfo::exists(target)) {
        const bool made = folder ? QDir().mkpath(target) : QFile(target).open(QIODevice::WriteOnly);
        if (!made)
            return QStringLiteral("cannot make %1").arg(target);
    }
    if (::mount(QFile::encodeName(source).constData(), QFile::encodeName(target).constData(),
            nullptr, MS_BIND, nullptr)
        != 0)
        return QStringLiteral("cannot bind %1 over %2: %3")
            .arg(source, target, QString::fromLocal8Bit(strerror(errno)));
    m_mounts.append(target);
    return {};
}
