#include "savefile.h"

#include "saveplatform.h"
#include "savereasons.h"

#include <QFileInfo>

namespace {

// The name a link leads to at the end of its chain, where a link to a link that names nothing
// leaves it: the file to create there, with every link on the way kept.
QString lastLinkTarget(const QFileInfo &link)
{
    constexpr int MAX_LINKS = 40; // as many as the system follows
    QFileInfo info(link.symLinkTarget());
    for (int i = 0; i < MAX_LINKS && info.isSymLink(); ++i)
        info.setFile(info.symLinkTarget());
    return info.absoluteFilePath();
}

} // namespace

bool saveFileContents(
    const QString &path, const QByteArray &contents, QString *reason, QString *warning)
{
    auto fail = [&](const QString &why) {
        *reason = why;
        return false;
    };
    warning->clear();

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
    // A protected directory or drive says more than the protection of the file in it.
    if (info.exists() && !info.isWritable())
        return fail(mayWriteInto(info.absolutePath())
                ? QStringLiteral("ファイルが書き込み禁止になっています。")
                : createFailureReason(path, 0));
    if (path.contains(QChar(0)))
        return fail(QStringLiteral("ファイル名に使えない文字が含まれています。"));
    // Refused before anything follows the links, so that no link on the loop is replaced.
    if (isLinkLoop(path))
        return fail(linkLoopReason());

    // A link is followed: the file it names gets the new contents and the link stays.
    const QString target = !info.isSymLink() ? info.absoluteFilePath()
        : info.exists()                      ? info.canonicalFilePath()
                                             : lastLinkTarget(info);
    int syncError = 0;
    if (!saveNewContents(target, contents, reason, &syncError))
        return false;
    if (syncError != 0)
        *warning = notDurableReason(syncError);
    return true;
}
