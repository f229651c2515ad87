#pragma once

#include "arguments.h"
#include "trackformatkind.h"

#include <QList>
#include <QString>

#include <optional>

// How the companion chooses the formats it reads and writes. "--from" names the format of an
// input, "--to" that of an output ("gpx" or "trk", in any case). Without --from an input is read
// by its contents (formatForContents); without --to an output goes by its name (formatForName),
// and standard output gets a track file. A name whose ending belongs to a format of other tools
// is refused unless --to says which to write: such a file would hold what its name does not say.
inline const QString FROM_OPTION = QStringLiteral("--from");
inline const QString TO_OPTION = QStringLiteral("--to");

// An ending that names a format the companion does not write, and how gpsbabel writes it.
struct ForeignFormat
{
    QString ending; // ".kml", matched in any case
    QString name; // "KML"
    QString gpsbabelFormat; // gpsbabel's -o, or empty when gpsbabel writes none
};

// Every ending refused.
const QList<ForeignFormat> &foreignFormats();
// The foreign format path's name ends in, if any.
std::optional<ForeignFormat> foreignFormatOf(const QString &path);

// The format the option (--from or --to) names, none when it is not given; false with a Japanese
// reason when its value names none.
bool formatOption(const Arguments &parsed, const QString &option,
    std::optional<TrackFormat> *format, QString *reason);

// The format to write to path ("-" for standard output) with the --to given. False when the name
// names a foreign format and --to is not given: *reason then names the formats written and
// gives the gpsbabel pipeline that makes the file from producer, a companion command that writes
// GPX to standard output ("qelvo-track convert walk.trk - --to gpx").
bool outputFormat(const QString &path, std::optional<TrackFormat> to, const QString &producer,
    TrackFormat *format, QString *reason);

// What to do with an input at path that could not be read when its name ends as a format of
// other tools that gpsbabel reads: the pipeline that reads it through gpsbabel's GPX into
// consumer, a companion command that reads GPX from standard input ("qelvo-track info - --from
// gpx"). Empty for any other name, and for KMZ, which gpsbabel does not read.
QString foreignInputAdvice(const QString &path, const QString &consumer);

// The ending the companion gives a file of format: ".gpx" or ".trk".
QString endingOf(TrackFormat format);

// word as a POSIX shell reads it back: as it is when nothing in it is special, else quoted.
QString shellWord(const QString &word);
