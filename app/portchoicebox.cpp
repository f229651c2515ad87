/*
 * Builds a modal list of serial ports and returns the device of the row accepted. portItem turns
 * each port into a row; the chosen test on the current row drives the receive button, the Enter
 * key and the final result, so that a row which cannot be used never yields a device.
 */
#include "portchoicebox.h"

#include "dialogwindow.h"
#include "enterkey.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QListWidgetItem *portItem(const SerialPortEntry &port)
{
    QString text = QStringLiteral("%1　%2").arg(port.device, port.description());
    if (port.isHeld())
        text += QStringLiteral("　使用中: %1").arg(port.heldText());
    auto *item = new QListWidgetItem(text);
    // The row's text mixes device, description and holder, so the bare device is kept apart for
    // choosePort to return.
    item->setData(Qt::UserRole, port.device);
    if (port.isHeld())
        item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
    return item;
}

} // namespace

QString choosePort(QWidget *parent, const QString &why, const QList<SerialPortEntry> &ports)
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

    // Being current is not enough: a row can be deselected and still stay the current one.
    const auto chosen = [list] {
        const QListWidgetItem *item = list->currentItem();
        return item && (item->flags() & Qt::ItemIsEnabled) && item->isSelected();
    };
    // Rows of held ports are passed over; when every port is held, or the list is empty, no row is
    // set here.
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->flags() & Qt::ItemIsEnabled) {
            list->setCurrentRow(row);
            break;
        }
    }
    const auto follow = [&] { receive->setEnabled(chosen()); };
    QObject::connect(list, &QListWidget::itemSelectionChanged, &box, follow);
    // The first row was set before the connection, so the button's state has to be worked out once
    // by hand.
    follow();
    receive->setDefault(true);
    clickOnEnter(list, receive, chosen);
    QObject::connect(list, &QListWidget::itemDoubleClicked, receive, &QAbstractButton::click);
    list->setFocus();
    box.setMinimumWidth(560);
    setUpDialogWindow(&box);
    // Tested again after exec(), so currentItem() below is never null.
    if (box.exec() != QDialog::Accepted || !chosen())
        return {};
    return list->currentItem()->data(Qt::UserRole).toString();
}
