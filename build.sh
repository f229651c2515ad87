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

# Builds every program: the window, the companion, the fake logger and the tests.
build() {
    cmake -S "$here" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$build_dir" -j"$(nproc)"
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
    build
    cd "$build_dir"
    exec "$here/tools/failed-tests.sh" . ctest --output-on-failure -j"$(nproc)" --timeout 600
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
