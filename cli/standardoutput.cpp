/*
 * Turns errno values into Japanese reasons, which the messages of both standard input and standard
 * output end with.
 */
#include "standardoutput.h"

#include "savereasons.h"

#include <cerrno>

QString standardOutputFailure(int error)
{
    return QStringLiteral("標準出力に書き込めません。")
        + standardStreamReason(QStringLiteral("標準出力"), error);
}

QString standardStreamReason(const QString &stream, int error)
{
    QString reason;
    switch (error) {
    case EBADF:
        reason = stream + QStringLiteral("が閉じられています。");
        break;
    case EISDIR:
        reason = stream + QStringLiteral("がフォルダーです。");
        break;
    case EPIPE:
        reason = QStringLiteral("読み手のプログラム（パイプの先）が終了しています。");
        break;
    case ENOSPC:
#ifdef EDQUOT
    // Not every platform defines EDQUOT; where it exists, a used-up quota is told as a full disk.
    case EDQUOT:
#endif
        reason = fullDiskReason();
        break;
    case EIO:
        reason = QStringLiteral("入出力エラーが発生しました（端末が閉じられたのかもしれません）。");
        break;
    default:
        // The number is kept so that an unlisted error can still be looked up.
        reason = QStringLiteral("エラー%1が発生しました。").arg(error);
        break;
    }
    return reason;
}
