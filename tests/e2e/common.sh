# What the end-to-end scripts share. A script sources it with its own arguments,
#
#   source "$(dirname "$0")/common.sh" BUILD_DIR SOURCE_DIR CASE [OUTPUT_DIR]
#
# and reads CASE itself. It gives:
#   build_dir, source_dir, out_dir (made; default a temporary folder), work (a temporary folder),
#   qelvo, fakelogger, fakedevice (the programs built);
#   pids (the children ended at exit), on_exit (functions run at exit, after the children end),
#   program_pid, window, win_x and win_y (the client area on the screen), scale (device pixels to a
#   logical one), window_manager (set once one manages the display);
#   skip, fail (with a screenshot of the X screen), step, wait_for, need_tools, need_x_display,
#   need_locale, can_mount_privately;
#   start_in, expect_exit, private_devices, in_program_namespace, find_window, press_in,
#   start_cups (CUPS_PDF_OUT), frame_size, screen_size, wait_program_window, start_openbox;
#   px, pointer_to, click_twips, key, shot, shot_until, pixel, ink_in, ink, seen, unseen,
#   expect_seen, expect_gone, process_choice_drawn, plot_drawn, check_plot, and the places of the
#   controls they look at;
#   program_windows, window_roles, has_window, has_keyboard, expect_windows, expect_message_alone;
#   sent_track, start_logger, to_receive_button, start_receive, save_and_compare.
#
# A test waits for what it waits on: a window shown, gone or given the keyboard, ink at a place on
# the screen, a file written, a process ended. The deadlines are generous, for a busy machine; one
# that passes fails the test with what was waited for. Clicks and keys need no pause between them:
# the program takes its input in the order it was sent.
set -euo pipefail

build_dir=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
out_dir=${4:-$(mktemp -d)}
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)

qelvo="$build_dir/app/qelvo"
fakelogger="$build_dir/tools/fakelogger"
fakedevice="$build_dir/tools/fakedevice"
work=$(mktemp -d)
# Settings and caches of everything the test starts go to folders of its own, not the user's: Qt's
# file dialog, for one, keeps the folders it showed in QtProject.conf there.
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
pids=()
on_exit=()
cleanup() {
    local pid hook
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    for hook in "${on_exit[@]}"; do "$hook" || true; done
    rm -rf "$work"
}
trap cleanup EXIT

skip() { echo "SKIP: $*"; exit 77; }
fail() {
    echo "FAIL: ${case_name:-setup}: $*" >&2
    [ -z "${DISPLAY:-}" ] || import -window root "$out_dir/failed-${case_name:-setup}.png" 2>/dev/null || true
    exit 1
}
step() { echo "-- $*"; }

need_tools() {
    local tool
    for tool; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
}
need_x_display() { [ -n "${DISPLAY:-}" ] || skip "no X display (run under with-xvfb.sh)"; }
need_locale() {
    if locale 2>&1 >/dev/null | grep -q 'Cannot set'; then
        skip "the locale ${LC_ALL:-${LANG:-}} is not generated on this machine"
    fi
}
# Whether this machine allows a private mount namespace with a file system of its own.
can_mount_privately() {
    unshare --mount --propagation private sh -c 'mount -t tmpfs qelvo-probe /run/lock' 2>/dev/null
}

# Waits up to $1 seconds for the command after it to succeed; its status is the command's last.
wait_for() {
    local limit=$1; shift
    local end=$((SECONDS + limit))
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.1
    done
}

program_pid=""
window=""
win_x=0
win_y=0
scale=1
window_manager=""

# Starts a command in the folder $1 as the program under test.
start_in() {
    local dir=$1; shift
    (cd "$dir" && exec "$@") &
    pids+=($!)
    program_pid=$!
}

expect_exit() {
    wait_for 30 sh -c "! kill -0 ${1:-$program_pid}" || fail "the program did not end"
}

