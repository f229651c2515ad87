#include "gpxreader.h"

#include "geodesy.h"
#include "gpxextension.h"
#include "gpxmessages.h"
#include "gpxnamespaces.h"
#include "gpxvalues.h"
#include "libraryreasons.h"
#include "visibletext.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A point as the record holds it, with its time, and whether its values written out again lose
// digits the file wrote (see GpxFileDescription).
struct ReadPoint
{
    float latitude = 0.0f;
    float longitude = 0.0f;
    float altitude = 0.0f;
    bool roundedForGpx = false;
    bool roundedForTrackFile = false;
    qint64 time = NO_TIME; // milliseconds since 1970 UTC, or NO_TIME, or UNREADABLE_TIME
};

bool hasTime(qint64 time)
{
    return time != NO_TIME && time != UNREADABLE_TIME;
}

// The points of a source, in blocks that growing never moves or copies: of each point its values
// and whether they lose digits written out again, and its time once some point has one. A
// million points take 13 MB, and 8 MB more with times: most of what the reader holds.
class PointStore
{
public:
    std::size_t size() const { return m_size; }

    void push_back(const ReadPoint &point)
    {
        const std::size_t block = m_size / BLOCK, at = m_size % BLOCK;
        if (at == 0)
            m_blocks.emplace_back(new Block); // left uninitialised: only what is filled is touched
        Block &b = *m_blocks[block];
        b.values[at] = { point.latitude, point.longitude, point.altitude };
        b.rounded[at]
            = std::uint8_t((point.roundedForGpx ? 1 : 0) | (point.roundedForTrackFile ? 2 : 0));
        if (point.time != NO_TIME && m_times.empty()) {
            // The points before this one had none.
            for (std::size_t i = 0; i < m_blocks.size(); ++i) {
                m_times.emplace_back(new Times);
                std::fill_n(m_times.back()->begin(), i < block ? BLOCK : at, NO_TIME);
            }
        }
        if (!m_times.empty()) {
            if (at == 0 && m_times.size() == block)
                m_times.emplace_back(new Times);
            (*m_times[block])[at] = point.time;
        }
        ++m_size;
    }

    ReadPoint operator[](std::size_t index) const
    {
        const std::size_t block = index / BLOCK, at = index % BLOCK;
        const Block &b = *m_blocks[block];
        ReadPoint point;
        point.latitude = b.values[at].latitude;
        point.longitude = b.values[at].longitude;
        point.altitude = b.values[at].altitude;
        point.roundedForGpx = (b.rounded[at] & 1) != 0;
        point.roundedForTrackFile = (b.rounded[at] & 2) != 0;
        point.time = timeOf(index);
        return point;
    }

    qint64 timeOf(std::size_t index) const
    {
        return m_times.empty() ? NO_TIME : (*m_times[index / BLOCK])[index % BLOCK];
    }

    // Whether there are points, and every one has a time.
    bool everyPointTimed() const
    {
        if (m_size == 0 || m_times.empty())
            return false;
        for (std::size_t i = 0; i < m_size; ++i) {
            if (!hasTime(timeOf(i)))
                return false;
        }
        return true;
    }

private:
    static constexpr std::size_t BLOCK = 4096;
    struct Values
    {
        float latitude, longitude, altitude;
    };
    struct Block
    {
        std::array<Values, BLOCK> values;
        std::array<std::uint8_t, BLOCK> rounded; // 1: for GPX, 2: for a track file
    };
    using Times = std::array<qint64, BLOCK>;
    std::vector<std::unique_ptr<Block>> m_blocks;
    std::vector<std::unique_ptr<Times>> m_times; // none while no point has a time
    std::size_t m_size = 0;
};

// What the program's own values of a track are checked against, for each point: the values as
// the file writes them, and a metric point's values as the logger sent them, from the program's
// own extension. Own values stand for no more than MAX_POINT_INDEX points, so only that many
// are kept.
struct PointDetail
{
    double exactLatitude = 0.0;
    double exactLongitude = 0.0;
    double exactAltitude = std::numeric_limits<double>::quiet_NaN(); // NaN: no elevation
    bool hasOwn = false;
    float ownX = 0.0f;
    float ownY = 0.0f;
};

