#!/usr/bin/env bash
# Sets up a Debian machine for the ＱＥＬＶＯ desktop companion, builds every program, and then
# starts the window (./build.sh start) or runs every test (./build.sh test); ./build.sh windows
# cross-builds the programs for 64-bit Windows instead (see cmake/windows/). The test run also
# builds the serial line's other path, through the Qt serial port module, in a tree of its own
# (build/qt-serial-port) and runs the link tests there, beside the main suite.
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
    util-linux strace file
    clang libclang-rt-14-dev clang-format
    gpsbabel libxml2-utils python3-pyproj gdal-bin python3-gpxpy jq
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

# Builds every program: the window, the companion, the fake logger and the tests, with $1
# compilers at once (default: one for each core).
build() {
    cmake -S "$here" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$build_dir" -j"${1:-$(nproc)}"
}

# The serial line read through the Qt serial port module, the path of platforms without POSIX
# terminals: the link layer and its tests built in a tree of their own, where they then run, with
# $1 cores. Its output goes to $qt_serial_log.
qt_serial_dir=$build_dir/qt-serial-port
qt_serial_log=$build_dir/qt-serial-port.log
qt_serial_port_tests() {
    local cores=$1
    cmake -S "$here" -B "$qt_serial_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQELVO_QT_SERIAL_PORT=ON &&
        cmake --build "$qt_serial_dir" --target link_tests -j"$cores" &&
        "$here/tools/failed-tests.sh" "$qt_serial_dir" \
            ctest --test-dir "$qt_serial_dir" -L link --output-on-failure -j"$cores" --timeout 600
}

case "${1:-}" in
start)
    install_missing "${packages[@]}"
    build
    exec "$build_dir/app/qelvo"
    ;;
test)
    install_missing "${packages[@]}"
    generate_locales
    # The second tree builds and tests in the background with a quarter of the cores, while the
    # main tree builds with the rest and then runs its suite; a failure of either fails the run.
    cores=$(nproc)
    qt_serial_cores=$(((cores + 3) / 4))
    mkdir -p "$build_dir"
    echo "build.sh: the Qt serial port tree builds and tests in $qt_serial_dir beside the main" \
        "suite; its output is in $qt_serial_log"
    # In a session of its own, so that a run stopped early ends the whole tree's build with it.
    export -f qt_serial_port_tests
    export here qt_serial_dir
    setsid bash -c 'qt_serial_port_tests "$1"' qt-serial-port "$qt_serial_cores" \
        </dev/null >"$qt_serial_log" 2>&1 &
    qt_serial_pid=$!
    trap 'kill -- -"$qt_serial_pid" 2>/dev/null || true' EXIT
    build $((cores > qt_serial_cores ? cores - qt_serial_cores : 1))
    status=0
    (cd "$build_dir" && "$here/tools/failed-tests.sh" . ctest --output-on-failure -j"$cores" \
        --timeout 600) || status=$?
    qt_serial_status=0
    wait "$qt_serial_pid" || qt_serial_status=$?
    trap - EXIT
    echo
    if [ "$qt_serial_status" -eq 0 ]; then
        echo "== the link tests through the Qt serial port module ($qt_serial_dir) passed:"
        grep -E "tests passed|Total Test time" "$qt_serial_log" | sed 's/^/qt-serial-port| /'
    else
        echo "== the Qt serial port tree failed ($qt_serial_status); its whole output ($qt_serial_log):"
        sed 's/^/qt-serial-port| /' "$qt_serial_log"
        [ "$status" -ne 0 ] || status=$qt_serial_status
    fi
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
