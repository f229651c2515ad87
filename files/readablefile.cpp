/*
 * Opens a file for reading after a row of checks, each with its own message, so that the user is
 * told the particular cause. The first check that fails decides the message.
 */
#include "readablefile.h"

#include "filefacts.h"
#include "saveplatform.h"
#include "savereasons.h"
#include "visibletext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

bool openReadableFile(const QString &path, QFile &file, QString *message)
{
    const QString shownPath = visiblePath(path);
    auto fail = [&](const QString &text) {
        *message = text;
        return false;
    };
    const QFileInfo info(path);
    const FileFacts facts = fileFacts(path);
    if (path.isEmpty() || info.fileName().isEmpty()
        || (facts.isDir && path.endsWith(QDir::separator())))
        return fail(QStringLiteral("ファイルが選ばれていません（フォルダ「%"
                                   "1」）。読み出すファイルを一覧から選んでください。")
                        .arg(visiblePath(info.absolutePath())));
    // Has to come before the test for existence, as a loop makes stat fail and would be reported
    // as a missing file.
    if (isLinkLoop(path))
        return fail(
            QStringLiteral("ファイル「%1」を開けません。%2").arg(shownPath, linkLoopReason()));
    if (!facts.exists)
        return fail(QStringLiteral("ファイル「%1」がありません。").arg(shownPath));
    if (facts.isDir)
        return fail(QStringLiteral("「%1」はフォルダです。読み出すファイルを選んでください。")
                        .arg(shownPath));
    // Opening a named pipe for reading can wait for a writer, so this check precedes the open.
    if (!facts.isFile)
        return fail(
            QStringLiteral("「%1」は通常のファイルではないので読み出せません。").arg(shownPath));

    int error = 0;
    if (!openForReading(path, file, &error)) {
        if (error == EACCES || !facts.readable)
            return fail(QStringLiteral("ファイル「%1」を読む権限がありません。").arg(shownPath));
        return fail(QStringLiteral("ファイル「%1」を開けません。").arg(shownPath));
    }
    return true;
}
