#pragma once

#include "receivedialog.h"
#include "trackrecord.h"

#include <QString>

#include <functional>

class QWidget;

// Where the window receives from at each press of the receive button. With a port given (--port,
// auto among them) always from it. Otherwise from serial port 1, resolved at each press so that
// an adapter plugged in after the start is found; when it is not there or cannot be opened for a
// reason other than permission, the ports that are there are offered (choosePort) and the one
// chosen is received from, at later presses too while it opens. When it does not, serial port 1
// is resolved again and the ports offered again. Nothing is kept beyond the run.
class ReceivePorts
{
public:
    explicit ReceivePorts(const QString &portOverride = QString())
        : m_portOverride(portOverride)
    { }

    // Runs one receive over window (runTrackReceive), offering the ports when it comes to that.
    // Waits until it ends, as runTrackReceive does; a failure has been told by then.
    ReceiveResult receive(
        QWidget *window, TrackRecord &track, const std::function<void(const QString &)> &printLine);

private:
    QString m_portOverride;
    QString m_chosenPort;
};
