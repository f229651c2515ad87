/*
 * Feeds standard input to a reader while counting the bytes, and words the two ways it can stop
 * short.
 */
#include "standardinput.h"

#include "standardoutput.h"

#include <algorithm>

StandardInputDevice::StandardInputDevice(qint64 limit)
    : m_limit(limit)
{
    // Unbuffered keeps QIODevice from reading ahead of what the reader asks for.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 StandardInputDevice::readData(char *data, qint64 maxSize)
{
    // The outcome is remembered, so a terminal is not asked again after its end.
    if (m_ended || m_exceeded || m_failure != 0)
        return m_ended ? 0 : -1;
    // One byte past the limit tells a stream that goes on from one that ends at it.
    const qint64 got
        = readStandardInputSome(data, std::min(maxSize, m_limit + 1 - m_read), &m_failure);
    if (got < 0)
        return -1;
    if (got == 0) {
        m_ended = true;
        return 0;
    }
    m_read += got;
    // With a limit of 10 and 8 read, at most 3 are asked for; getting all 3 makes 11 and fails the
    // read.
    if (m_read > m_limit) {
        m_exceeded = true;
        return -1;
    }
    return got;
}

QString standardInputFailure(int error)
{
    return QStringLiteral("標準入力を読み出せません。")
        + standardStreamReason(QStringLiteral("標準入力"), error);
}

QString standardInputTooLong()
{
    return QStringLiteral("標準入力が %1 MiB を超えても終わらないので、読むのをやめました。"
                          "航跡ファイルや GPX がこれほど大きくなることはありません。大きな GPX "
                          "ファイルは、ファイル名で指定すれば読めます。")
        .arg(STANDARD_INPUT_LIMIT / (1024 * 1024));
}
