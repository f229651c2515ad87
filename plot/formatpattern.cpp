#include "formatpattern.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

// A non-negative decimal number: digits without leading zeros (empty for 0), with the decimal
// point pointPos digits from the left (pointPos may be negative or beyond the last digit).
struct Decimal
{
    std::string digits;
    int pointPos = 0;
};

void stripLeadingZeros(Decimal &d)
{
    std::size_t first = d.digits.find_first_not_of('0');
    if (first == std::string::npos) {
        d = Decimal {};
        return;
    }
    d.digits.erase(0, first);
    d.pointPos -= int(first);
}

// Keeps the first `kept` digits and rounds half away from zero on the digit text itself, so a
// value is never rounded twice through binary.
void roundToDigits(Decimal &d, int kept)
{
    if (kept >= int(d.digits.size()))
        return;
    if (kept < 0) {
        d = Decimal {};
        return;
    }
    const bool up = d.digits[std::size_t(kept)] >= '5';
    d.digits.resize(std::size_t(kept));
    if (up) {
        int i = kept - 1;
        while (i >= 0 && d.digits[std::size_t(i)] == '9') {
            d.digits[std::size_t(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[std::size_t(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.pointPos;
        }
    }
    stripLeadingZeros(d);
}

// The exact decimal expansion of a finite binary value (every binary fraction has a finite one),
// rounded to `significant` digits.
Decimal decimalOf(double magnitude, int significant)
{
    // 1100 digits cover the longest exact expansion of a double (subnormals included).
    char buffer[1200];
    const auto result = std::to_chars(
        buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 1100);
    Decimal d;
    const char *p = buffer;
    for (; p < result.ptr && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            d.digits.push_back(*p);
    }
    // to_chars does not terminate its text: the exponent is read within the written part only.
    int exponent = 0;
    if (p < result.ptr) {
        const char *first = p + 1;
        if (first < result.ptr && *first == '+')
            ++first;
        std::from_chars(first, result.ptr, exponent);
    }
    d.pointPos = exponent + 1;
    stripLeadingZeros(d);
    roundToDigits(d, significant);
    return d;
}

struct Pattern
{
    QString prefix;
    QString suffix;
    bool hasPoint = false;
    int decimals = 0;
};

Pattern parsePattern(const QString &pattern)
{
    Pattern p;
    qsizetype start = 0;
    while (start < pattern.size() && pattern[start] != u'#' && pattern[start] != u'.')
        ++start;
    qsizetype i = start;
    while (i < pattern.size() && pattern[i] == u'#')
        ++i;
    if (i < pattern.size() && pattern[i] == u'.') {
        p.hasPoint = true;
        ++i;
        while (i < pattern.size() && pattern[i] == u'#') {
            ++p.decimals;
            ++i;
        }
    }
    p.prefix = pattern.left(start);
    p.suffix = pattern.mid(i);
    return p;
}

QString render(bool negative, Decimal d, const QString &patternText)
{
    const Pattern p = parsePattern(patternText);
    roundToDigits(d, d.pointPos + p.decimals);

    QString whole;
    QString fraction;
    const int count = int(d.digits.size());
    for (int k = 0; k < count; ++k) {
        if (k < d.pointPos)
            whole.append(QChar(u'0' + (d.digits[std::size_t(k)] - '0')));
    }
    for (int k = count; k < d.pointPos; ++k)
        whole.append(u'0');
    for (int k = d.pointPos; k < count; ++k) {
        if (k >= 0)
            fraction.append(QChar(u'0' + (d.digits[std::size_t(k)] - '0')));
    }
    if (d.pointPos < 0 && count > 0)
        fraction.prepend(QString(-d.pointPos, u'0'));
    while (fraction.endsWith(u'0'))
        fraction.chop(1);

    QString text;
    if (negative)
        text.append(u'-');
    text.append(p.prefix);
    text.append(whole);
    if (p.hasPoint) {
        text.append(u'.');
        text.append(fraction);
    }
    text.append(p.suffix);
    return text;
}

// Values a track file can hold that have no digits are spelled out rather than dropped.
QString formatBinary(double value, int significant, const QString &pattern)
{
    if (!std::isfinite(value)) {
        const Pattern p = parsePattern(pattern);
        const QString word = std::isnan(value) ? QStringLiteral("NaN") : QStringLiteral("Inf");
        return (value < 0 ? QStringLiteral("-") : QString()) + p.prefix + word + p.suffix;
    }
    // -0.0 is zero, not below it; a value below zero keeps its sign even where it rounds to 0.
    return render(value < 0, decimalOf(std::fabs(value), significant), pattern);
}

} // namespace

QString formatPattern(float value, const QString &pattern)
{
    return formatBinary(double(value), 7, pattern);
}

QString formatPattern(double value, const QString &pattern)
{
    return formatBinary(value, 15, pattern);
}

QString formatPattern(qint64 value, const QString &pattern)
{
    const quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    Decimal d;
    d.digits = std::to_string(magnitude);
    d.pointPos = int(d.digits.size());
    stripLeadingZeros(d);
    return render(value < 0, d, pattern);
}
