#pragma once

// Named pipes, which a save refuses to replace and a read must refuse rather than wait on.

#include <QString>

#include <functional>

// Makes a named pipe at path that only its owner may read and write; an empty text or why not.
QString makeNamedPipe(const QString &path);

// Runs call with an alarm of the given seconds: a call that waits that long (to open a pipe that
// nobody writes to, say) ends the test's process, as a failure. What call returned.
bool runWithAlarm(unsigned seconds, const std::function<bool()> &call);
