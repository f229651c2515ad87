#include "seriallock.h"

// Where the system keeps a port to the one program that opened it (Windows), no lock file tells
// of it.
QString serialLockFilePath(const QString &)
{
    return {};
}

SerialLockOwner serialLockOwner(const QString &)
{
    return {};
}
