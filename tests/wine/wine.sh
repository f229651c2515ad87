#!/usr/bin/env bash
# The Windows programs under Wine, as a Windows user meets them, against what the Linux build does
# with the same input:
#
#   wine.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR SOURCE_DIR CASE [OUTPUT_DIR]
#
# Each case runs in a Wine prefix of its own, a copy of the tests' prefix (its files linked, its
# registry copied) in a temporary folder, with a Wine server of its own: its serial ports are
# mapped to the fake logger's pseudo-terminals in its registry, and its server restarted to take
# them, without touching any other test. The window's cases run under with-xvfb.sh.
set -euo pipefail

source "$(dirname "$0")/common.sh" "$@"
case_name=$4

# --- a transfer received by the companion -----------------------------------------------------
# From serial port 1 (COM1, the default) and from the port named with --port, saved byte for byte
# as the Linux companion saves the same transfer.
companion_receive() {
    sent_track
    start_logger --track "$work/sent.trk" --lockstep
    map_ports "COM1=$device"
    step "fake logger on $device as COM1; the companion receives from serial port 1"
    companion receive -o default.trk
    [ "$status" -eq 0 ] || fail "receive from serial port 1 ended with $status: $(cat "$work/err")"
    start_logger --track "$work/sent.trk" --lockstep
    map_ports "COM1=$device"
    companion receive --port COM1 -o named.trk
    [ "$status" -eq 0 ] || fail "receive --port COM1 ended with $status: $(cat "$work/err")"
    start_logger --track "$work/sent.trk" --lockstep
    linux_companion receive --port "$device" -o linux.trk
    [ "$linux_status" -eq 0 ] || fail "the Linux companion's receive ended with $linux_status"
    cmp "$work/home/linux.trk" "$work/home/default.trk" ||
        fail "the Windows companion saved other bytes than the Linux one"
    cmp "$work/home/linux.trk" "$work/home/named.trk" ||
        fail "receive --port COM1 saved other bytes than the Linux companion"
    cmp "$work/sent.trk" "$work/home/default.trk" || fail "the saved track differs from the one sent"
    step "saved byte for byte as the Linux companion saves it ($(wc -c <"$work/home/default.trk") bytes)"
}

# A second port, COM2, where the prefix has no COM1: named with --port it is received from; the
# default, serial port 1, is told to be missing. Wine lets a second program open a COM port, so a
# port that another program holds cannot be had here; what Windows then answers, access denied,
# Wine answers for a COM port mapped to a folder, and the companion takes it for a port in use.
companion_second_port() {
    sent_track
    start_logger --track "$work/sent.trk" --lockstep
    mkdir -p "$work/folder"
    map_ports "COM1=" "COM2=$device" "COM5=$work/folder"
    companion receive --port COM5 -o held.trk
    [ "$status" -eq 1 ] || fail "receive from a port refused ended with $status, expected 1"
    grep -q "シリアルポート COM5 を開けません。ほかのプログラムが使っています。" "$work/err" ||
        fail "access denied to COM5 is not told as a port in use: $(cat "$work/err")"
    step "access denied: $(tail -n1 "$work/err")"
    companion receive -o missing.trk
    [ "$status" -eq 1 ] || fail "receive with no COM1 ended with $status, expected 1"
    grep -q "COM1" "$work/err" || fail "the refusal does not name COM1: $(cat "$work/err")"
    [ ! -e "$work/home/missing.trk" ] || fail "a file was written without a transfer"
    step "no COM1: $(tail -n1 "$work/err")"
    companion receive --port COM2 -o second.trk
    [ "$status" -eq 0 ] || fail "receive --port COM2 ended with $status: $(cat "$work/err")"
    cmp "$work/sent.trk" "$work/home/second.trk" || fail "the track from COM2 differs from the one sent"
}

# A stall and a hang-up in the middle of a transfer end it as on Linux: the same status and the
# same words, the port's name aside, and nothing written. Wine tells the pseudo-terminal's hang-up
# behind a COM port as Windows tells a USB adapter pulled out: the driver's questions fail, which
# the serial line takes as a hang-up.
companion_ends() {
    local end
    for end in stall-after hangup-after; do
        start_logger --generate 30 --mode 1 --lockstep "--$end" 40
        map_ports "COM1=$device"
        companion receive --port COM1 -o "$end.trk"
        start_logger --generate 30 --mode 1 --lockstep "--$end" 40
        linux_companion receive --port "$device" -o "linux-$end.trk"
        step "$end: status $status, $(tail -n2 "$work/err" | head -n1)"
        [ "$status" -eq "$linux_status" ] ||
            fail "$end: the Windows companion ended with $status, the Linux one with $linux_status"
        [ "$status" -ne 0 ] || fail "$end: the transfer was taken as complete"
        [ "$(end_words "$work/err" COM1)" = "$(end_words "$work/linux-err" "$device")" ] ||
            fail "$end: the Windows companion says \"$(end_words "$work/err" COM1)\", the Linux one \"$(end_words "$work/linux-err" "$device")\""
        [ ! -e "$work/home/$end.trk" ] || fail "$end: a broken transfer was saved"
    done
}

