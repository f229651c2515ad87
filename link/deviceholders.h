#pragma once

#include <QList>
#include <QString>

// A process that has a device open.
struct DeviceHolder
{
    qint64 pid = 0;
    QString program; // its command name, as the system lists it: the process chose it
};

// The command name of /proc/PID/comm's bytes: its bytes as they are (any byte but NUL may be
// there), without the line end the system adds. Shown only through visibleText.
QString processName(const QByteArray &comm);

// The processes other than this one that have the character device open, found as fuser finds
// them: through the descriptors each process has open, matched by the device's number whatever
// name or link it was opened under. A process that also holds the master side of the same
// pseudo-terminal is the line's other end, not a reader that competes for its bytes, and is left
// out. Processes this user may not look into are not seen, so the list can be short, never
// wrong; it is empty for a name that is no character device, and where there is no /proc (on
// Windows, which names no process that holds a port).
// Waits for nothing but the process table: only descriptors of devices under /dev are examined,
// so a file on a hung network drive held by some process does not stall it.
QList<DeviceHolder> deviceHolders(const QString &device);

// The holders in a phrase for a message: "cat (4321), minicom (98765)".
QString deviceHolderNames(const QList<DeviceHolder> &holders);
