#pragma once

#include "trackrecord.h"

#include <QString>

// The first field in which two tracks differ, as "pointY[3]: 1.5 != 2.5"; empty when they are the
// same. Floats compare bit for bit (so -0 differs from 0); TrackRecord has padding, so the whole
// cannot be compared as bytes.
QString trackDifference(const TrackRecord &a, const TrackRecord &b);
