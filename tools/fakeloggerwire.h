#pragma once

#include "trackrecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

// A track as the logger sends it: the header values and every number in wire order (origin fix,
// points, end fix), before encoding.
struct LoggerTrack
{
    int rawCount = 0; // N on the wire: the points plus the two fixes in mode 1
    int sampleInterval = 1;
    int coordMode = 0;
    int auxCode = 0;
    int headerWord = 0;
    std::vector<double> values;
};

// The groups of one transfer in order: the five header groups (HEADER_GROUP_SIZES), then one
// ten-byte record per value.
QList<QByteArray> loggerWireGroups(const LoggerTrack &track);

// What a receiver that held `held` holds once the first `points` complete points of `sent` have
// arrived (every point and the end fix too when points is below 0): the header values, each
// value as its record decodes, the origin fix in mode 1; everything else as held.
TrackRecord trackAsReceived(const LoggerTrack &sent, TrackRecord held, int points = -1);

// A plausible track whose header count is rawCount, in coordMode (1: metres with fixes, three
// records per fix; anything else: degrees, no fixes). Mode 1 with rawCount below 2 still has both
// fixes, as a logger sends them.
LoggerTrack generateLoggerTrack(int rawCount, int coordMode);

// Reads a track file: numbers separated by spaces, commas or line ends; pointCount,
// sampleInterval, coordMode, auxCode, then the origin fix (mode 1), the points, the end fix
// (mode 1). The file's pointCount excludes the fixes; the wire count adds them in mode 1.
std::optional<LoggerTrack> readLoggerTrackFile(const QString &path, QString *error);
