/*
 * Answers modal windows from a timer, which keeps firing inside the event loop such a window runs
 * while the call that opened it is blocked. The test therefore registers its steps and actions
 * before making that call. On each tick look picks the active modal window and queues answer for
 * it; answer tries the next step, then the standing actions, then the handling of message and
 * progress boxes. What it met is kept in the lists that the test reads afterwards.
 */
#include "modaluser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QProgressDialog>

namespace {

QString describe(QWidget *modal)
{
    auto *box = qobject_cast<QMessageBox *>(modal);
    return modal->objectName() + (box ? QStringLiteral(": ") + box->text() : QString());
}

} // namespace

ModalUser::ModalUser(std::chrono::milliseconds patience)
    : m_patience(patience == std::chrono::milliseconds::max()
            ? QDeadlineTimer(QDeadlineTimer::Forever)
            : QDeadlineTimer(patience))
{
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &ModalUser::look);
    m_timer.start();
}

void ModalUser::expect(const QString &objectName, Action action)
{
    m_steps.append({ objectName, std::move(action) });
}

void ModalUser::whenever(const QString &objectName, Action action)
{
    m_whenever.insert(objectName, std::move(action));
}

void ModalUser::watch(const QString &objectName, Action look)
{
    m_watchers.insert(objectName, std::move(look));
}

void ModalUser::clear()
{
    m_messages.clear();
    m_unexpected.clear();
}

void ModalUser::look()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal) {
        // Forgotten, so that the next window, even the same one shown again, gets its full wait
        // for the keyboard.
        m_seen = nullptr;
        return;
    }
    if (const auto watcher = m_watchers.constFind(modal->objectName());
        watcher != m_watchers.cend())
        (*watcher)(modal);
    // The watchers above have already run, so they go on reading a window whose answer is still
    // under way.
    if (m_answering.contains(modal))
        return;
    if (modal != m_seen) {
        m_seen = modal;
        m_since.start();
    }
    if (QApplication::activeWindow() != modal && m_since.elapsed() < KEYBOARD_WAIT_MS)
        return;
    // Answered outside the timer's slot: an answer that waits runs a loop of events in which the
    // timer, still in its slot, would not fire again, and other windows would go unanswered.
    const QPointer<QWidget> answering(modal);
    // Noted before the call is queued, so that a tick in between does not queue a second answer.
    m_answering.append(answering);
    QMetaObject::invokeMethod(
        this,
        [this, answering] {
            // The window may have been closed or destroyed since the tick; the QPointer is null in
            // the latter case.
            if (answering && answering->isVisible())
                answer(answering);
            m_answering.removeAll(answering);
            m_answering.removeAll(nullptr);
        },
        Qt::QueuedConnection);
}

void ModalUser::answer(QWidget *modal)
{
    auto *box = qobject_cast<QMessageBox *>(modal);
    if (m_patience.hasExpired()) {
        m_gaveUp = true;
        if (box)
            m_messages.append(box->text());
        reject(modal);
        return;
    }
    if (!m_steps.isEmpty() && m_steps.first().objectName == modal->objectName()) {
        // Taken off the list before it runs: an action that waits lets other windows be answered
        // meanwhile, and these must find the next step, not this one again.
        const Step step = m_steps.takeFirst();
        step.action(modal);
        return;
    }
    if (const auto action = m_whenever.constFind(modal->objectName());
        action != m_whenever.cend()) {
        (*action)(modal);
        return;
    }
    if (box) {
        answerMessage(box);
        return;
    }
    // Left up and not noted; later ticks come back to it until it closes by itself.
    if (qobject_cast<QProgressDialog *>(modal))
        return;
    m_unexpected.append(describe(modal));
    reject(modal);
}

void ModalUser::answerMessage(QMessageBox *box)
{
    m_messages.append(box->text());
    if (m_onMessage)
        m_onMessage();
    const QList<QAbstractButton *> buttons = box->buttons();
    // A sole button is the default, but one with the told caption wins. With several buttons and
    // no match, chosen stays null and the box is rejected below.
    QAbstractButton *chosen = buttons.size() == 1 ? buttons.first() : nullptr;
    for (QAbstractButton *button : buttons) {
        if (!m_caption.isEmpty() && button->text() == m_caption)
            chosen = button;
    }
    if (chosen) {
        chosen->click();
        return;
    }
    m_unexpected.append(describe(box));
    box->reject();
}

void ModalUser::reject(QWidget *modal)
{
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    else
        modal->close();
}
