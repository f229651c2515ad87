#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

// Answers the program's message boxes while a test drives the window: every message box that
// comes up is recorded and closed with its OK button.
class ModalWatcher : public QObject
{
public:
    explicit ModalWatcher(QObject *parent = nullptr)
        : QObject(parent)
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) {
                m_seen = nullptr;
                return;
            }
            // The window system activates a box a moment after it is shown (later still on a
            // loaded machine): it is answered once it has the keyboard, or after a while without.
            if (box != m_seen) {
                m_seen = box;
                m_since.start();
            }
            if (QApplication::activeWindow() != box && m_since.elapsed() < ACTIVATION_WAIT_MS)
                return;
            m_seen = nullptr;
            m_texts.append(box->text());
            if (m_onMessage)
                m_onMessage();
            box->accept();
        });
        m_timer.start();
    }

    QStringList texts() const { return m_texts; }
    // Called while each message is up, before it is closed.
    void setOnMessage(std::function<void()> check) { m_onMessage = std::move(check); }
    void clear() { m_texts.clear(); }

private:
    static constexpr int ACTIVATION_WAIT_MS = 3000;
    QTimer m_timer;
    QPointer<QMessageBox> m_seen;
    QElapsedTimer m_since;
    QStringList m_texts;
    std::function<void()> m_onMessage;
};
