#pragma once

#include "trackformat.h"
#include "trackrecord.h"

#include <QJsonObject>
#include <QString>

// What info tells of one track read from an input (path "-" for standard input): its block of
// Japanese lines, or the same figures as a JSON object for a script, in SI units (metres,
// seconds, degrees) with times in ISO 8601 and null for what is not known.
QString infoText(const QString &path, const TrackRecord &track, const OpenedTrack &opened);
QJsonObject infoJson(const QString &path, const TrackRecord &track, const OpenedTrack &opened);
// The object of an input that could not be read: its name and the message that says why.
QJsonObject infoFailureJson(const QString &path, const QString &error);

// A duration as info says it: "19.8 秒（0:19.8）", to the millisecond.
QString durationText(double seconds);
