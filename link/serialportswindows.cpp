#include "serialports.h"

#include "serialdevice.h"

#include <QSerialPortInfo>

#include <algorithm>

#include <windows.h>

namespace {

// The number of COM3; a name of another form sorts after the numbered ones.
qulonglong portNumber(const QString &name)
{
    bool ok = false;
    const qulonglong number
        = name.startsWith(QLatin1String("COM")) ? name.mid(3).toULongLong(&ok) : 0;
    return ok ? number : ~0ULL;
}

// Whether another program has the port: the system keeps a port to the one program that opened
// it and refuses any other open. The port is closed again at once; opening it sets nothing on the
// line and raises no modem line.
bool openRefused(const QString &device)
{
    const std::wstring name = (QStringLiteral("\\\\.\\") + device).toStdWString();
    const HANDLE port = ::CreateFileW(
        name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
    }
    ::CloseHandle(port);
    return false;
}

} // namespace

QList<SerialPortEntry> serialPorts()
{
    QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    std::stable_sort(
        infos.begin(), infos.end(), [](const QSerialPortInfo &a, const QSerialPortInfo &b) {
            return portNumber(a.portName()) < portNumber(b.portName());
        });
    QList<SerialPortEntry> ports;
    for (const QSerialPortInfo &info : std::as_const(infos)) {
        SerialPortEntry entry;
        entry.device = serialDevicePath(info.portName());
        entry.manufacturer = info.manufacturer();
        entry.product = info.description();
        entry.serialNumber = info.serialNumber();
        if (info.hasVendorIdentifier() && info.hasProductIdentifier())
            entry.usbId = QStringLiteral("%1:%2")
                              .arg(info.vendorIdentifier(), 4, 16, QLatin1Char('0'))
                              .arg(info.productIdentifier(), 4, 16, QLatin1Char('0'));
        entry.openRefused = openRefused(entry.device);
        ports.append(entry);
    }
    return ports;
}
