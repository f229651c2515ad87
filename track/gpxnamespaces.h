#pragma once

#include <QString>

// The namespaces of the GPX versions the program reads; it writes GPX 1.1.
inline const QString GPX_1_1 = QStringLiteral("http://www.topografix.com/GPX/1/1");
inline const QString GPX_1_0 = QStringLiteral("http://www.topografix.com/GPX/1/0");