// A point while it is read.
struct PointRead
{
    ReadPoint kept;
    PointDetail detail;
    bool hasElevation = false;
    GpxNumber elevation;
    QString unreadableTime; // the text of a time that does not read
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
    PointStore points;
    std::vector<PointDetail> details; // of each point while there are at most MAX_POINT_INDEX
    std::vector<std::pair<std::size_t, QString>> unreadableTimes; // index into points, the text
    std::vector<std::size_t> segmentStarts; // indices into points of segments after the first
    int segments = 0;
    quint64 lastSegment = 0; // the serial of the segment of the last point
    QString name;
    qint64 firstTime = NO_TIME;
    bool names = false;
    bool extensions = false;
    QStringList otherElements;
    OwnTrack own;

    void noteElement(QStringView name)
    {
        if (name.isEmpty() || name == QLatin1String("extensions"))
            extensions = true;
        else if (name == QLatin1String("name"))
            names = true;
        else if (!otherElements.contains(name))
            otherElements.append(name.toString());
    }

    void keep(PointRead &point)
    {
        const std::size_t index = points.size();
        if (point.kept.time == UNREADABLE_TIME)
            unreadableTimes.emplace_back(index, std::move(point.unreadableTime));
        if (index < std::size_t(MAX_POINT_INDEX)) {
            details.push_back(point.detail);
        } else if (index == std::size_t(MAX_POINT_INDEX)) {
            details.clear();
            details.shrink_to_fit();
        }
        points.push_back(point.kept);
    }

    // The text of the time of the point at index, which does not read.
    QString unreadableTimeOf(std::size_t index) const
    {
        const auto found = std::lower_bound(unreadableTimes.begin(), unreadableTimes.end(), index,
            [](const auto &entry, std::size_t i) { return entry.first < i; });
        return found != unreadableTimes.end() && found->first == index ? found->second : QString();
    }
};

bool hasTime(const ReadPoint &point)
{
    return hasTime(point.time);
}

// The elements of points, and their names as the reasons name them.
enum class PointElement { TrackPoint, RoutePoint, Waypoint };

const QString &nameOf(PointElement element)
{
    static const QString TRACK_POINT = QStringLiteral("trkpt");
    static const QString ROUTE_POINT = QStringLiteral("rtept");
    static const QString WAYPOINT = QStringLiteral("wpt");
    switch (element) {
    case PointElement::TrackPoint:
        return TRACK_POINT;
    case PointElement::RoutePoint:
        return ROUTE_POINT;
    case PointElement::Waypoint:
        break;
    }
    return WAYPOINT;
}

// Whether text is name. Compared in place, as the few letters of a GPX element's name are, for
// every element of a large file: the string functions of the library cost more than the test.
template <std::size_t N> bool named(QStringView text, const char16_t (&name)[N])
{
    return text.size() == qsizetype(N - 1)
        && std::memcmp(text.utf16(), name, (N - 1) * sizeof(char16_t)) == 0;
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
    bool inRootNamespace() const;
    bool readPoint(PointElement element, ReadSource *source);
    bool readPosition(const QString &element, PointRead *point);
    bool coordinateFailure(
        const QString &element, bool latitude, QStringView text, NumberResult result);
    bool readPointContent(const QString &element, PointRead *point, ReadSource *source);
    bool readText(QXmlStreamReader::ReadElementTextBehaviour behaviour, QStringView *text);
    bool readExtensions(ReadSource *source, PointRead *point);
    bool readOwnTrack(OwnTrack *own);
    bool readOwnPoint(PointRead *point);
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
    ReadSource m_elsewhere; // what points elsewhere hold, noted and left
    bool m_keepCurrent = false;
    std::u16string m_text; // the text of the element read last, its buffer kept for the next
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
        switch (m_xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (!readStart(open))
                return false;
            break;
        case QXmlStreamReader::EndElement:
            if (open.isEmpty())
                return true; // the end of the root
            readEnd(open);
            break;
        default:
            break;
        }
    }
    return true;
}

