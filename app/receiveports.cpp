/*
 * Settles which port one receive runs on and falls back when a port cannot be opened. A port given
 * at construction is used alone; otherwise the port remembered from an earlier choice comes first,
 * then serial port 1, then one the user picks from a list. Each attempt goes through
 * runTrackReceive, and only a failure to open leads on to another port.
 */
#include "receiveports.h"

#include "endstatement.h"
#include "messagebox.h"
#include "portchoicebox.h"
#include "serialport1.h"
#include "serialports.h"
#include "tracktransfer.h"

#include <QStringList>

ReceiveResult ReceivePorts::receive(
    QWidget *window, TrackRecord &track, const std::function<void(const QString &)> &printLine)
{
    if (!m_portOverride.isEmpty())
        return runTrackReceive(window, m_portOverride, track, printLine);
    const QString port1 = serialPort1Name();
    QStringList failures;
    QStringList tried;
    for (const QString &port : { m_chosenPort, port1 }) {
        if (port.isEmpty() || tried.contains(port))
            continue;
        tried.append(port);
        const ReceiveResult result = runTrackReceive(window, port, track, printLine,
            TrackTransfer::STALL_TIMEOUT, OpenFailureMessage::Return);
        // Once a port has opened, its result stands, even if the transfer was cancelled or broke
        // off.
        if (!result.openFailed)
            return result;
        // The loop runs over copies, so port keeps its name when the member is cleared.
        if (port == m_chosenPort)
            m_chosenPort.clear();
        failures.append(result.openFailure);
        // The group advice is what helps then; another port would not.
        if (result.openError == SerialLine::OpenError::NoPermission && port == port1) {
            showMessage(window, failures.join(QStringLiteral("\n\n")));
            return {};
        }
    }
    const QString why = failures.join(QStringLiteral("\n\n"));
    const QList<SerialPortEntry> ports = serialPorts();
    if (ports.isEmpty()) {
        showMessage(window, why + QStringLiteral("\n\n") + noSerialPortMessage());
        return {};
    }
    const QString chosen = choosePort(window, why, ports);
    if (chosen.isEmpty())
        return {};
    const ReceiveResult result = runTrackReceive(window, chosen, track, printLine);
    // Opening is enough for the port to be remembered; the transfer need not have completed.
    if (!result.openFailed)
        m_chosenPort = chosen;
    return result;
}
