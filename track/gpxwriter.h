#pragma once

#include "trackrecord.h"

#include <QByteArray>
#include <QString>

// GPX 1.1. A degree track is one <trk> with one <trkseg>, a <trkpt> per point with <ele> from z.
// A metric track (coordMode 1) has its origin and end fixes as the waypoints 原点 and 終点, and
// its points converted about the origin fix to latitude and longitude (see geodesy.h). The
// sampling interval, the point count and the mode are told in the metadata's <desc>, and the
// record's own values, which GPX has no element for, travel in the program's own extension (see
// gpxextension.h), so that readGpx gives back the same record. No times: the logger records none.

// The GPX for track. Returns false, with a Japanese reason, when the track cannot be written: a
// point count above MAX_POINT_INDEX, a value that is not a finite number, a latitude or longitude
// out of range.
bool gpxBytes(const TrackRecord &track, QByteArray *bytes, QString *reason);

// A single-precision value as the GPX gives it: the shortest decimal text that reads back to the
// same value. GPX's numbers are decimals, so never the exponent form.
QString gpxSingleText(float value);
