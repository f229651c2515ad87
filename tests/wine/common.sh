# What the cases of the Windows programs under Wine share (wine.sh, and the receive's benchmark
# bench/wine-receive.sh). A script sources it with its own arguments,
#
#   source "$(dirname "$0")/common.sh" WINDOWS_BUILD_DIR LINUX_BUILD_DIR SOURCE_DIR CASE [OUTPUT_DIR]
#
# and gives, beside what tests/e2e/common.sh gives: run (run.sh, the launcher), deploy (the
# programs as shipped), prefix (a copy of the tests' prefix, with a Wine server of its own, ended
# at exit), w (a Windows program run in it), winpath, map_ports, companion and linux_companion,
# end_words, qelvo (the Windows window program, started as the Linux one is), linux_qelvo and
# wine_window.

windows_build=$(cd "$1" && pwd)
shift
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/common.sh" "$@"

run="$windows_build/wine/run.sh"
deploy="$windows_build/deploy"
linux_track="$build_dir/cli/qelvo-track"
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=wineserver

[ -f "$windows_build/wine/prefix/.qelvo-wine-version" ] || fail "the tests' Wine prefix is missing"
prefix="$work/prefix"
cp -al "$windows_build/wine/prefix" "$prefix"
# The registry is rewritten in place by the server: each case has its own.
cp --remove-destination "$windows_build/wine/prefix/"*.reg "$prefix/"
rm -f "$prefix/wineserver"
export QELVO_TEST_WINEPREFIX=$prefix
stop_wine() {
    WINEPREFIX=$prefix TMPDIR=$prefix.tmp "$wineserver" -k >/dev/null 2>&1 || true
    WINEPREFIX=$prefix TMPDIR=$prefix.tmp "$wineserver" -w >/dev/null 2>&1 || true
    rm -rf "$prefix.tmp"
}
on_exit+=(stop_wine)

w() { "$run" "$@"; }
# A Windows path for a path on this machine: Wine's drive Z: is the root.
winpath() { echo "Z:${1//\//\\}"; }

# Maps the prefix's serial ports, "COM1=/dev/pts/3" or "COM1=" for no COM1, and restarts the
# server so that Wine takes the mapping (a changed one counts only from its next start).
map_ports() {
    local map
    for map; do
        w reg add 'HKLM\Software\Wine\Ports' /v "${map%%=*}" /d "${map#*=}" /f >/dev/null 2>&1 ||
            fail "could not map ${map%%=*}"
    done
    stop_wine
    # Started with its output kept, so that what it prints at its end goes to a file.
    mkdir -p "$prefix.tmp"
    WINEPREFIX=$prefix TMPDIR=$prefix.tmp "$wineserver" -p5 >"$work/wineserver.log" 2>&1 </dev/null
}

# The companion: its status in $status, its standard error in $work/err.
companion() {
    status=0
    (cd "$work/home" && w "$deploy/qelvo-track.exe" "$@") 2>"$work/err" || status=$?
}
# The Linux companion takes the device's lock file: where it can, in a lock folder of the case's
# own, so that another test run on the machine, which may hold a lock file of the same name for a
# pseudo-terminal of its own, stands in nobody's way.
linux_companion() {
    linux_status=0
    if [ -z "${private_lock+set}" ]; then
        private_lock=""
        [ "$(id -u)" -ne 0 ] || ! can_mount_privately || private_lock=1
    fi
    if [ -n "$private_lock" ]; then
        (cd "$work/home" && exec unshare --mount --propagation private sh -c \
            'mount -t tmpfs qelvo-lock /run/lock && exec "$@"' linux-companion "$linux_track" "$@") \
            2>"$work/linux-err" || linux_status=$?
    else
        (cd "$work/home" && "$linux_track" "$@") 2>"$work/linux-err" || linux_status=$?
    fi
}

# What a transfer's end says, with the port named PORT.
end_words() { tail -n 2 "$1" | sed "s|$2|PORT|g"; }
mkdir -p "$work/home"

# --- the window -------------------------------------------------------------------------------
# qelvo.exe run from the folder it ships in, on the X display under Wine, its window found as the
# Linux program's is.
qelvo="$work/qelvo-windows"
cat >"$qelvo" <<SCRIPT
#!/bin/sh
# Qt's Windows platform, whatever with-xvfb.sh asks of the Linux programs.
unset QT_QPA_PLATFORM
exec '$run' '$deploy/qelvo.exe' "\$@"
SCRIPT
chmod +x "$qelvo"
linux_qelvo="$build_dir/app/qelvo"

# Waits for the Windows program's window Form1, as wait_program_window does for the Linux one.
# Under Wine the frame is the one Windows counts (its caption and borders, which Wine draws
# itself): openbox only puts a border of a pixel round it, so the outer size under openbox is
# 13000 twips and those two pixels.
wine_window() {
    local manager=$window_manager
    window_manager=""
    wait_program_window
    window_manager=$manager
    if [ -n "$manager" ]; then
        wait_for 30 framed_as "$window" 869x869 ||
            fail "the window did not fit into the frame under $manager: $(frame_size "$window") outside, expected 867x867 and openbox's border"
    fi
}
