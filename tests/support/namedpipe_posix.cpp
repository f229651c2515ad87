/*
 * Makes named pipes and bounds calls that might block on them. The alarm's signal ends the process
 * by default, so a stuck call never returns here.
 */
#include "namedpipe.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

QString makeNamedPipe(const QString &path)
{
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        return QStringLiteral("mkfifo %1: %2").arg(path, strerror(errno));
    return {};
}

bool runWithAlarm(unsigned seconds, const std::function<bool()> &call)
{
    ::alarm(seconds);
    const bool result = call();
    ::alarm(0);
    return result;
}
