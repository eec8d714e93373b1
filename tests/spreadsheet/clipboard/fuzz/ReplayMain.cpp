// Without libFuzzer: every seed, each of its truncations and each of its
// bytes set to a few telling values go through the target once.

#include "ClipboardFuzzSeeds.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main()
{
    long runs = 0;
    auto run = [&](const QByteArray& bytes) {
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
        ++runs;
    };
    for (const QByteArray& seed : ClipboardFuzzSeeds()) {
        for (qsizetype length = 0; length <= seed.size(); ++length)
            run(seed.left(length));
        for (qsizetype at = 0; at < seed.size(); ++at) {
            for (char value : {'\x00', '\x01', '\x05', '\x7F', '\x80', '\xFF'}) {
                QByteArray mutated = seed;
                mutated[at] = value;
                run(mutated);
            }
        }
    }
    std::printf("%ld inputs read\n", runs);
    return 0;
}
