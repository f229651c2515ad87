/*
 * Makes text displayable by writing steering characters as escapes of their UTF-8 bytes.
 * visibleText walks UTF-16 units and visibleBytes walks raw bytes; both take one whole character
 * at a time, test it with isSteeringCharacter and escape it through appendEscapes. The byte walk
 * needs utf8SequenceLength to accept a sequence before codePoint decodes it, as codePoint checks
 * nothing.
 */
#include "visibletext.h"

#include "filenames.h"

#include <QDir>
#include <QStringView>

namespace {

void appendEscapes(QString &out, QByteArrayView bytes)
{
    static const char HEX[] = "0123456789ABCDEF";
    for (char b : bytes) {
        // A plain char may be signed and would then give a negative index into HEX. As unsigned,
        // 0xE2 gives indexes 14 and 2, so \xE2.
        const auto u = static_cast<unsigned char>(b);
        out += QLatin1String("\\x");
        out += QLatin1Char(HEX[u >> 4]);
        out += QLatin1Char(HEX[u & 0xF]);
    }
}

} // namespace

qsizetype utf8SequenceLength(QByteArrayView bytes)
{
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    // bytes must not be empty: the lead byte is read before any size test.
    const unsigned char lead = at(0);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        else if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong
        else if (lead == 0xF4)
            high = 0x8F; // above U+10FFFF
    } else {
        return 0;
    }
    // The size test comes first, or at(1) would read past the end of a truncated sequence.
    if (bytes.size() < length || at(1) < low || at(1) > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i)
        if (at(i) < 0x80 || at(i) > 0xBF)
            return 0;
    return length;
}

namespace {

// The character of a well-formed UTF-8 sequence.
char32_t codePoint(QByteArrayView sequence)
{
    const auto lead = static_cast<unsigned char>(sequence[0]);
    if (sequence.size() == 1)
        return lead;
    // The mask keeps the lead byte's payload bits. For E2 80 AE it is 0x0F, so c goes from 2 to
    // 0x80 to 0x202E.
    char32_t c = lead & (0x7F >> sequence.size());
    for (qsizetype i = 1; i < sequence.size(); ++i)
        c = (c << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3F);
    return c;
}

} // namespace

bool isSteeringCharacter(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F
        || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

QString visibleText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const QStringView view(text);
    for (qsizetype i = 0; i < view.size();) {
        const qsizetype length
            = view[i].isHighSurrogate() && i + 1 < view.size() && view[i + 1].isLowSurrogate() ? 2
                                                                                               : 1;
        const QStringView piece = view.mid(i, length);
        const char32_t c = length == 2 ? QChar::surrogateToUcs4(piece[0], piece[1])
                                       : char32_t(piece[0].unicode());
        // Asked before the steering test, and only for single units: a result of 0 or more is the
        // one byte to show, not the UTF-8 of the unit.
        if (const int held = length == 1 ? heldNameByte(piece[0]) : -1; held >= 0) {
            const char byte = char(held);
            appendEscapes(out, QByteArrayView(&byte, 1));
        } else if (isSteeringCharacter(c))
            appendEscapes(out, piece.toUtf8());
        else
            out += piece;
        i += length;
    }
    return out;
}

QString visiblePath(const QString &path)
{
    return visibleText(QDir::toNativeSeparators(path));
}

QString visibleBytes(const QByteArray &bytes, qsizetype maxLength)
{
    QString out;
    const QByteArrayView view(bytes);
    for (qsizetype i = 0; i < view.size();) {
        const qsizetype length = utf8SequenceLength(view.sliced(i));
        QString piece;
        if (length == 0) {
            appendEscapes(piece, view.sliced(i, 1));
        } else {
            const QByteArrayView sequence = view.sliced(i, length);
            if (isSteeringCharacter(codePoint(sequence)))
                appendEscapes(piece, sequence);
            else
                piece = QString::fromUtf8(sequence);
        }
        // Tested before appending, so no escape is cut in half, and "…" comes on top of maxLength.
        // With a limit of 3, "ab" and byte 07 give "ab…", as \x07 takes four.
        if (maxLength >= 0 && out.size() + piece.size() > maxLength)
            return out + QStringLiteral("…");
        out += piece;
        // An invalid byte has length 0 but must still advance the loop by one.
        i += std::max<qsizetype>(length, 1);
    }
    return out;
}
