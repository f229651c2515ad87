#!/usr/bin/env bash
# The tests' Wine prefix: prefix.sh RUN.SH PREFIX start|stop.
# start makes the prefix when there is none of this Wine's version (Wine's first start in a
# prefix takes some seconds; a later run keeps it) and starts its server; stop ends the server
# and removes its socket folder. Should a run stop half way, the server ends by itself a minute
# after its last program.
set -euo pipefail
run=$1 prefix=$2 what=$3
export WINEPREFIX=$prefix WINEDEBUG=-all TMPDIR="$prefix.tmp"
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=wineserver

case $what in
start)
    mkdir -p "$(dirname "$prefix")"
    # One maker at a time: the test wine_prefix, or a test started alone before it.
    exec 9>"$prefix.lock"
    flock 9
    version=$("$wineserver" --version 2>&1 | head -n1)
    if [ "$(cat "$prefix/.qelvo-wine-version" 2>/dev/null)" != "$version" ]; then
        [ ! -d "$prefix" ] || "$wineserver" -k >/dev/null 2>&1 || true
        rm -rf "$prefix" "$TMPDIR"
        mkdir -p "$prefix" "$TMPDIR"
        echo "making the Wine prefix $prefix ($version)"
        "$run" wineboot -i >"$prefix.log" 2>&1 || { cat "$prefix.log"; exit 1; }
        "$wineserver" -w
        echo "$version" >"$prefix/.qelvo-wine-version"
    fi
    mkdir -p "$TMPDIR"
    # The server must not hold the lock for its life.
    exec 9>&-
    # Started here with its output kept, so that what it prints when it ends goes to a file and
    # not onto the output of whichever test happened to start it. One that already runs stays.
    "$wineserver" -p60 >"$prefix.server.log" 2>&1 </dev/null || true
    # The first program brings up Wine's services, once, before the tests start side by side.
    DISPLAY= "$run" cmd.exe /c exit >/dev/null 2>&1 </dev/null
    ;;
stop)
    "$wineserver" -k >/dev/null 2>&1 || true
    "$wineserver" -w >/dev/null 2>&1 || true
    rm -rf "$TMPDIR"
    ;;
esac
