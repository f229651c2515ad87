#include "seriallock.h"

#include "deviceholders.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>

QString serialLockFilePath(const QString &device)
{
    const QString canonical = QFileInfo(device).canonicalFilePath();
    const QString path = canonical.isEmpty() ? device : canonical;
    QString name = path.startsWith(QLatin1String("/dev/")) ? path.mid(5) : path;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const char *directory : { "/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp",
             "/tmp", "/var/tmp", "/var/lock/lockdev", "/run/lock" }) {
        const QFileInfo info { QLatin1String(directory) };
        const QString file = QLatin1String(directory) + QStringLiteral("/LCK..") + name;
        if (info.isDir() && info.isReadable() && (QFile::exists(file) || info.isWritable()))
            return file;
    }
    return {};
}

SerialLockOwner serialLockOwner(const QString &device)
{
    SerialLockOwner owner;
    owner.lockFile = serialLockFilePath(device);
    QFile file(owner.lockFile);
    if (owner.lockFile.isEmpty() || !file.exists())
        return owner;
    owner.held = true;
    // Every writer of these files puts the process number first, as text on a line of its own,
    // padded or not; a lock file of the toolkit's kind names the program on the next line.
    if (!file.open(QIODevice::ReadOnly))
        return owner;
    bool number = false;
    const qint64 pid = file.readLine(64).trimmed().toLongLong(&number);
    const QString program = QFileInfo(QString::fromUtf8(file.readLine(4096).trimmed())).fileName();
    if (!number || pid <= 0)
        return owner;
    owner.pid = pid;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
        owner.held = false;
        return owner;
    }
    // A process that has taken over the number of one that ended holds nothing: the toolkit's
    // own rule, so that the lock it would take away is not counted.
    const QString running
        = QFileInfo(QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget()).fileName();
    if (!program.isEmpty() && !running.isEmpty() && program != running) {
        owner.held = false;
        return owner;
    }
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (comm.open(QIODevice::ReadOnly))
        owner.program = processName(comm.readAll());
    return owner;
}
