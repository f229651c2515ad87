#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstdint>

// One number of the logger's wire format: a sign code, eight decimal digits (a fraction below 1,
// most significant first) and an unsigned power-of-ten exponent, ten bytes in this order.
struct DecimalRecord
{
    static constexpr int SIZE = 10;

    std::uint8_t signCode = 0; // 0 +, multiply; 1 +, divide; 2 -, multiply; 3 -, divide
    std::array<std::uint8_t, 8> digits {};
    std::uint8_t exponent = 0;

    // bytes holds at least SIZE bytes; the first SIZE are used.
    static DecimalRecord fromBytes(QByteArrayView bytes);
    QByteArray toBytes() const;
};

// The signs that carry from one record to the next within one transfer; a sign code above 3
// repeats them. Both start false with every transfer.
struct DecimalSigns
{
    bool valueNegative = false;
    bool exponentNegative = false;
};

// Decodes the first ten bytes of bytes (at least ten) in double precision, updating signs.
// Digit bytes above 9 enter at their full value. Never fails: every input gives a finite double.
double decodeDecimalRecord(QByteArrayView bytes, DecimalSigns &signs);
double decodeDecimalRecord(const DecimalRecord &record, DecimalSigns &signs);

// The record a logger would send for value: eight significant digits, sign code 0 or 2 for
// magnitudes of 0.1 and above (the exponent multiplies), 1 or 3 below (it divides). Magnitudes
// beyond 10^255 or below 10^-263 cannot be written and are clamped to the nearest record.
// Always uses an explicit sign code, so the record decodes the same whatever came before it.
DecimalRecord encodeDecimalRecord(double value);
