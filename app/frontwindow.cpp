/*
 * Moves activation to a watched window on Show and back to its parent's window on Hide, through an
 * event filter the window itself owns.
 */
#include "frontwindow.h"

#include <QEvent>
#include <QWidget>

namespace {

class KeyboardOnShow : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show) {
            // Before the window system has mapped the window, the request waits for the map.
            window->activateWindow();
        } else if (event->type() == QEvent::Hide) {
            QWidget *below = window->parentWidget() ? window->parentWidget()->window() : nullptr;
            if (below && below->isVisible())
                below->activateWindow();
        }
        // False lets the event go on, so the window still does its own show and hide work.
        return false;
    }
};

} // namespace

void comeToFront(QWidget *window)
{
    window->setWindowRole(window->objectName());
    window->installEventFilter(new KeyboardOnShow(window));
}
