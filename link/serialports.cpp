/*
 * Puts a port entry into words for a person: what the device is, and who has it. Both texts are
 * built from fields the platform's listing has filled in, and go through visibleText last, once
 * the strings of devices and processes are in them.
 */
#include "serialports.h"

#include "visibletext.h"

#include <QStringList>

bool isAutoPort(const QString &port)
{
    return port == QLatin1String("auto");
}

QString SerialPortEntry::description() const
{
    QString name = product;
    // The maker's name is put in front only where the product does not hold it already, in either
    // case of letters: "FTDI" and "FT232R USB UART" are joined, "FTDI" and "ftdi cable" give the
    // product alone.
    if (!manufacturer.isEmpty() && !product.contains(manufacturer, Qt::CaseInsensitive))
        name = product.isEmpty() ? manufacturer : manufacturer + QLatin1Char(' ') + product;
    if (name.isEmpty()) {
        switch (kind) {
        case Kind::UsbAdapter:
            name = QStringLiteral("USB シリアル変換器");
            break;
        case Kind::UsbModem:
            name = QStringLiteral("USB 通信機器（CDC-ACM）");
            break;
        case Kind::BuiltIn:
            name = QStringLiteral("内蔵シリアルポート");
            break;
        case Kind::Other:
            name = QStringLiteral("シリアルポート");
            break;
        }
    }
    QStringList details;
    if (!serialNumber.isEmpty())
        details.append(QStringLiteral("シリアル番号 %1").arg(serialNumber));
    if (!usbId.isEmpty())
        details.append(QStringLiteral("USB %1").arg(usbId));
    // The device's words are its maker's: shown, never obeyed.
    if (details.isEmpty())
        return visibleText(name);
    return visibleText(QStringLiteral("%1（%2）").arg(name, details.join(QStringLiteral("、"))));
}

// A port known as taken only by openRefused gives an empty text while isHeld() is true, so empty
// does not mean free.
QString SerialPortEntry::heldText() const
{
    QStringList phrases;
    QStringList names;
    bool lockerHolds = false;
    for (const DeviceHolder &holder : holders) {
        names.append(
            QStringLiteral("「%1」（プロセス番号 %2）").arg(holder.program).arg(holder.pid));
        lockerHolds = lockerHolds || holder.pid == lock.pid;
    }
    if (!names.isEmpty())
        phrases.append(names.join(QStringLiteral("、")) + QStringLiteral("が開いています"));
    // A process that both has the device open and owns its lock is told once: with holder 1234 and
    // lock.pid 1234, only the phrase for the open remains.
    if (lock.held && !lockerHolds) {
        if (lock.pid > 0 && !lock.program.isEmpty())
            phrases.append(QStringLiteral("「%1」（プロセス番号 %2）がロックしています")
                               .arg(lock.program)
                               .arg(lock.pid));
        else if (lock.pid > 0)
            phrases.append(QStringLiteral("プロセス番号 %1 がロックしています").arg(lock.pid));
        else
            phrases.append(QStringLiteral("ロックファイル %1 があります").arg(lock.lockFile));
    }
    // A process names itself as it likes.
    return visibleText(phrases.join(QStringLiteral("。")));
}
