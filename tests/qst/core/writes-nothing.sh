#!/bin/sh
# Runs the archive reader's tests (hostile archives among them) with a fresh
# HOME and TMPDIR and fails when anything was written there.
#   writes-nothing.sh TEST_BINARY
set -u
bin=${1:?usage: writes-nothing.sh TEST_BINARY}
home=$(mktemp -d)
tmp=$(mktemp -d)
# Qt makes its runtime folder when a test starts a GUI application: it is Qt's, not the reader's.
runtime=$(mktemp -d)
chmod 700 "$runtime"
# Leaks are the executable's own run's to find (its shards run it whole);
# here the leak checker's stop of the process at exit only costs time, and
# its tracer has been seen to fault on that stop.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
HOME=$home TMPDIR=$tmp XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=offscreen "$bin" --gtest_filter='QstReaderTest.*' >/dev/null
status=$?
left=$(find "$home" "$tmp" -mindepth 1 | head -5)
rm -rf "$home" "$tmp" "$runtime"
[ "$status" -eq 0 ] || exit "$status"
if [ -n "$left" ]; then
    echo "written by the reader: $left" >&2
    exit 1
fi
