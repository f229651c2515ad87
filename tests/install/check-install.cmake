# Installs the build into a scratch prefix and checks that a Linux desktop finds the program:
# the binary, its desktop entry pointing at it, the icon the entry names, and the sample tracks.
set(prefix "${BINARY_DIR}/install-check")
file(REMOVE_RECURSE "${prefix}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BINARY_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(path bin/qelvo bin/qelvo-track share/applications/qelvo.desktop
             share/icons/hicolor/scalable/apps/qelvo.svg
             share/qelvo/examples/walk-degrees.trk share/qelvo/examples/ride-metres.trk)
    if(NOT EXISTS "${prefix}/${path}")
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endforeach()
file(STRINGS "${prefix}/share/applications/qelvo.desktop" entry)
foreach(line "Type=Application" "Exec=qelvo" "Icon=qelvo")
    list(FIND entry "${line}" found)
    if(found LESS 0)
        message(FATAL_ERROR "the desktop entry lacks ${line}")
    endif()
endforeach()
file(REMOVE_RECURSE "${prefix}")
message(STATUS "installed layout is complete")