# --- saves that fail -----------------------------------------------------------------------------
# A full disk: drive F: of the prefix on a tmpfs of 64 KiB, mounted in the case's own mount
# namespace and filled; the companion's message is the Linux companion's for the same disk, the
# name aside, and nothing is left there. A read-only file is refused as write-protected and kept.
companion_saves() {
    [ "$(id -u)" -eq 0 ] || fail "a small tmpfs in a private mount namespace needs root"
    can_mount_privately || fail "this machine allows no private mount namespace"
    local sample="$source_dir/examples/ride-metres.trk"
    mkdir -p "$work/full"
    mount -t tmpfs -o size=64k qelvo-full "$work/full" || fail "no tmpfs could be mounted"
    dd if=/dev/zero of="$work/full/filler" bs=4096 count=100 2>/dev/null || true
    ln -sfn "$work/full" "$prefix/dosdevices/f:"
    companion convert --to trk "$(winpath "$sample")" 'F:\walk.trk'
    linux_companion convert --to trk "$sample" "$work/full/walk.trk"
    step "full disk: $(cat "$work/err")"
    [ "$status" -eq 1 ] && [ "$linux_status" -eq 1 ] ||
        fail "onto a full disk the companions ended with $status and $linux_status, expected 1"
    [ "$(sed 's|F:\\walk.trk|NAME|' "$work/err")" = "$(sed "s|$work/full/walk.trk|NAME|" "$work/linux-err")" ] ||
        fail "onto a full disk the Windows companion says \"$(cat "$work/err")\", the Linux one \"$(cat "$work/linux-err")\""
    [ "$(ls -A "$work/full")" = filler ] || fail "the failed save left files on the full disk"
    umount "$work/full"

    printf 'kept\r\n' >"$work/home/protected.trk"
    chmod a-w "$work/home/protected.trk"
    companion convert --to trk "$(winpath "$sample")" protected.trk
    [ "$status" -eq 1 ] || fail "the save over a read-only file ended with $status, expected 1"
    grep -q "に保存できません。ファイルが書き込み禁止になっています。" "$work/err" ||
        fail "a read-only file is not told as write-protected: $(cat "$work/err")"
    [ "$(cat "$work/home/protected.trk")" = "$(printf 'kept\r\n')" ] || fail "the read-only file changed"
    [ "$(ls -A "$work/home")" = protected.trk ] || fail "the refused save left files behind"
    step "read-only file: $(cat "$work/err")"

    # A file another program holds open without sharing it: neither read nor replaced, and kept.
    printf 'kept\r\n' >"$work/home/held.trk"
    coproc HOLDER { cd "$work/home" && exec "$run" "$windows_build/tests/wine/holdfile.exe" held.trk; }
    pids+=("$HOLDER_PID")
    local said=""
    read -r -t 20 said <&"${HOLDER[0]}" || true
    # A Windows program's standard output ends its lines with CR LF.
    [ "${said%$'\r'}" = held ] || fail "the holder did not open the file"
    companion info held.trk
    [ "$status" -ne 0 ] || fail "a file held by another program was read"
    grep -q "ほかのプログラムが使用中です" "$work/err" ||
        fail "a held file is not told as used by another program: $(cat "$work/err")"
    step "held file, read: $(cat "$work/err")"
    companion convert --to trk "$(winpath "$sample")" held.trk
    [ "$status" -eq 1 ] || fail "the save over a held file ended with $status, expected 1"
    grep -q "に保存できません。元のファイルはほかのプログラムが使用中です。" "$work/err" ||
        fail "a held file is not told as used by another program: $(cat "$work/err")"
    step "held file, saved over: $(cat "$work/err")"
    exec {HOLDER[1]}>&-
    wait "$HOLDER_PID" || fail "the holder failed"
    [ "$(cat "$work/home/held.trk")" = "$(printf 'kept\r\n')" ] || fail "the held file changed"
    [ "$(ls -A "$work/home" | LC_ALL=C sort | tr '\n' ' ')" = "held.trk protected.trk " ] ||
        fail "the refused saves left files behind: $(ls -A "$work/home")"
}

# --- what a user meets at a console -----------------------------------------------------------
# Through a pipe the companion writes UTF-8, the bytes the Linux companion writes; in a console
# of code page 932 (Japanese Windows) its Japanese shows as it is, and the console keeps its code
# page. The window program, of the window subsystem, answers --help on the stream it is given and
# in the console of the command prompt it is started from.
console() {
    need_tools script
    w "$deploy/qelvo-track.exe" --help >"$work/windows-help" || fail "qelvo-track.exe --help failed"
    "$linux_track" --help >"$work/linux-help"
    cmp "$work/linux-help" "$work/windows-help" ||
        fail "qelvo-track.exe --help through a pipe differs from the Linux companion's"
    w "$deploy/qelvo.exe" --help >"$work/window-help" || fail "qelvo.exe --help failed"
    "$qelvo" --help >"$work/linux-window-help"
    # The first line names the program as started; Qt takes -? for help too on Windows; --port
    # names the system's ports.
    cmp <(sed '1d; /--port/,$d; s/^  -h, --help       /  -?, -h, --help   /' "$work/linux-window-help") \
        <(sed '1d; /--port/,$d' "$work/window-help") ||
        fail "qelvo.exe --help through a pipe differs from the Linux window's"
    grep -q -- '--port <device>  シリアルポート 1（COM1）の代わりに' "$work/window-help" ||
        fail "qelvo.exe --help does not name COM1 for --port"
    w "$deploy/qelvo-track.exe" receive --help >"$work/windows-receive-help"
    grep -q -- '--port 装置     シリアルポート（既定: シリアルポート 1、COM1）' "$work/windows-receive-help" ||
        fail "qelvo-track.exe receive --help does not name COM1 for --port"
    step "through a pipe: the same UTF-8 bytes as the Linux programs"

    local line
    line=$(sed -n 2p "$work/linux-help")
    (cd "$deploy" && script -qec "'$run' cmd /c 'chcp 932 & qelvo-track.exe --help & chcp'" \
        "$work/console" >/dev/null 2>&1 </dev/null) || fail "the console run failed"
    grep -aqF "$line" "$work/console" ||
        fail "the help does not show in Japanese in a console of code page 932"
    [ "$(grep -ac 'Active code page: 932' "$work/console")" -eq 2 ] ||
        fail "the console's code page was not 932 before and after the companion"
    (cd "$deploy" && script -qec "'$run' cmd /c 'start /wait qelvo.exe --help'" \
        "$work/window-console" >/dev/null 2>&1 </dev/null) || fail "the window's console run failed"
    grep -aqF "$(sed -n 2p "$work/linux-window-help")" "$work/window-console" ||
        fail "qelvo.exe --help shows nothing in the console it was started from"
    step "in a console of code page 932: the help in Japanese, the code page kept"
}

