#pragma once

#include "trackformatkind.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One input of a conversion into a folder: the file it becomes there, or why it is not converted.
struct PlannedConversion
{
    QString input;
    QString output; // in the folder, the input's name with its last ending replaced
    QString refusal; // Japanese; empty when the input is to be converted
    QString notice; // Japanese: what to tell of the output's name; empty when nothing
};

// Why folder cannot take the outputs of convert -d, or empty: nothing there, no folder, links
// that lead round in a loop.
QString outputFolderRefusal(const QString &folder);

// The conversions of inputs, in order, into folder as format. Names are compared by the files
// they reach (links followed): an input whose output is one of the inputs is refused, so no input
// is written over, whether it has been read yet or not; so is one whose output is the file an
// earlier input writes (by the same name or through a link), and one whose file exists in the
// folder unless force is set. An input whose name is an ending alone (".trk") is written as
// "_.gpx", and its notice says so: ".gpx" would be a hidden file. Looks at the folder and the
// inputs, changes nothing.
QList<PlannedConversion> planConversions(
    const QStringList &inputs, const QString &folder, TrackFormat format, bool force);

// Why convert IN OUT does not write out, or empty when it may: out is the file in is (links
// followed), or, with --to given (to) and no force, out is a track that reads in the other format
// than to: a user who wrote two inputs meaning "convert both" would lose the second. The reason
// names the -d form (words: the arguments as given, for the example). Reads out, changes nothing.
QString singleOutputRefusal(const QString &in, const QString &out, std::optional<TrackFormat> to,
    bool force, const QStringList &words);
