#!/usr/bin/env bash
# Takes the README's screenshots anew from the real program under Xvfb: the start screen, the
# process choice, a plotted sample track, and the plot on a high-density screen. Run after a
# build: tools/screenshots.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$here/tests/e2e/with-xvfb.sh" "$here/tests/e2e/e2e.sh" "$build" "$here" start-screen "$out/start"
"$here/tests/e2e/with-xvfb.sh" "$here/tests/e2e/e2e.sh" "$build" "$here" file-path "$out/file"
QELVO_XVFB_SCREEN=2800x2800x24 "$here/tests/e2e/with-xvfb.sh" "$here/tests/e2e/e2e.sh" "$build" "$here" \
    high-density "$out/dense"
cp "$out/start/start-screen.png" "$out/start/process-choice.png" "$out/file/plot.png" \
    "$out/dense/plot-high-density.png" "$here/docs/"
echo "screenshots written to $here/docs"
