/*
 * Finds the serial devices under /dev by a table of name prefixes and gathers what the system
 * tells of each. The links under /dev/serial/by-id are read once per call into a table keyed by
 * device number, in which each port then looks up its own. The same number leads to the device's
 * folder in sysfs, so link and USB details belong to one device whatever it is called. A device
 * whose number cannot be read is still listed, without those details.
 */
#include "serialports.h"

#include "serialdevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <utility>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

using Kind = SerialPortEntry::Kind;

struct DeviceName
{
    const char *prefix;
    Kind kind;
    // The kernel makes ttyS nodes even for ports with no hardware behind them, so a name of that
    // kind has to pass the stricter rule.
    SerialDeviceRule rule;
};

// The order serial port 1 is looked for in, too: a PC reaches an RS-232C device through a USB
// adapter far more often than through a built-in port.
const DeviceName DEVICE_NAMES[] = {
    { "ttyUSB", Kind::UsbAdapter, SerialDeviceRule::CharacterDevice },
    { "ttyACM", Kind::UsbModem, SerialDeviceRule::CharacterDevice },
    { "ttyS", Kind::BuiltIn, SerialDeviceRule::WithUart },
};

// The serial devices of one kind among the names under /dev, by their numbers (ttyUSB2 before
// ttyUSB10).
QStringList devicesOf(const QStringList &names, const DeviceName &kind)
{
    const QLatin1String prefix(kind.prefix);
    QList<std::pair<qulonglong, QString>> numbered;
    for (const QString &name : names) {
        if (!name.startsWith(prefix))
            continue;
        const QString digits = name.mid(prefix.size());
        // Only a rest made wholly of digits counts: ttySAC0 begins with ttyS too, but leaves AC0
        // and is passed over, as is a bare prefix.
        bool number = !digits.isEmpty();
        for (const QChar c : digits)
            number = number && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (number)
            numbered.append({ digits.toULongLong(), name });
    }
    // Pairs compare by number first and by name only on a tie, so 2 comes before 10, where the
    // names as text would sort the other way.
    std::sort(numbered.begin(), numbered.end());
    QStringList devices;
    for (const auto &[number, name] : std::as_const(numbered)) {
        const QString path = QStringLiteral("/dev/") + name;
        if (isSerialDevice(path, kind.rule))
            devices.append(path);
    }
    return devices;
}

// stat follows links, so a by-id link and the node it leads to give the same number. On false,
// number is left as it was.
bool deviceNumber(const QString &path, dev_t *number)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISCHR(info.st_mode))
        return false;
    *number = info.st_rdev;
    return true;
}

// The first link under /dev/serial/by-id to each device, by the device's numbers.
QHash<dev_t, QString> byIdLinks()
{
    const QDir folder(QStringLiteral("/dev/serial/by-id"));
    QHash<dev_t, QString> links;
    const QStringList names = folder.entryList(
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const QString link = folder.filePath(name);
        dev_t number = 0;
        // insert would replace an earlier link, so the check keeps the first in name order. A link
        // that leads nowhere has no number and is skipped.
        if (deviceNumber(link, &number) && !links.contains(number))
            links.insert(number, link);
    }
    return links;
}

// An attribute the device does not give has no file and reads as empty; trimming takes off the
// newline sysfs ends a value with.
QString attribute(const QString &folder, const char *name)
{
    QFile file(folder + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(256)).trimmed();
}

// What a USB device says of itself, read from the first folder above the device's own in the
// kernel's device table that holds the USB descriptor's numbers.
void describeUsbDevice(SerialPortEntry &entry, dev_t number)
{
    // The entry under /sys/dev/char is a link. It must be resolved first, as the folders above the
    // link itself do not lead to the USB device. A number without an entry gives an empty path,
    // and the loop below does not run.
    QString folder
        = QFileInfo(QStringLiteral("/sys/dev/char/%1:%2").arg(major(number)).arg(minor(number)))
              .canonicalFilePath();
    // The climb ends at /sys, four characters long, or after 16 levels. The nearest folder with
    // idVendor has to win: the hub the device is plugged into has one as well, further up.
    for (int up = 0; up < 16 && folder.size() > 5; ++up) {
        if (QFile::exists(folder + QStringLiteral("/idVendor"))) {
            entry.manufacturer = attribute(folder, "manufacturer");
            entry.product = attribute(folder, "product");
            entry.serialNumber = attribute(folder, "serial");
            entry.usbId
                = attribute(folder, "idVendor") + QLatin1Char(':') + attribute(folder, "idProduct");
            return;
        }
        folder = QFileInfo(folder).path();
    }
}

} // namespace

QList<SerialPortEntry> serialPorts()
{
    // QDir counts device nodes as neither files nor folders and lists them only with QDir::System.
    const QStringList names = QDir(QStringLiteral("/dev"))
                                  .entryList({ QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*"),
                                                 QStringLiteral("ttyS*") },
                                      QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    const QHash<dev_t, QString> links = byIdLinks();
    QList<SerialPortEntry> ports;
    for (const DeviceName &kind : DEVICE_NAMES) {
        for (const QString &device : devicesOf(names, kind)) {
            SerialPortEntry entry;
            entry.device = device;
            entry.kind = kind.kind;
            dev_t number = 0;
            if (deviceNumber(device, &number)) {
                entry.byIdLink = links.value(number);
                // A built-in port keeps these fields empty, so description() falls back to the
                // words for its kind.
                if (kind.kind != Kind::BuiltIn)
                    describeUsbDevice(entry, number);
            }
            entry.holders = deviceHolders(device);
            entry.lock = serialLockOwner(device);
            ports.append(entry);
        }
    }
    return ports;
}
