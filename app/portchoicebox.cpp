/*
 * Turns the serial ports into rows of a choice box, and the row chosen back into its device.
 */
#include "portchoicebox.h"

#include "choicebox.h"
#include "visibletext.h"

#include <QListWidgetItem>

namespace {

QListWidgetItem *portItem(const SerialPortEntry &port)
{
    QString text = QStringLiteral("%1　%2").arg(visiblePath(port.device), port.description());
    if (port.isHeld())
        text += QStringLiteral("　使用中: %1").arg(port.heldText());
    auto *item = new QListWidgetItem(text);
    // The row's text shows the path as visiblePath gives it; the data keeps the device itself.
    item->setData(Qt::UserRole, port.device);
    if (port.isHeld())
        item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
    return item;
}

} // namespace

QString choosePort(QWidget *parent, const QString &why, const QList<SerialPortEntry> &ports,
    std::chrono::milliseconds returnAfter)
{
    // One item for each port, in the same order: the row that comes back indexes ports directly,
    // so leaving out or sorting items here would return another device.
    QList<QListWidgetItem *> items;
    for (const SerialPortEntry &port : ports)
        items.append(portItem(port));
    const int row = chooseFromList(parent,
        { "portChoice", "portChoiceText", "portList", "portChoiceReceive", "portChoiceCancel" },
        why
            + QStringLiteral("\n\nつながっているシリアルポートを選ぶと、"
                             "そこから受信します。"),
        items, QStringLiteral("受信"), returnAfter);
    return row < 0 ? QString() : ports[row].device;
}
