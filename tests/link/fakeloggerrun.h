#pragma once

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <memory>

// The fake logger (or another of the tools' fake devices) as a child process on a fresh
// pseudo-terminal.
class FakeLoggerRun
{
public:
    static QString program() { return QStringLiteral(QELVO_BINARY_DIR "/tools/fakelogger"); }
    // Another device on a serial port: an NMEA GPS, or a silent one.
    static QString fakeDevice() { return QStringLiteral(QELVO_BINARY_DIR "/tools/fakedevice"); }

    explicit FakeLoggerRun(const QString &tool = program())
        : m_tool(tool)
    { }

    // Starts it (through the command runAs when given, as "setpriv --reuid=…") and waits (at most
    // 10 s) for the device name it prints; empty on failure.
    QString start(const QStringList &arguments, const QStringList &runAs = {})
    {
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        if (runAs.isEmpty())
            m_process->start(m_tool, arguments);
        else
            m_process->start(runAs.first(), runAs.mid(1) + QStringList { m_tool } + arguments);
        if (!m_process->waitForStarted(10000))
            return {};
        while (!m_process->canReadLine()) {
            if (!m_process->waitForReadyRead(10000))
                return {};
        }
        return QString::fromLocal8Bit(m_process->readLine()).trimmed();
    }

    // Waits for it to end by itself (it does once the receiver has closed the device).
    bool finish()
    {
        if (!m_process)
            return true;
        if (m_process->state() != QProcess::NotRunning && !m_process->waitForFinished(10000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
            return false;
        }
        return m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
    }

    // Waits (at most 10 s) until what it reported on standard error contains part.
    bool waitForReport(const QString &part)
    {
        if (!m_process)
            return false;
        m_process->setReadChannel(QProcess::StandardError);
        bool seen = true;
        while (seen && !errors().contains(part))
            seen = m_process->waitForReadyRead(10000);
        m_process->setReadChannel(QProcess::StandardOutput);
        return seen;
    }

    QString errors()
    {
        if (m_process)
            m_reported += QString::fromLocal8Bit(m_process->readAllStandardError());
        return m_reported;
    }

    ~FakeLoggerRun()
    {
        if (m_process && m_process->state() != QProcess::NotRunning) {
            m_process->terminate();
            if (!m_process->waitForFinished(5000))
                m_process->kill();
            m_process->waitForFinished(5000);
        }
    }

    qint64 pid() const { return m_process ? m_process->processId() : 0; }

private:
    QString m_tool;
    std::unique_ptr<QProcess> m_process;
    QString m_reported;
};

// No descriptor of this process refers to device any more.
inline bool deviceClosedHere(const QString &device)
{
    const QString target = QFileInfo(device).canonicalFilePath().isEmpty()
        ? device
        : QFileInfo(device).canonicalFilePath();
    const QFileInfoList fds = QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System);
    for (const QFileInfo &fd : fds) {
        const QString link = fd.symLinkTarget();
        if (link == device || link == target)
            return false;
    }
    return true;
}

// Waits (at most 5 s) until process pid has device open, as a program just started opens it.
inline bool waitUntilHeld(qint64 pid, const QString &device)
{
    for (int tries = 0; tries < 500; ++tries) {
        const QFileInfoList fds
            = QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryInfoList(QDir::System);
        for (const QFileInfo &fd : fds) {
            if (fd.symLinkTarget() == device)
                return true;
        }
        QTest::qWait(10);
    }
    return false;
}
