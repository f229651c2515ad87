#pragma once

#include <QString>

// What the program counts as a serial device behind a name.
enum class SerialDeviceRule {
    // A character device (a link to one counts): a stray regular file, a folder, a named pipe or
    // a link that leads nowhere is none.
    CharacterDevice,
    // A character device whose driver reports a UART behind it (a port type other than unknown).
    // Built-in serial ports that a PC announces without hardware report none. Asks the kernel's
    // device table (sysfs) by the device's numbers and never opens the device, so no modem line
    // is raised.
    WithUart,
};

// Whether path names a serial device by rule. Looks at the file system only; never waits.
bool isSerialDevice(const QString &path, SerialDeviceRule rule = SerialDeviceRule::CharacterDevice);

// The device a port name stands for, as the system names it: on POSIX a name without a folder is
// a device under /dev (ttyUSB0 is /dev/ttyUSB0); on Windows the port's own name (COM1, COM10),
// also when it is given with the system's device prefix (\\.\COM10). Never waits.
QString serialDevicePath(const QString &device);

// The name to give the Qt serial port module for device: on POSIX the device that links lead to,
// whose lock file other programs take; on Windows the port's own name, which the module reaches
// whatever its number. Looks at the file system only; never waits.
QString serialPortName(const QString &device);