// An element below the root: a point or the description, each read whole, or any other, which is
// entered; a track or route of the root starts its points anew, and what a track or route holds
// beside its points is noted.
bool GpxReader::readStart(QStringList &open)
{
    const QStringView name = inRootNamespace() ? m_xml.name() : QStringView();
    const QStringView parent = open.isEmpty() ? QStringView(u"gpx") : QStringView(open.last());
    // Points count only in the root's own tracks and routes, and the root's waypoints.
    const bool inSource
        = !open.isEmpty() && (named(open.first(), u"trk") || named(open.first(), u"rte"));
    if (named(name, u"trkpt") && named(parent, u"trkseg"))
        return readPoint(PointElement::TrackPoint, inSource ? &m_current : nullptr);
    if (named(name, u"rtept") && named(parent, u"rte"))
        return readPoint(PointElement::RoutePoint, inSource ? &m_current : nullptr);
    if (named(name, u"wpt") && open.isEmpty())
        return readPoint(PointElement::Waypoint, &m_waypoints);
    if (named(name, u"desc") && (named(parent, u"metadata") || open.isEmpty())) {
        readDescription();
        return m_xml.hasError() ? xmlFailure() : true;
    }
    if (open.isEmpty() && (named(name, u"trk") || named(name, u"rte"))) {
        m_current = ReadSource();
        m_keepCurrent = named(name, u"trk") ? int(m_trackSegments.size()) + 1 == m_wantedTrack
                                            : m_routes == 0;
    } else if (open.size() == 1 && named(open.first(), u"trk") && named(name, u"extensions")) {
        return readExtensions(&m_current, nullptr);
    } else if (inSource && named(name, u"trkseg")) {
        ++m_segmentSerial;
    } else if (inSource && open.size() == 1 && named(name, u"name")) {
        m_current.noteElement(name);
        m_current.name = m_xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
        return m_xml.hasError() ? xmlFailure() : true;
    } else if (inSource && (open.size() == 1 || (open.size() == 2 && named(parent, u"trkseg")))) {
        m_current.noteElement(name);
    }
    open.append(name.toString());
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
bool GpxReader::readPoint(PointElement element, ReadSource *source)
{
    PointRead point;
    ReadSource *facts = source ? source : &m_elsewhere;
    const QString &name = nameOf(element);
    if (!readPosition(name, &point) || !readPointContent(name, &point, facts))
        return false;
    if (point.hasElevation) {
        point.kept.roundedForGpx = point.kept.roundedForGpx || point.elevation.roundedForGpx;
        point.kept.roundedForTrackFile
            = point.kept.roundedForTrackFile || point.elevation.roundedForTrackFile;
    }
    if (!source)
        return true;
    const bool keep = source == &m_waypoints || m_keepCurrent;
    if (element == PointElement::TrackPoint
        && (source->count == 0 || source->lastSegment != m_segmentSerial)) {
        if (source->count > 0 && keep)
            source->segmentStarts.push_back(source->points.size());
        ++source->segments;
        source->lastSegment = m_segmentSerial;
    }
    ++source->count;
    // The first time that reads: a point's text that reads as no time is none.
    if (source->firstTime == NO_TIME && hasTime(point.kept.time))
        source->firstTime = point.kept.time;
    if (keep)
        source->keep(point);
    return true;
}

// The latitude and longitude of the point just started, checked. Its attributes are let go
// before the reader reads on, so that the reader never copies them for the next element.
bool GpxReader::readPosition(const QString &element, PointRead *point)
{
    const QXmlStreamAttributes attributes = m_xml.attributes();
    // The value of the first attribute of the name, as QXmlStreamAttributes::value gives it:
    // null where there is none (QXmlStreamAttributes::hasAttribute), looked up in one pass.
    QStringView latitudeText, longitudeText;
    bool latitudeFound = false, longitudeFound = false;
    for (const QXmlStreamAttribute &a : attributes) {
        const QStringView name = a.qualifiedName();
        if (!latitudeFound && named(name, u"lat")) {
            latitudeText = a.value();
            latitudeFound = true;
        } else if (!longitudeFound && named(name, u"lon")) {
            longitudeText = a.value();
            longitudeFound = true;
        }
    }
    auto coordinate = [&](bool isLatitude, QStringView text, GpxNumber *out) {
        const NumberResult result
            = text.isNull() ? NumberResult::NotANumber : readGpxNumber(text, out);
        if (result == NumberResult::Ok && !(std::fabs(out->single) > (isLatitude ? 90.0 : 180.0)))
            return true;
        return coordinateFailure(element, isLatitude, text, result);
    };
    GpxNumber latitude, longitude;
    if (!coordinate(true, latitudeText, &latitude) || !coordinate(false, longitudeText, &longitude))
        return false;
    point->kept.latitude = latitude.single;
    point->kept.longitude = longitude.single;
    point->kept.roundedForGpx = latitude.roundedForGpx || longitude.roundedForGpx;
    point->kept.roundedForTrackFile = latitude.roundedForTrackFile || longitude.roundedForTrackFile;
    point->detail.exactLatitude = latitude.exact;
    point->detail.exactLongitude = longitude.exact;
    return true;
}

// Why the latitude (or else the longitude) of the point, text, null where it has none, is not
// one: result is what readGpxNumber made of it.
bool GpxReader::coordinateFailure(
    const QString &element, bool latitude, QStringView text, NumberResult result)
{
    const QString what = latitude ? QStringLiteral("緯度") : QStringLiteral("経度");
    const double limit = latitude ? 90.0 : 180.0;
    if (text.isNull())
        return fail(QStringLiteral("点（%1）に%2（%3）がありません。")
                        .arg(element, what, QLatin1String(latitude ? "lat" : "lon")));
    if (result == NumberResult::NotANumber)
        return fail(QStringLiteral("点（%1）の%2「%3」は数値ではありません。")
                        .arg(element, what, shown(text)));
    return fail(QStringLiteral("点（%1）の%2「%3」が-%4から%4までの範囲を超えています。")
                    .arg(element, what, shown(text))
                    .arg(limit));
}

// What a point holds, up to its end: its elevation and time are read, everything else noted.
bool GpxReader::readPointContent(const QString &element, PointRead *point, ReadSource *source)
{
    int depth = 0;
    while (!m_xml.atEnd()) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (depth > 0) {
                ++depth;
                continue;
            }
            const QStringView name = inRootNamespace() ? m_xml.name() : QStringView();
            if (named(name, u"ele")) {
                QStringView text;
                if (!readText(QXmlStreamReader::ErrorOnUnexpectedElement, &text))
                    return false;
                switch (readGpxNumber(text, &point->elevation)) {
                case NumberResult::Ok:
                    point->hasElevation = true;
                    point->kept.altitude = point->elevation.single;
                    point->detail.exactAltitude = point->elevation.exact;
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
            if (named(name, u"extensions")) {
                if (!readExtensions(source, point))
                    return false;
                continue;
            }
            if (named(name, u"time")) {
                QStringView text;
                if (!readText(QXmlStreamReader::IncludeChildElements, &text))
                    return false;
                point->kept.time = readGpxTime(text);
                if (point->kept.time == UNREADABLE_TIME)
                    point->unreadableTime = text.toString();
                continue;
            }
            source->noteElement(name);
            ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 0)
                return true;
            --depth;
        }
    }
    return xmlFailure();
}

