#!/usr/bin/env bash
# The keyboard and the program's own windows through the real qelvo binary under an X server (see
# with-xvfb.sh), with real key presses and clicks: bare, as Xvfb is, or under a window manager
# that this script starts itself.
#
#   keys.sh BUILD_DIR SOURCE_DIR bare|openbox [OUTPUT_DIR [CASE...]]
#
# runs the cases named (all of them when none is: those in "cases" below, each a test of its own
# in tests/e2e/CMakeLists.txt). Each case starts the program afresh and checks, by pixels and by
# what the window system holds, what follows:
#
#   key or click                   control                       what must follow
#   Return                         開始, focused at the start     the process choice
#   Tab, Return                    決定 of the process choice     the open panel
#   End, Return                    Dir2                          the folder below entered
#   Return                         the file chosen in File2      the file opened, グラフ処理
#   Return                         the width field (Text21)      the plot redrawn at that width
#   double-click                   a file in File2               the file opened
#   Return                         Text3, a file chosen          the file opened
#   Return                         Text1 after a receive         the track saved under that name
#   Escape                         the waiting window            the receive cancelled, its message
#                                                                on top, Return closes it
#   the receive button (a missing  Form1                         the message alone and on top, no
#   port, a port another program                                 waiting window; Return closes it
#   holds)                                                       and Return again tries again
#
# Keys are pressed with the pointer away from the program's windows. Exit status 77 means skipped
# (the reason is printed). Screenshots of failures are left in OUTPUT_DIR.
set -euo pipefail
source "$(dirname "$0")/common.sh" "$@"
mode=$3

case_name=setup
companion="$build_dir/cli/qelvo-track"

need_tools xdotool xprop xwininfo import convert
need_x_display
[ -x "$fakelogger" ] || skip "the fake logger has not been built"

case "$mode" in
bare) ;;
openbox) start_openbox || fail "openbox did not take the screen: $(cat "$work/wm/log")" ;;
*)
    echo "usage: keys.sh BUILD_DIR SOURCE_DIR bare|openbox [OUTPUT_DIR [CASE...]]" >&2
    exit 2
    ;;
esac

start_program() {
    start_in "$@"
    wait_program_window
}

stop_program() {
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
}

# Clicks at a pixel offset from the top-left of a control given in twips.
click_in() {
    local left=$1 top=$2 dx=$3 dy=$4 repeat=${5:-1}
    pointer_to $((win_x + $(px "$left") + dx)) $((win_y + $(px "$top") + dy))
    xdotool click --repeat "$repeat" --delay 80 1
}

# The window gets the keyboard as a click on it would give it (with no window manager nothing
# else gives it).
focus_window() {
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    expect_keyboard "-" "the window Form1"
}

to_open_panel_by_mouse() {
    expect_seen $START "開始"
    click_twips $START
    expect_seen $FRAME2 "the process choice"
    click_twips 240 720 3495 375 1680 7440  # 保存データファイルからデータを読み出す
    click_twips 3960 480 1215 375 1680 7440 # 決定
    expect_seen $FRAME3 "the open panel"
}

# The first row of File2 (the list's top, inside its frame).
FILE2_LEFT=$((5400 + 1800))
FILE2_TOP=$((3720 + 720))
# Inside the first row, away from the list's frame: a name there is ink on the list's white.
FILE2_ROW="$((FILE2_LEFT + 60)) $((FILE2_TOP + 15)) 1665 225"
name_in_file2() { seen $FILE2_ROW FFFFFF; }
no_name_in_file2() { ! name_in_file2; }

expect_opened() {
    expect_seen $GRAPH_DISP "グラフ処理 after $1"
    expect_gone $FRAME3 "the open panel after $1"
    expect_windows "-" "after $1"
}

# Whether the plot on the screenshot after-full.png differs from before.png by more than 100 pixels
# (in $changed).
plot_changed() {
    convert "$work/after-full.png" -crop "$1" +repage "$work/after.png"
    changed=$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 || true)
    [ "${changed%% *}" -gt 100 ] 2>/dev/null
}

# --- the cases ------------------------------------------------------------------------------
# Return on the focused 開始; Return on 決定 reached by Tab; Return in Dir2 enters the folder;
# Return on the chosen file opens it; Return in the width field redraws the plot.
case_buttons_and_lists() {
    mkdir -p "$work/b/sub"
    cp "$source_dir/examples/walk-degrees.trk" "$work/b/sub/"
    start_program "$work/b" "$qelvo"
    focus_window
    key Return
    expect_seen $FRAME2 "the process choice after Return on 開始"
    expect_gone $START "開始 after Return on it"
    click_twips 240 720 3495 375 1680 7440 # 保存データファイルからデータを読み出す
    key Tab Return
    expect_seen $FRAME3 "the open panel after Return on 決定"
    # The last row of Dir2 is the one folder below; Return enters it, and File2 then lists its file.
    wait_for 20 no_name_in_file2 || fail "File2 lists a file before the folder below is entered"
    click_in $((5400 + 120)) $((3720 + 840)) 20 8
    key End Return
    wait_for 20 name_in_file2 || fail "File2 lists no file after Return in Dir2"
    expect_windows "-" "after Return in Dir2"
    click_in $FILE2_LEFT $FILE2_TOP 20 9
    key Return
    expect_opened "Return on the chosen file in the folder entered"

    click_twips $GRAPH_DISP
    local surface="693x693+$((win_x + 43))+$((win_y + 43))"
    shot_until "$work/whole.png" 20 plot_drawn "$work/whole.png" || fail "no plot after グラフ処理"
    convert "$work/whole.png" -crop "$surface" +repage "$work/before.png"
    click_twips 840 720 1095 270 1080 11160 # the width field
    key ctrl+a
    xdotool type --delay 30 "50"
    key Return
    changed=""
    shot_until "$work/after-full.png" 20 plot_changed "$surface" || true
    step "pixels of the plot changed by Return in the width field: $changed"
    [ "${changed%% *}" -gt 100 ] 2>/dev/null || fail "Return in the width field did not redraw the plot"
    expect_windows "-" "after Return in the width field"
    stop_program
}

