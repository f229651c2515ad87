/*
 * Drives a device tool as a child process: start returns the first line it prints, which names its
 * device, and finish judges how it ended. Standard output and standard error are kept apart, so
 * reports never mix with the device name. Reports gather in m_reported, whichever method happens
 * to read them.
 */
#include "fakeloggerrun.h"

QString FakeLoggerRun::program()
{
    return QStringLiteral(QELVO_BINARY_DIR "/tools/fakelogger");
}

QString FakeLoggerRun::fakeDevice()
{
    return QStringLiteral(QELVO_BINARY_DIR "/tools/fakedevice");
}

FakeLoggerRun::FakeLoggerRun(const QString &tool)
    : m_tool(tool)
{ }

FakeLoggerRun::~FakeLoggerRun()
{
    // Asks the tool to end first and kills it only after 5 s; the last wait lets the process be
    // gone before QProcess is destroyed.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000))
            m_process->kill();
        m_process->waitForFinished(5000);
    }
}

QString FakeLoggerRun::start(const QStringList &arguments, const QStringList &runAs)
{
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    if (runAs.isEmpty())
        m_process->start(m_tool, arguments);
    else
        m_process->start(runAs.first(), runAs.mid(1) + QStringList { m_tool } + arguments);
    if (!m_process->waitForStarted(10000))
        return {};
    // Output can arrive in pieces, so this waits for a whole line; a part of one would give a cut
    // device name.
    while (!m_process->canReadLine()) {
        if (!m_process->waitForReadyRead(10000))
            return {};
    }
    return QString::fromLocal8Bit(m_process->readLine()).trimmed();
}

bool FakeLoggerRun::finish()
{
    // A tool that was never started counts as ended well.
    if (!m_process)
        return true;
    if (m_process->state() != QProcess::NotRunning && !m_process->waitForFinished(10000)) {
        m_process->kill();
        m_process->waitForFinished(5000);
        return false;
    }
    return m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
}

bool FakeLoggerRun::waitForReport(const QString &part)
{
    if (!m_process)
        return false;
    // waitForReadyRead heeds the current read channel only, so standard error is made current for
    // the wait and standard output is put back afterwards.
    m_process->setReadChannel(QProcess::StandardError);
    bool seen = true;
    while (seen && !errors().contains(part))
        seen = m_process->waitForReadyRead(10000);
    m_process->setReadChannel(QProcess::StandardOutput);
    return seen;
}

QString FakeLoggerRun::errors()
{
    // Reading takes the text out of the process, so it is added to what came before; a report
    // already read can still be found.
    if (m_process)
        m_reported += QString::fromLocal8Bit(m_process->readAllStandardError());
    return m_reported;
}
