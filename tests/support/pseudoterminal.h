#pragma once

#include <QString>

// A fresh pseudo-terminal, both of its sides held by this process and by no program it starts: a
// character device with no UART behind it, that nobody else holds.
class PseudoTerminal
{
public:
    PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;
    ~PseudoTerminal();

    bool isValid() const { return m_slave >= 0; }
    QString name() const { return m_name; }
    // A path that reaches the device wherever /dev is, for binding it over another name.
    QString reachable() const { return QStringLiteral("/proc/self/fd/%1").arg(m_slave); }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_name;
};
