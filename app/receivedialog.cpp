#include "receivedialog.h"

#include "dialogwindow.h"
#include "messagebox.h"
#include "tracktransfer.h"

#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

// The dialog shows progress at most this often. Each change repaints the dialog, which under X
// costs a millisecond or two of the program's time: at ten a second that alone would be about 1 %
// of a core over a transfer.
constexpr std::chrono::milliseconds PROGRESS_PERIOD { 250 };

constexpr char PROGRESS_NAME[] = "receiveProgress";

QString progressText(const QString &portName, bool receiving)
{
    if (!receiving)
        return QStringLiteral("ＱＥＬＶＯからのデータを %1 で待っています。\n"
                              "ＱＥＬＶＯで送信を始めてください。")
            .arg(portName);
    return QStringLiteral("ＱＥＬＶＯからデータを受信しています（%1）。").arg(portName);
}

// The modal progress dialog of one receive over the window. It exists from the start of the
// receive to its end, the user's answer included: while it does, a receive runs over the window.
class ReceiveProgress
{
public:
    ReceiveProgress(QWidget *window, const QString &portName)
        : m_portName(portName)
        , m_dialog(window)
    {
        m_dialog.setObjectName(QLatin1String(PROGRESS_NAME));
        m_dialog.setWindowTitle(QStringLiteral("ＱＥＬＶＯ"));
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setMinimumDuration(0);
        m_dialog.setLabelText(progressText(portName, false));
        // The count is the bar's own text: a new label text would lay the dialog out again each
        // time.
        m_bar = new QProgressBar(&m_dialog);
        m_bar->setObjectName(QStringLiteral("receiveBar"));
        m_bar->setTextVisible(false);
        m_dialog.setBar(m_bar);
        // A fixed empty bar while waiting: a busy indicator would repaint without end.
        m_dialog.setRange(0, 1);
        m_dialog.setValue(0);
        // The dialog's own button takes the caption: a button set in its place leaves the first
        // one's Escape shortcut beside its own, and Escape, claimed twice, then does nothing.
        m_dialog.setCancelButtonText(QStringLiteral("中止"));
        m_dialog.findChild<QPushButton *>()->setObjectName(QStringLiteral("receiveCancel"));
    }

    static bool runsOver(QWidget *window)
    {
        return window
            && window->findChild<QProgressDialog *>(
                QLatin1String(PROGRESS_NAME), Qt::FindDirectChildrenOnly);
    }

    QProgressDialog &dialog() { return m_dialog; }

    // expected is -1 until the header has said how many points come.
    void show(int received, int expected)
    {
        if (expected < 0 || (received == m_shownReceived && expected == m_shownExpected))
            return;
        if (m_shownExpected < 0) {
            m_dialog.setLabelText(progressText(m_portName, true));
            m_bar->setTextVisible(true);
        }
        m_shownReceived = received;
        m_shownExpected = expected;
        // An empty range would make the bar a busy indicator: with no point announced it is full.
        m_bar->setFormat(QStringLiteral("受信した点: %1 / %2").arg(received).arg(expected));
        m_dialog.setRange(0, std::max(expected, 1));
        m_dialog.setValue(expected > 0 ? received : 1);
    }

private:
    QString m_portName;
    QProgressDialog m_dialog;
    QProgressBar *m_bar = nullptr;
    int m_shownReceived = -1;
    int m_shownExpected = -1;
};

// What an ended transfer leaves in track: all of it, the complete points if the user keeps them,
// or nothing, the message shown.
ReceiveResult takeReceived(QWidget *window, const TrackTransfer &transfer, TrackRecord &track)
{
    ReceiveResult result;
    const QString message = transfer.message(Speaker::Window);
    if (transfer.outcome() == TrackTransfer::Outcome::Completed) {
        track = transfer.receivedTrack();
        result.completed = true;
        result.warning = message;
    } else if (transfer.canKeepPartial()) {
        const QString question
            = QStringLiteral("受信できた %1 点（ＱＥＬＶＯが知らせた %2 点のうち）を使いますか？\n"
                             "「はい」: この %1 点を受信したデータとして保持します。\n"
                             "「いいえ」: 保持しているデータは変わりません。")
                  .arg(transfer.keptPoints())
                  .arg(transfer.announcedPoints());
        if (askYesNo(window, message + QStringLiteral("\n\n") + question)) {
            track = transfer.partialTrack();
            result.keptPartial = true;
            result.keptPoints = transfer.keptPoints();
            result.announcedPoints = transfer.announcedPoints();
        }
    } else {
        showMessage(window, message);
    }
    return result;
}

} // namespace

ReceiveResult runTrackReceive(QWidget *window, const QString &portName, TrackRecord &track,
    const std::function<void(const QString &)> &printLine, std::chrono::milliseconds stallTimeout)
{
    if (ReceiveProgress::runsOver(window))
        return {};
    TrackTransfer transfer(portName, track);
    transfer.setStallTimeout(stallTimeout);
    if (printLine)
        QObject::connect(&transfer, &TrackTransfer::linePrinted, printLine);
    // The waiting window comes only once the port is open: a refusal's message stands alone, with
    // no window of waiting for nothing over it.
    if (!transfer.start())
        return takeReceived(window, transfer, track);

    ReceiveProgress progress(window, portName);
    QProgressDialog &dialog = progress.dialog();
    setUpDialogWindow(&dialog);
    QTimer progressTimer;
    progressTimer.setInterval(PROGRESS_PERIOD);
    QObject::connect(&progressTimer, &QTimer::timeout, &dialog,
        [&] { progress.show(transfer.keptPoints(), transfer.announcedPoints()); });
    QObject::connect(&dialog, &QProgressDialog::canceled, &transfer, &TrackTransfer::cancel);
    QObject::connect(&transfer, &TrackTransfer::finished, &dialog, [&dialog] { dialog.done(0); });

    progressTimer.start();
    dialog.exec();
    progressTimer.stop();
    // The dialog closed by other means (window closing) ends the transfer too.
    transfer.cancel();
    dialog.hide();
    return takeReceived(window, transfer, track);
}
