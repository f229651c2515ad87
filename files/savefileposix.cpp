#include "saveplatform.h"
#include "savereasons.h"

#include "filefacts.h"
#include "filenames.h"
#include "temporaryname.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

QByteArray nativePath(const QString &path)
{
    return fileNameBytes(path);
}

QByteArray inDirectory(const QByteArray &directory, const QByteArray &name)
{
    return directory.endsWith('/') ? directory + name : directory + '/' + name;
}

bool processRuns(qint64 pid)
{
    // A process of another user answers EPERM: it runs.
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

// Removes what the saves of this user that died (a crash, a kill, a power cut) left in directory
// between naming their new file and renaming it: regular files of the program's temporary form
// whose process no longer runs and that nothing has written for ABANDONED_AFTER. A save running
// in the same folder (in either program) keeps its file: its process runs.
void removeAbandonedTemporaries(const QByteArray &directory)
{
    DIR *list = ::opendir(directory.constData());
    if (!list)
        return;
    const time_t now = ::time(nullptr);
    const uid_t user = ::geteuid();
    while (const dirent *entry = ::readdir(list)) {
        const qint64 owner = temporaryFileOwner(QByteArray(entry->d_name));
        if (owner <= 0 || processRuns(owner))
            continue;
        struct stat status;
        if (::fstatat(::dirfd(list), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(status.st_mode) || status.st_uid != user
            || now - status.st_mtime <= ABANDONED_AFTER.count())
            continue;
        ::unlinkat(::dirfd(list), entry->d_name, 0);
    }
    ::closedir(list);
}

// The contents in pieces, so that a write that fails after others is seen as such.
bool writeAll(int fd, const QByteArray &contents)
{
    constexpr qsizetype PIECE = 64 * 1024;
    const char *data = contents.constData();
    qsizetype left = contents.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(std::min(left, PIECE)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

// Links the unnamed file behind fd to name; false with errno set otherwise.
bool linkUnnamed(int fd, const QByteArray &name)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0;
}

// A new name, or a rename, reaches the disk with its directory. It has been made, whatever the
// sync says: returns 0, or the error number of a sync the disk refused. A folder this process may
// not read cannot be synced, and a file system that has no sync for folders says so (EINVAL,
// EROFS): neither is the disk's error.
int syncDirectory(const QByteArray &directory)
{
    const int dir = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return errno == EACCES || errno == EPERM ? 0 : errno;
    const int error = ::fsync(dir) == 0 || errno == EINVAL || errno == EROFS ? 0 : errno;
    ::close(dir);
    return error;
}

// The file that holds the new contents until they are complete on the disk: an unnamed file where
// the file system has them, else one under a temporary name beside the target. Its temporary
// name, while it has one, is removed with it; it is closed once, with the answer checked where
// that matters.
class NewFile
{
public:
    NewFile(const QString &target, const QByteArray &directory)
        : m_target(target)
        , m_directory(directory)
    { }
    ~NewFile()
    {
        if (m_temporaryNamed)
            ::unlink(m_temporary.constData());
        if (m_fd >= 0)
            ::close(m_fd);
    }
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;

    // Creates the file with mode in the target's directory; false with *reason set otherwise.
    bool create(mode_t mode, QString *reason);
    // Gives the unnamed file a temporary name beside the target, for the rename that replaces it.
    bool nameTemporarily(QString *reason);
    // Renames the file from its temporary name to targetName; false with errno set otherwise.
    bool rename(const QByteArray &targetName);

    int descriptor() const { return m_fd; }
    bool isUnnamed() const { return m_unnamed; }
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    const QString m_target;
    const QByteArray m_directory;
    int m_fd = -1;
    bool m_unnamed = false;
    QByteArray m_temporary;
    bool m_temporaryNamed = false; // whether m_temporary names the file, to be removed with it
};

bool NewFile::create(mode_t mode, QString *reason)
{
#ifdef O_TMPFILE
    if (::access("/proc/self/fd", X_OK) == 0) {
        m_fd = ::open(m_directory.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        m_unnamed = m_fd >= 0;
        // Some file systems have no unnamed files; the named way below works everywhere.
        if (m_fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            *reason = createFailureReason(m_target, errno);
            return false;
        }
    }
#endif
    for (int attempt = 0; m_fd < 0 && attempt < 100; ++attempt) {
        m_temporary = inDirectory(m_directory, temporaryFileName());
        m_fd = ::open(m_temporary.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
        if (m_fd < 0 && errno != EEXIST) {
            *reason = createFailureReason(m_target, errno);
            return false;
        }
    }
    if (m_fd < 0) {
        *reason = createFailureReason(m_target, EEXIST);
        return false;
    }
    m_temporaryNamed = !m_unnamed;
    return true;
}

bool NewFile::nameTemporarily(QString *reason)
{
    for (int attempt = 0;;) {
        m_temporary = inDirectory(m_directory, temporaryFileName());
        if (linkUnnamed(m_fd, m_temporary)) {
            m_temporaryNamed = true;
            return true;
        }
        if (errno != EEXIST || ++attempt == 100) {
            *reason = replaceFailureReason(m_target, errno);
            return false;
        }
    }
}

bool NewFile::rename(const QByteArray &targetName)
{
    if (::rename(m_temporary.constData(), targetName.constData()) != 0)
        return false;
    m_temporaryNamed = false;
    return true;
}

} // namespace

// Write, sync, name the file and replace: each step's answer checked, the first failure reported.
// The new contents stay in an unnamed file (or, where the file system has none, under a
// temporary name) until they are complete on the disk; only then do they get the name, and an
// existing file is replaced in one rename. A failure leaves no new file behind and the old one
// as it was.
bool saveNewContents(
    const QString &target, const QByteArray &contents, QString *reason, int *syncError)
{
    auto fail = [&](const QString &why) {
        *reason = why;
        return false;
    };
    *syncError = 0;
    const QByteArray targetName = nativePath(target);
    const QByteArray directory = nativePath(folderOf(target));
    struct stat existing;
    const bool replacing = ::stat(targetName.constData(), &existing) == 0;
    const mode_t mode = replacing ? (existing.st_mode & 07777) : 0666;
    removeAbandonedTemporaries(directory);

    NewFile file(target, directory);
    if (!file.create(mode, reason))
        return false;
    if (replacing)
        ::fchmod(file.descriptor(), mode); // the umask may have taken bits the old file had
    if (!writeAll(file.descriptor(), contents) || ::fsync(file.descriptor()) != 0)
        return fail(writeFailureReason(target, errno));

    if (file.isUnnamed() && !replacing) {
        if (linkUnnamed(file.descriptor(), targetName)) {
            if (!file.close()) {
                const QString why = writeFailureReason(target, errno);
                ::unlink(targetName.constData());
                return fail(why);
            }
            *syncError = syncDirectory(directory);
            return true;
        }
        if (errno != EEXIST) // a file of that name came meanwhile: it is replaced below
            return fail(createFailureReason(target, errno));
    }
    if (file.isUnnamed() && !file.nameTemporarily(reason))
        return false;
    if (!file.close())
        return fail(writeFailureReason(target, errno));
    if (!file.rename(targetName))
        return fail(replaceFailureReason(target, errno));
    *syncError = syncDirectory(directory);
    return true;
}

bool isLinkLoop(const QString &path)
{
    struct stat status;
    return ::stat(nativePath(path).constData(), &status) != 0 && errno == ELOOP;
}

bool mayWriteInto(const QString &directory, int *error)
{
    if (::access(nativePath(directory).constData(), W_OK) == 0)
        return true;
    if (error)
        *error = errno;
    return false;
}
