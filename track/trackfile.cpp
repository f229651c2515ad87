/*
 * Writes a track record as the text of a track file and reads such a text back. Both directions go
 * through the same sequence: four header numbers, the origin fix in mode 1, the points, then the
 * end fix in mode 1, so a change to the order on one side needs the same change on the other. Both
 * test the point count before using it as an index into the record's arrays, whose points start at
 * index 1.
 */
#include "trackfile.h"

#include "printitems.h"
#include "trackreader.h"

#include <algorithm>

namespace {

const QString LINE_END = QStringLiteral("\r\n");

// Sets ok to false when a value has no printed form, but never back to true, so one flag can
// gather the result of many calls. The line is added even then; trackFileBytes drops the whole
// text in that case.
void fixLine(const Fix &fix, PrintedLines &lines, bool *ok)
{
    const QString x = printedSingle(fix.x), y = printedSingle(fix.y), z = printedSingle(fix.z);
    if (x.isEmpty() || y.isEmpty() || z.isEmpty())
        *ok = false;
    lines.add(x, PrintSeparator::NextZone);
    lines.add(y, PrintSeparator::NextZone);
    lines.add(z, PrintSeparator::EndOfLine);
}

} // namespace

bool trackFileBytes(const TrackRecord &track, QByteArray *bytes, QString *reason)
{
    if (const QString tooMany = tooManyPointsReason(track.pointCount); !tooMany.isEmpty()) {
        *reason = tooMany;
        return false;
    }
    if (const QString impossible = impossibleCountReason(track.pointCount, track.coordMode);
        !impossible.isEmpty()) {
        *reason = impossible;
        return false;
    }
    PrintedLines lines;
    lines.add(printedInteger(track.pointCount), PrintSeparator::NextZone);
    lines.add(printedInteger(track.sampleInterval), PrintSeparator::NextZone);
    lines.add(printedInteger(track.coordMode), PrintSeparator::NextZone);
    lines.add(printedInteger(track.auxCode), PrintSeparator::EndOfLine);
    bool finite = true;
    QString firstBad;
    // Must be called right after each fixLine. Since finite stays false once cleared, only the
    // first name is kept: with points 3 and 7 bad, firstBad remains 点3.
    auto check = [&](const QString &what) {
        if (!finite && firstBad.isEmpty())
            firstBad = what;
    };
    if (track.coordMode == 1) {
        fixLine(track.originFix, lines, &finite);
        check(QStringLiteral("原点"));
    }
    // A count of zero or below writes no point lines.
    for (int i = 1; i <= track.pointCount; ++i) {
        fixLine(Fix { track.pointX[i], track.pointY[i], track.pointZ[i] }, lines, &finite);
        check(QStringLiteral("点%1").arg(i));
    }
    if (track.coordMode == 1) {
        fixLine(track.endFix, lines, &finite);
        check(QStringLiteral("終点"));
    }
    if (!finite) {
        *reason
            = QStringLiteral("%1の座標が数値ではありません（無限大または非数）。").arg(firstBad);
        return false;
    }
    *bytes = lines.text(LINE_END).toLatin1();
    return true;
}

namespace {

// Where this returns false, readTrack takes the message from in.error(), so a new way to fail must
// leave its error in the reader first.
bool readNumbers(TrackReader &in, TrackRecord &track)
{
    const auto count = in.readInt32(QStringLiteral("点の数"));
    if (!count)
        return false;
    // Kept now because the count may be refused only after the mode has been read, when the
    // reader's last place has moved on.
    const NumberPlace countPlace = in.lastPlace();
    auto refuseCount = [&](ReadError::Kind kind, int coordMode) {
        ReadError error;
        error.kind = kind;
        error.place = countPlace;
        error.count = *count;
        error.coordMode = coordMode;
        return in.refuse(error);
    };
    if (*count > MAX_POINT_INDEX)
        return refuseCount(ReadError::Kind::TooManyPoints, 1);
    // The mode is not known yet, so the count is first tested as for mode 1, and one that fails is
    // refused whatever mode the file holds.
    if (!impossibleCountReason(*count, 1).isEmpty())
        return refuseCount(ReadError::Kind::ImpossibleCount, 1);
    const auto interval = in.readInt16(QStringLiteral("サンプリング間隔"));
    const auto mode = in.readInt16(QStringLiteral("座標モード"));
    // Tested again with the real mode, before the last header number is read, so the count is
    // reported ahead of a bad 補助コード.
    if (mode && !impossibleCountReason(*count, *mode).isEmpty())
        return refuseCount(ReadError::Kind::ImpossibleCount, *mode);
    const auto aux = in.readInt16(QStringLiteral("補助コード"));
    if (!interval || !mode || !aux)
        return false;
    track.pointCount = *count;
    track.sampleInterval = *interval;
    track.coordMode = *mode;
    track.auxCode = *aux;

    const bool fixes = track.coordMode == 1;
    // The total for the whole file, the four header numbers included: 10 points make 4 + 6 + 30 =
    // 40 in mode 1 and 34 otherwise. A negative count adds nothing, and the product is taken in 64
    // bits.
    in.expectNumbers(4 + (fixes ? 6 : 0) + 3 * qint64(std::max(track.pointCount, 0)));
    if (fixes && !in.readFix(QStringLiteral("原点"), &track.originFix))
        return false;
    for (int i = 1; i <= track.pointCount; ++i) {
        Fix point;
        if (!in.readFix(QStringLiteral("点%1").arg(i), &point))
            return false;
        track.pointX[i] = point.x;
        track.pointY[i] = point.y;
        track.pointZ[i] = point.z;
    }
    // Outside mode 1 the points are the last numbers, and nothing after them is read.
    return !fixes || in.readFix(QStringLiteral("終点"), &track.endFix);
}

} // namespace

bool readTrack(QIODevice &device, TrackRecord &track, QString *reason)
{
    TrackReader in(device);
    // Numbers go into a copy, so a failure halfway leaves track untouched. As the copy starts from
    // track, values the file does not supply, such as the fixes outside mode 1, stay as the caller
    // had them.
    TrackRecord working = track;
    if (!readNumbers(in, working)) {
        *reason = in.error()->message();
        return false;
    }
    track = working;
    return true;
}