# --- the page -------------------------------------------------------------------------------------
# "WORD XMIN YMIN" of each word of a PDF's page as pdftotext reads it, in its reading order.
page_words() {
    pdftotext -bbox "$1" - |
        sed -n 's/.*xMin="\([0-9.]*\)" yMin="\([0-9.]*\)" xMax="[0-9.]*" yMax="[0-9.]*">\(.*\)<\/word>/\3 \1 \2/p'
}
# "NAME TYPE" of each font of a PDF, its subset's prefix left off.
page_fonts() {
    pdffonts "$1" | tail -n +3 | awk '{ sub(/^[A-Z]+\+/, "", $1); print $1, $2, $3 }'
}

# The companion's page of a track as a PDF: the same words as the Linux companion's page, each
# within a Windows font engine's rounding of where the Linux one puts it, in the same fonts.
page() {
    need_tools pdftotext pdffonts
    local sample="$source_dir/examples/ride-metres.trk"
    companion page "$(winpath "$sample")" -o windows.pdf
    [ "$status" -eq 0 ] || fail "qelvo-track.exe page ended with $status: $(cat "$work/err")"
    linux_companion page "$sample" -o linux.pdf
    [ "$linux_status" -eq 0 ] || fail "the Linux page ended with $linux_status"
    local kind
    for kind in windows linux; do
        page_words "$work/home/$kind.pdf" >"$work/$kind.words"
        page_fonts "$work/home/$kind.pdf" >"$work/$kind.fonts"
    done
    [ -s "$work/linux.words" ] || fail "the Linux page has no words"
    diff <(cut -d' ' -f1 "$work/linux.words") <(cut -d' ' -f1 "$work/windows.words") >&2 ||
        fail "the Windows page has other words than the Linux one"
    diff "$work/linux.fonts" "$work/windows.fonts" >&2 ||
        fail "the Windows page is in other fonts than the Linux one"
    # Along a line the Windows font engine rounds advances otherwise; across none.
    paste -d' ' "$work/linux.words" "$work/windows.words" | awk '
        { dx = $2 - $5; dy = $3 - $6; if (dx < 0) dx = -dx; if (dy < 0) dy = -dy
          if (dx > worst_x) worst_x = dx; if (dy > worst_y) worst_y = dy
          if (dx > 1.0 || dy > 0.01) { print "moved: " $0 > "/dev/stderr"; bad = 1 } }
        END { printf "-- words within %.2f pt along and %.2f pt across their lines\n", worst_x, worst_y
              exit bad }' || fail "a word of the Windows page stands elsewhere than on the Linux page"
    step "$(wc -l <"$work/linux.words") words in $(cut -d' ' -f1 "$work/linux.fonts" | tr '\n' ' ')"
}

# A words file with a fourth field: "date1" for the first word of the date line (the line of 年,
# left of 注釈：), "date" for its others, "-" for the rest.
mark_date_line() {
    awk '{ w[NR] = $0 } $1 == "年" { y = $3 } $1 == "注釈：" { note_x = $2 }
        END { first = 0
              for (i = 1; i <= NR; i++) { split(w[i], f, " ")
                  if ((f[3] - y) ^ 2 < 0.25 && f[2] < note_x && (!first || f[2] < first_x)) { first = i; first_x = f[2] } }
              for (i = 1; i <= NR; i++) { split(w[i], f, " ")
                  mark = "-"
                  if (i == first) mark = "date1"
                  else if ((f[3] - y) ^ 2 < 0.25 && f[2] < note_x) mark = "date"
                  print w[i], mark } }' "$1"
}

