/*
 * Tests a CRC taken over a whole stream and the inflating of zlib data from one stream to another,
 * using zlib itself as the reference. Small helpers wrap byte arrays in QBuffer objects and return
 * the result, so most tests compare plain values. The two functions treat the stream position
 * differently: the CRC goes back to the start, while decompression begins where the stream stands
 * and stops right after the compressed block.
 */
#include "common/system/MemCompress.h"
#include "common/system/StreamCRC32.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QRandomGenerator>

#include <zlib.h>

namespace {

QByteArray Compressed(const QByteArray& data)
{
    // compressBound gives the largest size the result can have. compress2 replaces it with the
    // real one, to which the array is then cut.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
                        static_cast<uLong>(data.size()), 9),
              Z_OK);
    out.resize(static_cast<qsizetype>(size));
    return out;
}

QByteArray RandomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The fixed seed yields the same bytes on each run, so a failure can be repeated.
    QRandomGenerator generator(42);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(generator.bounded(256));
    return bytes;
}

quint32 CrcOf(QByteArray bytes, bool& ok)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The recognizable start value lets callers see that a failed call leaves the result
    // untouched.
    quint32 crc = 0x12345678;
    ok = StreamCRC32(buffer, crc);
    return crc;
}

TEST(StreamCRC32, IsTheComplementOfTheUsualCrc)
{
    bool ok = false;
    // The usual CRC-32 of "abc" is 0x352441C2, and flipping all its bits gives 0xCADBBE3D.
    EXPECT_EQ(CrcOf("abc", ok), 0xCADBBE3Du);
    EXPECT_TRUE(ok);
    // Several chunks of 16384 bytes and a short last one, and an exact multiple.
    for (qsizetype size : {qsizetype(40000), qsizetype(32768), qsizetype(1)}) {
        // 40000 is two chunks and 7232 bytes; 32768 is exactly two, so the end shows only when
        // nothing more can be read.
        const QByteArray data = RandomBytes(size);
        const quint32 usual = static_cast<quint32>(
            crc32(0, reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size())));
        EXPECT_EQ(CrcOf(data, ok), ~usual) << size;
        EXPECT_TRUE(ok);
    }
}

TEST(StreamCRC32, ReadsFromTheStartAndRefusesEmptyOrUnreadableStreams)
{
    bool ok = true;
    EXPECT_EQ(CrcOf(QByteArray(), ok), 0x12345678u);
    EXPECT_FALSE(ok);

    QByteArray bytes("xabc");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // From position 3 only "c" would be read; equal values show that the function goes back to the
    // start.
    buffer.seek(3);
    quint32 crc = 0;
    EXPECT_TRUE(StreamCRC32(buffer, crc));
    bool fresh = false;
    EXPECT_EQ(crc, CrcOf("xabc", fresh));

    QBuffer closed(&bytes);   // never opened: reads fail
    crc = 7;
    EXPECT_FALSE(StreamCRC32(closed, crc));
    EXPECT_EQ(crc, 7u);
}

QByteArray Decompressed(const QByteArray& compressed, qint64 limit = TMemCompress::kDefaultMaxOutput)
{
    QByteArray source = compressed;
    QBuffer in(&source);
    in.open(QIODevice::ReadOnly);
    QByteArray result;
    QBuffer out(&result);
    out.open(QIODevice::WriteOnly);
    TMemCompress::Decompress(in, out, limit);
    return result;
}

TEST(MemCompress, InflatesLargeDataAndStopsAfterItsEnd)
{
    // The random part hardly shrinks and the repeated part shrinks greatly, so one run has both
    // long input and output that grows much faster than its input.
    const QByteArray data = RandomBytes(200000) + QByteArray(300000, 'a');
    EXPECT_EQ(Decompressed(Compressed(data)), data);

    // Data that follows the compressed block stays for the next reader.
    QByteArray source = QByteArray("head") + Compressed("block") + QByteArray("tail");
    QBuffer in(&source);
    in.open(QIODevice::ReadOnly);
    // Skips "head": decompression starts at the current position, not at the beginning.
    in.seek(4);
    QByteArray result;
    QBuffer out(&result);
    out.open(QIODevice::WriteOnly);
    TMemCompress::Decompress(in, out);
    EXPECT_EQ(result, "block");
    // Input read past the end of the block has to be given back, or "tail" would be lost to the
    // next reader.
    EXPECT_EQ(in.read(4), "tail");
}

TEST(MemCompress, BrokenTruncatedOrOversizedDataRaises)
{
    const QByteArray good = Compressed(QByteArray(100000, 'z'));
    QByteArray damaged = good;
    damaged[0] = 'Q';   // not a zlib header
    EXPECT_THROW(Decompressed(damaged), EZDecompressionError);
    EXPECT_THROW(Decompressed(good.left(good.size() / 2)), EZDecompressionError);
    // Empty input is an error too, not a valid way to write empty output.
    EXPECT_THROW(Decompressed(QByteArray()), EZDecompressionError);
    // The limit is inclusive: 100000 bytes pass a limit of 100000 and fail one of 99999.
    EXPECT_THROW(Decompressed(good, 99999), EZDecompressionError);
    EXPECT_EQ(Decompressed(good, 100000).size(), 100000);
}

} // namespace
