#pragma once

// The temporary file a save writes before it renames it over the file saved.

#include <QProcess>
#include <QRegularExpression>
#include <QString>

// Its name: a prefix of the program's own, the saving process's number, a random part.
extern const QRegularExpression TEMPORARY_FILE;

// Waits up to 30 s for a temporary file to appear in dir while process runs; its name, or an empty
// text.
QString awaitTemporary(const QString &dir, QProcess &process);

// Sets the time path (not what it links to) was last written to minutes ago, as of a temporary
// file a save left that long ago.
bool age(const QString &path, int minutes);
