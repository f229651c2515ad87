#include "gpxvalues.h"

#include "gpxwriter.h"
#include "printitems.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QtGlobal>

#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

// ---- numbers

// The decimals of a number's text of the form [-]digits[.digits]: how many significant digits
// it has (from the first to the last that is not 0; 0 for a zero), the power of ten of the first
// and, up to 18 of them, the digits as an integer. known is false for a text of any other form
// (an exponent, say), whose decimals are left to the general tests.
struct Decimals
{
    bool known = false;
    int digits = 0;
    int exponent = 0;
    std::uint64_t mantissa = 0;
};

Decimals decimalsOf(const char *begin, const char *end)
{
    Decimals d;
    const char *p = begin;
    if (p != end && *p == '-')
        ++p;
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const char *integerBegin = p;
    while (p != end && isDigit(*p))
        ++p;
    const char *integerEnd = p;
    const char *fractionBegin = p, *fractionEnd = p;
    if (p != end && *p == '.') {
        fractionBegin = ++p;
        while (p != end && isDigit(*p))
            ++p;
        fractionEnd = p;
    }
    if (p != end || (integerBegin == integerEnd && fractionBegin == fractionEnd))
        return d;
    d.known = true;
    int power = int(integerEnd - integerBegin) - 1; // of the digit at hand
    int last = 0;
    auto take = [&](char c) {
        if (c != '0') {
            if (d.digits == 0)
                d.exponent = power;
            d.digits = d.exponent - power + 1;
            last = power;
        }
        --power;
    };
    for (const char *q = integerBegin; q != integerEnd; ++q)
        take(*q);
    for (const char *q = fractionBegin; q != fractionEnd; ++q)
        take(*q);
    if (d.digits > 0 && d.digits <= 18) {
        // The digits from the first significant one to the last, zeros between them included.
        int at = int(integerEnd - integerBegin) - 1;
        auto add = [&](char c) {
            if (at <= d.exponent && at >= last)
                d.mantissa = d.mantissa * 10 + std::uint64_t(c - '0');
            --at;
        };
        for (const char *q = integerBegin; q != integerEnd; ++q)
            add(*q);
        for (const char *q = fractionBegin; q != fractionEnd; ++q)
            add(*q);
    }
    return d;
}

bool sameDecimals(const Decimals &a, const Decimals &b)
{
    return a.digits == b.digits && a.exponent == b.exponent && a.mantissa == b.mantissa;
}

// 10 to the powers from -64 to 63, each within a few units of the last place.
constexpr int POWER_OFFSET = 64;
constexpr std::array<double, 128> POWERS_OF_TEN = [] {
    std::array<double, 128> powers {};
    powers[POWER_OFFSET] = 1.0;
    for (int i = 1; i < 64; ++i)
        powers[std::size_t(POWER_OFFSET + i)] = powers[std::size_t(POWER_OFFSET + i - 1)] * 10.0;
    for (int i = 1; i <= 64; ++i)
        powers[std::size_t(POWER_OFFSET - i)] = powers[std::size_t(POWER_OFFSET - i + 1)] / 10.0;
    return powers;
}();

constexpr std::uint64_t WHOLE_POWERS_OF_TEN[]
    = { 1, 10, 100, 1000, 10000, 100000, 1000000, 10000000 };

// 10 to the powers that a double holds exactly.
constexpr double EXACT_POWERS_OF_TEN[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10,
    1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };

double powerOfTen(int exponent)
{
    return POWERS_OF_TEN[std::size_t(exponent + POWER_OFFSET)];
}

