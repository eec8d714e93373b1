#!/bin/sh
# Builds the XML reader's libFuzzer target with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it on a corpus seeded from the test
# documents. Outside the normal build: the reader's sources are compiled
# directly against Qt and libxml2, unless HX_XML_FUZZ_BIN names the target
# as a build with HX_BUILD_FUZZ linked it.
#
#   run-fuzz.sh WORKDIR [libFuzzer options...]
#   e.g. run-fuzz.sh /tmp/xmlfuzz -runs=1000000
set -eu

here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../../../../src" && pwd)
work=${1:?usage: run-fuzz.sh WORKDIR [libFuzzer options...]}
shift
mkdir -p "$work/corpus"
bin=${HX_XML_FUZZ_BIN:-$work/xml_reader_fuzz}

sources="$here/XmlReaderFuzz.cpp $src/common/xml/*.cpp $src/common/system/OnDemandLibrary.cpp $src/common/text/*.cpp $src/common/base/*.cpp
    $src/common/lang/*.cpp"
rebuild=1
if [ -n "${HX_XML_FUZZ_BIN:-}" ]; then
    rebuild=0
elif [ -x "$bin" ]; then
    rebuild=0
    for f in $sources "$src"/common/xml/*.h "$src"/common/system/OnDemandLibrary.h "$src"/common/text/*.h "$src"/common/base/*.h "$src"/common/lang/*.h "$0"; do
        [ "$f" -nt "$bin" ] && rebuild=1
    done
fi
if [ "$rebuild" = 1 ]; then
    # shellcheck disable=SC2046,SC2086
    clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -I"$src" $(pkg-config --cflags Qt6Core libxml-2.0) \
        $sources -o "$bin.tmp" $(pkg-config --libs Qt6Core libxml-2.0)
    mv "$bin.tmp" "$bin"
fi

# Seeds: the documents of the reader's tests and documents that pass the
# bounds on work (copied: libFuzzer adds to the corpus folder it is given).
cp -n "$here"/../data/*.xml "$here"/seeds/*.xml "$work/corpus/" 2>/dev/null || true

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/../../../lsan.supp}
exec "$bin" -dict="$here/xml.dict" -max_len=8192 -timeout=10 -rss_limit_mb=4096 \
    -artifact_prefix="$work/" "$@" "$work/corpus"
