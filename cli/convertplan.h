#pragma once

#include "trackformatkind.h"

#include <QList>
#include <QString>
#include <QStringList>

// One input of a conversion into a folder: the file it becomes there, or why it is not converted.
struct PlannedConversion
{
    QString input;
    QString output; // in the folder, the input's name with its last ending replaced
    QString refusal; // Japanese; empty when the input is to be converted
};

// The conversions of inputs, in order, into folder as format. An input whose file name is taken
// by an earlier input is refused, and so is one whose file exists in the folder unless force is
// set. Looks at the folder, changes nothing.
QList<PlannedConversion> planConversions(
    const QStringList &inputs, const QString &folder, TrackFormat format, bool force);
