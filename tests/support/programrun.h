#pragma once

// Running the programs under test as a user at a terminal runs them: the companion with no display
// of the machine's or of the tests' own, every program for a minute at the most, and through
// another program (strace, setpriv) where a test makes a system call fail or wait, or runs it as
// another user.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

struct ProgramRun
{
    int status = -1; // -1: killed by a signal, or did not end
    QByteArray out;
    QString err;
};

// What a program is run with beside its arguments.
struct RunOptions
{
    QByteArray input {}; // what its standard input reads before it is closed
    QString folder {}; // its working folder; empty: the test's
    // The command that runs it (strace with its options, setpriv as another user): its program and
    // arguments, followed by the program and its arguments.
    QStringList through {};
};

// The tests' environment without the variables that would give a program a display.
QProcessEnvironment environmentWithoutDisplay();

// Waits up to a minute for process to end (it is killed after that) and takes what it said.
ProgramRun finishProgram(QProcess &process);

// Starts program with arguments in the environment process was given (the test's, unless another
// was set). Does not wait for it to start.
void startProgram(QProcess &process, const QString &program, const QStringList &arguments,
    const RunOptions &with = {});

// Runs program to its end, as finishProgram waits.
ProgramRun runProgram(
    const QString &program, const QStringList &arguments, const RunOptions &with = {});

// The number of a process that has ended, which no process has unless the system gives it again.
qint64 endedProcess();

// The companion, qelvo-track, as built.
QString companionProgram();

// Starts the companion as a user at a terminal does, with no display in its environment. Does not
// wait for it to start.
void startCompanion(QProcess &process, const QStringList &arguments, const RunOptions &with = {});

// Runs the companion to its end, as finishProgram waits.
ProgramRun runCompanion(const QStringList &arguments, const RunOptions &with = {});
