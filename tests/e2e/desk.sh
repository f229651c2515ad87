#!/usr/bin/env bash
# The window at a user's desk, through the real qelvo binary under an X server with openbox (see
# with-xvfb.sh; QELVO_XVFB_SCREEN gives the screen, 1280x1024 or the laptop's 1366x768), driven by
# real clicks and keys:
#
#   desk.sh BUILD_DIR SOURCE_DIR CASE [OUTPUT_DIR]
#
#   CASE            what must follow
#   small-screen    the window within the screen, 開始 reached, and the whole work done by mouse:
#                   a track received, saved, drawn and printed, then back to the process choice
#                   and a file opened and drawn, then 終了
#   maximized-plot  the window asks for no maximize; maximized all the same, its plot stands where
#                   the design's window puts it
#   two-tracks      receive, then open; open, then receive: the second track's screen is the one a
#                   new start shows for it
#   given-file      qelvo FILE for a track file, a GPX file and a bad file; a file dragged onto
#                   the window at the start screen and the process choice; the desktop entry
#                   (desktop-file-validate clean) and the track files' type open a file as a
#                   double-click in a file manager does
#   gpx-tracks      a GPX file of two tracks made by gpsbabel, one in three segments: the box asks
#                   which to read (Escape, then Down and Enter); its segments drawn apart on the
#                   screen and on the page
#   name-box        after a transfer, what is typed replaces the name box's text
#   cut-names       a name too long for the file list and the plot's name field shows whole in a
#                   tooltip
#
# Where the screen cannot hold the window, its client area scrolls: the script scrolls it by the
# wheel to the top or the bottom before it looks at or clicks a control there. Exit status 77 means
# skipped (the reason is printed). Screenshots of failures are left in OUTPUT_DIR.
set -euo pipefail
source "$(dirname "$0")/common.sh" "$@"
case_name=$3

need_tools xdotool xprop xwininfo import convert
need_x_display
need_locale
[ -x "$fakelogger" ] || skip "the fake logger has not been built"
start_openbox || skip "openbox did not start"
read -r screen_w screen_h <<<"$(screen_size)"
step "a screen of ${screen_w}x$screen_h"

companion="$build_dir/cli/qelvo-track"
BACK="6360 11640 1575 375"     # 処理選択に戻る
PRINT="11400 11640 1215 375"   # グラフ印刷
END1="10200 11640 975 375"     # 終了
DECIDE_CHOICE="3960 480 1215 375 1680 7440"
OPTION2="240 720 3495 375 1680 7440"
DECIDE_OPEN="120 240 615 495 5400 3720"
DECIDE_SAVE="120 240 615 495 2880 3720"

# --- the window and its view -----------------------------------------------------------------
# client_y is the client area's top on the screen; win_y stands for the top of the design's
# client area, scroll pixels above it while the view is scrolled down.
client_x=0
client_y=0
design_h=0
scroll=0
scroll_max=0

