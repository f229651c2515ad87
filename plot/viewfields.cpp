/*
 * Turns a plot view into the texts and exact numbers of the settings fields, and edited texts back
 * into a view. What viewFields returns comes back to requestedView as `shown`: comparing each text
 * with the shown one tells which fields were edited, and just those are parsed. The centre is held
 * as an offset from a reference fix, in degrees for coordMode 0 and in local metres for coordMode
 * 1, so both directions go through centreFix and, for metres, LocalFrame.
 */
#include "viewfields.h"

#include "fieldtexts.h"
#include "geodesy.h"
#include "trackoffsets.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// Must hold before centreFix is called: coordMode 0 reads entry 1 of the point arrays, while
// coordMode 1 uses originFix and so needs no point.
bool hasCentrePosition(const TrackRecord &track)
{
    return track.coordMode == 1 || (track.coordMode == 0 && plottedPointCount(track) > 0);
}

// Point 1 of a degree track, the origin fix of a metric one.
Fix centreFix(const TrackRecord &track)
{
    if (track.coordMode == 0)
        return Fix { track.pointX[1], track.pointY[1], track.pointZ[1] };
    return track.originFix;
}

// Full-width digits, signs, point and letters as their plain forms; a minus sign as '-'.
QString plainForm(const QString &text)
{
    QString plain = text.normalized(QString::NormalizationForm_KC).trimmed();
    // KC normalization leaves U+2212 as it is, so the minus sign needs its own replacement.
    plain.replace(QChar(0x2212), QLatin1Char('-'));
    return plain;
}

std::optional<double> readDegrees(
    const QString &text, const QString &positiveWord, const QString &negativeWord, double limit)
{
    static const QRegularExpression signedNumber(
        QStringLiteral(R"(^([+-]?) *(\d+\.?\d*|\.\d+) *°?$)"));
    // The number behind a direction word carries no sign: "西経139.7457°" gives -139.7457, but
    // "西経-139.7457" matches neither pattern and is refused.
    static const QRegularExpression worded(QStringLiteral(R"(^(\S\S) *(\d+\.?\d*|\.\d+) *°?$)"));
    const QString plain = plainForm(text);
    double value = 0.0;
    if (const QRegularExpressionMatch m = signedNumber.match(plain); m.hasMatch()) {
        value = m.captured(2).toDouble();
        if (m.captured(1) == QLatin1String("-"))
            value = -value;
    } else if (const QRegularExpressionMatch w = worded.match(plain); w.hasMatch()) {
        if (w.captured(1) == positiveWord)
            value = w.captured(2).toDouble();
        else if (w.captured(1) == negativeWord)
            value = -w.captured(2).toDouble();
        else
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // The limit is inclusive: with 180 the text "180" is accepted and "180.1" refused.
    if (!(std::fabs(value) <= limit))
        return std::nullopt;
    return value;
}

} // namespace

ViewFields viewFields(const TrackRecord &track, const PlotView &view)
{
    ViewFields fields;
    fields.width = view.width;
    fields.widthText = scaleText(view.width, track.coordMode);
    fields.hasCentre = hasCentrePosition(track);
    if (!fields.hasCentre)
        return fields;
    const Fix fix = centreFix(track);
    // With no offset the fix's own values go to the text functions, so no conversion through
    // LocalFrame can shift their last digits.
    if (view.centreX == 0.0 && view.centreY == 0.0) {
        fields.longitude = double(fix.x);
        fields.latitude = double(fix.y);
        fields.longitudeText = longitudeFieldText(fix.x);
        fields.latitudeText = latitudeFieldText(fix.y);
        return fields;
    }
    if (track.coordMode == 0) {
        fields.longitude = double(fix.x) + view.centreX;
        fields.latitude = double(fix.y) + view.centreY;
    } else {
        const GeoPosition centre
            = LocalFrame(fix).toGeographic(view.centreX, view.centreY, double(fix.z));
        fields.latitude = centre.latitude;
        fields.longitude = centre.longitude;
    }
    fields.longitudeText = longitudeFieldText(fields.longitude);
    fields.latitudeText = latitudeFieldText(fields.latitude);
    return fields;
}

