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
source "$(dirname "$0")/common.sh" "$@"
case_name=$3

need_tools xdotool xprop xwininfo import unshare nsenter
need_x_display
[ -x "$fakelogger" ] && [ -x "$fakedevice" ] || skip "the tools have not been built"
[ "$(id -u)" -eq 0 ] || skip "a private mount namespace with devices of its own needs root"
can_mount_privately || skip "this machine allows no private mount namespace with a file system of its own"

# Starts qelvo with the arguments given in a mount namespace of its own with a /dev of its own.
# Its pseudo-terminals are a devpts instance of its own too: a program elsewhere on the machine
# that opens /dev/pts/N by a number it kept (its own pair long gone, the number given again) would
# otherwise reach the fake logger's pair, take its first bytes and close it, and the logger, seeing
# its receiver close, would end before the program opens the port.
start_program() {
    mkdir -p "$work/home"
    start_in "$work/home" unshare --mount --propagation private sh -c "$(private_devices)
        mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 qelvo-pts /dev/pts &&
        mount --bind /dev/pts/ptmx /dev/ptmx || exit 1
        exec '$qelvo' $*"
    wait_program_window
}

# Starts a tool on a fresh pseudo-terminal where the program is, of its devpts instance, and binds
# it over /dev/$1 there.
plug() {
    local name=$1; shift
    local fifo="$work/$name.device"
    mkfifo "$fifo"
    # nsenter itself, not a function's subshell, so that ending it ends the tool: it does not
    # fork to enter a mount namespace alone.
    nsenter --target "$program_pid" --mount --root --wd "$@" >"$fifo" &
    pids+=($!)
    local device
    read -r -t 30 device <"$fifo" || fail "$1 named no device for $name"
    in_program_namespace sh -c "touch /dev/$name && mount --bind '$device' /dev/$name" \
        || fail "could not bind $device over /dev/$name"
    last_pid=${pids[-1]}
}

case_choice() {
    sent_track
    start_program
    plug ttyUSB1 "$fakelogger" --track "$work/sent.trk" --pause 0
    logger_pid=$last_pid
    plug ttyUSB3 "$fakedevice" --silent
    # nsenter itself, not a function's subshell, so that ending it ends the holder. The shell opens
    # the device before it becomes sleep.
    nsenter --target "$program_pid" --mount --root --wd sh -c 'exec sleep 600 </dev/ttyUSB3' &
    local holder=$!
    pids+=("$holder")
    wait_for 30 grep -qx sleep "/proc/$holder/comm" || fail "nothing came to hold /dev/ttyUSB3"
    start_receive
    wait_for 30 has_window portChoice || fail "no box of ports came"
    expect_keyboard portChoice "the box of ports"
    expect_windows "- portChoice" "with the box of ports"
    import -window root "$out_dir/port-choice.png"
    # The box takes Return once it has been up for half a second, so that the Return of a double
    # tap on the receive button chooses nothing (portchoicebox.h): a user reads the list first.
    sleep 0.5
    key Return
    wait_for 30 no_window portChoice || fail "the box of ports stayed after Return"
    save_and_compare
}

case_none() {
    start_program
    start_receive
    expect_message_alone "a machine without ports"
}

case_auto() {
    sent_track
    start_program --port auto
    plug ttyUSB0 "$fakedevice"
    plug ttyUSB1 "$fakedevice" --silent
    plug ttyUSB2 "$fakelogger" --track "$work/sent.trk" --pause 0 --start-delay 2000
    logger_pid=$last_pid
    start_receive
    wait_for 30 has_window receiveProgress || fail "no waiting window came"
    import -window root "$out_dir/auto-waiting.png"
    save_and_compare
}

case "$case_name" in
choice | none | auto) "case_$case_name" ;;
*) fail "unknown case" ;;
esac
echo "PASS: ports ($case_name)"
