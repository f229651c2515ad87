#pragma once

#include <QByteArray>

#include <chrono>

// The names of the program's temporary files, which hold a save's new contents beside the file
// they are to replace: ".qelvo-", the process number, "-" and eight lower-case hex digits at
// random. They are short whatever the target's name, and no file a user names has their form.

// A temporary file left this long by a process that no longer runs is taken as abandoned.
constexpr std::chrono::seconds ABANDONED_AFTER = std::chrono::minutes(10);

// A fresh name of that form, for this process.
QByteArray temporaryFileName();

// The process number in name when name has exactly that form; 0 otherwise.
qint64 temporaryFileOwner(const QByteArray &name);
