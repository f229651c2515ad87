/*
 * Opens both sides of a pseudo-terminal and closes them in the destructor.
 */
#include "pseudoterminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal()
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // On failure m_slave stays -1, which isValid reports, and the destructor still closes a master
    // that was opened.
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        return;
    if (const char *name = ::ptsname(m_master)) {
        m_name = QString::fromLocal8Bit(name);
        m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
}

PseudoTerminal::~PseudoTerminal()
{
    for (int fd : { m_slave, m_master }) {
        if (fd >= 0)
            ::close(fd);
    }
}
