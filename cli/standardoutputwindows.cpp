#include "standardoutput.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

// The error of the first write that failed, or EBADF for a standard output closed at the start;
// 0 while everything arrived.
int failure = 0;

// Whether standard error is a console that follows the terminal sequences the bar is drawn with.
bool errorConsole = false;

UINT outputCodePageBefore = 0;

void restoreOutputCodePage()
{
    ::SetConsoleOutputCP(outputCodePageBefore);
}

} // namespace

// The C library's descriptors 0, 1 and 2 stand for POSIX's. Standard input and output are
// switched to binary mode, so that track files keep their CR LF exactly and nothing becomes
// CR CR LF; the console is set to show UTF-8, the encoding of every message, and set back at the
// end.
void prepareStandardStreams()
{
    for (int fd = 0; fd < 3; ++fd) {
        if (::_get_osfhandle(fd) >= 0)
            continue;
        // A program started without the stream (a service, a window program's child).
        const int filler = ::_open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
        if (filler >= 0 && filler != fd) {
            ::_dup2(filler, fd);
            ::_close(filler);
        }
        if (fd == 1)
            failure = EBADF;
    }
    ::_setmode(0, _O_BINARY);
    ::_setmode(1, _O_BINARY);
    ::_setmode(2, _O_BINARY);
    outputCodePageBefore = ::GetConsoleOutputCP();
    if (outputCodePageBefore != 0 && outputCodePageBefore != CP_UTF8
        && ::SetConsoleOutputCP(CP_UTF8))
        std::atexit(restoreOutputCodePage);
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    errorConsole = ::GetConsoleMode(error, &mode) != 0
        && ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING)
            || ::SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING));
}

bool writeStandardOutput(const QByteArray &bytes, QString *message)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (failure == 0 && left > 0) {
        const int written = ::_write(1, data, unsigned(std::min<qsizetype>(left, 1 << 30)));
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
    if (::_close(1) != 0) {
        failure = errno;
        *message = standardOutputFailure(failure);
        return false;
    }
    return true;
}

bool standardErrorIsTerminal()
{
    return errorConsole;
}
