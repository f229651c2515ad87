/*
 * Probes the device names afresh on each call outside Windows, so an adapter plugged in between
 * two calls can change the answer.
 */
#include "serialport1.h"

#include "serialdevice.h"

#include <QStringList>

QString serialPort1Name()
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM1");
#else
    const QStringList candidates { QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyACM0"),
        QStringLiteral("/dev/ttyS0") };
    for (const QString &device : candidates) {
        if (isSerialDevice(device))
            return device;
    }
    return candidates.last();
#endif
}
