#pragma once

#include "serialports.h"

#include <QJsonArray>
#include <QList>

// The ports command's list for a script: one JSON object a port, with the fields its help names
// (device, held, byId, kind, manufacturer, product, serialNumber, usbId, description, holders,
// lock), null for what the system does not tell.
QJsonArray portListJson(const QList<SerialPortEntry> &ports);
