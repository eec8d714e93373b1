#pragma once
// zlib decompression of a memory stream (the data blocks of the older
// questionnaire files).

#include "common/base/HxException.h"

#include <QtGlobal>

class QIODevice;

// Damaged or truncated zlib data, or output beyond the allowed size.
class EZDecompressionError : public Exception {
public:
    using Exception::Exception;
};

class TMemCompress {
public:
    // The default bound of one decompressed block: file data decides the
    // output size, so it is always bounded.
    static constexpr qint64 kDefaultMaxOutput = qint64(256) * 1024 * 1024;

    // Inflates the zlib data of `source`, from its current position, and
    // appends the result to `destination` in chunks of 65536 bytes. Raises
    // EZDecompressionError on broken data or when more than `maxOutput` bytes
    // would come out.
    static void Decompress(QIODevice& source, QIODevice& destination, qint64 maxOutput = kDefaultMaxOutput);
};
