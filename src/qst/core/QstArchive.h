#pragma once
// A questionnaire archive held in memory: its entries are keys, never paths.
// Nothing is written to disk; every entry is inflated through one path that
// counts the bytes it produces and stops at the limits, so that a hostile
// archive (bomb, bad names, duplicates, encryption, truncation, wrong CRC)
// ends in a clear error naming the entry, in bounded time and memory.

#include "common/base/HxException.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>

struct zip;

// The limits an archive is read under (settings of the reader).
struct TQstArchiveLimits {
    int64_t MaxEntrySize = int64_t(256) << 20;
    int64_t MaxTotalSize = int64_t(1) << 30;
    // Above LargeEntrySize, at most this many bytes produced per compressed byte.
    int64_t LargeEntrySize = int64_t(1) << 20;
    int64_t MaxRatio = 200;
    int MaxEntries = 20000;
};

// A failure of the archive itself. `Code` is the archive's error code:
// NotFound for an absent entry, so that optional parts tell absence apart.
class EQstArchiveError : public Exception {
public:
    enum TCode : int { Other = 0, NotFound = 6 };
    explicit EQstArchiveError(const QString& message, TCode code = Other) : Exception(message), Code(code) {}
    TCode Code;
};

class TQstArchive {
public:
    // Raises EQstArchiveError for an archive that cannot be opened or whose
    // directory breaks the rules (names, duplicates, encryption, counts).
    explicit TQstArchive(const QByteArray& bytes, const TQstArchiveLimits& limits = TQstArchiveLimits());
    ~TQstArchive();
    TQstArchive(const TQstArchive&) = delete;
    TQstArchive& operator=(const TQstArchive&) = delete;

    // "\" and "/" are one separator and names compare without case; raises
    // for a name that would climb ("..") or start at a root.
    static QString Key(const QString& name);

    bool Contains(const QString& name) const;
    // True when an entry is `folder` itself or lies below it.
    bool HasFolder(const QString& folder) const;
    // The entry's bytes; raises NotFound for an absent entry.
    QByteArray Extract(const QString& name);
    // The names (as stored, with "/" separators) of the files directly
    // inside `folder` (e.g. "medias").
    QStringList FilesIn(const QString& folder) const;
    int Count() const { return int(m_names.size()); }

    // `bytes` without the entries whose key starts with `prefix` (keyed),
    // re-encoded in memory.
    static QByteArray WithoutEntries(const QByteArray& bytes, const QString& prefix);

private:
    void ReadDirectory();
    QByteArray Inflate(int64_t index, const QString& name);

    QByteArray m_bytes;
    TQstArchiveLimits m_limits;
    zip* m_archive = nullptr;
    QHash<QString, int64_t> m_index;  // key -> entry index
    QStringList m_names;              // stored names, "/" separators, in entry order
    int64_t m_produced = 0;
};
