#!/bin/sh
# Rewrites the golden images of the chart backend from the current code.
# Run it only on purpose, then look at every changed PNG under goldens/ before
# committing it: the tests compare against whatever this writes.
#   tests/spreadsheet/paint/charts/make_goldens.sh [build dir, default build/asan]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
build=${1:-$root/build/asan}
cmake --build "$build" --target spreadsheet_paint_charts_tests
cd "$build"
HX_MAKE_GOLDENS=1 QT_QPA_PLATFORM=offscreen QT_FONT_DPI=96 ASAN_OPTIONS=detect_leaks=0 \
  ./tests/spreadsheet/paint/charts/spreadsheet_paint_charts_tests --gtest_filter='*Golden*'
git -C "$root" status --short -- "$here/goldens"
