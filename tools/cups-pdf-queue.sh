#!/bin/sh
# A private CUPS daemon whose only, default printer is a cups-pdf queue, for tests.
#
#   eval "$(tools/cups-pdf-queue.sh start)"   starts it; prints shell assignments:
#       CUPS_SERVER=<socket>  QELVO_CUPS_DIR=<dir>  QELVO_CUPS_PDF_OUT=<dir of printed PDFs>
#       and the client settings of the tests' own (below)
#   tools/cups-pdf-queue.sh env  <dir>        prints the same assignments again
#   tools/cups-pdf-queue.sh stop <dir>        stops the daemon and removes <dir>
#
# With QELVO_CUPS_OWNER_PID set at start, the daemon is also stopped once that process is gone.
#
# Needs root (cupsd, and cups-pdf runs as root). The system's own CUPS setup is left alone:
# the daemon keeps its configuration, spool and logs under <dir>, and cups-pdf reads its fixed
# configuration path inside a private mount namespace where our file is bound over it. Every
# wait is for what it waits on (the daemon's socket, its answer) and bounded by a generous
# deadline, so that a busy machine only makes the start slower (QELVO_CUPS_START_TIMEOUT seconds,
# default 120); on any failure the script cleans up, says why on stderr and exits non-zero.
#
# A CUPS client takes its default printer from PRINTER or LPDEST, from ~/.cups/lpoptions and from
# lpoptions in its server root (/etc/cups), and its server also from client.conf there: a user's
# or a machine's own default printer would win over this queue. So the assignments also give a
# client server root and a home folder of the tests' own, under <dir>, and unset PRINTER and
# LPDEST; the user's and the machine's settings stay as they are.
set -eu

QUEUE=qelvo-pdf
START_TIMEOUT=${QELVO_CUPS_START_TIMEOUT:-120}

fail() {
    echo "cups-pdf-queue: $*" >&2
    exit 1
}

print_env() {
    echo "CUPS_SERVER='$1/run/cups.sock'"
    echo "CUPS_SERVERROOT='$1/client'"
    echo "HOME='$1/home'"
    echo "QELVO_CUPS_DIR='$1'"
    echo "QELVO_CUPS_PDF_OUT='$1/out'"
    echo "export CUPS_SERVER CUPS_SERVERROOT HOME QELVO_CUPS_DIR QELVO_CUPS_PDF_OUT"
    echo "unset PRINTER LPDEST"
}

stop() {
    dir=$1
    [ -d "$dir" ] || return 0
    [ -f "$dir/cups-pdf-queue.stamp" ] || fail "$dir was not made by this script"
    if [ -f "$dir/cupsd.pid" ]; then
        pid=$(cat "$dir/cupsd.pid")
        if kill "$pid" 2>/dev/null; then
            i=0
            while kill -0 "$pid" 2>/dev/null && [ $i -lt 50 ]; do
                sleep 0.1
                i=$((i + 1))
            done
            kill -9 "$pid" 2>/dev/null || true
        fi
    fi
    rm -rf "$dir"
}

