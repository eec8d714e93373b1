/*
 * Computes a table-driven CRC-32, one byte at a time, over a buffer or a whole seekable stream.
 * The stream version runs the buffer version on each chunk and carries the value from one chunk to
 * the next.
 */
#include "common/system/StreamCRC32.h"

#include <QIODevice>

#include <array>

namespace {

constexpr quint32 kPolynomial = 0xEDB88320u;
constexpr qint64 kChunkSize = 16384;

constexpr std::array<quint32, 256> BuildTable()
{
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 value = n;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1u) ? (value >> 1) ^ kPolynomial : value >> 1;
        table[n] = value;
    }
    return table;
}

// Built at compile time: read-only and ready before any module starts.
constexpr std::array<quint32, 256> kTable = BuildTable();

} // namespace

quint32 UpdateCRC32(quint32 crc, quint8 byte)
{
    // The low byte of `crc` mixed with the new byte picks the entry that equals eight single-bit
    // steps.
    return kTable[(crc ^ byte) & 0xFFu] ^ (crc >> 8);
}

quint32 UpdateCRC32(quint32 crc, const char* data, qint64 size)
{
    for (qint64 i = 0; i < size; ++i)
        crc = UpdateCRC32(crc, static_cast<quint8>(data[i]));
    return crc;
}

bool StreamCRC32(QIODevice& stream, quint32& crc)
{
    const qint64 size = stream.size();
    if (size <= 0 || !stream.seek(0))
        return false;
    const qint64 chunk = qMin(size, kChunkSize);
    QByteArray buffer(static_cast<qsizetype>(chunk), Qt::Uninitialized);
    quint32 value = 0xFFFFFFFFu;
    for (;;) {
        const qint64 got = stream.read(buffer.data(), chunk);
        if (got < 0)
            return false;
        value = UpdateCRC32(value, buffer.constData(), got);
        // A short read ends the loop: a stream of exactly 16384 bytes takes a second read, which
        // returns 0 and folds nothing in.
        if (got < chunk)
            break;
    }
    crc = value;
    return true;
}
