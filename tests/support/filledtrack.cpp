/*
 * Builds a fixed track record for tests. Every slot up to and including MAX_POINT_INDEX is filled,
 * whatever pointCount says; i = 5 gives about 100.05, 20.05 and -5.
 */
#include "filledtrack.h"

TrackRecord filledTrack()
{
    TrackRecord t;
    for (int i = 0; i <= MAX_POINT_INDEX; ++i) {
        t.pointX[i] = 100.0f + float(i) / 100;
        t.pointY[i] = 20.0f + float(i) / 100;
        t.pointZ[i] = -float(i);
        t.plotX[i] = 7.0f;
        t.plotY[i] = 8.0f;
    }
    t.pointCount = 12;
    t.headerWord = 4242;
    t.sampleInterval = 9;
    t.coordMode = 1;
    t.auxCode = 77;
    t.originFix = { 1.5f, 2.5f, 3.5f };
    t.endFix = { -1.5f, -2.5f, -3.5f };
    return t;
}
