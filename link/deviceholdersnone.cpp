#include "deviceholders.h"

// The system names no process that holds a device: a port another program has open is told by
// the refusal of an open.
QList<DeviceHolder> deviceHolders(const QString &)
{
    return {};
}
