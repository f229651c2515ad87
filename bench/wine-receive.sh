#!/usr/bin/env bash
# What receiving costs the Windows programs under Wine, measured as transferbench measures it on
# Linux: the fake logger sends a track with no pause between groups to COM1 of a Wine prefix of
# the run's own (mapped to the logger's pseudo-terminal), and each receiver takes it in turn, in
# every round:
#
#   tick          the anchor: bench/comtickreader.exe, a bare reader of COM1 on the programs'
#                 50 ms tick (ClearCommError for what waits, ReadFile that returns at once)
#   label         the window's anchor: bench/labelwindow.exe, a bare Qt window that reads nothing
#                 and shows a count in a QLabel four times a second on a 50 ms timer, up as long
#                 as the others' transfer takes: what any Qt window showing a count costs under
#                 Wine
#   label-still   the anchor of waiting: the same window with its 50 ms timer running and the
#                 count never changed, what any Qt window woken on the tick costs under Wine
#   companion     qelvo-track.exe receive, as built (the serial line's own Win32 half)
#   window        qelvo.exe, driven by mouse to its receive button, its receive dialog up
#   waiting       qelvo.exe with its receive dialog up as long as the others' transfer takes,
#                 the logger silent: the window's cost while it waits on the tick for nothing
#   companion-qt  the same companion built with QELVO_QT_SERIAL_PORT=ON (the Qt serial port
#   window-qt     module's path), and the window so built; built here into
#                 build-windows/qt-serial-port the first time
#
#   bench/wine-receive.sh [--points N] [--rounds N] [--paths LIST]
#
# (defaults 1000 points, 5 rounds, every path). The programs are those of ./build.sh test (build/
# for the fake logger, build-windows/ for the Windows programs and the anchor; QELVO_BUILD_DIR and
# QELVO_WINDOWS_BUILD_DIR name others). The window's paths need an X display: without one the
# script runs itself under tests/e2e/with-xvfb.sh.
#
# The cost is CPU time from the logger's first write to its last (for waiting, over as long a span
# from when the logger saw COM1 opened), as Linux counts it for the process that Wine runs the
# Windows program in (every thread, utime and stime, read in nanoseconds through the process's CPU
# clock every 20 ms), and for the prefix's Wine server, which does part of the work of Windows'
# kernel for that process (waits, asynchronous reads): each printed apart, as a share of a core and
# as a ratio to the anchor's in the same round, and then as medians over the rounds. Under Wine, Windows' serial driver is Wine's emulation over a
# pseudo-terminal: the figures compare the receivers with each other on this machine, not with
# what a Windows PC would spend on a real port.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
linux_build=${QELVO_BUILD_DIR:-$here/build}
windows_build=${QELVO_WINDOWS_BUILD_DIR:-$here/build-windows}
qt_build=$windows_build/qt-serial-port

points=1000
rounds=5
paths=tick,label,label-still,companion,window,waiting,companion-qt,window-qt
arguments=("$@")
while [ $# -gt 0 ]; do
    case $1 in
    --points) points=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --paths) paths=$2; shift 2 ;;
    *)
        echo "usage: bench/wine-receive.sh [--points N] [--rounds N] [--paths tick,label,label-still,companion,window,waiting,companion-qt,window-qt]" >&2
        exit 2
        ;;
    esac
done
IFS=, read -r -a chosen <<<"$paths"
case ",$paths," in
*,label,* | *,label-still,* | *,window,* | *,waiting,* | *,window-qt,*)
    if [ -z "${DISPLAY:-}" ]; then
        exec "$here/tests/e2e/with-xvfb.sh" "$0" "${arguments[@]}"
    fi
    ;;
esac
for tool in "$linux_build/tools/fakelogger" "$windows_build/deploy/qelvo.exe" \
    "$windows_build/bench/comtickreader.exe" "$windows_build/bench/labelwindow.exe" \
    "$windows_build/wine/run.sh"; do
    [ -e "$tool" ] || { echo "wine-receive.sh: $tool is missing: run ./build.sh test first" >&2; exit 1; }
