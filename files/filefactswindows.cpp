#include "filefacts.h"

#include "systemerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <windows.h>

namespace {

// The volume and file index of what path leads to, or empty.
QString identityOf(const QString &path)
{
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    const HANDLE handle
        = ::CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return QString();
    BY_HANDLE_FILE_INFORMATION information {};
    const bool known = ::GetFileInformationByHandle(handle, &information) != 0;
    ::CloseHandle(handle);
    if (!known)
        return QString();
    return QStringLiteral("%1:%2:%3")
        .arg(information.dwVolumeSerialNumber)
        .arg(information.nFileIndexHigh)
        .arg(information.nFileIndexLow);
}

} // namespace

QString absoluteFileName(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString folderOf(const QString &absolutePath)
{
    return QFileInfo(absolutePath).absolutePath();
}

FileFacts fileFacts(const QString &path)
{
    FileFacts facts;
    const QFileInfo info(path);
    facts.isLink = info.isSymLink();
    facts.exists = info.exists();
    if (!facts.exists)
        return facts;
    facts.isDir = info.isDir();
    facts.isFile = info.isFile();
    facts.readable = info.isReadable();
    facts.writable = info.isWritable();
    facts.identity = identityOf(path);
    if (facts.identity.isEmpty())
        facts.identity = info.canonicalFilePath().toLower();
    return facts;
}

QString linkEnd(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return QDir::cleanPath(info.absoluteFilePath());
    if (info.exists())
        return info.canonicalFilePath();
    constexpr int MAX_LINKS = 40;
    QFileInfo end(info.symLinkTarget());
    for (int i = 0; i < MAX_LINKS && end.isSymLink(); ++i)
        end.setFile(end.symLinkTarget());
    return QDir::cleanPath(end.absoluteFilePath());
}

QString writtenFileKey(const QString &path)
{
    const FileFacts facts = fileFacts(path);
    if (facts.exists)
        return QStringLiteral("file ") + facts.identity;
    const QFileInfo end(linkEnd(path));
    const QString folder = QFileInfo(end.absolutePath()).canonicalFilePath();
    // Names differ in case only on a file system that does not tell them apart.
    return QStringLiteral("name ")
        + ((folder.isEmpty() ? end.absolutePath() : folder) + QLatin1Char('/') + end.fileName())
              .toLower();
}

bool openForReading(const QString &path, QFile &file, int *error)
{
    file.setFileName(path);
    if (file.open(QIODevice::ReadOnly))
        return true;
    // The system's reason, asked as QFile opens a file for reading: a file this user may not read
    // is told as the POSIX half tells it (QFileInfo calls every file readable here).
    const HANDLE handle = ::CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(),
        GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
        *error = EIO;
    } else {
        *error = errnoOfWindowsError(::GetLastError());
    }
    return false;
}