FieldReading readLongitudeField(const QString &text)
{
    if (const auto value = readDegrees(text, QStringLiteral("東経"), QStringLiteral("西経"), 180.0))
        return { value, {} };
    return { std::nullopt,
        QStringLiteral("原点の経度「%1」を読み取れません。\n"
                       "東経139.7457°、西経139.7457°、-139.7457 のように、"
                       "180度までの経度を入れてください。")
            .arg(text) };
}

FieldReading readLatitudeField(const QString &text)
{
    if (const auto value = readDegrees(text, QStringLiteral("北緯"), QStringLiteral("南緯"), 90.0))
        return { value, {} };
    return { std::nullopt,
        QStringLiteral("原点の緯度「%1」を読み取れません。\n"
                       "北緯35.25°、南緯35.25°、-35.25 のように、"
                       "90度までの緯度を入れてください。")
            .arg(text) };
}

FieldReading readWidthField(const QString &text, int coordMode)
{
    const bool degrees = coordMode == 0;
    static const QRegularExpression number(QStringLiteral(R"(^\+?(\d+\.?\d*|\.\d+) *(m|°)?$)"));
    const QRegularExpressionMatch m = number.match(plainForm(text));
    // The unit may be left out, but one that is given has to suit the track: "3101°" on a metric
    // track compares true with false and is refused.
    if (m.hasMatch()
        && (m.captured(2).isEmpty() || (m.captured(2) == QStringLiteral("°")) == degrees)) {
        const double value = m.captured(1).toDouble();
        // The width is shown in single precision.
        if (value > 0.0 && value <= double(std::numeric_limits<float>::max()))
            return { value, {} };
    }
    const QString expected = degrees
        ? QStringLiteral(".0123°、0.0123 のように、0より大きい度数")
        : QStringLiteral("3101m、3101 のように、0より大きいメートル数");
    return { std::nullopt,
        QStringLiteral("幅「%1」を読み取れません。\n%2を入れてください。").arg(text, expected) };
}

ViewRequest requestedView(const TrackRecord &track, const PlotView &current,
    const ViewFields &shown, const QString &longitude, const QString &latitude,
    const QString &width)
{
    // Starting from a copy carries over the axis, and the centre too when it is not recomputed
    // below.
    PlotView view = current;
    if (shown.hasCentre && hasCentrePosition(track)) {
        // Exact values stand in for unedited fields, so editing the latitude alone does not round
        // the longitude to its shown text.
        double lon = shown.longitude;
        double lat = shown.latitude;
        if (longitude != shown.longitudeText) {
            const FieldReading reading = readLongitudeField(longitude);
            if (!reading.value)
                return { std::nullopt, reading.message };
            lon = *reading.value;
        }
        if (latitude != shown.latitudeText) {
            const FieldReading reading = readLatitudeField(latitude);
            if (!reading.value)
                return { std::nullopt, reading.message };
            lat = *reading.value;
        }
        // With both texts unchanged the stored offset stays as it is, instead of going to a
        // position and back.
        if (longitude != shown.longitudeText || latitude != shown.latitudeText) {
            const Fix fix = centreFix(track);
            if (track.coordMode == 0) {
                // Undoes the addition in viewFields: a longitude of 139.75 over a point 1 at 139.5
                // gives an offset of 0.25.
                view.centreX = lon - double(fix.x);
                view.centreY = lat - double(fix.y);
            } else {
                const QPointF centre = LocalFrame(fix).toLocal({ lat, lon, double(fix.z) });
                view.centreX = centre.x();
                view.centreY = centre.y();
            }
        }
    }
    // A width that cannot be read returns no view at all, so a centre already changed in the local
    // copy is dropped with it.
    if (width != shown.widthText) {
        const FieldReading reading = readWidthField(width, track.coordMode);
        if (!reading.value)
            return { std::nullopt, reading.message };
        view.width = *reading.value;
    } else {
        view.width = shown.width;
    }
    return { view, {} };
}
