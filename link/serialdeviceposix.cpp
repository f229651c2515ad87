#include "serialdevice.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// The port type the serial core reports for a character device, read from sysfs by the device's
// numbers (so a device bound over another name is seen for what it is); 0, unknown, where the
// device has none (a pseudo-terminal, a USB modem) or the table cannot be read.
int reportedPortType(dev_t device)
{
    QFile type(QStringLiteral("/sys/dev/char/%1:%2/type").arg(major(device)).arg(minor(device)));
    if (!type.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const int value = type.readAll().trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

bool isSerialDevice(const QString &path, SerialDeviceRule rule)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISCHR(info.st_mode))
        return false;
    return rule == SerialDeviceRule::CharacterDevice || reportedPortType(info.st_rdev) != 0;
}

QString serialDevicePath(const QString &device)
{
    return device.contains(QLatin1Char('/')) ? device : QStringLiteral("/dev/") + device;
}

// The module locks the name it is given; other programs lock the device a link leads to.
QString serialPortName(const QString &device)
{
    const QString canonical = QFileInfo(serialDevicePath(device)).canonicalFilePath();
    return canonical.isEmpty() ? device : canonical;
}
