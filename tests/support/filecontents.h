#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Writes bytes to the file at path, made or emptied first; whether all of them were written.
bool writeFile(const QString &path, const QByteArray &bytes);

// The whole of the file at path; where it cannot be read, a text that says so and names it, so
// that one that cannot be read equals neither an empty file nor one read elsewhere.
QByteArray contents(const QString &path);

// Writes bytes to the file name in the folder dir; its path, or an empty text where it could not
// be written whole.
QString writeFileIn(const QString &dir, const QString &name, const QByteArray &bytes);

// Every name in the folder dir, hidden ones and those of devices and pipes too, sorted, each link's
// with where it leads: "walk.trk -> middle.trk".
QStringList folderEntries(const QString &dir);
