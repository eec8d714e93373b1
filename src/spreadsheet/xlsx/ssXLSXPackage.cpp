#include "spreadsheet/xlsx/ssXLSXPackage.h"

#include "common/base/HxException.h"
#include "common/lang/EngineText.h"
#include "common/lang/LanguageManager.h"
#include "common/xml/SimpleXMLWriter.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QStringList>

#include <exception>
#include <new>

#include <zip.h>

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

void TssXLSXArchive::Add(const QString& name, const std::vector<QByteArray>& pieces, bool compress)
{
    if (!m_archive)
        throw Exception(QStringLiteral("XLSX archive: already closed"));
    std::vector<zip_buffer_fragment_t> fragments;
    for (const QByteArray& piece : pieces) {
        // A copy shares the bytes: they stay where the fragment points.
        m_pending.push_back(piece);
        const QByteArray& kept = m_pending.back();
        fragments.push_back({reinterpret_cast<zip_uint8_t*>(const_cast<char*>(kept.constData())),
                             zip_uint64_t(kept.size())});
    }
    AddSource(name, zip_source_buffer_fragment(m_archive, fragments.data(), fragments.size(), 0),
              compress ? TPacking::Deflate : TPacking::Store);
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

void TssXLSXPackage::AddPart(const QString& name, const std::vector<QByteArray>& pieces, const QString& contentType)
{
    m_archive.Add(name, pieces);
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
