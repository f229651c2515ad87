#pragma once

#include <QString>

// The directory text, the platform's separator unless it already ends with one, and the name,
// used unchanged.
QString joinPath(const QString &directory, const QString &name);

// Where a name typed into the save panel leads from the panel's directory: an absolute name is
// taken as it is, a name that begins with "~/" lies in the home folder (a folder named "~" is
// reached as "./~/..."), and every other name, a relative folder part and all, is joined to
// directory by joinPath.
QString typedNamePath(const QString &directory, const QString &typed);
