#include "gpxreader.h"

#include "gpxmessages.h"
#include "gpxnamespaces.h"
#include "gpxwriter.h"
#include "libraryreasons.h"
#include "printitems.h"
#include "visibletext.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr qint64 NO_TIME = std::numeric_limits<qint64>::min();

struct ReadPoint
{
    float latitude;
    float longitude;
    float altitude;
    // The values as the file writes them, to tell what the record rounds away.
    double exactLatitude;
    double exactLongitude;
    double exactAltitude;
    qint64 time; // milliseconds since 1970 UTC, or NO_TIME
};

// One track or route of the root, or the waypoints: how many points, the points themselves where
// they are kept, and what else they held.
struct ReadSource
{
    qint64 count = 0;
    std::vector<ReadPoint> points;
    std::vector<std::size_t> segmentStarts; // indices into points of segments after the first
    int segments = 0;
    quint64 lastSegment = 0; // the serial of the segment of the last point
    QString name;
    qint64 firstTime = NO_TIME;
    bool names = false;
    bool extensions = false;
    QStringList otherElements;

    void noteElement(const QString &name)
    {
        if (name.isEmpty() || name == QLatin1String("extensions"))
            extensions = true;
        else if (name == QLatin1String("name"))
            names = true;
        else if (!otherElements.contains(name))
            otherElements.append(name);
    }
};

enum class NumberResult { Ok, NotANumber, OutOfRange };

// A decimal (or exponent) number as single precision, and as double precision in *exact;
// magnitudes too small for single precision read as zero.
NumberResult parseSingle(QStringView text, float *value, double *exact)
{
    QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.startsWith('+'))
        bytes.remove(0, 1);
    const char *begin = bytes.constData(), *end = begin + bytes.size();
    const auto r = std::from_chars(begin, end, *value, std::chars_format::general);
    if (bytes.isEmpty() || r.ptr != end)
        return NumberResult::NotANumber;
    double wide = 0.0;
    const auto w = std::from_chars(begin, end, wide, std::chars_format::general);
    *exact = w.ec == std::errc() ? wide : 0.0;
    if (r.ec == std::errc::result_out_of_range) {
        if (w.ec == std::errc() && std::fabs(wide) < 1.0) {
            *value = std::signbit(wide) ? -0.0f : 0.0f;
            return NumberResult::Ok;
        }
        return NumberResult::OutOfRange;
    }
    if (r.ec != std::errc() || !std::isfinite(*value))
        return NumberResult::NotANumber;
    return NumberResult::Ok;
}

// An xsd:dateTime; one without a zone is UTC, as GPX's times are. NO_TIME where it reads as none.
qint64 parseTime(const QString &text)
{
    QDateTime time = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!time.isValid())
        return NO_TIME;
    if (time.timeSpec() == Qt::LocalTime)
        time.setTimeSpec(Qt::UTC);
    return time.toMSecsSinceEpoch();
}

QString shown(QStringView text)
{
    return visibleBytes(text.trimmed().toUtf8(), 24);
}

class GpxReader
{
public:
    GpxReader(QIODevice &device, int wantedTrack)
        : m_xml(&device)
        , m_wantedTrack(wantedTrack)
    { }

    bool read(QString *reason);

    // The track wanted (or else the first route, or else the waypoints) and the file's counts
    // in *file; false with the reason when there is no such track.
    bool choose(const ReadSource **source, GpxFileDescription *file, QString *reason) const;
    int sampleInterval() const { return m_sampleInterval; }

private:
    bool fail(const QString &why)
    {
        m_reason = QStringLiteral("%1行目：%2").arg(m_xml.lineNumber()).arg(why);
        return false;
    }
    bool xmlFailure();
    bool readRoot();
    bool readContent();
    bool readStart(QStringList &open);
    void readEnd(QStringList &open);
    bool readAfterRoot();
    bool readPoint(const QString &element, ReadSource *source);
    bool readPointContent(const QString &element, ReadPoint *point, ReadSource *source);
    void readDescription();

    QXmlStreamReader m_xml;
    int m_wantedTrack;
    QString m_namespace;
    QString m_reason;
    ReadSource m_track, m_route, m_waypoints;
    ReadSource m_current; // the track or route of the root being read
    bool m_keepCurrent = false;
    quint64 m_segmentSerial = 0; // counts every segment started
    std::vector<int> m_trackSegments; // of each track with points so far
    std::vector<GpxFileDescription::TrackFacts> m_trackFacts; // likewise
    int m_routes = 0; // with points so far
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
    const bool ok = readRoot() && readContent() && readAfterRoot();
    if (!ok)
        *reason = m_reason;
    return ok;
}

