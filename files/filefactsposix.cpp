/*
 * Answers questions about file names with POSIX calls, turning each name into its bytes before a
 * call and back into a QString after it. fileFacts describes what a name leads to, while linkEnd
 * and writtenFileKey work out where a save would land, even when no file is there yet. Nothing is
 * cached: every call asks the file system again.
 */
#include "filefacts.h"

#include "filenames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The canonical path of what path leads to, or empty when nothing is there.
QString canonical(const QString &path)
{
    // With a null buffer realpath allocates the result, which has to be released with free. It
    // also fails on a loop of links, so that case gives an empty name too.
    char *resolved = ::realpath(fileNameBytes(path).constData(), nullptr);
    if (!resolved)
        return QString();
    const QString name = fileNameFromBytes(QByteArray(resolved));
    std::free(resolved);
    return name;
}

// What the link at path names, as a path (relative to the link's folder when it is).
QString linkTarget(const QString &path)
{
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length
        = ::readlink(fileNameBytes(path).constData(), target.data(), target.size());
    if (length < 0)
        return QString();
    // readlink ends its result with no zero byte; the returned length alone says where the target
    // stops.
    target.truncate(length);
    const QString named = fileNameFromBytes(target);
    // A relative target counts from the folder of the link, not from the working folder: a link
    // /a/b that names c/d leads to /a/c/d.
    return QDir::isAbsolutePath(named)
        ? named
        : folderOf(absoluteFileName(path)) + QLatin1Char('/') + named;
}

bool isLinkName(const QString &path)
{
    // lstat looks at the link itself, where stat would report what it leads to.
    struct stat status;
    return ::lstat(fileNameBytes(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

} // namespace

QString absoluteFileName(const QString &path)
{
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    // getcwd allocates the buffer here, and freeing the null pointer of a failed call does
    // nothing.
    char *working = ::getcwd(nullptr, 0);
    const QString folder = working ? fileNameFromBytes(QByteArray(working)) : QDir::currentPath();
    std::free(working);
    return QDir::cleanPath(folder + QLatin1Char('/') + path);
}

QString folderOf(const QString &absolutePath)
{
    const qsizetype slash = absolutePath.lastIndexOf(QLatin1Char('/'));
    // "/a/b" gives "/a"; "/a" has its slash at 0 and gives "/", where a plain cut would leave an
    // empty name.
    return slash <= 0 ? QStringLiteral("/") : absolutePath.left(slash);
}

FileFacts fileFacts(const QString &path)
{
    FileFacts facts;
    const QByteArray name = fileNameBytes(path);
    struct stat status;
    // Set before the return below, so a link that leads nowhere is reported with isLink true and
    // exists false.
    facts.isLink = ::lstat(name.constData(), &status) == 0 && S_ISLNK(status.st_mode);
    if (::stat(name.constData(), &status) != 0)
        return facts;
    facts.exists = true;
    facts.isDir = S_ISDIR(status.st_mode);
    facts.isFile = S_ISREG(status.st_mode);
    facts.readable = ::access(name.constData(), R_OK) == 0;
    facts.writable = ::access(name.constData(), W_OK) == 0;
    // Both numbers are needed, as file numbers repeat from one file system to another.
    facts.identity
        = QStringLiteral("%1:%2").arg(quint64(status.st_dev)).arg(quint64(status.st_ino));
    return facts;
}

QString linkEnd(const QString &path)
{
    if (!isLinkName(path))
        return absoluteFileName(path);
    if (const QString there = canonical(path); !there.isEmpty())
        return there;
    constexpr int MAX_LINKS = 40; // as many as the system follows
    QString end = linkTarget(path);
    // Follows a broken chain one link at a time, which realpath cannot do; the limit ends the walk
    // when the links form a loop.
    for (int i = 0; i < MAX_LINKS && isLinkName(end); ++i)
        end = linkTarget(end);
    return absoluteFileName(end);
}

QString writtenFileKey(const QString &path)
{
    const FileFacts facts = fileFacts(path);
    // The two prefixes keep an identity from ever equalling a name.
    if (facts.exists)
        return QStringLiteral("file ") + facts.identity;
    // Nothing there yet: the name the save creates, in its folder as the system names it.
    const QString end = linkEnd(path);
    // Resolving the folder lets different routes give one key: with /link leading to /real, both
    // /link/x and /real/x become "name /real/x". A folder that does not resolve is used as
    // written.
    const QString folder = canonical(folderOf(end));
    return QStringLiteral("name ") + (folder.isEmpty() ? folderOf(end) : folder)
        + end.mid(end.lastIndexOf(QLatin1Char('/')));
}

bool openForReading(const QString &path, QFile &file, int *error)
{
    // O_NOCTTY keeps a terminal from becoming the controlling one, and O_CLOEXEC keeps the
    // descriptor out of programs started later.
    const int fd = ::open(fileNameBytes(path).constData(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    // From a successful open on, file owns the descriptor and closes it; after a failure it still
    // has to be closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        *error = EIO;
        ::close(fd);
        return false;
    }
    return true;
}
