/*
 * Turns a track that has been read into the info report, either as Japanese lines or as a JSON
 * object. Both forms take their figures from one TrackSummary, which summaryOf builds from the
 * track record together with the segment starts and times of the GPX description. They part in how
 * they show a gap: the text writes 不明 or leaves the line out, while the JSON keeps the key and
 * sets it to null. Nothing is kept between calls.
 */
#include "trackinfo.h"

#include "geodesy.h"
#include "inputoutput.h"
#include "progressline.h"
#include "trackchoice.h"
#include "tracksummary.h"

#include <QDateTime>
#include <QJsonValue>

#include <cmath>

namespace {

// Mode 1 alone means distances; any other number is described as degrees, the same split infoJson
// makes for "coordinates".
QString modeName(int coordMode)
{
    return coordMode == 1 ? QStringLiteral("東西・南北の距離（m）、原点と終点つき")
                          : QStringLiteral("経度・緯度（度）");
}

// The times of every point read, where a GPX file gave each one.
std::optional<PointTimes> pointTimes(const OpenedTrack &opened)
{
    // One point without a time is enough to withhold both spans, so the summary gets times for the
    // whole track or none.
    if (opened.format != TrackFormat::Gpx || !opened.gpx.everyPointTimed)
        return std::nullopt;
    return PointTimes { opened.gpx.spanSeconds, opened.gpx.pauseSeconds };
}

TrackSummary summaryOf(const TrackRecord &track, const OpenedTrack &opened)
{
    return summarizeTrack(track, opened.gpx.segmentStarts, pointTimes(opened));
}

// Whole seconds and the thousandths after them, of the magnitude of seconds.
QString secondsWithFraction(qint64 milliseconds, QString whole)
{
    // whole arrives already formatted, so the same steps serve a plain count and a clock text:
    // 19800 ms leaves 800, which is trimmed to "8" and gives "19.8" or "0:19.8". milliseconds must
    // not be negative, or the remainder would bring its own minus sign after the point.
    if (const qint64 fraction = milliseconds % 1000; fraction != 0) {
        // The padding keeps the place value: 50 ms becomes "050" and then ".05", where a bare "50"
        // would read as half a second.
        QString digits = QStringLiteral("%1").arg(fraction, 3, 10, QLatin1Char('0'));
        // The loop stops before digits is empty, because a fraction other than 0 has at least one
        // digit that is not 0.
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        whole += QLatin1Char('.') + digits;
    }
    return whole;
}

QJsonValue orNull(const std::optional<double> &value)
{
    // A missing value must become null and not 0, which a script would take for a measured figure.
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QString isoTime(qint64 milliseconds)
{
    // Written in UTC, so the result does not depend on the time zone of the machine.
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC).toString(Qt::ISODateWithMs);
}

// Figures to the millimetre, and degrees to the nine decimals GPX is written with, so that no
// digit stands for more than the figure knows.
double metres(double value)
{
    // Scaled, rounded to a whole number and scaled back: 12.34567 becomes 12346 and then 12.346.
    return std::round(value * 1e3) / 1e3;
}

double degrees(double value)
{
    return std::round(value * 1e9) / 1e9;
}

QJsonValue pointJson(const GeoPosition &p)
{
    return QJsonObject { { QStringLiteral("latitudeDegrees"), degrees(p.latitude) },
        { QStringLiteral("longitudeDegrees"), degrees(p.longitude) },
        { QStringLiteral("altitudeMetres"), metres(p.altitude) } };
}

QJsonValue gpxJson(const GpxFileDescription &file)
{
    using Source = GpxFileDescription::Source;
    using Own = GpxFileDescription::OwnValues;
    // Whatever is neither a track nor a route is told as waypoints, so a new Source value would
    // need its own case here.
    const char *read = file.source == Source::Track ? "track"
        : file.source == Source::Route              ? "route"
                                                    : "waypoints";
    const char *own = file.ownValues == Own::Used ? "used"
        : file.ownValues == Own::NotUsed          ? "notUsed"
                                                  : "none";
    // Waypoints are not chosen by number, and only a track has segments; the keys stay in the
    // object with null where they do not apply.
    return QJsonObject { { QStringLiteral("read"), QLatin1String(read) },
        { QStringLiteral("number"),
            file.source == Source::Waypoints ? QJsonValue(QJsonValue::Null)
                                             : QJsonValue(file.chosen) },
        { QStringLiteral("segments"),
            file.source == Source::Track ? QJsonValue(file.segmentsRead())
                                         : QJsonValue(QJsonValue::Null) },
        { QStringLiteral("tracks"), file.tracks() }, { QStringLiteral("routes"), file.routes },
        { QStringLiteral("waypoints"), double(file.waypoints) },
        { QStringLiteral("pointsRead"), double(file.pointsRead) },
        { QStringLiteral("ownValues"), QLatin1String(own) } };
}

} // namespace

