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

void startProgram(QProcess &process, const QString &program, const QStringList &arguments,
    const QStringList &through)
{
    if (through.isEmpty())
        process.start(program, arguments);
    else
        process.start(through.first(), through.mid(1) + QStringList { program } + arguments);
    process.closeWriteChannel();
}
