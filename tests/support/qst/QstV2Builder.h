#pragma once
// Builders of older questionnaire files for the tests: the block file (head,
// table, zlib blocks, CRC) and the keyword text of two-line tokens. Each
// block may be damaged on purpose (CRC, size, offset, stored bytes), and the
// table may claim what the file does not hold.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <vector>

struct QstBloc {
    QstBloc(int32_t id = 1, QByteArray content = QByteArray()) : Id(id), Content(std::move(content)) {}
    int32_t Id = 1;
    QByteArray Content;             // before compression
    std::optional<QByteArray> Raw;  // stored as they are instead of compressed
    uint32_t CrcDelta = 0;
    std::optional<uint32_t> Size;   // table entry overrides
    std::optional<uint32_t> Offset;
};

class QstBuilder {
public:
    static inline const QByteArray Signature = QByteArray::fromHex("00000000FFFFFF0F");

    uint32_t Flags = 0x1;
    std::vector<QstBloc> Blocs;
    std::optional<uint32_t> Count;     // the table's count, when it lies
    uint32_t SkippedRecords = 0;       // with flag 0x4
    std::optional<uint32_t> SkippedRecordCount;

    // The block file's CRC: zlib's CRC-32.
    static uint32_t Crc(const QByteArray& bytes)
    {
        return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
    }
    static QByteArray Deflate(const QByteArray& bytes)
    {
        uLongf size = compressBound(uLong(bytes.size()));
        QByteArray out(qsizetype(size), '\0');
        compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.constData()),
                  uLong(bytes.size()), 6);
        out.resize(qsizetype(size));
        return out;
    }
    static void Put(QByteArray& out, uint32_t v)
    {
        char b[4];
        qToLittleEndian<quint32>(v, b);
        out.append(b, 4);
    }
    // One record of the resource block.
    static QByteArray Ressource(uint64_t id, const QByteArray& data, std::optional<uint32_t> size = std::nullopt)
    {
        QByteArray out;
        Put(out, uint32_t(id));
        Put(out, uint32_t(id >> 32));
        Put(out, size ? *size : uint32_t(data.size()));
        Put(out, 0);
        return out + data;
    }

    QstBuilder& Text(const QByteArray& text) { Blocs.push_back({1, text}); return *this; }
    QstBuilder& Ressources(const QByteArray& records) { Blocs.push_back({2, records}); return *this; }

    QByteArray Pack() const
    {
        QByteArray head = Signature;
        Put(head, Count ? *Count : uint32_t(Blocs.size()));
        Put(head, Flags);
        int64_t tableEnd = 16 + 16 * int64_t(Blocs.size());
        QByteArray extra;
        if (Flags & 0x4) {
            Put(extra, SkippedRecordCount ? *SkippedRecordCount : SkippedRecords);
            extra.append(12, '\0');
            extra.append(QByteArray(qsizetype(16 * SkippedRecords), '\x5A'));
        }
        if (Flags & 0x20)
            extra.append(QByteArray(2048, '\x33'));
        int64_t at = tableEnd + extra.size();
        QByteArray table;
        QByteArray data;
        for (const QstBloc& b : Blocs) {
            const QByteArray stored = b.Raw ? *b.Raw : Deflate(b.Content);
            Put(table, uint32_t(b.Id));
            Put(table, b.Size ? *b.Size : uint32_t(stored.size()));
            Put(table, b.Offset ? *b.Offset : uint32_t(at));
            Put(table, Crc(stored) + b.CrcDelta);
            data += stored;
            at += stored.size();
        }
        return head + table + extra + data;
    }
};

// The keyword text: two lines per token, CRLF line ends unless told.
class QstText {
public:
    QstText& Token(int code, const QString& value)
    {
        Lines << QString::number(code) << value;
        return *this;
    }
    QstText& Key(const QString& keyword) { return Token(0, keyword); }
    QstText& Section(const QString& name) { return Key(QStringLiteral("SECTION")).Token(1, name); }
    QstText& EndSection() { return Key(QStringLiteral("ENDSEC")); }
    QstText& Table(const QString& name) { return Key(QStringLiteral("TABLE")).Token(1, name); }
    QstText& EndTable() { return Key(QStringLiteral("ENDTAB")); }
    QstText& Property(const QString& name, const QString& value) { return Token(9, name).Token(10, value); }
    QstText& Page(int64_t id, const QString& name, bool hidden = false)
    {
        return Key(QStringLiteral("PAGE")).Token(2, Hex(id)).Token(10, name).Token(14, hidden ? "1" : "0");
    }
    QstText& Grid(int64_t sheetId, int64_t pageId, const QString& name)
    {
        return Key(QStringLiteral("GRIDSHEET")).Token(2, Hex(sheetId)).Token(4, Hex(pageId)).Token(10, name);
    }
    static QString Hex(int64_t id) { return QString::number(id, 16).toUpper(); }

    QByteArray Bytes(const char* lineEnd = "\r\n", bool withEof = true) const
    {
        QStringList lines = Lines;
        if (withEof)
            lines << QStringLiteral("0") << QStringLiteral("EOF");
        return lines.join(QString::fromLatin1(lineEnd)).toUtf8() + lineEnd;
    }
    QStringList Lines;
};
