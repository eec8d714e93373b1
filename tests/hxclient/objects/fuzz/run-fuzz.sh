#!/bin/sh
# Builds the server-reply libFuzzer target with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it on a corpus seeded from the test
# documents, each prefixed by every reader's selector byte. Outside the normal
# build: the readers' sources are compiled directly against Qt and libxml2,
# unless HX_SERVER_XML_FUZZ_BIN names the target as a build with HX_BUILD_FUZZ
# linked it.
#
#   run-fuzz.sh WORKDIR [libFuzzer options...]
#   e.g. run-fuzz.sh /tmp/serverxmlfuzz -runs=1000000
set -eu

here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../../../../src" && pwd)
work=${1:?usage: run-fuzz.sh WORKDIR [libFuzzer options...]}
shift
mkdir -p "$work/corpus"
bin=${HX_SERVER_XML_FUZZ_BIN:-$work/server_xml_fuzz}

# The readers' own sources; the object classes that need cryptography are left out.
objects="$src/hxclient/objects/HxObjectList.cpp $src/hxclient/objects/HxNamedObject.cpp
    $src/hxclient/objects/HxClientDatabase.cpp $src/hxclient/objects/HxCompartment.cpp
    $src/hxclient/objects/HxCompartmentTree.cpp $src/hxclient/objects/HxClientMetadata.cpp
    $src/hxclient/objects/HxObjectRead.cpp $src/hxclient/objects/HxMessage.cpp $src/hxclient/objects/HxModel.cpp
    $src/hxclient/objects/HxAxisValues.cpp $src/common/crypto/Base64.cpp
    $src/hxclient/objects/HxCampagne.cpp $src/hxclient/objects/HxAnswer.cpp $src/hxclient/objects/HxEntity.cpp
    $src/hxclient/objects/HxAnswersReply.cpp
    $src/hxclient/protocol/EnumLabels.cpp
    $src/hxclient/objects/HxRights.cpp $src/hxclient/objects/HxGroup.cpp $src/hxclient/objects/HxPolling.cpp
    $src/hxclient/objects/HxPasswordPolicy.cpp $src/hxclient/actions/*.cpp
    $src/hxclient/commands/HxReplyDecoders.cpp $src/hxclient/commands/HxViewTableData.cpp
    $src/hxclient/commands/HxModelReply.cpp"
sources="$here/ServerXmlFuzz.cpp $here/ServerXmlReaders.cpp $objects $src/hxclient/xml/*.cpp
    $src/common/xml/*.cpp $src/common/system/OnDemandLibrary.cpp $src/common/text/*.cpp $src/common/lang/*.cpp $src/common/base/*.cpp
    $src/common/containers/*.cpp"
rebuild=1
if [ -n "${HX_SERVER_XML_FUZZ_BIN:-}" ]; then
    rebuild=0
elif [ -x "$bin" ]; then
    rebuild=0
    for f in $sources "$here"/*.h "$src"/hxclient/objects/*.h "$src"/hxclient/actions/*.h "$src"/hxclient/commands/*.h "$src"/hxclient/xml/*.h "$src"/common/*/*.h "$0"; do
        [ "$f" -nt "$bin" ] && rebuild=1
    done
fi
if [ "$rebuild" = 1 ]; then
    # shellcheck disable=SC2046,SC2086
    clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -I"$src" -I"$here" $(pkg-config --cflags Qt6Core libxml-2.0) \
        $sources -o "$bin.tmp" $(pkg-config --libs Qt6Core libxml-2.0)
    mv "$bin.tmp" "$bin"
fi

# Seeds: the documents of the readers' tests and the replies of a hostile
# server, once per reader (copied: libFuzzer adds to the corpus folder it is
# given). Written by one process: a shell loop forking twice per seed took
# minutes on a loaded machine.
readers=$(grep -c '^    {"' "$here/ServerXmlReaders.cpp")
/usr/bin/python3 - "$work/corpus" "$readers" "$here"/../data/*.xml "$here"/../../actions/data/*.xml "$here"/seeds/*.xml <<'EOF_SEEDS'
import os, sys
corpus, readers, files = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
for f in files:
    if not os.path.exists(f):
        continue
    data = open(f, 'rb').read()
    stem = os.path.splitext(os.path.basename(f))[0]
    for i in range(readers):
        seed = os.path.join(corpus, '%s-%d' % (stem, i))
        if not os.path.exists(seed):
            with open(seed, 'wb') as out:
                out.write(bytes([i]) + data)
EOF_SEEDS

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/../../../lsan.supp}
exec "$bin" -dict="$here/../../../common/xml/fuzz/xml.dict" -max_len=8192 -timeout=10 -rss_limit_mb=4096 \
    -artifact_prefix="$work/" "$@" "$work/corpus"
