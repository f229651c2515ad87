/*
 * Starts programs through QProcess, hands them their whole input and collects status and output.
 * runProgram and runCompanion join a start to finishProgram; a test that has to act in between
 * calls the two halves itself.
 */
#include "programrun.h"

QProcessEnvironment environmentWithoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        env.remove(QLatin1String(name));
    return env;
}

ProgramRun finishProgram(QProcess &process)
{
    ProgramRun r;
    // A program that could not be started ends up here as well: its status stays -1 and nothing it
    // printed is taken.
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

void startProgram(
    QProcess &process, const QString &program, const QStringList &arguments, const RunOptions &with)
{
    if (!with.folder.isEmpty())
        process.setWorkingDirectory(with.folder);
    // With through as strace -o log, program p and argument a, the command started is strace -o
    // log p a.
    if (with.through.isEmpty())
        process.start(program, arguments);
    else
        process.start(
            with.through.first(), with.through.mid(1) + QStringList { program } + arguments);
    process.write(with.input);
    // QProcess closes the channel only after the buffered input is written, so the program reads
    // all of it and then the end.
    process.closeWriteChannel();
}

ProgramRun runProgram(const QString &program, const QStringList &arguments, const RunOptions &with)
{
    QProcess process;
    startProgram(process, program, arguments, with);
    return finishProgram(process);
}

qint64 endedProcess()
{
    QProcess process;
    process.start(QStringLiteral("true"), QStringList());
    // Asked before the wait, because QProcess reports 0 once the process has ended.
    const qint64 pid = process.processId();
    process.waitForFinished();
    return pid;
}

QString companionProgram()
{
    return QStringLiteral(QELVO_BINARY_DIR "/cli/qelvo-track");
}

void startCompanion(QProcess &process, const QStringList &arguments, const RunOptions &with)
{
    // Must come before the start, which is when the environment is handed over.
    process.setProcessEnvironment(environmentWithoutDisplay());
    startProgram(process, companionProgram(), arguments, with);
}

ProgramRun runCompanion(const QStringList &arguments, const RunOptions &with)
{
    QProcess process;
    startCompanion(process, arguments, with);
    return finishProgram(process);
}
