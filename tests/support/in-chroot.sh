#!/usr/bin/env bash
# Runs a test program inside a chroot whose root is not a mount point of its own, as in some
# containers, in a private mount namespace; the system's /usr and /etc are lent to it read-only.
# With QELVO_CHROOT_MOUNTED_ROOT=1 the root is a mount point, as in a chroot that schroot sets up.
#
#   in-chroot.sh BUILD_DIR PROGRAM [ARGUMENTS...]
#
# PROGRAM lies under BUILD_DIR, which is lent at the same path, as are the folders listed in
# QELVO_CHROOT_LEND (separated by colons). The tree has the lock folder of a Debian system,
# /run/lock, with /var/lock leading to it. Exit status 77 means skipped.
set -euo pipefail
[ "$(id -u)" -eq 0 ] || { echo "SKIP: a chroot needs root"; exit 77; }
command -v unshare >/dev/null || { echo "SKIP: unshare (util-linux) is not installed"; exit 77; }
unshare --mount true 2>/dev/null || { echo "SKIP: no private mount namespace here"; exit 77; }

if [ "${QELVO_IN_NAMESPACE:-}" != 1 ]; then
    root=$(mktemp -d)
    trap 'rm -rf --one-file-system "$root"' EXIT
    # The mounts below live and die with the private namespace.
    QELVO_IN_NAMESPACE=1 QELVO_CHROOT="$root" unshare --mount --propagation private "$0" "$@"
    exit $?
fi

build_dir=$1
shift
root=$QELVO_CHROOT
# Some containers allow a mount namespace but not every mount in it.
try_mount() { mount "$@" || { echo "SKIP: cannot mount here: mount $*"; exit 77; }; }
[ "${QELVO_CHROOT_MOUNTED_ROOT:-}" != 1 ] || try_mount --bind "$root" "$root"
for dir in usr etc; do
    mkdir -p "$root/$dir"
    try_mount --rbind "/$dir" "$root/$dir"
    try_mount -o remount,bind,ro "$root/$dir"
done
for dir in bin lib lib32 lib64 sbin; do
    if [ -L "/$dir" ]; then
        ln -s "$(readlink "/$dir")" "$root/$dir"
    elif [ -d "/$dir" ]; then
        mkdir -p "$root/$dir"
        try_mount --rbind "/$dir" "$root/$dir"
    fi
done
mkdir -p "$root/proc" "$root/dev" "$root/tmp" "$root/run/lock" "$root/var"
ln -s ../run/lock "$root/var/lock"
try_mount -t proc proc "$root/proc"
try_mount --rbind /dev "$root/dev"
try_mount -t tmpfs -o size=16m tmpfs "$root/tmp"
# Made after the chroot's /tmp is mounted, so a folder under /tmp is not hidden by it.
IFS=: read -r -a lent <<<"${QELVO_CHROOT_LEND:-}"
for dir in "${lent[@]}" "$build_dir"; do
    mkdir -p "$root$dir"
    try_mount --bind "$dir" "$root$dir"
done
if [ "${QELVO_CHROOT_MOUNTED_ROOT:-}" != 1 ] && mountpoint -q "$root"; then
    echo "FAIL: the chroot's root is a mount point" >&2
    exit 1
fi
cd "$root$build_dir"
exec chroot "$root" /usr/bin/env XDG_CACHE_HOME=/tmp/cache XDG_RUNTIME_DIR=/tmp "$@"
