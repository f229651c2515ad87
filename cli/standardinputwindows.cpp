#include "standardinput.h"

#include <cerrno>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

// The C library's descriptor 0, in binary mode (prepareStandardStreams): a track piped in keeps
// its CR LF as it is.
bool readStandardInput(QByteArray *bytes, QString *message)
{
    bytes->clear();
    char buffer[65536];
    for (;;) {
        const int got = ::_read(0, buffer, sizeof buffer);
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

// A console, where the user would type; the null device is a character device too, so the C
// library's isatty would say yes to it.
bool standardInputIsTerminal()
{
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}
