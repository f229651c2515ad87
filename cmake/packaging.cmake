# The Debian package (cpack -G DEB): both programs, the desktop entry, the icon and the sample
# tracks. dpkg-shlibdeps finds the libraries the programs link; the rest they need at run time is
# declared here: the Japanese fonts the window and the page are laid out for, Qt's platform
# plugins, Wayland's among them (a Debian desktop starts a Wayland session by default), and Qt's
# Japanese translation of its own texts (file dialog, command-line help).
#
# Debian's rules for what goes with it: the copyright and the changelog in the documentation
# folder, compressed without a time stamp, and a manual page for each program, made from its own
# --help at build time so that the page says what the program says.

install(FILES ${PROJECT_SOURCE_DIR}/data/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(compressed_docs ${PROJECT_BINARY_DIR}/doc)
add_custom_command(OUTPUT ${compressed_docs}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/data/changelog ${compressed_docs}/changelog
    COMMAND gzip -9nf ${compressed_docs}/changelog
    DEPENDS ${PROJECT_SOURCE_DIR}/data/changelog
    VERBATIM)
set(doc_outputs ${compressed_docs}/changelog.gz)
install(FILES ${compressed_docs}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

find_program(HELP2MAN help2man)
if(HELP2MAN)
    # The name line and the references come from data/PROGRAM.h2m; help2man decodes the program's
    # output and that file by the locale it is given. The companion's page also holds the help of
    # each of its commands (cmake/commandpages.cmake).
    set(command_pages ${compressed_docs}/qelvo-track-commands.h2m)
    add_custom_command(OUTPUT ${command_pages}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed_docs}
        COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8
                ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:qelvo-track> -DOUTPUT=${command_pages}
                -P ${PROJECT_SOURCE_DIR}/cmake/commandpages.cmake
        DEPENDS qelvo-track ${PROJECT_SOURCE_DIR}/cmake/commandpages.cmake
        VERBATIM)
    set(qelvo_includes --include=${PROJECT_SOURCE_DIR}/data/qelvo.h2m)
    set(qelvo_depends)
    set(qelvo-track_includes --include=${PROJECT_SOURCE_DIR}/data/qelvo-track.h2m
        --include=${command_pages})
    set(qelvo-track_depends ${command_pages})
    foreach(program qelvo qelvo-track)
        add_custom_command(OUTPUT ${compressed_docs}/${program}.1.gz
            COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed_docs}
            COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
                    ${HELP2MAN} --locale=C.UTF-8 --no-info --no-discard-stderr --section=1
                    ${${program}_includes}
                    --output=${compressed_docs}/${program}.1 $<TARGET_FILE:${program}>
            COMMAND gzip -9nf ${compressed_docs}/${program}.1
            DEPENDS ${program} ${PROJECT_SOURCE_DIR}/data/${program}.h2m ${${program}_depends}
            VERBATIM)
        list(APPEND doc_outputs ${compressed_docs}/${program}.1.gz)
        install(FILES ${compressed_docs}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endforeach()
else()
    message(STATUS "help2man not found: no manual pages (Debian's help2man makes them)")
endif()
add_custom_target(docs ALL DEPENDS ${doc_outputs})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qelvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "ＱＥＬＶＯ developers <qelvo@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop companion of the ＱＥＬＶＯ GPS track logger")
set(CPACK_PACKAGE_DESCRIPTION
    "Receives a recorded track over an RS-232C serial port, saves it as a track\n\
file or GPX 1.1, reads such files back, draws the track and prints it on one\n\
page. qelvo-track does the same from the command line, with no display.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-ipafont-gothic, fonts-noto-cjk, qt6-qpa-plugins, qt6-translations-l10n, qt6-wayland")
set(CPACK_STRIP_FILES ON)
include(CPack)
