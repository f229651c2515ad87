#!/usr/bin/env bash
# Runs a command on a machine whose printing is set up as a user's desktop has it, and not for the
# tests: a print server of the machine's own on CUPS's default socket, /run/cups/cups.sock, whose
# one queue "machine-pdf" is its default, named as the default destination also in the machine's
# /etc/cups/lpoptions, in the user's ~/.cups/lpoptions (as `lpoptions -d` writes them) and in
# PRINTER and LPDEST. Everything lives in a private mount namespace: copies and file systems of
# its own stand over /etc/cups, /run, the home folder and the build folder (an overlay, so that
# the command may write there), and the machine's own are left as they were.
#
#   with-user-printer.sh BUILD_DIR COMMAND [ARGUMENTS...]
#
# Needs root. Exit status 77 means skipped (the reason is printed): where there is no root, no
# tool of CUPS or no private mount namespace. A print server that is slow to start on a busy
# machine is waited for (QELVO_CUPS_START_TIMEOUT seconds, default 120) and, should it never
# answer, fails the run with the reason.
set -euo pipefail
skip() {
    echo "SKIP: $*"
    exit 77
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
here=$(cd "$(dirname "$0")" && pwd)
queue_script=$here/../../tools/cups-pdf-queue.sh

if [ "${QELVO_IN_PRINTER_NAMESPACE:-}" != 1 ]; then
    [ "$(id -u)" -eq 0 ] || skip "a print server of the machine's own needs root"
    command -v unshare >/dev/null || skip "unshare (util-linux) is not installed"
    for tool in cupsd lpadmin lpoptions lpstat; do
        command -v "$tool" >/dev/null || skip "$tool (cups, cups-client) is not installed"
    done
    unshare --mount --propagation private true 2>/dev/null || skip "no private mount namespace here"
    QELVO_IN_PRINTER_NAMESPACE=1 exec unshare --mount --propagation private "$0" "$@"
fi

build_dir=$(cd "$1" && pwd)
shift
scratch=$(mktemp -d)
machine_dir=
cleanup() {
    [ -z "$machine_dir" ] || "$queue_script" stop "$machine_dir" || true
    umount -l "$build_dir" "$scratch" 2>/dev/null || true
    rm -rf --one-file-system "$scratch"
}
trap cleanup EXIT
try_mount() { mount "$@" || skip "cannot mount here: mount $*"; }

# Writes go to file systems of this namespace only.
try_mount -t tmpfs qelvo-printer "$scratch"
mkdir -p "$scratch/etc-cups" "$scratch/home" "$scratch/upper" "$scratch/overlay-work"
cp -a /etc/cups/. "$scratch/etc-cups/"
try_mount --bind "$scratch/etc-cups" /etc/cups
try_mount -t tmpfs qelvo-run /run
mkdir -p /run/cups /run/lock
chmod 1777 /run/lock
try_mount -t overlay qelvo-build -o "lowerdir=$build_dir,upperdir=$scratch/upper,workdir=$scratch/overlay-work" \
    "$build_dir"

# The machine's server, on the default socket, with its own queue as its default.
unset CUPS_SERVER CUPS_SERVERROOT PRINTER LPDEST
started=$(QELVO_CUPS_OWNER_PID=$$ "$queue_script" start) || fail "the machine's print server could not be started"
machine_dir=$(sed -n "s/^QELVO_CUPS_DIR='\(.*\)'$/\1/p" <<<"$started")
[ -n "$machine_dir" ] || fail "the queue script named no folder: $started"
try_mount --bind "$machine_dir/run" /run/cups
# The server answers on the default socket now, as a client without settings of its own finds it.
deadline=$((SECONDS + ${QELVO_CUPS_START_TIMEOUT:-120}))
until [ -S /run/cups/cups.sock ] && timeout 30 lpstat -r 2>/dev/null | grep -q "is running"; do
    [ $SECONDS -lt $deadline ] \
        || fail "the machine's print server does not answer on /run/cups/cups.sock: $(lpstat -r 2>&1)"
    sleep 0.1
done
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
{
    lpadmin -p machine-pdf -E -v cups-pdf:/ -P "$ppd" && lpadmin -d machine-pdf && lpadmin -x qelvo-pdf
} >"$scratch/lpadmin.log" 2>&1 || fail "lpadmin could not set up the machine's queue: $(cat "$scratch/lpadmin.log")"

# The user's default, wherever the user's settings keep it.
export HOME=$scratch/home
lpoptions -d machine-pdf >/dev/null
mkdir -p "$HOME/.cups"
echo "Default machine-pdf" >"$HOME/.cups/lpoptions"
echo "Default machine-pdf" >/etc/cups/lpoptions
export PRINTER=machine-pdf LPDEST=machine-pdf

default=$(lpstat -d)
[ "$default" = "system default destination: machine-pdf" ] \
    || fail "the machine's default printer is not in place: $default"
echo "-- $default, on the machine's server at /run/cups/cups.sock and in the user's settings"
"$@"
