/*
 * Tells which point counts a track can have, zeroes a track in place and looks up segment starts.
 * The count checks answer with a reason, empty when the count passes.
 */
#include "trackrecord.h"

#include <algorithm>

QString impossibleCountReason(qint64 count, int coordMode)
{
    if (count < -2)
        return QStringLiteral("点の数%1はありえない値です（負の点の数は-1と-2だけです）。")
            .arg(count);
    if (count < 0 && coordMode != 1)
        return QStringLiteral(
            "点の数%1は座標モード1でなければありえない値です（座標モードは%2です）。")
            .arg(count)
            .arg(coordMode);
    return {};
}

QString tooManyPointsReason(qint64 count)
{
    // Negative counts pass here; impossibleCountReason judges those, and -1 in mode 1 passes both.
    if (count <= MAX_POINT_INDEX)
        return {};
    return QStringLiteral("点の数%1が上限の%2を超えています。").arg(count).arg(MAX_POINT_INDEX);
}

void clearTrack(TrackRecord &track)
{
    for (TrackRecord::PointArray *points :
        { &track.pointX, &track.pointY, &track.pointZ, &track.plotX, &track.plotY })
        points->fill(0.0f);
    track.pointCount = 0;
    track.headerWord = 0;
    track.sampleInterval = 0;
    track.coordMode = 0;
    track.auxCode = 0;
    track.originFix = Fix();
    track.endFix = Fix();
}

bool startsSegment(const SegmentStarts &segmentStarts, int point)
{
    // The binary search is right only while the list is ascending.
    return std::binary_search(segmentStarts.begin(), segmentStarts.end(), point);
}
