/*
 * Writes, reads and lists files for comparison in tests. Failures come back as values the test can
 * compare, not as exceptions.
 */
#include "filecontents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // The file is buffered, so write alone may succeed before anything reaches the disk; flush
    // brings such a failure to light.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot read " + QFile::encodeName(path) + '>';
    return file.readAll();
}

QString writeFileIn(const QString &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir + QLatin1Char('/') + name;
    return writeFile(path, bytes) ? path : QString();
}

QStringList folderEntries(const QString &dir)
{
    QStringList names;
    const QDir folder(dir);
    // System adds pipes, devices and links that lead nowhere, which the listing would otherwise
    // leave out.
    const QFileInfoList infos = folder.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : infos) {
        // symLinkTarget gives an absolute path; it is made relative to the folder, so the result
        // does not depend on where the folder lies.
        names << (info.isSymLink() ? info.fileName() + QStringLiteral(" -> ")
                    + folder.relativeFilePath(info.symLinkTarget())
                                   : info.fileName());
    }
    names.sort();
    return names;
}
