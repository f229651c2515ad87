# Writes random GPX files for differential.sh: tracks, segments, routes and waypoints of every
# size up to beyond the record's 3000 points, numbers and times in the forms receivers and tools
# write and in odd ones (white space, exponents, CDATA, comments and character references inside,
# elements inside, offsets, fractions, leap seconds, texts that read as nothing), the program's own
# extension, foreign elements and attributes, other encodings, and some files broken on purpose.
#   generate.py OUT_DIR COUNT [SEED]
import os, random, sys

out, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 29)
os.makedirs(out, exist_ok=True)

GPX11 = "http://www.topografix.com/GPX/1/1"
GPX10 = "http://www.topografix.com/GPX/1/0"
OWN = "https://qelvo.example.org/gpx/1"


def chance(p):
    return rng.random() < p


# Whether the file at hand may hold what stops the reader (a number that does not read, an
# element inside an elevation, an attribute twice): a third of them do, here and there.
mischief = False


def fatal(p):
    return mischief and chance(p)


def number(value, digits):
    """value in one of the ways files write numbers."""
    k = rng.random()
    if k < 0.55:
        return "%.*f" % (digits, value)
    if k < 0.65:
        return repr(value)
    if k < 0.70:
        return "%.*e" % (rng.randint(3, 12), value)
    if k < 0.75:
        return "%.9g" % value
    if k < 0.80:
        return " %.*f\t" % (digits, value)
    if k < 0.83:
        return ("+%.*f" % (digits, value)) if value >= 0 else "%.*f" % (digits, value)
    if k < 0.86:
        return "%.*f" % (rng.randint(10, 25), value)
    if k < 0.88:
        return "%d" % round(value)
    if k < 0.90:
        return "%.*f" % (digits, value) + "0" * rng.randint(1, 5)
    return "%.*f" % (rng.randint(0, 3), value)


def odd_number(elevation):
    """A number in a form files seldom write; one that stops the reader where mischief is."""
    if fatal(0.5):
        return rng.choice(["", " ", "abc", "1.5x", "nan", "inf", "1e39", "-1e39", "1e-400", "+-1",
                           "0x10", "1,5", "１２", "12.5\u00b0", "9" * 40, "1" + "0" * 30 + ".5"])
    odd = ["1e-50", ".5", "5.", "-.5", "\u00a012.5", "\u300012.5", "-0", "+0.0", "1.25e1",
           "0." + "0" * 50 + "1"]
    return rng.choice(odd + (["1" + "0" * 30 + ".5", "3.4028235e38"] if elevation else []))


def text_of(value):
    """A text inside an element, sometimes in pieces."""
    k = rng.random()
    if k < 0.85 or len(value) < 2:
        return escape(value)
    cut = rng.randint(1, len(value) - 1)
    a, b = escape(value[:cut]), escape(value[cut:])
    if k < 0.90:
        return a + "<!-- x -->" + b
    if k < 0.94:
        return "<![CDATA[" + value + "]]>"
    if k < 0.97:
        return a + "&#%d;" % ord(value[cut]) + escape(value[cut + 1:])
    return a + "<?pi x?>" + b