// The first element, which must be the root of a GPX document.
bool GpxReader::readRoot()
{
    while (!m_xml.atEnd() && !m_xml.isStartElement())
        m_xml.readNext();
    if (m_xml.hasError()) {
        if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            return fail(QStringLiteral("GPX ファイルではありません（XML の要素がありません）。"));
        return xmlFailure();
    }
    m_namespace = m_xml.namespaceUri().toString();
    if (m_xml.name() != QLatin1String("gpx"))
        return fail(notGpxReason(m_xml.qualifiedName().toString()));
    if (!(m_namespace == GPX_1_1 || m_namespace == GPX_1_0 || m_namespace.isEmpty()))
        return fail(gpxNamespaceReason(m_namespace));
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
            if (open.isEmpty())
                return true; // the end of the root
            readEnd(open);
        }
    }
    return true;
}

// An element below the root: a point or the description, each read whole, or any other, which is
// entered; a track or route of the root starts its points anew, and what a track or route holds
// beside its points is noted.
bool GpxReader::readStart(QStringList &open)
{
    const QString name = m_xml.namespaceUri() == m_namespace ? m_xml.name().toString() : QString();
    const QString parent = open.isEmpty() ? QStringLiteral("gpx") : open.last();
    // Points count only in the root's own tracks and routes, and the root's waypoints.
    const bool inSource = !open.isEmpty()
        && (open.first() == QLatin1String("trk") || open.first() == QLatin1String("rte"));
    const bool pointHere = (name == QLatin1String("trkpt") && parent == QLatin1String("trkseg"))
        || (name == QLatin1String("rtept") && parent == QLatin1String("rte"))
        || (name == QLatin1String("wpt") && open.isEmpty());
    if (pointHere)
        return readPoint(name,
            name == QLatin1String("wpt") ? &m_waypoints
                : inSource               ? &m_current
                                         : nullptr);
    if (name == QLatin1String("desc") && (parent == QLatin1String("metadata") || open.isEmpty())) {
        readDescription();
        return m_xml.hasError() ? xmlFailure() : true;
    }
    if (open.isEmpty() && (name == QLatin1String("trk") || name == QLatin1String("rte"))) {
        m_current = ReadSource();
        m_keepCurrent = name == QLatin1String("trk")
            ? int(m_trackSegments.size()) + 1 == m_wantedTrack
            : m_routes == 0;
    } else if (inSource && name == QLatin1String("trkseg")) {
        ++m_segmentSerial;
    } else if (inSource && open.size() == 1 && name == QLatin1String("name")) {
        m_current.noteElement(name);
        m_current.name = m_xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
        return m_xml.hasError() ? xmlFailure() : true;
    } else if (inSource
        && (open.size() == 1 || (open.size() == 2 && parent == QLatin1String("trkseg")))) {
        m_current.noteElement(name);
    }
    open.append(name);
    return true;
}

// The end of an element below the root. The track wanted and the first route of the root, of
// those that have points, are kept.
void GpxReader::readEnd(QStringList &open)
{
    const QString name = open.takeLast();
    if (!open.isEmpty() || m_current.count == 0)
        return;
    if (name == QLatin1String("trk")) {
        m_trackSegments.push_back(m_current.segments);
        m_trackFacts.push_back({ m_current.name, m_current.count,
            m_current.firstTime == NO_TIME
                ? QDateTime()
                : QDateTime::fromMSecsSinceEpoch(m_current.firstTime, Qt::UTC) });
    } else if (name == QLatin1String("rte"))
        ++m_routes;
    else
        return;
    if (m_keepCurrent)
        (name == QLatin1String("trk") ? m_track : m_route) = std::move(m_current);
    m_current = ReadSource();
}

// Whatever follows the root must still be well-formed XML.
bool GpxReader::readAfterRoot()
{
    while (!m_xml.atEnd() && !m_xml.hasError())
        m_xml.readNext();
    return m_xml.hasError() ? xmlFailure() : true;
}

