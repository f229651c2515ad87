#!/usr/bin/env bash
# Drives the real qelvo binary from outside, as a person would: clicks at the controls and typed
# text under an X server (see with-xvfb.sh), and checks what it shows, saves and prints.
#
#   e2e.sh BUILD_DIR SOURCE_DIR CASE [OUTPUT_DIR]
#
# CASE is start-screen, start-screen-openbox, framed-window, file-path, logger-path, default-port
# or high-density. Exit status 77 means skipped (the reason is printed). Screenshots and printed
# pages are left in OUTPUT_DIR (default: a temporary directory).
set -euo pipefail
source "$(dirname "$0")/common.sh" "$@"
case_name=$3

need_tools xdotool xprop xwininfo import convert
need_x_display
need_locale

wait_window() {
    wait_for 30 find_window "$1" || fail "no window titled $1 appeared"
    # The client area's place on the screen; xdotool's is off by the title bar in a frame.
    eval "$(xwininfo -id "$window" | awk -F: '/Absolute upper-left X/ { print "win_x=" $2 + 0 }
        /Absolute upper-left Y/ { print "win_y=" $2 + 0 }')"
}


# --- the start screen ------------------------------------------------------------------------
# The window on bare Xvfb, or with $1 (openbox) managing the display, as on a desktop.
start_screen() {
    local manager=${1:-}
    [ -z "$manager" ] || start_window_manager "$manager"
    start_in "$work" "$qelvo"
    wait_window Form1
    if [ -n "$manager" ]; then
        # The frame comes after the window is shown, and then the program fits into it.
        local outer=""
        wait_for 30 framed_as "$window" 867x867 || true
        outer=$(frame_size "$window")
        step "framed by $manager: ${outer} outside"
        [ "$outer" = "867x867" ] || fail "framed outer size $outer px, expected 867x867 (13000 twips)"
        wait_window Form1
    fi
    eval "$(xdotool getwindowgeometry --shell "$window")"
    step "window at $win_x,$win_y size ${WIDTH}x$HEIGHT"
    # The caption is the window's own, with nothing appended, under both of its names.
    local names
    names=$(xprop -id "$window" WM_NAME _NET_WM_NAME)
    step "caption: $(echo $names)"
    [ "$names" = "$(printf 'WM_NAME(STRING) = "Form1"\n_NET_WM_NAME(UTF8_STRING) = "Form1"')" ] \
        || fail "caption is not Form1 alone: $names"
    if [ -n "$manager" ]; then
        [ "$WIDTH" -le 867 ] && [ "$HEIGHT" -lt 867 ] \
            || fail "the client area ${WIDTH}x$HEIGHT was not made smaller by the frame"
    else
        # Bare Xvfb has no window manager and so no frame: the outer size is the client size.
        [ "$WIDTH" -eq 867 ] && [ "$HEIGHT" -eq 867 ] \
            || fail "outer size ${WIDTH}x$HEIGHT px, expected 867x867 (13000 twips)"
    fi
    local client="${WIDTH}x$HEIGHT"

    # The window's first picture, taken once its title and "開始" are drawn.
    shot_until "$out_dir/start-screen-full.png" 30 start_screen_drawn "$out_dir/start-screen-full.png" || true
    convert "$out_dir/start-screen-full.png" -crop "$client+$win_x+$win_y" +repage "$out_dir/start-screen.png"
    local background
    background=$(pixel "$out_dir/start-screen-full.png" 300 400)
    # The title and "開始" carry ink at their places ...
    [ "$(ink_in "$out_dir/start-screen-full.png" 704 8 111 29 "$background")" -gt 50 ] \
        || fail "no title at its place"
    [ "$(ink_in "$out_dir/start-screen-full.png" 424 776 65 25 "$background")" -gt 50 ] \
        || fail "no start button at its place"
    # ... and nothing else is drawn anywhere in the window.
    local masked="$work/masked.png"
    convert "$out_dir/start-screen.png" -fill "#$background" \
        -draw "rectangle 700,4 830,42" -draw "rectangle 422,774 490,802" "$masked"
    local others
    others=$(ink_in "$masked" $((0 - win_x)) $((0 - win_y)) "$WIDTH" "$HEIGHT" "$background")
    [ "$others" -eq 0 ] || fail "$others pixels of other controls on the start screen"

    step "process choice"
    click_twips 6360 11640 975 375 # 開始
    shot_until "$out_dir/process-choice-full.png" 30 \
        process_choice_drawn "$out_dir/process-choice-full.png" "$background" || true
    convert "$out_dir/process-choice-full.png" -crop "$client+$win_x+$win_y" +repage "$out_dir/process-choice.png"
    [ "$(ink_in "$out_dir/process-choice-full.png" 112 496 369 81 "$background")" -gt 200 ] \
        || fail "no process-choice panel"
    [ "$(ink_in "$out_dir/process-choice-full.png" 424 776 65 25 "$background")" -eq 0 ] \
        || fail "the start button is still seen"
    click_twips 10200 11640 975 375 # 終了
    expect_exit "$program_pid"
}

