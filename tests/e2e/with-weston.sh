#!/usr/bin/env bash
# Runs a command in a Wayland session of its own: weston's headless back-end (no screen and no
# input devices) with its desktop shell, a private runtime folder and session bus, and the
# accessibility bus a desktop session starts, then stops them. The command finds Qt's Wayland
# platform chosen and the weston socket in WAYLAND_DISPLAY; QELVO_WESTON_BACKGROUND is the
# shell's plain background colour (RRGGBB), QELVO_WESTON_SCREEN the screen (default 1280x1024).
# Exit status 77 marks a skip with its reason.
set -euo pipefail
skip() {
    echo "SKIP: $*"
    exit 77
}
for tool in weston weston-screenshooter dbus-run-session dbus-send; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "the accessibility bus (at-spi2-core) is not installed"

# A session bus of our own; dbus-run-session ends it, and what it started, with the command. The
# runtime folder is made first, so that what the bus starts (the accessibility bus puts its socket
# there) keeps to this session's folder too and sessions run side by side.
if [ "${QELVO_IN_SESSION_BUS:-}" != 1 ]; then
    runtime=$(mktemp -d)
    chmod 700 "$runtime"
    status=0
    QELVO_IN_SESSION_BUS=1 XDG_RUNTIME_DIR=$runtime dbus-run-session -- "$0" "$@" || status=$?
    rm -rf "$runtime"
    exit "$status"
fi

runtime=$XDG_RUNTIME_DIR
weston_pid=
cleanup() {
    if [ -n "$weston_pid" ]; then
        kill "$weston_pid" 2>/dev/null || true
        wait "$weston_pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT

background=${QELVO_WESTON_BACKGROUND:-204060}
screen=${QELVO_WESTON_SCREEN:-1280x1024}
cat >"$runtime/weston.ini" <<INI
[core]
idle-time=0

[shell]
background-color=0xff$background
panel-position=none
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
INI

# --debug lets weston-screenshooter take the screen.
weston --config="$runtime/weston.ini" --backend=headless-backend.so --use-pixman --debug \
    --socket=qelvo-e2e --width="${screen%x*}" --height="${screen#*x}" \
    --log="$runtime/weston.log" >/dev/null 2>&1 &
weston_pid=$!
# It takes clients once its socket is there; a busy machine may take a while.
deadline=$((SECONDS + 60))
until [ -S "$runtime/qelvo-e2e" ]; do
    if ! kill -0 "$weston_pid" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
        tail -n 20 "$runtime/weston.log" >&2
        echo "weston made no socket $runtime/qelvo-e2e (within 60 s)" >&2
        exit 1
    fi
    sleep 0.05
done

# A desktop session has the accessibility bus running before any program starts. The session bus
# starts it when asked, and answers once it runs: an answer that never comes fails the run.
dbus-send --session --print-reply --reply-timeout=120000 --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress >/dev/null || { echo "the accessibility bus did not start" >&2; exit 1; }

export WAYLAND_DISPLAY=qelvo-e2e
unset DISPLAY
export QT_QPA_PLATFORM=wayland
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export QELVO_WESTON_BACKGROUND=$background
"$@"