# Waits for the window and measures how far its client area scrolls down: by what the design's
# client area (867 px outside, less the frame) is taller than the client area.
desk_window() {
    wait_program_window
    local outer
    outer=$(frame_size "$window")
    eval "$(xdotool getwindowgeometry --shell "$window" | grep HEIGHT)"
    design_h=$((867 - (${outer#*x} - HEIGHT)))
    measure_view
}
measure_view() {
    read -r client_x client_y <<<"$(xwininfo -id "$window" | awk '/Absolute upper-left X/ { x = $4 }
        /Absolute upper-left Y/ { y = $4 } END { print x, y }')"
    eval "$(xdotool getwindowgeometry --shell "$window" | grep HEIGHT)"
    scroll_max=$((design_h > HEIGHT ? design_h - HEIGHT : 0))
    win_x=$client_x
    win_y=$((client_y - scroll))
}

# Scrolls the view to its bottom (top) by the wheel, over a place of the client area where no
# control lies; what to see there is for the caller to wait for.
view_to() {
    [ "$scroll_max" -gt 0 ] || return 0
    pointer_to $((client_x + 840)) $((client_y + 300))
    xdotool click --repeat 5 --delay 30 "$([ "$1" = bottom ] && echo 5 || echo 4)"
    scroll=$([ "$1" = bottom ] && echo "$scroll_max" || echo 0)
    win_y=$((client_y - scroll))
}

# Whether a screenshot ($1) shows the plot where the design's window puts it: the red cross
# through the centre of a surface at 43 px, the red frame box from 112 to 667 px each way.
plot_in_place() {
    [ "$(pixel "$1" 390 200)" = FF0000 ] && [ "$(pixel "$1" 200 390)" = FF0000 ] \
        && [ "$(pixel "$1" 112 250)" = FF0000 ] && [ "$(pixel "$1" 667 250)" = FF0000 ] \
        && [ "$(pixel "$1" 250 112)" = FF0000 ] && [ "$(pixel "$1" 250 667)" = FF0000 ]
}
expect_plot_in_place() {
    view_to top
    shot_until "$work/plot.png" 30 plot_in_place "$work/plot.png" \
        || fail "$1: the plot does not stand where the design's window puts it"
    # The fields over the plot stand at their places on it: 北 above the frame box, 東 right of it.
    wait_for 20 seen $((650 + 5400)) $((650 + 600)) 375 270 FFFFFF || fail "$1: no 北 at its place"
    wait_for 20 seen $((650 + 9480)) $((650 + 4920)) 255 255 FFFFFF || fail "$1: no 東 at its place"
}

# From the start screen to the process choice, 開始 reached at the bottom of the view.
to_choice() {
    view_to bottom
    expect_seen $START "開始"
    click_twips $START
    expect_seen $FRAME2 "the process choice"
}
# From the process choice to the open panel.
to_open_panel() {
    click_twips $OPTION2
    click_twips $DECIDE_CHOICE
    expect_seen $FRAME3 "the open panel"
}
# From the process choice, the first file of the open panel's list opened and drawn.
open_from_choice() {
    to_open_panel
    click_first_file
    click_twips $DECIDE_OPEN
    expect_seen $GRAPH_DISP "グラフ処理"
    click_twips $GRAPH_DISP
}
click_first_file() {
    pointer_to $((win_x + $(px $((5400 + 1800 + 300))))) $((win_y + $(px $((3720 + 720))) + 9))
    xdotool click 1
}

# Receives from the fake logger at $device, from the process choice, as far as the save panel.
receive_to_save_panel() {
    click_twips $DECIDE_CHOICE
    expect_seen $RECEIVE_BUTTON "the receive button"
    click_twips $RECEIVE_BUTTON
    wait_for 60 sh -c "! kill -0 $logger_pid" || fail "the transfer did not end"
    wait_for 30 no_window receiveProgress || fail "the waiting window stayed after the transfer"
    expect_seen $FRAME1 "the save panel"
}
# The same, and on: the track saved under the name the panel offers, Text1, in the folder $1, and
# drawn.
receive_from_choice() {
    receive_to_save_panel
    click_twips $DECIDE_SAVE
    wait_for 30 test -f "$1/Text1" || fail "the track was not saved"
    expect_seen $GRAPH_DISP "グラフ処理 after the save"
    click_twips $GRAPH_DISP
}

# The screenshot ($1) of the view scrolled to its top: the client area but the note box, whose
# cursor blinks.
view_picture() {
    pointer_to $((screen_w - 1)) $((screen_h - 1))
    shot "$work/view.png"
    eval "$(xdotool getwindowgeometry --shell "$window" | grep -E 'WIDTH|HEIGHT')"
    convert "$work/view.png" -crop "${WIDTH}x$HEIGHT+$client_x+$client_y" +repage \
        -fill white -draw "rectangle $(px 3720),$(px 120) $(px $((3720 + 5295))),$(px $((120 + 375)))" "$1"
}

stop_program() {
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
}

# --- the cases -------------------------------------------------------------------------------
small_screen() {
    start_cups
    mkdir -p "$work/home"
    cp "$source_dir/examples/walk-degrees.trk" "$work/home/"
    start_logger --lockstep --generate 30 --mode 1
    start_in "$work/home" "$qelvo" --port "$device"
    desk_window
    local outer
    outer=$(frame_size "$window")
    step "the window ${outer} outside, its view scrolls by $scroll_max px"
    if [ "$screen_w" -ge 867 ] && [ "$screen_h" -ge 867 ]; then
        [ "$outer" = 867x867 ] && [ "$scroll_max" -eq 0 ] \
            || fail "on a screen that holds it the window is ${outer} and scrolls by $scroll_max"
    else
        [ "${outer#*x}" -eq "$screen_h" ] && [ "$scroll_max" -gt 0 ] \
            || fail "on a screen of ${screen_w}x$screen_h the window is ${outer} and scrolls by $scroll_max"
    fi

    to_choice
    receive_from_choice "$work/home"
    expect_plot_in_place "the received track"
    view_to bottom
    expect_seen $PRINT "グラフ印刷"
    click_twips $PRINT
    wait_for 60 sh -c "ls $CUPS_PDF_OUT/*.pdf" || fail "no page arrived in cups-pdf's output"
    expect_seen $BACK "処理選択に戻る"
    click_twips $BACK
    expect_seen $FRAME2 "the process choice after 処理選択に戻る"
    open_from_choice
    expect_plot_in_place "the file opened after the received track"
    view_to bottom
    expect_seen $END1 "終了"
    click_twips $END1
    expect_exit
}

maximized_plot() {
    mkdir -p "$work/m"
    cp "$source_dir/examples/walk-degrees.trk" "$work/m/"
    start_in "$work/m" "$qelvo"
    desk_window
    # The Motif hints of the window: its functions hold no maximize (0x10).
    local functions
    functions=$(xprop -id "$window" _MOTIF_WM_HINTS | sed -n 's/.*= \(0x[0-9a-f]*\), \(0x[0-9a-f]*\),.*/\2/p')
    [ -n "$functions" ] && [ $((functions & 0x10)) -eq 0 ] \
        || fail "the window offers a maximize: $(xprop -id "$window" _MOTIF_WM_HINTS)"
    # openbox maximizes on a double-click on the title bar whatever the window asks.
    pointer_to $((client_x + 300)) $((client_y - 8))
    xdotool click --repeat 2 --delay 80 1
    wait_for 30 sh -c "xprop -id $window _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_VERT" \
        || fail "openbox did not maximize the window"
    wait_for 30 framed_as "$window" "${screen_w}x$screen_h" \
        || fail "the maximized window is $(frame_size "$window") outside"
    scroll=0
    measure_view
    step "maximized: $(frame_size "$window") outside, its view scrolls by $scroll_max px"
    to_choice
    open_from_choice
    expect_plot_in_place "the plot of the maximized window"
    stop_program
}

# Two tracks one after the other in one run ($1, then $2: receive or open), against the second
# alone in a run of its own.
two_tracks_in_one_run() {
    local dir=$work/$1-$2
    mkdir -p "$dir/one" "$dir/alone"
    # The file opened comes first in the list, before the received track saved as Text1.
    cp "$source_dir/examples/walk-degrees.trk" "$dir/one/a-walk.trk"
    cp "$source_dir/examples/walk-degrees.trk" "$dir/alone/a-walk.trk"
    step "$1, then $2"
    start_logger --lockstep --generate 30 --mode 1
    start_in "$dir/one" "$qelvo" --port "$device"
    desk_window
    to_choice
    if [ "$1" = receive ]; then receive_from_choice "$dir/one"; else open_from_choice; fi
    expect_plot_in_place "the first track"
    view_picture "$work/first.png"
    view_to bottom
    expect_seen $BACK "処理選択に戻る"
    click_twips $BACK
    expect_seen $FRAME2 "the process choice after 処理選択に戻る"
    if [ "$2" = receive ]; then receive_from_choice "$dir/one"; else open_from_choice; fi
    expect_plot_in_place "the second track"
    view_picture "$work/second.png"
    stop_program

    # The second alone: a logger of its own where it is a receive.
    [ "$2" != receive ] || start_logger --lockstep --generate 30 --mode 1
    start_in "$dir/alone" "$qelvo" --port "$device"
    desk_window
    scroll=0
    measure_view
    open_or_receive_alone "$2" "$dir/alone"
    expect_plot_in_place "the track alone"
    view_picture "$work/alone.png"
    stop_program
    local unlike
    unlike=$(compare -metric AE "$work/second.png" "$work/alone.png" null: 2>&1 || true)
    step "pixels of the second track's screen unlike the one of a new start: $unlike"
    cp "$work/second.png" "$out_dir/second-$1-$2.png"
    cp "$work/alone.png" "$out_dir/alone-$2.png"
    [ "${unlike%% *}" = 0 ] || fail "the second track shows something of the first ($1, then $2)"
    unlike=$(compare -metric AE "$work/first.png" "$work/second.png" null: 2>&1 || true)
    [ "$1" = "$2" ] || [ "${unlike%% *}" != 0 ] || fail "the two tracks look alike"
}
open_or_receive_alone() {
    to_choice
    if [ "$1" = receive ]; then receive_from_choice "$2"; else open_from_choice; fi
}

two_tracks() {
    two_tracks_in_one_run receive open
    two_tracks_in_one_run open receive
}

# The window started on a file: its plot comes after グラフ処理; a bad file is told, and the start
# screen follows.
expect_file_opened() {
    expect_keyboard "-" "the window opened on $1"
    view_to top
    expect_seen $GRAPH_DISP "グラフ処理 for $1"
    click_twips $GRAPH_DISP
    expect_plot_in_place "$1"
}

given_file() {
    mkdir -p "$work/g/tracks" "$work/xdg/config" "$work/xdg/data"
    cp "$source_dir/examples/walk-degrees.trk" "$work/g/tracks/"
    "$companion" convert "$work/g/tracks/walk-degrees.trk" "$work/g/tracks/walk.gpx" --to gpx \
        2>/dev/null || fail "the companion made no GPX file"
    printf '3 1 0 0\r\n1 2\r\n' >"$work/g/tracks/bad.trk"
    local file
    for file in walk-degrees.trk walk.gpx; do
        step "qelvo tracks/$file"
        start_in "$work/g" "$qelvo" "tracks/$file"
        desk_window
        expect_file_opened "tracks/$file"
        stop_program
    done
    step "qelvo tracks/bad.trk"
    start_in "$work/g" "$qelvo" tracks/bad.trk
    desk_window
    expect_message_alone "a file that cannot be read"
    view_to bottom
    expect_seen $START "開始 after the message"
    stop_program

    step "a file dropped at the start screen and at the process choice"
    drop_and_open start
    drop_and_open choice

    step "the desktop entry"
    need_tools desktop-file-validate update-mime-database update-desktop-database gio
    local prefix=$work/prefix said
    cmake --install "$build_dir" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
    said=$(desktop-file-validate "$prefix/share/applications/qelvo.desktop" 2>&1) \
        && [ -z "$said" ] || fail "desktop-file-validate: $said"
    # What the desktop's packages do when a package brings a type or an entry.
    update-mime-database "$prefix/share/mime" || fail "update-mime-database failed"
    update-desktop-database "$prefix/share/applications" || fail "update-desktop-database failed"
    # A desktop of this run's own: the installed data first, nobody's settings.
    export XDG_DATA_DIRS="$prefix/share:/usr/share" XDG_DATA_HOME=$work/xdg/data \
        XDG_CONFIG_HOME=$work/xdg/config PATH="$prefix/bin:$PATH"
    local type
    type=$(gio info -a standard::content-type "$work/g/tracks/walk-degrees.trk" \
        | sed -n 's/.*standard::content-type: //p')
    [ "$type" = application/x-qelvo-track ] || fail "a track file is of the type \"$type\""
    for file in walk-degrees.trk walk.gpx; do
        step "gio open tracks/$file, as a double-click in a file manager"
        (cd "$work/g" && gio open "$work/g/tracks/$file") || fail "gio open failed for $file"
        wait_for 30 sh -c "xdotool search --onlyvisible --name '^Form1\$'" \
            || fail "no window came for $file"
        program_pid=$(xprop -id "$(xdotool search --onlyvisible --name '^Form1$' | head -n1)" \
            _NET_WM_PID | sed -n 's/.* = //p')
        pids+=("$program_pid")
        desk_window
        expect_file_opened "tracks/$file"
        stop_program
    done
}

# Drags the file $1 from a window of its own, as from a file manager, and lets it go over the
# window's client area once the window has said it takes it. The source, drag_source_pid, stays
# up: the window reads the file's address from it after the drop, as from a file manager that is
# still there; end it once the window has taken the file.
drag_source_pid=""
drag_onto_window() {
    : >"$work/drag.out"
    "$build_dir/tools/dragfile" "$1" >"$work/drag.out" 2>/dev/null &
    drag_source_pid=$!
    local source_pid=$drag_source_pid source x y w h
    pids+=("$source_pid")
    wait_for 30 sh -c "xdotool search --onlyvisible --pid $source_pid --name '^dragfile\$'" \
        || fail "the drag source came up with no window"
    source=$(xdotool search --onlyvisible --pid "$source_pid" --name '^dragfile$' | head -n1)
    read -r x y w h <<<"$(xwininfo -id "$source" | awk '/Absolute upper-left X/ { x = $4 }
        /Absolute upper-left Y/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 }
        END { print x, y, w, h }')"
    pointer_to $((x + w / 2)) $((y + h / 2))
    xdotool mousedown 1
    # Each move is a step of the drag that the window under the pointer answers.
    local step_x
    for step_x in 20 40 80; do
        xdotool mousemove --sync $((x + w / 2 + step_x)) $((y + h / 2 + step_x))
    done
    xdotool mousemove --sync $((client_x + 600)) $((client_y + 300))
    xdotool mousemove --sync $((client_x + 610)) $((client_y + 310))
    # The window has its say before the button lets go: it takes the file, or the test fails.
    wait_for 30 grep -qx accepts "$work/drag.out" || {
        xdotool mouseup 1
        fail "the window does not take the file dragged onto it"
    }
    xdotool mouseup 1
    wait_for 30 grep -qx dropped "$work/drag.out" || fail "the drop of $1 did not end in the window"
}

# The window on the screen $1 (start or choice) takes a file dropped there and opens it as far as
# グラフ処理. (That the other screens refuse one is the widget test's.)
drop_and_open() {
    start_in "$work/g" "$qelvo"
    desk_window
    view_to bottom
    expect_seen $START "開始"
    if [ "$1" != start ]; then
        click_twips $START
        expect_seen $FRAME2 "the process choice"
    fi
    drag_onto_window "$work/g/tracks/walk-degrees.trk"
    view_to top
    expect_seen $GRAPH_DISP "グラフ処理 after the file dropped at the $1"
    kill "$drag_source_pid" 2>/dev/null || true
    click_twips $GRAPH_DISP
    expect_plot_in_place "the file dropped at the $1"
    stop_program
}

# How many pixels of the colour $4 (RRGGBB) a screenshot ($1) has in the 3 x 3 pixels around
# ($2, $3), window-relative.
colour_near() {
    convert "$1" -crop "3x3+$((win_x + $2 - 1))+$((win_y + $3 - 1))" +repage \
        -fill black +opaque "#$4" -fill white -opaque "#$4" -format "%[fx:int(w*h*mean+0.5)]" info:
}
# The darkest grey (0 black, 1 white) of a rendered page ($1, 300 dpi) in the 9 x 9 pixels around
# the place ($2, $3) mm of the printable area, 5 mm within the sheet.
page_darkest() {
    convert "$1" -crop "9x9+$(awk -v v="$2" 'BEGIN { printf "%d", (v + 5) * 300 / 25.4 - 4 }')+$(
        awk -v v="$3" 'BEGIN { printf "%d", (v + 5) * 300 / 25.4 - 4 }')" +repage \
        -colorspace gray -format "%[fx:minima]" info:
}

gpx_tracks() {
    need_tools gpsbabel pdftoppm
    mkdir -p "$work/x/tracks"
    # The second track in three pieces of five points, each piece along its own row and half an
    # hour after the one before, which gpsbabel makes segments of one track.
    {
        echo "lat,lon,alt,utc_d,utc_t"
        local row lat lon i
        for row in 0 1 2; do
            lat=$(awk -v r="$row" 'BEGIN { printf "%.3f", 35 + 0.006 * r }')
            for i in 0 1 2 3 4; do
                # The middle row runs from east to west.
                lon=$(awk -v r="$row" -v i="$i" 'BEGIN { printf "%.3f", r == 1 ? 135.010 - 0.002 * i : 135 + 0.002 * i }')
                echo "$lat,$lon,10,2024/05/01,$(printf '%02d:%02d:%02d' $((9 + row / 2)) $((30 * (row % 2))) $((5 * i)))"
            done
        done
    } >"$work/x/pieces.csv"
    printf 'lat,lon,alt,utc_d,utc_t\n36.000,136.000,5,2024/05/02,08:00:00\n36.001,136.001,5,2024/05/02,08:00:05\n' \
        >"$work/x/one.csv"
    gpsbabel -i unicsv -f "$work/x/pieces.csv" -x transform,trk=wpt,del \
        -x track,pack,split=10m,title=三つの区間 -x track,trk2seg -o gpx -F "$work/x/three.gpx" \
        && gpsbabel -i unicsv -f "$work/x/one.csv" -x transform,trk=wpt,del -x track,pack,title=一本道 \
            -o gpx -F "$work/x/one.gpx" \
        && gpsbabel -i gpx -f "$work/x/one.gpx" -f "$work/x/three.gpx" -o gpx -F "$work/x/tracks/both.gpx" \
        || fail "gpsbabel made no GPX file"
    "$companion" info --track 2 "$work/x/tracks/both.gpx" 2>/dev/null | grep -qx 'セグメントの数: 3' \
        || fail "gpsbabel's file has no second track of three segments"

    export CUPS_SERVER="$work/no-cups.sock"
    start_in "$work/x/tracks" "$qelvo"
    desk_window
    to_choice
    to_open_panel
    click_first_file
    click_twips $DECIDE_OPEN
    expect_keyboard trackChoice "the box that asks which track"
    key Escape
    expect_windows "-" "after Escape in the box of tracks"
    expect_seen $FRAME3 "the open panel after Escape"
    click_twips $DECIDE_OPEN
    expect_keyboard trackChoice "the box that asks which track, again"
    key Down Return
    expect_windows "-" "after the second track was chosen"
    expect_seen $GRAPH_DISP "グラフ処理"
    click_twips $GRAPH_DISP
    expect_plot_in_place "the track of three segments"

    # 4160 twips from the centre to the frame box for the largest offset, 0.012 degrees north: the
    # places of the plot in window pixels (43 + twips / 15).
    local f=$work/plot.png
    [ "$(colour_near "$f" 505 251 00FFFF)" -gt 0 ] || fail "no path within the middle segment"
    [ "$(colour_near "$f" 598 320 00FFFF)" -eq 0 ] || fail "a path across the first jump"
    [ "$(colour_near "$f" 413 182 00FFFF)" -eq 0 ] || fail "a path across the second jump"
    [ "$(pixel "$f" 622 252)" = 000000 ] || fail "no dot at the start of the middle segment"
    cp "$f" "$out_dir/segments.png"

    step "the page, as a PDF file (no printer)"
    view_to bottom
    expect_seen $PRINT "グラフ印刷"
    click_twips $PRINT
    local program_window=$window
    press_in "ＱＥＬＶＯ" Return # はい
    press_in "グラフをPDFファイルに保存" Return # the suggested name, beside the track file
    window=$program_window
    wait_for 30 test -s "$work/x/tracks/both.pdf" || fail "no PDF file was written"
    cp "$work/x/tracks/both.pdf" "$out_dir/segments.pdf"
    pdftoppm -r 300 -png -singlefile "$work/x/tracks/both.pdf" "$work/page" || fail "the page cannot be read"
    # 75 mm from the centre (125, 105) to the frame for 0.012 degrees.
    local dark
    dark=$(page_darkest "$work/page.png" 156.25 67.5)
    awk -v d="$dark" 'BEGIN { exit !(d < 0.5) }' || fail "no line within the middle segment on the page ($dark)"
    for place in "181.25 86.25" "131.25 48.75"; do
        dark=$(page_darkest "$work/page.png" $place)
        awk -v d="$dark" 'BEGIN { exit !(d > 0.9) }' || fail "a line across a jump at $place mm on the page ($dark)"
    done
    stop_program
}

name_box() {
    mkdir -p "$work/n"
    start_logger --lockstep --generate 20 --mode 1
    start_in "$work/n" "$qelvo" --port "$device"
    desk_window
    to_choice
    receive_to_save_panel
    expect_keyboard "-" "the window after the transfer"
    pointer_to 1270 760
    xdotool type --delay 30 "ride.trk"
    key Return
    wait_for 30 test -f "$work/n/ride.trk" || fail "typing a name and Return saved no ride.trk: $(ls "$work/n")"
    [ ! -e "$work/n/ride.trkText1" ] || fail "what was typed went in front of Text1"
    stop_program
}

# The window with role $1 of a tooltip of the program's, shown: its width; nothing when none is.
tooltip_width() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null); do
        if xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP; then
            xwininfo -id "$id" | awk '/Width:/ { print $2 }'
            return 0
        fi
    done
    return 1
}
no_tooltip() { ! tooltip_width >/dev/null; }

