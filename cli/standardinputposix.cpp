/*
 * Reads descriptor 0 directly and tells whether it is a terminal.
 */
#include "standardinput.h"

#include <cerrno>

#include <unistd.h>

qint64 readStandardInputSome(char *data, qint64 size, int *error)
{
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, data, size_t(size));
        if (got >= 0)
            return got;
        // A signal that came before any byte is no failure, so the read is tried again.
        if (errno != EINTR) {
            *error = errno;
            return -1;
        }
    }
}

bool standardInputIsTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}
