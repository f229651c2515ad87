/*
 * Finds strace on the PATH, tries it out once per process and builds the command that puts it in
 * front of a program.
 */
#include "strace.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

QString straceProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("strace"));
}

} // namespace

QString straceProblem()
{
    static const QString problem = [] {
        if (straceProgram().isEmpty())
            return QStringLiteral("strace is not installed");
        QProcess probe;
        // The trace goes to /dev/null, so standard error holds what strace itself complains of,
        // which becomes the reason given.
        probe.start(straceProgram(), { QStringLiteral("-o"), QStringLiteral("/dev/null"), "true" });
        if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
            return QStringLiteral("strace may not trace here: ")
                + QString::fromLocal8Bit(probe.readAllStandardError());
        return QString();
    }();
    return problem;
}

QStringList straceCommand(const QStringList &options)
{
    return QStringList { straceProgram() } + options;
}
