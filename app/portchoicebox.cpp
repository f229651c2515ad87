#include "portchoicebox.h"

#include "dialogwindow.h"
#include "enterkey.h"
#include "visibletext.h"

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

QListWidgetItem *portItem(const SerialPortEntry &port)
{
    QString text = QStringLiteral("%1　%2").arg(visiblePath(port.device), port.description());
    if (port.isHeld())
        text += QStringLiteral("　使用中: %1").arg(port.heldText());
    auto *item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, port.device);
    if (port.isHeld())
        item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
    return item;
}

bool isReturn(const QEvent *event)
{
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
        if (watched == m_box && event->type() == QEvent::Show && !m_shown.isValid()) {
            m_shown.start();
            QTimer::singleShot(m_moment, this, [this] { m_box->setProperty("takesReturn", true); });
        }
        if (!isReturn(event))
            return false;
        // By the clock, not by the timer: a key that comes after the moment is taken even when
        // the timer's turn comes after it.
        const bool taken = m_shown.isValid() && m_shown.elapsed() >= m_moment.count();
        return static_cast<QKeyEvent *>(event)->isAutoRepeat() || !taken;
    }

private:
    QDialog *m_box;
    std::chrono::milliseconds m_moment;
    QElapsedTimer m_shown;
};

} // namespace

QString choosePort(QWidget *parent, const QString &why, const QList<SerialPortEntry> &ports,
    std::chrono::milliseconds returnAfter)
{
    QDialog box(parent);
    box.setObjectName(QStringLiteral("portChoice"));
    box.setWindowTitle(QStringLiteral("ＱＥＬＶＯ"));
    auto *layout = new QVBoxLayout(&box);
    auto *text = new QLabel(why
            + QStringLiteral("\n\nつながっているシリアルポートを選ぶと、"
                             "そこから受信します。"),
        &box);
    text->setObjectName(QStringLiteral("portChoiceText"));
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *list = new QListWidget(&box);
    list->setObjectName(QStringLiteral("portList"));
    for (const SerialPortEntry &port : ports)
        list->addItem(portItem(port));
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(&box);
    QPushButton *receive = buttons->addButton(QStringLiteral("受信"), QDialogButtonBox::AcceptRole);
    receive->setObjectName(QStringLiteral("portChoiceReceive"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("中止"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("portChoiceCancel"));
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);

    const auto chosen = [list] {
        const QListWidgetItem *item = list->currentItem();
        return item && (item->flags() & Qt::ItemIsEnabled) && item->isSelected();
    };
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->flags() & Qt::ItemIsEnabled) {
            list->setCurrentRow(row);
            break;
        }
    }
    const auto follow = [&] { receive->setEnabled(chosen()); };
    QObject::connect(list, &QListWidget::itemSelectionChanged, &box, follow);
    follow();
    receive->setDefault(true);
    clickOnEnter(list, receive, chosen);
    // After clickOnEnter: the filter installed last sees the key first.
    auto *guard = new ReturnGuard(&box, returnAfter);
    for (QWidget *control : { static_cast<QWidget *>(list), static_cast<QWidget *>(receive),
             static_cast<QWidget *>(cancel) })
        guard->guard(control);
    QObject::connect(list, &QListWidget::itemDoubleClicked, receive, &QAbstractButton::click);
    list->setFocus();
    box.setMinimumWidth(560);
    setUpDialogWindow(&box);
    if (box.exec() != QDialog::Accepted || !chosen())
        return {};
    return list->currentItem()->data(Qt::UserRole).toString();
}
