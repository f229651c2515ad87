/*
 * Forms the display text for processes that hold a device.
 */
#include "deviceholders.h"

#include "filenames.h"
#include "visibletext.h"

#include <QStringList>

QString processName(const QByteArray &comm)
{
    // Only one line end is removed, as a name may itself end in one.
    return fileNameFromBytes(comm.endsWith('\n') ? comm.chopped(1) : comm);
}

QString deviceHolderNames(const QList<DeviceHolder> &holders)
{
    QStringList names;
    for (const DeviceHolder &holder : holders)
        names.append(QStringLiteral("%1 (%2)").arg(holder.program).arg(holder.pid));
    return visibleText(names.join(QStringLiteral(", ")));
}
