#!/bin/bash
# Instructions to the first showing of the main window, the program against the
# bare window, counted by callgrind: unlike the times of compare.py they do not
# move with the machine's load. The count stops where each side closes its
# window right after showing it (QWidget::close).
#
#   bench/startup/instructions.sh [BUILD]        # default build/startup-bench
#   PROGRAM=path BARE=path bench/startup/instructions.sh
#
# Leaves the callgrind files in a temporary folder, named on the last line, for
# callgrind_annotate --inclusive=yes.
set -euo pipefail
build=${1:-build/startup-bench}
program=$(realpath "${PROGRAM:-$build/src/program/hxclient}")
bare=$(realpath "${BARE:-$build/bench/startup/bench_startup_bare_window}")
out=$(mktemp -d)

count() {
    local name=$1 binary=$2 home
    home=$(mktemp -d)
    mkdir -p "$home"/{home,config,data,cache,tmp}
    mkdir -m 700 "$home/runtime"
    (cd "$out" && HOME=$home/home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
        XDG_CACHE_HOME=$home/cache XDG_RUNTIME_DIR=$home/runtime TMPDIR=$home/tmp \
        HX_QUIT_AFTER_FIRST_SHOW=1 QT_QPA_PLATFORM=offscreen \
        valgrind --tool=callgrind --dump-before='QWidget::close()' \
        --callgrind-out-file="$out/$name.out" "$binary" >"$out/$name.log" 2>&1)
    rm -rf "$home"
    awk '/^summary:/ {print $2; exit}' "$out/$name.out.1"
}

program_count=$(count program "$program")
bare_count=$(count bare "$bare")
echo "program: $program_count instructions to the first showing"
echo "bare:    $bare_count instructions to the first showing"
awk -v p="$program_count" -v b="$bare_count" 'BEGIN {printf "ratio:   %.2f\n", p / b}'
echo "callgrind files: $out"
