#pragma once

#include "trackrecord.h"

#include <vector>

// A position on the WGS84 ellipsoid: degrees, and metres above it.
struct GeoPosition
{
    double latitude = 0.0;
    double longitude = 0.0;
    double altitude = 0.0;
};

// Every point of the track, 1..pointCount, as a geographic position: every mode but 1 as
// longitude x, latitude y, altitude z. In coordMode 1, x and y are metres east and north of the
// origin fix, taken in the local Cartesian frame whose origin is that fix at its altitude, to
// latitude and longitude on the WGS84 ellipsoid; z is the point's altitude, so "up" is z less the
// fix's altitude, and the altitude given back is z itself.
std::vector<GeoPosition> geographicPoints(const TrackRecord &track);

// Length of the geodesic between two positions on the WGS84 ellipsoid, in metres.
double geodesicDistance(double latitude1, double longitude1, double latitude2, double longitude2);
