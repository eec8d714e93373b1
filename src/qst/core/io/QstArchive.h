#pragma once
// A questionnaire archive, read from its file as its entries are asked for
// (or from bytes in memory): its entries are keys, never paths. Only the end
// record and the central directory are read at open; nothing is written to
// disk; every entry is inflated through one path that
// counts the bytes it produces and stops at the limits, so that a hostile
// archive (bomb, bad names, duplicates, encryption, truncation, wrong CRC)
// ends in a clear error naming the entry, in bounded time and memory.

#include "common/base/HxException.h"
#include "qst/core/document/Questionnaire.h"
#include "qst/core/io/QstDocumentBudget.h"

#include <QBuffer>
#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

struct zip;
struct zip_file;

// The limits an archive is read under (settings of the reader). Every figure
// bounds what a small file can make the load spend; each states its reason.
struct TQstArchiveLimits {
    // One entry: the largest sheet parts of real questionnaires are tens of
    // MiB of XML, pictures a few MiB.
    int64_t MaxEntrySize = int64_t(256) << 20;
    // Everything one load inflates, whatever the archive's size: the memory a
    // questionnaire may take before it is a machine's problem.
    int64_t MaxTotalSize = int64_t(1) << 30;
    // The archive file itself, checked before it is read (see the document's
    // own MaxArchiveSize, which is this default).
    int64_t MaxArchiveSize = TQuestionnaire::MaxArchiveSize;
    // Above LargeEntrySize, at most this many bytes produced per compressed
    // byte of the entry: deflate reaches about 1,000 on runs of one byte, XML
    // parts stay under 100.
    int64_t LargeEntrySize = int64_t(1) << 20;
    int64_t MaxRatio = 200;
    // The whole archive: at most ArchiveAllowance plus MaxArchiveRatio bytes
    // per stored byte of all its entries. Counted over the archive, not one
    // entry at a time, so that many small entries that each pass the per-entry
    // test cannot add up to a bomb. The allowance lets a small archive of
    // well-compressed XML read in full; 100 is above what real sheet parts
    // reach (20 to 60).
    int64_t ArchiveAllowance = int64_t(32) << 20;
    int64_t MaxArchiveRatio = 100;
    // The directory is read whole at open: 20,000 entries is ten times the
    // largest questionnaire's media and comments.
    int MaxEntries = 20000;
    // What the document read may hold in memory in all, as its readers
    // estimate it while they count (QstDocumentBudget.h).
    int64_t MaxDocumentBytes = TQstDocumentBudget::DefaultCapacity;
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
    // The archive is the seekable `file` from its current position to its
    // end, read as entries are asked for: the file stays open and unchanged
    // while the archive lives.
    explicit TQstArchive(QIODevice& file, const TQstArchiveLimits& limits = TQstArchiveLimits());
    // The archive in `bytes` (shared, not copied).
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
    // The entry inflated as it is read, under the same checks as Extract
    // (its declared size charged at once): a large part is parsed without
    // its bytes held whole. A fault met while reading ends the reading
    // (read gives -1); RaiseFailure then raises it as Extract would have.
    class TEntryStream : public QIODevice {
    public:
        ~TEntryStream() override;
        bool isSequential() const override { return false; }
        qint64 size() const override { return m_size; }
        // Raises the fault met while reading, if any.
        void RaiseFailure() const;

    protected:
        qint64 readData(char* data, qint64 maxSize) override;
        qint64 writeData(const char*, qint64) override { return -1; }

    private:
        friend class TQstArchive;
        TEntryStream(zip_file* file, const QString& name, int64_t size);
        zip_file* m_file;
        QString m_name;
        int64_t m_size;
        int64_t m_filled = 0;
        QString m_failure;
    };
    std::unique_ptr<TEntryStream> Open(const QString& name);
    // At most the first `count` bytes of the entry, inflating only those.
    QByteArray ExtractHead(const QString& name, int count);
    // What this archive may inflate in all (ArchiveAllowance plus
    // MaxArchiveRatio times the stored bytes, within MaxTotalSize), and what
    // it has inflated so far.
    int64_t InflationBudget() const { return m_budget; }
    int64_t Inflated() const { return m_produced; }

    // What a file's end record and central directory, read from the file
    // itself (its last 64 KiB and its directory), say against it: that it is
    // empty, no ZIP archive, one whose directory lies past its end, or one
    // without the questionnaire's props.xml; empty when nothing is wrong
    // there. The stream is left where it was.
    static QString EndRefusal(QIODevice& stream);

    // The archive in `file` (from its current position) without the entries
    // whose key starts with `prefix` (keyed), re-encoded in memory under this
    // archive's limits.
    static QByteArray WithoutEntries(QIODevice& file, const QString& prefix);

private:
    void OpenArchive();
    void ReadDirectory();
    QByteArray Inflate(int64_t index, const QString& name, int64_t head = -1);
    // The entry's checks before anything is inflated (size, budget, ratio),
    // then its file; `declared` gets the bytes to inflate (at most `head`
    // when it is 0 or more).
    zip_file* OpenEntry(int64_t index, const QString& name, int64_t head, int64_t& declared);

    QBuffer m_memory;      // the bytes of an archive given in memory
    QIODevice* m_file;     // what the archive is read from
    qint64 m_start = 0;    // where the archive starts in m_file
    qint64 m_size = 0;     // its size, to the file's end
    TQstArchiveLimits m_limits;
    zip* m_archive = nullptr;
    QHash<QString, int64_t> m_index;  // key -> entry index
    QStringList m_names;              // stored names, "/" separators, in entry order
    int64_t m_produced = 0;
    int64_t m_budget = 0;
};
