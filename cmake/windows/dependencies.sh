# The libraries the Windows programs link, cross-built for 64-bit Windows from Debian's own source
# packages: Qt's base (Core, Gui, Widgets, PrintSupport, Test) and serial port modules, and
# GeographicLib. Sourced by build.sh; windows_dependencies puts the prefix that holds them into
# windows_prefix, building them first when the cache has none of this kind.
#
# The prefix lives in a cache outside the build tree (QELVO_WINDOWS_CACHE, by default
# /var/cache/qelvo-windows), named by the source packages' versions, the compiler's and a hash of
# this file and the toolchain file, which hold every option the libraries are built with: another
# version or option gets a prefix of its own (a change of this file's comments does not count). A prefix is built under a temporary name and
# renamed only once it is complete, so a build that was stopped is never taken for one.

windows_cache=${QELVO_WINDOWS_CACHE:-/var/cache/qelvo-windows}
windows_suite=bookworm
windows_sources=(qt6-base qt6-serialport geographiclib)

# Qt's options: what the programs use and no more. Debian's source leaves out the tablet library
# that tabletevent needs on Windows; the Windows platform plugin of Qt 6.4 needs dynamicgl off as
# well as opengl.
windows_qtbase_options=(
    -DBUILD_SHARED_LIBS=ON
    -DCMAKE_BUILD_TYPE=Release
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DFEATURE_tabletevent=OFF
    -DFEATURE_network=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_opengl=OFF
    -DFEATURE_dynamicgl=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_printsupport=ON
    -DFEATURE_widgets=ON
    -DFEATURE_testlib=ON
)
windows_module_options=(
    -DCMAKE_BUILD_TYPE=Release
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
)
windows_geographiclib_options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DBUILD_DOCUMENTATION=OFF
    -DBUILD_MANPAGES=OFF
    -DEXAMPLEDIR=
)
# The machine's own Qt of the same version runs moc, rcc and uic for the cross-build.
windows_host_qt=(-DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)

windows_toolchain="$here/cmake/mingw-w64-x86_64.cmake"

