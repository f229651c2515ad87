// Starts a program as a shortcut of the Start menu would: detached, with no console and no
// standard streams, so that it has no console of its own nor one to attach to. Waits for it and
// ends with its status: detached PROGRAM [ARGUMENTS...].
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t *argv[])
{
    if (argc < 2) {
        std::fputs("usage: detached PROGRAM [ARGUMENTS...]\n", stderr);
        return 2;
    }
    std::wstring line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += L' ';
        line += L'"';
        line += argv[i];
        line += L'"';
    }
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
            nullptr, &startup, &process)) {
        std::fprintf(stderr, "detached: cannot start the program (error %lu)\n", ::GetLastError());
        return 1;
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return int(status);
}
