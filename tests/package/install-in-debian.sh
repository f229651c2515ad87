#!/usr/bin/env bash
# Installs the package with apt, without recommended packages, into a fresh Debian 12 tree and
# checks that the programs run there: qelvo --version, qelvo-track info and page of a sample, the
# window under Xvfb and on Wayland under weston, fonts the window asks for, and a valid desktop
# entry.
#
# Usage: install-in-debian.sh PACKAGE_DIR
# Needs root (debootstrap, chroot, mounts), debootstrap, Xvfb, xdotool, desktop-file-validate and
# Debian's archive. The minimal base tree is made once and kept in $QELVO_DEBOOTSTRAP_CACHE
# (default /var/cache/qelvo-debootstrap), with the packages apt fetched; each run installs into a
# copy of it. Exits 77 (skipped) when it cannot run here.
set -euo pipefail

package_dir=$1
cache=${QELVO_DEBOOTSTRAP_CACHE:-/var/cache/qelvo-debootstrap}
suite=bookworm

skip() {
    echo "skipped: $*"
    exit 77
}

[ "$(id -u)" -eq 0 ] || skip "needs root for debootstrap, chroot and mounts"
for tool in debootstrap unshare chroot Xvfb xdotool desktop-file-validate weston weston-screenshooter \
    convert; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
shopt -s nullglob
debs=("$package_dir"/qelvo_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "no single qelvo_*.deb in $package_dir" >&2; exit 1; }
deb=${debs[0]}

# Debian's archive as this machine's apt sources name it.
mirror=${QELVO_DEBIAN_MIRROR:-}
if [ -z "$mirror" ]; then
    mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list \
        2>/dev/null | sed 's/#.*//' | grep -oE 'https?://[^ ]+/debian/?( |$)' | head -n 1 | tr -d ' ' || true)
    mirror=${mirror:-http://deb.debian.org/debian}
fi

started=$SECONDS
base=$cache/$suite
mkdir -p "$cache/archives"
if [ ! -e "$base/.complete" ]; then
    echo "making the base tree in $base from $mirror"
    rm -rf "$base.new"
    debootstrap --variant=minbase "$suite" "$base.new" "$mirror" >"$cache/debootstrap.log" 2>&1 || {
        tail -n 20 "$cache/debootstrap.log" >&2
        skip "debootstrap from $mirror failed (no network?)"
    }
    touch "$base.new/.complete"
    rm -rf "$base"
    mv "$base.new" "$base"
fi
echo "base tree ready after $((SECONDS - started)) s"

work=$(mktemp -d /var/tmp/qelvo-debian.XXXXXX)
xvfb_pid=
weston_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

root=$work/root
cp -a "$base" "$root"
cp "$deb" "$root/tmp/"
echo "copied after $((SECONDS - started)) s"

# An X server on this machine; the tree sees its socket.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
# A machine busy with the other tests may take a while to start it: it names its display once it
# takes clients.
deadline=$((SECONDS + 60))
until [ -s "$work/display" ] || [ $SECONDS -ge $deadline ] || ! kill -0 "$xvfb_pid" 2>/dev/null; do
    sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "Xvfb named no display" >&2; exit 1; }
display=:$(head -n 1 "$work/display")

# And a Wayland compositor, headless, whose runtime folder the tree sees.
wayland=$work/wayland
mkdir -m 700 "$wayland"
printf '[shell]\nbackground-color=0xff204060\npanel-position=none\n' >"$wayland/weston.ini"
XDG_RUNTIME_DIR=$wayland weston --config="$wayland/weston.ini" --backend=headless-backend.so \
    --use-pixman --debug --socket=qelvo --width=1280 --height=1024 --log="$wayland/weston.log" \
    >/dev/null 2>&1 &
weston_pid=$!
deadline=$((SECONDS + 60))
until [ -S "$wayland/qelvo" ] || [ $SECONDS -ge $deadline ] || ! kill -0 "$weston_pid" 2>/dev/null; do
    sleep 0.1
done
[ -S "$wayland/qelvo" ] || { cat "$wayland/weston.log" >&2; echo "weston made no socket" >&2; exit 1; }

# Everything inside runs in a private mount namespace, so the mounts end with it.
unshare --mount --propagation private bash -euo pipefail -s "$root" "$cache/archives" "$display" \
    "$(basename "$deb")" "$wayland" <<'INSIDE'
