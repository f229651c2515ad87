#pragma once

// Running the programs under test as a user at a terminal runs them: with no display of the
// machine's or of the tests' own, for a minute at the most, and through another program (strace,
// setpriv) where a test makes a system call fail or wait, or runs them as another user.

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

// The tests' environment without the variables that would give a program a display.
QProcessEnvironment environmentWithoutDisplay();

// Waits up to a minute for process to end (it is killed after that) and takes what it said.
ProgramRun finishProgram(QProcess &process);

// Starts program with arguments, its standard input closed; through the command `through` when
// given (its program and its arguments, the program and its arguments following them). Does not
// wait for it to start.
void startProgram(QProcess &process, const QString &program, const QStringList &arguments,
    const QStringList &through = {});