case_double_click() {
    mkdir -p "$work/d"
    cp "$source_dir/examples/walk-degrees.trk" "$work/d/"
    start_program "$work/d" "$qelvo"
    to_open_panel_by_mouse
    click_in $FILE2_LEFT $FILE2_TOP 20 9 2
    expect_opened "a double-click on a file"
    stop_program
}

case_text3() {
    mkdir -p "$work/t"
    cp "$source_dir/examples/walk-degrees.trk" "$work/t/"
    start_program "$work/t" "$qelvo"
    to_open_panel_by_mouse
    click_in $FILE2_LEFT $FILE2_TOP 20 9
    expect_seen $FRAME3 "the open panel after a click on a file"
    click_twips 1800 240 1815 375 5400 3720 # Text3
    key Return
    expect_opened "Return in Text3"
    stop_program
}

case_save_name_box() {
    mkdir -p "$work/s"
    start_logger --lockstep --generate 20 --mode 1
    start_program "$work/s" "$qelvo" --port "$device"
    start_receive
    wait_for 60 sh -c "! kill -0 $logger_pid" || fail "the transfer did not end"
    expect_seen $FRAME1 "the save panel"
    expect_windows "-" "after the transfer"
    click_twips 1800 240 1935 375 2880 3720 # Text1
    key ctrl+a
    xdotool type --delay 30 "keyed.trk"
    key Return
    wait_for 30 test -s "$work/s/keyed.trk" || fail "Return in the name box saved nothing"
    expect_seen $GRAPH_DISP "グラフ処理 after Return in the name box"
    stop_program
}

# Escape in the waiting window, which has the keyboard by itself: the receive is cancelled and
# its message comes alone, on top, and takes Return.
case_escape() {
    mkdir -p "$work/e"
    start_logger --lockstep --generate 20 --stall-after 0
    start_program "$work/e" "$qelvo" --port "$device"
    start_receive
    wait_for 30 has_window receiveProgress || fail "no waiting window came"
    expect_keyboard receiveProgress "the waiting window"
    expect_windows "- receiveProgress" "while waiting"
    key Escape
    wait_for 30 has_window qelvoMessage || fail "Escape did not end the wait with its message"
    expect_keyboard qelvoMessage "the message after Escape"
    expect_windows "- qelvoMessage" "after Escape"
    wait_for 30 sh -c "! kill -0 $logger_pid" || fail "the port was not closed after Escape"
    key Return
    expect_windows "-" "after Return on the message"
    stop_program
}

case_missing_port() {
    mkdir -p "$work/m"
    start_program "$work/m" "$qelvo" --port /dev/ttyNOPE
    start_receive
    expect_message_alone "a missing port"
    # The keyboard is back in the window, on the receive button the click left it on.
    key Return
    expect_message_alone "a missing port, tried again by Return"
    stop_program
}

# The companion waits on the port and holds it by its lock file, in a lock directory private to
# the two programs' mount namespace.
case_held_port() {
    [ "$(id -u)" -eq 0 ] || { skipped+=("$case_name: a private lock directory needs root"); return; }
    [ -x "$companion" ] || fail "qelvo-track has not been built"
    can_mount_privately || { skipped+=("$case_name: no private mount namespace here"); return; }
    mkdir -p "$work/h"
    start_logger --lockstep --generate 20 --stall-after 0
    start_program "$work/h" unshare --mount --propagation private sh -c "
        mount -t tmpfs qelvo-lock /run/lock || exit 1
        '$companion' receive --port '$device' -o '$work/h/other.trk' 2>'$work/h/companion.log' &
        echo \$! >'$work/h/companion.pid'
        for i in \$(seq 600); do grep -q . '$work/h/companion.log' && break; sleep 0.1; done
        exec '$qelvo' --port '$device'"
    pids+=("$(cat "$work/h/companion.pid")")
    grep -q "待っています" "$work/h/companion.log" || fail "the companion does not hold the port"
    start_receive
    expect_message_alone "a port held by another program"
    stop_program
}

# A case that cannot run here is told at the end, after the others have run, and the test counts as
# skipped.
skipped=()
cases="buttons_and_lists double_click text3 save_name_box escape missing_port held_port"
chosen=("${@:5}")
[ ${#chosen[@]} -gt 0 ] || read -r -a chosen <<<"${QELVO_KEYS_CASES:-$cases}"
for case_name in "${chosen[@]}"; do
    [ "$(type -t "case_$case_name")" = function ] || fail "no such case (the cases: $cases)"
done
for case_name in "${chosen[@]}"; do
    step "$mode: $case_name"
    "case_$case_name"
done
case_name=all
[ ${#skipped[@]} -eq 0 ] || skip "the other cases passed; ${skipped[*]}"
echo "PASS: keys ($mode: ${chosen[*]})"
