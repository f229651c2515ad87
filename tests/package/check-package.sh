#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks what it holds and what it declares.
# Usage: check-package.sh BUILD_DIR OUT_DIR
set -euo pipefail
build_dir=$1
out_dir=$2

rm -rf "$out_dir"
mkdir -p "$out_dir"
(cd "$build_dir" && cpack -G DEB -B "$out_dir" >"$out_dir/cpack.log" 2>&1) || {
    cat "$out_dir/cpack.log" >&2
    exit 1
}
shopt -s nullglob
debs=("$out_dir"/qelvo_*.deb)
if [ ${#debs[@]} -ne 1 ]; then
    echo "expected one qelvo_*.deb in $out_dir, found ${#debs[@]}" >&2
    exit 1
fi
deb=${debs[0]}
failed=0

files=$(dpkg-deb -c "$deb" | awk '{ print $NF }')
for path in ./usr/bin/qelvo ./usr/bin/qelvo-track ./usr/share/applications/qelvo.desktop \
    ./usr/share/icons/hicolor/scalable/apps/qelvo.svg ./usr/share/mime/packages/qelvo.xml \
    ./usr/share/qelvo/examples/walk-degrees.trk ./usr/share/qelvo/examples/ride-metres.trk \
    ./usr/share/doc/qelvo/copyright ./usr/share/doc/qelvo/changelog.gz \
    ./usr/share/man/man1/qelvo.1.gz ./usr/share/man/man1/qelvo-track.1.gz; do
    if ! grep -qxF "$path" <<<"$files"; then
        echo "not in the package: $path" >&2
        failed=1
    fi
done
# Nothing of the build or the tests goes with it.
if grep -E 'fakelogger|tst_|fuzz_|\.a$|/include/' <<<"$files" >&2; then
    echo "the package holds files of the build" >&2
    failed=1
fi

depends=$(dpkg-deb -f "$deb" Depends)
# What no library scan finds, and the libraries the scan must have found.
for package in fonts-ipafont-gothic fonts-noto-cjk qt6-qpa-plugins qt6-wayland libqt6widgets6 \
    libqt6printsupport6 libqt6gui6 libqt6core6 libgeographiclib23; do
    if ! grep -qE "(^|, )$package( |,|$)" <<<"$depends"; then
        echo "Depends lacks $package: $depends" >&2
        failed=1
    fi
done
[ "$(dpkg-deb -f "$deb" Package)" = qelvo ] || { echo "package name is not qelvo" >&2; failed=1; }
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || {
    echo "architecture differs from this machine's" >&2
    failed=1
}

# The changelog's newest entry is the package's version; each manual page tells its own program's
# options, as its --help does.
unpacked=$out_dir/unpacked
dpkg-deb -x "$deb" "$unpacked"
version=$(dpkg-deb -f "$deb" Version)
newest=$(zcat "$unpacked/usr/share/doc/qelvo/changelog.gz" | head -n 1)
[[ "$newest" == "qelvo ($version) "* ]] || {
    echo "the changelog's newest entry is not version $version: $newest" >&2
    failed=1
}
for program in qelvo qelvo-track; do
    page=$(zcat "$unpacked/usr/share/man/man1/$program.1.gz")
    title=${program^^}
    grep -qF ".TH ${title//-/\\-} \"1\"" <<<"$page" || {
        echo "the manual page of $program has no title line of its own" >&2
        failed=1
    }
    grep -qF -- '\-\-help' <<<"$page" || {
        echo "the manual page of $program does not tell --help" >&2
        failed=1
    }
done
grep -qF -- '\-\-port' <<<"$(zcat "$unpacked/usr/share/man/man1/qelvo.1.gz")" || {
    echo "the manual page of qelvo does not tell --port" >&2
    failed=1
}
# The pages are made by running the built programs: nothing of the tree they were built in may
# stay in them, and the usage lines name the programs themselves.
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
for program in qelvo qelvo-track; do
    page=$(zcat "$unpacked/usr/share/man/man1/$program.1.gz")
    for tree in "$(cd "$build_dir" && pwd)" "$source_dir"; do
        if grep -F -- "${tree//-/\\-}" <<<"$page" >&2 || grep -F -- "$tree" <<<"$page" >&2; then
            echo "the manual page of $program names the path $tree" >&2
            failed=1
        fi
    done
    if grep -E -- '/(app|cli)/qelvo' <<<"$page" >&2; then
        echo "the manual page of $program names a path of the build" >&2
        failed=1
    fi
    grep -qF "使い方: ${program//-/\\-} " <<<"$page" || {
        echo "the manual page of $program has no usage line naming $program" >&2
        failed=1
    }
done
# The companion's page holds each command's own help, in a section of its own.
track_page=$(zcat "$unpacked/usr/share/man/man1/qelvo-track.1.gz")
commands=$("$build_dir/cli/qelvo-track" --help |
    awk '/^コマンド:$/ { on = 1; next } on && /^$/ { exit } on && /^  [a-z]/ { print $1 }' | sort -u)
[ -n "$commands" ] || { echo "qelvo-track --help lists no commands" >&2; failed=1; }
for command in $commands; do
    grep -qxF ".SS \"qelvo\\-track $command\"" <<<"$track_page" &&
        grep -qF "使い方: qelvo\\-track $command" <<<"$track_page" || {
        echo "the manual page of qelvo-track has no section with the help of $command" >&2
        failed=1
    }
done

if [ $failed -ne 0 ]; then
    exit 1
fi
echo "package $deb: files and Depends as expected"
echo "Depends: $depends"
