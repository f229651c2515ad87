#include "saveplatform.h"
#include "savereasons.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <cerrno>

// QSaveFile chooses its own temporary name and does not say how a sync of the folder went.
bool saveNewContents(
    const QString &target, const QByteArray &contents, QString *reason, int *syncError)
{
    *syncError = 0;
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

bool mayWriteInto(const QString &directory, int *)
{
    return QFileInfo(directory).isWritable();
}

bool isLinkLoop(const QString &path)
{
    // Links are followed one at a time, as far as the system would before it gave up.
    constexpr int MAX_LINKS = 40;
    QSet<QString> seen;
    QFileInfo info(path);
    for (int i = 0; i < MAX_LINKS && info.isSymLink() && !info.exists(); ++i) {
        if (seen.contains(info.absoluteFilePath()))
            return true;
        seen.insert(info.absoluteFilePath());
        info.setFile(info.symLinkTarget());
    }
    return info.isSymLink() && !info.exists();
}
