#pragma once

#include "serialline.h"
#include "trackrecord.h"
#include "trackstream.h"
#include "transferend.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class PortListener;

// One transfer of a track from the logger over a serial device. The bytes are read as one
// stream on a tick and the groups taken from it in order (see TrackStreamReader), so however the
// line bunches or splits the groups no byte is lost. Event-driven: start() opens the device and
// returns; the transfer then runs from its tick and ends with finished(), exactly once, with the
// device closed. It receives into its own copy of the held track; the caller keeps it only on
// Completed, or keeps partialTrack() when canKeepPartial() and the user wants it. What happens is
// told as facts, in its signals and in how it ended (end()); the programs word them.
//
// With the port name auto (isAutoPort) it listens on every serial port there (serialPorts())
// that no other program holds, on the same tick, until one carries a plausible start of a
// transfer (PortListener); that port becomes the transfer's and the others are closed at once.
class TrackTransfer : public QObject
{
    Q_OBJECT
public:
    using Outcome = TransferEnd::Outcome;

    static constexpr int BAUD_RATE = 19200;
    // No byte for this long after the first one ends the transfer; before it only cancel does.
    static constexpr std::chrono::milliseconds STALL_TIMEOUT { 10000 };
    // How often the waiting bytes are read, the progress updated and a hang-up looked for.
    static constexpr std::chrono::milliseconds TICK { 50 };
    // After the last group the device stays open this long, so that bytes still on their way
    // are counted as left over rather than waiting for the next transfer.
    static constexpr std::chrono::milliseconds TRAILING_WAIT { 200 };

    explicit TrackTransfer(
        const QString &portName, const TrackRecord &heldTrack, QObject *parent = nullptr);
    ~TrackTransfer() override;

    void setStallTimeout(std::chrono::milliseconds timeout) { m_stallTimeout = timeout; }

    // Who runs the ticks: a timer on the event loop, or the caller through runTicks().
    enum class Ticks { EventLoop, Caller };

    // Opens and sets up the device. Returns false (finished() already emitted) when it cannot.
    // Does not wait.
    bool start(Ticks ticks = Ticks::EventLoop);
    // After start(Ticks::Caller), for a caller with no event loop to run (the companion): runs
    // the ticks on this thread until the transfer ends, sleeping between them, so that each tick
    // costs one wake-up and no event loop's round. cancelRequested is asked before each tick;
    // true cancels. The signals come from inside. Returns once finished() has been emitted: at
    // the latest the stall timeout after the last byte; before the first byte only
    // cancelRequested ends it.
    void runTicks(const std::function<bool()> &cancelRequested);
    // Ends a running transfer as Cancelled; does nothing once it has ended. Once every group has
    // arrived (the short wait for left-over bytes) it ends the transfer as Completed instead.
    void cancel();

    bool isRunning() const { return outcome() == Outcome::Running && m_started; }
    Outcome outcome() const { return m_end.outcome; }
    // Once ended: how, as facts.
    const TransferEnd &end() const { return m_end; }
    // The working copy: the whole received track once Completed; partial otherwise.
    const TrackRecord &receivedTrack() const { return m_reader.track(); }
    // Bytes that came after the last group.
    qint64 droppedBytes() const { return m_reader.leftoverBytes(); }
    // The transfer's port; while it listens on every port, those it listens on, joined.
    QString portName() const { return m_portName; }
    // It listens on every port and has taken none yet.
    bool isListening() const { return bool(m_listener); }
    // Listening on every port: the ports it could not open and does not listen on, with why.
    const QList<PortRefusal> &skippedPorts() const { return m_skippedPorts; }

    // After a transfer that ended early (stalled, hung up, failed to read, cancelled) with at
    // least one complete point received: the complete points can be kept.
    bool canKeepPartial() const { return m_end.canKeepPartial(); }
    // What keeping them gives: the held track with the header values received, the origin fix
    // if all of it was received, points 1 to keptPoints() (pointCount their number), the end fix
    // and everything else as held.
    TrackRecord partialTrack() const { return m_reader.partialTrack(); }
    // Complete points received so far.
    int keptPoints() const { return m_reader.completePoints(); }
    // Points the header announced (after the mode-1 reduction); -1 before the header was read.
    int announcedPoints() const { return m_reader.announcedPoints(); }

signals:
    // From start(): the device is open (with the port name auto, every port listened on) and the
    // transfer waits for the logger's first byte.
    void opened();
    // The header's point count has arrived, as the logger sent it: before the mode-1 reduction,
    // and perhaps more than can be received. Once, before any progressChanged().
    void countReceived(int count);
    // Points received so far out of the points the header announces (after the mode-1
    // reduction). At most once a tick, and only when something changed.
    void progressChanged(int received, int expected);
    // With the port name auto: the port whose bytes began the transfer, now its port.
    void portChosen(const QString &portName);
    // Once, when the transfer has ended: end() holds the facts by then.
    void finished(TransferEnd::Outcome outcome);

private:
    bool startListening();
    void tick();
    bool listenTick();
    SerialLine::ReadResult readWaiting();
    bool reportProgress();
    Outcome endReached(bool hungUp, bool readOk) const;
    void finish(Outcome how);

    QString m_portName;
    SerialLine m_line;
    std::unique_ptr<PortListener> m_listener;
    QList<PortRefusal> m_skippedPorts;
    TrackStreamReader m_reader;
    QTimer m_tick;
    QElapsedTimer m_sinceActivity;
    QElapsedTimer m_sinceComplete;
    QByteArray m_bytes;
    int m_shownReceived = -1;
    int m_shownExpected = -1;
    bool m_countTold = false;
    bool m_started = false;
    std::chrono::milliseconds m_stallTimeout = STALL_TIMEOUT;
    TransferEnd m_end;
};
