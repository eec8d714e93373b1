#pragma once
// The block file of older questionnaires (".qst"): a signature, a table of
// blocks and zlib blocks each protected by a CRC-32. Text blocks become lines,
// the resource block a list of resources. Every length the file gives is
// checked in 64 bits against what is really there before it is used, and
// inflation stops at the limits of the questionnaire archives, so a damaged
// or hostile file ends in "Corrupted file" or a zlib error, never in a large
// allocation.

#include "qst/core/io/QstArchive.h"

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

// One resource of the resource block: a 64-bit id and its bytes.
class TQstRessource {
public:
    TQstRessource(uint64_t id, QByteArray data) : Id(id), Data(std::move(data)) {}
    uint64_t Id;
    QByteArray Data;
};

class TQstFileBloc {
public:
    enum TKind : uint8_t { Text, Ressources, Unused };

    // The kind follows from the id: 2 holds the resources, 4 and 6 are not used.
    static TKind KindOf(int32_t id);

    int32_t Id = 0;
    uint32_t StoredSize = 0;
    uint32_t Offset = 0;
    uint32_t CRC = 0;
    TKind Kind = Text;
    QStringList Lines;
    std::vector<std::unique_ptr<TQstRessource>> RessourceList;

    // The first resource of `id`, or null.
    TQstRessource* FindRessource(uint64_t id) const;
};

class TQstFileBlocTable {
public:
    // The first block of `id`, or null.
    TQstFileBloc* Find(int32_t id) const;
    int Count() const { return int(m_blocs.size()); }
    TQstFileBloc& Add();
    TQstFileBloc& At(int index) const { return *m_blocs[size_t(index)]; }

private:
    std::vector<std::unique_ptr<TQstFileBloc>> m_blocs;
};

struct TQstV2FileFlags {
    static constexpr uint32_t Utf8Text = 0x1;
    static constexpr uint32_t SkippedRecords = 0x4;
    static constexpr uint32_t SkippedArea = 0x20;
};

// "Corrupted file" in the session's language.
[[noreturn]] void RaiseCorruptedQstV2File();

// The block file held in `bytes`. Raises an Exception with the file's
// messages in the session's language ("Not a V2 qst file format", "Corrupted
// file", "Duplicate ID's", "Empty bloc size", "CRC computation failed", "CRC
// check failed" in English) or a zlib error of TMemCompress.
class TQstV2BlocFile {
public:
    static const QByteArray Signature;

    TQstV2BlocFile(const QByteArray& bytes, const TQstArchiveLimits& limits);

    uint32_t Flags() const { return m_flags; }
    const TQstFileBlocTable& Blocs() const { return m_table; }

    // Text in UTF-8 or in the ANSI code page (Windows-1252) cut into lines at
    // CR, LF or CRLF; a leading UTF-8 byte-order mark is dropped.
    static QStringList SplitLines(const QByteArray& text, bool utf8);
    // Records of a 16-byte head (id low, id high, size, not used) and their
    // data, to the end of `data`; a record past the end is "Corrupted file".
    static void ReadRessources(const QByteArray& data, std::vector<std::unique_ptr<TQstRessource>>& list);

private:
    void ReadTable(const QByteArray& bytes);
    void ReadBloc(const QByteArray& bytes, TQstFileBloc& bloc);

    TQstArchiveLimits m_limits;
    TQstFileBlocTable m_table;
    uint32_t m_flags = 0;
    int64_t m_produced = 0;
};
