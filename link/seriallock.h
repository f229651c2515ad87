#pragma once

#include <QString>

// The lock file that serial programs take for a device, so that each sees the others: LCK.. and
// the device's name under /dev with its slashes as underscores, in the first lock folder that can
// take it. A name that leads to the device through links (/dev/serial/by-id/...) stands for the
// device itself, so a program that reaches it under another name sees the same lock. Empty where
// no lock folder can take one, and on Windows, which has no lock files. Looks at the file system
// only; never waits.
QString serialLockFilePath(const QString &device);

// Who holds the lock file of a device.
struct SerialLockOwner
{
    bool held = false; // a lock file is there, and its owner is alive or cannot be told
    QString lockFile;
    qint64 pid = 0; // 0 when the file does not say
    QString program; // its command name, when the system lists it
};

// Reads the lock file of device without taking it or removing it: a lock whose process has ended
// holds nothing. Looks at the file system and the process table only; never waits.
SerialLockOwner serialLockOwner(const QString &device);
