/*
 * Compares two tracks in three passes and returns at the first difference: the coordinate arrays
 * by their bits, then the single fields as text, then the bits of the two fixes. The passes run
 * from the first array to the last fix, so a difference in pointX hides one in endFix.
 */
#include "trackcompare.h"

#include <QStringList>

#include <array>
#include <cstring>

QString trackDifference(const TrackRecord &a, const TrackRecord &b)
{
    const auto arrays = [](const TrackRecord &t) {
        // The order must match names below, since k picks both the array and the name reported for
        // it.
        return std::array { &t.pointX, &t.pointY, &t.pointZ, &t.plotX, &t.plotY };
    };
    const char *names[] = { "pointX", "pointY", "pointZ", "plotX", "plotY" };
    for (int k = 0; k < 5; ++k) {
        // Runs over the whole arrays whatever pointCount says, so values left behind the last
        // point count as a difference too.
        for (int i = 0; i <= MAX_POINT_INDEX; ++i) {
            const float x = (*arrays(a)[k])[i];
            const float y = (*arrays(b)[k])[i];
            // Comparing bits also makes a NaN equal to itself. Values that differ only in late
            // digits may look the same in the message, which prints six digits.
            if (std::memcmp(&x, &y, sizeof x) != 0)
                return QStringLiteral("%1[%2]: %3 != %4").arg(names[k]).arg(i).arg(x).arg(y);
        }
    }
    const auto fix
        = [](const Fix &f) { return QStringLiteral("%1 %2 %3").arg(f.x).arg(f.y).arg(f.z); };
    const auto fields = [&](const TrackRecord &t) {
        // Must keep the order of fieldNames, which is indexed alongside.
        return QStringList { QString::number(t.pointCount), QString::number(t.headerWord),
            QString::number(t.sampleInterval), QString::number(t.coordMode),
            QString::number(t.auxCode), fix(t.originFix), fix(t.endFix) };
    };
    const char *fieldNames[] = { "pointCount", "headerWord", "sampleInterval", "coordMode",
        "auxCode", "originFix", "endFix" };
    const QStringList fieldsA = fields(a);
    const QStringList fieldsB = fields(b);
    for (int k = 0; k < fieldsA.size(); ++k) {
        if (fieldsA[k] != fieldsB[k])
            return QStringLiteral("%1: %2 != %3").arg(fieldNames[k], fieldsA[k], fieldsB[k]);
    }
    // Fix values print to six digits; compare their bits too.
    const auto sameFix = [](const Fix &p, const Fix &q) {
        // Two x values of 1.0000001 and 1.0000002 both print as 1 and pass the text comparison,
        // but differ here. Going member by member keeps any padding in Fix out of it.
        return std::memcmp(&p.x, &q.x, sizeof p.x) == 0 && std::memcmp(&p.y, &q.y, sizeof p.y) == 0
            && std::memcmp(&p.z, &q.z, sizeof p.z) == 0;
    };
    if (!sameFix(a.originFix, b.originFix))
        return QStringLiteral("originFix differs in its last digits");
    if (!sameFix(a.endFix, b.endFix))
        return QStringLiteral("endFix differs in its last digits");
    return {};
}
