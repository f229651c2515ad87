/*
 * Filters a source widget's key presses and turns a plain Enter into a click on a button, asking
 * the callback at each such press.
 */
#include "enterkey.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>

namespace {

class EnterClicks : public QObject
{
public:
    EnterClicks(QWidget *source, QAbstractButton *target, std::function<bool()> allowed)
        : QObject(source)
        , m_target(target)
        , m_allowed(std::move(allowed))
    { }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad's Enter carries KeypadModifier, so that flag is ignored; Shift+Enter, say,
        // stays with source.
        if (key->modifiers() & ~Qt::KeypadModifier
            || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || !m_allowed())
            return false;
        m_target->click();
        return true;
    }

private:
    QAbstractButton *m_target;
    std::function<bool()> m_allowed;
};

} // namespace

void clickOnEnter(QWidget *source, QAbstractButton *target, std::function<bool()> allowed)
{
    // The filter belongs to source, but target is a bare pointer and must outlive its use here.
    source->installEventFilter(new EnterClicks(source, target, std::move(allowed)));
}
