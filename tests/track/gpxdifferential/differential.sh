#!/bin/bash
# Reads GPX files with the reader of this tree and with the reader of another revision, and
# compares everything each gives (gpxdump's output: the record, the reason, the description and
# the notices) byte for byte. The files: the fuzz corpus; the GPX inputs of the tests, caught
# from a run of the other revision's tests; random files (generate.py); what gpsbabel and gpxpy
# make of some of them, in GPX 1.0 and 1.1; and the program's own GPX files, as written and moved
# about by gpxpy. For a change that should read every file as before.
#   tests/track/gpxdifferential/differential.sh REVISION [COUNT]   COUNT random files, 1000
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../../.." && pwd)
revision=${1:?"usage: $0 REVISION [COUNT]"}
count=${2:-1000}
work=$(mktemp -d /tmp/gpxdifferential.XXXXXX)
jobs=$(nproc)
python=/usr/bin/python3 # Debian's, with gpxpy (python3-gpxpy)
echo "in $work"

mkdir "$work/old"
git -C "$source" archive "$revision" | tar -x -C "$work/old"
for side in old new; do
    tree=$work/old
    [ "$side" = new ] && tree=$source
    cmake -S "$here" -B "$work/dump-$side" -DCMAKE_BUILD_TYPE=Release -DQELVO_SOURCE="$tree" \
        >/dev/null
    cmake --build "$work/dump-$side" -j"$jobs" >/dev/null
done

files=$work/files
mkdir -p "$files/corpus" "$files/tests" "$files/random" "$files/peers" "$files/own"
cp "$source"/fuzz/corpus-gpx/* "$files/corpus/"

# The tests' own GPX inputs: the other revision built once more with a reader that keeps a copy
# of every input in QELVO_GPX_CAPTURE, its tests run.
caught=$work/caught-tree
cp -r "$work/old" "$caught"
"$python" - "$caught/track/gpxreader.cpp" <<'EOF'
import sys
path = sys.argv[1]
s = open(path).read()
body = "    GpxReader reader(device, wantedTrack);\n"
assert s.count(body) == 1, "readGpx is not as this script knows it"
s = s.replace(body, """    QByteArray caughtBytes = device.readAll();
    if (const QByteArray folder = qgetenv("QELVO_GPX_CAPTURE"); !folder.isEmpty()) {
        QFile copy(QString::fromLocal8Bit(folder) + QLatin1Char('/')
            + QString::fromLatin1(
                QCryptographicHash::hash(caughtBytes, QCryptographicHash::Sha1).toHex())
            + QStringLiteral(".gpx"));
        if (copy.open(QIODevice::WriteOnly))
            copy.write(caughtBytes);
    }
    QBuffer caughtDevice(&caughtBytes);
    caughtDevice.open(QIODevice::ReadOnly);
    GpxReader reader(caughtDevice, wantedTrack);
""")
s = "#include <QBuffer>\n#include <QCryptographicHash>\n#include <QFile>\n" + s
open(path, "w").write(s)
EOF
cmake -S "$caught" -B "$caught/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$caught/build" -j"$jobs" >/dev/null
QELVO_GPX_CAPTURE=$files/tests ctest --test-dir "$caught/build" -j"$jobs" \
    -LE 'package|beside-user-printer|e2e' >/dev/null 2>&1 || true
companion=$caught/build/cli/qelvo-track

"$python" "$here/generate.py" "$files/random" "$count"

# Of the random files that read, what gpsbabel and gpxpy write of them.
n=0
for f in "$files"/random/*.gpx; do
    case $("$work/dump-old/gpxdump" "$f") in *$'\ntrack 1 read'*) ;; *) continue ;; esac
    b=$(basename "$f" .gpx)
    gpsbabel -i gpx -f "$f" -o gpx -F "$files/peers/$b-gpsbabel10.gpx" 2>/dev/null || true
    gpsbabel -i gpx -f "$f" -o gpx,gpxver=1.1 -F "$files/peers/$b-gpsbabel11.gpx" 2>/dev/null \
        || true
    "$python" -c '
import sys, gpxpy
g = gpxpy.parse(open(sys.argv[1], encoding="utf-8"))
open(sys.argv[2], "w").write(g.to_xml())
open(sys.argv[3], "w").write(g.to_xml(version="1.0"))
' "$f" "$files/peers/$b-gpxpy11.gpx" "$files/peers/$b-gpxpy10.gpx" 2>/dev/null || true
    n=$((n + 1))
    [ "$n" -ge 150 ] && break
done

# The program's own files: the examples and some random files through GPX, as written, and as
# gpxpy writes them with a point moved, removed or kept.
for f in "$source"/examples/*.trk "$files"/random/random-000[0-4]*.gpx; do
    b=$(basename "$f")
    "$companion" convert "$f" "$files/own/$b.gpx" >/dev/null 2>&1 || continue
    for edit in move remove keep; do
        "$python" "$source/tests/cli/gpxpypeer.py" edit "$files/own/$b.gpx" \
            "$files/own/$b-$edit.gpx" "$edit" 2 >/dev/null 2>&1 || true
    done
done

status=0
for set in corpus tests random peers own; do
    total=$(find "$files/$set" -type f | wc -l)
    for side in old new; do
        find "$files/$set" -type f | sort | xargs -r -n 200 "$work/dump-$side/gpxdump" \
            >"$work/$set-$side.txt"
    done
    read_ones=$(grep -c '^track 1 read' "$work/$set-old.txt" || true)
    if cmp -s "$work/$set-old.txt" "$work/$set-new.txt"; then
        echo "$set: $total files ($read_ones read as their first track), the same"
    else
        echo "$set: $total files, NOT the same:"
        diff "$work/$set-old.txt" "$work/$set-new.txt" | head -20
        status=1
    fi
done
exit $status