QString durationText(double seconds)
{
    // Rounding comes once, before the split into seconds and fraction, so that a carry reaches the
    // seconds: 59.9996 becomes 60000 ms and is shown as 60 seconds, not as 59 with a fraction of
    // 1000.
    const qint64 milliseconds = std::llround(std::fabs(seconds) * 1000.0);
    // The sign is taken apart from the magnitude and dropped when nothing is left after rounding:
    // -0.0004 shows as 0 without a minus.
    const QString sign = seconds < 0 && milliseconds > 0 ? QStringLiteral("-") : QString();
    return QStringLiteral("%1%2 秒（%1%3）")
        .arg(sign, secondsWithFraction(milliseconds, QString::number(milliseconds / 1000)),
            secondsWithFraction(milliseconds, clockText(milliseconds / 1000)));
}

QString infoText(const QString &path, const TrackRecord &track, const OpenedTrack &opened)
{
    const bool gpx = opened.format == TrackFormat::Gpx;
    const TrackSummary s = summaryOf(track, opened);
    // Hides the rounding function of the same name within this function: the text shows one
    // decimal, the JSON three.
    auto metres = [](double m) { return QStringLiteral("%1 m").arg(m, 0, 'f', 1); };
    QString text
        = QStringLiteral("ファイル: %1\n"
                         "点の数: %2\n"
                         "サンプリング間隔: %3 秒\n"
                         "座標モード: %4（%5）\n"
                         "所要時間: %6\n")
              .arg(shownInput(path))
              .arg(s.pointCount)
              .arg(s.sampleInterval)
              .arg(s.coordMode)
              .arg(modeName(s.coordMode),
                  s.durationSeconds ? durationText(*s.durationSeconds) : QStringLiteral("不明"));
    // An unknown pause has no line at all, unlike an unknown duration.
    if (s.pauseSeconds)
        text += QStringLiteral("うち区間の間の停止: %1\n").arg(durationText(*s.pauseSeconds));
    return text
        + QStringLiteral("東西の広がり: %1\n"
                         "南北の広がり: %2\n"
                         "長さ（WGS84 楕円体上）: %3\n")
              .arg(metres(s.eastWestMetres), metres(s.northSouthMetres), metres(s.lengthMetres))
        + (gpx ? gpxInfoLines(opened.gpx) : QString());
}

QJsonObject infoJson(const QString &path, const TrackRecord &track, const OpenedTrack &opened)
{
    const bool gpx = opened.format == TrackFormat::Gpx;
    const TrackSummary s = summaryOf(track, opened);
    // May be empty, which is why the first and last points are checked before front() and back()
    // are called.
    const std::vector<GeoPosition> points = geographicPoints(track);
    const bool timed = gpx && opened.gpx.everyPointTimed;
    // The first and last times count only under the condition pointTimes also sets; otherwise the
    // value passed in is ignored and null is written.
    const auto time = [&](qint64 milliseconds) {
        return timed ? QJsonValue(isoTime(milliseconds)) : QJsonValue(QJsonValue::Null);
    };
    // The keys are the same for both formats, so a script can look up any of them and test for
    // null. A null "error" marks success, since infoFailureJson puts its message under that key.
    return QJsonObject {
        { QStringLiteral("file"), path },
        { QStringLiteral("error"), QJsonValue::Null },
        { QStringLiteral("format"), gpx ? QStringLiteral("gpx") : QStringLiteral("trk") },
        { QStringLiteral("points"), s.pointCount },
        { QStringLiteral("sampleIntervalSeconds"), s.sampleInterval },
        { QStringLiteral("coordMode"), s.coordMode },
        { QStringLiteral("coordinates"),
            s.coordMode == 1 ? QStringLiteral("metres") : QStringLiteral("degrees") },
        { QStringLiteral("durationSeconds"), orNull(s.durationSeconds) },
        { QStringLiteral("pausesBetweenSegmentsSeconds"), orNull(s.pauseSeconds) },
        { QStringLiteral("startTime"), time(opened.gpx.firstTime) },
        { QStringLiteral("endTime"), time(opened.gpx.lastTime) },
        { QStringLiteral("eastWestMetres"), metres(s.eastWestMetres) },
        { QStringLiteral("northSouthMetres"), metres(s.northSouthMetres) },
        { QStringLiteral("lengthMetres"), metres(s.lengthMetres) },
        { QStringLiteral("firstPoint"),
            points.empty() ? QJsonValue(QJsonValue::Null) : pointJson(points.front()) },
        { QStringLiteral("lastPoint"),
            points.empty() ? QJsonValue(QJsonValue::Null) : pointJson(points.back()) },
        { QStringLiteral("gpx"), gpx ? gpxJson(opened.gpx) : QJsonValue(QJsonValue::Null) },
    };
}

QJsonObject infoFailureJson(const QString &path, const QString &error)
{
    // Only these two keys are present, so a reader has to look at "error" before it asks for any
    // figure.
    return QJsonObject { { QStringLiteral("file"), path }, { QStringLiteral("error"), error } };
}
