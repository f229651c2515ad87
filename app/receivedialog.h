#pragma once

#include "trackrecord.h"

#include <QString>

#include <functional>

class QWidget;

struct ReceiveResult
{
    bool completed = false;
    QString warning; // shown after "受信完了" appears; empty when nothing was dropped
};

// Runs one transfer from portName inside a modal progress dialog over window (objectName
// "receiveProgress", cancel button "中止"). Waits until the transfer ends: it completes, fails,
// stalls (10 s without a byte once bytes have come) or the user cancels; before the first byte
// only the cancel ends the wait. On failure the message is shown and track is left as it was;
// on completion track receives the whole transfer. A call while a transfer runs does nothing.
ReceiveResult runTrackReceive(QWidget *window, const QString &portName, TrackRecord &track,
    const std::function<void(const QString &)> &printLine);
