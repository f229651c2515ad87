#include "standardoutput.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The error of the first write that failed, or EBADF for a standard output closed at the start;
// 0 while everything arrived.
int failure = 0;

} // namespace

void prepareStandardStreams()
{
    bool outputClosed = false;
    for (int fd : { STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO }) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number is the one just found closed.
        const int filler = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (filler >= 0 && filler != fd) {
            ::dup2(filler, fd);
            ::close(filler);
        }
        if (fd == STDOUT_FILENO)
            outputClosed = true;
    }
    if (outputClosed)
        failure = EBADF;
    std::signal(SIGPIPE, SIG_IGN);
}

bool writeStandardOutput(const QByteArray &bytes, QString *message)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (failure == 0 && left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, std::size_t(left));
        if (written < 0) {
            if (errno != EINTR)
                failure = errno;
            continue;
        }
        data += written;
        left -= written;
    }
    if (failure != 0)
        *message = standardOutputFailure(failure);
    return failure == 0;
}

bool closeStandardOutput(QString *message)
{
    if (failure != 0)
        return true;
    // A file on a network drive may tell only at its close that a write did not arrive.
    if (::close(STDOUT_FILENO) != 0 && errno != EINTR) {
        failure = errno;
        *message = standardOutputFailure(failure);
        return false;
    }
    return true;
}

bool standardErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}
