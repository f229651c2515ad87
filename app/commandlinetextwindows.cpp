#include "commandlinetext.h"

#include "japaneseapplication.h"
#include "messagebox.h"
#include "windowsystem.h"

#include <QApplication>
#include <QFont>

#include <windows.h>

namespace {

bool usable(HANDLE handle)
{
    return handle != nullptr && handle != INVALID_HANDLE_VALUE
        && ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// The console of the program that started this one (the command prompt a user typed the
// command in), which a program of the window subsystem does not get by itself. Attached once.
HANDLE parentConsole()
{
    static const HANDLE console = [] {
        if (!::AttachConsole(ATTACH_PARENT_PROCESS))
            return INVALID_HANDLE_VALUE;
        return ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    }();
    return console;
}

// The stream the answer goes to, or an unusable handle where there is none.
HANDLE answerStream(CommandLineStream stream)
{
    HANDLE handle = ::GetStdHandle(
        stream == CommandLineStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (!usable(handle))
        handle = parentConsole();
    return handle;
}

// The program's message box, which takes a widget application: the one there is, or one made for
// it.
void showInMessageBox(const QString &text)
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // In the design's face, not the one Windows' theme gives message boxes.
        useApplicationFontEverywhere();
        showMessage(nullptr, text);
        return;
    }
    if (QCoreApplication::instance()) {
        ::MessageBoxW(
            nullptr, reinterpret_cast<const wchar_t *>(text.utf16()), L"ＱＥＬＶＯ", MB_OK);
        return;
    }
    int argc = 1;
    char name[] = "qelvo";
    char *argv[] = { name, nullptr };
    QApplication app(argc, argv);
    makeApplicationJapanese();
    useApplicationFontEverywhere();
    showMessage(nullptr, text);
}

} // namespace

std::unique_ptr<QCoreApplication> commandLineApplication(int &argc, char *argv[])
{
    if (!usable(answerStream(CommandLineStream::Output)))
        return std::make_unique<QApplication>(argc, argv);
    return std::make_unique<QCoreApplication>(argc, argv);
}

// A stream the program was given (a pipe, a file, a console it inherited) is used first; then the
// console of the program that started it; and only where neither is there, the message box. A
// console takes the text in UTF-16, so that it shows whatever its code page; a pipe and a file
// get UTF-8, the bytes the Linux program writes.
void writeCommandLineText(CommandLineStream stream, const QString &text)
{
    const HANDLE handle = answerStream(stream);
    if (!usable(handle)) {
        showInMessageBox(text);
        return;
    }
    DWORD mode = 0;
    if (::GetConsoleMode(handle, &mode)) {
        // A console ends a line at LF alone, as the text does.
        const wchar_t *data = reinterpret_cast<const wchar_t *>(text.utf16());
        DWORD left = DWORD(text.size());
        DWORD written = 0;
        while (left > 0 && ::WriteConsoleW(handle, data, left, &written, nullptr) && written > 0) {
            data += written;
            left -= written;
        }
        return;
    }
    const QByteArray bytes = text.toUtf8();
    const char *data = bytes.constData();
    DWORD left = DWORD(bytes.size());
    DWORD written = 0;
    while (left > 0 && ::WriteFile(handle, data, left, &written, nullptr) && written > 0) {
        data += written;
        left -= written;
    }
}
