#!/bin/sh
# Builds the comment rich-text libFuzzer target with clang (AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs it on a corpus seeded from the
# small comment fixtures. Outside the normal build: the reader is compiled
# directly against Qt, unless HX_RICH_TEXT_FUZZ_BIN names the target as a
# build with HX_BUILD_FUZZ linked it.
#
#   run-fuzz.sh WORKDIR [libFuzzer options...]
#   e.g. run-fuzz.sh /tmp/richtextfuzz -runs=1000000
set -eu

here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../../../../../src" && pwd)
work=${1:?usage: run-fuzz.sh WORKDIR [libFuzzer options...]}
shift
mkdir -p "$work/corpus"
bin=${HX_RICH_TEXT_FUZZ_BIN:-$work/rich_text_fuzz}

sources="$here/RichTextFuzz.cpp $src/spreadsheet/model/objects/ssRichText.cpp"
rebuild=1
if [ -n "${HX_RICH_TEXT_FUZZ_BIN:-}" ]; then
    rebuild=0
elif [ -x "$bin" ]; then
    rebuild=0
    for f in $sources "$src/spreadsheet/model/objects/ssRichText.h" "$0"; do
        [ "$f" -nt "$bin" ] && rebuild=1
    done
fi
if [ "$rebuild" = 1 ]; then
    # shellcheck disable=SC2046,SC2086
    clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -I"$src" $(pkg-config --cflags Qt6Gui) $sources -o "$bin.tmp" $(pkg-config --libs Qt6Gui)
    mv "$bin.tmp" "$bin"
fi

# Seeds copied: libFuzzer adds to the corpus folder it is given.
for f in "$here"/seeds/*.rtf; do
    seed="$work/corpus/$(basename "$f")"
    [ -e "$seed" ] || cp "$f" "$seed"
done

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/../../../../lsan.supp}
exec "$bin" -dict="$here/rtf.dict" -max_len=4096 -timeout=10 -rss_limit_mb=4096 \
    -artifact_prefix="$work/" "$@" "$work/corpus"
