/*
 * Turns errno values into short Japanese phrases through one switch, which gives an empty string
 * for a number it does not list. systemErrorText asks that switch first and falls back to the
 * number, so its result is never empty; systemErrorWords lets the caller see the gap.
 */
#include "systemerror.h"

#include <cerrno>

QString systemErrorText(int error)
{
    const QString words = systemErrorWords(error);
    return words.isEmpty() ? QStringLiteral("エラー番号 %1").arg(error) : words;
}

QString systemErrorWords(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("そのような装置またはファイルはありません");
    case EACCES:
    case EPERM:
        return QStringLiteral("使う権限がありません");
    case EBUSY:
        return QStringLiteral("ほかのプログラムが使用中です");
    case EIO:
        return QStringLiteral("入出力エラーが発生しました");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("装置が応答しません（抜かれたのかもしれません）");
    case ENOTTY:
        return QStringLiteral("シリアル装置ではありません");
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Where both names have one value, a second label would be a duplicate case and not compile.
    case EWOULDBLOCK:
#endif
        return QStringLiteral("装置が一時的に使えません");
    case EINTR:
        return QStringLiteral("処理が割り込まれました");
    case ELOOP:
        return QStringLiteral("リンクがループしています");
    case ENAMETOOLONG:
        return QStringLiteral("名前が長すぎます");
    case ENOTDIR:
        return QStringLiteral("途中にフォルダではないものがあります");
    case EISDIR:
        return QStringLiteral("フォルダです");
    case EROFS:
        return QStringLiteral("読み取り専用です");
    case ENOSPC:
        return QStringLiteral("空き容量が足りません");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("開いているファイルが多すぎます");
    case ENOMEM:
        return QStringLiteral("メモリが足りません");
    case EINVAL:
        return QStringLiteral("装置がこの設定を受け付けません");
    case EBADF:
        return QStringLiteral("装置はすでに閉じられています");
    case ETIMEDOUT:
        return QStringLiteral("時間切れになりました");
    default:
        // EEXIST ends here, for example, so systemErrorText gives "エラー番号 17" for it on Linux.
        return {};
    }
}