# The Debian mirror the machine itself uses for the suite, from its apt sources; Debian's own
# redirector where none is named.
windows_mirror() {
    local uri
    uri=$(
        {
            cat /etc/apt/sources.list 2>/dev/null | awk -v s="$windows_suite" '
                $1 == "deb" { for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) { if ($(i+1) == s) print $i; break } }'
            for f in /etc/apt/sources.list.d/*.sources; do
                [ -e "$f" ] || continue
                awk -v s="$windows_suite" '
                    /^$/ { if (deb && suite) print uri; deb = suite = 0; uri = "" }
                    /^Types:/ { for (i = 2; i <= NF; i++) if ($i == "deb") deb = 1 }
                    /^URIs:/ { uri = $2 }
                    /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == s) suite = 1 }
                    END { if (deb && suite) print uri }' "$f"
            done
        } | grep -m1 '/debian/*$' || true
    )
    echo "${uri:-http://deb.debian.org/debian}"
}

# apt with a source list and state of the build's own, so that the machine's apt settings stay as
# they are. apt checks the index against the archive's signing keys.
windows_apt_dir="$windows_cache/apt"
windows_apt_options=(
    -o "Dir::Etc::sourcelist=$windows_apt_dir/sources.list"
    -o "Dir::Etc::sourceparts=$windows_apt_dir/sources.list.d"
    -o "Dir::State=$windows_apt_dir/state"
    -o "Dir::State::status=/var/lib/dpkg/status"
    -o "Dir::Cache=$windows_apt_dir/cache"
    -o "APT::Sandbox::User=root"
)

# Reads the source index anew when it is missing or a day old; a build that cannot reach the
# mirror goes on with the index it has.
windows_update_index() {
    as_root mkdir -p "$windows_apt_dir/state/lists/partial" "$windows_apt_dir/cache/archives/partial" \
        "$windows_apt_dir/sources.list.d"
    local line
    line="deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $(windows_mirror) $windows_suite main"
    if [ "$(cat "$windows_apt_dir/sources.list" 2>/dev/null)" != "$line" ]; then
        echo "$line" | as_root tee "$windows_apt_dir/sources.list" >/dev/null
        as_root rm -f "$windows_apt_dir/state/lists/"*_Sources* "$windows_apt_dir/stamp"
    fi
    if [ -z "$(find "$windows_apt_dir/stamp" -mmin -1440 2>/dev/null)" ]; then
        echo "build.sh: reading Debian's source index ($line)"
        if as_root apt-get "${windows_apt_options[@]}" update -qq; then
            as_root touch "$windows_apt_dir/stamp"
        elif ! ls "$windows_apt_dir/state/lists/"*_Sources* >/dev/null 2>&1; then
            echo "build.sh: Debian's source index cannot be read" >&2
            exit 1
        fi
    fi
}

# The newest version of a source package in the index.
windows_source_version() {
    apt-cache "${windows_apt_options[@]}" showsrc --only-source "$1" 2>/dev/null |
        awk '/^Version:/ { print $2 }' | sort -V | tail -n1
}

windows_key() {
    local versions=() s v
    for s in "${windows_sources[@]}"; do
        v=$(windows_source_version "$s")
        if [ -z "$v" ]; then
            echo "build.sh: Debian's source index has no $s" >&2
            exit 1
        fi
        versions+=("$s-$v")
    done
    local hash
    hash=$(
        {
            # What decides how the libraries come out, in bash's own words (comments and layout
            # left out): the options, the steps, the toolchain and the compilers.
            declare -p windows_qtbase_options windows_module_options windows_geographiclib_options \
                windows_host_qt
            declare -f windows_build_dependencies windows_fetch_source
            cat "$windows_toolchain"
            x86_64-w64-mingw32-g++-posix --version | head -n1
            dpkg-query -W -f='${Version}\n' qt6-base-dev-tools
        } | sha256sum | cut -c1-16
    )
    local IFS=_
    echo "mingw-w64-x86_64_${versions[*]}_$hash"
}

# Fetches a source package of the version in the key into the current folder and unpacks it with
# Debian's patches; dpkg-source checks the files against the .dsc, whose own checksums apt took
# from the signed index.
windows_fetch_source() {
    local package=$1 version=$2
    apt-get "${windows_apt_options[@]}" source -qq "$package=$version"
}

# Runs a step with what it prints in log; when it fails, the end of the log is shown.
windows_logged() {
    local log=$1
    shift
    if ! "$@" >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        return 1
    fi
}

windows_build_dependencies() {
    local prefix=$1 work=$2
    local jobs
    jobs=$(nproc)
    local versions=() s
    for s in "${windows_sources[@]}"; do versions+=("$(windows_source_version "$s")"); done
    mkdir -p "$work"
    (
        cd "$work"
        for i in "${!windows_sources[@]}"; do
            echo "build.sh: fetching the source of ${windows_sources[$i]} ${versions[$i]}"
            windows_logged "$work/${windows_sources[$i]}-fetch.log" \
                windows_fetch_source "${windows_sources[$i]}" "${versions[$i]}"
        done
    )
    local qtbase qtserialport geographiclib
    qtbase=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)
    qtserialport=$(find "$work" -maxdepth 1 -type d -name 'qt6-serialport-*' | head -n1)
    geographiclib=$(find "$work" -maxdepth 1 -type d -name 'geographiclib-*' | head -n1)
    local common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$windows_toolchain" -DCMAKE_INSTALL_PREFIX="$prefix"
        -DCMAKE_PREFIX_PATH="$prefix")

    echo "build.sh: building Qt's base modules for Windows"
    windows_logged "$work/qtbase-configure.log" cmake -S "$qtbase" -B "$work/build-qtbase" \
        "${common[@]}" "${windows_host_qt[@]}" "${windows_qtbase_options[@]}"
    windows_logged "$work/qtbase-build.log" cmake --build "$work/build-qtbase" -j"$jobs"
    windows_logged "$work/qtbase-install.log" cmake --install "$work/build-qtbase"

    echo "build.sh: building Qt's serial port module for Windows"
    windows_logged "$work/qtserialport-configure.log" cmake -S "$qtserialport" \
        -B "$work/build-qtserialport" "${common[@]}" "${windows_host_qt[@]}" \
        "${windows_module_options[@]}"
    windows_logged "$work/qtserialport-build.log" cmake --build "$work/build-qtserialport" -j"$jobs"
    windows_logged "$work/qtserialport-install.log" cmake --install "$work/build-qtserialport"

    echo "build.sh: building GeographicLib for Windows"
    windows_logged "$work/geographiclib-configure.log" cmake -S "$geographiclib" \
        -B "$work/build-geographiclib" "${common[@]}" "${windows_geographiclib_options[@]}"
    windows_logged "$work/geographiclib-build.log" cmake --build "$work/build-geographiclib" \
        -j"$jobs"
    windows_logged "$work/geographiclib-install.log" cmake --install "$work/build-geographiclib"
}

# Leaves the name of a complete prefix for this key in windows_prefix.
windows_dependencies() {
    windows_update_index
    local key
    key=$(windows_key)
    local prefix="$windows_cache/$key"
    if [ ! -d "$prefix" ]; then
        local partial="$windows_cache/.partial-$key-$$"
        local work="$windows_cache/.work-$$"
        as_root mkdir -p "$windows_cache"
        # What a stopped build left: its process is gone.
        local old
        for old in "$windows_cache"/.partial-* "$windows_cache"/.work-*; do
            [ -e "$old" ] || continue
            kill -0 "${old##*-}" 2>/dev/null || as_root rm -rf "$old"
        done
        echo "build.sh: the cache has no Windows libraries of this kind; building $key"
        local started=$SECONDS
        if ! as_root bash -c "$(declare -f windows_build_dependencies windows_fetch_source \
            windows_source_version windows_logged)
            $(declare -p windows_sources windows_apt_options windows_toolchain windows_host_qt \
                windows_qtbase_options windows_module_options windows_geographiclib_options)
            set -euo pipefail
            windows_build_dependencies '$partial' '$work'"; then
            echo "build.sh: building the Windows libraries failed; the logs are in $work" >&2
            exit 1
        fi
        as_root mv -T "$partial" "$prefix"
        as_root rm -rf "$work"
        # Prefixes of other versions or options are of no further use.
        for old in "$windows_cache"/mingw-w64-x86_64_*; do
            [ "$old" = "$prefix" ] || as_root rm -rf "$old"
        done
        echo "build.sh: built the Windows libraries in $((SECONDS - started)) s"
    fi
    windows_prefix=$prefix
}
