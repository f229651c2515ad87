# The program's command line on a terminal with no display: --help and --version answer and end
# the program, a wrong option is refused; none of them needs the window system.
function(run_qelvo)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                --unset=QT_QPA_PLATFORM ${QELVO} ${ARGN}
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
    set(rc "${rc}" PARENT_SCOPE)
    set(out "${out}" PARENT_SCOPE)
    set(err "${err}" PARENT_SCOPE)
endfunction()

run_qelvo(--help)
if(NOT rc EQUAL 0 OR NOT out MATCHES "--port <device>" OR NOT out MATCHES "--version")
    message(FATAL_ERROR "qelvo --help: status ${rc}\n${out}${err}")
endif()
run_qelvo(--version)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^qelvo [0-9]+\\.[0-9]+")
    message(FATAL_ERROR "qelvo --version: status ${rc}\n${out}${err}")
endif()
run_qelvo(-platform offscreen --no-such-option)
if(rc EQUAL 0 OR NOT err MATCHES "no-such-option")
    message(FATAL_ERROR "qelvo --no-such-option: status ${rc}\n${out}${err}")
endif()
run_qelvo(-platform offscreen --port)
if(rc EQUAL 0 OR NOT err MATCHES "port")
    message(FATAL_ERROR "qelvo --port without a device: status ${rc}\n${out}${err}")
endif()
