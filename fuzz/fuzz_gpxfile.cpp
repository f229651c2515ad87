// Feeds arbitrary bytes to the GPX reader. Whatever it accepts must be a track the program can
// hold, must write out as GPX, and that GPX must read back to the same track.

#include "fuzzread.h"
#include "gpxreader.h"
#include "gpxwriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

bool readBytes(const QByteArray &bytes, TrackRecord &track, GpxFileDescription &file)
{
    const bool ok = readAsFile(bytes,
        [&](QIODevice &device, QString *reason) { return readGpx(device, track, reason, &file); });
    // The program's own values give the count as the track file has it (-1 and -2 too).
    const int kept = file.ownValues == GpxFileDescription::OwnValues::Used
        ? std::max(track.pointCount, 0)
        : track.pointCount;
    if (ok
        && (file.pointsKept != kept || file.pointsRead < file.pointsKept
            || file.segmentStarts.size() >= std::size_t(std::max(file.pointsKept, 1))))
        std::abort();
    return ok;
}

bool sameFix(const Fix &a, const Fix &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool samePoints(const TrackRecord &a, const TrackRecord &b)
{
    const auto n = std::size_t(std::max(a.pointCount, 0) + 1) * sizeof(float);
    return a.pointCount == b.pointCount && a.sampleInterval == b.sampleInterval
        && a.coordMode == b.coordMode && a.auxCode == b.auxCode && sameFix(a.originFix, b.originFix)
        && sameFix(a.endFix, b.endFix) && std::memcmp(a.pointX.data(), b.pointX.data(), n) == 0
        && std::memcmp(a.pointY.data(), b.pointY.data(), n) == 0
        && std::memcmp(a.pointZ.data(), b.pointZ.data(), n) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static auto track = std::make_unique<TrackRecord>();
    static auto again = std::make_unique<TrackRecord>();
    GpxFileDescription file, fileAgain;
    if (!readBytes(fuzzInput(data, size), *track, file))
        return 0;
    // A GPX of the program's own gives back the record it was written from, any mode and code.
    const bool own = file.ownValues == GpxFileDescription::OwnValues::Used;
    if (track->pointCount < (own ? -2 : 0) || track->pointCount > MAX_POINT_INDEX
        || (!own && (track->coordMode != 0 || track->auxCode != 0)) || track->headerWord != 0)
        std::abort();
    for (int i = 1; i <= track->pointCount && track->coordMode != 1; ++i) {
        if (!(std::fabs(track->pointY[i]) <= 90.0f && std::fabs(track->pointX[i]) <= 180.0f
                && std::isfinite(track->pointZ[i])))
            std::abort();
    }
    QByteArray written;
    QString reason;
    if (!gpxBytes(*track, &written, &reason))
        std::abort();
    if (!readBytes(written, *again, fileAgain) || !samePoints(*track, *again)
        || fileAgain.ownValues != GpxFileDescription::OwnValues::Used)
        std::abort();
    return 0;
}