# Runs a command where the program is: in its mount namespace, and also at its root and in its
# working folder. Entering the namespace alone puts the command at the namespace's own root,
# which in a chroot or a container is the machine's real one.
in_program_namespace() {
    nsenter --target "$program_pid" --mount --root --wd "$@"
}

# Commands for sh -c in a fresh mount namespace: a lock folder of its own, and a /dev of its own
# that holds only what a program needs, with the machine's /dev at $work/hostdev. A serial port is
# there only once a test binds one over its name.
private_devices() {
    mkdir -p "$work/hostdev"
    cat <<COMMANDS
        mount -t tmpfs qelvo-lock /run/lock && mount --rbind /dev '$work/hostdev' &&
        mount -t tmpfs qelvo-dev /dev || exit 1
        for node in null zero full random urandom tty ptmx; do
            touch /dev/\$node && mount --bind '$work/hostdev/'\$node /dev/\$node || exit 1
        done
        mkdir /dev/pts /dev/shm && mount --bind '$work/hostdev/pts' /dev/pts || exit 1
        [ -d '$work/hostdev/shm' ] && mount --bind '$work/hostdev/shm' /dev/shm
COMMANDS
}

# Sets window to the shown window titled $1, whoever's it is.
find_window() {
    window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
    [ -n "$window" ]
}

# Gives the keyboard focus to the window titled $1 (bare X has no window manager to do it)
# and, once it has it, presses a key there; window is then that window.
press_in() {
    wait_for 30 find_window "$1" || fail "no window titled $1"
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    wait_for 30 has_focus "$window" || fail "the window titled $1 did not get the keyboard"
    xdotool key --delay 50 "$2"
}
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# A CUPS daemon of the test's own with the cups-pdf printer as the default; CUPS_PDF_OUT is where
# its pages arrive. It is stopped at exit.
start_cups() {
    [ "$(id -u)" -eq 0 ] || skip "printing through CUPS needs root to start a private CUPS daemon"
    [ -x "$source_dir/tools/cups-pdf-queue.sh" ] || skip "tools/cups-pdf-queue.sh is missing"
    # The script waits for the daemon as long as a busy machine needs; should it never answer,
    # the case fails with the script's reason above.
    cups_env=$("$source_dir/tools/cups-pdf-queue.sh" start) \
        || fail "CUPS with the cups-pdf printer could not be started"
    eval "$cups_env"
    cups_dir=$QELVO_CUPS_DIR
    CUPS_PDF_OUT=$QELVO_CUPS_PDF_OUT
    on_exit+=(stop_cups)
}
stop_cups() { "$source_dir/tools/cups-pdf-queue.sh" stop "$cups_dir" >/dev/null 2>&1; }

# The outer size of a client window with the frame its window manager put around it: the size of
# its ancestor just below the root window, border included.
frame_size() {
    local id=$1 parent
    while parent=$(xwininfo -children -id "$id" | grep 'Parent window id:') &&
        ! grep -q '(the root window)' <<<"$parent"; do
        id=$(sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p' <<<"$parent")
    done
    xwininfo -id "$id" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } /Border width:/ { b = $3 }
        END { print w + 2 * b "x" h + 2 * b }'
}
framed_as() { [ "$(frame_size "$1")" = "$2" ]; }

# The width and height of the X screen.
screen_size() { xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }'; }