# Whether a screenshot ($1) shows the start screen's title and "開始".
start_screen_drawn() {
    local background
    background=$(pixel "$1" 300 400)
    [ "$(ink_in "$1" 704 8 111 29 "$background")" -gt 50 ] &&
        [ "$(ink_in "$1" 424 776 65 25 "$background")" -gt 50 ]
}

# Starts a window manager on the display and waits until it manages the screen.
start_window_manager() {
    case "$1" in
    openbox) start_openbox || fail "openbox did not take the screen: $(cat "$work/wm/log")" ;;
    *) fail "no way to start the window manager $1" ;;
    esac
}

# --- the window under a window manager that frames it ------------------------------------------
framed_window() {
    command -v twm >/dev/null || skip "twm is not installed"
    command -v xwininfo >/dev/null || skip "xwininfo is not installed"
    echo RandomPlacement >"$work/twmrc"
    twm -f "$work/twmrc" >"$work/twm.log" 2>&1 &
    pids+=($!)
    # twm takes the screen before it makes its own windows, the first children of the root here.
    wait_for 30 root_has_children || fail "twm did not take the screen: $(cat "$work/twm.log")"
    start_in "$work" "$qelvo"
    wait_window Form1
    # The frame comes after the window is shown, and then the program fits into it.
    local outer=""
    wait_for 30 framed_as "$window" 867x867 || true
    outer=$(frame_size "$window")
    step "framed by twm: ${outer} outside"
    [ "$outer" = "867x867" ] || fail "framed outer size $outer px, expected 867x867 (13000 twips)"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$HEIGHT" -lt 867 ] || fail "the client area was not made smaller by the frame"
    kill "$program_pid"
}

root_has_children() { xwininfo -root -children | awk '$1 ~ /^0x/ { found = 1 } END { exit !found }'; }

# From the start screen: opens the first file of the open panel's list and draws it.
open_first_file_and_plot() {
    expect_seen $START "開始"
    click_twips $START
    expect_seen $FRAME2 "the process choice"
    click_twips 240 720 3495 375 1680 7440  # 保存データファイルからデータを読み出す
    click_twips 3960 480 1215 375 1680 7440 # 決定
    expect_seen $FRAME3 "the open panel"
    pointer_to $((win_x + $(px $((5400 + 1800 + 300))))) $((win_y + $(px $((3720 + 720))) + 9 * scale))
    xdotool click 1
    click_twips 120 240 615 495 5400 3720   # 決定
    expect_seen $GRAPH_DISP "グラフ処理"
    click_twips $GRAPH_DISP
    shot_until "$work/plotted.png" 30 cross_drawn "$work/plotted.png" || fail "no plot after グラフ処理"
}
# Whether a screenshot ($1) shows the plot's red cross through the surface's centre.
cross_drawn() {
    local centre
    centre=$(px $((650 + 5200)))
    [ "$(pixel "$1" $((centre + 40)) "$centre")" = "FF0000" ]
}

# --- the file path: open a sample, plot, print -----------------------------------------------
file_path() {
    command -v pdftotext >/dev/null || skip "pdftotext (poppler-utils) is not installed"
    # No printer at all: the program offers the page as a PDF file.
    export CUPS_SERVER="$work/no-cups.sock"
    # The panels list the folder as it is when first opened: the program's folder is one of its
    # own, away from the screenshots this script takes.
    mkdir -p "$work/home"
    cp "$source_dir/examples/"*.trk "$work/home/"
    local sample
    sample=$(cd "$work/home" && ls -1 *.trk | head -n1)
    start_in "$work/home" "$qelvo"
    wait_window Form1
    open_first_file_and_plot
    shot "$out_dir/plot-full.png"
    convert "$out_dir/plot-full.png" -crop "867x867+$win_x+$win_y" +repage "$out_dir/plot.png"
    check_plot "$out_dir/plot-full.png"
    zoom_and_go_back "$out_dir/plot-full.png"
    save_page_as_pdf "$sample"
    click_twips 10200 11640 975 375 # 終了
    expect_exit "$program_pid"
}

