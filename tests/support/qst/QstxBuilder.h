#pragma once
// Questionnaire archives made in memory for the tests: the parts written
// inline, and a raw ZIP writer whose entries may lie (names, sizes, CRC,
// flags) so that hostile archives are made byte by byte.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QtEndian>

#include <vector>
#include <zlib.h>

struct QstxEntry {
    QByteArray Name;
    QByteArray Data;
    bool Deflate = true;
    // Lies told by the headers (-1: the truth).
    int64_t DeclaredSize = -1;
    int64_t Crc = -1;
    uint16_t Flags = 0;
    // Bytes of the compressed data kept (-1: all).
    int64_t KeptBytes = -1;
    // The central directory points at the data of this earlier entry (-1: its own).
    int OverlapWith = -1;
    // The deflated data when already made (many entries of the same bytes).
    QByteArray Compressed;
};

// `level` 1 deflates hundreds of MiB in a second or two, 9 (the default) packs tightest.
inline QByteArray RawDeflate(const QByteArray& data, int level = 9)
{
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(int(z.total_out));
    deflateEnd(&z);
    return out;
}

// The entries in order, as one ZIP file.
inline QByteArray PackZip(const std::vector<QstxEntry>& entries)
{
    QByteArray out, central;
    std::vector<uint32_t> offsets;
    const auto u16 = [](QByteArray& b, uint16_t v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto u32 = [&](QByteArray& b, uint32_t v) { u16(b, uint16_t(v & 0xFFFF)); u16(b, uint16_t(v >> 16)); };
    for (const QstxEntry& e : entries) {
        QByteArray body = !e.Compressed.isEmpty() ? e.Compressed : e.Deflate ? RawDeflate(e.Data) : e.Data;
        const uint32_t crc = e.Crc >= 0 ? uint32_t(e.Crc)
                                        : uint32_t(crc32(0, reinterpret_cast<const Bytef*>(e.Data.constData()),
                                                         uInt(e.Data.size())));
        const uint32_t size = e.DeclaredSize >= 0 ? uint32_t(e.DeclaredSize) : uint32_t(e.Data.size());
        const uint32_t compressed = uint32_t(body.size());
        if (e.KeptBytes >= 0)
            body.truncate(int(e.KeptBytes));
        offsets.push_back(uint32_t(out.size()));
        const uint32_t offset = e.OverlapWith >= 0 ? offsets.at(size_t(e.OverlapWith)) : offsets.back();
        const auto header = [&](QByteArray& b, bool isCentral) {
            u32(b, isCentral ? 0x02014b50 : 0x04034b50);
            if (isCentral)
                u16(b, 20);
            u16(b, 20);
            u16(b, e.Flags);
            u16(b, e.Deflate ? 8 : 0);
            u16(b, 0);
            u16(b, 0x21);
            u32(b, crc);
            u32(b, compressed);
            u32(b, size);
            u16(b, uint16_t(e.Name.size()));
            u16(b, 0);
            if (isCentral) {
                u16(b, 0);
                u16(b, 0);
                u16(b, 0);
                u32(b, 0);
                u32(b, offset);
            }
            b.append(e.Name);
        };
        header(out, false);
        out.append(body);
        header(central, true);
    }
    const uint32_t start = uint32_t(out.size());
    out.append(central);
    u32(out, 0x06054b50);
    u16(out, 0);
    u16(out, 0);
    u16(out, uint16_t(entries.size()));
    u16(out, uint16_t(entries.size()));
    u32(out, uint32_t(central.size()));
    u32(out, start);
    u16(out, 0);
    return out;
}

// A questionnaire archive: the parts of a minimal questionnaire, each of
// which a test may replace or drop, and extra entries.
class QstxBuilder {
public:
    QstxBuilder()
    {
        Parts["props.xml"] = "<props version=\"7\"/>";
        Parts["workbook.xml"] = "<workbook><sheets><sheet name=\"Q1\"/></sheets></workbook>";
        Parts["styles.xml"] = "<styles/>";
        Parts["tables.xml"] = "<tables/>";
        Parts["components.xml"] = "<components/>";
        Parts["sheets/sheet0.xml"] = "<sheet/>";
        Parts["containers.xml"] = "<containers/>";
    }
    QstxBuilder& Sheets(const QStringList& names)
    {
        QByteArray list;
        for (int i = 0; i < names.size(); ++i) {
            list += "<sheet name=\"" + names[i].toUtf8() + "\"/>";
            Parts["sheets/sheet" + QByteArray::number(i) + ".xml"] = "<sheet/>";
        }
        Parts["workbook.xml"] = "<workbook><sheets>" + list + "</sheets></workbook>";
        return *this;
    }
    QByteArray Pack() const
    {
        std::vector<QstxEntry> entries;
        for (auto it = Parts.cbegin(); it != Parts.cend(); ++it)
            entries.push_back({it.key(), it.value()});
        for (const QstxEntry& extra : Extra)
            entries.push_back(extra);
        return PackZip(entries);
    }
    QMap<QByteArray, QByteArray> Parts;
    std::vector<QstxEntry> Extra;
};
