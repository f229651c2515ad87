# Configures BINARY_DIR from SOURCE_DIR with the serial line read through the Qt serial port
# module, builds the link tests there and runs them.
function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${what} failed (${result})")
    endif()
endfunction()

run("configuring ${BINARY_DIR}" ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    -DQELVO_SANITIZE=${SANITIZE} -DQELVO_QT_SERIAL_PORT=ON)
# As many compilers as the test holds processors of ctest.
run("building the link tests" ${CMAKE_COMMAND} --build ${BINARY_DIR} --target link_tests -j 4)
run("the link tests" ${CMAKE_CTEST_COMMAND} --test-dir ${BINARY_DIR} -L link --output-on-failure
    --timeout 300)
