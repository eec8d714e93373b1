#!/bin/sh
# Rewrites the golden packages of the XLSX writer's tests from the current code.
# Run it only on purpose, then look at what changed in every part of every
# package under goldens/ before committing it: the tests compare against
# whatever this writes, byte for byte.
#   tests/spreadsheet/xlsx/make_goldens.sh [build dir, default build/asan]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=${1:-$root/build/asan}
cmake --build "$build" --target spreadsheet_xlsx_tests
cd "$build"
HX_MAKE_GOLDENS=1 QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
  ./tests/spreadsheet/xlsx/spreadsheet_xlsx_tests --gtest_filter='*XlsxGolden*'
git -C "$root" status --short -- "$here/goldens"