// gpxRounds for a text of 7 to 9 digits, which are compared with the GPX writer's shortest
// decimals.
Q_NEVER_INLINE bool gpxRoundsInDigits(float single, double exact, const Decimals &text)
{
    // Where the numbers that read as single take in one of fewer digits than the text's, in
    // the text's power of ten, the shortest decimals are fewer than the text's. Those
    // numbers reach at least a quarter of a unit of single's last place below it (at a
    // power of two) and half a unit above it.
    const double value = std::fabs(double(single));
    // single's last place: 2 to the power of single's, less 23.
    const std::uint64_t biased = (std::bit_cast<std::uint32_t>(single) >> 23) & 0xFF;
    const double unit = std::bit_cast<double>((biased - 127 - 23 + 1023) << 52);
    const double step = powerOfTen(text.exponent - text.digits + 2);
    if (0.74 * unit > step && value - unit > powerOfTen(text.exponent) * (1 + 1e-12)
        && value + unit < powerOfTen(text.exponent + 1) * (1 - 1e-12))
        return true;
    char written[64];
    const auto r
        = std::to_chars(written, written + sizeof written, single, std::chars_format::fixed);
    const Decimals decimals = decimalsOf(written, r.ptr);
    if (decimals.known && decimals.digits <= 15)
        return !sameDecimals(decimals, text);
    return roundedForGpx(single, exact);
}

// What the decimals of the text already tell of roundedForGpx, for single a normal number below
// 2^24, where the GPX writer's shortest decimals have at most 9 significant digits: a text of at
// most 6 digits is those very decimals (any 6 digits read back through single precision); one
// of 10 to 15 is none of them, and reads as another double than they do. Texts of 7 to 9 digits
// are compared with them, out of the way of the others.
inline bool gpxRounds(float single, double exact, const Decimals &text)
{
    const float magnitude = std::fabs(single);
    if (text.known && text.digits > 0 && text.digits <= 15 && magnitude >= FLT_MIN
        && magnitude < 16777216.0f) {
        if (text.digits <= 6)
            return false;
        if (text.digits >= 10)
            return true;
        return gpxRoundsInDigits(single, exact, text);
    }
    return roundedForGpx(single, exact);
}

// What the decimals of the text already tell of roundedForTrackFile, for single a normal number:
// a text of 8 to 15 significant digits is not the 7 a track file writes; one of at most 7 is
// them where single lies less than half a unit of the seventh digit from it, and is not where it
// lies more. Texts at the ends of their power of ten, and single about half a unit from them,
// are left to the test itself.
bool trackFileRounds(float single, double exact, const Decimals &text)
{
    const double magnitude = std::fabs(double(single));
    if (text.known && text.digits > 0 && text.digits <= 15 && magnitude >= double(FLT_MIN)) {
        if (text.digits >= 8)
            return true;
        const std::uint64_t seven
            = text.mantissa * WHOLE_POWERS_OF_TEN[std::size_t(7 - text.digits)];
        if (seven >= 1000002 && seven <= 9999997) {
            // single is within 1.2 units of the text: in the same power of ten.
            const double off = std::fabs(magnitude * powerOfTen(6 - text.exponent) - double(seven));
            if (off < 0.5 - 1e-6)
                return false;
            if (off > 0.5 + 1e-6)
                return true;
        }
    }
    return roundedForTrackFile(single, exact);
}

} // namespace

bool roundedForGpx(float single, double exact)
{
    return gpxSingleText(single).toDouble() != exact;
}

bool roundedForTrackFile(float single, double exact)
{
    return printedSingle(single).trimmed().toDouble() != exact;
}

