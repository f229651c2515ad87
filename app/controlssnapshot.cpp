/*
 * Records the state of the named widgets below a container and puts it back on request. take()
 * starts a new record each time, while restore() only reads it, so one record can be restored
 * repeatedly.
 */
#include "controlssnapshot.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

void ControlsSnapshot::take(QWidget *container)
{
    m_controls.clear();
    // Parents come before their children, so that restoring shows a frame before what lies in it.
    for (QWidget *widget : container->findChildren<QWidget *>()) {
        const QString name = widget->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        // isHidden() reports the widget's own flag, so a control inside a hidden frame is not
        // recorded as hidden itself.
        Control control { widget, widget->isHidden(), widget->isEnabled(), widget->geometry(), {},
            false };
        if (const auto *box = qobject_cast<const QLineEdit *>(widget))
            control.text = box->text();
        else if (const auto *text = qobject_cast<const QPlainTextEdit *>(widget))
            control.text = text->toPlainText();
        else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            control.checked = button->isChecked();
        m_controls.append(control);
    }
}

void ControlsSnapshot::restore() const
{
    for (const Control &control : m_controls) {
        QWidget *widget = control.widget;
        // The guarded pointer turns null when its widget is destroyed after take(); such an entry
        // is skipped.
        if (!widget)
            continue;
        if (auto *box = qobject_cast<QLineEdit *>(widget)) {
            box->setText(control.text);
            // setText() leaves the cursor at the end, which would scroll a long text to its tail.
            box->setCursorPosition(0);
        } else if (auto *text = qobject_cast<QPlainTextEdit *>(widget)) {
            // Setting the same text again would still reset the cursor and the undo history.
            if (text->toPlainText() != control.text)
                text->setPlainText(control.text);
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            if (button->isCheckable())
                button->setChecked(control.checked);
        }
        widget->setGeometry(control.geometry);
        widget->setEnabled(control.enabled);
        widget->setHidden(control.hidden);
    }
}
