/*
 * Runs a test's attempt under an ordinary user's permissions and brings back its verdict and text.
 * attemptAsUser calls the work directly unless the effective user is root; as root it first gives
 * the paths away, then goes through runAsNobody. The forked child sends its text through a pipe
 * and its verdict as the exit status: 0 for true, 1 for false, 2 when it could not change
 * identity.
 */
#include "asnobody.h"

#include <QByteArray>
#include <QFile>

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

bool giveToNobody(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (::chown(QFile::encodeName(path).constData(), NOBODY_ID, NOBODY_ID) != 0)
            return false;
    }
    return true;
}

NobodyRun runAsNobody(const std::function<bool(QString *output)> &work)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return { false, QStringLiteral("no pipe to the child") };
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return { false, QStringLiteral("no child process") };
    }
    if (child == 0) {
        ::close(channel[0]);
        // The uid goes last: once root is given up, the groups and the gid can no longer be
        // changed.
        if (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY_ID) != 0 || ::setuid(NOBODY_ID) != 0)
            ::_exit(2);
        QString output;
        const bool ok = work(&output);
        const QByteArray bytes = output.toUtf8();
        // write may take fewer bytes than it is offered, so each round goes on from where the last
        // one stopped.
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t wrote
                = ::write(channel[1], bytes.constData() + done, size_t(bytes.size() - done));
            if (wrote <= 0)
                break;
            done += wrote;
        }
        ::_exit(ok ? 0 : 1);
    }
    ::close(channel[1]);
    QByteArray bytes;
    char buffer[4096];
    // Read to the end before waitpid: a child with more text than the pipe holds would otherwise
    // block in write while the parent waited for its exit. The end is seen only because the parent
    // has closed its own write end.
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    ::close(channel[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return { false, QStringLiteral("the child was lost") };
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2 && bytes.isEmpty())
        return { false, QStringLiteral("the child could not become nobody") };
    return { WIFEXITED(status) && WEXITSTATUS(status) == 0, QString::fromUtf8(bytes) };
}

NobodyRun attemptAsUser(const QStringList &paths, const std::function<bool(QString *output)> &work)
{
    if (::geteuid() != 0) {
        NobodyRun run;
        run.ok = work(&run.output);
        return run;
    }
    if (!giveToNobody(paths))
        return { false, QStringLiteral("the paths cannot be given to nobody") };
    return runAsNobody(work);
}
