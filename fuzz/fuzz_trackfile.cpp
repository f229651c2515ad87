// Feeds arbitrary bytes to the track reader. Whatever it accepts must write out, and that output
// must read back to a track that writes out the same bytes again.

#include "trackfile.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

bool readBytes(const QByteArray &bytes, TrackRecord &track)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QString reason;
    const bool ok = readTrack(buffer, track, &reason);
    if (!ok && reason.isEmpty())
        std::abort(); // every refusal says why
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static auto track = std::make_unique<TrackRecord>();
    static auto again = std::make_unique<TrackRecord>();
    const QByteArray input
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!readBytes(input, *track))
        return 0;
    if (track->pointCount > MAX_POINT_INDEX)
        std::abort();
    QByteArray written, rewritten;
    QString reason;
    if (!trackFileBytes(*track, &written, &reason))
        std::abort();
    if (!readBytes(written, *again) || !trackFileBytes(*again, &rewritten, &reason))
        std::abort();
    if (written != rewritten)
        std::abort();
    return 0;
}
