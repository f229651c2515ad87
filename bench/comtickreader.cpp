// The anchor of the receive's cost on Windows: the least a receiver on the programs' 50 ms tick
// costs there. It opens a COM port, sets it to 19200 bit/s 8N1 with no flow control and reads that
// return at once, drops what came before, and at each tick asks the driver how many bytes wait
// (ClearCommError) and reads them; nothing is parsed, shown or watched.
//
//   comtickreader PORT BYTES
//
// says "open" on standard output once the line is set up, reads until BYTES bytes have come and
// the receivers' wait for stray bytes (200 ms) has passed, then says
//   done RECEIVED TICKS USER_S KERNEL_S WALL_S
// (the process's own times from the moment it was open, as Windows counts them) and waits for
// its standard input to end, so that whoever measures it from outside can read its times first.
// Status 0 when exactly BYTES bytes came, 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr DWORD TICK_MS = 50;
constexpr DWORD TRAILING_MS = 200;

double seconds(const FILETIME &time)
{
    ULARGE_INTEGER value;
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    return double(value.QuadPart) / 1e7;
}

void processTimes(double *user, double *kernel)
{
    FILETIME created, exited, kernelTime, userTime;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernelTime, &userTime);
    *user = seconds(userTime);
    *kernel = seconds(kernelTime);
}

double now()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER count;
    ::QueryPerformanceCounter(&count);
    return double(count.QuadPart) / double(frequency.QuadPart);
}

int fail(const char *what)
{
    std::fprintf(stderr, "comtickreader: %s (error %lu)\n", what, ::GetLastError());
    return 2;
}

} // namespace

int wmain(int argc, wchar_t *argv[])
{
    if (argc != 3) {
        std::fputs("usage: comtickreader PORT BYTES\n", stderr);
        return 2;
    }
    const std::wstring name = std::wstring(L"\\\\.\\") + argv[1];
    const long long expected = std::wcstoll(argv[2], nullptr, 10);
    const HANDLE port = ::CreateFileW(
        name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (port == INVALID_HANDLE_VALUE)
        return fail("cannot open the port");
    DCB dcb {};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(port, &dcb))
        return fail("cannot read the line's settings");
    dcb.BaudRate = 19200;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fAbortOnError = FALSE;
    if (!::SetCommState(port, &dcb))
        return fail("cannot set the line up");
    // A read returns at once with what waits.
    COMMTIMEOUTS timeouts {};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    if (!::SetCommTimeouts(port, &timeouts))
        return fail("cannot set the line's timeouts");
    ::PurgeComm(port, PURGE_RXCLEAR | PURGE_RXABORT);

    double userStart, kernelStart;
    processTimes(&userStart, &kernelStart);
    const double wallStart = now();
    std::puts("open");
    std::fflush(stdout);

    std::vector<char> buffer(4096);
    long long received = 0;
    long long ticks = 0;
    long long ticksAfterAll = -1;
    // Ten minutes at most, whatever comes.
    const double limit = wallStart + 600;
    ULONGLONG next = ::GetTickCount64();
    while (now() < limit && ticksAfterAll * TICK_MS < TRAILING_MS) {
        next += TICK_MS;
        const ULONGLONG at = ::GetTickCount64();
        if (next > at)
            ::Sleep(DWORD(next - at));
        ++ticks;
        DWORD errors = 0;
        COMSTAT status {};
        if (!::ClearCommError(port, &errors, &status))
            return fail("cannot ask the line what waits");
        DWORD waiting = status.cbInQue;
        while (waiting > 0) {
            if (buffer.size() < waiting)
                buffer.resize(waiting);
            DWORD got = 0;
            if (!::ReadFile(port, buffer.data(), waiting, &got, nullptr))
                return fail("cannot read the line");
            if (got == 0)
                break;
            received += got;
            waiting -= got;
        }
        if (ticksAfterAll >= 0 || received >= expected)
            ++ticksAfterAll;
    }
    double user, kernel;
    processTimes(&user, &kernel);
    const double wall = now() - wallStart;
    std::printf("done %lld %lld %.4f %.4f %.4f\n", received, ticks, user - userStart,
        kernel - kernelStart, wall);
    std::fflush(stdout);
    ::CloseHandle(port);
    // Kept alive until told, so that its times can be read from outside.
    char line[16];
    while (std::fgets(line, sizeof line, stdin)) { }
    return received == expected ? 0 : 1;
}
