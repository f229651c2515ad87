/*
 * Writes a block of bytes to a path through QSaveFile and turns each failure into a sentence for
 * the user. saveFileContents first refuses paths that cannot work, then opens, writes and commits,
 * and last maps the error it caught to a reason. createFailureReason explains a failure by looking
 * at the directory again. errno links the two, so it is cleared before the calls it is to report
 * on and copied right after them.
 */
#include "savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Why a file could not be created in its directory, in words for the user.
QString createFailureReason(const QString &path, int savedErrno)
{
    const QFileInfo info(path);
    const QString directory = QDir::toNativeSeparators(info.absolutePath());
    const QFileInfo directoryInfo(info.absolutePath());
    if (!directoryInfo.exists())
        return QStringLiteral("フォルダ「%1」がありません。").arg(directory);
    if (!directoryInfo.isDir())
        return QStringLiteral("「%1」はフォルダではありません。").arg(directory);
    int error = savedErrno;
#ifdef Q_OS_UNIX
    // A fresh access test gives the directory's own error in place of the one left by the failed
    // call. The two errors excepted here are about the name, so they are kept as they came.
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
        return QStringLiteral("ディスクの空き容量が足りません。");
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

} // namespace

bool saveFileContents(const QString &path, const QByteArray &contents, QString *reason)
{
    auto fail = [&](const QString &why) {
        *reason = why;
        return false;
    };

    const QFileInfo info(path);
    // A path ending in a separator, such as dir/, has no file name.
    if (path.isEmpty() || info.fileName().isEmpty())
        return fail(QStringLiteral("ファイル名が入力されていません。"));
    if (info.isDir())
        return fail(QStringLiteral("同じ名前のフォルダがあります。"));
    if (info.exists() && !info.isWritable()) {
        // A protected directory or drive says more than the protection of the file in it.
        bool directoryWritable = QFileInfo(info.absolutePath()).isWritable();
#ifdef Q_OS_UNIX
        directoryWritable = ::access(QFile::encodeName(info.absolutePath()).constData(), W_OK) == 0;
#endif
        return fail(directoryWritable ? QStringLiteral("ファイルが書き込み禁止になっています。")
                                      : createFailureReason(path, 0));
    }
    // A zero character would end the name early in the C strings that system calls take.
    if (path.contains(QChar(0)))
        return fail(QStringLiteral("ファイル名に使えない文字が含まれています。"));

    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        const int savedErrno = errno;
        return fail(createFailureReason(path, savedErrno));
    }
    errno = 0;
    // A short count is a failure too, and then commit is not called, so the destination is not
    // replaced.
    const bool written = file.write(contents) == contents.size();
    const bool committed = written && file.commit();
    const int savedErrno = errno;
    if (committed)
        return true;
    const QFileDevice::FileError error = file.error();
    file.cancelWriting();
    // The order matters: a full disk is named first, then errno values that createFailureReason
    // can explain, then the failed replacement, and last the bare error number.
    if (error == QFileDevice::ResourceError || savedErrno == ENOSPC)
        return fail(QStringLiteral("ディスクの空き容量が足りません。"));
    if (savedErrno == ENAMETOOLONG || savedErrno == EROFS || savedErrno == EACCES
        || savedErrno == EINVAL)
        return fail(createFailureReason(path, savedErrno));
    if (error == QFileDevice::RenameError)
        return fail(QStringLiteral("元のファイルを新しい内容で置き換えられませんでした。"));
    return fail(savedErrno ? QStringLiteral("書き込み中にエラー%1が発生しました。").arg(savedErrno)
                           : QStringLiteral("書き込み中にエラーが発生しました。"));
}