done

# The programs through the Qt serial port module, built beside the Windows tree.
case ",$paths," in
*,companion-qt,* | *,window-qt,*)
    echo "building the programs through the Qt serial port module in $qt_build"
    (
        # The libraries the Windows tree was built against, and the options it was built with.
        source "$here/cmake/windows/dependencies.sh"
        windows_prefix=$(cat "$windows_build/libraries")
        cmake -S "$here" -B "$qt_build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$windows_toolchain" \
            -DCMAKE_PREFIX_PATH="$windows_prefix" "${windows_host_qt[@]}" \
            -DCMAKE_BUILD_TYPE=Release -DQELVO_QT_SERIAL_PORT=ON >"$qt_build.configure.log" ||
            { cat "$qt_build.configure.log" >&2; exit 1; }
        cmake --build "$qt_build" --target qelvo qelvo-track >"$qt_build.build.log" ||
            { tail -n 40 "$qt_build.build.log" >&2; exit 1; }
    )
    ;;
esac

source "$here/tests/wine/common.sh" "$windows_build" "$linux_build" "$here" bench
case_name=bench
need_tools python3 xdotool xwininfo import convert

# The programs of each kind: those shipped, and those through the Qt module, in a copy of the
# shipped folder with its DLLs, plugins, font and qt.conf.
if [ -d "$qt_build" ]; then
    cp -al "$deploy" "$work/deploy-qt"
    rm -f "$work/deploy-qt/qelvo.exe" "$work/deploy-qt/qelvo-track.exe"
    cp "$qt_build/app/qelvo.exe" "$qt_build/cli/qelvo-track.exe" "$work/deploy-qt/"
fi
window_of() {
    local folder=$1 script=$work/qelvo-$2
    cat >"$script" <<SCRIPT
#!/bin/sh
unset QT_QPA_PLATFORM
exec '$run' '$folder/${3:-qelvo}.exe' "\$@"
SCRIPT
    chmod +x "$script"
    echo "$script"
}
window_own=$(window_of "$deploy" own)
# The bare window beside the shipped programs, with their DLLs, plugins and qt.conf.
cp -al "$deploy" "$work/deploy-label"
cp "$windows_build/bench/labelwindow.exe" "$work/deploy-label/"
label_window=$(window_of "$work/deploy-label" label labelwindow)

window_qt=$(window_of "$work/deploy-qt" qt)

# COM1 leads to a link of the run's own, which each receive points at the logger's device, so that
# one Wine server, mapped once, serves the whole run.
ln -sfn /dev/null "$work/com1"
map_ports "COM1=$work/com1"
stop_wine
mkdir -p "$prefix.tmp"
WINEPREFIX=$prefix TMPDIR=$prefix.tmp "$wineserver" -p >"$work/wineserver.log" 2>&1 </dev/null
w cmd /c exit >/dev/null 2>&1 </dev/null
server_pid=""
for pid in $(pgrep -f wineserver); do
    case $(readlink "/proc/$pid/cwd" 2>/dev/null) in "$prefix.tmp/"*) server_pid=$pid ;; esac
done
[ -n "$server_pid" ] || fail "the prefix's Wine server was not found"

# Every 20 ms: the monotonic time (the fake logger's clock) and the CPU time of each process
# given, in seconds, until one of them has ended or the sampler is stopped.
cat >"$work/sampler.py" <<'PYTHON'
import signal, sys, time
pids = [int(p) for p in sys.argv[1:]]
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
while True:
    now = time.clock_gettime(time.CLOCK_MONOTONIC)
    try:
        cpu = [time.clock_gettime(((~pid) << 3) | 2) for pid in pids]
    except OSError:
        break
    print("%.6f %s" % (now, " ".join("%.6f" % c for c in cpu)), flush=True)
    time.sleep(0.02)