# --- the plot on a high-density screen ----------------------------------------------------------
high_density() {
    mkdir -p "$work/home"
    cp "$source_dir/examples/walk-degrees.trk" "$work/home/"
    export QT_SCALE_FACTOR=2
    scale=2
    start_in "$work/home" "$qelvo"
    wait_window Form1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$WIDTH" -eq 1734 ] && [ "$HEIGHT" -eq 1734 ] \
        || fail "window ${WIDTH}x$HEIGHT device pixels, expected 1734x1734 (867 logical, twice)"
    open_first_file_and_plot
    shot "$out_dir/plot-high-density-full.png"
    convert "$out_dir/plot-high-density-full.png" -crop "1734x1734+$win_x+$win_y" +repage "$out_dir/plot-high-density.png"
    local f="$out_dir/plot-high-density-full.png"
    # The surface starts at logical pixel 43; the cross lies at 347 within it, the frame box's
    # left and top edges at 69: each a line of one logical pixel, two device pixels, with white
    # on both sides.
    local cross=$(((43 + 347) * 2)) edge=$(((43 + 69) * 2)) aside=$(((43 + 20) * 2)) along=$(((43 + 150) * 2))
    sharp_edge "$f" "cross, across" "$aside" "$cross" 0 1
    sharp_edge "$f" "cross, down" "$cross" "$aside" 1 0
    sharp_edge "$f" "frame box, left edge" "$edge" "$along" 1 0
    sharp_edge "$f" "frame box, top edge" "$along" "$edge" 0 1
    # Inside the frame box the track is drawn at device resolution: a picture drawn at logical
    # resolution and enlarged would consist of whole 2 x 2 blocks.
    local inside="$work/inside.png" size=$((2 * (624 - 70)))
    convert "$f" -crop "${size}x${size}+$((win_x + edge + 4))+$((win_y + edge + 4))" +repage "$inside"
    local finer
    convert "$inside" -sample 50% -sample 200% "$work/blocks.png"
    finer=$(compare -metric AE "$inside" "$work/blocks.png" null: 2>&1 || true)
    step "device pixels finer than the logical ones inside the frame: $finer"
    [ "${finer%% *}" -gt 0 ] 2>/dev/null || fail "the plot is a picture of logical pixels enlarged"
    click_twips 10200 11640 975 375 # 終了
    expect_exit "$program_pid"
}

# Checks that a line of two device pixels starts at ($3, $4), window-relative, running across
# ($5 $6 = 0 1) or down (1 0): red on both of its pixels, white just before and just after.
sharp_edge() {
    local file=$1 what=$2 x=$3 y=$4 dx=$5 dy=$6
    local before after first second
    before=$(pixel "$file" $((x - dx)) $((y - dy)))
    first=$(pixel "$file" "$x" "$y")
    second=$(pixel "$file" $((x + dx)) $((y + dy)))
    after=$(pixel "$file" $((x + 2 * dx)) $((y + 2 * dy)))
    step "$what: $before $first $second $after"
    [ "$before $first $second $after" = "FFFFFF FF0000 FF0000 FFFFFF" ] \
        || fail "$what is not a sharp line of two device pixels ($before $first $second $after)"
}

# The real wheel over the plot zooms in about the pointer, a drag moves it, and "取消" brings back
# the picture of the whole track ($1, a screenshot of it).
zoom_and_go_back() {
    local surface="693x693+$((win_x + 43))+$((win_y + 43))"
    # Inside the frame box, where no text field lies, only the track can have changed.
    local inside="552x552+71+71" changed
    convert "$1" -crop "$surface" +repage "$work/whole.png"
    convert "$work/whole.png" -crop "$inside" +repage "$work/whole-inside.png"
    pointer_to $((win_x + 43 + 500)) $((win_y + 43 + 200))
    xdotool click 4 click 4
    rm -f "$work/last-inside.png"
    shot_until "$work/zoomed-full.png" 30 moved_and_rests "$work/zoomed-full.png" "$work/whole-inside.png" || true
    convert "$work/zoomed-full.png" -crop "$surface" +repage "$work/zoomed.png"
    convert "$work/zoomed.png" -crop "$inside" +repage "$work/zoomed-inside.png"
    changed=$(compare -metric AE "$work/whole-inside.png" "$work/zoomed-inside.png" null: 2>&1 || true)
    step "pixels of the track changed by two notches of the wheel: $changed"
    [ "${changed%% *}" -gt 100 ] 2>/dev/null || fail "the wheel did not zoom the plot"
    [ "$(pixel "$work/zoomed-full.png" $((43 + 347 + 40)) $((43 + 347)))" = "FF0000" ] \
        || fail "the cross is gone after zooming"
    # A drag with the left button moves the track with the pointer.
    pointer_to $((win_x + 43 + 300)) $((win_y + 43 + 300))
    xdotool mousedown 1 \
        mousemove --sync $((win_x + 43 + 340)) $((win_y + 43 + 330)) \
        mousemove --sync $((win_x + 43 + 380)) $((win_y + 43 + 360)) mouseup 1
    rm -f "$work/last-inside.png"
    shot_until "$work/dragged-full.png" 30 moved_and_rests "$work/dragged-full.png" "$work/zoomed-inside.png" || true
    convert "$work/dragged-full.png" -crop "$surface" +repage -crop "$inside" +repage "$work/dragged-inside.png"
    changed=$(compare -metric AE "$work/zoomed-inside.png" "$work/dragged-inside.png" null: 2>&1 || true)
    step "pixels of the track changed by the drag: $changed"
    [ "${changed%% *}" -gt 100 ] 2>/dev/null || fail "the drag did not move the plot"
    click_twips 3480 600 1095 375 1080 11160 # 取消
    shot_until "$work/back-full.png" 30 surface_as "$work/back-full.png" "$work/whole.png" || true
    convert "$work/back-full.png" -crop "$surface" +repage "$work/back.png"
    changed=$(compare -metric AE "$work/whole.png" "$work/back.png" null: 2>&1 || true)
    step "pixels unlike the whole track after 取消: $changed"
    [ "${changed%% *}" = "0" ] || fail "取消 did not bring back the plot of the whole track"
}

