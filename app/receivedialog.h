#pragma once

#include "serialline.h"
#include "trackrecord.h"

#include <QString>

#include <chrono>
#include <functional>

class QWidget;

struct ReceiveResult
{
    bool completed = false;
    QString warning; // shown after "受信完了" appears; empty when the track came in step
    // The transfer ended early and the user chose to keep the complete points that had arrived.
    bool keptPartial = false;
    int keptPoints = 0;
    int announcedPoints = 0;
    // The port could not be opened: why, and the message that says so (shown only when asked).
    bool openFailed = false;
    SerialLine::OpenError openError = SerialLine::OpenError::None;
    QString openFailure;
};

// Whether runTrackReceive shows the message of a port that cannot be opened, or leaves it to the
// caller in its result.
enum class OpenFailureMessage {
    Show,
    Return,
};

// Runs one transfer from portName inside a modal progress dialog over window (objectName
// "receiveProgress", cancel button "中止") that names the device. Waits until the transfer ends:
// it completes, fails, stalls (stallTimeout without a byte once bytes have come) or the user
// cancels; before the first byte only the cancel ends the wait. On completion track receives the
// whole transfer. On failure the message is shown; when complete points had arrived it asks
// whether to keep them ("はい": track becomes them, keptPartial), otherwise track is left as it
// was. A call while a transfer runs over the same window does nothing. With the port name auto
// the dialog names the ports listened on, then the one taken.
ReceiveResult runTrackReceive(QWidget *window, const QString &portName, TrackRecord &track,
    const std::function<void(const QString &)> &printLine,
    std::chrono::milliseconds stallTimeout = std::chrono::milliseconds(10000),
    OpenFailureMessage openFailureMessage = OpenFailureMessage::Show);
