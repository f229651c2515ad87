#pragma once

// strace, which makes a program's system calls fail or wait where a test asks it to.

#include <QString>
#include <QStringList>

// Why strace cannot trace here (not installed, or tracing not allowed), or an empty text. The
// first call waits for a trial run, at most 30 s.
QString straceProblem();

// The command that runs a program under strace with options, for startProgram's `through`.
QStringList straceCommand(const QStringList &options);
