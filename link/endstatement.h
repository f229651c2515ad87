#pragma once

#include "transferend.h"

#include <QList>
#include <QString>

// What the window and the companion both say, word for word, of how a transfer ended, in
// Japanese. Each program's message is this statement followed by its own words: its advice to
// send again when the logger may go on, and what became of the track when nothing was taken.

// What happened, on which port, and how far the transfer came; for OpenFailed the whole message,
// with the advice on the device; on Completed the signs that the track is out of step (after
// them, outOfStepAdvice()), empty when it came in step. Empty while Running.
QString endStatement(const TransferEnd &end);

// Listening on every port: which ports are left out and why, as one sentence after the one that
// names the ports listened on ("…は開けないので聞いていません: …"); empty when none is.
QString skippedPortsText(const QList<PortRefusal> &skipped);

// After the signs that a completed track is out of step: that it may be, and to check it.
QString outOfStepAdvice();

// That no serial port is there at all, and how to find the logger's USB adapter.
QString noSerialPortMessage();
