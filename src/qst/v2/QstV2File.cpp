/*
 * Reads a whole block file from the constructor: the signature is checked, the table is read and
 * validated, then each block is cut out, checked against its CRC, inflated and turned into lines
 * or resources. The flags found with the table decide later how text blocks are decoded. A running
 * total of inflated bytes links the blocks, since what one produces is taken from what the next
 * may still produce. Failures leave as exceptions, so an object that exists holds a fully read
 * file.
 */
#include "qst/v2/QstV2File.h"

#include "common/base/HxException.h"
#include "common/lang/LanguageManager.h"
#include "common/system/MemCompress.h"
#include "common/system/StreamCRC32.h"
#include "common/text/CodePage.h"

#include <QBuffer>
#include <QtEndian>

#include <algorithm>

namespace {

// The file's head and the head of a resource record are both 16 bytes long, so ReadTable and
// ReadRessources share this size.
constexpr int64_t kHeadSize = 16;
constexpr int64_t kEntrySize = 16;
constexpr int64_t kSkippedAreaSize = 2048;

// The file's own messages keep the words the format's tools give them in an
// English session.
const TLanguageStrings kCorrupted{u"fichier endommagé", u"Corrupted file"};
const TLanguageStrings kNotV2File{u"ce n'est pas un fichier de questionnaire de l'ancien format (.qst)",
                                  u"Not a V2 qst file format"};
const TLanguageStrings kDuplicateIds{u"deux blocs du fichier portent le même numéro : fichier endommagé",
                                     u"Duplicate ID's"};
const TLanguageStrings kEmptyBloc{u"un bloc du fichier est vide : fichier endommagé", u"Empty bloc size"};
const TLanguageStrings kCrcNotComputed{u"la somme de contrôle d'un bloc du fichier n'a pas pu être calculée",
                                       u"CRC computation failed"};
const TLanguageStrings kCrcMismatch{u"la somme de contrôle d'un bloc du fichier est fausse : fichier endommagé",
                                    u"CRC check failed"};

void Corrupted() { RaiseCorruptedQstV2File(); }

// Reads little-endian whatever the host's byte order. The 64-bit `at` keeps `at + 4` from wrapping
// for offsets built from the file's 32-bit values; in a file of 20 bytes, 16 is the last offset
// accepted.
uint32_t ReadU32(const QByteArray& bytes, int64_t at)
{
    if (at < 0 || at + 4 > bytes.size())
        Corrupted();
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

} // namespace

void RaiseCorruptedQstV2File() { throw Exception(LangText(kCorrupted)); }

// Built from hex because the bytes begin with zeros, at which a plain C string would end.
const QByteArray TQstV2BlocFile::Signature = QByteArray::fromHex("00000000FFFFFF0F");

TQstFileBloc::TKind TQstFileBloc::KindOf(int32_t id)
{
    if (id == 2)
        return Ressources;
    if (id == 4 || id == 6)
        return Unused;
    return Text;
}

// ReadRessources does not refuse repeated ids, so an earlier record hides a later one. The block
// keeps ownership of the result.
TQstRessource* TQstFileBloc::FindRessource(uint64_t id) const
{
    for (const auto& r : RessourceList)
        if (r->Id == id)
            return r.get();
    return nullptr;
}

TQstFileBloc* TQstFileBlocTable::Find(int32_t id) const
{
    for (const auto& b : m_blocs)
        if (b->Id == id)
            return b.get();
    return nullptr;
}

// Each block has its own allocation, so the reference returned stays good when later calls make
// the vector grow.
TQstFileBloc& TQstFileBlocTable::Add()
{
    m_blocs.push_back(std::make_unique<TQstFileBloc>());
    return *m_blocs.back();
}

TQstV2BlocFile::TQstV2BlocFile(const QByteArray& bytes, const TQstArchiveLimits& limits) : m_limits(limits)
{
    // Tested before anything else, so that a file of another format gets its own message instead
    // of "Corrupted file".
    if (bytes.size() < Signature.size() || !bytes.startsWith(Signature))
        throw Exception(LangText(kNotV2File));
    ReadTable(bytes);
    for (int i = 0; i < m_table.Count(); ++i)
        ReadBloc(bytes, m_table.At(i));
}

void TQstV2BlocFile::ReadTable(const QByteArray& bytes)
{
    // Held in 64 bits so the size test below cannot wrap: 0x10000001 entries of 16 bytes would
    // come out as 16 in 32-bit arithmetic.
    const int64_t count = ReadU32(bytes, 8);
    m_flags = ReadU32(bytes, 12);
    // Each entry takes 16 bytes of the file: a count the file cannot hold is refused before anything is made.
    if (count < 1 || kHeadSize + count * kEntrySize > bytes.size())
        Corrupted();
    std::vector<int32_t> ids;
    ids.reserve(size_t(count));
    for (int64_t i = 0; i < count; ++i) {
        const int64_t at = kHeadSize + i * kEntrySize;
        TQstFileBloc& bloc = m_table.Add();
        bloc.Id = int32_t(ReadU32(bytes, at));
        bloc.StoredSize = ReadU32(bytes, at + 4);
        bloc.Offset = ReadU32(bytes, at + 8);
        bloc.CRC = ReadU32(bytes, at + 12);
        bloc.Kind = TQstFileBloc::KindOf(bloc.Id);
        ids.push_back(bloc.Id);
    }
    // Sorting puts equal ids side by side, so one pass over neighbours finds a repeat. It works on
    // a copy; the table keeps the order of the file.
    std::sort(ids.begin(), ids.end());
    if (std::adjacent_find(ids.begin(), ids.end()) != ids.end())
        throw Exception(LangText(kDuplicateIds));
    // From here `end` only proves that the areas announced by the flags fit in the file; their
    // content is not used. With 2 entries the table ends at 48, and 3 skipped records move that to
    // 48 + 16 + 48 = 112.
    int64_t end = kHeadSize + count * kEntrySize;
    if (m_flags & TQstV2FileFlags::SkippedRecords) {
        const int64_t records = ReadU32(bytes, end);
        end += kEntrySize + records * kEntrySize;
        if (end > bytes.size())
            Corrupted();
    }
    if (m_flags & TQstV2FileFlags::SkippedArea) {
        end += kSkippedAreaSize;
        if (end > bytes.size())
            Corrupted();
    }
}

void TQstV2BlocFile::ReadBloc(const QByteArray& bytes, TQstFileBloc& bloc)
{
    if (bloc.StoredSize == 0)
        throw Exception(LangText(kEmptyBloc));
    if (int64_t(bloc.Offset) + int64_t(bloc.StoredSize) > bytes.size())
        Corrupted();
    QByteArray stored = bytes.mid(qsizetype(bloc.Offset), qsizetype(bloc.StoredSize));
    QBuffer source(&stored);
    source.open(QIODevice::ReadOnly);
    quint32 crc = 0;
    // The checksum covers the stored, still compressed bytes, so damage is found before zlib sees
    // them.
    if (!StreamCRC32(source, crc))
        throw Exception(LangText(kCrcNotComputed));
    // The table holds the standard CRC-32 of zlib; the stream checksum stops short of its final
    // complement.
    if ((crc ^ 0xFFFFFFFFu) != bloc.CRC)
        throw Exception(LangText(kCrcMismatch));
    // What one block may inflate to: the archives' bound of an entry, of the
    // whole, and of the ratio of a large entry to its compressed bytes.
    const int64_t cap = std::min({m_limits.MaxEntrySize, m_limits.MaxTotalSize - m_produced,
                                  std::max(m_limits.LargeEntrySize, int64_t(bloc.StoredSize) * m_limits.MaxRatio)});
    // The ratio bound grows with the stored size but never falls below LargeEntrySize: 1000 stored
    // bytes at a ratio of 100 allow 100,000 bytes, or LargeEntrySize if that is more.
    QByteArray content;
    QBuffer destination(&content);
    destination.open(QIODevice::WriteOnly);
    // The checksum has read the stream to its end; without the rewind there would be nothing left
    // to inflate.
    source.seek(0);
    TMemCompress::Decompress(source, destination, std::max<int64_t>(cap, 0));
    destination.close();
    m_produced += content.size();
    switch (bloc.Kind) {
    case TQstFileBloc::Text:
        bloc.Lines = SplitLines(content, m_flags & TQstV2FileFlags::Utf8Text);
        break;
    case TQstFileBloc::Ressources:
        ReadRessources(content, bloc.RessourceList);
        break;
    // Such a block has still passed its CRC and been inflated, and its size counts towards the
    // total; only its content is dropped.
    case TQstFileBloc::Unused:
        break;
    }
}

QStringList TQstV2BlocFile::SplitLines(const QByteArray& text, bool utf8)
{
    QByteArrayView bytes(text);
    if (utf8 && bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    const QString decoded = AnsiToStringCP(bytes.toByteArray(), utf8 ? CP_UTF8 : CP_1252);
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = decoded.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = decoded.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(decoded.mid(start, i - start));
        // CRLF must count as one break: "a\r\nb" gives "a" and "b", while "a\r\rb" gives "a", an
        // empty line and "b".
        if (c == u'\r' && i + 1 < n && decoded.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // A last line without a break is kept, but a final break adds no empty line: "a\n" is one
    // line.
    if (start < n)
        lines.append(decoded.mid(start));
    return lines;
}

void TQstV2BlocFile::ReadRessources(const QByteArray& data, std::vector<std::unique_ptr<TQstRessource>>& list)
{
    int64_t at = 0;
    const int64_t size = data.size();
    while (at < size) {
        if (at + kHeadSize > size)
            Corrupted();
        // The high half is widened before the shift, which would be undefined on 32 bits. A low
        // half of 5 and a high half of 1 give 4294967301.
        const uint64_t id = uint64_t(ReadU32(data, at)) | (uint64_t(ReadU32(data, at + 4)) << 32);
        const int64_t length = ReadU32(data, at + 8);
        at += kHeadSize;
        // A length of 0 is accepted and gives an empty resource; the loop still ends because each
        // record moves `at` by at least its head.
        if (at + length > size)
            Corrupted();
        list.push_back(std::make_unique<TQstRessource>(id, data.mid(qsizetype(at), qsizetype(length))));
        at += length;
    }
}
