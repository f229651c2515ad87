#pragma once

#include <QString>

// The independent GPX tools the tests hold the program's files against: gpsbabel, GDAL (ogr2ogr,
// ogrinfo) and gpxpy, each a Debian package that build.sh installs.

// Debian's own interpreter, where python3-gpxpy and python3-pyproj are installed (another
// python3 may come first on the path).
inline const QString SYSTEM_PYTHON = QStringLiteral("/usr/bin/python3");

// The script that makes, reads and edits GPX files with gpxpy (tests/cli/gpxpypeer.py).
QString gpxpyPeer();

// Why the peer ("gpsbabel", "GDAL" or "gpxpy") is not there to ask, or empty.
QString missingPeer(const QString &peer);
