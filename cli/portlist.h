#pragma once

#include "serialports.h"

#include <QList>
#include <QString>

// The ports command's lines: one a port, its fields separated by tabs: the device, 空き or
// 使用中, its /dev/serial/by-id name, its description and who holds it ("-" for a field that is
// empty).
QString portListLines(const QList<SerialPortEntry> &ports);
