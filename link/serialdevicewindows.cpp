#include "serialdevice.h"

#include <QRegularExpression>

namespace {

// The prefix that reaches a device by its name in the system's namespace, which COM10 and above
// need when a program opens them itself.
const QString DEVICE_NAMESPACE = QStringLiteral("\\\\.\\");

} // namespace

// Without device files the platform's own names (COM1) are the devices.
bool isSerialDevice(const QString &path, SerialDeviceRule)
{
    return !path.isEmpty();
}

QString serialDevicePath(const QString &device)
{
    const QString name
        = device.startsWith(DEVICE_NAMESPACE) ? device.mid(DEVICE_NAMESPACE.size()) : device;
    // The system's names are case-blind; the port list and the module spell them COM3.
    static const QRegularExpression COM_PORT(
        QStringLiteral("^com[0-9]+$"), QRegularExpression::CaseInsensitiveOption);
    return COM_PORT.match(name).hasMatch() ? name.toUpper() : name;
}

// The module adds the namespace to a name that begins with COM (in capitals), so that COM10 and
// above are reached as COM1 is.
QString serialPortName(const QString &device)
{
    return serialDevicePath(device);
}
