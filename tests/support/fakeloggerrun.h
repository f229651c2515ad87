#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// The fake logger (or another of the tools' fake devices) as a child process on a fresh
// pseudo-terminal. The process is ended, if it still runs, when the object goes.
class FakeLoggerRun
{
public:
    static QString program();
    // Another device on a serial port: an NMEA GPS, or a silent one.
    static QString fakeDevice();

    explicit FakeLoggerRun(const QString &tool = program());
    FakeLoggerRun(const FakeLoggerRun &) = delete;
    FakeLoggerRun &operator=(const FakeLoggerRun &) = delete;
    ~FakeLoggerRun();

    // Starts it (through the command runAs when given, as "setpriv --reuid=…") and waits (at most
    // 10 s) for the device name it prints; empty on failure.
    QString start(const QStringList &arguments, const QStringList &runAs = {});

    // Waits (at most 10 s) for it to end by itself (it does once the receiver has closed the
    // device); whether it ended well.
    bool finish();

    // Waits (at most 10 s) until what it reported on standard error contains part.
    bool waitForReport(const QString &part);

    // What it has reported on standard error so far.
    QString errors();

    qint64 pid() const { return m_process ? m_process->processId() : 0; }

private:
    QString m_tool;
    std::unique_ptr<QProcess> m_process;
    QString m_reported;
};
