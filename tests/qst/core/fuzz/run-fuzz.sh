#!/bin/sh
# Runs the questionnaire archive libFuzzer target (HX_QST_FUZZ_BIN, linked by
# a build with HX_BUILD_FUZZ) on a corpus seeded from the test fixtures.
#
#   run-fuzz.sh WORKDIR [libFuzzer options...]
#   e.g. HX_QST_FUZZ_BIN=build/asan/tests/qst/core/qst_archive_fuzz run-fuzz.sh /tmp/qstfuzz -runs=100000
set -eu

here=$(cd "$(dirname "$0")" && pwd)
work=${1:?usage: run-fuzz.sh WORKDIR [libFuzzer options...]}
shift
bin=${HX_QST_FUZZ_BIN:?HX_QST_FUZZ_BIN names the fuzz target}
mkdir -p "$work/corpus"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/../../../lsan.supp}
HX_QST_FUZZ_SEEDS="$work/corpus" "$bin" -runs=0 "$work/corpus" >/dev/null 2>&1
exec "$bin" -max_len=65536 -timeout=10 -rss_limit_mb=4096 -artifact_prefix="$work/" "$@" "$work/corpus"
