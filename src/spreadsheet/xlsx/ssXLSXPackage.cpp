#include "spreadsheet/xlsx/ssXLSXPackage.h"

#include "common/base/HxException.h"
#include "common/lang/EngineText.h"
#include "common/lang/LanguageManager.h"
#include "common/xml/SimpleXMLWriter.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <utility>

#include <zip.h>
#include <zlib.h>

namespace ssXLSXNs {
const QString Main = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString Relationships =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString MarkupCompatibility = QStringLiteral("http://schemas.openxmlformats.org/markup-compatibility/2006");
const QString ContentTypes = QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types");
const QString PackageRelationships =
    QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
QString RelType(const QString& kind) { return Relationships + QLatin1Char('/') + kind; }
} // namespace ssXLSXNs

namespace {
// 1 January 1980 at midnight, the earliest DOS time: entries never carry the
// moment of the export, so two exports of one workbook compare equal.
constexpr zip_uint16_t FixedDosTime = 0;
constexpr zip_uint16_t FixedDosDate = (0 << 9) | (1 << 5) | 1;
// FILE_ATTRIBUTE_ARCHIVE in the MS-DOS host's attribute byte.
constexpr zip_uint32_t ArchiveAttribute = 0x20;

const TLanguageStrings kPackageFailed{u"le fichier XLSX n'a pas pu être assemblé (%s) : %s",
                                      u"the XLSX file could not be assembled (%s): %s"};
const TLanguageStrings kZipFault{u"erreur de la bibliothèque libzip", u"error of the libzip library"};

// Memory libzip was refused is the export's memory failure, said by its
// caller; libzip's own words (English) stay only in an English session.
[[noreturn]] void Raise(const QString& what, zip_error_t* error)
{
    if (zip_error_code_zip(error) == ZIP_ER_MEMORY)
        throw std::bad_alloc();
    const QString detail = QString::fromUtf8(zip_error_strerror(error));
    const auto languages = Languages();
    const bool english = !languages || languages->Language() == lgEnglish;
    throw Exception(EngineTextFmt(kPackageFailed, what, english ? detail : EngineText(kZipFault)));
}

[[noreturn]] void RaiseZip(const QString& what, zip_error_t* error)
{
    struct TFinished {
        zip_error_t* Error;
        ~TFinished() { zip_error_fini(Error); }
    } finished{error};
    Raise(what, error);
}

[[noreturn]] void RaiseArchive(const QString& what, zip_t* archive) { Raise(what, zip_get_error(archive)); }
} // namespace

// ---------------------------------------------------------------- deflated parts

namespace {
// The level the archive deflates its other entries at.
constexpr int kDeflateLevel = 6;
// What one call to zlib takes in: a piece of a few MB is deflated in steps.
constexpr qsizetype kDeflateStep = 1 << 18;
} // namespace

void TssXLSXDeflated::TStreamEnd::operator()(z_stream_s* stream) const
{
    deflateEnd(stream);
    delete stream;
}