# Whether the track inside the frame box on a screenshot ($1) is unlike the picture $2 by more than
# 100 pixels and rests, the same as on the screenshot before; for zoom_and_go_back, whose surface
# and inside it reads.
moved_and_rests() {
    local now=$work/now-inside.png rests=0 same moved
    convert "$1" -crop "$surface" +repage -crop "$inside" +repage "$now"
    if [ -f "$work/last-inside.png" ]; then
        same=$(compare -metric AE "$now" "$work/last-inside.png" null: 2>&1 || true)
        [ "${same%% *}" != 0 ] || rests=1
    fi
    cp "$now" "$work/last-inside.png"
    moved=$(compare -metric AE "$2" "$now" null: 2>&1 || true)
    [ "$rests" = 1 ] && [ "${moved%% *}" -gt 100 ] 2>/dev/null
}
# Whether the plot's surface on a screenshot ($1) is the picture $2, pixel for pixel.
surface_as() {
    local same
    convert "$1" -crop "$surface" +repage "$work/now-surface.png"
    same=$(compare -metric AE "$2" "$work/now-surface.png" null: 2>&1 || true)
    [ "${same%% *}" = 0 ]
}

print_page() {
    step "printing to the cups-pdf queue"
    click_twips 3720 120 5295 375 # the note
    xdotool type --delay 20 "e2e note"
    click_twips 11400 11640 1215 375 # グラフ印刷
    wait_for 60 sh -c "ls $CUPS_PDF_OUT/*.pdf" || fail "no page arrived in cups-pdf's output"
    local page
    page=$(ls -1 "$CUPS_PDF_OUT"/*.pdf | head -n1)
    wait_for 30 sh -c "pdftoppm -r 30 -png '$page' '$work/printed' 2>/dev/null && ls '$work'/printed*.png" \
        || fail "the printed page $page cannot be read"
    local ink
    ink=$(convert "$work"/printed*.png -colorspace gray -threshold 50% -negate -format "%[fx:int(w*h*mean)]" info: | head -n1)
    [ "$ink" -gt 100 ] || fail "the printed page is blank"
    cp "$page" "$out_dir/printed-$1.pdf"
}

# Word of a pdftotext -bbox page: prints "xMin yMin" in millimetres of its first occurrence.
word_at() {
    grep -F ">$2</word>" "$1" | head -n1 \
        | sed -E 's/.*xMin="([0-9.]+)" yMin="([0-9.]+)".*/\1 \2/' \
        | awk '{ printf "%.2f %.2f\n", $1 * 25.4 / 72, $2 * 25.4 / 72 }'
}

# Checks that a word stands at (x, y) mm from the top-left of the printable area: within 1 mm
# across, and 1.5 mm down, since pdftotext puts a word's top at the ascent of the font that drew
# it (a Japanese fallback's is taller than the default font's cell). The program's PDF keeps 5 mm
# margins on a landscape sheet.
expect_word() {
    local at
    at=$(word_at "$1" "$2")
    [ -n "$at" ] || fail "\"$2\" is not text on the page"
    awk -v at="$at" -v x="$3" -v y="$4" 'BEGIN {
        split(at, p, " "); dx = p[1] - 5 - x; dy = p[2] - 5 - y;
        if (dx < -1 || dx > 1 || dy < -1.5 || dy > 1.5) exit 1 }' \
        || fail "\"$2\" stands at $at mm of the sheet, expected $3, $4 mm of the printable area"
}