// The text of the element just started, up to its end, as QXmlStreamReader::readElementText
// gives it with behaviour (ErrorOnUnexpectedElement or IncludeChildElements), in m_text: the
// reader's pieces of text are copied into the buffer that m_text keeps, no string is made for
// each. false, with the reason, where the XML fails, or an element starts inside where
// behaviour allows none; the reader has then read what readElementText would have.
bool GpxReader::readText(QXmlStreamReader::ReadElementTextBehaviour behaviour, QStringView *text)
{
    m_text.clear();
    while (true) {
        switch (m_xml.readNext()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference: {
            const QStringView piece = m_xml.text();
            m_text.append(piece.utf16(), std::size_t(piece.size()));
            break;
        }
        case QXmlStreamReader::EndElement:
            *text = m_text;
            return true;
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::Comment:
            break;
        case QXmlStreamReader::StartElement:
            if (behaviour == QXmlStreamReader::IncludeChildElements) {
                const QString inner = m_xml.readElementText(behaviour);
                m_text.append(QStringView(inner).utf16(), std::size_t(inner.size()));
                break;
            }
            Q_FALLTHROUGH();
        default:
            if (m_xml.hasError())
                return xmlFailure();
            if (behaviour == QXmlStreamReader::ErrorOnUnexpectedElement) {
                // What the reader itself reports of an element here, at the same place.
                m_reason = QStringLiteral("%1行目、%2文字目：%3")
                               .arg(m_xml.lineNumber())
                               .arg(m_xml.columnNumber())
                               .arg(xmlReason(QXmlStreamReader::UnexpectedElementError,
                                   QCoreApplication::translate(
                                       "QXmlStream", "Expected character data.")));
                return false;
            }
            break;
        }
    }
}

