#pragma once

#include "decimalrecord.h"
#include "trackrecord.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>

// One transfer of a track from the logger: header (count, interval, mode, code, word), the origin
// fix in mode 1, the points, the end fix in mode 1, each group taken by one read once it is
// complete, the rest of that read dropped. Event-driven: start() opens the port and returns; the
// transfer then runs from the port's notifications and ends with finished(), exactly once.
// It receives into its own copy of the held track; the caller keeps it only on Completed.
class TrackTransfer : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        Running,
        Completed,
        OpenFailed,
        HungUp,
        ReadFailed,
        Stalled,
        Cancelled,
        TooManyPoints,
        ValueOutOfRange,
    };
    Q_ENUM(Outcome)

    static constexpr int BAUD_RATE = 19200;
    // No byte for this long after the first one ends the transfer; before it only cancel does.
    static constexpr std::chrono::milliseconds STALL_TIMEOUT { 10000 };

    explicit TrackTransfer(
        const QString &portName, const TrackRecord &heldTrack, QObject *parent = nullptr);
    ~TrackTransfer() override;

    void setStallTimeout(std::chrono::milliseconds timeout) { m_stallTimeout = timeout; }

    // Opens and sets up the port. Returns false (finished() already emitted) when it cannot.
    // Does not wait.
    bool start();
    // Ends a running transfer as Cancelled; does nothing once it has ended.
    void cancel();

    bool isRunning() const { return m_outcome == Outcome::Running && m_started; }
    Outcome outcome() const { return m_outcome; }
    // The failure message, or on Completed the warning about dropped bytes (empty without drops).
    QString message() const { return m_message; }
    // The working copy: the whole received track once Completed; partial otherwise.
    const TrackRecord &receivedTrack() const { return *m_track; }
    qint64 droppedBytes() const { return m_droppedBytes; }
    QString portName() const { return m_portName; }

signals:
    // A line for the window's surface: "**** Data recieve ****", then the raw header count.
    void linePrinted(const QString &line);
    // Points received so far out of the points the header announces (after the mode-1 reduction).
    void progressChanged(int received, int expected);
    void finished(TrackTransfer::Outcome outcome, const QString &message);

private:
    enum class Stage { Count, Interval, Mode, Aux, Word, Origin, Points, End, Done };

    int groupSize() const;
    void readGroups();
    void takeGroup(const QByteArray &group);
    bool storeRecord(double value);
    void enterNextStage();
    void waitForBytes(int count);
    void checkStall();
    void portError(QSerialPort::SerialPortError error);
    void finish(Outcome outcome, const QString &message);
    QString openFailureMessage() const;
    QString recordName() const;

    QString m_portName;
    QSerialPort m_port;
    QTimer m_watchdog;
    QElapsedTimer m_sinceActivity;
    std::unique_ptr<TrackRecord> m_track;
    DecimalSigns m_signs;
    Stage m_stage = Stage::Count;
    int m_rawCount = 0;
    int m_pointTotal = 0; // M: points announced
    int m_recordIndex = 0; // records taken within the current stage
    qint64 m_droppedBytes = 0;
    qint64 m_kernelWaiting = 0;
    bool m_anyByte = false;
    bool m_started = false;
    std::chrono::milliseconds m_stallTimeout = STALL_TIMEOUT;
    Outcome m_outcome = Outcome::Running;
    QString m_message;
};
