#!/usr/bin/env bash
# Runs ctest with the arguments given and, when a test fails, ends with the last lines each failed
# test printed, so that the reason stands at the end of a long log (where a CI shows it) and not
# only somewhere in the middle of the parallel output.
#
#   failed-tests.sh BUILD_DIR CTEST [ARGUMENTS...]
#
# The exit status is ctest's.
set -uo pipefail
build_dir=$1
shift
"$@"
status=$?
log=$build_dir/Testing/Temporary/LastTest.log
if [ "$status" -ne 0 ] && [ -r "$log" ]; then
    echo
    failed=$build_dir/Testing/Temporary/LastTestsFailed.log
    [ ! -r "$failed" ] || echo "== failed: $(cut -d: -f2 "$failed" | tr '\n' ' ')"
    echo "== the end of each failed test's output (all of it is in $log)"
    awk '
        / Testing: / { name = $3; n = 0; count = 0; collecting = 0; next }
        /^Output:$/ { collecting = 1; getline; next }
        /^<end of output>$/ { collecting = 0; next }
        collecting { lines[n++ % 30] = $0; count = n; next }
        /^Test Failed\.$/ && name != "" {
            print "-- " name ": " $0
            first = count > 30 ? count - 30 : 0
            for (i = first; i < count; i++) print "   " lines[i % 30]
            name = ""
        }
    ' "$log"
fi
exit "$status"
