#pragma once

// Serial devices of a test's own. In the test's private mount namespace (smalltmpfs.h), /dev is a
// tmpfs with only what a program needs (null, zero, full, random, urandom, tty, ptmx and the
// pseudo-terminals) and the devices the test binds over the names it chooses; the lock folder and
// the kernel's table of character devices (/sys/dev/char) are private and empty too, and the test
// puts there what a USB adapter or a UART would show. Programs the test starts afterwards live in
// the same namespace. Everything is undone when the object goes.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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
    ~PrivateDevices();

    // Empty on success, or why these devices cannot be had here.
    QString setUp();

    // Binds the character device at source (a pseudo-terminal's /dev/pts/N) over /dev/name.
    QString bind(const QString &source, const QString &name);

    // Makes /dev/name a device that may not be opened, whoever opens it (even root): its bind is
    // remounted with device files forbidden, so that opening it is refused for want of
    // permission.
    static QString forbid(const QString &name);

    // Takes /dev/name away again, as an adapter that is unplugged.
    QString remove(const QString &name);

    // A symbolic link at path (under /dev) to target, as udev makes under /dev/serial/by-id.
    static QString link(const QString &path, const QString &target);

    // What the kernel's table shows for a USB serial adapter: the device's folder reached by the
    // numbers of the device at path, an interface and the tty below the USB device's descriptor.
    QString describeUsb(const QString &path, const UsbDescriptor &usb);

    // What the kernel's table shows for a serial port with a UART of the given type (4: 16550A).
    QString describeUart(const QString &path, int type);

    static QString write(const QString &path, const QString &text);

private:
    // The entry of the device at path in the table: its numbers, linked to folder.
    static QString entryFor(const QString &path, const QString &folder);
    QString mountTmpfs(const QString &folder);
    // Binds source over target, made first as an empty file or folder like source.
    QString bindNew(const QString &source, const QString &target);

    QTemporaryDir m_host;
    QStringList m_mounts;
    QStringList m_nodes;
    int m_entries = 0;
};
