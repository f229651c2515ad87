/*
 * Judges point counts by returning a Japanese reason for refusal, or an empty text where there is
 * none.
 */
#include "trackrecord.h"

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
    // 3000 still passes, and so do negative counts, which impossibleCountReason judges.
    if (count <= MAX_POINT_INDEX)
        return {};
    return QStringLiteral("点の数%1が上限の%2を超えています。").arg(count).arg(MAX_POINT_INDEX);
}
