#include "geodesy.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/LocalCartesian.hpp>

#include <algorithm>

std::vector<GeoPosition> geographicPoints(const TrackRecord &track)
{
    std::vector<GeoPosition> points;
    const int count = std::clamp(track.pointCount, 0, MAX_POINT_INDEX);
    points.reserve(std::size_t(count));
    if (track.coordMode == 1) {
        const Fix &origin = track.originFix;
        const GeographicLib::LocalCartesian frame(
            origin.y, origin.x, origin.z, GeographicLib::Geocentric::WGS84());
        for (int i = 1; i <= count; ++i) {
            GeoPosition &p = points.emplace_back();
            double height = 0.0;
            frame.Reverse(track.pointX[i], track.pointY[i], double(track.pointZ[i]) - origin.z,
                p.latitude, p.longitude, height);
            p.altitude = track.pointZ[i];
        }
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
