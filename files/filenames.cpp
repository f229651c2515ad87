#include "filenames.h"

#include "visibletext.h"

namespace {

constexpr char16_t HELD_BYTES = 0xDC00; // + the byte, 0x80 to 0xFF

} // namespace

QString fileNameFromBytes(const QByteArray &bytes)
{
    QString name;
    name.reserve(bytes.size());
    const QByteArrayView view(bytes);
    for (qsizetype i = 0; i < view.size();) {
        const qsizetype length = utf8SequenceLength(view.sliced(i));
        if (length == 0) {
            name += QChar(char16_t(HELD_BYTES + static_cast<unsigned char>(view[i])));
            ++i;
        } else {
            name += QString::fromUtf8(view.sliced(i, length));
            i += length;
        }
    }
    return name;
}

int heldNameByte(QChar c)
{
    const char16_t u = c.unicode();
    return u >= HELD_BYTES + 0x80 && u <= HELD_BYTES + 0xFF ? int(u - HELD_BYTES) : -1;
}

QByteArray fileNameBytes(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    const QStringView view(name);
    qsizetype from = 0; // the start of the characters not yet written
    for (qsizetype i = 0; i < view.size(); ++i) {
        // A low surrogate after a high one is half of a character, never a held byte.
        const bool paired = i > 0 && view[i - 1].isHighSurrogate();
        const int held = paired ? -1 : heldNameByte(view[i]);
        if (held < 0)
            continue;
        bytes += view.sliced(from, i - from).toUtf8();
        bytes += char(held);
        from = i + 1;
    }
    bytes += view.sliced(from).toUtf8();
    return bytes;
}
