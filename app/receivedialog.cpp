#include "receivedialog.h"

#include "messagebox.h"
#include "tracktransfer.h"

#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

bool g_receiving = false;

// The dialog shows progress at most this often. Each change repaints the dialog, which under X
// costs a millisecond or two of the program's time: at ten a second that alone would be about 1 %
// of a core over a transfer.
constexpr std::chrono::milliseconds PROGRESS_PERIOD { 250 };

QString progressText(const QString &portName, bool receiving)
{
    if (!receiving)
        return QStringLiteral("ＱＥＬＶＯからのデータを %1 で待っています。\n"
                              "ＱＥＬＶＯで送信を始めてください。")
            .arg(portName);
    return QStringLiteral("ＱＥＬＶＯからデータを受信しています（%1）。").arg(portName);
}

} // namespace

ReceiveResult runTrackReceive(QWidget *window, const QString &portName, TrackRecord &track,
    const std::function<void(const QString &)> &printLine, std::chrono::milliseconds stallTimeout)
{
    ReceiveResult result;
    if (g_receiving)
        return result;
    g_receiving = true;

    TrackTransfer transfer(portName, track);
    transfer.setStallTimeout(stallTimeout);
    if (printLine)
        QObject::connect(&transfer, &TrackTransfer::linePrinted, printLine);

    QProgressDialog dialog(window);
    dialog.setObjectName(QStringLiteral("receiveProgress"));
    dialog.setWindowTitle(QStringLiteral("ＱＥＬＶＯ"));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    dialog.setLabelText(progressText(portName, false));
    // The count is the bar's own text: a new label text would lay the dialog out again each time.
    auto *bar = new QProgressBar(&dialog);
    bar->setObjectName(QStringLiteral("receiveBar"));
    bar->setTextVisible(false);
    dialog.setBar(bar);
    // A fixed empty bar while waiting: a busy indicator would repaint without end.
    dialog.setRange(0, 1);
    dialog.setValue(0);
    auto *cancelButton = new QPushButton(QStringLiteral("中止"), &dialog);
    cancelButton->setObjectName(QStringLiteral("receiveCancel"));
    dialog.setCancelButton(cancelButton);

    int shownReceived = -1;
    int shownExpected = -1;
    const auto showProgress = [&] {
        const int expected = transfer.announcedPoints();
        const int received = transfer.keptPoints();
        if (expected < 0 || (received == shownReceived && expected == shownExpected))
            return;
        if (shownExpected < 0) {
            dialog.setLabelText(progressText(portName, true));
            bar->setTextVisible(true);
        }
        shownReceived = received;
        shownExpected = expected;
        // An empty range would make the bar a busy indicator: with no point announced it is full.
        bar->setFormat(QStringLiteral("受信した点: %1 / %2").arg(received).arg(expected));
        dialog.setRange(0, std::max(expected, 1));
        dialog.setValue(expected > 0 ? received : 1);
    };
    QTimer progressTimer;
    progressTimer.setInterval(PROGRESS_PERIOD);
    QObject::connect(&progressTimer, &QTimer::timeout, &dialog, showProgress);
    QObject::connect(&dialog, &QProgressDialog::canceled, &transfer, &TrackTransfer::cancel);
    QObject::connect(&transfer, &TrackTransfer::finished, &dialog, [&dialog] { dialog.done(0); });

    if (transfer.start()) {
        progressTimer.start();
        dialog.exec();
    }
    progressTimer.stop();
    // The dialog closed by other means (window closing) ends the transfer too.
    transfer.cancel();
    dialog.hide();

    if (transfer.outcome() == TrackTransfer::Outcome::Completed) {
        track = transfer.receivedTrack();
        result.completed = true;
        result.warning = transfer.message(Speaker::Window);
    } else if (transfer.canKeepPartial()) {
        const QString question
            = QStringLiteral("受信できた %1 点（ＱＥＬＶＯが知らせた %2 点のうち）を使いますか？\n"
                             "「はい」: この %1 点を受信したデータとして保持します。\n"
                             "「いいえ」: 保持しているデータは変わりません。")
                  .arg(transfer.keptPoints())
                  .arg(transfer.announcedPoints());
        if (askYesNo(
                window, transfer.message(Speaker::Window) + QStringLiteral("\n\n") + question)) {
            track = transfer.partialTrack();
            result.keptPartial = true;
            result.keptPoints = transfer.keptPoints();
            result.announcedPoints = transfer.announcedPoints();
        }
    } else {
        showMessage(window, transfer.message(Speaker::Window));
    }
    g_receiving = false;
    return result;
}
