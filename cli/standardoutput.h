#pragma once

#include <QByteArray>
#include <QString>

// The companion's standard output. Everything it writes there goes through these calls, so that
// output that goes nowhere (a full disk, a pipe whose reader has gone, a closed descriptor) is
// noticed and told like any other failure.

// To be called first, before anything is opened: puts /dev/null on a closed descriptor 0, 1 or
// 2, so that no file the program opens later takes its number and receives what was meant for
// it, and ignores SIGPIPE, so that writing into a pipe whose reader has gone fails instead of
// ending the program. Every write to a standard output that was closed then fails.
void prepareStandardStreams();

// Writes all of bytes to standard output. False, with the message ("標準出力に書き込めません。"
// and why), when it could not; every later write then fails with the same message. Waits while
// the reader of a pipe or a terminal takes its time, as any write to them does.
bool writeStandardOutput(const QByteArray &bytes, QString *message);

// Closes standard output at the end of the program. False, with the message, when the close
// reports that what was written earlier did not arrive; true when an earlier write already
// failed (its message has been given) or nothing was ever written.
bool closeStandardOutput(QString *message);

// Why the standard stream named stream ("標準出力") failed (a closed descriptor, a reader that has
// gone, a full disk, …), as the end of a message that says which stream.
QString standardStreamReason(const QString &stream, int error);

// The message of a failed write to standard output, with why (error is the C library's errno).
QString standardOutputFailure(int error);

// Whether standard error is a terminal (on Windows a console) that takes a bar redrawn in place.
bool standardErrorIsTerminal();
