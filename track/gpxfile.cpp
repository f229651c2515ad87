/*
 * Turns a track record into GPX 1.1 and reads GPX back into a record. Writing has two stages:
 * collectPoints turns positions into checked texts and stops at the first it cannot write, then
 * gpxDocument builds the XML from those texts and has nothing left to refuse. Reading is one
 * forward pass by GpxReader, which gathers track, route and waypoint positions in separate lists;
 * readGpx takes one of them, thins it if it is too long and fills a fresh record. The caller's
 * bytes or track are set only once the whole conversion has succeeded.
 */
#include "gpxfile.h"

#include "geodesy.h"
#include "libraryreasons.h"
#include "readablefile.h"
#include "savefile.h"
#include "visibletext.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

const QString GPX_1_1 = QStringLiteral("http://www.topografix.com/GPX/1/1");
// Accepted when reading only; startGpx writes 1.1.
const QString GPX_1_0 = QStringLiteral("http://www.topografix.com/GPX/1/0");
const QString ORIGIN_NAME = QStringLiteral("原点");
const QString END_NAME = QStringLiteral("終点");

// The shortest decimal text that reads back to the same single-precision value. GPX's numbers are
// decimals, so never the exponent form.
QString singleText(float value)
{
    // Room for the longest finite values: 39 digits before the point, or a sign, "0." and about 45
    // decimals. That is why r.ec is not looked at, and why callers must check that the value is
    // finite first.
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, r.ptr - buffer);
}

