#include "gpxwriter.h"

#include "geodesy.h"
#include "gpxextension.h"
#include "gpxnamespaces.h"
#include "printitems.h"

#include <QXmlStreamWriter>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

QString gpxSingleText(float value)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, r.ptr - buffer);
}

namespace {

const QString ORIGIN_NAME = QStringLiteral("原点");
const QString END_NAME = QStringLiteral("終点");

// Converted degrees carry nine decimals, a tenth of a millimetre on the ground.
QString degreeText(double value)
{
    return trimmedDecimal(value, 9);
}

bool latitudeInRange(double v)
{
    return std::isfinite(v) && v >= -90.0 && v <= 90.0;
}

bool longitudeInRange(double v)
{
    return std::isfinite(v) && v >= -180.0 && v <= 180.0;
}

QString modeText(int coordMode)
{
    return coordMode == 1 ? QStringLiteral("東西・南北の距離（m）、原点と終点つき")
                          : QStringLiteral("経度・緯度（度）");
}

struct GpxPoint
{
    QString latitude;
    QString longitude;
    QString altitude;
    // A metric point's metres east and north as the logger sent them; empty for any other point.
    QString east;
    QString north;
};

void writePoint(
    QXmlStreamWriter &xml, const QString &element, const GpxPoint &point, const QString &name = {})
{
    xml.writeStartElement(element);
    xml.writeAttribute(QStringLiteral("lat"), point.latitude);
    xml.writeAttribute(QStringLiteral("lon"), point.longitude);
    xml.writeTextElement(QStringLiteral("ele"), point.altitude);
    if (!name.isEmpty())
        xml.writeTextElement(QStringLiteral("name"), name);
    if (!point.east.isEmpty()) {
        xml.writeStartElement(QStringLiteral("extensions"));
        xml.writeEmptyElement(QELVO_GPX_NAMESPACE, QelvoGpx::POINT);
        xml.writeAttribute(QStringLiteral("x"), point.east);
        xml.writeAttribute(QStringLiteral("y"), point.north);
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

// The texts of every point a GPX document holds, each checked to be a position on the earth.
struct GpxPoints
{
    GpxPoint origin; // the fixes of a metric track
    GpxPoint end;
    std::vector<GpxPoint> trackPoints;
};

// A fix in degrees as a GPX point; false with the reason where it is no position on the earth.
bool degreePoint(const Fix &fix, const QString &which, GpxPoint *point, QString *reason)
{
    if (!latitudeInRange(fix.y) || !longitudeInRange(fix.x) || !std::isfinite(fix.z)) {
        *reason = QStringLiteral(
            "%1の位置（経度 %2、緯度 %3、高度 %4）は地球上の位置として書けません。")
                      .arg(which)
                      .arg(fix.x)
                      .arg(fix.y)
                      .arg(fix.z);
        return false;
    }
    *point = { gpxSingleText(fix.y), gpxSingleText(fix.x), gpxSingleText(fix.z), {}, {} };
    return true;
}

// The points of a metric track converted about its origin fix; false with the reason at the first
// that has no latitude and longitude.
bool convertedPoints(const TrackRecord &track, std::vector<GpxPoint> *points, QString *reason)
{
    const std::vector<GeoPosition> converted = geographicPoints(track);
    for (int i = 1; i <= track.pointCount; ++i) {
        const GeoPosition &p = converted[std::size_t(i - 1)];
        if (!std::isfinite(track.pointX[i]) || !std::isfinite(track.pointY[i])
            || !std::isfinite(track.pointZ[i]) || !latitudeInRange(p.latitude)
            || !longitudeInRange(p.longitude)) {
            *reason
                = QStringLiteral("点%1（東 %2 m、北 %3 m、高度 %4 m）は緯度・経度に直せません。")
                      .arg(i)
                      .arg(track.pointX[i])
                      .arg(track.pointY[i])
                      .arg(track.pointZ[i]);
            return false;
        }
        points->push_back(
            { degreeText(p.latitude), degreeText(p.longitude), gpxSingleText(track.pointZ[i]),
                gpxSingleText(track.pointX[i]), gpxSingleText(track.pointY[i]) });
    }
    return true;
}

// Every point of track as its GPX shows it; false with the reason at the first that cannot be
// written, the fixes of a metric track before its points.
bool collectPoints(const TrackRecord &track, GpxPoints *points, QString *reason)
{
    points->trackPoints.reserve(std::size_t(std::max(track.pointCount, 0)));
    if (track.coordMode == 1)
        return degreePoint(track.originFix, ORIGIN_NAME, &points->origin, reason)
            && degreePoint(track.endFix, END_NAME, &points->end, reason)
            && convertedPoints(track, &points->trackPoints, reason);
    for (int i = 1; i <= track.pointCount; ++i) {
        if (!degreePoint(Fix { track.pointX[i], track.pointY[i], track.pointZ[i] },
                QStringLiteral("点%1").arg(i), &points->trackPoints.emplace_back(), reason))
            return false;
    }
    return true;
}

void startGpx(QXmlStreamWriter &xml)
{
    xml.writeStartDocument();
    xml.writeDefaultNamespace(GPX_1_1);
    xml.writeNamespace(
        QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
    xml.writeNamespace(QELVO_GPX_NAMESPACE, QELVO_GPX_PREFIX);
    xml.writeStartElement(GPX_1_1, QStringLiteral("gpx"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    xml.writeAttribute(QStringLiteral("creator"), QStringLiteral("qelvo"));
    xml.writeAttribute(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"),
        QStringLiteral("schemaLocation"),
        QStringLiteral(
            "http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd"));
}

// The track in words; the reader takes the sampling interval back from it.
void writeMetadata(QXmlStreamWriter &xml, const TrackRecord &track)
{
    xml.writeStartElement(QStringLiteral("metadata"));
    xml.writeTextElement(QStringLiteral("desc"),
        QStringLiteral(
            "ＱＥＬＶＯ のトラック。サンプリング間隔 %1 秒、点の数 %2、座標モード %3（%4）。")
            .arg(track.sampleInterval)
            .arg(std::max(track.pointCount, 0))
            .arg(track.coordMode)
            .arg(modeText(track.coordMode)));
    xml.writeEndElement();
}

// How the points of a metric track became latitudes and longitudes.
QString conversionText(const GpxPoint &origin)
{
    return QStringLiteral(
        "点の位置は、原点（緯度 %1°、経度 %2°、高度 %3 m）から東へ x m、北へ y m、"
        "高度 z m の位置を、原点を中心とする局地直交座標（東・北・上）として "
        "WGS84 楕円体上の緯度・経度に GeographicLib の LocalCartesian で変換したものです。"
        "標高は記録された高度 z のままです。")
        .arg(origin.latitude, origin.longitude, origin.altitude);
}

void writeFix(QXmlStreamWriter &xml, const QString &element, const Fix &fix)
{
    xml.writeEmptyElement(QELVO_GPX_NAMESPACE, element);
    xml.writeAttribute(QStringLiteral("x"), gpxSingleText(fix.x));
    xml.writeAttribute(QStringLiteral("y"), gpxSingleText(fix.y));
    xml.writeAttribute(QStringLiteral("z"), gpxSingleText(fix.z));
}

// The record's own values, which GPX has no element for (see gpxextension.h).
void writeTrackExtension(
    QXmlStreamWriter &xml, const TrackRecord &track, const std::vector<GpxPoint> &points)
{
    std::vector<GpxPosition> positions;
    positions.reserve(points.size());
    for (const GpxPoint &p : points)
        positions.push_back(
            { p.latitude.toDouble(), p.longitude.toDouble(), p.altitude.toDouble() });
    xml.writeStartElement(QStringLiteral("extensions"));
    xml.writeStartElement(QELVO_GPX_NAMESPACE, QelvoGpx::TRACK);
    xml.writeAttribute(QelvoGpx::POINT_COUNT, QString::number(track.pointCount));
    xml.writeAttribute(QelvoGpx::SAMPLE_INTERVAL, QString::number(track.sampleInterval));
    xml.writeAttribute(QelvoGpx::COORD_MODE, QString::number(track.coordMode));
    xml.writeAttribute(QelvoGpx::AUX_CODE, QString::number(track.auxCode));
    xml.writeAttribute(QelvoGpx::POSITIONS, gpxPositionsDigest(positions));
    if (track.coordMode == 1) {
        writeFix(xml, QelvoGpx::ORIGIN_FIX, track.originFix);
        writeFix(xml, QelvoGpx::END_FIX, track.endFix);
    }
    xml.writeEndElement(); // qelvo:track
    xml.writeEndElement(); // extensions
}

QByteArray gpxDocument(const TrackRecord &track, const GpxPoints &points)
{
    const bool metric = track.coordMode == 1;
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    startGpx(xml);
    writeMetadata(xml, track);
    if (metric) {
        writePoint(xml, QStringLiteral("wpt"), points.origin, ORIGIN_NAME);
        writePoint(xml, QStringLiteral("wpt"), points.end, END_NAME);
    }
    xml.writeStartElement(QStringLiteral("trk"));
    if (metric)
        xml.writeTextElement(QStringLiteral("desc"), conversionText(points.origin));
    writeTrackExtension(xml, track, points.trackPoints);
    xml.writeStartElement(QStringLiteral("trkseg"));
    for (const GpxPoint &p : points.trackPoints)
        writePoint(xml, QStringLiteral("trkpt"), p);
    xml.writeEndElement(); // trkseg
    xml.writeEndElement(); // trk
    xml.writeEndElement(); // gpx
    xml.writeEndDocument();
    return out;
}

} // namespace

bool gpxBytes(const TrackRecord &track, QByteArray *bytes, QString *reason)
{
    if (const QString tooMany = tooManyPointsReason(track.pointCount); !tooMany.isEmpty()) {
        *reason = tooMany;
        return false;
    }
    GpxPoints points;
    if (!collectPoints(track, &points, reason))
        return false;
    *bytes = gpxDocument(track, points);
    return true;
}