cut_names() {
    local name="鴨川サイクリング（出町柳から嵐山まで）.trk"
    mkdir -p "$work/c"
    cp "$source_dir/examples/walk-degrees.trk" "$work/c/$name"
    start_in "$work/c" "$qelvo"
    desk_window
    to_choice
    to_open_panel
    # Over the long name, its tooltip, wider than the list; away from it, none.
    pointer_to $((win_x + $(px $((5400 + 1800 + 300))))) $((win_y + $(px $((3720 + 720))) + 9))
    wait_for 30 tooltip_width || fail "no tooltip over the long name in the file list"
    [ "$(tooltip_width)" -gt "$(px 1815)" ] || fail "the tooltip ($(tooltip_width) px) is no wider than the list"
    pointer_to $((client_x + 840)) $((client_y + 300))
    wait_for 30 no_tooltip || fail "the tooltip stayed away from the name"
    click_first_file
    click_twips $DECIDE_OPEN
    expect_seen $GRAPH_DISP "グラフ処理"
    click_twips $GRAPH_DISP
    expect_plot_in_place "the track of the long name"
    # The plot's file name field.
    pointer_to $((win_x + $(px $((650 + 720 + 600))))) $((win_y + $(px $((650 + 480 + 135)))))
    wait_for 30 tooltip_width || fail "no tooltip over the long name on the plot"
    [ "$(tooltip_width)" -gt "$(px 1695)" ] || fail "the plot's tooltip is no wider than its field"
    stop_program
}

case "$case_name" in
small-screen) small_screen ;;
maximized-plot) maximized_plot ;;
two-tracks) two_tracks ;;
given-file) given_file ;;
gpx-tracks) gpx_tracks ;;
name-box) name_box ;;
cut-names) cut_names ;;
*) fail "unknown case $case_name" ;;
esac
echo "PASS: $case_name on ${screen_w}x$screen_h"
