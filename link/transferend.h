#pragma once

#include "serialline.h"

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>

// A port that could not be opened, and why: what SerialLine says after a failed open.
struct PortRefusal
{
    QString portName;
    SerialLine::OpenError openError = SerialLine::OpenError::None;
    QString permissionGroup; // after NoPermission, when known
    QList<DeviceHolder> holders; // after HeldOpen
    QString detail; // the system's own words
};

// How a transfer ended, as facts: what happened, on which port, what of the track had come, and
// what the line or the stream said. transferMessage() words them.
struct TransferEnd
{
    Q_GADGET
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

    Outcome outcome = Outcome::Running;
    QString portName;
    int keptPoints = 0; // complete points received
    // Points the header announced (after the mode-1 reduction); -1 before the mode arrived.
    int announcedPoints = -1;
    // Records with a digit byte above 9, the first of them (「点3のX座標」), and the bytes that
    // came after the last group: signs that the track is out of step with the logger.
    int outOfStepRecords = 0;
    QString firstOutOfStepRecord;
    qint64 leftoverBytes = 0;
    // ValueOutOfRange: the record and the value beyond single precision.
    QString stoppedAtRecord;
    double stoppedValue = 0;
    // OpenFailed: why, and the group that owns the device after NoPermission (empty when unknown).
    SerialLine::OpenError openError = SerialLine::OpenError::None;
    QString permissionGroup;
    // OpenFailed after HeldOpen: the processes that had the device open.
    QList<DeviceHolder> holders;
    // The system's own words on why the device could not be opened or read.
    QString detail;
    // With the port name auto, before a port was taken: the transfer listened on every serial
    // port there (portName lists those it had open) and, after OpenFailed, could open none of
    // those listed, each refused as refusedPorts says; none listed: there was no serial port.
    bool listening = false;
    QList<PortRefusal> refusedPorts;
    // Stalled: how long no byte came.
    std::chrono::milliseconds stallTimeout { 0 };

    // The line or the user ended the transfer (stalled, hung up, failed to read, cancelled), not
    // something found in what arrived, and complete points had come: they can be kept.
    bool canKeepPartial() const;
    // Completed with signs that the track is out of step: a record with a digit above 9 or bytes
    // after the last group.
    bool mayBeOutOfStep() const;
};

// Who shows a message: the window, whose advice names its receive button and the track it holds,
// or the companion, whose advice names its command and what it wrote.
enum class Speaker {
    Window,
    Companion,
};

// The message for the end of a transfer, in Japanese, with advice; on Completed the warning that
// the track may be out of step, empty when it came in step (to the companion, whose script may
// look for the record, it also says when none can be pointed to). When the points can be kept it
// does not say what becomes of the held track: the speaker asks or decides. Empty while Running.
QString transferMessage(const TransferEnd &end, Speaker speaker);

// That no serial port is there at all, and how to find the logger's USB adapter.
QString noSerialPortMessage();