root=$1 archives=$2 display=$3 deb=$4 wayland=$5
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount --bind "$archives" "$root/var/cache/apt/archives"
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
mkdir -p "$root/run/qelvo-wayland"
mount --bind "$wayland" "$root/run/qelvo-wayland"
cp /etc/resolv.conf "$root/etc/resolv.conf"
in_tree() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

in_tree apt-get update -qq
in_tree sh -c "cd /tmp && DEBIAN_FRONTEND=noninteractive apt install -y -q --no-install-recommends ./$deb" \
    >"$root/tmp/apt.log" 2>&1 || { tail -n 30 "$root/tmp/apt.log" >&2; exit 1; }
echo "installed: $(in_tree dpkg-query -W -f '${Package} ${Version}' qelvo)"

version=$(in_tree env DISPLAY="$display" qelvo --version)
echo "qelvo --version: $version"
[ "$version" = "qelvo 1.0" ] || { echo "unexpected version text" >&2; exit 1; }

info=$(in_tree qelvo-track info /usr/share/qelvo/examples/walk-degrees.trk)
echo "$info"
grep -q '^点の数: 300$' <<<"$info" || { echo "qelvo-track info gave no point count" >&2; exit 1; }

# The page needs Qt's offscreen platform plugin and the fonts, and no display.
in_tree qelvo-track page /usr/share/qelvo/examples/walk-degrees.trk -o /tmp/page.pdf
[ "$(head -c 5 "$root/tmp/page.pdf")" = "%PDF-" ] || { echo "qelvo-track page wrote no PDF" >&2; exit 1; }
echo "qelvo-track page wrote a PDF without a display"

# The window's font and the fallback are there for fontconfig.
for family in IPAPGothic "Noto Sans CJK JP"; do
    match=$(in_tree fc-match -f '%{family}' "$family")
    grep -qF "$family" <<<"$match" || { echo "font $family not found: $match" >&2; exit 1; }
done

in_tree env DISPLAY="$display" qelvo >"$root/tmp/qelvo.log" 2>&1 &
window_pid=$!
found=
deadline=$((SECONDS + 60))
while [ $SECONDS -lt $deadline ]; do
    if DISPLAY=$display xdotool search --name '^Form1$' >/dev/null 2>&1; then
        found=1
        break
    fi
    kill -0 "$window_pid" 2>/dev/null || break
    sleep 0.2
done
kill "$window_pid" 2>/dev/null || true
wait "$window_pid" 2>/dev/null || true
if [ -z "$found" ]; then
    echo "the window did not appear" >&2
    cat "$root/tmp/qelvo.log" >&2
    exit 1
fi
echo "window Form1 shown under Xvfb $display"

# On Wayland the window, its frame drawn by Qt itself, comes out 13000 twips square on weston's
# screen: the package brought Qt's Wayland platform.
in_tree env XDG_RUNTIME_DIR=/run/qelvo-wayland WAYLAND_DISPLAY=qelvo QT_QPA_PLATFORM=wayland qelvo \
    >"$root/tmp/qelvo-wayland.log" 2>&1 &
window_pid=$!
found=
mkdir "$root/tmp/shots"
deadline=$((SECONDS + 60))
while [ $SECONDS -lt $deadline ]; do
    sleep 0.2
    kill -0 "$window_pid" 2>/dev/null || break
    rm -f "$root"/tmp/shots/*.png
    (cd "$root/tmp/shots" && XDG_RUNTIME_DIR=$wayland WAYLAND_DISPLAY=qelvo weston-screenshooter) || continue
    size=$(convert "$root"/tmp/shots/*.png -fuzz 2% -trim -format '%wx%h' info:)
    if [ "$size" = 867x867 ]; then
        found=1
        break
    fi
done
kill "$window_pid" 2>/dev/null || true
wait "$window_pid" 2>/dev/null || true
if [ -z "$found" ]; then
    echo "no window of 867 x 867 pixels on Wayland (last seen: ${size:-nothing})" >&2
    cat "$root/tmp/qelvo-wayland.log" >&2
    exit 1
fi
echo "window shown on Wayland under weston"
INSIDE

entry=$root/usr/share/applications/qelvo.desktop
desktop-file-validate "$entry"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
[ -x "$root/usr/bin/$exec_name" ] || { echo "the entry's Exec $exec_name is not installed" >&2; exit 1; }
echo "desktop entry valid; everything checked after $((SECONDS - started)) s"
