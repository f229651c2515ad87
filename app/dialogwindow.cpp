/*
 * Gives a dialog its window role and a filter, its child and so deleted with it, that on hiding
 * activates the parent's window if that is still visible.
 */
#include "dialogwindow.h"

#include <QEvent>
#include <QWidget>

namespace {

class KeyboardBackOnHide : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide) {
            const auto *dialog = static_cast<QWidget *>(watched);
            QWidget *below = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
            if (below && below->isVisible())
                below->activateWindow();
        }
        // The hide event is merely watched and still reaches the dialog.
        return false;
    }
};

} // namespace

void setUpDialogWindow(QWidget *dialog)
{
    dialog->setWindowRole(dialog->objectName());
    dialog->installEventFilter(new KeyboardBackOnHide(dialog));
}
