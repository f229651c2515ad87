#pragma once

#include <QApplication>
#include <QMessageBox>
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
            if (!box)
                return;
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
    QTimer m_timer;
    QStringList m_texts;
    std::function<void()> m_onMessage;
};
