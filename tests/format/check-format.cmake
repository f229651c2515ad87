# Lists every C++ file that clang-format would change; fails when there is one.
execute_process(COMMAND git ls-files "*.cpp" "*.h"
    WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE files RESULT_VARIABLE git_result
    OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT git_result EQUAL 0)
    file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h)
    list(FILTER files EXCLUDE REGEX "^build")
else()
    string(REPLACE "\n" ";" files "${files}")
endif()
set(drifting "")
foreach(f IN LISTS files)
    execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${f}
        WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE r OUTPUT_QUIET ERROR_QUIET)
    if(NOT r EQUAL 0)
        list(APPEND drifting ${f})
    endif()
endforeach()
if(drifting)
    list(JOIN drifting "\n  " shown)
    message(FATAL_ERROR "not formatted by .clang-format (run clang-format -i on them):\n  ${shown}")
endif()
list(LENGTH files n)
message(STATUS "${n} files formatted")
