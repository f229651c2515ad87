#pragma once

#include "serialline.h"
#include "transferend.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Several serial lines open at once and read on one tick, until one of them carries a plausible
// start of a transfer (judgeTransferStart). A line's bytes are judged only from the start of a
// burst: the first bytes after the line was opened, or after a tick that found none. A device
// that streams without a pause (an NMEA GPS) is thus never judged from the middle of a sentence;
// the logger starts after the quiet of the user pressing its keys. Nothing waits.
class PortListener
{
public:
    PortListener();
    ~PortListener();
    PortListener(const PortListener &) = delete;
    PortListener &operator=(const PortListener &) = delete;

    // Opens each of ports as a transfer opens its port (SerialLine::open: one that another
    // program holds is refused before it is opened, so its modem lines stay as they are). True
    // when at least one is open; refusals() tells why each of the others is not.
    bool open(const QStringList &ports);
    // Reads what waits on each line. True once a line's bytes begin a transfer: chosenPort() names
    // it and every other line is closed. A line that hangs up or fails to read is closed and left
    // out; isEmpty() tells when none is left.
    bool listen();
    // Hands the chosen line over, open, with every byte read from it, the first at position 0.
    void takeChosen(SerialLine *line, QByteArray *bytes);
    // Closes every line.
    void close();

    // The ports open and listened on, in the order given.
    QStringList ports() const;
    const QList<PortRefusal> &refusals() const { return m_refusals; }
    bool isEmpty() const { return m_ports.empty(); }
    QString chosenPort() const { return m_chosen; }

private:
    struct Port
    {
        QString name;
        std::unique_ptr<SerialLine> line;
        QByteArray start; // the bytes of the burst being judged
        bool quiet = true; // no byte came at the last read: the next byte may start a transfer
    };

    enum class Heard {
        Nothing, // nothing yet that begins a transfer
        Start, // the start of a transfer
        Gone, // hung up, or the read failed
    };
    Heard listenTo(Port &port);

    std::vector<Port> m_ports;
    QList<PortRefusal> m_refusals;
    QByteArray m_read;
    QString m_chosen;
};