// A point, checked, and counted in source (kept there where source keeps points); nowhere when
// source is null.
bool GpxReader::readPoint(const QString &element, ReadSource *source)
{
    ReadPoint point {};
    point.time = NO_TIME;
    const QXmlStreamAttributes attributes = m_xml.attributes();
    auto coordinate = [&](const char *attribute, const QString &what, double limit, float *out,
                          double *exact) {
        if (!attributes.hasAttribute(QLatin1String(attribute)))
            return fail(QStringLiteral("点（%1）に%2（%3）がありません。")
                            .arg(element, what, QLatin1String(attribute)));
        const QStringView text = attributes.value(QLatin1String(attribute));
        const NumberResult result = parseSingle(text, out, exact);
        if (result == NumberResult::NotANumber)
            return fail(QStringLiteral("点（%1）の%2「%3」は数値ではありません。")
                            .arg(element, what, shown(text)));
        if (result == NumberResult::OutOfRange || std::fabs(*out) > limit)
            return fail(QStringLiteral("点（%1）の%2「%3」が-%4から%4までの範囲を超えています。")
                            .arg(element, what, shown(text))
                            .arg(limit));
        return true;
    };
    ReadSource unused;
    ReadSource *facts = source ? source : &unused;
    if (!coordinate("lat", QStringLiteral("緯度"), 90.0, &point.latitude, &point.exactLatitude)
        || !coordinate(
            "lon", QStringLiteral("経度"), 180.0, &point.longitude, &point.exactLongitude)
        || !readPointContent(element, &point, facts))
        return false;
    if (!source)
        return true;
    const bool keep = source == &m_waypoints || m_keepCurrent;
    if (element == QLatin1String("trkpt")
        && (source->count == 0 || source->lastSegment != m_segmentSerial)) {
        if (source->count > 0 && keep)
            source->segmentStarts.push_back(source->points.size());
        ++source->segments;
        source->lastSegment = m_segmentSerial;
    }
    ++source->count;
    if (source->firstTime == NO_TIME)
        source->firstTime = point.time;
    if (keep)
        source->points.push_back(point);
    return true;
}

