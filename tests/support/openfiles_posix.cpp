/*
 * Finds open files by reading the links in a process's descriptor folder under /proc, each of
 * which names what the descriptor refers to.
 */
#include "openfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

bool deviceClosedHere(const QString &device)
{
    // The canonical path is empty once the device no longer exists; the path as given is then
    // compared alone.
    const QString target = QFileInfo(device).canonicalFilePath().isEmpty()
        ? device
        : QFileInfo(device).canonicalFilePath();
    const QFileInfoList fds = QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System);
    for (const QFileInfo &fd : fds) {
        const QString link = fd.symLinkTarget();
        if (link == device || link == target)
            return false;
    }
    return true;
}

// Compares with the path as given, so device must be the real path that /proc shows, not a link to
// it.
bool waitUntilHeld(qint64 pid, const QString &device)
{
    // 500 tries with 10 ms between them make the 5 s; qWait keeps this process's events running
    // meanwhile.
    for (int tries = 0; tries < 500; ++tries) {
        const QFileInfoList fds
            = QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryInfoList(QDir::System);
        for (const QFileInfo &fd : fds) {
            if (fd.symLinkTarget() == device)
                return true;
        }
        QTest::qWait(10);
    }
    return false;
}
