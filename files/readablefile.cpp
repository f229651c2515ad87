#include "readablefile.h"

#include "saveplatform.h"
#include "savereasons.h"
#include "visibletext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool openReadableFile(const QString &path, QFile &file, QString *message)
{
    const QString shownPath = visiblePath(path);
    auto fail = [&](const QString &text) {
        *message = text;
        return false;
    };
    const QFileInfo info(path);
    if (path.isEmpty() || info.fileName().isEmpty()
        || (info.isDir() && path.endsWith(QDir::separator())))
        return fail(QStringLiteral("ファイルが選ばれていません（フォルダ「%"
                                   "1」）。読み出すファイルを一覧から選んでください。")
                        .arg(visiblePath(info.absolutePath())));
    if (isLinkLoop(path))
        return fail(
            QStringLiteral("ファイル「%1」を開けません。%2").arg(shownPath, linkLoopReason()));
    if (!info.exists())
        return fail(QStringLiteral("ファイル「%1」がありません。").arg(shownPath));
    if (info.isDir())
        return fail(QStringLiteral("「%1」はフォルダです。読み出すファイルを選んでください。")
                        .arg(shownPath));
    if (!info.isFile())
        return fail(
            QStringLiteral("「%1」は通常のファイルではないので読み出せません。").arg(shownPath));

    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (file.error() == QFileDevice::OpenError && !info.isReadable())
            return fail(QStringLiteral("ファイル「%1」を読む権限がありません。").arg(shownPath));
        return fail(
            QStringLiteral("ファイル「%1」を開けません。").arg(shownPath) + readRefusal(path));
    }
    return true;
}