PYTHON
start_sampler() {
    python3 "$work/sampler.py" "$1" "$server_pid" >"$work/samples" &
    sampler_pid=$!
    pids+=("$sampler_pid")
}
stop_sampler() {
    kill "$sampler_pid" 2>/dev/null || true
    wait "$sampler_pid" 2>/dev/null || true
}

bytes=$((7 + 30 * points))
start_sender() {
    coproc LOGGER { exec "$fakelogger" --generate "$points" --pause 0 2>"$work/logger.err"; }
    logger_pid=$LOGGER_PID
    pids+=("$logger_pid")
    read -r device <&"${LOGGER[0]}" || fail "the fake logger named no device"
    ln -sfn "$device" "$work/com1"
}
wait_sender() {
    wait_for $((points * 30 / 1920 + 60)) sh -c "! kill -0 $logger_pid" || fail "the transfer did not end"
    wait "$logger_pid" 2>/dev/null || true
}

# Sets cost to "SPAN PROCESS SERVER" (seconds) from the samples over the logger's span of writes
# (or from $1 to $2 on its clock), or fails with what went wrong.
take_cost() {
    local first=${1:-} last=${2:-}
    [ -n "$first" ] ||
        read -r first last <<<"$(sed -n 's/.*書き込み \([0-9.]*\) s、[^0-9]*\([0-9.]*\) s）.*/\1 \2/p' "$work/logger.err")"
    [ -n "$last" ] || fail "the fake logger reported no times: $(cat "$work/logger.err")"
    cost=$(awk -v first="$first" -v last="$last" '
        $1 >= first && !started { started = 1; t0 = $1; p0 = $2; s0 = $3 }
        $1 <= last { t1 = $1; p1 = $2; s1 = $3 }
        END { if (!started || t1 - t0 < 1) exit 1; printf "%.4f %.6f %.6f", t1 - t0, p1 - p0, s1 - s0 }
    ' "$work/samples") || fail "the samples do not cover the logger's writes ($first-$last)"
}

receive_tick() {
    start_sender
    coproc READER { exec "$run" "$windows_build/bench/comtickreader.exe" COM1 "$bytes"; }
    local reader=$READER_PID said=""
    pids+=("$reader")
    read -r -t 60 said <&"${READER[0]}" || true
    [ "${said%$'\r'}" = open ] || fail "the tick reader did not open COM1"
    start_sampler "$reader"
    read -r -t $((points * 30 / 1920 + 60)) said <&"${READER[0]}" || true
    stop_sampler
    eval "exec ${READER[1]}>&-"
    wait "$reader" 2>/dev/null || true
    wait_sender
    said=${said%$'\r'}
    [ "${said#done }" != "$said" ] || fail "the tick reader did not finish"
    read -r _ got _ <<<"$said"
    intact=$([ "$got" -eq "$bytes" ] && echo yes || echo "no: $got of $bytes bytes")
    take_cost
}

receive_companion() {
    local folder=$1 status=0
    start_sender
    (cd "$work/home" && exec "$run" "$folder/qelvo-track.exe" receive --port COM1 -o received.trk) \
        2>"$work/companion.err" &
    local companion=$!
    pids+=("$companion")
    start_sampler "$companion"
    wait "$companion" || status=$?
    stop_sampler
    wait_sender
    intact=yes
    grep -q "受信完了: $points 点" "$work/companion.err" && [ "$status" -eq 0 ] ||
        intact="no: status $status, $(tail -n1 "$work/companion.err")"
    rm -f "$work/home/received.trk"
    take_cost
}

receive_window() {
    local program=$1
    start_in "$work/home" "$program"
    wine_window
    to_receive_button
    start_sender
    start_sampler "$program_pid"
    click_twips $RECEIVE_BUTTON
    wait_sender
    # The receive dialog goes once the window has taken the last group, on its next tick.
    wait_for 20 sh -c "! xdotool search --onlyvisible --name '^ＱＥＬＶＯ\$'" ||
        fail "the receive dialog stayed after the transfer"
    stop_sampler
    intact=yes
    wait_for 20 seen $FRAME1 || intact="no: no save panel after the transfer"
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    take_cost
}

# The window with its receive dialog up for as long as a transfer of the others takes, the logger
# silent: what the window costs under Wine while it waits on the tick, with nothing to read or to
# show. The span begins once the logger has seen the port opened.
receive_waiting() {
    start_in "$work/home" "$window_own"
    wine_window
    to_receive_button
    coproc LOGGER { exec "$fakelogger" --generate "$points" --stall-after 0 2>"$work/logger.err"; }
    logger_pid=$LOGGER_PID
    pids+=("$logger_pid")
    read -r device <&"${LOGGER[0]}" || fail "the fake logger named no device"
    ln -sfn "$device" "$work/com1"
    start_sampler "$program_pid"
    click_twips $RECEIVE_BUTTON
    wait_for 30 grep -q "0 組を送って止まりました" "$work/logger.err" ||
        fail "the window did not open COM1: $(cat "$work/logger.err")"
    wait_for 30 xdotool search --onlyvisible --name '^ＱＥＬＶＯ$' || fail "no receive dialog came"
    local from span
    from=$(python3 -c 'import time; print("%.6f" % time.clock_gettime(time.CLOCK_MONOTONIC))')
    span=$(awk -v b="$bytes" 'BEGIN { printf "%.3f", b / 1920 }')
    sleep "$(awk -v s="$span" 'BEGIN { print s + 0.2 }')"
    stop_sampler
    intact=yes
    xdotool search --onlyvisible --name '^ＱＥＬＶＯ$' >/dev/null 2>&1 ||
        intact="no: the receive dialog went while the logger was silent"
    kill -0 "$logger_pid" 2>/dev/null || intact="no: the window let go of COM1 while it waited"
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    wait_sender
    take_cost "$from" "$(awk -v f="$from" -v s="$span" 'BEGIN { printf "%.6f", f + s }')"
}

# The bare Qt window up for as long as a transfer of the others takes, from once it is shown;
# with --still, its count never changes.
receive_label() {
    start_in "$work/home" "$label_window" "$@"
    wait_for 30 xdotool search --onlyvisible --pid "$program_pid" --name '^labelwindow$' ||
        fail "the bare window did not appear"
    start_sampler "$program_pid"
    local from span
    from=$(python3 -c 'import time; print("%.6f" % time.clock_gettime(time.CLOCK_MONOTONIC))')
    span=$(awk -v b="$bytes" 'BEGIN { printf "%.3f", b / 1920 }')
    sleep "$(awk -v s="$span" 'BEGIN { print s + 0.2 }')"
    stop_sampler
    intact=yes
    kill -0 "$program_pid" 2>/dev/null || intact="no: the bare window ended"
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    take_cost "$from" "$(awk -v f="$from" -v s="$span" 'BEGIN { printf "%.6f", f + s }')"
}

receive() {
    case $1 in
    label) receive_label ;;
    label-still) receive_label --still ;;
    waiting) receive_waiting ;;
    tick) receive_tick ;;
    companion) receive_companion "$deploy" ;;
    companion-qt) receive_companion "$work/deploy-qt" ;;
    window) receive_window "$window_own" ;;
    window-qt) receive_window "$window_qt" ;;
    *) fail "no path $1 (the paths: tick, label, label-still, companion, window, waiting, companion-qt, window-qt)" ;;
    esac
}

