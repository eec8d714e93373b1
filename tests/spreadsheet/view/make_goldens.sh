#!/bin/sh
# Rewrites the sheet goldens from the current painting. Run from the build
# directory (e.g. build/asan), then look at every changed PNG under
# tests/spreadsheet/view/goldens before committing it.
set -e
HX_MAKE_GOLDENS=1 QT_QPA_PLATFORM=offscreen ./tests/spreadsheet/view/spreadsheet_view_tests --gtest_filter='Sheets/SheetGoldenTest.*'
