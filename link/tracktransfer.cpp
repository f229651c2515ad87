#include "tracktransfer.h"

#include "portlistener.h"
#include "serialports.h"

#include <algorithm>
#include <thread>

TrackTransfer::TrackTransfer(const QString &portName, const TrackRecord &heldTrack, QObject *parent)
    : QObject(parent)
    , m_portName(portName)
    , m_reader(heldTrack)
{
    m_tick.setInterval(TICK);
    connect(&m_tick, &QTimer::timeout, this, &TrackTransfer::tick);
}

TrackTransfer::~TrackTransfer() = default;

bool TrackTransfer::start(Ticks ticks)
{
    if (m_started)
        return outcome() == Outcome::Running;
    m_started = true;
    if (!(isAutoPort(m_portName) ? startListening() : m_line.open(m_portName))) {
        finish(Outcome::OpenFailed);
        return false;
    }
    emit opened();
    if (outcome() != Outcome::Running)
        return false;
    m_sinceActivity.start();
    if (ticks == Ticks::EventLoop)
        m_tick.start();
    return true;
}

// Opens every serial port there for listening; false when none could be opened.
bool TrackTransfer::startListening()
{
    QStringList ports;
    for (const SerialPortEntry &port : serialPorts())
        ports.append(port.device);
    m_listener = std::make_unique<PortListener>();
    if (!m_listener->open(ports))
        return false;
    m_skippedPorts = m_listener->refusals();
    m_portName = m_listener->ports().join(QStringLiteral("、"));
    return true;
}

void TrackTransfer::runTicks(const std::function<bool()> &cancelRequested)
{
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    while (isRunning()) {
        // A tick that comes late is not made up for by ticks in a row, as a timer's is not.
        next = std::max(next + TICK, Clock::now());
        std::this_thread::sleep_until(next);
        if (cancelRequested && cancelRequested())
            cancel();
        else
            tick();
    }
}

void TrackTransfer::cancel()
{
    if (outcome() != Outcome::Running)
        return;
    finish(m_reader.state() == TrackStreamReader::State::Complete ? Outcome::Completed
                                                                  : Outcome::Cancelled);
}

void TrackTransfer::tick()
{
    if (outcome() != Outcome::Running)
        return;
    if (m_listener && !listenTick())
        return;
    const SerialLine::ReadResult read = readWaiting();
    if (!reportProgress())
        return;
    const Outcome reached = endReached(
        read == SerialLine::ReadResult::HungUp, read != SerialLine::ReadResult::Failed);
    if (reached != Outcome::Running)
        finish(reached);
}

// Reads every port listened on; true once one has begun the transfer and become its line, with
// the bytes read from it in the stream. The transfer ends as hung up when no port is left.
bool TrackTransfer::listenTick()
{
    if (!m_listener->listen()) {
        if (m_listener->isEmpty())
            finish(Outcome::HungUp);
        return false;
    }
    QByteArray bytes;
    m_listener->takeChosen(&m_line, &bytes);
    m_portName = m_listener->chosenPort();
    m_listener.reset();
    emit portChosen(m_portName);
    if (outcome() != Outcome::Running)
        return false;
    m_sinceActivity.restart();
    m_reader.feed(bytes);
    if (m_reader.state() == TrackStreamReader::State::Complete)
        m_sinceComplete.start();
    return true;
}

// Reads what waits on the line into the stream.
SerialLine::ReadResult TrackTransfer::readWaiting()
{
    // Emptied, not freed: the same storage serves every tick.
    m_bytes.resize(0);
    const SerialLine::ReadResult read = m_line.readWaiting(&m_bytes);
    if (!m_bytes.isEmpty()) {
        m_sinceActivity.restart();
        const bool wasComplete = m_reader.state() == TrackStreamReader::State::Complete;
        m_reader.feed(m_bytes);
        if (!wasComplete && m_reader.state() == TrackStreamReader::State::Complete)
            m_sinceComplete.start();
    }
    return read;
}

// How the transfer ends after this tick; Running while it goes on.
TrackTransfer::Outcome TrackTransfer::endReached(bool hungUp, bool readOk) const
{
    switch (m_reader.state()) {
    case TrackStreamReader::State::Reading:
        break;
    case TrackStreamReader::State::Complete:
        return !readOk || hungUp || m_sinceComplete.elapsed() >= TRAILING_WAIT.count()
            ? Outcome::Completed
            : Outcome::Running;
    case TrackStreamReader::State::TooManyPoints:
        return Outcome::TooManyPoints;
    case TrackStreamReader::State::ValueOutOfRange:
        return Outcome::ValueOutOfRange;
    }
    if (hungUp)
        return Outcome::HungUp;
    if (!readOk)
        return Outcome::ReadFailed;
    if (m_reader.bytesTaken() > 0 && m_sinceActivity.elapsed() >= m_stallTimeout.count())
        return Outcome::Stalled;
    return Outcome::Running;
}

// Emits what changed since the last tick; false once a receiver of the signals has ended the
// transfer.
bool TrackTransfer::reportProgress()
{
    if (!m_countTold && m_reader.countReceived()) {
        m_countTold = true;
        emit countReceived(m_reader.rawCount());
        if (outcome() != Outcome::Running)
            return false;
    }
    const int expected = m_reader.announcedPoints();
    if (expected < 0 || m_reader.state() == TrackStreamReader::State::TooManyPoints)
        return true;
    const int received = m_reader.completePoints();
    if (received != m_shownReceived || expected != m_shownExpected) {
        m_shownReceived = received;
        m_shownExpected = expected;
        emit progressChanged(m_shownReceived, m_shownExpected);
    }
    return outcome() == Outcome::Running;
}

void TrackTransfer::finish(Outcome how)
{
    if (outcome() != Outcome::Running)
        return;
    // The facts are taken before the line closes: its error is part of them.
    m_end.outcome = how;
    m_end.portName = m_portName;
    m_end.keptPoints = m_reader.completePoints();
    m_end.announcedPoints = m_reader.announcedPoints();
    m_end.outOfStepRecords = m_reader.outOfStepRecords();
    m_end.firstOutOfStepRecord = m_reader.firstOutOfStepRecord();
    m_end.leftoverBytes = m_reader.leftoverBytes();
    m_end.stoppedAtRecord = m_reader.stoppedAtRecord();
    m_end.stoppedValue = m_reader.stoppedValue();
    m_end.openError = m_line.openError();
    m_end.permissionGroup = m_line.permissionGroup();
    m_end.holders = m_line.holders();
    m_end.detail = m_line.errorText();
    m_end.stallTimeout = m_stallTimeout;
    m_end.listening = bool(m_listener);
    if (m_listener)
        m_end.refusedPorts = m_listener->refusals();
    m_tick.stop();
    m_listener.reset();
    m_line.close();
    emit finished(how);
}
