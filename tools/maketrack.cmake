# The sample track files in examples/ are written by the program's own writer; the test keeps the
# committed files equal to what it writes. Regenerate with: maketrack <source>/examples
add_executable(maketrack maketrack.cpp)
target_link_libraries(maketrack PRIVATE qelvo_track)
target_compile_features(maketrack PRIVATE cxx_std_20)
add_test(NAME maketrack_examples COMMAND maketrack --check ${PROJECT_SOURCE_DIR}/examples)
set_tests_properties(maketrack_examples PROPERTIES LABELS track ENVIRONMENT "LC_ALL=C.UTF-8")
