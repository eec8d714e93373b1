#!/bin/sh
# Builds and runs the spreadsheet's libFuzzer targets.
#
#   run-fuzz.sh build BUILDDIR
#       configures BUILDDIR as a clang build with HX_BUILD_FUZZ (every library
#       instrumented for coverage, AddressSanitizer and UndefinedBehaviorSanitizer)
#       and builds the fuzz executables only; ccache makes rebuilds cheap.
#   run-fuzz.sh run BUILDDIR TARGET [libFuzzer options...]
#       runs one target (formula, numfmt, typed_value, mfc_xml, chart_styles, chart_part) on its corpus in
#       BUILDDIR/corpus-TARGET, seeded from the project's own samples and
#       with a dictionary of the target's tokens (seeds.py); finds
#       are written as BUILDDIR/TARGET-crash-... and the like.
#   e.g. run-fuzz.sh run build/fuzz numfmt -runs=1000000
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
mode=${1:?usage: run-fuzz.sh build|run BUILDDIR [TARGET options...]}
dir=${2:?usage: run-fuzz.sh build|run BUILDDIR [TARGET options...]}

case "$mode" in
build)
    # Share compiled objects with other clones of the tree.
    export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE= \
            -DCMAKE_C_FLAGS="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" \
            -DHX_BUILD_FUZZ=ON -DHX_BUILD_TESTS=OFF -DHX_BUILD_BENCH=OFF -DHX_SANITIZE=OFF >/dev/null
    fi
    exec cmake --build "$dir" --target spreadsheet_fuzz -j "${HX_FUZZ_JOBS:-$(nproc)}"
    ;;
run)
    target=${3:?usage: run-fuzz.sh run BUILDDIR TARGET [options...]}
    shift 3
    bin="$dir/tests/spreadsheet/fuzz/spreadsheet_${target}_fuzz"
    [ -x "$bin" ] || { echo "$bin is not built: run-fuzz.sh build $dir" >&2; exit 2; }
    corpus="$dir/corpus-$target"
    # Seeds are rewritten on every run (they are few) so that new samples
    # reach the corpus; libFuzzer keeps adding its finds beside them.
    /usr/bin/python3 "$here/seeds.py" "$target" "$corpus" "$dir/$target.dict"
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
    export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
    export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
    exec "$bin" -dict="$dir/$target.dict" -max_len=1024 -timeout=60 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$dir/$target-" "$@" "$corpus"
    ;;
*)
    echo "usage: run-fuzz.sh build|run BUILDDIR [TARGET options...]" >&2
    exit 2
    ;;
esac
