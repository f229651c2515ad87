#!/usr/bin/env bash
# The real qelvo binary on Qt's Wayland platform under weston (see with-weston.sh), worked through
# the accessibility bus (a11y.py) and checked on screenshots of the compositor's screen.
#
#   wayland.sh BUILD_DIR SOURCE_DIR CASE [OUTPUT_DIR]
#
# CASE is start-screen or plot. Exit status 77 means skipped (the reason is printed).
# Screenshots are left in OUTPUT_DIR (default: a temporary directory).
set -euo pipefail
source "$(dirname "$0")/common.sh" "$@"
case_name=$3

a11y="$source_dir/tests/e2e/a11y.py"
[ -n "${WAYLAND_DISPLAY:-}" ] || skip "no Wayland display (run under with-weston.sh)"
command -v convert >/dev/null || skip "convert (imagemagick) is not installed"
/usr/bin/python3 -c 'import dbus' 2>/dev/null || skip "/usr/bin/python3 with dbus (python3-dbus) is needed"
need_locale
a11y() { /usr/bin/python3 "$a11y" "$@"; }

# The whole screen as the compositor has composed it (there is no X screen to take).
shot() {
    local dir="$work/shot"
    rm -rf "$dir" && mkdir "$dir"
    (cd "$dir" && weston-screenshooter) || fail "weston-screenshooter took no screenshot"
    mv "$dir"/*.png "$1"
}

# The window's client area on the screen, found on a screenshot of the start screen ($1): the
# window is everything that is not the shell's background, its frame drawn by Qt itself. Sets
# outer_* (the window with its frame) and win_x, win_y, client_width, client_height.
locate_window() {
    read -r outer_width outer_height outer_x outer_y <<<"$(convert "$1" -fuzz 2% -trim \
        -format '%w %h %X %Y' info: | tr -d '+')"
    read -r client_width client_height <<<"$(a11y size Form1)"
    # "開始" (424, 776, 65 x 25 px of the client area) is the one control in the window's lower
    # half: its ink fixes where the client area lies within the frame.
    local top=$((outer_y + outer_height / 2)) inner
    inner=$(convert "$1" -crop "$((outer_width - 16))x$((outer_height / 2 - 8))+$((outer_x + 8))+$top" \
        +repage -fuzz 2% -trim -format '%w %h %X %Y' info: | tr -d '+')
    read -r button_width button_height button_x button_y <<<"$inner"
    win_x=$((outer_x + 8 + button_x - 424))
    win_y=$((top + button_y - 776))
    step "window ${outer_width}x$outer_height at $outer_x,$outer_y; client area ${client_width}x$client_height at $win_x,$win_y"
    [ "$button_width $button_height" = "65 25" ] \
        || fail "the start button's ink is ${button_width}x$button_height px, expected 65x25"
}

start_program() {
    start_in "$work/home" "$qelvo"
    a11y wait Form1 || fail "no window Form1 appeared"
}

# The start screen: the window's outer size, frame included, is 13000 twips square; the title and
# "開始" are its only ink. Leaves the background colour of the window in $background.
start_screen_checks() {
    # The frame comes with the window's first picture, and then the program fits into it.
    size=""
    shot_until "$out_dir/wayland-start-screen-full.png" 30 outer_size_is 867x867 || true
    [ "$size" = "867x867" ] || fail "outer size $size px, expected 867x867 (13000 twips)"
    locate_window "$out_dir/wayland-start-screen-full.png"
    [ "$win_x" -ge "$outer_x" ] && [ "$win_y" -ge "$outer_y" ] \
        && [ $((win_x + client_width)) -le $((outer_x + outer_width)) ] \
        && [ $((win_y + client_height)) -le $((outer_y + outer_height)) ] \
        || fail "the client area does not lie within the window"
    convert "$out_dir/wayland-start-screen-full.png" \
        -crop "${client_width}x$client_height+$win_x+$win_y" +repage "$out_dir/wayland-start-screen.png"
    background=$(pixel "$out_dir/wayland-start-screen-full.png" 300 400)
    [ "$(ink_in "$out_dir/wayland-start-screen-full.png" 704 8 111 29 "$background")" -gt 50 ] \
        || fail "no title at its place"
    local masked="$work/masked.png" others
    convert "$out_dir/wayland-start-screen.png" -fill "#$background" \
        -draw "rectangle 700,4 830,42" -draw "rectangle 422,774 490,802" "$masked"
    others=$(win_x=0 win_y=0 ink_in "$masked" 0 0 "$client_width" "$client_height" "$background")
    [ "$others" -eq 0 ] || fail "$others pixels of other controls on the start screen"
}

# Whether the window, frame and all, on the latest screenshot of the start screen is $1 (in $size).
outer_size_is() {
    size=$(convert "$out_dir/wayland-start-screen-full.png" -fuzz 2% -trim -format '%wx%h' info:)
    [ "$size" = "$1" ]
}

start_screen() {
    mkdir -p "$work/home"
    start_program
    start_screen_checks
    step "process choice"
    a11y press 開始
    a11y wait 処理選択
    shot_until "$out_dir/wayland-process-choice-full.png" 30 \
        process_choice_drawn "$out_dir/wayland-process-choice-full.png" "$background" || true
    [ "$(ink_in "$out_dir/wayland-process-choice-full.png" 112 496 369 81 "$background")" -gt 200 ] \
        || fail "no process-choice panel"
    [ "$(ink_in "$out_dir/wayland-process-choice-full.png" 424 776 65 25 "$background")" -eq 0 ] \
        || fail "the start button is still seen"
    a11y press 終了
    expect_exit
}

# A sample track opened from the open panel and plotted: the red cross crosses the surface's
# centre, the track's first point on it.
plot() {
    mkdir -p "$work/home"
    cp "$source_dir/examples/walk-degrees.trk" "$work/home/"
    start_program
    start_screen_checks
    a11y press 開始
    a11y press 保存データファイルからデータを読み出す
    a11y press 決定 --in 処理選択
    a11y press walk-degrees.trk
    a11y press 決定 --in ファイルからデータの読み出し
    a11y press グラフ処理
    shot_until "$out_dir/wayland-plot-full.png" 30 plot_drawn "$out_dir/wayland-plot-full.png" || true
    convert "$out_dir/wayland-plot-full.png" \
        -crop "${client_width}x$client_height+$win_x+$win_y" +repage "$out_dir/wayland-plot.png"
    check_plot "$out_dir/wayland-plot-full.png"
    a11y press 終了
    expect_exit
}

case "$case_name" in
start-screen) start_screen ;;
plot) plot ;;
*) fail "unknown case $case_name" ;;
esac
echo "PASS: wayland $case_name"
