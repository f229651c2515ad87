// Writes the sample track files through the program's own writer, or checks that the committed
// ones are still what it writes and that they read back.
//
//   maketrack <directory>           write the samples into directory
//   maketrack --check <directory>   compare the samples in directory, exit 1 on a difference

#include "trackfile.h"
#include "trackformat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

namespace {

constexpr double METRES_PER_DEGREE_LATITUDE = 111320.0;

// A walk of some 50 minutes round a park in central Tokyo, one point every 10 seconds, in
// degrees and metres above sea level.
TrackRecord walkInDegrees()
{
    QRandomGenerator random(1);
    TrackRecord t;
    t.pointCount = 300;
    t.sampleInterval = 10;
    t.coordMode = 0;
    t.auxCode = 3;
    const double centreLon = 139.7528, centreLat = 35.6852;
    const double cosLat = std::cos(centreLat * std::numbers::pi / 180.0);
    for (int i = 1; i <= t.pointCount; ++i) {
        const double a = 2.0 * std::numbers::pi * (i - 1) / t.pointCount;
        // An oval of about 1.1 km by 0.8 km, walked anticlockwise from its south end.
        const double east
            = 550.0 * std::sin(a) + 40.0 * std::sin(3.0 * a) + random.bounded(6.0) - 3.0;
        const double north
            = -400.0 * std::cos(a) + 25.0 * std::sin(2.0 * a) + random.bounded(6.0) - 3.0;
        t.pointX[i] = float(centreLon + east / (METRES_PER_DEGREE_LATITUDE * cosLat));
        t.pointY[i] = float(centreLat + north / METRES_PER_DEGREE_LATITUDE);
        t.pointZ[i] = float(
            std::round((24.0 + 6.0 * std::sin(a + 0.7) + random.bounded(2.0)) * 10.0) / 10.0);
    }
    return t;
}

// A bicycle ride of some 13 minutes along a river, one point every 2 seconds, in metres east and
// north of the origin fix; the fixes in degrees and metres.
TrackRecord rideInMetres()
{
    QRandomGenerator random(2);
    TrackRecord t;
    t.pointCount = 400;
    t.sampleInterval = 2;
    t.coordMode = 1;
    t.auxCode = 1;
    t.originFix = { 135.7681f, 35.0116f, 38.5f };
    double east = 0.0, north = 0.0, heading = 0.3;
    for (int i = 1; i <= t.pointCount; ++i) {
        heading += 0.02 * std::sin(i / 35.0) + random.bounded(0.02) - 0.01;
        const double step = 9.0 + random.bounded(2.0); // some 17 km/h
        east += step * std::sin(heading);
        north += step * std::cos(heading);
        t.pointX[i] = float(std::round(east * 10.0) / 10.0);
        t.pointY[i] = float(std::round(north * 10.0) / 10.0);
        t.pointZ[i] = float(std::round((38.5 + north * 0.004) * 10.0) / 10.0);
    }
    const double cosLat = std::cos(35.0116 * std::numbers::pi / 180.0);
    t.endFix = { float(135.7681 + t.pointX[t.pointCount] / (METRES_PER_DEGREE_LATITUDE * cosLat)),
        float(35.0116 + t.pointY[t.pointCount] / METRES_PER_DEGREE_LATITUDE),
        t.pointZ[t.pointCount] };
    return t;
}

struct Sample
{
    const char *name;
    TrackRecord (*make)();
};

const Sample SAMPLES[] = {
    { "walk-degrees.trk", walkInDegrees },
    { "ride-metres.trk", rideInMetres },
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool check = !args.isEmpty() && args.first() == QLatin1String("--check");
    if (args.size() != (check ? 2 : 1)) {
        std::fprintf(stderr, "usage: maketrack [--check] <directory>\n");
        return 2;
    }
    const QDir dir(args.last());
    int failures = 0;
    for (const Sample &sample : SAMPLES) {
        const QString path = dir.filePath(QString::fromLatin1(sample.name));
        auto track = std::make_unique<TrackRecord>(sample.make());
        QString error, warning;
        if (!check) {
            if (!writeTrackFile(path, *track, &error, &warning) || !warning.isEmpty()) {
                std::fprintf(stderr, "%s\n", qPrintable(error.isEmpty() ? warning : error));
                return 1;
            }
            continue;
        }
        // Read back and written again, a committed sample must give its own bytes: the check
        // does not depend on the floating-point functions that generated it.
        auto back = std::make_unique<TrackRecord>();
        QByteArray again;
        QFile file(path);
        if (!readTrackFile(path, *back, &error) || !trackFileBytes(*back, &again, &error)) {
            std::fprintf(
                stderr, "%s does not read back: %s\n", qPrintable(path), qPrintable(error));
            ++failures;
        } else if (!file.open(QIODevice::ReadOnly) || file.readAll() != again
            || back->pointCount != track->pointCount || back->coordMode != track->coordMode) {
            std::fprintf(stderr, "%s differs from what the writer writes\n", qPrintable(path));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
