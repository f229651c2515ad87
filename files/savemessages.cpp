/*
 * Words the outcome of a save for the user.
 */
#include "savemessages.h"

#include "visibletext.h"

QString cannotSaveMessage(const QString &kind, const QString &path, const QString &reason)
{
    // A single arg call fills all three places at once, so "%3" inside a path stays as it is.
    return QStringLiteral("%1「%2」に保存できません。%3").arg(kind, visiblePath(path), reason);
}

QString savedButMessage(const QString &kind, const QString &path, const QString &warning)
{
    return QStringLiteral("%1「%2」を保存しましたが、%3").arg(kind, visiblePath(path), warning);
}
