/*
 * Mounts a tmpfs of a chosen size, fills it to an exact remainder or makes it read-only.
 * mountSmallTmpfs enters the private mount namespace by itself; the other functions work on
 * whatever file system dir is on.
 */
#include "smalltmpfs.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

QString privateMountNamespaceProblem()
{
    // Runs once per process, so later calls neither unshare again nor retry after a failure, but
    // return the first answer.
    static const QString problem = [] {
        if (::geteuid() != 0)
            return QStringLiteral("needs root to mount a small tmpfs in a private mount namespace");
        if (::unshare(CLONE_NEWNS) != 0)
            return QStringLiteral("no private mount namespace: %1").arg(strerror(errno));
        // A new namespace keeps the sharing of the mounts it copies, so under a shared / new
        // mounts would still spread to the machine's namespace. Making all of them private stops
        // that.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QStringLiteral("mounts cannot be made private: %1").arg(strerror(errno));
        return QString();
    }();
    return problem;
}

QString mountSmallTmpfs(const QString &dir, qint64 bytes)
{
    if (const QString problem = privateMountNamespaceProblem(); !problem.isEmpty())
        return problem;
    if (!QDir().mkpath(dir))
        return QStringLiteral("cannot make %1").arg(dir);
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, options.constData()) != 0)
        return QStringLiteral("cannot mount a tmpfs: %1").arg(strerror(errno));
    return {};
}

void unmountSmallTmpfs(const QString &dir)
{
    ::umount2(QFile::encodeName(dir).constData(), MNT_DETACH);
}

QString remountReadOnly(const QString &dir)
{
    if (::mount(
            nullptr, QFile::encodeName(dir).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr)
        != 0)
        return QStringLiteral("cannot mount %1 read-only: %2").arg(dir, strerror(errno));
    return {};
}

qint64 freeBytes(const QString &dir)
{
    struct statvfs s;
    if (::statvfs(QFile::encodeName(dir).constData(), &s) != 0)
        return -1;
    return qint64(s.f_bavail) * qint64(s.f_frsize);
}

bool fillLeaving(const QString &dir, qint64 left)
{
    // With 1048576 bytes free and 4096 to leave, the filler gets 1044480. A freeBytes of -1 gives
    // a negative size for any left from 0 up and ends here.
    const qint64 size = freeBytes(dir) - left;
    if (size < 0)
        return false;
    QFile filler(QDir(dir).filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly) || filler.write(QByteArray(size, 'f')) != size
        || !filler.flush())
        return false;
    filler.close();
    // Measured again because tmpfs hands out whole pages: a remainder that is no multiple of the
    // page size is not met exactly.
    return freeBytes(dir) == left;
}
