#pragma once

#include <QString>

// The device that stands for the logger's serial port 1: COM1 on Windows; on Linux the first of
// /dev/ttyUSB0, /dev/ttyACM0 and /dev/ttyS0 that is a serial device (a character device: a
// stray regular file of that name is passed over). A modern PC reaches an RS-232C device through
// a USB adapter. Returns /dev/ttyS0 when none is, so the failure names a device. Looks at the
// file system only; never waits.
QString serialPort1Name();
