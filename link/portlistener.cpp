/*
 * Polls a set of open serial lines in turn and narrows them to the first whose burst is judged a
 * transfer start. open() fills the set, repeated listen() calls shrink it, and takeChosen()
 * empties it by moving out the winner's line and gathered bytes.
 */
#include "portlistener.h"

#include "transferstart.h"

PortListener::PortListener() = default;

PortListener::~PortListener() = default;

bool PortListener::open(const QStringList &ports)
{
    close();
    m_refusals.clear();
    for (const QString &name : ports) {
        auto line = std::make_unique<SerialLine>();
        if (line->open(name)) {
            m_ports.push_back({ name, std::move(line), {}, true });
            continue;
        }
        // The refused line is destroyed at the end of this pass, so its reasons are copied out
        // first.
        m_refusals.append({ name, line->openError(), line->permissionGroup(), line->holders(),
            line->errorText() });
    }
    return !m_ports.empty();
}

bool PortListener::listen()
{
    if (!m_chosen.isEmpty())
        return true;
    for (auto port = m_ports.begin(); port != m_ports.end();) {
        switch (listenTo(*port)) {
        case Heard::Gone:
            // erase() already yields the next port, so the increment below must be skipped.
            port = m_ports.erase(port);
            continue;
        case Heard::Start: {
            m_chosen = port->name;
            // Moved out before clear(), which would destroy the element and invalidate the
            // iterator.
            Port chosen = std::move(*port);
            m_ports.clear();
            m_ports.push_back(std::move(chosen));
            return true;
        }
        case Heard::Nothing:
            break;
        }
        ++port;
    }
    return false;
}

// Reads what waits on one line into the burst being judged.
PortListener::Heard PortListener::listenTo(Port &port)
{
    // readWaiting() appends, so bytes left from another port would mix into this burst.
    m_read.resize(0);
    if (port.line->readWaiting(&m_read) != SerialLine::ReadResult::Read)
        return Heard::Gone;
    if (m_read.isEmpty()) {
        // The gathered start stays: a burst still too short continues after a pause.
        port.quiet = true;
        return Heard::Nothing;
    }
    if (port.start.isEmpty() && !port.quiet)
        return Heard::Nothing; // the middle of a burst that was no transfer
    port.quiet = false;
    port.start.append(m_read);
    switch (judgeTransferStart(port.start)) {
    case TransferStart::Plausible:
        return Heard::Start;
    case TransferStart::Implausible:
        // With start empty and quiet false, later bytes are dropped until a read brings none.
        port.start.clear();
        break;
    case TransferStart::TooShort:
        break;
    }
    return Heard::Nothing;
}

void PortListener::takeChosen(SerialLine *line, QByteArray *bytes)
{
    if (m_chosen.isEmpty() || m_ports.empty())
        return;
    *line = std::move(*m_ports.front().line);
    *bytes = std::move(m_ports.front().start);
    m_ports.clear();
}

void PortListener::close()
{
    m_ports.clear();
}

QStringList PortListener::ports() const
{
    QStringList names;
    for (const Port &port : m_ports)
        names.append(port.name);
    return names;
}