# Whether the frame of window $1 has the outer size the program gives itself on this screen: 13000
# twips (867 px) square where the screen holds that, else as tall as the screen (no desktop panel
# here) and as wide as the design's with a scroll bar beside, within the screen.
framed_for_screen() {
    local size screen_w screen_h w h
    size=$(frame_size "$1")
    w=${size%x*} h=${size#*x}
    read -r screen_w screen_h <<<"$(screen_size)"
    if [ "$screen_w" -ge 867 ] && [ "$screen_h" -ge 867 ]; then
        [ "$size" = 867x867 ]
    else
        [ "$h" -eq "$((screen_h < 867 ? screen_h : 867))" ] && [ "$w" -ge "$((screen_w < 867 ? screen_w : 867))" ] \
            && [ "$w" -le "$screen_w" ]
    fi
}

# Waits for the program's window Form1 and sets window, win_x and win_y. A window manager places
# and frames the window after it is shown, and the program then fits itself into the frame, 13000
# twips (867 px) square outside where the screen holds it: with one, this waits until the frame
# has the size it takes on this screen.
wait_program_window() {
    wait_for 30 sh -c "xdotool search --onlyvisible --pid $program_pid --name '^Form1\$'" \
        || fail "no window titled Form1 appeared"
    window=$(xdotool search --onlyvisible --pid "$program_pid" --name '^Form1$' | head -n1)
    if [ -n "$window_manager" ]; then
        wait_for 30 framed_for_screen "$window" \
            || fail "the window did not fit into the frame of $window_manager: $(frame_size "$window") outside on a $(screen_size | tr ' ' x) screen"
    fi
    read -r win_x win_y <<<"$(xwininfo -id "$window" | awk '/Absolute upper-left X/ { x = $4 }
        /Absolute upper-left Y/ { y = $4 } END { print x, y }')"
}

# Starts openbox on the display, with settings and caches in folders of this run's own rather than
# the user's, and waits until it manages the screen; its log is $work/wm/log.
start_openbox() {
    command -v openbox >/dev/null || skip "openbox is not installed"
    mkdir -p "$work/wm"
    env HOME="$work/wm" XDG_CONFIG_HOME="$work/wm/.config" XDG_CACHE_HOME="$work/wm/.cache" \
        XDG_DATA_HOME="$work/wm/.local/share" openbox --sm-disable >"$work/wm/log" 2>&1 &
    pids+=($!)
    window_manager=openbox
    wait_for 30 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
}

# Twips to screen pixels, as the program converts them (15 twips to a logical pixel, rounded),
# times the scale factor of a high-density run.
px() { echo $(((($1 + 7) / 15) * scale)); }

# Moves the pointer to the screen pixel ($1, $2) and waits until it is there. xdotool's --sync waits
# for the pointer to move, which it never does when it is there already.
pointer_to() {
    local at
    at=$(xdotool getmouselocation | sed -n 's/^x:\([0-9]*\) y:\([0-9]*\) .*/\1 \2/p')
    [ "$at" = "$1 $2" ] || xdotool mousemove --sync "$1" "$2"
}

# Clicks (button $7, default the left one) at the centre of a control given in twips (left, top,
# width, height) relative to the window's client area, optionally inside a container at
# (cleft, ctop).
click_twips() {
    local left=$1 top=$2 width=$3 height=$4 cleft=${5:-0} ctop=${6:-0}
    pointer_to $((win_x + $(px $((cleft + left + width / 2))))) \
        $((win_y + $(px $((ctop + top + height / 2)))))
    xdotool click "${7:-1}"
}

# Keys are pressed with the pointer away from the program's windows, as they must reach the window
# that has the keyboard wherever the pointer is: with no window manager and no window focused, X
# gives them to the window under the pointer instead.
key() {
    pointer_to 1270 1015
    xdotool key --delay 50 "$@"
}

shot() { import -window root "$1"; }

# Takes screenshots into the file $1 until the command after the deadline $2 (seconds) succeeds
# on the latest; the command reads the file itself.
shot_until() {
    local file=$1 limit=$2
    shift 2
    local end=$((SECONDS + limit))
    until shot "$file" && "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.1
    done
}

# Hex colour of one pixel of a screenshot, at window-relative pixel coordinates.
pixel() {
    convert "$1" -format "%[hex:p{$((win_x + $2)),$((win_y + $3))}]" info: | cut -c1-6
}

# Number of pixels unlike the window background in a window-relative rectangle.
ink_in() {
    local file=$1 x=$2 y=$3 w=$4 h=$5 background=$6
    convert "$file" -crop "${w}x${h}+$((win_x + x))+$((win_y + y))" +repage \
        -fill black -fuzz 8% +opaque "#$background" -fill white -opaque "#$background" \
        -format "%[fx:int(w*h*(1-mean)+0.5)]" info:
}

# Pixels unlike the window's background (or the colour $5, RRGGBB) in a rectangle given in twips,
# on a screenshot taken now.
ink() {
    local file=$work/ink.png background=${5:-}
    shot "$file"
    [ -n "$background" ] \
        || background=$(convert "$file" -format "%[hex:p{$((win_x + 20)),$((win_y + 700))}]" info: | cut -c1-6)
    convert "$file" -crop "$(px "$3")x$(px "$4")+$((win_x + $(px "$1")))+$((win_y + $(px "$2")))" +repage \
        -fill black -fuzz 8% +opaque "#$background" -fill white -opaque "#$background" \
        -format "%[fx:int(w*h*(1-mean)+0.5)]" info:
}
seen() { [ "$(ink "$@")" -gt 30 ]; }
unseen() { ! seen "$@"; }
# Waits until a control given in twips ($1-$4) is drawn, or gone; $5 names it.
expect_seen() { wait_for 20 seen "$1" "$2" "$3" "$4" || fail "$5 is not seen"; }
expect_gone() { wait_for 20 unseen "$1" "$2" "$3" "$4" || fail "$5 is still seen"; }

# The controls and panels the tests look for, in twips: left, top, width, height.
START="6360 11640 975 375"           # 開始
FRAME2="1680 7440 5535 1215"         # the process choice
FRAME3="5400 3720 3735 3735"         # the open panel
FRAME1="2880 3720 3855 3735"         # the save panel
GRAPH_DISP="7680 2760 975 615"       # グラフ処理
RECEIVE_BUTTON="2760 2760 2535 735"  # the receive button

# Whether a screenshot ($1) shows the process choice in the place of "開始", on the window's
# background ($2).
process_choice_drawn() {
    [ "$(ink_in "$1" 112 496 369 81 "$2")" -gt 200 ] && [ "$(ink_in "$1" 424 776 65 25 "$2")" -eq 0 ]
}

# On a screenshot of the plot ($1): the red cross crosses the surface's centre; the first point's
# black dot lies on it. plot_drawn tells whether it is so, check_plot fails the test if not.
plot_drawn() {
    local centre dot
    centre=$(px $((650 + 5200)))
    [ "$(pixel "$1" $((centre + 40)) "$centre")" = "FF0000" ] || return 1
    dot=$(pixel "$1" "$centre" "$centre")
    [ "$dot" = "000000" ] || [ "$dot" = "00FFFF" ]
}
check_plot() {
    local centre dot
    centre=$(px $((650 + 5200)))
    [ "$(pixel "$1" $((centre + 40)) "$centre")" = "FF0000" ] || fail "no red cross on the plot"
    dot=$(pixel "$1" "$centre" "$centre")
    [ "$dot" = "000000" ] || [ "$dot" = "00FFFF" ] || fail "no track point at the centre ($dot)"
}

# The program's windows seen on the screen, bottom first, each as "id role" (Form1 has none).
program_windows() {
    local ids visible id
    if [ -z "$window_manager" ]; then
        # xwininfo lists the root's children from the top down.
        ids=$(xwininfo -root -children | awk '$1 ~ /^0x/ { print $1 }' | tac)
    else
        ids=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/^[^#]*# //; s/,/ /g')
    fi
    visible=" $(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | tr '\n' ' ') "
    for id in $ids; do
        case "$visible" in *" $((id)) "*) ;; *) continue ;; esac
        echo "$((id)) $(xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null | sed -n 's/.*= "\(.*\)"/\1/p')"
    done
}

