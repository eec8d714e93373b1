/*
 * Recognises executable content by its leading bytes and, for Windows images, by following the
 * header's offset to a second signature. Both stream checks refuse sequential devices, then let a
 * TPositionKeeper put the position back on whichever path they return. The rest names the TLS
 * libraries and looks for them in a folder.
 */
#include "common/system/ExecutableFiles.h"

#include <QFileInfo>
#include <QIODevice>

namespace {

constexpr qint64 kPEOffsetField = 60;

// Restores the stream's position when the check ends.
class TPositionKeeper {
public:
    explicit TPositionKeeper(QIODevice& stream) : m_stream(stream), m_pos(stream.pos()) {}
    ~TPositionKeeper() { m_stream.seek(m_pos); }
    TPositionKeeper(const TPositionKeeper&) = delete;
    TPositionKeeper& operator=(const TPositionKeeper&) = delete;

private:
    QIODevice& m_stream;
    qint64 m_pos;
};

QByteArray ReadAt(QIODevice& stream, qint64 offset, qint64 count)
{
    if (!stream.seek(offset))
        return QByteArray();
    return stream.read(count);
}

bool HasPESignature(QIODevice& stream)
{
    const qint64 size = stream.size();
    if (size <= kPEOffsetField || ReadAt(stream, 0, 2) != "MZ")
        return false;
    const QByteArray field = ReadAt(stream, kPEOffsetField, 4);
    // A short read would leave the indexing below out of range.
    if (field.size() != 4)
        return false;
    // Unsigned and 64-bit: an offset near 4 GiB cannot wrap round below the size.
    const qint64 offset = qint64(quint8(field[0])) | qint64(quint8(field[1])) << 8 | qint64(quint8(field[2])) << 16
                          | qint64(quint8(field[3])) << 24;
    // At least one byte must follow the signature: in a stream of 100 bytes offset 95 passes (99 <
    // 100) and 96 does not.
    if (offset + 4 >= size)
        return false;
    // The length is given because the literal holds zero bytes, at which QByteArray would
    // otherwise stop.
    return ReadAt(stream, offset, 4) == QByteArray("PE\0\0", 4);
}

} // namespace

bool IsPEImageStream(QIODevice& stream)
{
    if (stream.isSequential())
        return false;
    const TPositionKeeper keeper(stream);
    return HasPESignature(stream);
}

bool IsExecutableStream(QIODevice& stream)
{
    if (stream.isSequential())
        return false;
    const TPositionKeeper keeper(stream);
    const QByteArray head = ReadAt(stream, 0, 4);
    // The ELF literal is in two pieces because "\x7fE" would be read as one hex escape, E being a
    // hex digit.
    if (head.startsWith("#!") || head == QByteArray("\x7f" "ELF", 4))
        return true;
    return HasPESignature(stream);
}

QString SslLibraryFileName()
{
    return QStringLiteral("libssl.so.3");
}

QString CryptoLibraryFileName()
{
    return QStringLiteral("libcrypto.so.3");
}

bool OpenSSLLibrariesPresent(const QString& folder)
{
    if (folder.isEmpty())
        return true;
    return QFileInfo::exists(folder + u'/' + SslLibraryFileName())
           && QFileInfo::exists(folder + u'/' + CryptoLibraryFileName());
}
