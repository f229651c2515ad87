# Writes the help2man include that gives the companion's manual page the help of each of its
# commands, as the program itself prints it, in the order its own help lists them.
# Usage: cmake -DPROGRAM=qelvo-track -DOUTPUT=file.h2m -P commandpages.cmake
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help failed")
endif()
# The commands are the block after "コマンド:", up to the first empty line; each usage line starts
# with two spaces and the command's name.
string(FIND "${help}" "コマンド:\n" start)
if(start LESS 0)
    message(FATAL_ERROR "${PROGRAM} --help lists no commands")
endif()
string(SUBSTRING "${help}" ${start} -1 block)
string(FIND "${block}" "\n\n" end)
string(SUBSTRING "${block}" 0 ${end} block)
string(REGEX MATCHALL "\n  [a-z]+" found "${block}")
set(commands "")
foreach(line IN LISTS found)
    string(STRIP "${line}" name)
    list(APPEND commands ${name})
endforeach()
list(REMOVE_DUPLICATES commands)

set(page "[コマンドごとの説明]\n")
foreach(command IN LISTS commands)
    execute_process(COMMAND ${PROGRAM} ${command} --help OUTPUT_VARIABLE text RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${PROGRAM} ${command} --help failed")
    endif()
    # As roff reads it: backslashes and dashes escaped, no line taken for a request.
    string(REPLACE "\\" "\\e" text "${text}")
    string(REPLACE "-" "\\-" text "${text}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    string(REPLACE "-" "\\-" shown "${command}")
    string(APPEND page ".SS \"qelvo\\-track ${shown}\"\n.nf\n${text}.fi\n")
endforeach()
file(WRITE ${OUTPUT} "${page}")
