/*
 * Builds the JSON array of ports, one object for each entry and in the order given. Holders and
 * the lock's owner share the shape made by processJson, and textOrNull turns empty text into null
 * so that a script need not test for both.
 */
#include "portjson.h"

#include <QJsonObject>

namespace {

QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

const char *kindName(SerialPortEntry::Kind kind)
{
    switch (kind) {
    case SerialPortEntry::Kind::UsbAdapter:
        return "usbAdapter";
    case SerialPortEntry::Kind::UsbModem:
        return "usbModem";
    case SerialPortEntry::Kind::BuiltIn:
        return "builtIn";
    case SerialPortEntry::Kind::Other:
        break;
    }
    return "other";
}

QJsonValue processJson(qint64 pid, const QString &program)
{
    // A pid of zero or less counts as unknown and becomes null, the value of a default QJsonValue.
    // A double holds whole numbers exactly up to 2^53, so a pid in that range loses nothing.
    return QJsonObject { { QStringLiteral("pid"),
                             pid > 0 ? QJsonValue(double(pid)) : QJsonValue() },
        { QStringLiteral("program"), textOrNull(program) } };
}

} // namespace

QJsonArray portListJson(const QList<SerialPortEntry> &ports)
{
    QJsonArray list;
    for (const SerialPortEntry &port : ports) {
        QJsonArray holders;
        for (const DeviceHolder &holder : port.holders)
            holders.append(processJson(holder.pid, holder.program));
        // Stays null unless a lock is held; an empty list of holders, by contrast, is written as
        // an empty array.
        QJsonValue lock;
        if (port.lock.held) {
            // The owner has the same pid and program as a holder, with the lock file added.
            QJsonObject owner = processJson(port.lock.pid, port.lock.program).toObject();
            owner.insert(QStringLiteral("file"), textOrNull(port.lock.lockFile));
            lock = owner;
        }
        // Device and description are passed as they are, so an empty one would show as "" and not
        // as null.
        list.append(QJsonObject { { QStringLiteral("device"), port.device },
            { QStringLiteral("held"), port.isHeld() },
            { QStringLiteral("byId"), textOrNull(port.byIdLink) },
            { QStringLiteral("kind"), QLatin1String(kindName(port.kind)) },
            { QStringLiteral("manufacturer"), textOrNull(port.manufacturer) },
            { QStringLiteral("product"), textOrNull(port.product) },
            { QStringLiteral("serialNumber"), textOrNull(port.serialNumber) },
            { QStringLiteral("usbId"), textOrNull(port.usbId) },
            { QStringLiteral("description"), port.description() },
            { QStringLiteral("holders"), holders }, { QStringLiteral("lock"), lock } });
    }
    return list;
}