save_page_as_pdf() {
    step "saving the page as a PDF file (no printer)"
    click_twips 3720 120 5295 375 # the note
    xdotool type --delay 20 "e2e note"
    click_twips 11400 11640 1215 375 # グラフ印刷
    wait_for 30 find_window "ＱＥＬＶＯ" || fail "no question about the missing printer"
    press_in "ＱＥＬＶＯ" Return # はい
    wait_for 30 find_window "グラフをPDFファイルに保存" || fail "no file dialog for the PDF"
    press_in "グラフをPDFファイルに保存" Return # the suggested name, beside the track file
    local pdf="$work/home/${1%.*}.pdf"
    wait_for 30 test -s "$pdf" || fail "no PDF file was written"
    cp "$pdf" "$out_dir/page.pdf"
    pdftotext -bbox "$pdf" "$work/page.html"
    expect_word "$work/page.html" "ＱＥＬＶＯ" 30 20
    expect_word "$work/page.html" "注釈：" 130 25
    expect_word "$work/page.html" "北" 127 32
    expect_word "$work/page.html" "東" 195 108
    expect_word "$work/page.html" "測定点数" 202 20
    expect_word "$work/page.html" "サンプリング時間" 202 30
    expect_word "$work/page.html" "原点" 202 40
    expect_word "$work/page.html" "終点" 202 75
    grep -qF ">$1</word>" "$work/page.html" || fail "the file name is not on the page"
    grep -qF ">note</word>" "$work/page.html" || fail "the note is not on the page"
    grep -qF ">2s</word>" "$work/page.html" || fail "the sampling time is not on the page"
}

# --- the logger path: receive from the fake logger, save, plot, print ------------------------
# The fake logger sends the track of sent_track and names its device in $device.
start_sending_logger() {
    [ -x "$fakelogger" ] || fail "the fake logger was not built"
    sent_track
    mkdir -p "$work/home"
    start_logger --track "$work/sent.trk" --pause 0
}

# Presses the receive button, waits for the transfer and saves the track as received.trk.
receive_and_save() {
    start_receive
    save_and_compare
}

logger_path() {
    start_cups
    start_sending_logger
    step "fake logger on $device, given with --port"
    start_in "$work/home" "$qelvo" --port "$device"
    wait_window Form1
    receive_and_save
    expect_seen $GRAPH_DISP "グラフ処理"
    click_twips $GRAPH_DISP
    shot_until "$out_dir/logger-plot-full.png" 30 plot_drawn "$out_dir/logger-plot-full.png" || true
    check_plot "$out_dir/logger-plot-full.png"
    print_page received
    click_twips 10200 11640 975 375 # 終了
    expect_exit "$program_pid"
}

# --- serial port 1 found when the button is pressed --------------------------------------------
# The program starts in a mount namespace of its own where no serial port exists: /dev holds only
# what a program needs, and the lock directory is private too (a lock file names a device, not
# what is bound over it). Only then does the fake logger's device appear there as /dev/ttyUSB0, as
# a USB adapter plugged in after the start would.
default_port() {
    [ "$(id -u)" -eq 0 ] || skip "a private mount namespace for serial port 1 needs root"
    need_tools unshare nsenter
    can_mount_privately || skip "this machine allows no private mount namespace with a file system of its own"
    start_sending_logger
    mkdir -p "$work/home"
    start_in "$work/home" unshare --mount --propagation private sh -c "$(private_devices)
        exec '$qelvo'"
    wait_window Form1
    in_program_namespace sh -c 'ls /dev/ttyUSB0 /dev/ttyACM0 /dev/ttyS0' 2>/dev/null \
        && fail "a serial port exists in the program's namespace before the logger appears"
    step "fake logger on $device, appearing as /dev/ttyUSB0 after the start"
    in_program_namespace sh -c "touch /dev/ttyUSB0 && mount --bind '$device' /dev/ttyUSB0" \
        || fail "could not bind $device over /dev/ttyUSB0"
    receive_and_save
    click_twips 10200 11640 975 375 # 終了
    expect_exit "$program_pid"
}

case "$case_name" in
start-screen) start_screen ;;
start-screen-openbox) start_screen openbox ;;
framed-window) framed_window ;;
file-path) file_path ;;
logger-path) logger_path ;;
default-port) default_port ;;
high-density) high_density ;;
*) fail "unknown case $case_name" ;;
esac
echo "PASS: $case_name"
