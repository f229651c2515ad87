#include "savefile.h"

#include "visibletext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString fullDiskReason()
{
    return QStringLiteral("ディスクの空き容量が足りません。");
}

QString replaceFailureReason()
{
    return QStringLiteral("元のファイルを新しい内容で置き換えられませんでした。");
}

// Why a file could not be created in its directory, in words for the user.
QString createFailureReason(const QString &path, int savedErrno)
{
    const QFileInfo info(path);
    const QString directory = visiblePath(info.absolutePath());
    const QFileInfo directoryInfo(info.absolutePath());
    if (!directoryInfo.exists())
        return QStringLiteral("フォルダ「%1」がありません。").arg(directory);
    if (!directoryInfo.isDir())
        return QStringLiteral("「%1」はフォルダではありません。").arg(directory);
    int error = savedErrno;
#ifdef Q_OS_UNIX
    if (error != ENAMETOOLONG && error != EINVAL
        && ::access(QFile::encodeName(info.absolutePath()).constData(), W_OK) != 0)
        error = errno;
#endif
    switch (error) {
    case EROFS:
        return QStringLiteral("ドライブ（フォルダ「%1」）が読み取り専用です。").arg(directory);
    case EACCES:
    case EPERM:
        return QStringLiteral("フォルダ「%1」に書き込む権限がありません。").arg(directory);
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return fullDiskReason();
    case ENAMETOOLONG:
        return QStringLiteral("ファイル名が長すぎます。");
    case EINVAL:
    case EILSEQ:
        return QStringLiteral("ファイル名に使えない文字が含まれています。");
    case 0:
        return QStringLiteral("ファイルを作成できません。");
    default:
        return QStringLiteral("エラー%1が発生しました。").arg(error);
    }
}

// The reasons every later step shares: the drive, the permissions, the space.
QString commonFailureReason(const QString &path, int error)
{
    switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return fullDiskReason();
    case EROFS:
    case EACCES:
    case EPERM:
        return createFailureReason(path, error);
    default:
        return {};
    }
}

QString writeFailureReason(const QString &path, int error)
{
    const QString common = commonFailureReason(path, error);
    if (!common.isEmpty())
        return common;
    return error ? QStringLiteral("書き込み中にエラー%1が発生しました。").arg(error)
                 : QStringLiteral("書き込み中にエラーが発生しました。");
}

QString replaceFailureReason(const QString &path, int error)
{
    const QString common = commonFailureReason(path, error);
    return common.isEmpty() ? replaceFailureReason() : common;
}

#ifdef Q_OS_UNIX

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// A name beside target that nothing uses, for the complete new file before it replaces target.
QByteArray temporaryName(const QString &target)
{
    const QFileInfo info(target);
    const QString name = QStringLiteral(".%1.%2")
                             .arg(info.fileName())
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    return nativePath(info.absoluteDir().filePath(name));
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

// A file descriptor that is closed once, with the answer checked where it matters.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    { }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_fd; }
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Links the unnamed file behind fd to name; false with errno set otherwise.
bool linkUnnamed(int fd, const QByteArray &name)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0;
}