TssXLSXDeflated::TssXLSXDeflated()
{
    auto stream = std::make_unique<z_stream_s>();
    // Raw deflate (no zlib header), as a ZIP entry holds it.
    if (deflateInit2(stream.get(), kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    m_stream.reset(stream.release());
    m_crc = quint32(crc32(0, nullptr, 0));
}

void TssXLSXDeflated::Append(const char* bytes, qsizetype size)
{
    if (!m_stream)
        throw Exception(QStringLiteral("XLSX part: deflated piece already ended"));
    for (qsizetype at = 0; at < size; at += kDeflateStep) {
        const qsizetype step = std::min(kDeflateStep, size - at);
        m_crc = quint32(crc32(m_crc, reinterpret_cast<const Bytef*>(bytes + at), uInt(step)));
        m_size += quint64(step);
        Deflate(bytes + at, step, Z_NO_FLUSH);
    }
}

void TssXLSXDeflated::End(bool last)
{
    if (!m_stream)
        throw Exception(QStringLiteral("XLSX part: deflated piece already ended"));
    // A full flush ends on a byte boundary and leaves the next piece no
    // reference into this one; only the stream's end marks its block last.
    Deflate(nullptr, 0, last ? Z_FINISH : Z_FULL_FLUSH);
    m_stream.reset();
    m_out.squeeze();
}

void TssXLSXDeflated::Deflate(const char* bytes, qsizetype size, int flush)
{
    m_stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
    m_stream->avail_in = uInt(size);
    do {
        const qsizetype room = qsizetype(deflateBound(m_stream.get(), uLong(m_stream->avail_in))) + 64;
        const qsizetype before = m_out.size();
        m_out.resize(before + room);
        m_stream->next_out = reinterpret_cast<Bytef*>(m_out.data() + before);
        m_stream->avail_out = uInt(room);
        const int result = deflate(m_stream.get(), flush);
        m_out.resize(before + room - qsizetype(m_stream->avail_out));
        if (result == Z_STREAM_ERROR)
            throw Exception(QStringLiteral("XLSX part: deflate failed"));
        if (flush == Z_FINISH ? result == Z_STREAM_END : m_stream->avail_out != 0)
            break;
    } while (true);
}

// The entry's deflated bytes served to the library as they are, with the
// sizes and checksum of what they inflate to: the library stores them
// without deflating them again.
struct TssXLSXArchive::TDeflatedEntry {
    TDeflatedEntry() { zip_error_init(&Error); }
    ~TDeflatedEntry() { zip_error_fini(&Error); }
    TDeflatedEntry(const TDeflatedEntry&) = delete;
    TDeflatedEntry& operator=(const TDeflatedEntry&) = delete;

    QByteArray Bytes;
    quint32 Crc = 0;
    quint64 Size = 0;
    qint64 At = 0;
    zip_error_t Error;
};

namespace {
zip_int64_t DeflatedSourceCall(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* entry = static_cast<TssXLSXArchive::TDeflatedEntry*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        entry->At = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const qint64 left = entry->Bytes.size() - entry->At;
        const qint64 count = std::min<qint64>(left, qint64(std::min<zip_uint64_t>(length, zip_uint64_t(1) << 30)));
        if (count <= 0)
            return 0;
        std::memcpy(data, entry->Bytes.constData() + entry->At, size_t(count));
        entry->At += count;
        return count;
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        if (length < sizeof(zip_stat_t)) {
            zip_error_fini(&entry->Error);
            zip_error_init_with_code(&entry->Error, ZIP_ER_INVAL);
            return -1;
        }
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->size = entry->Size;
        stat->comp_size = zip_uint64_t(entry->Bytes.size());
        stat->crc = entry->Crc;
        stat->comp_method = ZIP_CM_DEFLATE;
        stat->mtime = 0;
        stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&entry->Error, data, length);
    case ZIP_SOURCE_FREE:
        // The entry stays with the archive, which frees it.
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_READABLE;
    default:
        zip_error_fini(&entry->Error);
        zip_error_init_with_code(&entry->Error, ZIP_ER_OPNOTSUPP);
        return -1;
    }
}
} // namespace

TssXLSXArchive::TssXLSXArchive()
{
    zip_error_t error;
    zip_error_init(&error);
    m_source = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!m_source)
        RaiseZip(QStringLiteral("buffer"), &error);
    m_archive = zip_open_from_source(m_source, ZIP_TRUNCATE, &error);
    if (!m_archive) {
        zip_source_free(m_source);
        m_source = nullptr;
        RaiseZip(QStringLiteral("open"), &error);
    }
    // Kept past zip_close, which would otherwise free the bytes we want.
    zip_source_keep(m_source);
}

TssXLSXArchive::~TssXLSXArchive()
{
    if (m_archive)
        zip_discard(m_archive);
    if (m_source)
        zip_source_free(m_source);
}

