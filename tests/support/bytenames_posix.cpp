/*
 * Reaches files through POSIX calls by the exact bytes of their names. Only the folder's path
 * passes through Qt's encoding; the name is joined to it untouched.
 */
#include "bytenames.h"

#include <QFile>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

namespace {

QByteArray inFolder(const QString &dir, const QByteArray &name)
{
    return QFile::encodeName(dir) + '/' + name;
}

} // namespace

bool writeFileNamedBytes(const QString &dir, const QByteArray &name, const QByteArray &bytes)
{
    const int fd = ::open(inFolder(dir, name).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    // A short write counts as a failure and is not continued.
    const bool whole = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    // close comes first in the condition so that the descriptor is released after a short write
    // too; an error it reports also makes the answer false.
    return ::close(fd) == 0 && whole;
}

QByteArray contentsNamedBytes(const QString &dir, const QByteArray &name)
{
    const int fd = ::open(inFolder(dir, name).constData(), O_RDONLY);
    if (fd < 0)
        return "<cannot read " + inFolder(dir, name) + '>';
    QByteArray all;
    char buffer[65536];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        all.append(buffer, got);
    ::close(fd);
    return all;
}

QList<QByteArray> entryBytes(const QString &dir)
{
    QList<QByteArray> names;
    DIR *folder = ::opendir(QFile::encodeName(dir).constData());
    // A folder that cannot be opened gives the same empty list as an empty one.
    if (!folder)
        return names;
    while (const dirent *entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(folder);
    std::sort(names.begin(), names.end());
    return names;
}

bool removeTree(const QString &dir)
{
    const auto remove
        = [](const char *path, const struct stat *, int, struct FTW *) { return ::remove(path); };
    // FTW_DEPTH visits a folder after its contents, since remove takes only empty folders.
    // FTW_PHYS does not follow symbolic links, so the link goes and its target stays. The first
    // removal that fails ends the walk.
    return ::nftw(QFile::encodeName(dir).constData(), remove, 16, FTW_DEPTH | FTW_PHYS) == 0;
}
