/*
 * Reads standard input to its end in 64 KiB pieces, through the POSIX descriptor where there is
 * one and through the C library elsewhere. Bytes read before a failure stay in the caller's
 * buffer, so the result has to be checked before they are used. The reason for a failure is worded
 * by the same function as for standard output.
 */
#include "standardinput.h"

#include "standardoutput.h"

#include <cerrno>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

QString failureMessage(int error)
{
    return QStringLiteral("標準入力を読み出せません。")
        + standardStreamReason(QStringLiteral("標準入力"), error);
}

} // namespace

#ifdef Q_OS_UNIX

bool readStandardInput(QByteArray *bytes, QString *message)
{
    bytes->clear();
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // Only 0 means the end: a pipe may return fewer bytes than asked for while more are to
        // come.
        if (got == 0)
            return true;
        if (got > 0) {
            bytes->append(buffer, got);
        } else if (errno != EINTR) {
            *message = failureMessage(errno);
            return false;
        }
    }
}

bool standardInputIsTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}

#else // without POSIX descriptors: the C library's stream

bool readStandardInput(QByteArray *bytes, QString *message)
{
    bytes->clear();
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0)
        bytes->append(buffer, qsizetype(got));
    // fread returns 0 at the end and on an error alike; ferror tells them apart.
    if (std::ferror(stdin)) {
        *message = failureMessage(errno ? errno : EIO);
        return false;
    }
    return true;
}

bool standardInputIsTerminal()
{
    return false;
}

#endif
