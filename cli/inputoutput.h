#pragma once

#include "trackformat.h"
#include "trackrecord.h"

#include <QString>

#include <optional>

// "-" in the place of a file name: standard input for an input, standard output for an output.
// A file of that name is reached as "./-".
inline const QString STANDARD_STREAM = QStringLiteral("-");

inline bool isStandardStream(const QString &path)
{
    return path == STANDARD_STREAM;
}

// The input as info and the messages show it: "標準入力", or the path.
QString shownInput(const QString &path);

// Why the output out may not be written with what is read from the input in, or empty: it is the
// file in is (compared by the files the names reach, links followed), which the write would lose.
// Standard streams are never the same file. Looks at the file system only, changes nothing.
QString sameFileRefusal(const QString &in, const QString &out);

// Reads the track of the input at path, or of standard input for "-" (as far as the reader needs
// it, up to STANDARD_INPUT_LIMIT; see standardinput.h), in the
// format from, or without it the one its contents call for, taking its track number wanted. False,
// with the Japanese message, when it cannot; track is then as it was.
bool readTrackInput(const QString &path, std::optional<TrackFormat> from, int wanted,
    TrackRecord &track, OpenedTrack *opened, QString *message);

// Writes track in format to the file at path (replaced only by a complete new one), or to standard
// output for "-". False, with the Japanese message, when it could not; *warning as writeTrackFile
// sets it for a file, empty for standard output.
bool writeTrackOutput(const QString &path, TrackFormat format, const TrackRecord &track,
    QString *message, QString *warning);
