/*
 * Tells whether the outside tools can be used, so that a test can give the reason when they
 * cannot. Programs are looked up on the path; a Python module can only be found by importing it.
 */
#include "peertools.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

QString gpxpyPeer()
{
    return QStringLiteral(QELVO_SOURCE_DIR "/tests/cli/gpxpypeer.py");
}

QString missingPeer(const QString &peer)
{
    if (peer == QLatin1String("gpsbabel"))
        return QStandardPaths::findExecutable(QStringLiteral("gpsbabel")).isEmpty()
            ? QStringLiteral("gpsbabel is needed")
            : QString();
    if (peer == QLatin1String("GDAL"))
        return QStandardPaths::findExecutable(QStringLiteral("ogr2ogr")).isEmpty()
                || QStandardPaths::findExecutable(QStringLiteral("ogrinfo")).isEmpty()
            ? QStringLiteral("ogr2ogr and ogrinfo (gdal-bin) are needed")
            : QString();
    // Any other name is taken as gpxpy. execute returns a negative number when the interpreter
    // cannot be started, so that case counts as missing too.
    return QProcess::execute(
               SYSTEM_PYTHON, { QStringLiteral("-c"), QStringLiteral("import gpxpy") })
            != 0
        ? QStringLiteral("/usr/bin/python3 with gpxpy (python3-gpxpy) is needed")
        : QString();
}
