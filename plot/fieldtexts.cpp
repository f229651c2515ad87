/*
 * Writes track values as the short texts of the plot's fields by choosing a pattern and handing
 * the number to formatPattern(). Signed values share one template that picks between two patterns;
 * the scale text takes its unit from coordMode.
 */
#include "fieldtexts.h"

#include "formatpattern.h"
#include "plotview.h"
#include "trackoffsets.h"

#include <cmath>

namespace {

struct FieldPatterns
{
    QString positive;
    QString negative;
};

const FieldPatterns LONGITUDE { QStringLiteral("東経###.####°"), QStringLiteral("西経###.####°") };
const FieldPatterns LATITUDE { QStringLiteral("北緯##.####°"), QStringLiteral("南緯##.####°") };
const FieldPatterns ALTITUDE { QStringLiteral("海抜＋####ｍ"), QStringLiteral("海抜－####ｍ") };

// The hemisphere word or sea-level sign carries the sign; the number is the magnitude.
template <typename T> QString fieldText(T value, const FieldPatterns &patterns)
{
    // std::fabs keeps the type, so a float reaches the float overload of formatPattern() and a
    // double the double one. Zero, -0.0 included, takes the positive pattern; NaN fails the
    // comparison and takes the negative one.
    return formatPattern(std::fabs(value), value >= T(0) ? patterns.positive : patterns.negative);
}

} // namespace

QString longitudeFieldText(float degrees)
{
    return fieldText(degrees, LONGITUDE);
}

QString longitudeFieldText(double degrees)
{
    return fieldText(degrees, LONGITUDE);
}

QString latitudeFieldText(float degrees)
{
    return fieldText(degrees, LATITUDE);
}

QString latitudeFieldText(double degrees)
{
    return fieldText(degrees, LATITUDE);
}

FixFieldTexts fixFieldTexts(const Fix &fix)
{
    return { fieldText(fix.x, LONGITUDE), fieldText(fix.y, LATITUDE), fieldText(fix.z, ALTITUDE) };
}

QString pointCountText(const TrackRecord &track)
{
    return formatPattern(qint64(track.pointCount), QStringLiteral("#####"));
}

QString samplingTimeText(const TrackRecord &track)
{
    return formatPattern(int(track.sampleInterval), QStringLiteral("###s"));
}

QString scalePattern(int coordMode)
{
    return coordMode == 0 ? QStringLiteral("##.####°") : QStringLiteral("######m");
}

QString scaleText(double width, int coordMode)
{
    // In metres 1234.5678 becomes 1235m; in degrees 0.05 becomes .05°, as formatPattern() writes
    // no zero before the point.
    return formatPattern(float(width), scalePattern(coordMode));
}

QString automaticScaleText(const TrackRecord &track)
{
    const PlotView view = automaticView(offsetMaxima(track, plottedPointCount(track)));
    return scaleText(view.width, track.coordMode);
}
