#include "savefile.h"

#include "filefacts.h"
#include "saveplatform.h"
#include "savereasons.h"

#include <QFileInfo>

bool saveFileContents(
    const QString &path, const QByteArray &contents, QString *reason, QString *warning)
{
    auto fail = [&](const QString &why) {
        *reason = why;
        return false;
    };
    warning->clear();

    const QFileInfo info(path);
    const FileFacts facts = fileFacts(path);
    if (path.isEmpty() || info.fileName().isEmpty())
        return fail(QStringLiteral("ファイル名が入力されていません。"));
    if (facts.isDir)
        return fail(QStringLiteral("同じ名前のフォルダがあります。"));
    // A device, a named pipe or a socket of that name (or a link to one) would be replaced by a
    // regular file: it is refused, as the readers refuse to read one.
    if (facts.exists && !facts.isFile)
        return fail(
            QStringLiteral("同じ名前の、通常のファイルではないもの（装置や名前付きパイプなど）"
                           "があります。"));
    // A protected directory or drive says more than the protection of the file in it.
    if (facts.exists && !facts.writable)
        return fail(mayWriteInto(info.absolutePath())
                ? QStringLiteral("ファイルが書き込み禁止になっています。")
                : createFailureReason(path, 0));
    if (path.contains(QChar(0)))
        return fail(QStringLiteral("ファイル名に使えない文字が含まれています。"));
    // Refused before anything follows the links, so that no link on the loop is replaced.
    if (isLinkLoop(path))
        return fail(linkLoopReason());

    // A link is followed: the file it names gets the new contents and the link stays.
    const QString target = linkEnd(path);
    int syncError = 0;
    if (!saveNewContents(target, contents, reason, &syncError))
        return false;
    if (syncError != 0)
        *warning = notDurableReason(syncError);
    return true;
}
