#pragma once
// The CRC-32 of the block files: the reflected polynomial 0xEDB88320, started at
// 0xFFFFFFFF and never inverted at the end, so that the value is the complement
// of the usual CRC-32 of the same bytes.

#include <QtGlobal>

class QIODevice;

// One byte folded into `crc`.
quint32 UpdateCRC32(quint32 crc, quint8 byte);
// Bytes folded into `crc`.
quint32 UpdateCRC32(quint32 crc, const char* data, qint64 size);

// The CRC of the whole of `stream`, read from its start in chunks of at most
// 16384 bytes. An empty stream, or a read error, gives false and leaves `crc`
// as it was.
bool StreamCRC32(QIODevice& stream, quint32& crc);
