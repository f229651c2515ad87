/*
 * Builds the Japanese sentences shown about a GPX file: why it cannot be read, what was read of
 * it, and what a conversion loses. The reader in gpxreader.cpp asks for the reasons while it
 * parses and fills a GpxFileDescription. The notices are worked out from that description alone,
 * so it must be complete before they are asked for. Nothing here keeps state, and an empty string
 * from a notice means there is nothing to tell.
 */
#include "gpxmessages.h"

#include "gpxnamespaces.h"
#include "printitems.h"
#include "visibletext.h"

namespace {

// intervalLine compares this text with a whole number, so whole seconds must come out without
// decimals.
QString secondsText(double seconds)
{
    return trimmedDecimal(seconds, 3);
}

QString tracksLine(const GpxFileDescription &file)
{
    const int segments = file.segmentsRead();
    QString line = QStringLiteral("点のあるトラックが %1 本（セグメントは計 %2）あり、%3 本目"
                                  "（セグメント %4、点 %5 個）を読みました。")
                       .arg(file.tracks())
                       .arg(file.segmentsInFile())
                       .arg(file.chosen)
                       .arg(segments)
                       .arg(file.pointsRead);
    if (file.tracks() > 1)
        line += QStringLiteral("ほかのトラックは読んでいません。");
    if (segments > 1)
        line += QStringLiteral("%1 つのセグメントは一本の線につなぎました。").arg(segments);
    return line;
}

QString intervalLine(const GpxFileDescription &file)
{
    // describeTimes chose the case from the kept points, so the counts and seconds below describe
    // the thinned track, not every point read.
    switch (file.times) {
    case GpxFileDescription::Times::Regular:
        // The interval is whole seconds: a median between them is told, as the track's duration
        // then differs from the times'.
        if (secondsText(file.medianSeconds) == QString::number(file.interval))
            return {};
        // Steps of 1 s and 2 s have the median 1.5 s, which rounds to 2 s; both lie within a
        // second of that, so the times are still Regular.
        return QStringLiteral("時刻の間隔の中央値 %1 秒を丸めて、サンプリング間隔は %2 秒と"
                              "しました。")
            .arg(secondsText(file.medianSeconds))
            .arg(file.interval);
    case GpxFileDescription::Times::Unreadable:
        // The file's own text goes in last, so a "%1" inside it is not taken for a placeholder.
        return QStringLiteral("点の時刻 %1 個はどれも時刻として読めない（最初は「%2」）ので、"
                              "時刻のない点として読みました。")
            .arg(file.unreadableTimes)
            .arg(file.firstUnreadableTime);
    case GpxFileDescription::Times::Irregular:
        return QStringLiteral("時刻の間隔が一定ではありません（%1 秒から %2 秒まで、中央値 %3 "
                              "秒）。サンプリング間隔は %4 秒としました。")
            .arg(secondsText(file.shortestSeconds), secondsText(file.longestSeconds),
                secondsText(file.medianSeconds))
            .arg(file.interval);
    case GpxFileDescription::Times::OutOfRange:
        // A median of 0.5 s gets the first text. Zero or less (repeated or backward times) and
        // 255.5 s, which rounds to 256, get the second.
        return (file.medianSeconds > 0.0 && file.medianSeconds < 1.0
                ? QStringLiteral("時刻の間隔の中央値 %1 秒は 1 秒未満で、ロガーの間隔"
                                 "（1〜255 秒）にないので、サンプリング間隔は 0 秒としました。")
                : QStringLiteral("時刻の間隔の中央値 %1 秒は 1〜255 "
                                 "秒の範囲にないので、サンプリング間隔は 0 秒としました。"))
            .arg(secondsText(file.medianSeconds));
    case GpxFileDescription::Times::OnSome:
        return QStringLiteral("時刻を読める点は %1 個のうち %2 個だけなので、サンプリング間隔は "
                              "0 秒としました。")
            .arg(file.pointsKept)
            .arg(file.pointsWithTime);
    // No times at all, or no two neighbouring kept points in one segment to measure a step
    // between.
    default:
        return {};
    }
}

} // namespace

QString notGpxReason(const QString &rootName)
{
    return QStringLiteral("GPX ファイルではありません（最初の要素が「%1」です）。読める形式は "
                          "GPX（1.1 と 1.0）と航跡ファイルです。")
        .arg(visibleText(rootName));
}

QString gpxNamespaceReason(const QString &found)
{
    // The three strings go in with one call, so a "%2" in the namespace found stays as it is.
    return QStringLiteral("GPX の名前空間が「%1」です。読めるのは「%2」（GPX 1.1）と「%3」"
                          "（GPX 1.0）です。")
        .arg(visibleText(found), GPX_1_1, GPX_1_0);
}

