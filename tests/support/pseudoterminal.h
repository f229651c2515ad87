#pragma once

#include <QString>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

// A fresh pseudo-terminal, both of its sides held by this process and by no program it starts: a
// character device with no UART behind it, that nobody else holds.
class PseudoTerminal
{
public:
    PseudoTerminal()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return;
        if (const char *name = ::ptsname(m_master)) {
            m_name = QString::fromLocal8Bit(name);
            m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        }
    }
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;
    ~PseudoTerminal()
    {
        for (int fd : { m_slave, m_master }) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    bool isValid() const { return m_slave >= 0; }
    QString name() const { return m_name; }
    // A path that reaches the device wherever /dev is, for binding it over another name.
    QString reachable() const { return QStringLiteral("/proc/self/fd/%1").arg(m_slave); }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_name;
};
