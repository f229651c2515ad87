#include "folderlisting.h"

#include <QDir>
#include <QFileInfo>

// QDir's filters let a link to a device through as a file and as a folder: what the entry leads
// to decides.
QStringList filesInFolder(const QString &folder)
{
    QStringList names;
    for (const QFileInfo &entry :
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase)) {
        if (entry.isFile())
            names.append(entry.fileName());
    }
    return names;
}

QStringList foldersInFolder(const QString &folder)
{
    QStringList names;
    for (const QFileInfo &entry : QDir(folder).entryInfoList(
             QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        if (entry.isDir())
            names.append(entry.fileName());
    }
    return names;
}