// Whether the element just started is in the namespace of the root, as the elements of GPX are.
bool GpxReader::inRootNamespace() const
{
    const QStringView uri = m_xml.namespaceUri();
    return uri.size() == m_namespace.size()
        && (uri.isEmpty()
            || std::memcmp(
                   uri.utf16(), m_namespace.constData(), std::size_t(uri.size()) * sizeof(char16_t))
                == 0);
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
bool GpxReader::readExtensions(ReadSource *source, PointRead *point)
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
    GpxNumber number;
    if (!attributes.hasAttribute(name)
        || readGpxNumber(attributes.value(name), &number) != NumberResult::Ok)
        return false;
    *value = number.single;
    return true;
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
bool GpxReader::readOwnPoint(PointRead *point)
{
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        PointDetail &detail = point->detail;
        detail.hasOwn = ownSingle(attributes, QStringLiteral("x"), &detail.ownX)
            && ownSingle(attributes, QStringLiteral("y"), &detail.ownY);
    }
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

// What the points' times say of the interval between the kept points: the steps within each
// segment, their median rounded to whole seconds when it is one the logger could have sampled at.
void describeTimes(const ReadSource &source, const std::vector<std::size_t> &keptIndices,
    const std::vector<ReadPoint> &kept, const std::vector<int> &segment, GpxFileDescription *file)
{
    using Times = GpxFileDescription::Times;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (kept[i].time == UNREADABLE_TIME && file->unreadableTimes++ == 0)
            file->firstUnreadableTime = shown(source.unreadableTimeOf(keptIndices[i]));
    }
    file->pointsWithTime = int(
        std::count_if(kept.begin(), kept.end(), [](const ReadPoint &p) { return hasTime(p); }));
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
            steps.push_back(kept[i].time - kept[i - 1].time);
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
    // At most MAX_POINT_INDEX points: the details of each are there.
    Q_ASSERT(source.details.size() == source.points.size());
    std::vector<GpxPosition> positions;
    positions.reserve(source.details.size());
    for (const PointDetail &p : source.details)
        positions.push_back({ p.exactLatitude, p.exactLongitude, p.exactAltitude });
    if (gpxPositionsDigest(positions) != own.positions)
        return QStringLiteral("点の位置か標高が、書いたときと違います"
                              "（ほかのツールで点が動かされたようです）。");
    if (own.coordMode == 1) {
        const LocalFrame frame(*own.originFix);
        for (std::size_t i = 0; i < source.points.size(); ++i) {
            const PointDetail &p = source.details[i];
            if (!p.hasOwn)
                return QStringLiteral("点 %1 に、書いたときの東西・南北の値（qelvo:%2）が"
                                      "ありません。")
                    .arg(i + 1)
                    .arg(QelvoGpx::POINT);
            // The metres lead to the position written, to its nine decimals.
            const GeoPosition at = frame.toGeographic(p.ownX, p.ownY, source.points[i].altitude);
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
        const ReadPoint p = source.points[i];
        const PointDetail &own = source.details[i];
        track->pointX[i + 1] = metric ? own.ownX : p.longitude;
        track->pointY[i + 1] = metric ? own.ownY : p.latitude;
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
    const PointStore &points = source->points;
    const qint64 n = qint64(points.size());
    const int kept = int(std::min<qint64>(n, MAX_POINT_INDEX));
    file.pointsRead = n;
    file.pointsKept = kept;
    file.names = source->names;
    file.extensions = source->extensions;
    file.otherElements = source->otherElements;

    auto working = std::make_unique<TrackRecord>();
    working->pointCount = kept;
    std::vector<ReadPoint> keptPoints;
    std::vector<std::size_t> keptIndices;
    std::vector<int> segment; // of each kept point, from 0
    keptPoints.reserve(std::size_t(kept));
    keptIndices.reserve(std::size_t(kept));
    segment.reserve(std::size_t(kept));
    for (int i = 0; i < kept; ++i) {
        // Evenly spread over the points read, the first and the last among them.
        const qint64 from = kept == n ? i : (qint64(i) * (n - 1) + (kept - 1) / 2) / (kept - 1);
        const ReadPoint p = points[std::size_t(from)];
        working->pointX[i + 1] = p.longitude;
        working->pointY[i + 1] = p.latitude;
        working->pointZ[i + 1] = p.altitude;
        keptPoints.push_back(p);
        keptIndices.push_back(std::size_t(from));
        segment.push_back(int(std::upper_bound(source->segmentStarts.begin(),
                                  source->segmentStarts.end(), std::size_t(from))
            - source->segmentStarts.begin()));
        if (i > 0 && segment[std::size_t(i)] != segment[std::size_t(i - 1)])
            file.segmentStarts.push_back(i + 1);
        file.roundedForGpx = file.roundedForGpx || p.roundedForGpx;
        file.roundedForTrackFile = file.roundedForTrackFile || p.roundedForTrackFile;
    }
    describeTimes(*source, keptIndices, keptPoints, segment, &file);
    file.everyPointTimed = n > 0 && points.everyPointTimed();
    if (file.everyPointTimed) {
        file.firstTime = points.timeOf(0);
        file.lastTime = points.timeOf(points.size() - 1);
        file.spanSeconds = double(file.lastTime - file.firstTime) / 1000.0;
        for (const std::size_t start : source->segmentStarts)
            file.pauseSeconds += double(points.timeOf(start) - points.timeOf(start - 1)) / 1000.0;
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
