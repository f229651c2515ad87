#!/usr/bin/env bash
# Sets up a Debian machine for the ＱＥＬＶＯ desktop companion, builds every program, and then
# starts the window (./build.sh start) or runs every test (./build.sh test); ./build.sh windows
# cross-builds the programs for 64-bit Windows instead (see cmake/windows/).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build_dir=${QELVO_BUILD_DIR:-"$here/build"}

packages=(
    build-essential cmake
    qt6-base-dev qt6-serialport-dev libgl-dev libcups2-dev
    libgeographiclib-dev
    fonts-ipafont-gothic fonts-noto-cjk
    xvfb xdotool x11-utils twm openbox imagemagick
    weston qt6-wayland dbus at-spi2-core python3-dbus
    poppler-utils cups cups-client printer-driver-cups-pdf ghostscript
    util-linux strace
    clang libclang-rt-14-dev clang-format
    gpsbabel libxml2-utils python3-pyproj gdal-bin python3-gpxpy
    dpkg-dev debootstrap desktop-file-utils help2man lintian
    locales fontconfig qt6-translations-l10n
)

# What the Windows build needs beside: the cross-compiler, the tools that build Qt from its source
# package, the machine's own Qt tools of the same version, Wine to run the programs, and NSIS for
# their installer.
windows_packages=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    mingw-w64-x86-64-dev cmake ninja-build perl python3 dpkg-dev
    qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-translations-l10n
    fonts-ipafont-gothic wine wine64 nsis
)

# The locales the tests run the window and the page under, beside C.UTF-8.
test_locales=(ja_JP en_US)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "build.sh: packages are missing and neither root nor sudo is available: $*" >&2
        exit 1
    fi
}

install_missing() {
    local missing=()
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "build.sh: installing ${missing[*]}"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
    fi
}

# Adds each test locale the machine lacks to its locale archive; the others stay as they are.
generate_locales() {
    local have
    have=$(locale -a 2>/dev/null)
    for l in "${test_locales[@]}"; do
        if ! grep -qx "$l.utf8" <<<"$have"; then
            echo "build.sh: generating the locale $l.UTF-8"
            as_root localedef -i "$l" -f UTF-8 "$l.UTF-8"
        fi
    done
}

# Builds every program: the window, the companion, the fake logger and the tests, with $1 jobs
# (by default one for each core).
build() {
    cmake -S "$here" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$build_dir" -j"${1:-$(nproc)}"
}

# The Windows programs and their tests, in a tree of their own (build-windows/), beside the main
# suite: windows_tests build CORES cross-builds the programs, the installer and every test
# program; windows_tests run CORES runs them under Wine (tests/wine/), against what the main tree
# built. Their output goes to $windows_log.
windows_log=$build_dir/windows-tests.log
windows_tests() {
    local what=$1 cores=$2
    source "$here/cmake/windows/build.sh"
    case $what in
    build)
        windows_configure_options=(-DQELVO_LINUX_BUILD_DIR="$build_dir")
        build_windows "$cores" &&
            cmake --build "$windows_build_dir" -j"$cores"
        ;;
    run)
        "$here/tools/failed-tests.sh" "$windows_build_dir" \
            ctest --test-dir "$windows_build_dir" --output-on-failure -j"$cores" --timeout 600
        ;;
    esac
}

# Runs windows_tests in a session of its own in the background, so that a run stopped early ends
# the whole of it; its process number is left in windows_pid.
start_windows_tests() {
    export -f windows_tests
    export here build_dir
    setsid bash -c 'set -euo pipefail; windows_tests "$@"' windows "$@" </dev/null >>"$windows_log" 2>&1 &
    windows_pid=$!
    trap 'kill -- -"$windows_pid" 2>/dev/null || true' EXIT
}

# Waits for windows_tests; on a failure shows its output and returns its status.
finish_windows_tests() {
    local status=0
    wait "$windows_pid" || status=$?
    trap - EXIT
    if [ "$status" -ne 0 ]; then
        echo
        echo "== the Windows programs' $1 failed ($status); its whole output ($windows_log):"
        sed 's/^/windows| /' "$windows_log"
    fi
    return "$status"
}

case "${1:-}" in
start)
    install_missing "${packages[@]}"
    build
    exec "$build_dir/app/qelvo"
    ;;
test)
    install_missing "${packages[@]}" "${windows_packages[@]}"
    generate_locales
    # The Windows tree builds with a quarter of the cores while the main tree builds with the
    # rest; then its tests run under Wine with a quarter beside the main suite. A failure of
    # either fails the run.
    cores=$(nproc)
    windows_cores=$(((cores + 3) / 4))
    rest=$((cores > windows_cores ? cores - windows_cores : 1))
    mkdir -p "$build_dir"
    : >"$windows_log"
    echo "build.sh: the Windows programs build and are tested under Wine beside the main suite;" \
        "their output is in $windows_log"
    start_windows_tests build "$windows_cores"
    build "$rest"
    windows_status=0
    finish_windows_tests build || windows_status=$?
    [ "$windows_status" -ne 0 ] || start_windows_tests run "$windows_cores"
    status=0
    (cd "$build_dir" && "$here/tools/failed-tests.sh" . ctest --output-on-failure -j"$rest" \
        --timeout 600) || status=$?
    if [ "$windows_status" -eq 0 ]; then
        finish_windows_tests tests || windows_status=$?
        if [ "$windows_status" -eq 0 ]; then
            echo
            echo "== the Windows programs' tests under Wine passed:"
            grep -E "tests passed|Total Test time" "$windows_log" | sed 's/^/windows| /'
        fi
    fi
    [ "$status" -ne 0 ] || status=$windows_status
    exit "$status"
    ;;
windows)
    install_missing "${windows_packages[@]}"
    source "$here/cmake/windows/build.sh"
    build_windows
    ;;
*)
    echo "usage: ./build.sh start | test | windows" >&2
    exit 2
    ;;
esac
