/*
 * Formats the ports as tab-separated lines for reading in a terminal or cutting up in a script.
 */
#include "portlist.h"

#include "visibletext.h"

#include <QStringList>

QString portListLines(const QList<SerialPortEntry> &ports)
{
    const auto orDash
        = [](const QString &text) { return text.isEmpty() ? QStringLiteral("-") : text; };
    QString lines;
    for (const SerialPortEntry &port : ports) {
        // The newline ends each line, the last included, so no ports at all gives an empty string.
        lines += QStringList { visiblePath(port.device),
            port.isHeld() ? QStringLiteral("使用中") : QStringLiteral("空き"),
            orDash(visiblePath(port.byIdLink)), port.description(), orDash(port.heldText()) }
                     .join(QLatin1Char('\t'))
            + QLatin1Char('\n');
    }
    return lines;
}
