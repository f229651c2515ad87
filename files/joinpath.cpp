#include "joinpath.h"

#include <QDir>

QString joinPath(const QString &directory, const QString &name)
{
    const QChar separator = QDir::separator();
    if (directory.endsWith(separator))
        return directory + name;
    return directory + separator + name;
}
