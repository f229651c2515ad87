#pragma once

#include "trackrecord.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// Track files: a header line, an origin line when coordMode is 1, one line per point and an end
// line when coordMode is 1; numbers in 14-column print zones, CR LF after every line.

// The bytes of the track file for track. Returns false, with a Japanese reason, when the track
// cannot be written: a point count above MAX_POINT_INDEX or a value that is not a finite number.
bool trackFileBytes(const TrackRecord &track, QByteArray *bytes, QString *reason);

// Reads a track from device, which must be open for reading. Reads no more than the numbers the
// header calls for. On failure returns false, leaves track as it was and puts a Japanese reason
// (which number, on which line, and why) into *reason.
bool readTrack(QIODevice &device, TrackRecord &track, QString *reason);
