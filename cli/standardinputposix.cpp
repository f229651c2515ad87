#include "standardinput.h"

#include <cerrno>

#include <unistd.h>

bool readStandardInput(QByteArray *bytes, QString *message)
{
    bytes->clear();
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got > 0) {
            bytes->append(buffer, got);
        } else if (errno != EINTR) {
            *message = standardInputFailure(errno);
            return false;
        }
    }
}

bool standardInputIsTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}