# The roles of the program's windows, bottom first, on one line ("-" for Form1).
window_roles() { program_windows | awk '{ printf "%s%s", sep, ($2 == "" ? "-" : $2); sep = " " }'; }

windows_are() { [ "$(window_roles)" = "$1" ]; }
has_window() { window_roles | grep -qw "$1"; }
no_window() { ! has_window "$1"; }

# Whether the program's window with the role $1 ("-" for Form1) has the keyboard focus.
has_keyboard() {
    local focus
    focus=$(xdotool getwindowfocus 2>/dev/null) || return 1
    [ "$(program_windows | awk -v focus="$focus" '$1 == focus { print ($2 == "" ? "-" : $2) }')" = "$1" ]
}
# Waits until the window with the role $1 has the keyboard: the window system has shown it and
# given it the focus, and the windows rest as they are to be checked; $2 names it.
expect_keyboard() {
    wait_for 30 has_keyboard "$1" \
        || fail "$2 did not get the keyboard (the program's windows, bottom first: \"$(window_roles)\")"
}

# The windows come and go as the window system gets round to it: they are given their time.
expect_windows() {
    wait_for 20 windows_are "$1" \
        || fail "$2: the program's windows, bottom first, are \"$(window_roles)\", expected \"$1\""
}

# A message ($1 tells for what) is the topmost of the program's windows, no other comes with it or
# after it, and it takes Return by itself.
expect_message_alone() {
    wait_for 30 has_window qelvoMessage || fail "no message came for $1"
    expect_keyboard qelvoMessage "the message for $1"
    expect_windows "- qelvoMessage" "with the message for $1"
    key Return
    expect_windows "-" "after Return on the message for $1"
}

