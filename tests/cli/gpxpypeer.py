# Makes a GPX file with gpxpy from a shape of tracks, a route or waypoints (JSON written by
# tst_gpxinput), Garmin's TrackPointExtension on each track point when asked; or reports what
# gpxpy finds in a GPX file.
#   gpxpypeer.py make SHAPE.json OUT.gpx
#   gpxpypeer.py count IN.gpx
#   gpxpypeer.py points IN.gpx           the first track's points: [[lat, lon, ele], ...]
#   gpxpypeer.py durations IN.gpx        the first track's span from its first to its last time,
#                                        and gpxpy's own duration (its segments' times added up)
#   gpxpypeer.py edit IN.gpx OUT.gpx move|remove|keep N   the first segment's point N (from 1)
#                                        moved a little north, removed, or kept; all as gpxpy
#                                        writes it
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
elif sys.argv[1] == "points":
    g = gpxpy.parse(open(sys.argv[2]))
    print(json.dumps([[p.latitude, p.longitude, p.elevation] for s in g.tracks[0].segments
                      for p in s.points]))
elif sys.argv[1] == "durations":
    t = gpxpy.parse(open(sys.argv[2])).tracks[0]
    bounds = t.get_time_bounds()
    print(json.dumps({"span": (bounds.end_time - bounds.start_time).total_seconds(),
                      "moving": t.get_duration()}))
elif sys.argv[1] == "edit":
    g = gpxpy.parse(open(sys.argv[2]))
    points = g.tracks[0].segments[0].points
    n = int(sys.argv[5]) - 1
    if sys.argv[4] == "move":
        points[n].latitude += 0.001
    elif sys.argv[4] == "remove":
        del points[n]
    open(sys.argv[3], "w").write(g.to_xml())
else:
    g = gpxpy.parse(open(sys.argv[2]))
    print(json.dumps({"tracks": [t.get_points_no() for t in g.tracks],
                      "segments": sum(len(t.segments) for t in g.tracks),
                      "routes": [len(r.points) for r in g.routes], "waypoints": len(g.waypoints)}))
