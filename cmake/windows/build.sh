# ./build.sh windows: the window and the companion for 64-bit Windows, cross-built with the same
# CMake files as on Linux against the libraries of dependencies.sh, into build-windows/ (or
# QELVO_WINDOWS_BUILD_DIR), and a folder that runs as it is: build-windows/deploy/.
#
# deploy/ holds the programs; the DLLs they load (Qt's, GeographicLib's, and the compiler's C++,
# GCC and thread libraries), found by following what each file imports; Qt's platform and style
# plugins; Qt's Japanese translations (Debian's qt6-translations-l10n, the same files as on Linux)
# in translations/, where qt.conf tells Qt to look; and the design's font with its licence in
# fonts/, which the programs load at start.

source "$here/cmake/windows/dependencies.sh"
source "$here/cmake/windows/package.sh"

windows_build_dir=${QELVO_WINDOWS_BUILD_DIR:-"$here/build-windows"}
windows_configure_options=()
windows_mingw_dirs=(
    "/usr/lib/gcc/x86_64-w64-mingw32/$(x86_64-w64-mingw32-g++-posix -dumpversion)"
    /usr/x86_64-w64-mingw32/lib
)
windows_plugins=(platforms/qwindows.dll platforms/qoffscreen.dll styles/qwindowsvistastyle.dll)
windows_font=/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf
windows_font_licence=/usr/share/doc/fonts-ipafont-gothic/copyright
windows_translations=/usr/share/qt6/translations

# The DLLs a Windows program or library imports, by name.
windows_imports() {
    x86_64-w64-mingw32-objdump -p "$1" | awk '/DLL Name:/ { print $3 }'
}

# Copies into folder every DLL that the files given import, and those that they import in turn,
# from the Windows prefix and the compiler's folders; the system's own DLLs are in none of them.
windows_copy_imports() {
    local folder=$1
    shift
    local queue=("$@") seen=" " file name dir
    while [ ${#queue[@]} -gt 0 ]; do
        file=${queue[0]}
        queue=("${queue[@]:1}")
        while read -r name; do
            case "$seen" in *" ${name,,} "*) continue ;; esac
            seen+="${name,,} "
            for dir in "$windows_prefix/bin" "${windows_mingw_dirs[@]}"; do
                if [ -f "$dir/$name" ]; then
                    cp "$dir/$name" "$folder/"
                    queue+=("$dir/$name")
                    break
                fi
            done
        done < <(windows_imports "$file")
    done
}

windows_deploy() {
    local deploy="$windows_build_dir/deploy"
    local next="$windows_build_dir/.deploy-$$"
    rm -rf "$next"
    mkdir -p "$next/translations" "$next/fonts"
    cp "$windows_build_dir/app/qelvo.exe" "$windows_build_dir/cli/qelvo-track.exe" "$next/"
    local plugin
    for plugin in "${windows_plugins[@]}"; do
        mkdir -p "$next/$(dirname "$plugin")"
        cp "$windows_prefix/plugins/$plugin" "$next/$plugin"
    done
    windows_copy_imports "$next" "$next"/*.exe "${windows_plugins[@]/#/$next/}"
    # The build tree keeps the symbols for a debugger; what is shipped needs none.
    find "$next" -name '*.exe' -o -name '*.dll' | xargs x86_64-w64-mingw32-strip --strip-unneeded
    # Qt takes its folders from qt.conf beside the program; without it, from the folder above
    # Qt6Core.dll.
    printf '[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n' >"$next/qt.conf"
    # qt_ja.qm only names the modules' own catalogues, which it loads beside it.
    cp "$windows_translations"/qt_ja.qm "$windows_translations"/qt[a-z]*_ja.qm "$next/translations/"
    cp "$windows_font" "$next/fonts/"
    cp "$windows_font_licence" "$next/fonts/ipagp-copyright.txt"
    rm -rf "$deploy"
    mv "$next" "$deploy"
}

# Builds the programs with $1 jobs (by default one for each core); windows_configure_options
# adds to the tree's configuration.
build_windows() {
    local jobs=${1:-$(nproc)}
    windows_dependencies
    echo "build.sh: the Windows libraries are in $windows_prefix"
    mkdir -p "$windows_build_dir"
    # A tree configured against libraries of another kind keeps their paths in its cache.
    local fresh=()
    if [ "$(cat "$windows_build_dir/libraries" 2>/dev/null)" != "$windows_prefix" ]; then
        fresh=(--fresh)
    fi
    cmake "${fresh[@]}" -S "$here" -B "$windows_build_dir" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$windows_toolchain" -DCMAKE_PREFIX_PATH="$windows_prefix" \
        "${windows_host_qt[@]}" -DCMAKE_BUILD_TYPE=Release "${windows_configure_options[@]}" \
        >"$windows_build_dir/configure.log" ||
        { cat "$windows_build_dir/configure.log" >&2; exit 1; }
    echo "$windows_prefix" >"$windows_build_dir/libraries"
    cmake --build "$windows_build_dir" --target qelvo qelvo-track -j"$jobs"
    windows_deploy
    echo "build.sh: the Windows programs are in $windows_build_dir/deploy"
    windows_package
}
