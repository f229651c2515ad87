#!/usr/bin/env bash
# The ports the window offers and listens on, through the real qelvo binary under an X server (see
# with-xvfb.sh), with real clicks and keys. The program runs in a mount namespace of its own whose
# /dev holds only what a program needs and the devices this script binds over the device names:
# pseudo-terminals of the fake logger, of a fake NMEA GPS and of a silent device (tools/). The
# lock folder is private there too.
#
#   ports.sh BUILD_DIR SOURCE_DIR CASE [OUTPUT_DIR]
#
#   CASE     the program's devices                        what must follow
#   choice   no serial port 1; the logger on ttyUSB1,     the box of ports over the window; Return
#            ttyUSB3 held by another program              receives from ttyUSB1; the saved track is
#                                                         the one sent
#   none     no serial port at all                        the message alone, no box of ports
#   auto     --port auto: NMEA streaming on ttyUSB0,      the waiting window; the track saved is
#            silence on ttyUSB1, the logger on ttyUSB2    the one sent
#            starting two seconds after the receive
#
# Exit status 77 means skipped (the reason is printed). Screenshots of failures are left in
# OUTPUT_DIR.
set -euo pipefail

build_dir=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
case_name=$3
out_dir=${4:-$(mktemp -d)}
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)

qelvo="$build_dir/app/qelvo"
fakelogger="$build_dir/tools/fakelogger"
fakedevice="$build_dir/tools/fakedevice"
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

skip() { echo "SKIP: $*"; exit 77; }
fail() {
    echo "FAIL: $case_name: $*" >&2
    import -window root "$out_dir/failed-$case_name.png" 2>/dev/null || true
    exit 1
}
step() { echo "-- $*"; }

for tool in xdotool xprop xwininfo import unshare nsenter; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ -n "${DISPLAY:-}" ] || skip "no X display (run under with-xvfb.sh)"
[ -x "$fakelogger" ] && [ -x "$fakedevice" ] || skip "the tools have not been built"
[ "$(id -u)" -eq 0 ] || skip "a private mount namespace with devices of its own needs root"
unshare --mount --propagation private sh -c 'mount -t tmpfs qelvo-probe /run/lock' 2>/dev/null \
    || skip "this machine allows no private mount namespace with a file system of its own"

wait_for() {
    local limit=$1; shift
    local end=$((SECONDS + limit))
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.1
    done
}

# Twips to window pixels, as the program converts them (15 twips to a logical pixel, rounded).
px() { echo $((($1 + 7) / 15)); }

program_pid=""
win_x=0
win_y=0
# Starts qelvo with the arguments given in a mount namespace of its own with a /dev of its own.
start_program() {
    mkdir -p "$work/home" "$work/hostdev"
    local nodes="null zero full random urandom tty"
    (cd "$work/home" && exec unshare --mount --propagation private sh -c "
        mount -t tmpfs qelvo-lock /run/lock && mount --rbind /dev '$work/hostdev' &&
        mount -t tmpfs qelvo-dev /dev || exit 1
        for node in $nodes; do
            touch /dev/\$node && mount --bind '$work/hostdev/'\$node /dev/\$node || exit 1
        done
        mkdir /dev/pts && mount --bind '$work/hostdev/pts' /dev/pts && ln -s pts/ptmx /dev/ptmx || exit 1
        exec '$qelvo' $*") &
    pids+=($!)
    program_pid=$!
    wait_for 20 sh -c "xdotool search --onlyvisible --pid $program_pid --name '^Form1\$'" \
        || fail "no window titled Form1 appeared"
    local window
    window=$(xdotool search --onlyvisible --pid "$program_pid" --name '^Form1$' | head -n1)
    sleep 0.5
    eval "$(xwininfo -id "$window" | awk '/Absolute upper-left X/ { print "win_x=" $4 }
        /Absolute upper-left Y/ { print "win_y=" $4 }')"
}

# Runs a command in the program's mount namespace, at its root and in its working folder.
in_program_namespace() {
    nsenter --target "$program_pid" --mount --root --wd "$@"
}

# Starts a tool on a fresh pseudo-terminal and binds it over /dev/$1 where the program is.
plug() {
    local name=$1; shift
    local fifo="$work/$name.device"
    mkfifo "$fifo"
    "$@" >"$fifo" &
    pids+=($!)
    local device
    read -r -t 10 device <"$fifo" || fail "$1 named no device for $name"
    in_program_namespace sh -c "touch /dev/$name && mount --bind '$device' /dev/$name" \
        || fail "could not bind $device over /dev/$name"
    last_pid=${pids[-1]}
}

# The program's windows on the screen, bottom first, as their roles ("-" for Form1).
window_roles() {
    local ids visible id role out=""
    ids=$(xwininfo -root -children | awk '$1 ~ /^0x/ { print $1 }' | tac)
    visible=" $(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | tr '\n' ' ') "
    for id in $ids; do
        case "$visible" in *" $((id)) "*) ;; *) continue ;; esac
        role=$(xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null | sed -n 's/.*= "\(.*\)"/\1/p')
        out="$out${out:+ }${role:--}"
    done
    echo "$out"
}
has_window() { window_roles | grep -qw "$1"; }

