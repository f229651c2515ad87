#pragma once

// Files whose names are bytes that are not UTF-8, as older PCs wrote them (Shift_JIS, say): Qt's
// own file calls cannot name them, so these reach them with the bytes themselves.

#include <QByteArray>
#include <QList>
#include <QString>

// Writes bytes to a file named name (bytes as they are) in the folder dir; whether all were
// written.
bool writeFileNamedBytes(const QString &dir, const QByteArray &name, const QByteArray &bytes);

// The whole of the file named name (bytes) in dir, or a text that says it cannot be read.
QByteArray contentsNamedBytes(const QString &dir, const QByteArray &name);

// The names in dir as the system has them, "." and ".." left out, sorted.
QList<QByteArray> entryBytes(const QString &dir);

// Removes the folder dir and all below it, whatever the names' bytes (QTemporaryDir cannot).
bool removeTree(const QString &dir);

// 「散歩.trk」 in Shift_JIS.
inline const QByteArray SHIFT_JIS_WALK("\x8E\x55\x95\xE0.trk");
