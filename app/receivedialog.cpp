#include "receivedialog.h"

#include "dialogwindow.h"
#include "endstatement.h"
#include "messagebox.h"
#include "printitems.h"
#include "receivebar.h"
#include "tracktransfer.h"
#include "windowendmessage.h"

#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

// A new count is shown with the transfer's tick at most this often, so at least four times a
// second while points come: each showing costs an exchange with the display server, a good part
// of what receiving costs in all. A count the ticks have not shown within LATE_PERIOD of the last
// one (the points have stopped coming) is shown by a timer of its own.
constexpr std::chrono::milliseconds SHOW_PERIOD { 200 };
constexpr std::chrono::milliseconds LATE_PERIOD { 300 };

constexpr char PROGRESS_NAME[] = "receiveProgress";

// skipped: the ports left out of a listen on every port, and why (skippedPortsText), or empty.
QString progressText(const QString &portName, bool receiving, const QString &skipped = {})
{
    if (!receiving)
        return QStringLiteral("ＱＥＬＶＯからのデータを %1 で待っています。\n"
                              "ＱＥＬＶＯで送信を始めてください。")
                   .arg(portName)
            + (skipped.isEmpty() ? QString() : QLatin1Char('\n') + skipped);
    return QStringLiteral("ＱＥＬＶＯからデータを受信しています（%1）。").arg(portName);
}

// The modal progress dialog of one receive over the window. It exists from the start of the
// receive to its end, the user's answer included: while it does, a receive runs over the window.
class ReceiveProgress
{
public:
    ReceiveProgress(QWidget *window, const QString &portName, const QString &skipped)
        : m_portName(portName)
        , m_dialog(window)
    {
        m_dialog.setObjectName(QLatin1String(PROGRESS_NAME));
        m_dialog.setWindowTitle(QStringLiteral("ＱＥＬＶＯ"));
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setMinimumDuration(0);
        m_dialog.setLabelText(progressText(portName, false, skipped));
        // The count is the bar's own text: a new label text would lay the dialog out again each
        // time.
        m_bar = new ReceiveBar(&m_dialog);
        m_bar->setObjectName(QStringLiteral("receiveBar"));
        m_dialog.setBar(m_bar);
        // A fixed empty bar while waiting: a busy indicator would repaint without end.
        m_dialog.setRange(0, 1);
        m_dialog.setValue(0);
        // The dialog's own button takes the caption: a button set in its place leaves the first
        // one's Escape shortcut beside its own, and Escape, claimed twice, then does nothing.
        m_dialog.setCancelButtonText(QStringLiteral("中止"));
        auto *cancel = m_dialog.findChild<QPushButton *>();
        cancel->setObjectName(QStringLiteral("receiveCancel"));
        // The receive often starts with Return on its button: a second Return a moment later (a
        // double tap, the key's repeat) must not press "中止" and cut the transfer it began. The
        // button never has the keyboard and is no default, so Return in this window does nothing;
        // Escape and a click still cancel.
        cancel->setFocusPolicy(Qt::NoFocus);
        cancel->setAutoDefault(false);
        cancel->setDefault(false);
        m_late.setSingleShot(true);
        QObject::connect(&m_late, &QTimer::timeout, &m_dialog, [this] { showCount(); });
    }

    static bool runsOver(QWidget *window)
    {
        return window
            && window->findChild<QProgressDialog *>(
                QLatin1String(PROGRESS_NAME), Qt::FindDirectChildrenOnly);
    }

    QProgressDialog &dialog() { return m_dialog; }

    // The port whose bytes began the transfer, after waiting on several.
    void setPortName(const QString &portName)
    {
        m_portName = portName;
        m_dialog.setLabelText(progressText(m_portName, true));
    }

    // The transfer's count has changed; expected is -1 until the header has said how many
    // points come.
    void changed(int received, int expected)
    {
        m_received = received;
        m_expected = expected;
        if (!m_sinceShown.isValid() || m_sinceShown.elapsed() >= SHOW_PERIOD.count())
            showCount();
        else if (!m_late.isActive())
            m_late.start(std::max<qint64>(LATE_PERIOD.count() - m_sinceShown.elapsed(), 0));
    }

private:
    void showCount()
    {
        m_late.stop();
        m_sinceShown.start();
        if (m_expected >= 0 && m_bar->expected() < 0)
            m_dialog.setLabelText(progressText(m_portName, true));
        m_bar->showCount(m_received, m_expected);
    }

    QString m_portName;
    QProgressDialog m_dialog;
    ReceiveBar *m_bar = nullptr;
    QElapsedTimer m_sinceShown;
    QTimer m_late;
    int m_received = 0;
    int m_expected = -1;
};

// What an ended transfer leaves in track: all of it, the complete points if the user keeps them,
// or nothing, the message shown.
ReceiveResult takeReceived(QWidget *window, const TrackTransfer &transfer, TrackRecord &track,
    OpenFailureMessage openFailureMessage = OpenFailureMessage::Show)
{
    ReceiveResult result;
    const QString message = windowEndMessage(transfer.end());
    if (transfer.outcome() == TrackTransfer::Outcome::OpenFailed) {
        result.openFailed = true;
        result.openError = transfer.end().openError;
        result.openFailure = message;
        if (openFailureMessage == OpenFailureMessage::Show)
            showMessage(window, message);
    } else if (transfer.outcome() == TrackTransfer::Outcome::Completed) {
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
    const std::function<void(const QString &)> &printLine, std::chrono::milliseconds stallTimeout,
    OpenFailureMessage openFailureMessage)
{
    if (ReceiveProgress::runsOver(window))
        return {};
    TrackTransfer transfer(portName, track);
    transfer.setStallTimeout(stallTimeout);
    if (printLine) {
        QObject::connect(&transfer, &TrackTransfer::opened,
            [&printLine] { printLine(QStringLiteral("**** Data recieve ****")); });
        QObject::connect(&transfer, &TrackTransfer::countReceived,
            [&printLine](int count) { printLine(printedInteger(count)); });
    }
    // The waiting window comes only once the port is open: a refusal's message stands alone, with
    // no window of waiting for nothing over it.
    if (!transfer.start())
        return takeReceived(window, transfer, track, openFailureMessage);

    ReceiveProgress progress(
        window, transfer.portName(), skippedPortsText(transfer.skippedPorts()));
    QProgressDialog &dialog = progress.dialog();
    setUpDialogWindow(&dialog);
    QObject::connect(&transfer, &TrackTransfer::progressChanged, &dialog,
        [&](int received, int expected) { progress.changed(received, expected); });
    QObject::connect(&transfer, &TrackTransfer::portChosen, &dialog,
        [&progress](const QString &port) { progress.setPortName(port); });
    QObject::connect(&dialog, &QProgressDialog::canceled, &transfer, &TrackTransfer::cancel);
    QObject::connect(&transfer, &TrackTransfer::finished, &dialog, [&dialog] { dialog.done(0); });

    dialog.exec();
    // The dialog closed by other means (window closing) ends the transfer too.
    transfer.cancel();
    dialog.hide();
    return takeReceived(window, transfer, track);
}
