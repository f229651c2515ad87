#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <numeric>
#include <vector>

// What a GPX file held beside the track read from it: which of its tracks, routes or waypoints
// became the track, what was left, what the record cannot hold. The record itself stays as the
// logger knows it; this travels beside it.
struct GpxFileDescription
{
    enum class Source { Track, Route, Waypoints };
    // What the sampling interval is from: the points' times, or not.
    enum class Times {
        None, // no kept point has a time
        Unreadable, // kept points have times, but none can be read
        TooFew, // times, but no two successive points in a segment
        Regular, // every step within a second of the rounded median
        Irregular, // the rounded median, though some steps differ from it by more
        OutOfRange, // a median under a second, or one that rounds above 255 seconds
        OnSome, // only some of the kept points have a time
    };

    // The program's own values of the track read (see gpxextension.h): none in the file, read as
    // the record, or there but not used, the points read by their positions instead, because
    // they no longer agree with them.
    enum class OwnValues { None, Used, NotUsed };

    Source source = Source::Waypoints;
    int chosen = 0; // the track or route read, from 1 among those with points; 0 for waypoints

    // The whole file: for each track that has points, its segments that have points; the routes
    // that have points; the waypoints.
    std::vector<int> trackSegments;
    // What tells the file's tracks apart, beside their segments: of each track that has points, in
    // the order of trackSegments, its name (empty where it has none), its points and the time of
    // its first point that has one (invalid where none has).
    struct TrackFacts
    {
        QString name;
        qint64 points = 0;
        QDateTime firstTime;
    };
    std::vector<TrackFacts> trackFacts;
    int routes = 0;
    qint64 waypoints = 0;

    qint64 pointsRead = 0; // of the track, route or waypoints read
    int pointsKept = 0; // after thinning to MAX_POINT_INDEX
    // The kept points (record indices) that begin a segment after the first: the step to each
    // from the point before it is a jump, not a part of the path.
    std::vector<int> segmentStarts;

    Times times = Times::None;
    int pointsWithTime = 0; // of the kept points, with a time that reads
    int unreadableTimes = 0; // of the kept points, with a time that does not
    QString firstUnreadableTime; // as the file writes it, shown as visibleBytes shows it
    // When every point read has a time: from the first to the last, and the time between the
    // segments of the track read (from the last point of each to the first of the next).
    bool everyPointTimed = false;
    qint64 firstTime = 0; // milliseconds since 1970 UTC
    qint64 lastTime = 0;
    double spanSeconds = 0.0;
    double pauseSeconds = 0.0;
    int interval = 0; // the sampling interval the times give (Regular, Irregular), else 0
    double medianSeconds = 0.0; // between successive kept points of a segment
    double shortestSeconds = 0.0;
    double longestSeconds = 0.0;

    // What the track read held that the record cannot: names (of the points, or of the track or
    // route), extensions (<extensions> or elements of other namespaces), other GPX elements (by
    // name, each once), digits beyond what each output keeps of a kept point's values.
    bool names = false;
    bool extensions = false;
    QStringList otherElements;
    bool roundedForGpx = false; // single precision, shortest decimals
    bool roundedForTrackFile = false; // 7 significant digits

    OwnValues ownValues = OwnValues::None;
    QString ownValuesReason; // why they were not used, a sentence
    qint64 fixWaypoints = 0; // of the waypoints, the origin and end fixes of own values used

    int tracks() const { return int(trackSegments.size()); }
    int segmentsInFile() const
    {
        return std::accumulate(trackSegments.begin(), trackSegments.end(), 0);
    }
    // The segments of the track read; 0 for a route or waypoints.
    int segmentsRead() const
    {
        return source == Source::Track && chosen >= 1 && chosen <= tracks()
            ? trackSegments[std::size_t(chosen - 1)]
            : 0;
    }
};