QString noSuchTrackReason(int wanted, int tracks)
{
    // GpxReader::choose asks for this only when wanted is above 1: a missing first track falls
    // back on a route or the waypoints.
    if (tracks == 0)
        return QStringLiteral("%1 本目のトラックはありません（点のあるトラックはありません）。")
            .arg(wanted);
    return QStringLiteral("%1 本目のトラックはありません（点のあるトラックは %2 本です）。")
        .arg(wanted)
        .arg(tracks);
}

QString gpxReadNoticeOf(const QString &subject, const GpxFileDescription &file, bool tracksTold)
{
    QStringList lines;
    if (tracksTold && file.source == GpxFileDescription::Source::Track
        && (file.tracks() > 1 || file.segmentsRead() > 1))
        lines.append(tracksLine(file));
    if (file.source == GpxFileDescription::Source::Route && file.routes > 1)
        lines.append(QStringLiteral("点のあるルートが %1 本あり、1 本目（点 %2 "
                                    "個）を読みました。ほかのルートは読んでいません。")
                         .arg(file.routes)
                         .arg(file.pointsRead));
    // The reason comes from ownValuesProblem and is a whole sentence. An interval line may still
    // follow, as the times then count.
    if (file.ownValues == GpxFileDescription::OwnValues::NotUsed)
        lines.append(QStringLiteral("トラックには ＱＥＬＶＯ が書いた値（拡張 qelvo:track）があり"
                                    "ますが、点と合わないので使わず、ほかの GPX と同じく点の位置"
                                    "から読みました。%1")
                         .arg(file.ownValuesReason));
    // Own values used give the interval as written, whatever the times say.
    if (const QString interval = intervalLine(file);
        !interval.isEmpty() && file.ownValues != GpxFileDescription::OwnValues::Used)
        lines.append(interval);
    if (file.pointsRead > file.pointsKept)
        lines.append(QStringLiteral("点は%1個ありました。等間隔に間引いて%2個を読み込みました。")
                         .arg(file.pointsRead)
                         .arg(file.pointsKept));
    // Tested before the heading is added, so the heading never stands alone.
    if (lines.isEmpty())
        return {};
    lines.prepend(QStringLiteral("%1を GPX として読みました。").arg(subject));
    return lines.join(QLatin1Char('\n'));
}

QString gpxDroppedNotice(const GpxFileDescription &file, TrackFormat output)
{
    using Source = GpxFileDescription::Source;
    QStringList dropped;
    // The two outputs keep different digits, hence a flag for each; both are cleared when the
    // track's own values were used.
    if (output == TrackFormat::Gpx ? file.roundedForGpx : file.roundedForTrackFile)
        dropped.append(output == TrackFormat::Gpx
                ? QStringLiteral("座標と標高の細かい桁（単精度の有効数字 7 桁ほどに丸めました）")
                : QStringLiteral(
                    "座標と標高の細かい桁（航跡ファイルの有効数字 7 桁に丸めました）"));
    if (file.names)
        dropped.append(QStringLiteral("名前"));
    if (file.pointsWithTime > 0 || file.unreadableTimes > 0) {
        // Only these two cases take an interval from the times; in the others nothing of the times
        // remains.
        const bool kept = file.times == GpxFileDescription::Times::Regular
            || file.times == GpxFileDescription::Times::Irregular;
        dropped.append(kept
                ? QStringLiteral("時刻（サンプリング間隔 %1 秒だけが残ります）").arg(file.interval)
                : QStringLiteral("時刻"));
    }
    if (file.extensions)
        dropped.append(QStringLiteral("拡張（extensions）"));
    if (!file.otherElements.isEmpty())
        dropped.append(
            QStringLiteral("ほかの要素（%1）").arg(file.otherElements.join(QStringLiteral("、"))));
    // The source read is not lost: of 3 tracks with one read, 2 are told. Routes are counted
    // likewise below.
    const int otherTracks = file.tracks() - (file.source == Source::Track ? 1 : 0);
    if (otherTracks > 0)
        dropped.append(QStringLiteral("ほかのトラック %1 本").arg(otherTracks));
    // Joining 3 segments into one line loses 2 breaks.
    if (file.segmentsRead() > 1)
        dropped.append(QStringLiteral("セグメントの区切り %1 か所").arg(file.segmentsRead() - 1));
    const int otherRoutes = file.routes - (file.source == Source::Route ? 1 : 0);
    if (otherRoutes > 0)
        dropped.append(QStringLiteral("ルート %1 本").arg(otherRoutes));
    // Up to two waypoints of a metric track with used own values stand for its fixes, which the
    // record keeps: of 5 waypoints, 3 are told. Waypoints that were themselves read as the points
    // are not lost.
    if (const qint64 waypoints = file.waypoints - file.fixWaypoints;
        file.source != Source::Waypoints && waypoints > 0)
        dropped.append(QStringLiteral("ウェイポイント %1 個").arg(waypoints));
    if (dropped.isEmpty())
        return {};
    return QStringLiteral("GPX の次のものは変換先に残りません：%1。")
        .arg(dropped.join(QStringLiteral("、")));
}