# What a round's receive came to, in words.
intact_words() {
    if [ "$intact" != yes ]; then
        echo "$intact"
    elif [ "$1" = waiting ]; then
        echo "waited with the receive dialog up, COM1 open, nothing sent"
    elif [ "$1" = label ]; then
        echo "showed a count four times a second, nothing read"
    elif [ "$1" = label-still ]; then
        echo "woke on the tick, showed nothing new, nothing read"
    else
        echo "completed, every byte as sent"
    fi
}

step "Wine $("$wineserver" --version 2>&1 | head -n1); $points points at 19200 bit/s, no pause, $rounds rounds"
: >"$work/costs"
for ((round = 1; round <= rounds; round++)); do
    for path in "${chosen[@]}"; do
        receive "$path"
        read -r span process server <<<"$cost"
        printf 'round %d, %-12s %s; CPU over the %.2f s %s: process %.4f s = %.3f %%, ' \
            "$round" "$path:" "$(intact_words "$path")" \
            "$span" "$(case $path in waiting) echo "of waiting" ;; label*) echo "shown" ;; *) echo "of writes" ;; esac)" \
            "$process" "$(awk -v c="$process" -v s="$span" 'BEGIN { print 100 * c / s }')"
        printf 'Wine server %.4f s = %.3f %%\n' "$server" "$(awk -v c="$server" -v s="$span" 'BEGIN { print 100 * c / s }')"
        echo "$round $path $([ "$intact" = yes ] && echo 1 || echo 0) $span $process $server" >>"$work/costs"
    done
