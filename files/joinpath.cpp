#include "joinpath.h"

#include <QDir>

QString joinPath(const QString &directory, const QString &name)
{
    const QChar separator = QDir::separator();
    if (directory.endsWith(separator))
        return directory + name;
    return directory + separator + name;
}

QString typedNamePath(const QString &directory, const QString &typed)
{
    // QDir takes a name beginning with ":" for one of Qt's resources; to the file system it is a
    // relative name.
    if (!typed.startsWith(QLatin1Char(':'))
        && QDir::isAbsolutePath(QDir::fromNativeSeparators(typed)))
        return typed;
    const QString home = QStringLiteral("~") + QDir::separator();
    if (typed.startsWith(home) || typed.startsWith(QLatin1String("~/")))
        return joinPath(QDir::toNativeSeparators(QDir::homePath()), typed.mid(home.size()));
    return joinPath(directory, typed);
}