namespace {

// A text [-]digits[.digits] of at most 19 significant digits whose value a double and a float
// hold in the normal way, read as std::from_chars reads it: the double, from digits that it
// holds exactly, correctly rounded by one division; the float rounded from the double, which
// gives the float nearest to the text unless the double lies halfway between two floats. false
// for any other text, left to std::from_chars.
bool readQuickly(QStringView text, GpxNumber *number)
{
    const char16_t *p = text.utf16(), *end = p + text.size();
    const bool negative = p != end && *p == u'-';
    if (negative)
        ++p;
    auto isDigit = [](char16_t c) { return unsigned(c) - unsigned(u'0') <= 9; };
    // The digits up to end or another character, into mantissa; the zeros before the first
    // significant digit skipped first where there is none yet, as they add nothing to it.
    std::uint64_t mantissa = 0;
    int digits = 0; // of mantissa, from the first significant digit
    auto read = [&] {
        if (digits == 0) {
            while (p != end && *p == u'0')
                ++p;
        }
        const char16_t *from = p;
        for (; p != end && isDigit(*p); ++p)
            mantissa = mantissa * 10 + unsigned(*p - u'0');
        digits += int(p - from);
    };
    const char16_t *integer = p;
    read();
    if (p == integer || digits > 19)
        return false;
    int places = 0; // after the point
    if (p != end && *p == u'.') {
        const char16_t *fraction = ++p;
        read();
        places = int(p - fraction);
        if (places == 0 || digits > 19)
            return false;
    }
    if (p != end || mantissa > (std::uint64_t(1) << 53) || places > 22)
        return false;
    const double magnitude = double(mantissa) / EXACT_POWERS_OF_TEN[places];
    float single = 0.0f;
    if (mantissa != 0) {
        constexpr std::uint64_t halfway = std::uint64_t(1) << 28; // of a float's last place
        if (magnitude < double(FLT_MIN) || magnitude > double(FLT_MAX)
            || (std::bit_cast<std::uint64_t>(magnitude) & (2 * halfway - 1)) == halfway)
            return false;
        single = float(magnitude);
    }
    number->exact = negative ? -magnitude : magnitude;
    number->single = negative ? -single : single;
    if (mantissa == 0) {
        // A zero, written as zero by both.
        number->roundedForGpx = number->roundedForTrackFile = false;
        return true;
    }
    Decimals decimals;
    decimals.known = true;
    decimals.exponent = digits - 1 - places;
    while (mantissa % 10 == 0) {
        mantissa /= 10;
        --digits;
    }
    decimals.digits = digits;
    decimals.mantissa = mantissa;
    number->roundedForGpx = gpxRounds(number->single, number->exact, decimals);
    number->roundedForTrackFile = trackFileRounds(number->single, number->exact, decimals);
    return true;
}

} // namespace

NumberResult readGpxNumber(QStringView text, GpxNumber *number)
{
    // No white space can stand around a text that begins and ends in ASCII other than it.
    auto visible = [](QChar c) { return c.unicode() > u' ' && c.unicode() < 0x7F; };
    const QStringView trimmed
        = !text.isEmpty() && visible(text.front()) && visible(text.back()) ? text : text.trimmed();
    if (readQuickly(trimmed, number))
        return NumberResult::Ok;
    // The text's Latin-1 bytes, others as '?', which no number has.
    char local[64];
    QByteArray longer;
    const char *begin = local;
    if (trimmed.size() <= qsizetype(sizeof local)) {
        for (qsizetype i = 0; i < trimmed.size(); ++i) {
            const char16_t c = trimmed[i].unicode();
            local[i] = c < 0x100 ? char(c) : '?';
        }
    } else {
        longer = trimmed.toLatin1();
        begin = longer.constData();
    }
    const char *end = begin + trimmed.size();
    if (begin != end && *begin == '+')
        ++begin;

    float single = 0.0f;
    const auto r = std::from_chars(begin, end, single, std::chars_format::general);
    if (begin == end || r.ptr != end)
        return NumberResult::NotANumber;
    double wide = 0.0;
    const auto w = std::from_chars(begin, end, wide, std::chars_format::general);
    const double exact = w.ec == std::errc() ? wide : 0.0;
    if (r.ec == std::errc::result_out_of_range) {
        if (w.ec != std::errc() || std::fabs(wide) >= 1.0)
            return NumberResult::OutOfRange;
        single = std::signbit(wide) ? -0.0f : 0.0f;
    } else if (r.ec != std::errc() || !std::isfinite(single)) {
        return NumberResult::NotANumber;
    }
    number->single = single;
    number->exact = exact;
    const Decimals decimals = decimalsOf(begin, end);
    if (decimals.known && decimals.digits == 0) {
        // A zero, written as zero by both.
        number->roundedForGpx = number->roundedForTrackFile = false;
    } else {
        number->roundedForGpx = gpxRounds(single, exact, decimals);
        number->roundedForTrackFile = trackFileRounds(single, exact, decimals);
    }
    return NumberResult::Ok;
}

