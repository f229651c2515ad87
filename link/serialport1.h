#pragma once

#include <QString>

// The device that stands for the logger's serial port 1: COM1 on Windows; on Linux the first that
// exists of /dev/ttyUSB0, /dev/ttyACM0 and /dev/ttyS0 (a modern PC reaches an RS-232C device
// through a USB adapter). Returns /dev/ttyS0 when none exists, so the failure names a device.
QString serialPort1Name();