# The page the Windows window printed through Wine's print system and cups-pdf, against the page
# the Linux window handed to the same queue for the same track and note: the same words, read by
# pdftotext, in the same order and the same face, each where the Linux page puts it.
#
# Wine's PostScript driver keeps the glyphs of the text but not its characters: glyphtext.py names
# them again by the design's font, and checks they are that font's glyphs. Both windows lay the
# page out at the queue's 300 dots per inch, the fonts' sizes in whole dots (15.12 and 10.08 pt),
# but on printable areas of their own: the Linux one, as Qt's CUPS device reports the queue, starts
# 42 dots (10.08 pt) in from the sheet's left and top edges, which its page's transform says; the
# Windows one, as Wine's driver takes it from the queue's PPD, is the whole sheet. Positions are
# compared from each page's printable corner: across a line within 0.5 pt (Wine puts a text's top
# on a whole dot), along it within 2 pt (Windows rounds each advance to whole dots, which adds up
# along the date line, 1.7 pt at its end). The date line shows the minute each page was printed,
# in numbers without leading zeros ("3:0" at three o'clock); where the two pages' differ, only the
# first word of the line is compared.
same_printed_page() {
    need_tools pdftotext pdffonts pdfinfo python3
    local font=/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf
    python3 "$source_dir/tests/wine/glyphtext.py" "$work/windows-printed.pdf" "$font" \
        "$work/windows-named.pdf" || fail "the text of the Windows window's page cannot be read"
    grep -q '^\*ImageableArea A4/A4: "0 0 595 842"' "$QELVO_CUPS_DIR"/etc/ppd/*.ppd ||
        fail "the queue's PPD does not make the whole A4 sheet printable"
    local linux_origin
    linux_origin=$(python3 -c '
import re, sys, zlib
pdf = open(sys.argv[1], "rb").read()
height = float(re.search(rb"/MediaBox \[0 0 [0-9.]+ ([0-9.]+)\]", pdf).group(1))
for m in re.finditer(rb"stream\r?\n", pdf):
    try:
        text = zlib.decompressobj().decompress(pdf[m.end():])
    except zlib.error:
        continue
    cm = re.search(rb"([-0-9.]+) 0 0 ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) cm", text)
    if cm and b"Tj" in text:
        print("%.2f %.2f" % (float(cm.group(3)), height - float(cm.group(4))))
        break
' "$work/linux-page.pdf")
    [ -n "$linux_origin" ] || fail "the Linux page's printable corner cannot be read"
    local kind
    for kind in windows linux; do
        local pdf=$work/linux-page.pdf
        [ "$kind" = linux ] || pdf=$work/windows-named.pdf
        page_words "$pdf" >"$work/$kind.words"
        page_fonts "$pdf" >"$work/$kind.fonts"
        cp "$work/$kind.words" "$out_dir/"
        step "$kind page: $(pdfinfo "$pdf" | sed -n 's/^Page \(size\|rot\): *//p' | tr '\n' ' ')in $(tr '\n' ' ' <"$work/$kind.fonts")"
        mark_date_line "$work/$kind.words" >"$work/$kind.marked"
        local date_line minutes=() t
        date_line=$(awk '$4 != "-" { print $2, $1 }' "$work/$kind.marked" | sort -n | cut -d' ' -f2 | tr -d '\n')
        for t in $(seq $(($(head -n1 "$work/$kind-times") / 60)) $(($(tail -n1 "$work/$kind-times") / 60))); do
            minutes+=("$(date -d "@$((t * 60))" '+%Y年%-m月%-d日%-H:%-M')")
        done
        printf '%s\n' "${minutes[@]}" | grep -qxF "$date_line" ||
            fail "the $kind page is dated \"$date_line\", printed at ${minutes[0]}"
        eval "${kind}_date=\$date_line"
    done
    [ "$(cut -d' ' -f1 "$work/linux.fonts")" = IPAPGothic ] || fail "the Linux page is not in IPAPGothic"
    [ "$(cut -d' ' -f1 "$work/windows.fonts")" = IPAPGothic ] ||
        fail "the Windows page is in other fonts than the Linux one: $(cat "$work/windows.fonts")"
    [ -s "$work/linux.words" ] || fail "the Linux page has no words"
    # Where the pages were printed in other minutes, the date line's words past its first aside.
    local same=""
    [ "$windows_date" != "$linux_date" ] || same=1
    diff <(awk -v same="$same" 'same || $4 != "date" { print $1 }' "$work/linux.marked") \
        <(awk -v same="$same" 'same || $4 != "date" { print $1 }' "$work/windows.marked") >&2 ||
        fail "the Windows window's page has other words than the Linux window's"
    paste -d' ' "$work/linux.marked" "$work/windows.marked" |
        awk -v origin="$linux_origin" -v same="$same" '
        BEGIN { split(origin, o, " ") }
        $4 == "date" && !same { next }
        { x = $2 - o[1]; y = $3 - o[2]
          dx = x - $6; dy = y - $7; if (dx < 0) dx = -dx; if (dy < 0) dy = -dy
          if (dx > worst_x) worst_x = dx; if (dy > worst_y) worst_y = dy
          if (dx > 2.0 || dy > 0.5) { printf "moved: %s at %.2f %.2f on the Linux page, %.2f %.2f on the Windows page\n", $1, x, y, $6, $7 > "/dev/stderr"; bad = 1 } }
        END { printf "-- words within %.2f pt along and %.2f pt across their lines%s\n", worst_x, worst_y,
                  same ? "" : " (of the date line, printed in other minutes, its first word alone)"
              exit bad }' || fail "a word of the Windows window's page stands elsewhere than on the Linux window's"
    step "$(wc -l <"$work/linux.words") words, dated $windows_date and $linux_date, the Linux page's corner at $linux_origin pt"
}

