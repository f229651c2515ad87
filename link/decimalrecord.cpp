/*
 * Converts between double and a ten-byte decimal record: a sign code, eight digits read as a
 * fraction, and a power of ten. Decoding carries the signs from record to record through the
 * caller's DecimalSigns, so records must be decoded in order. Encoding always writes one of the
 * four defined codes, so its output does not depend on earlier records.
 */
#include "decimalrecord.h"

#include <QtGlobal>

#include <cmath>

DecimalRecord DecimalRecord::fromBytes(QByteArrayView bytes)
{
    // The caller must supply at least SIZE bytes; the bytes are copied out, so the view need not
    // outlive the call.
    Q_ASSERT(bytes.size() >= SIZE);
    DecimalRecord record;
    record.signCode = std::uint8_t(bytes[0]);
    for (int i = 0; i < 8; ++i)
        record.digits[i] = std::uint8_t(bytes[1 + i]);
    record.exponent = std::uint8_t(bytes[9]);
    return record;
}

QByteArray DecimalRecord::toBytes() const
{
    QByteArray bytes(SIZE, '\0');
    bytes[0] = char(signCode);
    for (int i = 0; i < 8; ++i)
        bytes[1 + i] = char(digits[i]);
    bytes[9] = char(exponent);
    return bytes;
}

double decodeDecimalRecord(const DecimalRecord &record, DecimalSigns &signs)
{
    double accumulator = 0.0;
    for (std::uint8_t digit : record.digits)
        accumulator = accumulator * 10.0 + double(digit);
    accumulator = accumulator / 100000000.0;

    // Only the four defined codes change the signs; every other code keeps the previous record's.
    switch (record.signCode) {
    case 0:
        signs = { false, false };
        break;
    case 1:
        signs = { false, true };
        break;
    case 2:
        signs = { true, false };
        break;
    case 3:
        signs = { true, true };
        break;
    default:
        break;
    }

    const double power = std::pow(10.0, double(record.exponent));
    // Digits 12500000 with exponent 2 give 0.125 * 100 = 12.5, or 0.00125 when the exponent is
    // negative.
    accumulator = signs.exponentNegative ? accumulator / power : power * accumulator;
    return signs.valueNegative ? -accumulator : accumulator;
}

double decodeDecimalRecord(QByteArrayView bytes, DecimalSigns &signs)
{
    return decodeDecimalRecord(DecimalRecord::fromBytes(bytes), signs);
}

DecimalRecord encodeDecimalRecord(double value)
{
    DecimalRecord record;
    const bool negative = std::signbit(value);
    double magnitude = std::fabs(value);
    // Infinity and NaN become the largest magnitude a record can hold, keeping their sign bit.
    if (!std::isfinite(magnitude))
        magnitude = 0.99999999e255;
    if (magnitude == 0.0) {
        record.signCode = negative ? 2 : 0;
        return record;
    }

    // Choose the exponent so that the fraction lies in [0.1, 1).
    int exponent = int(std::floor(std::log10(magnitude))) + 1;
    auto fractionDigits
        = [&](int e) { return std::llround(magnitude / std::pow(10.0, double(e)) * 1e8); };
    long long mantissa = fractionDigits(exponent);
    // Rounding can reach nine digits: 0.999999999 gives 100000000 at exponent 0, so it is redone
    // at exponent 1 as 10000000.
    if (mantissa >= 100000000LL) {
        ++exponent;
        mantissa = fractionDigits(exponent);
    } else if (mantissa < 10000000LL) {
        --exponent;
        mantissa = fractionDigits(exponent);
    }
    if (exponent > 255) {
        exponent = 255;
        mantissa = 99999999LL;
    } else if (exponent < -255) {
        // Below 0.1e-255 the fraction loses leading digits instead.
        mantissa = std::llround(magnitude / 1e-255 * 1e8);
        exponent = -255;
        if (mantissa == 0) {
            record.signCode = negative ? 2 : 0;
            return record;
        }
    }
    // Nine digits would lose their leading one in the loop below, so the value is held to eight.
    mantissa = qBound(0LL, mantissa, 99999999LL);

    record.signCode = std::uint8_t((negative ? 2 : 0) + (exponent < 0 ? 1 : 0));
    record.exponent = std::uint8_t(std::abs(exponent));
    for (int i = 7; i >= 0; --i) {
        record.digits[i] = std::uint8_t(mantissa % 10);
        mantissa /= 10;
    }
    return record;
}
