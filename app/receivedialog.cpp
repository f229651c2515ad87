#include "receivedialog.h"

#include "messagebox.h"
#include "tracktransfer.h"

#include <QProgressDialog>
#include <QPushButton>

#include <algorithm>

namespace {

bool g_receiving = false;

QString progressText(int received, int expected)
{
    if (expected < 0)
        return QStringLiteral("ＱＥＬＶＯからのデータを待っています。\n"
                              "ＱＥＬＶＯで送信を始めてください。");
    return QStringLiteral("ＱＥＬＶＯからデータを受信しています。\n受信した点: %1 / %2")
        .arg(received)
        .arg(expected);
}

} // namespace

ReceiveResult runTrackReceive(QWidget *window, const QString &portName, TrackRecord &track,
    const std::function<void(const QString &)> &printLine)
{
    ReceiveResult result;
    if (g_receiving)
        return result;
    g_receiving = true;

    TrackTransfer transfer(portName, track);
    if (printLine)
        QObject::connect(&transfer, &TrackTransfer::linePrinted, printLine);

    QProgressDialog dialog(window);
    dialog.setObjectName(QStringLiteral("receiveProgress"));
    dialog.setWindowTitle(QStringLiteral("ＱＥＬＶＯ"));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    dialog.setLabelText(progressText(0, -1));
    dialog.setRange(0, 0);
    auto *cancelButton = new QPushButton(QStringLiteral("中止"), &dialog);
    cancelButton->setObjectName(QStringLiteral("receiveCancel"));
    dialog.setCancelButton(cancelButton);

    QObject::connect(
        &transfer, &TrackTransfer::progressChanged, &dialog,
        [&dialog](int received, int expected) {
            dialog.setLabelText(progressText(received, expected));
            dialog.setRange(0, std::max(expected, 1));
            dialog.setValue(expected > 0 ? received : 1);
        },
        // A modal progress dialog handles events inside setValue(); queued, that never
        // happens inside the transfer's own read.
        Qt::QueuedConnection);
    QObject::connect(&dialog, &QProgressDialog::canceled, &transfer, &TrackTransfer::cancel);
    QObject::connect(&transfer, &TrackTransfer::finished, &dialog, [&dialog] { dialog.done(0); });

    if (transfer.start())
        dialog.exec();
    // The dialog closed by other means (window closing) ends the transfer too.
    transfer.cancel();
    dialog.hide();

    if (transfer.outcome() == TrackTransfer::Outcome::Completed) {
        track = transfer.receivedTrack();
        result.completed = true;
        result.warning = transfer.message();
    } else {
        showMessage(window, transfer.message());
    }
    g_receiving = false;
    return result;
}