done

# The medians over the rounds of each path's share of a core and of its ratio to the anchor's in
# the same round: the process alone, and the process with the Wine server.
echo "cost of receiving $points points at 19200 bit/s under Wine, no pause, median of $rounds rounds (lowest-highest):"
awk -v paths="$paths" '
    function median(list, n,    i, j, t) {
        for (i = 2; i <= n; i++) for (j = i; j > 1 && list[j - 1] > list[j]; j--) {
            t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
        return n % 2 ? list[(n + 1) / 2] : (list[n / 2] + list[n / 2 + 1]) / 2
    }
    function spread(list, n, decimals,    i, low, high) {
        low = high = list[1]
        for (i = 2; i <= n; i++) { if (list[i] < low) low = list[i]; if (list[i] > high) high = list[i] }
        return sprintf("%." decimals "f-%." decimals "f", low, high)
    }
    { process[$1, $2] = 100 * $5 / $4; both[$1, $2] = 100 * ($5 + $6) / $4; intact[$2] += $3
      if ($1 > rounds) rounds = $1 }
    END {
        count = split(paths, names, ",")
        target["companion"] = 1.5; target["window"] = 2
        # The windows beside the bare Qt window that does as they do: shows a count on the tick,
        # or only wakes on it.
        bare["window"] = bare["window-qt"] = "label"; bare["waiting"] = "label-still"
        for (k = 1; k <= count; k++) {
            name = names[k]; n = 0; m = 0; l = 0
            delete p; delete b; delete rp; delete rb; delete lp; delete lb
            for (r = 1; r <= rounds; r++) {
                if (!((r, name) in process)) continue
                p[++n] = process[r, name]; b[n] = both[r, name]
                if (name != "tick" && (r, "tick") in process && process[r, "tick"] > 0) {
                    rp[++m] = process[r, name] / process[r, "tick"]
                    rb[m] = both[r, name] / both[r, "tick"]
                }
                if ((name in bare) && (r, bare[name]) in process && process[r, bare[name]] > 0) {
                    lp[++l] = process[r, name] / process[r, bare[name]]
                    lb[l] = both[r, name] / both[r, bare[name]]
                }
            }
            printf "  %-12s %d of %d intact; process %.3f %% of a core (%s), with the Wine server %.3f %% (%s)",
                name, intact[name], n, median(p, n), spread(p, n, 3), median(b, n), spread(b, n, 3)
            if (m > 0) {
                printf "; %.2f times the tick reader'"'"'s (%s), with the server %.2f times (%s)",
                    median(rp, m), spread(rp, m, 2), median(rb, m), spread(rb, m, 2)
                base = name; sub(/-qt$/, "", base)
                if (base in target) printf " (target <= %.1f)", target[base]
            }
            if (l > 0)
                printf "; %.2f times the bare window'"'"'s (%s, %s), with the server %.2f times (%s)",
                    median(lp, l), bare[name], spread(lp, l, 2), median(lb, l), spread(lb, l, 2)
            printf "\n"
        }
    }' "$work/costs"
