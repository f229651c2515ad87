#include "standardinput.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

// The C library's descriptor 0, in binary mode (prepareStandardStreams): a track piped in keeps
// its CR LF as it is.
qint64 readStandardInputSome(char *data, qint64 size, int *error)
{
    const unsigned int chunk = unsigned(std::min<qint64>(size, 1 << 30));
    for (;;) {
        const int got = ::_read(0, data, chunk);
        if (got >= 0)
            return got;
        if (errno != EINTR) {
            *error = errno;
            return -1;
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