def escape(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def attr(s):
    return escape(s).replace('"', "&quot;")


ZONES = ["Z", "Z", "Z", "+09:00", "-05:00", "+05:30", "-00:00", "+00:00", "+23:59", "+24:00",
         "z", "", "+0900", "+09"]


def time_text(t):
    """t seconds since 1970 in one of the ways files write a time."""
    import datetime
    k = rng.random()
    whole = int(t // 1)
    frac = t - whole
    d = datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=whole)
    base = d.strftime("%Y-%m-%dT%H:%M:%S")
    if k < 0.6:
        return base + "Z"
    if k < 0.7:
        places = rng.choice([1, 2, 3, 3, 3, 4, 6, 9, 18, 19, 20])
        return base + "." + ("%.*f" % (places, frac))[2:] + "Z"
    if k < 0.85:
        zone = rng.choice(ZONES)
        offset = 0
        if zone[:1] in "+-" and len(zone) == 6:
            offset = (int(zone[1:3]) * 60 + int(zone[4:6])) * 60 * (1 if zone[0] == "+" else -1)
            if abs(offset) >= 24 * 3600:
                offset = 0
        d2 = d + datetime.timedelta(seconds=offset)
        return d2.strftime("%Y-%m-%dT%H:%M:%S") + zone
    if k < 0.90:
        return rng.choice([" ", "\n", "\t"]) + base + "Z" + rng.choice([" ", "\r\n", ""])
    if k < 0.93:
        return base[:10] + rng.choice(["t", " "]) + base[11:] + rng.choice(["Z", "z"])
    if k < 0.95:
        return base[:17] + "60" + rng.choice(["Z", ".5Z", ".9999Z", "+09:00"])
    if k < 0.97:
        return base.replace("-", "/") + "Z"
    if k < 0.98:
        return base + ",5Z"
    return rng.choice(["yesterday", "", "2024-13-01T00:00:00Z", "2023-02-29T00:00:00Z",
                       "2024-05-01T24:00:00Z", "2024-05-01T23:59:59.9996Z", "2024-05-01",
                       "0000-01-01T00:00:00Z", "2024-05-01T10:00Z", "２０２４-05-01T00:00:00Z"])


class Track:
    def __init__(self):
        self.lat = rng.uniform(-80, 80)
        self.lon = rng.uniform(-179, 179)
        self.ele = rng.uniform(-50, 3000)
        self.t = rng.uniform(0, 2e9)
        self.step = rng.choice([1, 1, 2, 5, 5, 10, 0.2, 0.5, 7.4, 300, 255])
        self.digits = rng.choice([5, 6, 7, 7, 7, 8, 9])
        self.times = rng.random()
        self.eles = rng.random()

    def point(self, tag, ns, own_point):
        self.lat = max(-90, min(90, self.lat + rng.uniform(-1e-3, 1e-3)))
        self.lon = max(-180, min(180, self.lon + rng.uniform(-1e-3, 1e-3)))
        self.ele += rng.uniform(-2, 2)
        self.t += self.step if chance(0.95) else rng.choice([0, -5, 3600, 33])
        lat = number(self.lat, self.digits) if chance(0.99) else odd_number(False)
        lon = number(self.lon, self.digits) if chance(0.99) else odd_number(False)
        attrs = [("lat", lat), ("lon", lon)]
        if chance(0.1):
            rng.shuffle(attrs)
        if chance(0.05):
            attrs.append(("x:extra", "1"))
        if chance(0.02):
            attrs.append(("extra", "1"))
        if fatal(0.003):
            attrs = attrs[1:]
        if fatal(0.003):
            attrs = [(rng.choice(["lat", "lon"]), "")] + attrs
        if fatal(0.002):
            attrs.append(("lat", "1"))  # twice: no XML
        s = "<%s%s %s" % (ns, tag, " ".join('%s="%s"' % (k, attr(v)) for k, v in attrs))
        children = []
        if self.eles > 0.2 and chance(0.97):
            e = number(self.ele, rng.choice([0, 1, 1, 2, 3, 6])) if chance(0.99) else odd_number(True)
            inside = e + "<b>1</b>" if fatal(0.005) else text_of(e)
            children.append("<%sele>%s</%sele>" % (ns, inside, ns))
            if chance(0.01):
                children.append("<%sele>%s</%sele>" % (ns, number(self.ele + 1, 2), ns))
        if self.times > 0.3 and chance(0.98):
            tt = time_text(self.t)
            inside = text_of(tt) if chance(0.99) else tt[:5] + "<b>" + escape(tt[5:]) + "</b>"
            children.append("<%stime>%s</%stime>" % (ns, inside, ns))
            if chance(0.01):
                children.append("<%stime>%s</%stime>" % (ns, time_text(self.t + 1), ns))
        if chance(0.05):
            children.append("<%sname>p</%sname>" % (ns, ns))
        if chance(0.05):
            other = rng.choice(["sym", "hdop", "sat", "fix"])
            children.append("<%s%s>1</%s%s>" % (ns, other, ns, other))
        if chance(0.05):
            children.append('<f:speed xmlns:f="urn:f">3<f:x/></f:speed>')
        if own_point is not None:
            children.append("<%sextensions><qelvo:point x=\"%s\" y=\"%s\"/></%sextensions>"
                            % (ns, own_point[0], own_point[1], ns))
        elif chance(0.03):
            children.append("<%sextensions><g:hr xmlns:g=\"urn:g\">120</g:hr></%sextensions>"
                            % (ns, ns))
        if chance(0.05):
            rng.shuffle(children)
        if not children and chance(0.5):
            return s + "/>"
        sep = rng.choice(["", "\n", "\n  "])
        return s + ">" + sep + sep.join(children) + sep + "</%s%s>" % (ns, tag)


def size():
    k = rng.random()
    if k < 0.6:
        return rng.randint(0, 12)
    if k < 0.9:
        return rng.randint(13, 200)
    if k < 0.98:
        return rng.randint(2990, 3010)
    return rng.randint(3011, 9000)


def document():
    global mischief
    mischief = chance(0.3)
    version = rng.choice([GPX11, GPX11, GPX11, GPX10, ""]) if not fatal(0.05) else GPX11 + "x"
    prefix = rng.choice(["", "", "", "g:"])
    ns = prefix if version else ""
    decl = "xmlns%s=\"%s\"" % (":" + prefix[:-1] if prefix else "", version) if version else ""
    own_decl = ' xmlns:qelvo="%s"' % OWN if chance(0.3) else ""
    parts = []
    if chance(0.8):
        parts.append('<?xml version="1.0" encoding="UTF-8"?>\n')
    parts.append('<%sgpx version="1.1" creator="gen" %s%s xmlns:x="urn:x">\n'
                 % (ns, decl, own_decl))
    if chance(0.2):
        parts.append("<%smetadata><%sdesc>サンプリング間隔 %d 秒</%sdesc></%smetadata>\n"
                     % (ns, ns, rng.choice([1, 5, 7, -3, 99999, 1234567]), ns, ns))
    if chance(0.05):
        parts.append("<%sdesc>サンプリング間隔 3 秒</%sdesc>\n" % (ns, ns))
    for _ in range(rng.choice([0, 1, 1, 1, 2, 3])):
        parts.append("<%swpt lat=\"%.6f\" lon=\"%.6f\"/>\n" % (ns, rng.uniform(-90, 90),
                                                            rng.uniform(-180, 180)))
    for _ in range(rng.choice([0, 1, 1, 1, 1, 2, 3])):
        tr = Track()
        parts.append("<%strk>" % ns)
        if chance(0.3):
            parts.append("<%sname>t</%sname>" % (ns, ns))
        if chance(0.05):
            parts.append("<%snumber>1</%snumber>" % (ns, ns))
        own = own_decl and chance(0.5)
        if own:
            parts.append('<%sextensions><qelvo:track pointCount="%d" sampleInterval="%d" '
                         'coordMode="%d" auxCode="%d" positions="sha1:00"/></%sextensions>'
                         % (ns, rng.choice([0, 1, 5, -1, 3001]), rng.choice([0, 5, 70000]),
                            rng.choice([0, 1, 2]), rng.choice([0, 1]), ns))
        for _ in range(rng.choice([0, 1, 1, 1, 2, 3])):
            parts.append("<%strkseg>\n" % ns)
            for _ in range(size()):
                parts.append(tr.point("trkpt", ns, ("1.5", "2.5") if own and chance(0.5) else None))
                parts.append("\n")
            parts.append("</%strkseg>\n" % ns)
        if chance(0.05):
            parts.append("<%slink href=\"http://x/\"><%stext>x</%stext></%slink>" % (ns, ns, ns, ns))
        parts.append("</%strk>\n" % ns)
    for _ in range(rng.choice([0, 0, 0, 1, 2])):
        tr = Track()
        parts.append("<%srte>" % ns)
        for _ in range(size()):
            parts.append(tr.point("rtept", ns, None))
        parts.append("</%srte>\n" % ns)
    for _ in range(rng.choice([0, 0, 1, 5])):
        parts.append(Track().point("wpt", ns, None) + "\n")
    if chance(0.05):
        parts.append('<x:foreign xmlns:x="urn:x"><x:trk><x:trkseg/></x:trk></x:foreign>')
    parts.append("</%sgpx>\n" % ns)
    if fatal(0.05):
        parts.append("<gpx/>")
    return "".join(parts)


for i in range(count):
    text = document()
    data = text.encode("utf-8")
    k = rng.random() if mischief else 1.0
    if k < 0.1:
        data = data[: rng.randint(0, len(data))]  # cut short
    elif k < 0.2:
        at = rng.randint(0, len(data))
        data = data[:at] + rng.choice([b"<", b"&", b"\x01", b"\xff", b"]]>"]) + data[at:]
    if chance(0.03):
        data = text.replace('encoding="UTF-8"', 'encoding="UTF-16"').encode("utf-16")
    elif chance(0.02):
        data = b"\xef\xbb\xbf" + data
    with open(os.path.join(out, "random-%05d.gpx" % i), "wb") as f:
        f.write(data)
