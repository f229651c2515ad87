#pragma once

#include "trackrecord.h"

#include <QPointF>

#include <GeographicLib/LocalCartesian.hpp>

#include <vector>

// A position on the WGS84 ellipsoid: degrees, and metres above it.
struct GeoPosition
{
    double latitude = 0.0;
    double longitude = 0.0;
    double altitude = 0.0;
};

// Positions east, north and up of a fix (metres) and latitude and longitude on the WGS84
// ellipsoid, through the local Cartesian frame whose origin is the fix at its altitude. A point's
// z is its altitude, so "up" is z less the fix's altitude; the altitude given back is z itself.
class LocalFrame
{
public:
    explicit LocalFrame(const Fix &origin);
    GeoPosition toGeographic(double east, double north, double altitude) const;
    // The metres east and north of the fix at which a position lies; the inverse of toGeographic.
    QPointF toLocal(const GeoPosition &position) const;

private:
    GeographicLib::LocalCartesian m_frame;
    double m_originAltitude;
};

// Every point of the track, 1..pointCount, as a geographic position: coordMode 1 through the
// local frame about the origin fix, every other mode as longitude x, latitude y, altitude z.
std::vector<GeoPosition> geographicPoints(const TrackRecord &track);

// Length of the geodesic between two positions on the WGS84 ellipsoid, in metres.
double geodesicDistance(double latitude1, double longitude1, double latitude2, double longitude2);
