#pragma once

#include <QString>
#include <QtGlobal>

// The reason for a failed system call in the program's own words, whatever the locale: the C
// library's texts are English under the C locale and would stand in a Japanese message. An error
// without words of its own is given by its number.
QString systemErrorText(int error);

// The same words, or empty for an error that has none (messages then name it by its number, in
// the program's one wording "エラー" + number + "が発生しました。").
QString systemErrorWords(int error);

#ifdef Q_OS_WIN
// The same for a failed Windows call, by the code GetLastError() gives: the system's own texts are
// in the system's language. A code without words of its own is given by its number.
QString windowsErrorText(unsigned long error);

// The C library's error number that stands for a Windows error code, for the reasons that the
// program's messages tell by errno (a full disk, a read-only drive, no permission, a name too long
// or not allowed, no such folder); EIO for a code without one.
int errnoOfWindowsError(unsigned long error);
#endif
