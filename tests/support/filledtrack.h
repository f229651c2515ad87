#pragma once

#include "trackrecord.h"

// A track with a value in every field, each point's its own, so that any field a read or a transfer
// touches, or wrongly keeps, shows. Its points lie within the range of latitude and longitude, so
// that GPX can hold them.
TrackRecord filledTrack();
