/*
 * Formats the progress of a transfer as text; the bar and the log line both take their numbers
 * from figures, so they agree.
 */
#include "progressline.h"

#include <algorithm>
#include <cmath>

namespace {

QString figures(const TransferProgress &p)
{
    QString text = QStringLiteral("%1/%2 点").arg(p.received).arg(p.expected);
    if (p.received > 0 && p.seconds > 0.0) {
        const double rate = p.received / p.seconds;
        text += QStringLiteral("  %1 点/秒").arg(rate, 0, 'f', 1);
        // More points than announced count as none left, not as a negative time. With 120 of 400
        // points in 8 seconds the rate is 15.0, and 280 / 15 is rounded up to 19, shown as "0:19".
        const int left = std::max(p.expected - p.received, 0);
        text += QStringLiteral("  残り %1").arg(clockText(qint64(std::ceil(left / rate))));
    }
    return text;
}

} // namespace

QString clockText(qint64 seconds)
{
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(h)
            .arg(m, 2, 10, QLatin1Char('0'))
            .arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

QString progressBar(const TransferProgress &p, int width)
{
    // The product is taken in 64 bits so that it cannot overflow, and the clamp keeps both parts
    // of the bar from a negative length.
    const int filled = p.expected > 0
        ? int(std::clamp<qint64>(qint64(p.received) * width / p.expected, 0, width))
        : 0;
    return QStringLiteral("[%1%2]  %3")
        .arg(QString(filled, QLatin1Char('#')), QString(width - filled, QChar(0x00B7)), figures(p));
}

QString progressLine(const TransferProgress &p)
{
    return QStringLiteral("受信 %1").arg(figures(p));
}
