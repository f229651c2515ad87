#include "gpxreader.h"

#include "geodesy.h"
#include "gpxextension.h"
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
#include <optional>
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
    qint64 time; // milliseconds since 1970 UTC, or NO_TIME, or UNREADABLE_TIME
    QString unreadableTime; // the text of a time that does not read
    bool hasElevation;
    // A metric point's values as the logger sent them, from the program's own extension.
    bool hasOwn;
    float ownX;
    float ownY;
};

// What the program's own extension of a track says of it (see gpxextension.h).
struct OwnTrack
{
    bool present = false;
    QString problem; // why its values cannot be read; empty when they can
    qint64 pointCount = 0;
    int sampleInterval = 0;
    int coordMode = 0;
    int auxCode = 0;
    std::optional<Fix> originFix;
    std::optional<Fix> endFix;
    QString positions;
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
    OwnTrack own;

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

constexpr qint64 UNREADABLE_TIME = NO_TIME + 1;

bool hasTime(const ReadPoint &point)
{
    return point.time != NO_TIME && point.time != UNREADABLE_TIME;
}

// An xsd:dateTime; one without a zone is UTC, as GPX's times are. A leap second (23:59:60) is
// read as the second after 23:59:59, the next day's 00:00:00: the two steps around it then take
// two seconds, as they did. UNREADABLE_TIME where it reads as no time.
qint64 parseTime(const QString &text)
{
    static const QRegularExpression leap(QStringLiteral("^(.*T\\d\\d:\\d\\d:)60((?:\\.\\d+)?.*)$"));
    QString written = text.trimmed();
    qint64 added = 0;
    if (const QRegularExpressionMatch m = leap.match(written); m.hasMatch()) {
        written = m.captured(1) + QStringLiteral("59") + m.captured(2);
        added = 1000;
    }
    QDateTime time = QDateTime::fromString(written, Qt::ISODateWithMs);
    if (!time.isValid())
        return UNREADABLE_TIME;
    if (time.timeSpec() == Qt::LocalTime)
        time.setTimeSpec(Qt::UTC);
    return time.toMSecsSinceEpoch() + added;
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
    bool readExtensions(ReadSource *source, ReadPoint *point);
    bool readOwnTrack(OwnTrack *own);
    bool readOwnPoint(ReadPoint *point);
    bool skipElement();
    template <typename Child> bool readChildren(Child child);
    QString ownNamedElement() const;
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
    } else if (open.size() == 1 && open.first() == QLatin1String("trk")
        && name == QLatin1String("extensions")) {
        return readExtensions(&m_current, nullptr);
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
// those that have points (or the program's own values), are kept.
void GpxReader::readEnd(QStringList &open)
{
    const QString name = open.takeLast();
    // A track of the program's own with no point (a track file's count 0, -1 or -2) still counts.
    if (!open.isEmpty() || (m_current.count == 0 && !m_current.own.present))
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
    point.exactAltitude = std::numeric_limits<double>::quiet_NaN();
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
                    point->hasElevation = true;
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
            if (depth == 0 && name == QLatin1String("extensions")) {
                if (!readExtensions(source, point))
                    return false;
                continue;
            }
            if (depth == 0 && name == QLatin1String("time")) {
                const QString text = m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
                if (m_xml.hasError())
                    return xmlFailure();
                point->time = parseTime(text);
                if (point->time == UNREADABLE_TIME)
                    point->unreadableTime = text;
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

// The name of the element just started when it is one of the program's own extension, else empty.
QString GpxReader::ownNamedElement() const
{
    return m_xml.namespaceUri() == QELVO_GPX_NAMESPACE ? m_xml.name().toString() : QString();
}

// Everything up to the end of the element just started.
bool GpxReader::skipElement()
{
    m_xml.skipCurrentElement();
    return m_xml.hasError() ? xmlFailure() : true;
}

// The children of the element just started, up to its end: child is called at the start of each
// and reads it to its end; false once child or the XML fails.
template <typename Child> bool GpxReader::readChildren(Child child)
{
    while (!m_xml.atEnd()) {
        m_xml.readNext();
        if (m_xml.isEndElement())
            return true;
        if (m_xml.isStartElement() && !child())
            return false;
    }
    return xmlFailure();
}

// The <extensions> just started, of a track (point null) or of a track point, up to its end: the
// program's own values are read, anything else is noted as an extension of source.
bool GpxReader::readExtensions(ReadSource *source, ReadPoint *point)
{
    return readChildren([&] {
        const QString own = ownNamedElement();
        if (!point && own == QelvoGpx::TRACK && !source->own.present)
            return readOwnTrack(&source->own);
        if (point && own == QelvoGpx::POINT)
            return readOwnPoint(point);
        source->extensions = true;
        return skipElement();
    });
}

// A whole number of the extension that the record holds in 16 bits.
bool ownShort(const QXmlStreamAttributes &attributes, const QString &name, int *value)
{
    bool ok = false;
    const int v = attributes.value(name).toInt(&ok);
    if (!ok || v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max())
        return false;
    *value = v;
    return true;
}

bool ownSingle(const QXmlStreamAttributes &attributes, const QString &name, float *value)
{
    double exact = 0.0;
    return attributes.hasAttribute(name)
        && parseSingle(attributes.value(name), value, &exact) == NumberResult::Ok;
}

// <qelvo:track> just started, up to its end.
bool GpxReader::readOwnTrack(OwnTrack *own)
{
    own->present = true;
    const QXmlStreamAttributes attributes = m_xml.attributes();
    auto unreadable = [&](const QString &name) {
        if (own->problem.isEmpty())
            own->problem = QStringLiteral("拡張の qelvo:%1 の %2「%3」を読めません。")
                               .arg(QelvoGpx::TRACK, name, shown(attributes.value(name)));
    };
    int count = 0;
    for (const auto &[name, field] : { std::pair { QelvoGpx::POINT_COUNT, &count },
             std::pair { QelvoGpx::SAMPLE_INTERVAL, &own->sampleInterval },
             std::pair { QelvoGpx::COORD_MODE, &own->coordMode },
             std::pair { QelvoGpx::AUX_CODE, &own->auxCode } }) {
        if (!ownShort(attributes, name, field))
            unreadable(name);
    }
    own->pointCount = count;
    own->positions = attributes.value(QelvoGpx::POSITIONS).toString();
    return readChildren([&] {
        const QString name = ownNamedElement();
        if (name == QelvoGpx::ORIGIN_FIX || name == QelvoGpx::END_FIX) {
            const QXmlStreamAttributes values = m_xml.attributes();
            Fix fix;
            if (ownSingle(values, QStringLiteral("x"), &fix.x)
                && ownSingle(values, QStringLiteral("y"), &fix.y)
                && ownSingle(values, QStringLiteral("z"), &fix.z))
                (name == QelvoGpx::ORIGIN_FIX ? own->originFix : own->endFix) = fix;
            else
                unreadable(name);
        }
        return skipElement();
    });
}

// <qelvo:point> just started, up to its end.
bool GpxReader::readOwnPoint(ReadPoint *point)
{
    const QXmlStreamAttributes attributes = m_xml.attributes();
    point->hasOwn = ownSingle(attributes, QStringLiteral("x"), &point->ownX)
        && ownSingle(attributes, QStringLiteral("y"), &point->ownY);
    return skipElement();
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
    for (const ReadPoint *p : kept) {
        if (p->time == UNREADABLE_TIME && file->unreadableTimes++ == 0)
            file->firstUnreadableTime = shown(p->unreadableTime);
    }
    file->pointsWithTime = int(
        std::count_if(kept.begin(), kept.end(), [](const ReadPoint *p) { return hasTime(*p); }));
    if (file->pointsWithTime == 0) {
        file->times = file->unreadableTimes > 0 ? Times::Unreadable : Times::None;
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
    // The logger samples every 1 to 255 whole seconds: a median under a second (sub-second
    // logging) is none of them, and rounding it up to 1 s would stretch the track's duration.
    const double rounded = std::round(file->medianSeconds);
    if (file->medianSeconds < 1.0 || rounded > 255.0) {
        file->times = Times::OutOfRange;
        return;
    }
    file->interval = int(rounded);
    const qint64 intervalMs = qint64(file->interval) * 1000;
    file->times = steps.front() >= intervalMs - 1000 && steps.back() <= intervalMs + 1000
        ? Times::Regular
        : Times::Irregular;
}

// Why the program's own values of the track read cannot stand for its points, or empty when they
// can: another tool moved, added or removed points since the program wrote them.
QString ownValuesProblem(const ReadSource &source)
{
    const OwnTrack &own = source.own;
    if (!own.problem.isEmpty())
        return own.problem;
    if (const QString impossible = impossibleCountReason(own.pointCount, own.coordMode);
        !impossible.isEmpty())
        return impossible;
    if (const QString tooMany = tooManyPointsReason(own.pointCount); !tooMany.isEmpty())
        return tooMany;
    if (own.coordMode == 1 && (!own.originFix || !own.endFix))
        return QStringLiteral("座標モード 1 の原点か終点（qelvo:%1、qelvo:%2）がありません。")
            .arg(QelvoGpx::ORIGIN_FIX, QelvoGpx::END_FIX);
    if (own.coordMode == 1) {
        for (const Fix &fix : { *own.originFix, *own.endFix }) {
            // What the program writes as a waypoint is a position on the earth.
            if (std::fabs(fix.y) > 90.0f || std::fabs(fix.x) > 180.0f)
                return QStringLiteral("原点か終点（qelvo:%1、qelvo:%2）が地球上の位置では"
                                      "ありません。")
                    .arg(QelvoGpx::ORIGIN_FIX, QelvoGpx::END_FIX);
        }
    }
    const qint64 written = std::max<qint64>(own.pointCount, 0);
    const qint64 read = qint64(source.points.size());
    if (read != written)
        return QStringLiteral("書いたときの点の数は %1 ですが、いまは %2 です"
                              "（ほかのツールで点が加えられたか除かれたようです）。")
            .arg(written)
            .arg(read);
    std::vector<GpxPosition> positions;
    positions.reserve(source.points.size());
    for (const ReadPoint &p : source.points)
        positions.push_back({ p.exactLatitude, p.exactLongitude, p.exactAltitude });
    if (gpxPositionsDigest(positions) != own.positions)
        return QStringLiteral("点の位置か標高が、書いたときと違います"
                              "（ほかのツールで点が動かされたようです）。");
    if (own.coordMode == 1) {
        const LocalFrame frame(*own.originFix);
        for (std::size_t i = 0; i < source.points.size(); ++i) {
            const ReadPoint &p = source.points[i];
            if (!p.hasOwn)
                return QStringLiteral("点 %1 に、書いたときの東西・南北の値（qelvo:%2）が"
                                      "ありません。")
                    .arg(i + 1)
                    .arg(QelvoGpx::POINT);
            // The metres lead to the position written, to its nine decimals.
            const GeoPosition at = frame.toGeographic(p.ownX, p.ownY, p.altitude);
            if (!(std::fabs(at.latitude - p.exactLatitude) <= 1e-7
                    && std::fabs(at.longitude - p.exactLongitude) <= 1e-7))
                return QStringLiteral("点 %1 の東西・南北の値（qelvo:%2）が、その位置と"
                                      "合いません。")
                    .arg(i + 1)
                    .arg(QelvoGpx::POINT);
        }
    }
    return {};
}

// The record as the program wrote it, from the own values of a track that agree with its points.
void fillFromOwnValues(const ReadSource &source, TrackRecord *track)
{
    const OwnTrack &own = source.own;
    track->pointCount = std::int32_t(own.pointCount);
    track->sampleInterval = qint16(own.sampleInterval);
    track->coordMode = qint16(own.coordMode);
    track->auxCode = qint16(own.auxCode);
    const bool metric = own.coordMode == 1;
    if (metric) {
        track->originFix = *own.originFix;
        track->endFix = *own.endFix;
    }
    for (std::size_t i = 0; i < source.points.size(); ++i) {
        const ReadPoint &p = source.points[i];
        track->pointX[i + 1] = metric ? p.ownX : p.longitude;
        track->pointY[i + 1] = metric ? p.ownY : p.latitude;
        track->pointZ[i + 1] = p.altitude;
    }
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
                 std::pair { p.altitude, p.hasElevation ? p.exactAltitude : 0.0 } }) {
            file.roundedForGpx = file.roundedForGpx || gpxWrittenValue(single) != exact;
            file.roundedForTrackFile
                = file.roundedForTrackFile || trackFileWrittenValue(single) != exact;
        }
    }
    describeTimes(keptPoints, segment, &file);
    file.everyPointTimed = n > 0
        && std::all_of(points.begin(), points.end(), [](const ReadPoint &p) { return hasTime(p); });
    if (file.everyPointTimed) {
        file.firstTime = points.front().time;
        file.lastTime = points.back().time;
        file.spanSeconds = double(file.lastTime - file.firstTime) / 1000.0;
        for (const std::size_t start : source->segmentStarts)
            file.pauseSeconds += double(points[start].time - points[start - 1].time) / 1000.0;
    }
    working->sampleInterval
        = qint16(file.pointsWithTime > 0 ? file.interval : reader.sampleInterval());
    if (file.source == GpxFileDescription::Source::Track && source->own.present) {
        file.ownValuesReason = ownValuesProblem(*source);
        file.ownValues = file.ownValuesReason.isEmpty() ? GpxFileDescription::OwnValues::Used
                                                        : GpxFileDescription::OwnValues::NotUsed;
        if (file.ownValues == GpxFileDescription::OwnValues::Used) {
            fillFromOwnValues(*source, working.get());
            // The values are the record's own; the track's description and, of a metric track,
            // the waypoints of its fixes are what the program wrote beside them.
            file.roundedForGpx = file.roundedForTrackFile = false;
            file.otherElements.removeAll(QStringLiteral("desc"));
            file.fixWaypoints = working->coordMode == 1 ? std::min<qint64>(file.waypoints, 2) : 0;
        } else {
            file.extensions = true; // the program's own, left unused
        }
    }
    track = *working;
    if (description)
        *description = std::move(file);
    return true;
}
