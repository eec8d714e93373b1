#!/bin/sh
# Runs a libFuzzer target (HX_QST_FUZZ_BIN, linked by a build with
# HX_BUILD_FUZZ: the questionnaire targets, and those of the server replies)
# on a corpus in WORKDIR/corpus, with the options of that target below
# (dictionary, longest input, time-out per input), so that a run by hand is
# the run of its short test. Options given here come after them and win.
#
# The first time only, the target writes its seeds into the corpus as it
# starts, in a run of its own that reads no corpus and stops there
# (-runs=0); WORKDIR/seeded marks that this run ended well. A run that died
# while seeding leaves no mark, and the next one seeds (the seeds already
# whole are kept); a corpus seeded, then pruned or merged, stays as it was
# left, and no pass over the whole corpus is spent on seeding it.
#
#   run-fuzz.sh WORKDIR [libFuzzer options...]
#   e.g. HX_QST_FUZZ_BIN=build/asan/tests/qst/core/qst_archive_fuzz run-fuzz.sh /tmp/qstfuzz -runs=100000
set -eu

here=$(cd "$(dirname "$0")" && pwd)
work=${1:?usage: run-fuzz.sh WORKDIR [libFuzzer options...]}
shift
bin=${HX_QST_FUZZ_BIN:?HX_QST_FUZZ_BIN names the fuzz target}
mkdir -p "$work/corpus"

gui=$here/../../gui/fuzz
case $(basename "$bin") in
    qst_display_fuzz | qst_print_fuzz | qst_part_fuzz)
        options="-max_len=262144 -timeout=30 -dict=$gui/display.dict" ;;
    qst_paste_fuzz)
        # Its seeds are a few lines: libFuzzer would lengthen them only a
        # few bytes at a time, and the pastes of many rows and columns
        # (pattern items inserted, cells past the sheet's) need more at once.
        options="-max_len=16384 -len_control=0 -timeout=30" ;;
    hxclient_user_list_fuzz)
        options="-max_len=8192 -timeout=10 -dict=$here/../../../common/xml/fuzz/xml.dict" ;;
    qst_archive_fuzz_full | qst_picture_fuzz)
        options="-max_len=65536 -timeout=20" ;;
    *)
        options="-max_len=65536 -timeout=10" ;;
esac

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/../../../lsan.supp}
# The stack of a report of undefined behaviour, whatever else was asked.
case ${UBSAN_OPTIONS:-} in
    *print_stacktrace=*) ;;
    "") export UBSAN_OPTIONS=print_stacktrace=1 ;;
    *) export UBSAN_OPTIONS="$UBSAN_OPTIONS:print_stacktrace=1" ;;
esac
if [ ! -e "$work/seeded" ]; then
    HX_QST_FUZZ_SEEDS="$work/corpus" "$bin" -runs=0 -artifact_prefix="$work/"
    : >"$work/seeded"
fi
# shellcheck disable=SC2086
exec "$bin" $options -rss_limit_mb=4096 -artifact_prefix="$work/" "$@" "$work/corpus"