// ---- times

namespace {

int daysInMonth(int year, int month)
{
    static constexpr int DAYS[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool leapYear = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leapYear ? 29 : DAYS[month - 1];
}

// Days from 1970-01-01 to the date of the proleptic Gregorian calendar, year from 1.
qint64 daysSinceEpoch(int year, int month, int day)
{
    const qint64 y = year - (month <= 2 ? 1 : 0);
    const qint64 era = y / 400;
    const qint64 yearOfEra = y - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

} // namespace

std::optional<qint64> readGpxTimeQuickly(QStringView text)
{
    const QStringView s = text.trimmed();
    if (s.size() < 20 || s[4] != u'-' || s[7] != u'-' || s[10] != u'T' || s[13] != u':'
        || s[16] != u':')
        return {};
    auto digit = [&](qsizetype at) {
        const char16_t c = s[at].unicode();
        return c >= u'0' && c <= u'9' ? int(c - u'0') : -1;
    };
    auto number = [&](qsizetype at, int count) {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const int d = digit(at + i);
            if (d < 0)
                return -1;
            value = value * 10 + d;
        }
        return value;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour < 0
        || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60)
        return {};

    qsizetype at = 19;
    int msec = 0;
    if (s[at] == u'.') {
        const qsizetype from = ++at;
        quint64 fraction = 0;
        while (at < s.size() && digit(at) >= 0) {
            if (at - from == 18)
                return {};
            fraction = fraction * 10 + quint64(digit(at++));
        }
        const qsizetype places = at - from;
        if (places == 0)
            return {};
        if (places <= 3) {
            msec = int(fraction) * int(WHOLE_POWERS_OF_TEN[std::size_t(3 - places)]);
        } else {
            // Rounded to the millisecond as QTime reads a fraction, in the same steps.
            msec = qRound(1000 * (double(fraction) * std::pow(0.1, places)));
            if (msec == 1000)
                return {};
        }
    }

    qint64 offset = 0; // seconds ahead of UTC
    if (at + 1 == s.size() && s[at] == u'Z') {
    } else if (at + 6 == s.size() && (s[at] == u'+' || s[at] == u'-') && s[at + 3] == u':') {
        const int hours = number(at + 1, 2), minutes = number(at + 4, 2);
        if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
            return {};
        offset = qint64(hours * 60 + minutes) * 60 * (s[at] == u'-' ? -1 : 1);
    } else {
        return {};
    }
    // A leap second, 60, counts as the second after 59.
    const qint64 seconds
        = ((daysSinceEpoch(year, month, day) * 24 + hour) * 60 + minute) * 60 + second - offset;
    return seconds * 1000 + msec;
}

qint64 readGpxTimeGenerally(QStringView text)
{
    static const QRegularExpression leap(QStringLiteral("^(.*T\\d\\d:\\d\\d:)60((?:\\.\\d+)?.*)$"));
    QString written = text.trimmed().toString();
    qint64 added = 0;
    if (const QRegularExpressionMatch m = leap.match(written); m.hasMatch()) {
        written = m.captured(1) + QStringLiteral("59") + m.captured(2);
        added = 1000;
    }
    QDateTime time = QDateTime::fromString(written, Qt::ISODateWithMs);
    if (!time.isValid())
        return UNREADABLE_TIME;
    if (time.timeSpec() == Qt::LocalTime)
        time.setTimeSpec(Qt::UTC);
    return time.toMSecsSinceEpoch() + added;
}

qint64 readGpxTime(QStringView text)
{
    if (const std::optional<qint64> quick = readGpxTimeQuickly(text))
        return *quick;
    return readGpxTimeGenerally(text);
}
