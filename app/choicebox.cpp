/*
 * Builds and runs a modal box with a text, a list and two buttons, and turns its outcome into a
 * row number or -1. A single test, whether the current row is both enabled and selected, governs
 * the accept button, the Enter key and the final result. When a delay is given, an event filter on
 * the box, the list and both buttons swallows Return until that time has passed. The widgets are
 * children of a box on the stack, so they go when the call returns.
 */
#include "choicebox.h"

#include "dialogwindow.h"
#include "enterkey.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

bool isReturn(const QEvent *event)
{
    // The cast below needs a key event, so other types leave here. Releases count too, so that
    // both halves of a swallowed keystroke are held back.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Holds back Return in the box and its controls until the box has been shown for a moment, and
// a repeated Return always.
class ReturnGuard : public QObject
{
public:
    ReturnGuard(QDialog *box, std::chrono::milliseconds moment)
        : QObject(box)
        , m_box(box)
        , m_moment(moment)
    {
        box->installEventFilter(this);
        m_box->setProperty("takesReturn", false);
    }

    void guard(QWidget *control) { control->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the first Show starts the clock; hiding and showing the box again does not restart
        // the wait.
        if (watched == m_box && event->type() == QEvent::Show && !m_shown.isValid()) {
            m_shown.start();
            QTimer::singleShot(m_moment, this, [this] { m_box->setProperty("takesReturn", true); });
        }
        if (!isReturn(event))
            return false;
        // By the clock, not by the timer: a key that comes after the moment is taken even when
        // the timer's turn comes after it.
        const bool taken = m_shown.isValid() && m_shown.elapsed() >= m_moment.count();
        // True stops the event here. With a moment of 500 ms, a Return at 300 ms is swallowed and
        // one at 500 ms passes, but an auto-repeat is swallowed even at 900 ms.
        return static_cast<QKeyEvent *>(event)->isAutoRepeat() || !taken;
    }

private:
    QDialog *m_box;
    std::chrono::milliseconds m_moment;
    QElapsedTimer m_shown;
};

} // namespace

int chooseFromList(QWidget *parent, const ChoiceBoxNames &names, const QString &text,
    const QList<QListWidgetItem *> &items, const QString &acceptCaption,
    std::optional<std::chrono::milliseconds> returnAfter)
{
    QDialog box(parent);
    box.setObjectName(QLatin1String(names.box));
    box.setWindowTitle(QStringLiteral("ＱＥＬＶＯ"));
    auto *layout = new QVBoxLayout(&box);
    auto *label = new QLabel(text, &box);
    label->setObjectName(QLatin1String(names.text));
    label->setWordWrap(true);
    layout->addWidget(label);
    auto *list = new QListWidget(&box);
    list->setObjectName(QLatin1String(names.list));
    // The list takes ownership of the items and deletes them with the box, so the caller must not
    // use its pointers afterwards.
    for (QListWidgetItem *item : items)
        list->addItem(item);
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(&box);
    QPushButton *accept = buttons->addButton(acceptCaption, QDialogButtonBox::AcceptRole);
    accept->setObjectName(QLatin1String(names.accept));
    QPushButton *cancel = buttons->addButton(QStringLiteral("中止"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QLatin1String(names.cancel));
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);

    const auto chosen = [list] {
        const QListWidgetItem *item = list->currentItem();
        return item && (item->flags() & Qt::ItemIsEnabled) && item->isSelected();
    };
    // Rows are tried from the top: with rows 0 and 1 disabled, row 2 becomes current. With none
    // enabled, no row is chosen here.
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->flags() & Qt::ItemIsEnabled) {
            list->setCurrentRow(row);
            break;
        }
    }
    const auto follow = [&] { accept->setEnabled(chosen()); };
    QObject::connect(list, &QListWidget::itemSelectionChanged, &box, follow);
    // Run once by hand, because the row above was selected before the signal was connected.
    follow();
    accept->setDefault(true);
    clickOnEnter(list, accept, chosen);
    if (returnAfter) {
        // After clickOnEnter: the filter installed last sees the key first.
        auto *guard = new ReturnGuard(&box, *returnAfter);
        for (QWidget *control : { static_cast<QWidget *>(list), static_cast<QWidget *>(accept),
                 static_cast<QWidget *>(cancel) })
            guard->guard(control);
    }
    QObject::connect(list, &QListWidget::itemDoubleClicked, accept, &QAbstractButton::click);
    list->setFocus();
    box.setMinimumWidth(560);
    setUpDialogWindow(&box);
    // The choice is tested again after the box closes, so an accepted box without a valid row also
    // gives -1.
    if (box.exec() != QDialog::Accepted || !chosen())
        return -1;
    return list->currentRow();
}
