// Saves a track file the way the program does, so that a test can run it under strace and break
// the system calls of the save one at a time. Usage: savehelper PATH POINTS. Prints the message
// and exits with 1 when the save fails, and with 3 when it was saved with a warning.

#include "trackformat.h"

#include <QString>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    auto track = std::make_unique<TrackRecord>();
    track->pointCount = std::atoi(argv[2]);
    track->sampleInterval = 1;
    for (int i = 1; i <= track->pointCount && i <= MAX_POINT_INDEX; ++i) {
        track->pointX[i] = 139.7671f + float(i) * 1e-4f;
        track->pointY[i] = 35.6812f - float(i) * 1e-4f;
        track->pointZ[i] = float(i % 50);
    }
    QString error, warning;
    const bool saved = writeTrackFile(QString::fromLocal8Bit(argv[1]), *track, &error, &warning);
    std::fputs((saved ? warning : error).toUtf8().constData(), stdout);
    return !saved ? 1 : warning.isEmpty() ? 0 : 3;
}
