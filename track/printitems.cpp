/*
 * Turns numbers into fixed-form text and lays such items out in columns. printedInteger and
 * printedSingle give an item with a sign place and a closing space, and PrintedLines pads each
 * item as its separator asks. A line under construction stays in m_current until EndOfLine moves
 * it to m_done, so the order of the add calls is the order on the page. trimmedDecimal stands
 * apart and yields bare text.
 */
#include "printitems.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

QString printedInteger(qint64 value)
{
    const QString digits = QString::number(value < 0 ? -value : value);
    return (value < 0 ? QLatin1Char('-') : QLatin1Char(' ')) + digits + QLatin1Char(' ');
}

QString printedSingle(float value)
{
    if (!std::isfinite(value))
        return QString();
    if (value == 0.0f)
        return QStringLiteral(" 0 ");

    // %.6e rounds the exact binary value to 7 significant digits, whatever the locale's
    // decimal point (it is cut out below by position, never parsed).
    char buffer[32];
    // The layout is fixed: one digit, the point, six digits, then the exponent. 139.7671 gives
    // 1.397671e+02, so digits becomes 1397671 and exponent 2.
    std::snprintf(buffer, sizeof buffer, "%.6e", std::fabs(static_cast<double>(value)));
    char digits[8];
    digits[0] = buffer[0];
    std::memcpy(digits + 1, buffer + 2, 6);
    digits[7] = '\0';
    const char *e = std::strchr(buffer, 'e');
    const int exponent = std::atoi(e + 1);

    int significant = 7;
    while (significant > 1 && digits[significant - 1] == '0')
        --significant;

    QString text;
    text.reserve(14);
    text += value < 0 ? QLatin1Char('-') : QLatin1Char(' ');
    if (exponent >= 7 || exponent < -2) {
        text += QLatin1Char(digits[0]);
        if (significant > 1) {
            text += QLatin1Char('.');
            text += QLatin1String(digits + 1, significant - 1);
        }
        text += QLatin1Char('E');
        text += exponent < 0 ? QLatin1Char('-') : QLatin1Char('+');
        const int magnitude = std::abs(exponent);
        if (magnitude < 10)
            text += QLatin1Char('0');
        text += QString::number(magnitude);
    } else if (exponent < 0) {
        text += QLatin1Char('.');
        // .05 has exponent -2, so one zero goes between the point and the 5; .5 has exponent -1
        // and gets none.
        text += QString(-exponent - 1, QLatin1Char('0'));
        text += QLatin1String(digits, significant);
    } else {
        const int integerDigits = exponent + 1;
        // Places past the significant digits are filled with zeros: 1200 has significant 2 and
        // exponent 3, so it prints 1, 2, 0, 0 and no point.
        for (int i = 0; i < integerDigits; ++i)
            text += QLatin1Char(i < significant ? digits[i] : '0');
        if (significant > integerDigits) {
            text += QLatin1Char('.');
            text += QLatin1String(digits + integerDigits, significant - integerDigits);
        }
    }
    text += QLatin1Char(' ');
    return text;
}

void PrintedLines::add(const QString &item, PrintSeparator after)
{
    const qsizetype start = m_current.size();
    m_current += item;
    m_open = true;
    switch (after) {
    case PrintSeparator::Join:
        break;
    case PrintSeparator::NextZone: {
        qsizetype target
            = (m_current.size() + PRINT_ZONE_WIDTH - 1) / PRINT_ZONE_WIDTH * PRINT_ZONE_WIDTH;
        // An empty item that starts on a boundary would leave target at its own start; moving on a
        // full zone keeps it as an empty column. With start 14 the target becomes 28.
        if (target <= start)
            target = start + PRINT_ZONE_WIDTH;
        m_current += QString(target - m_current.size(), QLatin1Char(' '));
        break;
    }
    case PrintSeparator::EndOfLine:
        m_done.append(m_current);
        m_current.clear();
        m_open = false;
        break;
    }
}

QStringList PrintedLines::lines() const
{
    QStringList all = m_done;
    if (m_open)
        all.append(m_current);
    return all;
}

QString PrintedLines::text(const QString &lineEnd) const
{
    QString all;
    for (const QString &line : lines())
        all += line + lineEnd;
    return all;
}

QString trimmedDecimal(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    // Without a point the zeros belong to the integer: 100 with no decimals must not shrink to 1.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // -0.001 at two decimals is -0.00, which the trimming turns into -0.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}
