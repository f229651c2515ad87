#include "transferstart.h"

#include "decimalrecord.h"
#include "trackrecord.h"
#include "trackstream.h"

#include <algorithm>
#include <memory>

TransferStart judgeTransferStart(QByteArrayView bytes)
{
    // The header is read by the receiver's own reader, so that what it would refuse is refused.
    const auto held = std::make_unique<TrackRecord>();
    TrackStreamReader reader(*held);
    reader.feed(bytes.first(std::min<qsizetype>(bytes.size(), HEADER_SIZE)));
    if (reader.state() == TrackStreamReader::State::TooManyPoints)
        return TransferStart::Implausible;
    if (bytes.size() < HEADER_SIZE)
        return TransferStart::TooShort;
    if (reader.state() == TrackStreamReader::State::Complete)
        return TransferStart::Implausible;
    const QByteArrayView record = bytes.sliced(HEADER_SIZE);
    const auto byteAt = [&](qsizetype i) { return std::uint8_t(record[i]); };
    if (!record.isEmpty() && byteAt(0) > 3)
        return TransferStart::Implausible;
    // Bytes 1 to 8 are the digits; the exponent after them may be anything.
    for (qsizetype i = 1; i < std::min<qsizetype>(record.size(), DecimalRecord::SIZE - 1); ++i) {
        if (byteAt(i) > 9)
            return TransferStart::Implausible;
    }
    return record.size() < DecimalRecord::SIZE ? TransferStart::TooShort : TransferStart::Plausible;
}
