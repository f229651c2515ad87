/*
 * Checks the number given with --track and words what was read from a GPX file.
 */
#include "trackchoice.h"

#include "visibletext.h"

bool chosenTrack(const Arguments &parsed, int *track, QString *reason)
{
    *track = 1;
    if (!parsed.isSet(TRACK_OPTION))
        return true;
    const QString text = parsed.value(TRACK_OPTION);
    bool ok = false;
    const int number = text.toInt(&ok);
    // toInt accepts surrounding blanks and a leading plus, so " 2" and "+2" are turned away by the
    // last two tests. A number too large for an int leaves ok false.
    if (!ok || number < 1 || text.trimmed() != text || text.startsWith(QLatin1Char('+'))) {
        *reason = QStringLiteral("「--track」には 1 から数えたトラックの番号を指定してください"
                                 "（「%1」は番号ではありません）。")
                      .arg(visibleText(text));
        return false;
    }
    *track = number;
    return true;
}

QString gpxInfoLines(const GpxFileDescription &file)
{
    using Source = GpxFileDescription::Source;
    QString lines;
    // Only the opening lines depend on the source; the three counts below follow for each of them.
    // Without a default case the compiler can warn when a new source is not handled.
    switch (file.source) {
    case Source::Track:
        lines = QStringLiteral("読んだもの: %1 本目のトラック\nセグメントの数: %2\n")
                    .arg(file.chosen)
                    .arg(file.segmentsRead());
        break;
    case Source::Route:
        lines = QStringLiteral("読んだもの: %1 本目のルート\n").arg(file.chosen);
        break;
    case Source::Waypoints:
        lines = QStringLiteral("読んだもの: ウェイポイント\n");
        break;
    }
    return lines
        + QStringLiteral("GPX のトラックの数: %1\nGPX のルートの数: %2\nGPX のウェイポイントの数: "
                         "%3\n")
              .arg(file.tracks())
              .arg(file.routes)
              .arg(file.waypoints);
}
