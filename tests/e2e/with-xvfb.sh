#!/usr/bin/env bash
# Runs a command under a private Xvfb server (no window manager), then stops the server.
# QELVO_XVFB_SCREEN sets the screen (default 1280x1024x24). The server does not reset when its
# last client leaves: the tests' short-lived clients (xprop, xdotool, xwininfo) come and go while
# the program or a window manager connects, and a connection that came during a reset was
# refused on a busy machine.
set -euo pipefail
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }
fd_file=$(mktemp)
xvfb_log=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${QELVO_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset 3>"$fd_file" 2>"$xvfb_log" &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null; wait $xvfb_pid 2>/dev/null; rm -f "$fd_file" "$xvfb_log"' EXIT
# What Xvfb said, for a run that failed, but the displays it passed over as taken.
xvfb_said() {
    local said
    kill -0 "$xvfb_pid" 2>/dev/null || echo "-- Xvfb ${DISPLAY:-} has ended" >&2
    said=$(grep -v -e 'server already running' -e 'SocketCreateListener() failed' "$xvfb_log" | tail -n 20) || true
    [ -z "$said" ] || printf -- '-- Xvfb %s said:\n%s\n' "${DISPLAY:-}" "$said" >&2
}
# A machine busy with the other tests may take a while to start it: it names its display once it
# takes clients.
deadline=$((SECONDS + 60))
until [ -s "$fd_file" ]; do
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb ended before it named a display" >&2; xvfb_said; exit 1; }
    [ $SECONDS -lt $deadline ] || { echo "Xvfb named no display within 60 s" >&2; xvfb_said; exit 1; }
    sleep 0.05
done
export DISPLAY=":$(head -n1 "$fd_file")"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
status=0
"$@" || status=$?
[ "$status" -eq 0 ] || [ "$status" -eq 77 ] || xvfb_said
exit "$status"
