#include "deviceholders.h"

#include <QStringList>

QString deviceHolderNames(const QList<DeviceHolder> &holders)
{
    QStringList names;
    for (const DeviceHolder &holder : holders)
        names.append(QStringLiteral("%1 (%2)").arg(holder.program).arg(holder.pid));
    return names.join(QStringLiteral(", "));
}
