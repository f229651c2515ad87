# Installs the build into a scratch prefix and checks that a Linux desktop finds the program:
# the binary, its desktop entry pointing at it and handing it the file opened, the icon the entry
# names, the track files' type the entry opens, and the sample tracks.
set(prefix "${BINARY_DIR}/install-check")
file(REMOVE_RECURSE "${prefix}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BINARY_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(path bin/qelvo bin/qelvo-track share/applications/qelvo.desktop
             share/icons/hicolor/scalable/apps/qelvo.svg share/mime/packages/qelvo.xml
             share/qelvo/examples/walk-degrees.trk share/qelvo/examples/ride-metres.trk)
    if(NOT EXISTS "${prefix}/${path}")
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endforeach()
file(STRINGS "${prefix}/share/applications/qelvo.desktop" entry)
foreach(line "Type=Application" "Exec=qelvo %f" "Icon=qelvo"
             "MimeType=application/x-qelvo-track;application/gpx+xml;")
    list(FIND entry "${line}" found)
    if(found LESS 0)
        message(FATAL_ERROR "the desktop entry lacks ${line}")
    endif()
endforeach()
# The entry as the desktop's own tools read it: no error, no warning, not even a hint.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
    execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${prefix}/share/applications/qelvo.desktop"
                    RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said)
    if(NOT result EQUAL 0 OR NOT said STREQUAL "")
        message(FATAL_ERROR "desktop-file-validate on the desktop entry: ${said}")
    endif()
else()
    message(WARNING "desktop-file-validate (desktop-file-utils) not found: the entry is unchecked")
endif()
file(STRINGS "${prefix}/share/mime/packages/qelvo.xml" types REGEX "type=\"application/x-qelvo-track\"")
file(STRINGS "${prefix}/share/mime/packages/qelvo.xml" globs REGEX "<glob pattern=\"\\*\\.trk\"/>")
if(NOT types OR NOT globs)
    message(FATAL_ERROR "the track files' type application/x-qelvo-track for *.trk is not defined")
endif()
file(REMOVE_RECURSE "${prefix}")
message(STATUS "installed layout is complete")
