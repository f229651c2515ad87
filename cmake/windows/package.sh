# The installer and the zip of the Windows programs, made from build-windows/deploy/ by
# build.sh windows: qelvo-VERSION-setup.exe (NSIS, cmake/windows/qelvo.nsi) and
# qelvo-VERSION-windows-x86_64.zip, whose folder qelvo-VERSION runs where it is unpacked. Both
# hold exactly the files of deploy/ and come out in the build folder beside it.

# The project's version, as CMake read it from the top CMakeLists.txt.
windows_version() {
    sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$windows_build_dir/CMakeCache.txt"
}

# Writes the NSIS lines that install every file of deploy/ (files.nsh) and those that remove
# them again, files before their folders, deepest first (unfiles.nsh).
windows_installer_lists() {
    local deploy=$1 out=$2
    local dir file
    : >"$out/files.nsh"
    : >"$out/unfiles.nsh"
    while read -r dir; do
        local win=${dir#.}
        win=${win//\//\\}
        echo "SetOutPath \"\$INSTDIR$win\"" >>"$out/files.nsh"
        while read -r file; do
            echo "File \"$deploy/${dir#./}/$file\"" | sed 's|/\./|/|; s|//|/|' >>"$out/files.nsh"
        done < <(find "$deploy/$dir" -maxdepth 1 -type f -printf '%f\n' | LC_ALL=C sort)
    done < <(cd "$deploy" && find . -type d | LC_ALL=C sort)
    # SetOutPath leaves the installer's working folder in the last one; the shortcut starts there.
    echo "SetOutPath \"\$INSTDIR\"" >>"$out/files.nsh"
    while read -r file; do
        file=${file#./}
        echo "Delete \"\$INSTDIR\\${file//\//\\}\"" >>"$out/unfiles.nsh"
    done < <(cd "$deploy" && find . -type f | LC_ALL=C sort)
    while read -r dir; do
        dir=${dir#./}
        echo "RMDir \"\$INSTDIR\\${dir//\//\\}\"" >>"$out/unfiles.nsh"
    done < <(cd "$deploy" && find . -mindepth 1 -type d | LC_ALL=C sort -r)
}

windows_package() {
    local deploy="$windows_build_dir/deploy"
    local version
    version=$(windows_version)
    local setup="$windows_build_dir/qelvo-$version-setup.exe"
    local zip="$windows_build_dir/qelvo-$version-windows-x86_64.zip"
    local work="$windows_build_dir/package"
    rm -rf "$work"
    mkdir -p "$work"
    windows_installer_lists "$deploy" "$work"
    local size
    size=$(du -sk "$deploy" | cut -f1)
    windows_logged "$work/makensis.log" makensis -V2 -INPUTCHARSET UTF8 -NOCD \
        -DVERSION="$version" -DOUTFILE="$setup.part" -DSIZE_KIB="$size" \
        -DFILES="$work/files.nsh" -DUNFILES="$work/unfiles.nsh" "$here/cmake/windows/qelvo.nsi"
    mv "$setup.part" "$setup"
    cp -a "$deploy" "$work/qelvo-$version"
    # The same time on every file, so that a zip of the same programs has the same bytes.
    (cd "$work" && cmake -E tar cf "$zip.part" --format=zip "--mtime=2000-01-01 00:00:00 UTC" \
        "qelvo-$version")
    mv "$zip.part" "$zip"
    rm -rf "$work/qelvo-$version"
    echo "build.sh: the installer is $setup"
    echo "build.sh: the zip is $zip"
}
