# The Windows programs' tests run as Windows programs under Wine, in a prefix of the tests' own
# under the build tree (wine/prefix, made by the test wine_prefix before any other runs): CTest
# starts every test program through run.sh, which sets the prefix, quiets Wine and finds the DLLs
# in the libraries' prefix and the compiler's folders. Included by the top CMakeLists.txt before
# any target is made, so that each test program takes the launcher.
find_program(QELVO_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(QELVO_WINE64 NAMES wine64 REQUIRED)
find_program(QELVO_WINESERVER NAMES wineserver PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(QELVO_WINESERVER NAMES wineserver REQUIRED)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpversion OUTPUT_VARIABLE qelvo_gcc_version
    OUTPUT_STRIP_TRAILING_WHITESPACE)
set(QELVO_WINE_DIR ${PROJECT_BINARY_DIR}/wine)
set(QELVO_WINE_PREFIX ${QELVO_WINE_DIR}/prefix)
# Where a Windows program finds what it loads: Qt's and GeographicLib's DLLs, the compiler's.
list(GET CMAKE_PREFIX_PATH 0 qelvo_windows_libraries)
set(QELVO_WINE_DLL_DIRS
    ${qelvo_windows_libraries}/bin
    /usr/lib/gcc/x86_64-w64-mingw32/${qelvo_gcc_version}
    /usr/x86_64-w64-mingw32/lib)
string(REPLACE ";" " " QELVO_WINE_DLL_DIRS "${QELVO_WINE_DLL_DIRS}")
set(QELVO_WINE_PLUGINS ${qelvo_windows_libraries}/plugins)
set(QELVO_WINE_QT_PREFIX ${qelvo_windows_libraries})
set(QELVO_WINE_PREFIX_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/prefix.sh)
configure_file(${CMAKE_CURRENT_LIST_DIR}/run.sh.in ${QELVO_WINE_DIR}/run.sh @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QELVO_WINE_DIR}/run.sh)

# The font the programs load from the fonts folder beside them, and a qt.conf that finds Qt's
# Japanese translations (Debian's, which the programs ship) and its plugins, beside every test
# program too.
set(QELVO_WINE_FONT /usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf)

# The prefix, made and its server started before any test, ended after the last.
add_test(NAME wine_prefix
    COMMAND ${QELVO_WINE_PREFIX_SCRIPT} ${QELVO_WINE_DIR}/run.sh ${QELVO_WINE_PREFIX} start)
add_test(NAME wine_prefix_end
    COMMAND ${QELVO_WINE_PREFIX_SCRIPT} ${QELVO_WINE_DIR}/run.sh ${QELVO_WINE_PREFIX} stop)
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix LABELS wine TIMEOUT 300)
set_tests_properties(wine_prefix_end PROPERTIES FIXTURES_CLEANUP wine_prefix LABELS wine)