# Clicks at the centre of a control given in twips (left, top, width, height) relative to the
# window's client area, optionally inside a container at (cleft, ctop).
click_twips() {
    local left=$1 top=$2 width=$3 height=$4 cleft=${5:-0} ctop=${6:-0}
    xdotool mousemove --sync $((win_x + $(px $((cleft + left + width / 2))))) \
        $((win_y + $(px $((ctop + top + height / 2))))) click 1
    sleep 0.3
}

# Keys go to the window that has the keyboard, wherever the pointer is.
key() {
    xdotool mousemove --sync 1270 1015
    xdotool key --delay 50 "$@"
    sleep 0.4
}

# The track the fake logger sends: the first 60 points of the sample ride with its fixes.
sent_track() {
    local sample="$source_dir/examples/ride-metres.trk"
    {
        printf ' %-13s %-13s %-13s %s \r\n' 60 \
            "$(head -n1 "$sample" | awk '{print $2}')" 1 "$(head -n1 "$sample" | awk '{print $4}')"
        sed -n '2,62p' "$sample"
        tail -n1 "$sample"
    } >"$work/sent.trk"
}

to_receive_button() {
    click_twips 6360 11640 975 375          # 開始
    click_twips 3960 480 1215 375 1680 7440 # 決定 with the first option
    click_twips 2760 2760 2535 735          # the receive button
}

# Waits for the logger to have sent everything, then saves the track and compares it.
save_and_compare() {
    wait_for 60 sh -c "! kill -0 $logger_pid" || fail "the transfer did not end"
    sleep 1
    if has_window qelvoMessage; then fail "a message came up after the transfer"; fi
    click_twips 1800 240 1935 375 2880 3720 # the name box of the save panel
    xdotool key --delay 20 ctrl+a
    xdotool type --delay 20 "received.trk"
    click_twips 120 240 615 495 2880 3720   # 決定
    wait_for 10 test -f "$work/home/received.trk" || fail "the track was not saved"
    cmp "$work/sent.trk" "$work/home/received.trk" || fail "the saved track differs from the one sent"
}

case_choice() {
    sent_track
    start_program
    plug ttyUSB1 "$fakelogger" --track "$work/sent.trk" --pause 0
    logger_pid=$last_pid
    plug ttyUSB3 "$fakedevice" --silent
    nsenter --target "$program_pid" --mount --root --wd sh -c 'exec sleep 600 </dev/ttyUSB3' &
    pids+=($!)
    sleep 0.5
    to_receive_button
    wait_for 10 has_window portChoice || fail "no box of ports came"
    sleep 1
    [ "$(window_roles)" = "- portChoice" ] \
        || fail "the program's windows, bottom first, are \"$(window_roles)\", expected \"- portChoice\""
    import -window root "$out_dir/port-choice.png"
    key Return
    sleep 0.5
    if has_window portChoice; then fail "the box of ports stayed after Return"; fi
    save_and_compare
}

case_none() {
    start_program
    to_receive_button
    wait_for 10 has_window qelvoMessage || fail "no message came for a machine without ports"
    sleep 1.5
    [ "$(window_roles)" = "- qelvoMessage" ] \
        || fail "the program's windows, bottom first, are \"$(window_roles)\", expected \"- qelvoMessage\""
    key Return
    [ "$(window_roles)" = "-" ] || fail "the message did not go with Return"
}

case_auto() {
    sent_track
    start_program --port auto
    plug ttyUSB0 "$fakedevice"
    plug ttyUSB1 "$fakedevice" --silent
    plug ttyUSB2 "$fakelogger" --track "$work/sent.trk" --pause 0 --start-delay 2000
    logger_pid=$last_pid
    to_receive_button
    wait_for 10 has_window receiveProgress || fail "no waiting window came"
    import -window root "$out_dir/auto-waiting.png"
    save_and_compare
}

case "$case_name" in
choice | none | auto) "case_$case_name" ;;
*) fail "unknown case" ;;
esac
echo "PASS: ports ($case_name)"
