#pragma once

// Running the programs under test as a user at a terminal runs them: with no display of the
// machine's or of the tests' own, for a minute at the most, and under strace where a test makes a
// system call fail or wait.

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

struct ProgramRun
{
    int status = -1; // -1: killed by a signal, or did not end
    QByteArray out;
    QString err;
};

// The tests' environment without the variables that would give a program a display.
inline QProcessEnvironment environmentWithoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        env.remove(QLatin1String(name));
    return env;
}

// Waits up to a minute for process to end (it is killed after that) and takes what it said.
inline ProgramRun finishProgram(QProcess &process)
{
    ProgramRun r;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        r.err = QStringLiteral("did not end");
        return r;
    }
    r.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = process.readAllStandardOutput();
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

inline QString straceProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("strace"));
}

// Why strace cannot trace here (not installed, or tracing not allowed), or an empty text.
inline QString straceProblem()
{
    if (straceProgram().isEmpty())
        return QStringLiteral("strace is not installed");
    QProcess probe;
    probe.start(straceProgram(), { QStringLiteral("-o"), QStringLiteral("/dev/null"), "true" });
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        return QStringLiteral("strace may not trace here: ")
            + QString::fromLocal8Bit(probe.readAllStandardError());
    return {};
}

// Starts program with arguments, under strace with straceOptions when there are any, its standard
// input closed.
inline void startProgram(QProcess &process, const QString &program, const QStringList &arguments,
    const QStringList &straceOptions = {})
{
    if (straceOptions.isEmpty())
        process.start(program, arguments);
    else
        process.start(straceProgram(), straceOptions + QStringList { program } + arguments);
    process.closeWriteChannel();
}
