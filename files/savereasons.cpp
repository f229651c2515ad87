/*
 * Turns the error number of a failed save step into Japanese words for the user. Creation errors
 * are judged together with the folder's present state; write and replace errors first try the
 * reasons shared by all steps, which lead back to the creation's words for permissions and
 * read-only drives. Numbers without a case of their own get the system's words, or failing those
 * the bare number.
 */
#include "savereasons.h"

#include "saveplatform.h"
#include "systemerror.h"
#include "visibletext.h"

#include <QFileInfo>

#include <cerrno>

namespace {

// The reasons every step after the creation shares: the drive, the permissions, the space.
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
        // Empty means no shared reason fits, and the caller goes on to its own words.
        return {};
    }
}

} // namespace

QString fullDiskReason()
{
    return QStringLiteral("ディスクの空き容量が足りません。");
}

QString replaceFailureReason()
{
    return QStringLiteral("元のファイルを新しい内容で置き換えられませんでした。");
}

QString createFailureReason(const QString &path, int error)
{
    const QFileInfo info(path);
    const QString directory = visiblePath(info.absolutePath());
    const QFileInfo directoryInfo(info.absolutePath());
    // The folder is looked at before the number, so a missing folder is named whatever error the
    // call gave.
    if (!directoryInfo.exists())
        return QStringLiteral("フォルダ「%1」がありません。").arg(directory);
    if (!directoryInfo.isDir())
        return QStringLiteral("「%1」はフォルダではありません。").arg(directory);
    // A protected folder or a read-only drive says more than the call that met it.
    if (error != ENAMETOOLONG && error != EINVAL)
        mayWriteInto(info.absolutePath(), &error);
    // The number may no longer be the caller's: EACCES becomes EROFS here if the folder check
    // reported a read-only drive.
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
        if (const QString words = systemErrorWords(error); !words.isEmpty())
            return QStringLiteral("ファイルを作成できません（%1）。").arg(words);
        return QStringLiteral("エラー%1が発生しました。").arg(error);
    }
}

QString writeFailureReason(const QString &path, int error)
{
    const QString common = commonFailureReason(path, error);
    if (!common.isEmpty())
        return common;
    if (const QString words = systemErrorWords(error); !words.isEmpty())
        return QStringLiteral("書き込めませんでした（%1）。").arg(words);
    // 0 means the caller knew no number, so none is shown.
    return error ? QStringLiteral("書き込み中にエラー%1が発生しました。").arg(error)
                 : QStringLiteral("書き込み中にエラーが発生しました。");
}

QString replaceFailureReason(const QString &path, int error)
{
    if (const QString common = commonFailureReason(path, error); !common.isEmpty())
        return common;
    // A temporary name is short, so a target name that is too long can first be refused at the
    // rename; the creation's words fit it.
    if (error == ENAMETOOLONG)
        return createFailureReason(path, error);
    if (error == 0)
        return replaceFailureReason();
    // The new contents are written under a temporary name first: gone at the rename, it was taken
    // away meanwhile (another program, or a save of ours seen from another mount namespace,
    // cleaning what looked left behind).
    if (error == ENOENT)
        return QStringLiteral("保存の途中の一時ファイルが、名前を付ける前になくなりました"
                              "（ほかのプログラムが消したのかもしれません）。もう一度保存して"
                              "ください。");
    if (const QString words = systemErrorWords(error); !words.isEmpty())
        return QStringLiteral("元のファイルを新しい内容で置き換えられませんでした（%1）。")
            .arg(words);
    return QStringLiteral("元のファイルを新しい内容で置き換えられませんでした（エラー%1）。")
        .arg(error);
}

QString linkLoopReason()
{
    return QStringLiteral("リンクがループしていて、ファイルにたどり着けません。");
}

QString notDurableReason(int error)
{
    // A phrase, not fullDiskReason's sentence, because it goes inside the parentheses below.
    const QString what = error == ENOSPC
#ifdef EDQUOT
            || error == EDQUOT
#endif
        ? QStringLiteral("空き容量が足りません")
        : systemErrorWords(error).isEmpty() ? QStringLiteral("エラー%1").arg(error)
                                            : systemErrorWords(error);
    return QStringLiteral("内容をディスクに確実に残す処理で、ディスクがエラーを報告しました（%1）。"
                          "停電などがあると、保存が失われるおそれがあります。")
        .arg(what);
}
