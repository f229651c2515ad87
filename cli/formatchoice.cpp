/*
 * Settles which format is read or written, from an option or from the name of the output.
 * foreignFormats() lists the endings of formats that need gpsbabel, and foreignFormatOf() looks a
 * path up in it. outputFormat() turns a hit into a refusal with a pipeline to use instead, and
 * foreignInputAdvice() gives the pipeline for reading. The functions that can refuse return false
 * and leave the explanation in reason.
 */
#include "formatchoice.h"

#include "inputoutput.h"
#include "trackformat.h"
#include "visibletext.h"

#include <QFileInfo>
#include <QRegularExpression>

const QList<ForeignFormat> &foreignFormats()
{
    // Each row holds the ending, the name shown and gpsbabel's name for the format, which is empty
    // for KMZ. No ending is the tail of another (".geojson" does not end in ".json", dot
    // included), so the order affects only the lists in the help.
    static const QList<ForeignFormat> formats {
        { QStringLiteral(".kml"), QStringLiteral("KML"), QStringLiteral("kml") },
        { QStringLiteral(".kmz"), QStringLiteral("KMZ"), QString() },
        { QStringLiteral(".csv"), QStringLiteral("CSV"), QStringLiteral("unicsv") },
        { QStringLiteral(".tcx"), QStringLiteral("TCX"), QStringLiteral("gtrnctr") },
        { QStringLiteral(".fit"), QStringLiteral("FIT"), QStringLiteral("garmin_fit") },
        { QStringLiteral(".igc"), QStringLiteral("IGC"), QStringLiteral("igc") },
        { QStringLiteral(".nmea"), QStringLiteral("NMEA"), QStringLiteral("nmea") },
        { QStringLiteral(".json"), QStringLiteral("JSON"), QStringLiteral("geojson") },
        { QStringLiteral(".geojson"), QStringLiteral("GeoJSON"), QStringLiteral("geojson") },
    };
    return formats;
}

std::optional<ForeignFormat> foreignFormatOf(const QString &path)
{
    for (const ForeignFormat &format : foreignFormats()) {
        if (path.endsWith(format.ending, Qt::CaseInsensitive))
            return format;
    }
    return std::nullopt;
}

bool formatOption(const Arguments &parsed, const QString &option,
    std::optional<TrackFormat> *format, QString *reason)
{
    *format = std::nullopt;
    // An option that is not given counts as success with an empty format, which leaves the choice
    // to the caller.
    if (!parsed.isSet(option))
        return true;
    const QString value = parsed.value(option);
    if (value.compare(QLatin1String("gpx"), Qt::CaseInsensitive) == 0) {
        *format = TrackFormat::Gpx;
        return true;
    }
    if (value.compare(QLatin1String("trk"), Qt::CaseInsensitive) == 0) {
        *format = TrackFormat::TrackFile;
        return true;
    }
    *reason = QStringLiteral("「%1」には gpx か trk を指定してください（「%2」は読み書きできる"
                             "形式ではありません）。")
                  .arg(option, visibleText(value));
    if (option == TO_OPTION)
        *reason += QStringLiteral("ほかの形式には gpsbabel で変換してください。");
    return false;
}

bool outputFormat(const QString &path, std::optional<TrackFormat> to, const QString &producer,
    TrackFormat *format, QString *reason)
{
    // An explicit format wins over the name, so "walk.kml" with gpx is accepted and gets GPX. On a
    // refusal format is left untouched.
    if (to) {
        *format = *to;
        return true;
    }
    if (isStandardStream(path)) {
        *format = TrackFormat::TrackFile;
        return true;
    }
    const std::optional<ForeignFormat> foreign = foreignFormatOf(path);
    if (!foreign) {
        *format = formatForName(path);
        return true;
    }
    // For KMZ the pipeline shows the word 形式 where the format belongs. "walk.csv" gives "-o unicsv
    // -F walk.csv".
    const QString gpsbabel
        = foreign->gpsbabelFormat.isEmpty() ? QStringLiteral("形式") : foreign->gpsbabelFormat;
    *reason = QStringLiteral("「%1」は名前が %2 の形式を指していますが、書ける形式は GPX 1.1"
                             "（--to gpx）と航跡ファイル（--to trk）だけです。\n"
                             "%3 には gpsbabel で変換できます:\n"
                             "  %4 | gpsbabel -t -i gpx -f - -o %5 -F %6\n"
                             "この名前のまま GPX か航跡ファイルを書くときは、--to gpx か"
                             " --to trk を付けてください。")
                  .arg(visiblePath(path), foreign->name, foreign->name, visibleText(producer),
                      gpsbabel, visibleText(shellWord(path)));
    return false;
}

QString foreignInputAdvice(const QString &path, const QString &consumer)
{
    const std::optional<ForeignFormat> foreign = foreignFormatOf(path);
    // Empty both for an ending not in the table and for KMZ, since a command without an input
    // format could not be run.
    if (!foreign || foreign->gpsbabelFormat.isEmpty())
        return {};
    return QStringLiteral("「%1」は名前が %2 の形式を指しています。%2 は gpsbabel で GPX にして"
                          "読めます:\n"
                          "  gpsbabel -t -i %3 -f %4 -o gpx -F - | %5")
        .arg(visiblePath(path), foreign->name, foreign->gpsbabelFormat,
            visibleText(shellWord(path)), visibleText(consumer));
}

QString endingOf(TrackFormat format)
{
    return format == TrackFormat::Gpx ? QStringLiteral(".gpx") : QStringLiteral(".trk");
}

QString shellWord(const QString &word)
{
    // An empty word does not match, because of the +, and so comes out as a pair of quotes.
    static const QRegularExpression plain(QStringLiteral("^[^\\s'\"\\\\$`!*?\\[\\](){}<>|&;#~]+$"));
    if (plain.match(word).hasMatch())
        return word;
    // A single quote cannot stand inside single quotes, so each one closes the quoting, adds an
    // escaped quote and opens it again: it's.trk becomes 'it'\''s.trk'. The copy is needed because
    // replace() changes the string it is called on.
    return QLatin1Char('\'') + QString(word).replace(QLatin1Char('\''), QStringLiteral("'\\''"))
        + QLatin1Char('\'');
}