# The track the fake logger sends, in $work/sent.trk: the first 60 points of the sample ride, with
# its origin and end fixes, as the writer lays them out.
sent_track() {
    local sample="$source_dir/examples/ride-metres.trk"
    {
        printf ' %-13s %-13s %-13s %s \r\n' 60 \
            "$(head -n1 "$sample" | awk '{print $2}')" 1 "$(head -n1 "$sample" | awk '{print $4}')"
        sed -n '2,62p' "$sample"
        tail -n1 "$sample"
    } >"$work/sent.trk"
}

# Starts the fake logger with the arguments given; it names its device in $device.
start_logger() {
    coproc LOGGER { exec "$fakelogger" "$@"; }
    # Bash forgets the coprocess's number once it has ended.
    logger_pid=$LOGGER_PID
    pids+=("$logger_pid")
    read -r -t 30 device <&"${LOGGER[0]}" || fail "the fake logger named no device"
}

# From the start screen to the panel with the receive button.
to_receive_button() {
    expect_seen $START "開始"
    click_twips $START
    expect_seen $FRAME2 "the process choice"
    click_twips 3960 480 1215 375 1680 7440 # 決定 with the first option
    expect_seen $RECEIVE_BUTTON "the receive button"
}

start_receive() {
    to_receive_button
    click_twips $RECEIVE_BUTTON
}

# Waits for the logger to have sent everything, saves the track as received.trk in $work/home and
# compares it with the one sent.
save_and_compare() {
    wait_for 60 sh -c "! kill -0 $logger_pid" || fail "the transfer did not end"
    # The program has taken the end of the transfer once the waiting window is gone and the save
    # panel is drawn; a message about the transfer would be up by then.
    wait_for 30 no_window receiveProgress || fail "the waiting window stayed after the transfer"
    expect_seen $FRAME1 "the save panel after the transfer"
    # Every message and question of the program is titled ＱＥＬＶＯ.
    if xdotool search --onlyvisible --name '^ＱＥＬＶＯ$' >/dev/null 2>&1; then
        fail "a message came up after the transfer"
    fi
    click_twips 1800 240 1935 375 2880 3720 # the name box of the save panel
    xdotool key --delay 20 ctrl+a
    xdotool type --delay 20 "received.trk"
    click_twips 120 240 615 495 2880 3720   # 決定
    wait_for 30 test -f "$work/home/received.trk" || fail "the track was not saved"
    cmp "$work/sent.trk" "$work/home/received.trk" || fail "the saved track differs from the one sent"
}