start() {
    [ "$(id -u)" = 0 ] || fail "needs root (cupsd and the cups-pdf backend run as root)"
    command -v cupsd >/dev/null || fail "cupsd is not installed (package cups)"
    command -v lpadmin >/dev/null || fail "lpadmin is not installed (package cups-client)"
    [ -x /usr/lib/cups/backend/cups-pdf ] || fail "the cups-pdf backend is missing (package printer-driver-cups-pdf)"
    ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
    [ -f "$ppd" ] || fail "$ppd is missing (package printer-driver-cups-pdf)"
    command -v unshare >/dev/null || fail "unshare is missing (package util-linux)"

    dir=$(mktemp -d "${TMPDIR:-/tmp}/qelvo-cups.XXXXXX")
    touch "$dir/cups-pdf-queue.stamp"
    [ -n "${QELVO_CUPS_KEEP:-}" ] || trap 'stop "$dir"' EXIT
    # Filters run as lp and must reach the PPD and spool below here.
    chmod 755 "$dir"
    mkdir -p "$dir/etc" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/run" "$dir/out" \
        "$dir/cups-pdf-spool" "$dir/client" "$dir/home"
    chmod 755 "$dir/etc" "$dir/run" "$dir/log"
    chmod 1777 "$dir/out"
    echo "ServerName $dir/run/cups.sock" >"$dir/client/client.conf"

    cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/spool/tmp
ServerBin /usr/lib/cups
DataDir /usr/share/cups
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
User lp
Group lp
SystemGroup root
Sandboxing Relaxed
CONF
    cat >"$dir/etc/cupsd.conf" <<CONF
Listen $dir/run/cups.sock
LogLevel debug
WebInterface No
Browsing No
BrowseLocalProtocols none
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
CONF
    cat >"$dir/cups-pdf.conf" <<CONF
Out $dir/out
AnonDirName $dir/out
Spool $dir/cups-pdf-spool
Log $dir/log
UserUMask 0022
Grp root
CONF

    # cups-pdf reads /etc/cups/cups-pdf.conf only; inside the namespace that path is our file.
    setsid unshare --mount --propagation private sh -c '
        mount --bind "$1/cups-pdf.conf" /etc/cups/cups-pdf.conf || exit 97
        exec cupsd -f -c "$1/etc/cupsd.conf" -s "$1/etc/cups-files.conf"
    ' sh "$dir" >"$dir/log/cupsd.out" 2>&1 </dev/null &
    echo $! >"$dir/cupsd.pid"

    eval "$(print_env "$dir")"
    # The daemon listens once its socket is there, and answers once it has read its settings.
    deadline=$(($(date +%s) + START_TIMEOUT))
    # lpstat speaks the user's language; its English answer is read here.
    until [ -S "$dir/run/cups.sock" ] && timeout 30 env LC_ALL=C lpstat -r 2>/dev/null | grep -q "is running"; do
        kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null ||
            fail "cupsd did not start: $(tail -n 5 "$dir/log/cupsd.out" "$dir/log/error_log" 2>/dev/null | tr '\n' ' ')"
        if [ "$(date +%s)" -ge "$deadline" ]; then
            socket="it made no socket"
            [ ! -S "$dir/run/cups.sock" ] || socket="its socket is there"
            fail "cupsd did not answer within $START_TIMEOUT s ($socket): $(tail -n 5 "$dir/log/error_log" 2>/dev/null | tr '\n' ' ')"
        fi
        sleep 0.1
    done
    timeout "$START_TIMEOUT" lpadmin -p "$QUEUE" -E -v cups-pdf:/ -P "$ppd" -o PageSize=A4 \
        >"$dir/log/lpadmin.out" 2>&1 || fail "lpadmin could not add the queue: $(cat "$dir/log/lpadmin.out")"
    timeout "$START_TIMEOUT" lpadmin -d "$QUEUE" >>"$dir/log/lpadmin.out" 2>&1 ||
        fail "lpadmin could not make the queue the default: $(cat "$dir/log/lpadmin.out")"
    trap - EXIT
    if [ -n "${QELVO_CUPS_OWNER_PID:-}" ]; then
        setsid sh "$0" watch "$QELVO_CUPS_OWNER_PID" "$dir" >/dev/null 2>&1 </dev/null &
    fi
    print_env "$dir"
}

watch() {
    while kill -0 "$1" 2>/dev/null && [ -d "$2" ]; do
        sleep 1
    done
    stop "$2"
}

case "${1:-}" in
start) start ;;
env) [ -n "${2:-}" ] || fail "usage: $0 env <dir>"; print_env "$2" ;;
stop) [ -n "${2:-}" ] || fail "usage: $0 stop <dir>"; stop "$2" ;;
watch) watch "$2" "$3" ;;
*) fail "usage: $0 start | env <dir> | stop <dir>" ;;
esac
