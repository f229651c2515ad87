#pragma once

#include "deviceholders.h"
#include "seriallock.h"

#include <QList>
#include <QString>

// The port name that has both programs listen on every serial port at once and take the one the
// logger sends on. A device of that name is reached as ./auto or by its full path.
bool isAutoPort(const QString &port);

// A serial device that is there: what tells a person which one it is, and who holds it.
struct SerialPortEntry
{
    enum class Kind {
        UsbAdapter, // /dev/ttyUSB*
        UsbModem, // /dev/ttyACM*, a CDC-ACM device
        BuiltIn, // /dev/ttyS* with a UART
        Other, // a platform's own name (COM3)
    };

    QString device; // the path to open, /dev/ttyUSB0
    Kind kind = Kind::Other;
    // A USB device's own words for itself, and its vendor and product numbers ("0403:6001"), as
    // the kernel's device table gives them; empty where unknown.
    QString manufacturer;
    QString product;
    QString serialNumber;
    QString usbId;
    // The name that stays the same whichever port the device is plugged into
    // (/dev/serial/by-id/...), which --port takes too; empty when there is none.
    QString byIdLink;
    // Other processes that have the device open, and its lock file's owner.
    QList<DeviceHolder> holders;
    SerialLockOwner lock;
    // An open of the port was refused as another program has it: how Windows, which names no
    // holder and keeps no lock file, tells that a port is taken.
    bool openRefused = false;

    bool isHeld() const { return lock.held || !holders.isEmpty() || openRefused; }
    // "FTDI FT232R USB UART（シリアル番号 A6008isP、USB 0403:6001）", "内蔵シリアルポート".
    QString description() const;
    // Who holds it, in a phrase: "「minicom」（プロセス番号 1234）が開いています"; empty when free
    // or when no holder is known.
    QString heldText() const;
};

// The serial devices present, in this order: /dev/ttyUSB* and /dev/ttyACM* that are character
// devices, then /dev/ttyS* with a UART behind them, each kind by its number (isSerialDevice
// decides what is one). Each comes with what the kernel's device table (sysfs, found by the
// device's numbers, so a device bound over another name is seen for what it is) and
// /dev/serial/by-id tell of it, and with who holds it. Opens no device, so no modem line is
// raised. Looks at the file system and the process table only; never waits.
// On Windows: the COM ports the system lists, by their numbers, each with the system's description
// of it; each is opened and closed at once to tell whether another program has it (the open waits
// for nothing, and sets nothing on the line).
QList<SerialPortEntry> serialPorts();