// What a point holds, up to its end: its elevation and time are read, everything else noted.
bool GpxReader::readPointContent(const QString &element, ReadPoint *point, ReadSource *source)
{
    int depth = 0;
    while (!m_xml.atEnd()) {
        m_xml.readNext();
        if (m_xml.isStartElement()) {
            const QString name
                = m_xml.namespaceUri() == m_namespace ? m_xml.name().toString() : QString();
            if (depth == 0 && name == QLatin1String("ele")) {
                const QString text = m_xml.readElementText();
                if (m_xml.hasError())
                    return xmlFailure();
                switch (parseSingle(text, &point->altitude, &point->exactAltitude)) {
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
            if (depth == 0 && name == QLatin1String("time")) {
                const QString text = m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
                if (m_xml.hasError())
                    return xmlFailure();
                point->time = parseTime(text);
                continue;
            }
            if (depth == 0)
                source->noteElement(name);
            ++depth;
        } else if (m_xml.isEndElement()) {
            if (depth == 0)
                return true;
            --depth;
        }
    }
    return xmlFailure();
}

void GpxReader::readDescription()
{
    static const QRegularExpression interval(
        QStringLiteral("サンプリング間隔\\s*(-?\\d{1,6})\\s*秒"));
    const QString text = m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
    const QRegularExpressionMatch match = interval.match(text);
    if (match.hasMatch()) {
        const int value = match.captured(1).toInt();
        if (value >= std::numeric_limits<qint16>::min()
            && value <= std::numeric_limits<qint16>::max())
            m_sampleInterval = value;
    }
}

bool GpxReader::choose(const ReadSource **source, GpxFileDescription *file, QString *reason) const
{
    file->trackSegments = m_trackSegments;
    file->trackFacts = m_trackFacts;
    file->routes = m_routes;
    file->waypoints = m_waypoints.count;
    const int tracks = int(m_trackSegments.size());
    if (m_wantedTrack <= tracks) {
        file->source = GpxFileDescription::Source::Track;
        file->chosen = m_wantedTrack;
        *source = &m_track;
    } else if (m_wantedTrack > 1) {
        *reason = noSuchTrackReason(m_wantedTrack, tracks);
        return false;
    } else if (m_routes > 0) {
        file->source = GpxFileDescription::Source::Route;
        file->chosen = 1;
        *source = &m_route;
    } else {
        file->source = GpxFileDescription::Source::Waypoints;
        file->chosen = 0;
        *source = &m_waypoints;
    }
    return true;
}

// The value that a single-precision value is written as: by the GPX writer or in a track file.
double gpxWrittenValue(float value)
{
    return gpxSingleText(value).toDouble();
}

double trackFileWrittenValue(float value)
{
    return printedSingle(value).trimmed().toDouble();
}

// What the points' times say of the interval between the kept points: the steps within each
// segment, their median rounded to whole seconds when it is one the logger could have sampled at.
void describeTimes(const std::vector<const ReadPoint *> &kept, const std::vector<int> &segment,
    GpxFileDescription *file)
{
    using Times = GpxFileDescription::Times;
    file->pointsWithTime = int(std::count_if(
        kept.begin(), kept.end(), [](const ReadPoint *p) { return p->time != NO_TIME; }));
    if (file->pointsWithTime == 0) {
        file->times = Times::None;
        return;
    }
    if (file->pointsWithTime < int(kept.size())) {
        file->times = Times::OnSome;
        return;
    }
    std::vector<qint64> steps;
    for (std::size_t i = 1; i < kept.size(); ++i) {
        if (segment[i] == segment[i - 1])
            steps.push_back(kept[i]->time - kept[i - 1]->time);
    }
    if (steps.empty()) {
        file->times = Times::TooFew;
        return;
    }
    std::sort(steps.begin(), steps.end());
    const std::size_t middle = steps.size() / 2;
    const double medianMs = steps.size() % 2 == 1
        ? double(steps[middle])
        : (double(steps[middle - 1]) + double(steps[middle])) / 2.0;
    file->medianSeconds = medianMs / 1000.0;
    file->shortestSeconds = double(steps.front()) / 1000.0;
    file->longestSeconds = double(steps.back()) / 1000.0;
    const double rounded = std::round(file->medianSeconds);
    if (rounded < 1.0 || rounded > 255.0) {
        file->times = Times::OutOfRange;
        return;
    }
    file->interval = int(rounded);
    const qint64 intervalMs = qint64(file->interval) * 1000;
    file->times = steps.front() >= intervalMs - 1000 && steps.back() <= intervalMs + 1000
        ? Times::Regular
        : Times::Irregular;
}

} // namespace

bool readGpx(QIODevice &device, TrackRecord &track, QString *reason,
    GpxFileDescription *description, int wantedTrack)
{
    GpxReader reader(device, wantedTrack);
    GpxFileDescription file;
    const ReadSource *source = nullptr;
    if (!reader.read(reason) || !reader.choose(&source, &file, reason))
        return false;
    const std::vector<ReadPoint> &points = source->points;
    const qint64 n = qint64(points.size());
    const int kept = int(std::min<qint64>(n, MAX_POINT_INDEX));
    file.pointsRead = n;
    file.pointsKept = kept;
    file.names = source->names;
    file.extensions = source->extensions;
    file.otherElements = source->otherElements;

    auto working = std::make_unique<TrackRecord>();
    working->pointCount = kept;
    std::vector<const ReadPoint *> keptPoints;
    std::vector<int> segment; // of each kept point, from 0
    keptPoints.reserve(std::size_t(kept));
    segment.reserve(std::size_t(kept));
    for (int i = 0; i < kept; ++i) {
        // Evenly spread over the points read, the first and the last among them.
        const qint64 from = kept == n ? i : (qint64(i) * (n - 1) + (kept - 1) / 2) / (kept - 1);
        const ReadPoint &p = points[std::size_t(from)];
        working->pointX[i + 1] = p.longitude;
        working->pointY[i + 1] = p.latitude;
        working->pointZ[i + 1] = p.altitude;
        keptPoints.push_back(&p);
        segment.push_back(int(std::upper_bound(source->segmentStarts.begin(),
                                  source->segmentStarts.end(), std::size_t(from))
            - source->segmentStarts.begin()));
        if (i > 0 && segment[std::size_t(i)] != segment[std::size_t(i - 1)])
            file.segmentStarts.push_back(i + 1);
        for (const auto &[single, exact] : { std::pair { p.latitude, p.exactLatitude },
                 std::pair { p.longitude, p.exactLongitude },
                 std::pair { p.altitude, p.exactAltitude } }) {
            file.roundedForGpx = file.roundedForGpx || gpxWrittenValue(single) != exact;
            file.roundedForTrackFile
                = file.roundedForTrackFile || trackFileWrittenValue(single) != exact;
        }
    }
    describeTimes(keptPoints, segment, &file);
    working->sampleInterval
        = qint16(file.pointsWithTime > 0 ? file.interval : reader.sampleInterval());
    track = *working;
    if (description)
        *description = std::move(file);
    return true;
}
