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
// what the line or the stream said. Each program words them in its own message; what both say
// word for word is endStatement()'s.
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
    // The logger may still be sending: the receiver stopped reading (stalled, cancelled) or
    // refused what came (too many points, a value beyond single precision). A transfer started
    // meanwhile would take the middle of the old one for a header.
    bool loggerMayGoOn() const;
    // The port was open and the transfer ended with nothing to keep: neither the whole track nor
    // complete points that can be kept.
    bool endedWithNothing() const;
};
