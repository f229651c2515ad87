#pragma once

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>

class QMessageBox;
class QWidget;

// Plays the user at the program's modal windows while a test drives it. Every few milliseconds
// it looks at the modal window that is up: the watchers of its name read what it shows, at every
// look. Once the window has the keyboard (the window system activates a window a moment after it
// is shown, later still on a loaded machine), or after a few seconds without, it is answered:
// - by the next expected step when it bears that step's name; steps are taken in order, each once;
// - otherwise by what is to be done whenever a window of its name is up, at each look while it is;
// - otherwise, a message box: its text is recorded and it is closed with the button captioned as
//   told, or with its only button; a box with neither is left by Escape and noted as unexpected;
// - a progress window (the receive's waiting, the spooler's note) is waited through;
// - any other window is noted as unexpected and rejected, so that the call that opened it returns.
// A window whose answer is still running (an action that waits, say) is not answered again, and
// the windows that come meanwhile are answered as ever.
// Once the patience given is spent, every window that comes is rejected and gaveUp() says so: a
// window that never goes fails the test instead of holding it up.
class ModalUser : public QObject
{
public:
    using Action = std::function<void(QWidget *)>;

    explicit ModalUser(std::chrono::milliseconds patience = std::chrono::milliseconds::max());

    // objectName empty: a window without a name, as Qt's own questions are.
    void expect(const QString &objectName, Action action);
    void whenever(const QString &objectName, Action action);
    void watch(const QString &objectName, Action look);
    void answerMessagesWith(const QString &caption) { m_caption = caption; }
    // Called while each message is up, before it is closed.
    void setOnMessage(std::function<void()> check) { m_onMessage = std::move(check); }

    // The texts of the message boxes it closed, oldest first.
    QStringList messages() const { return m_messages; }
    // Windows it could not answer as told: by name and, for a message box, its text.
    QStringList unexpected() const { return m_unexpected; }
    bool allAnswered() const { return m_steps.isEmpty(); }
    bool gaveUp() const { return m_gaveUp; }
    // Forgets the messages and the unexpected windows seen so far.
    void clear();

private:
    struct Step
    {
        QString objectName;
        Action action;
    };

    void look();
    void answer(QWidget *modal);
    void answerMessage(QMessageBox *box);
    void reject(QWidget *modal);

    static constexpr int KEYBOARD_WAIT_MS = 3000;
    QTimer m_timer;
    QDeadlineTimer m_patience;
    QList<Step> m_steps;
    QHash<QString, Action> m_whenever;
    QHash<QString, Action> m_watchers;
    QString m_caption;
    std::function<void()> m_onMessage;
    QPointer<QWidget> m_seen;
    QElapsedTimer m_since;
    QList<QPointer<QWidget>> m_answering;
    QStringList m_messages;
    QStringList m_unexpected;
    bool m_gaveUp = false;
};