# --- the installer ------------------------------------------------------------------------------
# Installed silently into the case's prefix, the programs run from where it put them, the window
# is on the Start menu and in the installed programs; removed silently, nothing of it is left: no
# file, no shortcut, no registry entry (the uninstaller's copy of itself in the temporary folder
# goes when Windows next starts, as Wine's restart of the prefix shows).
installer() {
    local setup
    setup=$(ls "$windows_build"/qelvo-*-setup.exe 2>/dev/null | head -n1)
    [ -n "$setup" ] || fail "no installer was built"
    local version=${setup##*/qelvo-}
    version=${version%-setup.exe}
    (cd "$prefix" && find . -path ./.update-timestamp -prune -o -print | LC_ALL=C sort) >"$work/before"
    w "$setup" /S || fail "the silent install failed"
    WINEPREFIX=$prefix TMPDIR=$prefix.tmp "$wineserver" -w
    local installed="$prefix/drive_c/Program Files/QELVO"
    (cd "$deploy" && find . -type f | LC_ALL=C sort) >"$work/shipped"
    (cd "$installed" && find . -type f ! -name uninstall.exe | LC_ALL=C sort) >"$work/installed"
    diff "$work/shipped" "$work/installed" >&2 || fail "the installer put other files than deploy/ holds"
    (cd "$deploy" && find . -type f -exec cmp {} "$installed/{}" \;) || fail "an installed file differs"
    [ -f "$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/ＱＥＬＶＯ.lnk" ] ||
        fail "no Start menu entry"
    local key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\QELVO'
    w reg query "$key" >"$work/key" 2>&1 || fail "no entry in the installed programs"
    grep -q "DisplayVersion *REG_SZ *$version" "$work/key" || fail "the entry has no DisplayVersion $version"
    grep -q 'UninstallString *REG_SZ *"C:\\Program Files\\QELVO\\uninstall.exe"' "$work/key" ||
        fail "the entry has no UninstallString"
    # reg shows the entry's Japanese in the console's code page: the registry file has it exactly.
    grep -A12 'Uninstall\\\\QELVO\]' "$prefix/system.reg" >"$work/key.reg"
    grep -q '"DisplayName"="\\xff31\\xff25\\xff2c\\xff36\\xff2f"' "$work/key.reg" ||
        fail "the entry's DisplayName is not ＱＥＬＶＯ"
    grep -q '"Publisher"="\\xff31\\xff25\\xff2c\\xff36\\xff2f developers"' "$work/key.reg" ||
        fail "the entry's Publisher is not the project's"
    [ "$(w 'C:\Program Files\QELVO\qelvo-track.exe' --version)" = "qelvo-track $version" ] ||
        fail "the installed companion does not tell its version"
    [ "$(w 'C:\Program Files\QELVO\qelvo.exe' --version)" = "qelvo $version" ] ||
        fail "the installed window program does not tell its version"
    step "installed $version: $(wc -l <"$work/installed") files, the Start menu entry and the uninstall entry"

    w 'C:\Program Files\QELVO\uninstall.exe' /S || fail "the silent uninstall failed"
    WINEPREFIX=$prefix TMPDIR=$prefix.tmp "$wineserver" -w
    w wineboot -r >/dev/null 2>&1 || fail "the prefix did not restart"
    WINEPREFIX=$prefix TMPDIR=$prefix.tmp "$wineserver" -w
    (cd "$prefix" && find . -path ./.update-timestamp -prune -o -print | LC_ALL=C sort | grep -vx './wineserver') \
        >"$work/after"
    diff "$work/before" "$work/after" >&2 || fail "the uninstall left files behind"
    if grep -il 'qelvo\|\\xff31\\xff25\\xff2c\\xff36\\xff2f' "$prefix"/*.reg >&2; then
        fail "the uninstall left registry entries behind"
    fi
    step "removed: no file, shortcut or registry entry left"
}

# The start screen, bare and framed by openbox: the caption Form1 alone, the design's size, and
# its Japanese captions in IPAPGothic: the title and the start button's caption take the width
# they take in the Linux window, drawn in the same face (another face of the machine, which Wine
# could fall back to, sets them wider or narrower).
window_start() {
    local manager=${1:-}
    need_x_display
    need_tools xdotool xwininfo xprop import convert
    [ -z "$manager" ] || start_openbox || fail "openbox did not take the screen"
    local kind
    for kind in linux windows; do
        if [ "$kind" = linux ]; then
            QT_QPA_PLATFORM=xcb start_in "$work/home" "$linux_qelvo"
        else
            start_in "$work/home" "$qelvo"
        fi
        if [ "$kind" = linux ]; then
            wait_program_window
        else
            wine_window
        fi
        expect_seen $START "$kind: 開始"
        local names
        names=$(xprop -id "$window" WM_NAME _NET_WM_NAME)
        [ "$names" = "$(printf 'WM_NAME(STRING) = "Form1"\n_NET_WM_NAME(UTF8_STRING) = "Form1"')" ] ||
            fail "$kind: the caption is not Form1 alone: $names"
        local size
        size=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
        step "$kind window at $win_x,$win_y, client area $size"
        shot "$out_dir/$kind-start-full.png"
        # The design's 13000 twips are the outer size with the frame: on Linux the client area
        # on bare X, which draws no frame; under Wine the client area inside the frame that Windows
        # counts for the caption, drawn or not.
        if [ "$kind" = linux ] && [ -z "$manager" ]; then
            [ "$size" = 867x867 ] || fail "$kind: the window is $size, expected 867x867 (13000 twips)"
        elif [ "${size%x*}" -gt 867 ] || [ "${size#*x}" -ge 867 ] || [ "${size#*x}" -lt 800 ]; then
            fail "$kind: the client area is $size, expected 867 wide or less and less high in a frame"
        fi
        eval "${kind}_size=$size"
        convert "$out_dir/$kind-start-full.png" -crop "$size+$win_x+$win_y" +repage \
            "$out_dir/$kind-start.png"
        kill "$program_pid"
        wait "$program_pid" 2>/dev/null || true
        wait_for 10 sh -c "! xwininfo -id $window" || fail "$kind: the window stayed after its program ended"
    done
    # The ink of a caption, as the width and height of what is drawn in its place.
    local place what linux_ink windows_ink
    for place in "title 600x45+620+0" "start 57x17+428+780"; do
        what=${place%% *}
        linux_ink=$(caption_ink "$out_dir/linux-start.png" "${place#* }")
        windows_ink=$(caption_ink "$out_dir/windows-start.png" "${place#* }")
        step "$what: ink ${windows_ink} under Wine, ${linux_ink} on Linux"
        [ -n "$windows_ink" ] && [ "${windows_ink%% *}" -gt 10 ] || fail "no $what on the Windows window"
        near "$linux_ink" "$windows_ink" 2 || fail "the $what is not set in the Linux window's face"
    done
}

# "WIDTH HEIGHT" of what is drawn darker than a light grey in a region of a picture (inside a
# button, its caption alone).
caption_ink() {
    convert "$1" -crop "$2" +repage -colorspace gray -threshold 70% -negate -trim \
        -format '%w %h' info: 2>/dev/null
}

# Whether two "W H" sizes differ by at most $3 pixels each way.
near() {
    local a=($1) b=($2)
    [ $((a[0] - b[0])) -le "$3" ] && [ $((b[0] - a[0])) -le "$3" ] &&
        [ $((a[1] - b[1])) -le "$3" ] && [ $((b[1] - a[1])) -le "$3" ]
}

# The logger's path through the window, by mouse: serial port 1 is the prefix's COM1, the track
# received is saved byte for byte as sent, and the plot of it is drawn; with print set, the page
# is printed on the default printer, which Wine takes from CUPS (the tests' cups-pdf queue), and
# arrives there with ink on it.
window_receive() {
    need_x_display
    need_tools xdotool xwininfo import convert
    [ "${1:-}" != openbox ] || start_openbox || fail "openbox did not take the screen"
    sent_track
    start_logger --track "$work/sent.trk" --lockstep
    map_ports "COM1=$device"
    step "fake logger on $device as COM1, serial port 1"
    start_in "$work/home" "$qelvo"
    wine_window
    start_receive
    wait_for 60 sh -c "! kill -0 $logger_pid" || fail "the transfer did not end"
    # The receive dialog goes once the window has taken the last group, on its next tick.
    wait_for 20 sh -c "! xdotool search --onlyvisible --name '^ＱＥＬＶＯ\$'" ||
        fail "the receive dialog stayed after the transfer"
    save_and_compare
    step "received and saved as sent"
    click_twips 7680 2760 975 615 # グラフ処理
    shot_until "$out_dir/plot-full.png" 30 plot_drawn "$out_dir/plot-full.png" || true
    check_plot "$out_dir/plot-full.png"
    if [ -n "${print:-}" ]; then
        step "printing to the cups-pdf queue through Windows' print system"
        print_with_note windows
    fi
    click_twips 10200 11640 975 375 # 終了
    expect_exit "$program_pid"
}

# Types the note $print_note, prints on the default printer and waits for the page in cups-pdf's
# output, which it checks to have ink and moves to $work/$1-printed.pdf; the times of the print's
# start and of the page's arrival are kept in $work/$1-times, the minutes that the date line of
# the page may show.
print_with_note() {
    click_twips 3720 120 5295 375 # the note
    xdotool type --delay 20 "$print_note"
    date +%s >"$work/$1-times"
    click_twips 11400 11640 1215 375 # グラフ印刷
    wait_for 90 sh -c "ls $QELVO_CUPS_PDF_OUT/*.pdf" || fail "$1: no page arrived in cups-pdf's output"
    local page
    page=$(ls -1 "$QELVO_CUPS_PDF_OUT"/*.pdf | head -n1)
    rm -f "$work"/printed*.png
    wait_for 20 sh -c "pdftoppm -r 30 -png '$page' '$work/printed' 2>/dev/null && ls '$work'/printed*.png" ||
        fail "$1: the printed page $page cannot be read"
    date +%s >>"$work/$1-times"
    local ink
    ink=$(convert "$work"/printed*.png -colorspace gray -threshold 50% -negate -format "%[fx:int(w*h*mean)]" info: | head -n1)
    [ "$ink" -gt 100 ] || fail "$1: the printed page is blank"
    mv "$page" "$work/$1-printed.pdf"
    cp "$work/$1-printed.pdf" "$out_dir/$1-printed.pdf"
}

# The same track received and printed with the same note from the Linux window, on the same
# queue: its page arrives with ink too, and the page it handed to the queue, which the queue keeps
# in its spool, is in $work/linux-page.pdf.
linux_window_print() {
    mv "$work/home/received.trk" "$work/windows-received.trk"
    start_logger --track "$work/sent.trk" --lockstep
    step "the Linux window receives from the fake logger on $device and prints"
    QT_QPA_PLATFORM=xcb start_in "$work/home" "$linux_qelvo" --port "$device"
    wait_program_window
    start_receive
    save_and_compare
    cmp "$work/windows-received.trk" "$work/home/received.trk" ||
        fail "the Linux window saved another track than the Windows window"
    expect_seen $GRAPH_DISP "グラフ処理"
    click_twips $GRAPH_DISP
    shot_until "$work/linux-plot.png" 30 plot_drawn "$work/linux-plot.png" || true
    check_plot "$work/linux-plot.png"
    print_with_note linux
    click_twips 10200 11640 975 375 # 終了
    expect_exit "$program_pid"
    # The queue's two jobs: the Windows window's, as PostScript from Wine's driver, and the Linux
    # window's PDF.
    local jobs=("$QELVO_CUPS_DIR"/spool/d*-001)
    [ "${#jobs[@]}" -eq 2 ] || fail "the queue has ${#jobs[@]} jobs, expected the two windows' pages"
    [ "$(head -c 2 "${jobs[0]}")" = "%!" ] || fail "the Windows window's job is no PostScript"
    [ "$(head -c 5 "${jobs[1]}")" = "%PDF-" ] || fail "the Linux window's job is no PDF"
    cp "${jobs[1]}" "$work/linux-page.pdf"
    cp "${jobs[1]}" "$out_dir/linux-page.pdf"
}

# The path to a plot by keys alone, bare and framed by openbox, as tests/e2e/keys.sh takes it on
# Linux: Return on 開始, which has the keyboard once the window has it; the second process chosen
# by Space and Return on 決定; in the open panel the folder below entered by End and Return
# in Dir2 and its file chosen by Space and opened by Return in File2; Return on グラフ処理 draws
# the plot, and Return in the width field draws it again at the width typed.
window_keys() {
    local manager=${1:-}
    need_x_display
    need_tools xdotool xwininfo import convert compare
    [ -z "$manager" ] || start_openbox || fail "openbox did not take the screen"
    mkdir -p "$work/keys/sub"
    cp "$source_dir/examples/walk-degrees.trk" "$work/keys/sub/"
    start_in "$work/keys" "$qelvo"
    wine_window
    expect_seen $START "開始"
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    wait_for 30 has_focus "$window" || fail "the window did not get the keyboard"
    key Return
    expect_seen $FRAME2 "the process choice after Return on 開始"
    expect_gone $START "開始 after Return on it"
    # Shift+Tab from 決定 goes back to the second choice, which Space chooses; Tab goes on to 決定.
    key shift+Tab space Tab Return
    expect_seen $FRAME3 "the open panel after choosing the file by keys"
    step "the open panel by keys"
    wait_for 20 no_name_in_file2 || fail "File2 lists a file before the folder below is entered"
    # The keyboard is in File2; Dir2 comes next. Its last row is the one folder below.
    key Tab End Return
    wait_for 20 name_in_file2 || fail "File2 lists no file after End and Return in Dir2"
    # Back in File2 its first file is the current row, drawn with the focus but not chosen (as
    # a list that gets the keyboard shows it on Linux too): Space chooses it, Return opens it.
    key shift+Tab space Return
    expect_seen $GRAPH_DISP "グラフ処理 after Return on the file"
    expect_gone $FRAME3 "the open panel after Return on the file"
    step "the file opened by keys"
    key Return
    local surface="693x693+$((win_x + 43))+$((win_y + 43))"
    shot_until "$work/whole.png" 20 plot_drawn "$work/whole.png" || fail "no plot after Return on グラフ処理"
    check_plot "$work/whole.png"
    cp "$work/whole.png" "$out_dir/plot.png"
    convert "$work/whole.png" -crop "$surface" +repage "$work/before.png"
    # From the box that has the keyboard on the plot screen back to the width field: グラフ印刷,
    # 取消 and 決定 of the settings come before it.
    key shift+Tab shift+Tab shift+Tab shift+Tab ctrl+a
    xdotool type --delay 30 "50"
    key Return
    changed=""
    shot_until "$work/after-full.png" 20 plot_changed "$surface" || true
    step "pixels of the plot changed by Return in the width field: $changed"
    [ "${changed%% *}" -gt 100 ] 2>/dev/null || fail "Return in the width field did not redraw the plot"
    # What was typed went into the width field, where .0072° stood.
    local field="$(px 1095)x$(px 270)+$((win_x + $(px $((1080 + 840)))))+$((win_y + $(px $((11160 + 720)))))"
    convert "$work/whole.png" -crop "$field" +repage "$work/width-before.png"
    convert "$work/after-full.png" -crop "$field" +repage "$work/width-after.png"
    local typed
    typed=$(compare -metric AE "$work/width-before.png" "$work/width-after.png" null: 2>&1 || true)
    step "pixels of the width field changed by the keys: $typed"
    [ "${typed%% *}" -gt 20 ] 2>/dev/null || fail "the keys typed did not go into the width field"
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null || true
}

# The first row of File2 (inside its frame, away from its border): a name there is ink on the
# list's white.
FILE2_ROW="$((5400 + 1800 + 60)) $((3720 + 720 + 15)) 1665 225"
name_in_file2() { seen $FILE2_ROW FFFFFF; }
no_name_in_file2() { ! name_in_file2; }

# Whether the plot on after-full.png differs from before.png by more than 100 pixels (in
# $changed).
plot_changed() {
    convert "$work/after-full.png" -crop "$1" +repage "$work/after.png"
    changed=$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 || true)
    [ "${changed%% *}" -gt 100 ] 2>/dev/null
}

# Where the prefix's COM1 leads nowhere, the receive button says so and offers the ports there are
# (Wine still lists a COM1 whose mapping was taken away, and names /dev/ttyS0 COM3): the logger's
# COM2 is chosen with the mouse, and 受信 receives from it.
window_port_choice() {
    need_x_display
    need_tools xdotool xwininfo import convert
    sent_track
    start_logger --track "$work/sent.trk" --lockstep
    map_ports "COM1=" "COM2=$device"
    start_in "$work/home" "$qelvo"
    wine_window
    start_receive
    wait_for 10 xdotool search --onlyvisible --name '^ＱＥＬＶＯ$' || fail "no box of ports came"
    sleep 1
    shot "$out_dir/port-choice.png"
    # The box's second line, then its button 受信, in the window's pixels.
    xdotool mousemove --sync $((win_x + 179)) $((win_y + 333)) click 1
    sleep 0.3
    xdotool mousemove --sync $((win_x + 572)) $((win_y + 540)) click 1
    wait_for 60 sh -c "! kill -0 $logger_pid" || fail "the transfer from COM2 did not end"
    wait_for 20 sh -c "! xdotool search --onlyvisible --name '^ＱＥＬＶＯ\$'" ||
        fail "the receive dialog stayed after the transfer"
    save_and_compare
    step "received from COM2, chosen in the box of ports, and saved as sent"
}

# Started with no console and no standard streams, as from the Start menu, qelvo.exe answers its
# version, a wrong option and an argument too many in the program's message box, titled ＱＥＬＶＯ,
# and ends with the status the Linux program ends with once the box is closed by Return. The box
# says what the Linux program writes, in the design's face: each line of its text is drawn as wide
# and with as much ink as the same line set in IPAPGothic at the window's 9 pt (12 pixels), within
# what the two font engines' rounding leaves (a face without Japanese shows its characters as
# empty boxes of other widths).
window_message_boxes() {
    need_x_display
    need_tools xdotool import convert
    local font=/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf
    [ -f "$font" ] || fail "the design's font $font is missing"
    local given n=0
    for given in "--version" "--nope" "a b"; do
        n=$((n + 1))
        local expected_status=0
        "$linux_qelvo" $given >"$work/said-$n" 2>&1 || expected_status=$?
        # shellcheck disable=SC2086 # the arguments are words
        coproc BOXED { cd "$deploy" && exec env -u QT_QPA_PLATFORM "$run" "$windows_build/tests/wine/detached.exe" qelvo.exe $given; }
        local boxed=$BOXED_PID
        pids+=("$boxed")
        wait_for 20 xdotool search --onlyvisible --name '^ＱＥＬＶＯ$' || fail "$given: no message box came"
        shot_until "$out_dir/box-$n.png" 20 box_drawn "$out_dir/box-$n.png" "$work/said-$n" || true
        kill -0 "$boxed" 2>/dev/null || fail "$given: the program ended without waiting for its message box"
        box_lines "$out_dir/box-$n.png" >"$work/box-lines-$n" || fail "$given: no message box on the screen"
        local line k=0 drawn set
        while IFS= read -r line; do
            k=$((k + 1))
            drawn=$(sed -n "${k}p" "$work/box-lines-$n")
            [ -n "$drawn" ] || fail "$given: the box shows $(wc -l <"$work/box-lines-$n") lines, the text has more: $(cat "$work/said-$n")"
            convert -background white -fill black -font "$font" -pointsize 12 -density 72 \
                label:"$line" "$work/set.png"
            set=$(text_lines "$work/set.png")
            step "$given, line $k \"$line\": drawn ${drawn#* } (top, height, width, ink), set in IPAPGothic ${set#* }"
            same_ink "$drawn" "$set" || fail "$given: line $k is not drawn in the design's face"
        done <"$work/said-$n"
        [ "$(wc -l <"$work/box-lines-$n")" -eq "$k" ] || fail "$given: the box shows other lines than the text"
        local box
        box=$(xdotool search --onlyvisible --name '^ＱＥＬＶＯ$' | head -n1)
        xdotool windowfocus --sync "$box" 2>/dev/null || true
        xdotool key --window "$box" Return
        wait_for 10 sh -c "! kill -0 $boxed" || fail "$given: Return did not close the message box"
        local status=0
        wait "$boxed" || status=$?
        [ "$status" -eq "$expected_status" ] ||
            fail "$given: qelvo.exe ended with $status, the Linux program with $expected_status"
    done
}

# Whether the message box on the picture $1 shows as many lines of text as the file $2 holds.
box_drawn() {
    [ "$(box_lines "$1" | wc -l)" -eq "$(wc -l <"$2")" ]
}

# The lines of text on a message box, the one window on the bare screen: "TOP HEIGHT WIDTH INK" of
# each (text_lines) in the box's white text area above the bar of its button.
box_lines() {
    local area=$work/text-area.png rows
    convert "$1" -trim +repage "$work/trimmed.png" 2>/dev/null || return 1
    rows=$(convert "$work/trimmed.png" -crop 1x+2+0 +repage -depth 8 txt:- |
        awk 'NR > 1 { if ($3 != "#FFFFFF") exit; n++ } END { print n + 0 }')
    [ "$rows" -gt 0 ] || return 1
    convert "$work/trimmed.png" -crop "x$rows+0+0" +repage "$area"
    text_lines "$area"
}

# The lines of dark text on a light picture: "TOP HEIGHT WIDTH INK" of each, the rows from the
# picture's top, the width from the line's first ink to its last and the ink as the count of its
# dark pixels.
text_lines() {
    local picture=$1 top height
    convert "$picture" -colorspace gray -threshold 60% -negate -scale 1x! -depth 8 txt:- |
        awk -F'[,:() ]+' 'NR > 1 { print $2, ($3 > 0) }' |
        awk '$2 && !in_line { in_line = 1; top = $1 } !$2 && in_line { in_line = 0; print top, $1 - top }
             END { if (in_line) print top, NR - 1 - top }' |
        while read -r top height; do
            echo "$top $height $(convert "$picture" -crop "x$height+0+$top" +repage -colorspace gray \
                -threshold 60% -negate -trim -format %w info:) $(convert "$picture" \
                -crop "x$height+0+$top" +repage -colorspace gray -threshold 60% \
                -format '%[fx:int(w*h*(1-mean)+0.5)]' info:)"
        done
}

# Whether two lines "TOP HEIGHT WIDTH INK" are set alike: heights within 2 pixels, widths within 2
# pixels and 2 %, ink within 12 %.
same_ink() {
    local a=($1) b=($2)
    awk -v h1="${a[1]}" -v h2="${b[1]}" -v w1="${a[2]}" -v w2="${b[2]}" -v i1="${a[3]}" -v i2="${b[3]}" '
        function abs(x) { return x < 0 ? -x : x }
        BEGIN { exit !(abs(h1 - h2) <= 2 && abs(w1 - w2) <= 2 + 0.02 * w2 && abs(i1 - i2) <= 0.12 * i2) }'
}

case "$case_name" in
window-message-boxes) window_message_boxes ;;
window-keys) window_keys ;;
window-keys-openbox) window_keys openbox ;;
window-port-choice) window_port_choice ;;
window-receive) window_receive ;;
window-print)
    print_note="wine page 24"
    [ "$(id -u)" -eq 0 ] || fail "the tests' CUPS queue needs root"
    cups_env=$("$source_dir/tools/cups-pdf-queue.sh" start) || fail "the tests' CUPS queue did not start"
    eval "$cups_env"
    stop_cups() { "$source_dir/tools/cups-pdf-queue.sh" stop "$QELVO_CUPS_DIR"; }
    on_exit+=(stop_cups)
    print=1 window_receive
    linux_window_print
    same_printed_page
    ;;
window-receive-openbox) window_receive openbox ;;
window-start) window_start ;;
window-start-openbox) window_start openbox ;;
companion-receive) companion_receive ;;
companion-saves) companion_saves ;;
companion-second-port) companion_second_port ;;
companion-ends) companion_ends ;;
console) qelvo=$linux_qelvo console ;;
page) page ;;
installer) installer ;;
*) fail "unknown case $case_name" ;;
esac
echo "PASS: $case_name"
