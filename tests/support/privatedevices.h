#pragma once

// Serial devices of a test's own. In the test's private mount namespace (smalltmpfs.h), /dev is a
// tmpfs with only what a program needs (null, zero, full, random, urandom, tty, ptmx and the
// pseudo-terminals) and the devices the test binds over the names it chooses; the lock folder and
// the kernel's table of character devices (/sys/dev/char) are private and empty too, and the test
// puts there what a USB adapter or a UART would show. Programs the test starts afterwards live in
// the same namespace. Everything is undone when the object goes.

#include "smalltmpfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// What a USB device's descriptor says of it.
struct UsbDescriptor
{
    QString manufacturer;
    QString product;
    QString serial;
    QString vendorId; // "0403"
    QString productId; // "6001"
};

class PrivateDevices
{
public:
    PrivateDevices() = default;
    PrivateDevices(const PrivateDevices &) = delete;
    PrivateDevices &operator=(const PrivateDevices &) = delete;

    ~PrivateDevices()
    {
        for (auto it = m_mounts.crbegin(); it != m_mounts.crend(); ++it)
            ::umount2(QFile::encodeName(*it).constData(), MNT_DETACH);
    }

    // Empty on success, or why these devices cannot be had here.
    QString setUp()
    {
        if (const QString problem = privateMountNamespaceProblem(); !problem.isEmpty())
            return problem;
        if (!m_host.isValid())
            return QStringLiteral("no temporary folder");
        // The machine's nodes are kept reachable beside /dev before it is covered.
        const QString host = m_host.path();
        for (const char *node : NODES) {
            if (!QFileInfo::exists(QStringLiteral("/dev/") + QLatin1String(node)))
                continue;
            m_nodes.append(QLatin1String(node));
            const QString kept = host + QLatin1Char('/') + QLatin1String(node);
            if (const QString problem
                = bindNew(QStringLiteral("/dev/") + QLatin1String(node), kept);
                !problem.isEmpty())
                return problem;
        }
        if (const QString problem
            = bindNew(QStringLiteral("/dev/pts"), host + QStringLiteral("/pts"));
            !problem.isEmpty())
            return problem;
        for (const char *folder : { "/dev", "/run/lock", "/sys/dev/char" }) {
            if (const QString problem = mountTmpfs(QLatin1String(folder)); !problem.isEmpty())
                return problem;
        }
        for (const QString &node : std::as_const(m_nodes)) {
            if (const QString problem
                = bindNew(host + QLatin1Char('/') + node, QStringLiteral("/dev/") + node);
                !problem.isEmpty())
                return problem;
        }
        if (const QString problem
            = bindNew(host + QStringLiteral("/pts"), QStringLiteral("/dev/pts"));
            !problem.isEmpty())
            return problem;
        // New pseudo-terminals come from the multiplexer of the folder bound in, as in a container:
        // the machine's /dev/ptmx bound elsewhere would look for its own folder of terminals.
        return link(QStringLiteral("/dev/ptmx"), QStringLiteral("pts/ptmx"));
    }

    // Binds the character device at source (a pseudo-terminal's /dev/pts/N) over /dev/name.
    QString bind(const QString &source, const QString &name)
    {
        return bindNew(source, QStringLiteral("/dev/") + name);
    }

    // Makes /dev/name a device that may not be opened, whoever opens it (even root): its bind is
    // remounted with device files forbidden, so that opening it is refused for want of
    // permission.
    static QString forbid(const QString &name)
    {
        const QByteArray path = QFile::encodeName(QStringLiteral("/dev/") + name);
        if (::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_NODEV, nullptr)
            != 0)
            return QStringLiteral("cannot forbid /dev/%1: %2")
                .arg(name, QString::fromLocal8Bit(strerror(errno)));
        return {};
    }

    // Takes /dev/name away again, as an adapter that is unplugged.
    QString remove(const QString &name)
    {
        const QString path = QStringLiteral("/dev/") + name;
        if (::umount2(QFile::encodeName(path).constData(), MNT_DETACH) != 0)
            return QStringLiteral("umount %1: %2")
                .arg(path, QString::fromLocal8Bit(strerror(errno)));
        m_mounts.removeAll(path);
        return QFile::remove(path) ? QString() : QStringLiteral("cannot remove %1").arg(path);
    }

    // A symbolic link at path (under /dev) to target, as udev makes under /dev/serial/by-id.
    static QString link(const QString &path, const QString &target)
    {
        if (!QDir().mkpath(QFileInfo(path).path()) || !QFile::link(target, path))
            return QStringLiteral("cannot link %1 to %2").arg(path, target);
        return {};
    }

    // What the kernel's table shows for a USB serial adapter: the device's folder reached by the
    // numbers of the device at path, an interface and the tty below the USB device's descriptor.
    QString describeUsb(const QString &path, const UsbDescriptor &usb)
    {
        const QString name = QFileInfo(path).fileName();
        const QString device = QStringLiteral("usb/%1/1-1").arg(++m_entries);
        const QString tty = device + QStringLiteral("/1-1:1.0/%1/tty/%1").arg(name);
        const QDir table(QStringLiteral("/sys/dev/char"));
        if (!table.mkpath(tty))
            return QStringLiteral("cannot make %1").arg(tty);
        const QList<std::pair<const char *, QString>> attributes {
            { "manufacturer", usb.manufacturer }, { "product", usb.product },
            { "serial", usb.serial }, { "idVendor", usb.vendorId }, { "idProduct", usb.productId }
        };
        for (const auto &[attribute, value] : attributes) {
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

    // What the kernel's table shows for a serial port with a UART of the given type (4: 16550A).
    QString describeUart(const QString &path, int type)
    {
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

    static QString write(const QString &path, const QString &text)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
            return QStringLiteral("cannot write %1").arg(path);
        return {};
    }

private:
    static constexpr const char *NODES[] = { "null", "zero", "full", "random", "urandom", "tty" };

    // The entry of the device at path in the table: its numbers, linked to folder.
    static QString entryFor(const QString &path, const QString &folder)
    {
        struct stat info
        {
        };
        if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISCHR(info.st_mode))
            return QStringLiteral("%1 is no character device").arg(path);
        const QString entry = QStringLiteral("/sys/dev/char/%1:%2")
                                  .arg(major(info.st_rdev))
                                  .arg(minor(info.st_rdev));
        return QFile::link(folder, entry) ? QString() : QStringLiteral("cannot link %1").arg(entry);
    }

    QString mountTmpfs(const QString &folder)
    {
        if (::mount("qelvo-test", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=1m")
            != 0)
            return QStringLiteral("cannot mount a tmpfs on %1: %2")
                .arg(folder, QString::fromLocal8Bit(strerror(errno)));
        m_mounts.append(folder);
        return {};
    }

    // Binds source over target, made first as an empty file or folder like source.
    QString bindNew(const QString &source, const QString &target)
    {
        const bool folder = QFileInfo(source).isDir();
        if (!QFileInfo::exists(target)) {
            const bool made
                = folder ? QDir().mkpath(target) : QFile(target).open(QIODevice::WriteOnly);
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

    QTemporaryDir m_host;
    QStringList m_mounts;
    QStringList m_nodes;
    int m_entries = 0;
};
