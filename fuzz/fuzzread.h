#pragma once

// What the fuzz targets of the file readers share: the input bytes, read as a file would be, and
// the rule that every refusal says why.

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

inline QByteArray fuzzInput(const std::uint8_t *data, std::size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

// read(device, &reason) on bytes; aborts on a refusal without a reason.
template <typename Read> bool readAsFile(const QByteArray &bytes, Read read)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QString reason;
    const bool ok = read(buffer, &reason);
    if (!ok && reason.isEmpty())
        std::abort();
    return ok;
}
