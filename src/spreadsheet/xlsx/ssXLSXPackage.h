#pragma once
// The Open XML package the part writers fill: a ZIP archive built in memory,
// with the content type of each part listed as it is added.

#include "common/base/HxException.h"
#include "spreadsheet/xlsx/ssXLSXContentTypes.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TSimpleXMLWriter;

// Where the write of a package stands, for a progress window: the rows of
// sheet `Sheet` (from 1, of `Sheets`) written up to row `Done` of its last
// row `Total`; then, `Sheet` 0, the package deflated: `Done` of `Total`
// thousandths.
struct TssXLSXProgress {
    int Sheet = 0;
    int Sheets = 0;
    int Done = 0;
    int Total = 0;
};
// Told of each step of a write; false stops it: the write raises
// EssXLSXCancelled and leaves nothing behind.
using TssXLSXProgressHook = std::function<bool(const TssXLSXProgress&)>;
class EssXLSXCancelled : public Exception {
public:
    using Exception::Exception;
};

// Asks the progress hook again, at where the write stands, while a long step
// that has no rows to tell goes on (the styles and shared texts gathered, a
// sheet's cells listed before its rows): Tick only counts, the clock is read
// every 1,024 ticks, and the hook is asked once it has waited `everyMs`. A
// false answer raises EssXLSXCancelled. Without a hook it does nothing.
class TssXLSXProgressTicker {
public:
    static constexpr int DefaultEveryMs = 40;
    TssXLSXProgressTicker(const TssXLSXProgressHook* hook, const TssXLSXProgress& at, int everyMs = DefaultEveryMs);

    void Tick()
    {
        if (m_hook && (++m_ticks & 1023) == 0)
            AskWhenDue();
    }
    // Where the write stands from now on.
    void MoveTo(const TssXLSXProgress& at) { m_at = at; }

private:
    void AskWhenDue();

    const TssXLSXProgressHook* m_hook;
    TssXLSXProgress m_at;
    int m_everyMs;
    QElapsedTimer m_asked;
    unsigned m_ticks = 0;
};

struct zip;
struct zip_source;
struct z_stream_s;

// A part's bytes deflated as they come, so that only the deflated bytes
// are kept: a sheet of a million cells would otherwise hold tens of MB of
// XML until the package is closed. Pieces deflated apart join into one
// stream: each but the last ends on a byte boundary with no block marked
// last, and the checksums combine.
class TssXLSXDeflated {
public:
    TssXLSXDeflated();

    void Append(const char* bytes, qsizetype size);
    void Append(const QByteArray& bytes) { Append(bytes.constData(), bytes.size()); }
    // Ends this piece of the stream (`last`: the stream's end); nothing may be appended afterwards.
    void End(bool last);

    const QByteArray& Bytes() const { return m_out; }
    quint32 Crc() const { return m_crc; }
    quint64 Size() const { return m_size; }

private:
    void Deflate(const char* bytes, qsizetype size, int flush);

    // Ended (deflateEnd) as it goes; none once the piece is ended.
    struct TStreamEnd {
        void operator()(z_stream_s* stream) const;
    };
    std::unique_ptr<z_stream_s, TStreamEnd> m_stream;
    QByteArray m_out;
    quint32 m_crc = 0;
    quint64 m_size = 0;
};

// A ZIP archive built in memory. Entries keep the order they were added in,
// are deflated and carry a fixed time and fixed attributes, so the same parts
// always give the same bytes.
class TssXLSXArchive {
public:
    TssXLSXArchive();
    ~TssXLSXArchive();
    TssXLSXArchive(const TssXLSXArchive&) = delete;
    TssXLSXArchive& operator=(const TssXLSXArchive&) = delete;

    // Raises on a libzip failure.
    void Add(const QString& name, const QByteArray& bytes, bool compress = true);
    // One entry of pieces deflated already, joined as they are (the last one
    // ended as the stream's end).
    void AddDeflated(const QString& name, std::vector<TssXLSXDeflated> pieces);
    // Entry `index` of the open archive `from` as it is stored there: its
    // compressed bytes are copied, not inflated and deflated again. `from`
    // stays open until Finish.
    void AddStoredCopy(const QString& name, zip* from, quint64 index);
    // Completes the archive and gives its bytes; nothing may be added
    // afterwards. `deflating` hears how far the entries are deflated (0 to 1);
    // false stops with EssXLSXCancelled.
    QByteArray Finish(const std::function<bool(double)>& deflating = {});
    QStringList Names() const;

    // What a deflated entry's source serves (defined with it).
    struct TDeflatedEntry;

private:
    enum class TPacking { Deflate, Store, AsSource };
    void AddSource(const QString& name, zip_source* source, TPacking packing);

    zip_source* m_source = nullptr;
    zip* m_archive = nullptr;
    // The entries' bytes must live until the archive is closed.
    std::vector<QByteArray> m_pending;
    std::vector<std::unique_ptr<TDeflatedEntry>> m_deflated;
    QStringList m_names;
};

class TssXLSXPackage {
public:
    // The part at `name` (no leading "/"); a part with a type of its own
    // (`contentType` not empty) is listed in the content types.
    // Pictures already compressed are stored as they are (`compress` false).
    void AddPart(const QString& name, const QByteArray& bytes, const QString& contentType = QString(),
                 bool compress = true);
    // The part made of pieces deflated as they were written.
    void AddPart(const QString& name, std::vector<TssXLSXDeflated> pieces, const QString& contentType);
    // Adds the content-types part and gives the package's bytes; `progress`
    // hears of the deflating (a false answer raises EssXLSXCancelled).
    QByteArray Finish(const TssXLSXProgressHook& progress = {});

private:
    TssXLSXArchive m_archive;
    TssXLSXContentTypes m_contentTypes;
};

// One XML part: the writer's declaration, `body`, and a check that every
// element was closed (raises otherwise).
QByteArray WriteXmlPart(const std::function<void(TSimpleXMLWriter&)>& body);

namespace ssXLSXNs {
extern const QString Main;
extern const QString Relationships;
extern const QString MarkupCompatibility;
extern const QString ContentTypes;
extern const QString PackageRelationships;
// Relationship type of `kind` ("worksheet", "styles", ...).
QString RelType(const QString& kind);
} // namespace ssXLSXNs