void TssXLSXArchive::Add(const QString& name, const QByteArray& bytes, bool compress)
{
    if (!m_archive)
        throw Exception(QStringLiteral("XLSX archive: already closed"));
    m_pending.push_back(bytes);
    const QByteArray& kept = m_pending.back();
    AddSource(name, zip_source_buffer(m_archive, kept.constData(), zip_uint64_t(kept.size()), 0),
              compress ? TPacking::Deflate : TPacking::Store);
}

void TssXLSXArchive::AddDeflated(const QString& name, std::vector<TssXLSXDeflated> pieces)
{
    if (!m_archive)
        throw Exception(QStringLiteral("XLSX archive: already closed"));
    auto entry = std::make_unique<TDeflatedEntry>();
    entry->Crc = quint32(crc32(0, nullptr, 0));
    qsizetype total = 0;
    for (const TssXLSXDeflated& piece : pieces)
        total += piece.Bytes().size();
    entry->Bytes.reserve(total);
    for (const TssXLSXDeflated& piece : pieces) {
        entry->Bytes += piece.Bytes();
        entry->Crc = quint32(crc32_combine(entry->Crc, piece.Crc(), z_off_t(piece.Size())));
        entry->Size += piece.Size();
    }
    pieces.clear();
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(DeflatedSourceCall, entry.get(), &error);
    if (!source)
        RaiseZip(name, &error);
    zip_error_fini(&error);
    m_deflated.push_back(std::move(entry));
    AddSource(name, source, TPacking::AsSource);
}

void TssXLSXArchive::AddStoredCopy(const QString& name, zip_t* from, quint64 index)
{
    if (!m_archive)
        throw Exception(QStringLiteral("XLSX archive: already closed"));
    // A stored entry is said to stay stored: the library would deflate it.
    zip_stat_t stat;
    zip_stat_init(&stat);
    const bool stored = zip_stat_index(from, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_COMP_METHOD)
                        && stat.comp_method == ZIP_CM_STORE;
    AddSource(name, zip_source_zip(m_archive, from, index, ZIP_FL_COMPRESSED, 0, -1),
              stored ? TPacking::Store : TPacking::AsSource);
}

void TssXLSXArchive::AddSource(const QString& name, zip_source_t* source, TPacking packing)
{
    if (!source)
        RaiseArchive(name, m_archive);
    const zip_int64_t index = zip_file_add(m_archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        RaiseArchive(name, m_archive);
    }
    const auto i = zip_uint64_t(index);
    // Left to itself, the library keeps a copied entry's compressed bytes.
    const bool deflate = packing == TPacking::Deflate;
    if ((packing != TPacking::AsSource
         && zip_set_file_compression(m_archive, i, deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, deflate ? 6 : 0) < 0)
        || zip_file_set_dostime(m_archive, i, FixedDosTime, FixedDosDate, 0) < 0
        || zip_file_set_external_attributes(m_archive, i, 0, ZIP_OPSYS_DOS, ArchiveAttribute) < 0)
        RaiseArchive(name, m_archive);
    m_names << name;
}

QStringList TssXLSXArchive::Names() const { return m_names; }

namespace {
// What libzip's callbacks hand back to the deflating's hook: its answer, and
// what it raised (nothing may leave a callback through the library's frames).
struct TDeflating {
    const std::function<bool(double)>& Hook;
    bool Stopped = false;
    std::exception_ptr Raised;
    // How far the entries are, and since when the hook was last told.
    double Done = 0;
    QElapsedTimer Told;

    void Tell(double done)
    {
        Done = done;
        Told.start();
        try {
            Stopped = !Hook(done);
        } catch (...) {
            Raised = std::current_exception();
            Stopped = true;
        }
    }
};
// The longest the hook waits between two reports: a thousandth of a large
// entry, written as it is deflated, may take longer than a Cancel may.
constexpr qint64 kTellEveryMs = 40;
} // namespace

TssXLSXProgressTicker::TssXLSXProgressTicker(const TssXLSXProgressHook* hook, const TssXLSXProgress& at, int everyMs)
    : m_hook(hook && *hook ? hook : nullptr), m_at(at), m_everyMs(everyMs)
{
    m_asked.start();
}

