#pragma once

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <functional>

// Answers the modal dialogs of a call under test, in the order expected: each step names the
// dialog (its objectName) and what to do with it. The program's message boxes are recorded and
// closed with OK; any other dialog is recorded and rejected, so the call always returns.
class DialogDriver : public QObject
{
public:
    using Action = std::function<void(QWidget *)>;

    DialogDriver()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &DialogDriver::poll);
        m_timer.start();
    }

    void expect(const QString &objectName, Action action)
    {
        m_steps.append({ objectName, std::move(action) });
    }

    bool allAnswered() const { return m_steps.isEmpty(); }
    // Dialogs that came up unexpected, by name and, for a message box, its text.
    QStringList unexpected() const { return m_unexpected; }
    // Texts of the program's message boxes ("qelvoMessage"), which are closed with OK.
    QStringList messages() const { return m_messages; }

private:
    struct Step
    {
        QString objectName;
        Action action;
    };

    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || m_busy)
            return;
        m_busy = true;
        if (!m_steps.isEmpty() && modal->objectName() == m_steps.first().objectName) {
            const Step step = m_steps.takeFirst();
            step.action(modal);
        } else if (modal->objectName() == QLatin1String("qelvoMessage")) {
            m_messages.append(static_cast<QMessageBox *>(modal)->text());
            static_cast<QDialog *>(modal)->accept();
        } else {
            m_unexpected.append(describe(modal));
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
        }
        m_busy = false;
    }

    static QString describe(QWidget *modal)
    {
        auto *box = qobject_cast<QMessageBox *>(modal);
        return modal->objectName() + (box ? QStringLiteral(": ") + box->text() : QString());
    }

    QTimer m_timer;
    QList<Step> m_steps;
    QStringList m_unexpected;
    QStringList m_messages;
    bool m_busy = false;
};
