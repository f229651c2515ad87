/*
 * Converts between track coordinates and WGS84 positions with GeographicLib. A LocalFrame is tied
 * to one origin when built; geographicPoints makes one for a mode 1 track and passes each point
 * through it, while other modes only reorder x and y.
 */
#include "geodesy.h"

#include <GeographicLib/Geodesic.hpp>

#include <algorithm>

// A Fix holds longitude in x and latitude in y, but GeographicLib takes latitude first.
LocalFrame::LocalFrame(const Fix &origin)
    : m_frame(origin.y, origin.x, origin.z, GeographicLib::Geocentric::WGS84())
    , m_originAltitude(origin.z)
{ }

GeoPosition LocalFrame::toGeographic(double east, double north, double altitude) const
{
    GeoPosition p;
    double height = 0.0;
    // With the origin at 38.5 m, an altitude of 50 goes in as 11.5 up. The height that comes back
    // is dropped.
    m_frame.Reverse(east, north, altitude - m_originAltitude, p.latitude, p.longitude, height);
    p.altitude = altitude;
    return p;
}

QPointF LocalFrame::toLocal(const GeoPosition &position) const
{
    double east = 0.0;
    double north = 0.0;
    double up = 0.0;
    m_frame.Forward(position.latitude, position.longitude, position.altitude, east, north, up);
    return { east, north };
}

std::vector<GeoPosition> geographicPoints(const TrackRecord &track)
{
    std::vector<GeoPosition> points;
    // A negative count gives an empty result, and one above MAX_POINT_INDEX is cut to it.
    const int count = std::clamp(track.pointCount, 0, MAX_POINT_INDEX);
    points.reserve(std::size_t(count));
    if (track.coordMode == 1) {
        const LocalFrame frame(track.originFix);
        for (int i = 1; i <= count; ++i)
            points.push_back(frame.toGeographic(track.pointX[i], track.pointY[i], track.pointZ[i]));
    } else {
        for (int i = 1; i <= count; ++i)
            points.push_back({ track.pointY[i], track.pointX[i], track.pointZ[i] });
    }
    return points;
}

double geodesicDistance(double latitude1, double longitude1, double latitude2, double longitude2)
{
    double s12 = 0.0;
    GeographicLib::Geodesic::WGS84().Inverse(latitude1, longitude1, latitude2, longitude2, s12);
    return s12;
}