void TssXLSXProgressTicker::AskWhenDue()
{
    if (m_asked.elapsed() < m_everyMs)
        return;
    const bool goOn = (*m_hook)(m_at);
    m_asked.start();
    if (!goOn)
        throw EssXLSXCancelled(QStringLiteral("XLSX export cancelled"));
}

QByteArray TssXLSXArchive::Finish(const std::function<bool(double)>& deflating)
{
    if (!m_archive)
        throw Exception(QStringLiteral("XLSX archive: already closed"));
    TDeflating state{deflating};
    state.Told.start();
    if (deflating) {
        // Every few kilobytes deflated the library reports (beyond a
        // thousandth of the whole) and asks whether to stop.
        zip_register_progress_callback_with_state(
            m_archive, 0.001,
            [](zip_t*, double done, void* data) {
                auto& state = *static_cast<TDeflating*>(data);
                if (!state.Stopped)
                    state.Tell(done);
            },
            nullptr, &state);
        // Asked at every buffer: between two reports the hook is told again
        // where the entries stand once it has waited long enough.
        zip_register_cancel_callback_with_state(
            m_archive,
            [](zip_t*, void* data) {
                auto& state = *static_cast<TDeflating*>(data);
                if (!state.Stopped && state.Told.elapsed() >= kTellEveryMs)
                    state.Tell(state.Done);
                return state.Stopped ? 1 : 0;
            },
            nullptr, &state);
    }
    const bool closed = zip_close(m_archive) == 0;
    if (!closed && deflating) {
        // The archive outlives this call until it is discarded: no callback may point here.
        zip_register_progress_callback_with_state(m_archive, 0, nullptr, nullptr, nullptr);
        zip_register_cancel_callback_with_state(m_archive, nullptr, nullptr, nullptr);
    }
    if (state.Raised)
        std::rethrow_exception(state.Raised);
    if (!closed && state.Stopped)
        throw EssXLSXCancelled(QStringLiteral("XLSX archive: cancelled"));
    if (!closed)
        RaiseArchive(QStringLiteral("close"), m_archive);
    m_archive = nullptr;
    m_pending.clear();
    m_deflated.clear();
    QByteArray out;
    if (zip_source_open(m_source) < 0)
        throw Exception(QStringLiteral("XLSX archive: cannot read back the package"));
    zip_source_seek(m_source, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(m_source);
    zip_source_seek(m_source, 0, SEEK_SET);
    out.resize(qsizetype(size));
    const zip_int64_t read = size > 0 ? zip_source_read(m_source, out.data(), zip_uint64_t(size)) : 0;
    zip_source_close(m_source);
    if (read != size)
        throw Exception(QStringLiteral("XLSX archive: short read of the package"));
    return out;
}

void TssXLSXPackage::AddPart(const QString& name, const QByteArray& bytes, const QString& contentType, bool compress)
{
    m_archive.Add(name, bytes, compress);
    if (!contentType.isEmpty())
        m_contentTypes.AddOverride(QLatin1Char('/') + name, contentType);
}

void TssXLSXPackage::AddPart(const QString& name, std::vector<TssXLSXDeflated> pieces, const QString& contentType)
{
    m_archive.AddDeflated(name, std::move(pieces));
    if (!contentType.isEmpty())
        m_contentTypes.AddOverride(QLatin1Char('/') + name, contentType);
}

QByteArray TssXLSXPackage::Finish(const TssXLSXProgressHook& progress)
{
    m_archive.Add(QStringLiteral("[Content_Types].xml"), m_contentTypes.Write());
    if (!progress)
        return m_archive.Finish();
    return m_archive.Finish([&progress](double done) {
        constexpr int Thousandths = 1000;
        return progress({0, 0, int(done * Thousandths), Thousandths});
    });
}

QByteArray WriteXmlPart(const std::function<void(TSimpleXMLWriter&)>& body)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TSimpleXMLWriter xml(&buffer, true);
    body(xml);
    if (!xml.Finish())
        throw Exception(QStringLiteral("XLSX part left an element open"));
    buffer.close();
    return bytes;
}
