// Feeds arbitrary bytes to the track reader. Whatever it accepts must write out, and that output
// must read back to a track that writes out the same bytes again.

#include "fuzzread.h"
#include "trackfile.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

bool readBytes(const QByteArray &bytes, TrackRecord &track)
{
    return readAsFile(bytes,
        [&](QIODevice &device, QString *reason) { return readTrack(device, track, reason); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static auto track = std::make_unique<TrackRecord>();
    static auto again = std::make_unique<TrackRecord>();
    if (!readBytes(fuzzInput(data, size), *track))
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
