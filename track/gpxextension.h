#pragma once

#include "trackrecord.h"

#include <QString>

#include <array>
#include <vector>

// The program's own GPX extension: what a track record holds and GPX has no element for, so that
// a GPX file the program wrote reads back as the very record it was written from. It sits in the
// <extensions> of the track (<qelvo:track>: pointCount, sampleInterval, coordMode, auxCode, the
// digest of the points' positions, and for coordMode 1 <qelvo:originFix> and <qelvo:endFix>) and,
// for coordMode 1, of each track point (<qelvo:point>: x and y, the metres east and north as the
// logger sent them; z is the point's <ele>). Peers skip it, as GPX 1.1 lets them.
inline const QString QELVO_GPX_NAMESPACE = QStringLiteral("https://qelvo.example.org/gpx/1");
inline const QString QELVO_GPX_PREFIX = QStringLiteral("qelvo");

namespace QelvoGpx {
inline const QString TRACK = QStringLiteral("track");
inline const QString ORIGIN_FIX = QStringLiteral("originFix");
inline const QString END_FIX = QStringLiteral("endFix");
inline const QString POINT = QStringLiteral("point");
inline const QString POINT_COUNT = QStringLiteral("pointCount");
inline const QString SAMPLE_INTERVAL = QStringLiteral("sampleInterval");
inline const QString COORD_MODE = QStringLiteral("coordMode");
inline const QString AUX_CODE = QStringLiteral("auxCode");
inline const QString POSITIONS = QStringLiteral("positions");
}

// A track point's position as its GPX text gives it: latitude, longitude and elevation as double
// precision values; a missing elevation is NaN.
using GpxPosition = std::array<double, 3>;

// The digest of the points' positions, in order: "sha1:" and 40 hexadecimal digits. It changes
// when a point is moved, added or removed, not when a tool writes the same values in other
// decimals.
QString gpxPositionsDigest(const std::vector<GpxPosition> &positions);