// A new name, or a rename, reaches the disk with its directory. It has been made, whatever the
// sync says.
void syncDirectory(const QByteArray &directory)
{
    if (const int dir = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// Write, sync, name the file and replace: each step's answer checked, the first failure reported.
// The new contents stay in an unnamed file (or, where the file system has none, under a
// temporary name) until they are complete on the disk; only then do they get the name, and an
// existing file is replaced in one rename. A failure leaves no new file behind and the old one
// as it was.
bool saveUnix(const QString &target, const QByteArray &contents, QString *reason)
{
    const QByteArray targetName = nativePath(target);
    const QByteArray directory = nativePath(QFileInfo(target).absolutePath());
    struct stat existing;
    const bool replacing = ::stat(targetName.constData(), &existing) == 0;
    const mode_t mode = replacing ? (existing.st_mode & 07777) : 0666;

    bool unnamed = false;
    QByteArray temporary;
    int fd = -1;
#ifdef O_TMPFILE
    if (::access("/proc/self/fd", X_OK) == 0) {
        fd = ::open(directory.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        unnamed = fd >= 0;
        // Some file systems have no unnamed files; the named way below works everywhere.
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            *reason = createFailureReason(target, errno);
            return false;
        }
    }
#endif
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = temporaryName(target);
        fd = ::open(temporary.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) {
            *reason = createFailureReason(target, errno);
            return false;
        }
    }
    if (fd < 0) {
        *reason = createFailureReason(target, EEXIST);
        return false;
    }
    Descriptor file(fd);
    bool named = !unnamed; // whether temporary or target names the new file, to remove it
    auto fail = [&](const QString &why) {
        const int saved = errno;
        if (named && !temporary.isEmpty())
            ::unlink(temporary.constData());
        errno = saved;
        *reason = why;
        return false;
    };
    if (replacing)
        ::fchmod(file.get(), mode); // the umask may have taken bits the old file had

    if (!writeAll(file.get(), contents))
        return fail(writeFailureReason(target, errno));
    if (::fsync(file.get()) != 0)
        return fail(writeFailureReason(target, errno));

    if (unnamed && !replacing) {
        if (linkUnnamed(file.get(), targetName)) {
            if (!file.close()) {
                const QString why = writeFailureReason(target, errno);
                ::unlink(targetName.constData());
                return fail(why);
            }
            syncDirectory(directory);
            return true;
        }
        if (errno != EEXIST) // a file of that name came meanwhile: it is replaced below
            return fail(createFailureReason(target, errno));
    }
    if (unnamed) {
        int attempt = 0;
        for (;;) {
            temporary = temporaryName(target);
            if (linkUnnamed(file.get(), temporary))
                break;
            if (errno != EEXIST || ++attempt == 100)
                return fail(replaceFailureReason(target, errno));
        }
        named = true;
    }
    if (!file.close())
        return fail(writeFailureReason(target, errno));
    if (::rename(temporary.constData(), targetName.constData()) != 0)
        return fail(replaceFailureReason(target, errno));
    syncDirectory(directory);
    return true;
}

#else

bool saveWithSaveFile(const QString &target, const QByteArray &contents, QString *reason)
{
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        *reason = createFailureReason(target, errno);
        return false;
    }
    // commit() does not say when its flush failed, so the flush is asked for first.
    if (file.write(contents) != contents.size() || !file.flush()) {
        const bool full = file.error() == QFileDevice::ResourceError;
        file.cancelWriting();
        *reason = full ? fullDiskReason() : writeFailureReason(target, 0);
        return false;
    }
    if (!file.commit()) {
        *reason = replaceFailureReason();
        return false;
    }
    return true;
}

#endif

} // namespace

bool saveFileContents(const QString &path, const QByteArray &contents, QString *reason)
{
    auto fail = [&](const QString &why) {
        *reason = why;
        return false;
    };

    const QFileInfo info(path);
    if (path.isEmpty() || info.fileName().isEmpty())
        return fail(QStringLiteral("ファイル名が入力されていません。"));
    if (info.isDir())
        return fail(QStringLiteral("同じ名前のフォルダがあります。"));
    // A device, a named pipe or a socket of that name (or a link to one) would be replaced by a
    // regular file: it is refused, as the readers refuse to read one.
    if (info.exists() && !info.isFile())
        return fail(
            QStringLiteral("同じ名前の、通常のファイルではないもの（装置や名前付きパイプなど）"
                           "があります。"));
    if (info.exists() && !info.isWritable()) {
        // A protected directory or drive says more than the protection of the file in it.
        bool directoryWritable = QFileInfo(info.absolutePath()).isWritable();
#ifdef Q_OS_UNIX
        directoryWritable = ::access(QFile::encodeName(info.absolutePath()).constData(), W_OK) == 0;
#endif
        return fail(directoryWritable ? QStringLiteral("ファイルが書き込み禁止になっています。")
                                      : createFailureReason(path, 0));
    }
    if (path.contains(QChar(0)))
        return fail(QStringLiteral("ファイル名に使えない文字が含まれています。"));

    // A link is followed: the file it names gets the new contents and the link stays.
    const QString target = !info.isSymLink() ? info.absoluteFilePath()
        : info.exists()                      ? info.canonicalFilePath()
                                             : info.symLinkTarget();
#ifdef Q_OS_UNIX
    return saveUnix(target, contents, reason);
#else
    return saveWithSaveFile(target, contents, reason);
#endif
}
