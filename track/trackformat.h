#pragma once

#include "gpxdescription.h"
#include "trackformatkind.h"
#include "trackrecord.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <optional>

// The one place where a track's file is opened and written: the format is chosen here (as asked,
// by the name of a file written, by the beginning of what is read), and the bytes go to and come
// from that format's writer and reader (trackfile.h, gpxwriter.h, gpxreader.h).

// Which format a file name or a file's beginning calls for. A save goes by the name: one ending
// in ".gpx", in any case, is GPX; every other name is a track file, written byte for byte as
// always. A read goes by what the file holds: a track file never begins with '<'.
TrackFormat formatForName(const QString &path);

// Whether bytes begin as an XML document: after a byte order mark and white space, a '<', in
// UTF-8 or, told by a byte order mark or zero bytes, UTF-16 or UTF-32.
bool beginsAsXml(const QByteArray &head);

// The reader for a file that begins with head: GPX for what begins as XML, else the track file.
TrackFormat formatForContents(const QByteArray &head);

// Writes track to path in format, or without one in the format its name calls for
// (formatForName), through saveFileContents, so an existing file is replaced only by a complete
// new one. On failure returns false, leaves any existing file as it was and puts a Japanese
// message naming the file and the reason into *errorMessage. On success *warning is empty, or the
// message that the file was saved but the disk reported an error while making it durable.
bool writeTrackFile(const QString &path, const TrackRecord &track, QString *errorMessage,
    QString *warning, std::optional<TrackFormat> format = std::nullopt);

// The bytes of track in format; false, with a Japanese reason, when the track cannot be written
// (see trackFileBytes and gpxBytes).
bool trackBytes(const TrackRecord &track, TrackFormat format, QByteArray *bytes, QString *reason);

// What a read found beside the track.
struct OpenedTrack
{
    TrackFormat format = TrackFormat::TrackFile;
    GpxFileDescription gpx; // when format is Gpx
    QString subject; // what the messages call what was read ("ファイル「walk.gpx」")
    QString notice; // what the read has to tell on success (a thinned GPX track, the tracks of
                    // the file), or empty
};

// Reads the file at path into track, in format, or without one in the format its first bytes call
// for (formatForContents), whatever its name, taking the file's track number wantedTrack (from 1;
// a track file holds one). The file is opened once, by openReadableFile, so that a pipe or a
// device is refused rather than waited on, and closed before returning. On failure returns false,
// leaves track as it was and puts a Japanese message naming the file, and what in it is wrong
// (which number or line, and why), into *errorMessage. What the read found beside the track goes
// into *opened, where one is given.
bool readTrackFile(const QString &path, TrackRecord &track, QString *errorMessage,
    OpenedTrack *opened = nullptr, int wantedTrack = 1,
    std::optional<TrackFormat> format = std::nullopt);
// The same for an input that is no file (standard input), read from device, open for reading, as
// far as the reader needs: subject names it as a sentence's subject in the messages ("標準入力").
bool readTrackStream(QIODevice &device, const QString &subject, TrackRecord &track,
    QString *errorMessage, OpenedTrack *opened, int wantedTrack = 1,
    std::optional<TrackFormat> format = std::nullopt);
