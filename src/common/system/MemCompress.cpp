/*
 * Inflates zlib data from one device into another through two fixed buffers, so memory use does
 * not grow with the data. TInflater owns the zlib state and frees it on return or throw. Errors
 * are raised as EZDecompressionError, and chunks written before one stay in the destination.
 */
#include "common/system/MemCompress.h"

#include <QIODevice>

#include <zlib.h>

namespace {

constexpr qint64 kChunkSize = 65536;

class TInflater {
public:
    TInflater()
    {
        if (inflateInit(&m_stream) != Z_OK)
            throw EZDecompressionError(QStringLiteral("TMemCompress.Decompress: zlib cannot start"));
    }
    ~TInflater() { inflateEnd(&m_stream); }
    // A copy would end the same zlib state twice.
    TInflater(const TInflater&) = delete;
    TInflater& operator=(const TInflater&) = delete;

    z_stream& Stream() { return m_stream; }

private:
    // Zeroed because inflateInit reads the allocator fields, where null selects zlib's own
    // allocator.
    z_stream m_stream{};
};

QString ZlibMessage(const z_stream& stream, int code)
{
    const char* text = stream.msg ? stream.msg : zError(code);
    return QStringLiteral("TMemCompress.Decompress: ") + QString::fromLatin1(text);
}

void WriteAll(QIODevice& destination, const char* data, qint64 size)
{
    if (size > 0 && destination.write(data, size) != size)
        throw EZDecompressionError(QStringLiteral("TMemCompress.Decompress: cannot write the output"));
}

} // namespace

void TMemCompress::Decompress(QIODevice& source, QIODevice& destination, qint64 maxOutput)
{
    TInflater inflater;
    z_stream& z = inflater.Stream();
    QByteArray input(kChunkSize, Qt::Uninitialized);
    QByteArray output(kChunkSize, Qt::Uninitialized);
    qint64 total = 0;
    int code = Z_OK;
    while (code != Z_STREAM_END) {
        if (z.avail_in == 0) {
            // A read may go past the end of the zlib data: if that ends 1000 bytes into a chunk of
            // 65536, avail_in is left at 64536 and the final seek steps back that far.
            const qint64 got = source.read(input.data(), kChunkSize);
            if (got <= 0)
                throw EZDecompressionError(QStringLiteral("TMemCompress.Decompress: unexpected end of data"));
            z.next_in = reinterpret_cast<Bytef*>(input.data());
            z.avail_in = static_cast<uInt>(got);
        }
        z.next_out = reinterpret_cast<Bytef*>(output.data());
        z.avail_out = static_cast<uInt>(kChunkSize);
        code = inflate(&z, Z_NO_FLUSH);
        if (code != Z_OK && code != Z_STREAM_END)
            throw EZDecompressionError(ZlibMessage(z, code == Z_NEED_DICT ? Z_DATA_ERROR : code));
        const qint64 produced = kChunkSize - z.avail_out;
        total += produced;
        // Tested before writing: with a limit of 100000, a first full chunk of 65536 is written,
        // and a second makes 131072 and throws unwritten.
        if (total > maxOutput)
            throw EZDecompressionError(QStringLiteral("TMemCompress.Decompress: data too large"));
        WriteAll(destination, output.constData(), produced);
    }
    // Leave the source just after the compressed data, as a reader would.
    if (z.avail_in > 0 && !source.isSequential())
        source.seek(source.pos() - z.avail_in);
}
