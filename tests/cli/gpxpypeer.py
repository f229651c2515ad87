# Makes a GPX file with gpxpy from a shape of tracks, a route or waypoints (JSON written by
# tst_gpxinput), Garmin's TrackPointExtension on each track point when asked; or reports what
# gpxpy finds in a GPX file.
#   gpxpypeer.py make SHAPE.json OUT.gpx
#   gpxpypeer.py count IN.gpx
import datetime, json, sys
import xml.etree.ElementTree as ET
import gpxpy, gpxpy.gpx
TPX = "http://www.garmin.com/xmlschemas/TrackPointExtension/v1"
def point(cls, p, beat):
    t = None if p["time"] is None else datetime.datetime.fromtimestamp(p["time"], datetime.timezone.utc)
    q = cls(p["lat"], p["lon"], elevation=p["ele"], time=t)
    if beat is not None:
        e = ET.Element("{%s}TrackPointExtension" % TPX)
        ET.SubElement(e, "{%s}hr" % TPX).text = str(beat)
        q.extensions.append(e)
    return q
if sys.argv[1] == "make":
    shape = json.load(open(sys.argv[2]))
    g = gpxpy.gpx.GPX()
    beat = 100 if shape["extensions"] else None
    if beat:
        g.nsmap["gpxtpx"] = TPX
    for track in shape["tracks"]:
        if shape["kind"] == "trk":
            t = gpxpy.gpx.GPXTrack()
            g.tracks.append(t)
            for seg in track:
                s = gpxpy.gpx.GPXTrackSegment()
                t.segments.append(s)
                for p in seg:
                    s.points.append(point(gpxpy.gpx.GPXTrackPoint, p, beat))
                    beat = beat and beat + 1
        elif shape["kind"] == "rte":
            r = gpxpy.gpx.GPXRoute()
            g.routes.append(r)
            r.points.extend(point(gpxpy.gpx.GPXRoutePoint, p, None) for p in track[0])
        else:
            g.waypoints.extend(point(gpxpy.gpx.GPXWaypoint, p, None) for p in track[0])
    open(sys.argv[3], "w").write(g.to_xml())
else:
    g = gpxpy.parse(open(sys.argv[2]))
    print(json.dumps({"tracks": [t.get_points_no() for t in g.tracks],
                      "segments": sum(len(t.segments) for t in g.tracks),
                      "routes": [len(r.points) for r in g.routes], "waypoints": len(g.waypoints)}))
