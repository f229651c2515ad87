#pragma once

#include <QString>

// The directory text, the platform's separator unless it already ends with one, and the name,
// used unchanged.
QString joinPath(const QString &directory, const QString &name);