// Converted degrees carry nine decimals, a tenth of a millimetre on the ground.
QString degreeText(double value)
{
    // The format gives a decimal point every time, so stripping zeros cannot reach the whole part:
    // 100.000000000 becomes "100." and then "100", and 35.500000000 becomes "35.5".
    QString text = QString::number(value, 'f', 9);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative value rounds to -0.000000000, which is stripped to "-0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

bool latitudeInRange(double v)
{
    // The bounds themselves count as in range, so a point on a pole can be written.
    return std::isfinite(v) && v >= -90.0 && v <= 90.0;
}

bool longitudeInRange(double v)
{
    return std::isfinite(v) && v >= -180.0 && v <= 180.0;
}

QString modeText(int coordMode)
{
    // Every mode but 1 is described as degrees, the same split that collectPoints makes.
    return coordMode == 1 ? QStringLiteral("東西・南北の距離（m）、原点と終点つき")
                          : QStringLiteral("経度・緯度（度）");
}

struct GpxPoint
{
    // Kept as the final texts, so that conversionText quotes the origin with the very digits its
    // waypoint carries.
    QString latitude;
    QString longitude;
    QString altitude;
};

void writePoint(
    QXmlStreamWriter &xml, const QString &element, const GpxPoint &point, const QString &name = {})
{
    xml.writeStartElement(element);
    // Attributes must come before any child element, while the start tag is still open. The GPX
    // schema fixes the order of the children too: ele before name.
    xml.writeAttribute(QStringLiteral("lat"), point.latitude);
    xml.writeAttribute(QStringLiteral("lon"), point.longitude);
    xml.writeTextElement(QStringLiteral("ele"), point.altitude);
    if (!name.isEmpty())
        xml.writeTextElement(QStringLiteral("name"), name);
    xml.writeEndElement();
}

// The texts of every point a GPX document holds, each checked to be a position on the earth.
struct GpxPoints
{
    // Filled for coordMode 1 only and left empty otherwise, when gpxDocument does not use them.
    GpxPoint origin; // the fixes of a metric track
    GpxPoint end;
    std::vector<GpxPoint> trackPoints;
};

// A fix in degrees as a GPX point; false with the reason where it is no position on the earth.
bool degreePoint(const Fix &fix, const QString &which, GpxPoint *point, QString *reason)
{
    // In a Fix x is the longitude and y the latitude, so the two swap places on the way to the
    // lat, lon order of GpxPoint.
    if (!latitudeInRange(fix.y) || !longitudeInRange(fix.x) || !std::isfinite(fix.z)) {
        *reason = QStringLiteral(
            "%1の位置（経度 %2、緯度 %3、高度 %4）は地球上の位置として書けません。")
                      .arg(which)
                      .arg(fix.x)
                      .arg(fix.y)
                      .arg(fix.z);
        return false;
    }
    *point = { singleText(fix.y), singleText(fix.x), singleText(fix.z) };
    return true;
}

// The points of a metric track converted about its origin fix; false with the reason at the first
// that has no latitude and longitude.
bool convertedPoints(const TrackRecord &track, std::vector<GpxPoint> *points, QString *reason)
{
    // The converted positions count from 0 while the record's arrays count from 1, hence the i - 1
    // below.
    const std::vector<GeoPosition> converted = geographicPoints(track);
    for (int i = 1; i <= track.pointCount; ++i) {
        const GeoPosition &p = converted[std::size_t(i - 1)];
        // The recorded values are tested as well as the converted ones, because z goes into the
        // file directly from the record and not from the conversion.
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
        // Points before a failing one stay in the list; gpxBytes then gives up, so a partial list
        // is not written.
        points->push_back(
            { degreeText(p.latitude), degreeText(p.longitude), singleText(track.pointZ[i]) });
    }
    return true;
}

// Every point of track as its GPX shows it; false with the reason at the first that cannot be
// written, the fixes of a metric track before its points.
bool collectPoints(const TrackRecord &track, GpxPoints *points, QString *reason)
{
    // A negative count is taken as 0; cast to size_t as it is, it would ask for an enormous
    // reservation.
    points->trackPoints.reserve(std::size_t(std::max(track.pointCount, 0)));
    // The && chain sets the order in which faults are reported: origin, end, then the points. It
    // also stops before the conversion if the origin is no position to convert about.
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
    // Both namespaces are declared before the root element is started, so that the declarations
    // land on it. The elements written later by plain name then belong to GPX through the default
    // namespace, without a prefix.
    xml.writeDefaultNamespace(GPX_1_1);
    xml.writeNamespace(
        QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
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
    // The words サンプリング間隔, the number and 秒 must stay in step with the pattern in readDescription;
    // if this wording changes alone, the interval no longer reads back.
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

QByteArray gpxDocument(const TrackRecord &track, const GpxPoints &points)
{
    const bool metric = track.coordMode == 1;
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    startGpx(xml);
    // The GPX schema wants metadata first, then waypoints, then tracks.
    writeMetadata(xml, track);
    if (metric) {
        writePoint(xml, QStringLiteral("wpt"), points.origin, ORIGIN_NAME);
        writePoint(xml, QStringLiteral("wpt"), points.end, END_NAME);
    }
    xml.writeStartElement(QStringLiteral("trk"));
    // The reader does not search this desc for an interval, since its parent is trk and not
    // metadata or the root.
    if (metric)
        xml.writeTextElement(QStringLiteral("desc"), conversionText(points.origin));
    xml.writeStartElement(QStringLiteral("trkseg"));
    for (const GpxPoint &p : points.trackPoints)
        writePoint(xml, QStringLiteral("trkpt"), p);
    xml.writeEndElement(); // trkseg
    xml.writeEndElement(); // trk
    xml.writeEndElement(); // gpx
    xml.writeEndDocument();
    return out;
}

// ---- reading

struct ReadPoint
{
    // The fields have no initial values; readPoint sets all three before it returns true.
    float latitude;
    float longitude;
    float altitude;
};

enum class Kind { Track, Route, Waypoints };

// NotANumber and OutOfRange are kept apart because they lead to different messages for the user.
enum class NumberResult { Ok, NotANumber, OutOfRange };

// A decimal (or exponent) number as single precision; magnitudes too small for it read as zero.
NumberResult parseSingle(QStringView text, float *value)
{
    // Characters outside Latin-1 turn into a replacement that no number contains, so such text is
    // refused. The leading plus is taken off because from_chars does not accept one.
    QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.startsWith('+'))
        bytes.remove(0, 1);
    const char *begin = bytes.constData(), *end = begin + bytes.size();
    const auto r = std::from_chars(begin, end, *value, std::chars_format::general);
    // The whole text must be used up: "12abc" stops at the "a" and is no number.
    if (bytes.isEmpty() || r.ptr != end)
        return NumberResult::NotANumber;
    // from_chars reports too large and too small alike and leaves *value untouched, so the text is
    // read again as a double to tell them apart: 1e60 is out of range, while -1e-60 becomes -0.
    if (r.ec == std::errc::result_out_of_range) {
        double wide = 0.0;
        const auto w = std::from_chars(begin, end, wide, std::chars_format::general);
        if (w.ec == std::errc() && std::fabs(wide) < 1.0) {
            *value = std::signbit(wide) ? -0.0f : 0.0f;
            return NumberResult::Ok;
        }
        return NumberResult::OutOfRange;
    }
    // from_chars also reads "inf" and "nan", which are refused here.
    if (r.ec != std::errc() || !std::isfinite(*value))
        return NumberResult::NotANumber;
    return NumberResult::Ok;
}

QString shown(QStringView text)
{
    // Trimmed as in parseSingle, so the message shows the text that was judged.
    return visibleBytes(text.trimmed().toUtf8(), 24);
}

// Serves one document: call read() once, and use chosen() and sampleInterval() only after it has
// returned true. The device must stay open and alive during read().
class GpxReader
{
public:
    explicit GpxReader(QIODevice &device)
        : m_xml(&device)
    { }

    bool read(QString *reason);

    const std::vector<ReadPoint> &chosen() const
    {
        // Waypoints come last, so the two fixes written with a metric track are not mistaken for
        // its points when the track has some. The reference is into the reader and lasts only as
        // long as it does.
        if (!m_track.empty())
            return m_track;
        if (!m_route.empty())
            return m_route;
        return m_waypoints;
    }
    int sampleInterval() const { return m_sampleInterval; }

private:
    bool fail(const QString &why)
    {
        // Returns false in every case, so that callers can report and leave in one statement. The
        // line is where the XML reader stands at that moment.
        m_reason = QStringLiteral("%1行目：%2").arg(m_xml.lineNumber()).arg(why);
        return false;
    }
    bool xmlFailure();
    bool readRoot();
    bool readContent();
    bool readStart(QStringList &open);
    void readEnd(QStringList &open);
    bool readAfterRoot();
    bool readPoint(const QString &element, ReadPoint *point);
    void readDescription();

    QXmlStreamReader m_xml;
    QString m_namespace;
    QString m_reason;
    std::vector<ReadPoint> m_track, m_route, m_waypoints, m_current;
    int m_sampleInterval = 0;
};

bool GpxReader::xmlFailure()
{
    m_reason = QStringLiteral("%1行目、%2文字目：%3")
                   .arg(m_xml.lineNumber())
                   .arg(m_xml.columnNumber())
                   .arg(xmlReaderReason(m_xml));
    return false;
}

bool GpxReader::read(QString *reason)
{
    // Each stage runs only if the one before it succeeded, and leaves the XML reader where the
    // next one starts.
    const bool ok = readRoot() && readContent() && readAfterRoot();
    if (!ok)
        *reason = m_reason;
    return ok;
}

// The first element, which must be the root of a GPX document.
bool GpxReader::readRoot()
{
    // atEnd() is also true after an error, so this loop ends on broken input as well.
    while (!m_xml.atEnd() && !m_xml.isStartElement())
        m_xml.readNext();
    if (m_xml.hasError()) {
        // An empty file ends up here, and is told to be no GPX rather than broken XML.
        if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            return fail(QStringLiteral("GPX ファイルではありません（XML の要素がありません）。"));
        return xmlFailure();
    }
    // Later elements count as GPX only if they are in this same namespace, which may be empty for
    // files that declare none.
    m_namespace = m_xml.namespaceUri().toString();
    if (m_xml.name() != QLatin1String("gpx")
        || !(m_namespace == GPX_1_1 || m_namespace == GPX_1_0 || m_namespace.isEmpty()))
        return fail(QStringLiteral("GPX ファイルではありません（最初の要素が「%1」です）。")
                        .arg(visibleText(m_xml.qualifiedName().toString())));
    return true;
}

// Everything below the root, up to the root's end.
bool GpxReader::readContent()
{
    // Names of the open GPX elements below the root; an empty name stands for a foreign element.
    QStringList open;
    while (!m_xml.atEnd()) {
        m_xml.readNext();
        if (m_xml.isStartElement()) {
            if (!readStart(open))
                return false;
        } else if (m_xml.isEndElement()) {
            // readStart consumes points and descriptions up to their own end tags, so an end with
            // nothing open can only be the root's.
            if (open.isEmpty())
                return true; // the end of the root
            readEnd(open);
        }
    }
    // Reached only when the XML broke before the root's end. The error stays set in m_xml, and
    // readAfterRoot reports it.
    return true;
}

// An element below the root: a point or the description, each read whole, or any other, which is
// entered; a track or route of the root starts its points anew.
bool GpxReader::readStart(QStringList &open)
{
    // A foreign element gets the empty name, so it matches no test below but still takes its place
    // in open, which keeps the nesting right.
    const QString name = m_xml.namespaceUri() == m_namespace ? m_xml.name().toString() : QString();
    const QString parent = open.isEmpty() ? QStringLiteral("gpx") : open.last();
    const bool pointHere = (name == QLatin1String("trkpt") && parent == QLatin1String("trkseg"))
        || (name == QLatin1String("rtept") && parent == QLatin1String("rte"))
        || (name == QLatin1String("wpt") && open.isEmpty());
    if (pointHere) {
        ReadPoint point;
        // The point is read and checked even if it is then not counted, so a bad one fails the
        // file wherever it sits.
        if (!readPoint(name, &point))
            return false;
        // Points count only in the root's own tracks and routes.
        if (name == QLatin1String("wpt"))
            m_waypoints.push_back(point);
        else if (open.first() == QLatin1String("trk") || open.first() == QLatin1String("rte"))
            m_current.push_back(point);
        return true;
    }
    // GPX 1.1 has the description in metadata, GPX 1.0 directly under the root.
    if (name == QLatin1String("desc") && (parent == QLatin1String("metadata") || open.isEmpty())) {
        readDescription();
        return m_xml.hasError() ? xmlFailure() : true;
    }
    // Drops what a track or route that was not kept left behind. A new trkseg does not clear the
    // list, which is how the segments of a track are joined.
    if (open.isEmpty() && (name == QLatin1String("trk") || name == QLatin1String("rte")))
        m_current.clear();
    open.append(name);
    return true;
}

// The end of an element below the root. The first track and the first route of the root are kept.
void GpxReader::readEnd(QStringList &open)
{
    const QString name = open.takeLast();
    // Only the end of a direct child of the root matters; trkseg and deeper elements just leave
    // the list.
    if (!open.isEmpty())
        return;
    // A track without points leaves m_track empty, so the next one gets its chance: with 0 points
    // in the first and 5 in the second, the second is kept.
    if (name == QLatin1String("trk") && m_track.empty())
        m_track.swap(m_current);
    else if (name == QLatin1String("rte") && m_route.empty())
        m_route.swap(m_current);
}

// Whatever follows the root must still be well-formed XML.
bool GpxReader::readAfterRoot()
{
    // After an error in readContent the loop does not run, and the error is reported at once.
    while (!m_xml.atEnd() && !m_xml.hasError())
        m_xml.readNext();
    return m_xml.hasError() ? xmlFailure() : true;
}

bool GpxReader::readPoint(const QString &element, ReadPoint *point)
{
    // Copied now, because the reader forgets them as soon as it moves on. On success it is left
    // standing on the point's end tag.
    const QXmlStreamAttributes attributes = m_xml.attributes();
    auto coordinate = [&](const char *attribute, const QString &what, double limit, float *out) {
        if (!attributes.hasAttribute(QLatin1String(attribute)))
            return fail(QStringLiteral("点（%1）に%2（%3）がありません。")
                            .arg(element, what, QLatin1String(attribute)));
        const QStringView text = attributes.value(QLatin1String(attribute));
        const NumberResult result = parseSingle(text, out);
        if (result == NumberResult::NotANumber)
            return fail(QStringLiteral("点（%1）の%2「%3」は数値ではありません。")
                            .arg(element, what, shown(text)));
        // OutOfRange is tested first, since *out has not been set in that case. For latitude 90
        // passes and 90.5 does not.
        if (result == NumberResult::OutOfRange || std::fabs(*out) > limit)
            return fail(QStringLiteral("点（%1）の%2「%3」が-%4から%4までの範囲を超えています。")
                            .arg(element, what, shown(text))
                            .arg(limit));
        return true;
    };
    if (!coordinate("lat", QStringLiteral("緯度"), 90.0, &point->latitude)
        || !coordinate("lon", QStringLiteral("経度"), 180.0, &point->longitude))
        return false;
    // Stands when the point has no ele; an empty ele, by contrast, is refused as not a number.
    point->altitude = 0.0f;

    int depth = 0;
    while (!m_xml.atEnd()) {
        m_xml.readNext();
        if (m_xml.isStartElement()) {
            // Only an ele directly in the point counts; one inside its extensions is met at a
            // greater depth.
            if (depth == 0 && m_xml.namespaceUri() == m_namespace
                && m_xml.name() == QLatin1String("ele")) {
                // Reads past the end tag of ele, so depth must not be raised for it. A child
                // element inside ele is an error.
                const QString text = m_xml.readElementText();
                if (m_xml.hasError())
                    return xmlFailure();
                switch (parseSingle(text, &point->altitude)) {
                case NumberResult::Ok:
                    break;
                case NumberResult::NotANumber:
                    return fail(QStringLiteral("点（%1）の標高「%2」は数値ではありません。")
                                    .arg(element, shown(text)));
                case NumberResult::OutOfRange:
                    return fail(
                        QStringLiteral("点（%1）の標高「%2」は単精度の数値の範囲を超えています。")
                            .arg(element, shown(text)));
                }
                continue;
            }
            ++depth;
        } else if (m_xml.isEndElement()) {
            if (depth == 0)
                return true;
            --depth;
        }
    }
    // The loop runs out only if the XML broke off before the point's end.
    return xmlFailure();
}

void GpxReader::readDescription()
{
    // At most six digits, so toInt() cannot overflow.
    static const QRegularExpression interval(
        QStringLiteral("サンプリング間隔\\s*(-?\\d{1,6})\\s*秒"));
    // Markup inside the description is read through instead of raising an error.
    const QString text = m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
    const QRegularExpressionMatch match = interval.match(text);
    if (match.hasMatch()) {
        const int value = match.captured(1).toInt();
        // An interval of 40000 matches the pattern but does not fit 16 bits and is ignored, which
        // also makes the cast in readGpx lossless.
        if (value >= std::numeric_limits<qint16>::min()
            && value <= std::numeric_limits<qint16>::max())
            m_sampleInterval = value;
    }
}

} // namespace

bool gpxBytes(const TrackRecord &track, QByteArray *bytes, QString *reason)
{
    // Must come before collectPoints, which uses the count to index the record's arrays.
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

bool writeGpxFile(const QString &path, const TrackRecord &track, QString *errorMessage)
{
    QByteArray bytes;
    QString reason;
    // Saving is tried only with a complete document, so a track that cannot be written never
    // reaches the file.
    if (!gpxBytes(track, &bytes, &reason) || !saveFileContents(path, bytes, &reason)) {
        *errorMessage
            = QStringLiteral("ファイル「%1」に保存できません。%2").arg(visiblePath(path), reason);
        return false;
    }
    return true;
}

bool readGpx(QIODevice &device, TrackRecord &track, QString *reason, GpxReadCounts *counts)
{
    GpxReader reader(device);
    if (!reader.read(reason))
        return false;
    const std::vector<ReadPoint> &points = reader.chosen();
    const qint64 n = qint64(points.size());
    // With no points at all this is 0, and the result is an empty track, not a failure.
    const int kept = int(std::min<qint64>(n, MAX_POINT_INDEX));

    // Filled apart and copied over at the end, so that track keeps its contents if reading fails.
    auto working = std::make_unique<TrackRecord>();
    working->pointCount = kept;
    working->sampleInterval = qint16(reader.sampleInterval());
    for (int i = 0; i < kept; ++i) {
        // Evenly spread over the points read, the first and the last among them.
        const qint64 from = kept == n ? i : (qint64(i) * (n - 1) + (kept - 1) / 2) / (kept - 1);
        working->pointX[i + 1] = points[std::size_t(from)].longitude;
        working->pointY[i + 1] = points[std::size_t(from)].latitude;
        working->pointZ[i + 1] = points[std::size_t(from)].altitude;
    }
    track = *working;
    if (counts)
        *counts = { n, kept };
    return true;
}

bool readGpxFile(const QString &path, TrackRecord &track, QString *errorMessage, QString *notice)
{
    // Cleared first, so that a notice after success can only be about this file.
    notice->clear();
    QFile file;
    if (!openReadableFile(path, file, errorMessage))
        return false;
    const QString shownPath = visiblePath(path);
    QString reason;
    GpxReadCounts counts;
    if (!readGpx(file, track, &reason, &counts)) {
        *errorMessage = QStringLiteral("ファイル「%1」を GPX として読み出せません。%2")
                            .arg(shownPath, reason);
        return false;
    }
    // Thinning is not a failure: the function still returns true, and the notice alone tells of
    // it.
    if (counts.pointsRead > counts.pointsKept)
        *notice = QStringLiteral(
            "ファイル「%1」の点は%2個ありました。等間隔に間引いて%3個を読み込みました。")
                      .arg(shownPath)
                      .arg(counts.pointsRead)
                      .arg(counts.pointsKept);
    return true;
}
