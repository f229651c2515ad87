#pragma once

#include "trackrecord.h"

#include <QByteArray>
#include <QString>

// Which format a file name or a file's beginning calls for. A name ending in ".gpx", in any case,
// is GPX; every other name is a track file, written byte for byte as always.
enum class TrackFormat { TrackFile, Gpx };

TrackFormat formatForName(const QString &path);

// Whether bytes begin as an XML document: after a byte order mark and white space, a '<', in
// UTF-8 or, told by a byte order mark or zero bytes, UTF-16 or UTF-32.
bool beginsAsXml(const QByteArray &head);

// Saves track to path in the format its name calls for. *warning as writeTrackFile sets it.
bool saveTrack(
    const QString &path, const TrackRecord &track, QString *errorMessage, QString *warning);

// Reads path into track: as GPX when the name ends in ".gpx" and the file begins as XML, as a
// track file otherwise (so a track file saved under such a name still opens). *notice is set when
// the read has something to tell on success (a thinned GPX track), and cleared otherwise.
bool openTrack(const QString &path, TrackRecord &track, QString *errorMessage, QString *notice);
