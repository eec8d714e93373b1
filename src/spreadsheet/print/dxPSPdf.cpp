#include "spreadsheet/print/dxPSPdf.h"

#include "common/base/HxException.h"
#include "common/lang/LanguageManager.h"
#include "common/system/OnDemandLibrary.h"
#include "common/system/SystemErrorText.h"

#include <qpdf/qpdf-c.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace {

const TLanguageStrings kPdfNotFinished{u"Le document PDF n'a pas pu être terminé (%1) : %2",
                                       u"The PDF document could not be finished (%1): %2"};
const TLanguageStrings kPdfNothingWritten{u"Le document PDF n'a pas pu être terminé : rien n'a été écrit.",
                                          u"The PDF document could not be finished: nothing was written."};
const TLanguageStrings kReading{u"lecture", u"reading"};
const TLanguageStrings kWriting{u"écriture", u"writing"};
const TLanguageStrings kInformation{u"informations du document", u"document information"};
const TLanguageStrings kEncryption{u"chiffrement", u"encryption"};
const TLanguageStrings kDamaged{u"les pages dessinées ne forment pas un PDF lisible",
                                u"the pages drawn do not form a readable PDF"};
const TLanguageStrings kSystemFault{u"erreur du système", u"system error"};
const TLanguageStrings kLibraryFault{u"erreur de la bibliothèque qpdf", u"error of the qpdf library"};

// The system's reason, when qpdf's text ends in the system's words for one
// the program says itself (qpdf adds strerror's text to what it tried).
int SystemError(const QString& detail)
{
    for (const int error : {ENOSPC, EDQUOT, EACCES, EPERM, EROFS, EFBIG, ENOENT, ENOTDIR, EISDIR, ENAMETOOLONG, EIO})
        if (detail.endsWith(QString::fromLocal8Bit(std::strerror(error))))
            return error;
    return 0;
}

// Why qpdf stopped, in the session's language. Its own words (in English,
// and naming files the user never chose) stay only in an English session,
// for faults the program has no words of its own for.
QString Reason(qpdf_error_code_e code, const QString& detail)
{
    const bool english = Languages() && Languages()->Language() == lgEnglish && !detail.isEmpty();
    switch (code) {
    case qpdf_e_system:
        if (const int error = SystemError(detail))
            return SystemErrorText(error);
        return english ? detail : LangText(kSystemFault);
    case qpdf_e_damaged_pdf:
    case qpdf_e_pages:
    case qpdf_e_object: return LangText(kDamaged);
    default: return english ? detail : LangText(kLibraryFault);
    }
}

// One qpdf object for one pass, freed on every way out.
class TQpdfPass {
public:
    TQpdfPass() : m_qpdf(qpdf_init())
    {
        qpdf_silence_errors(m_qpdf);
        qpdf_set_suppress_warnings(m_qpdf, QPDF_TRUE);
    }
    ~TQpdfPass() { qpdf_cleanup(&m_qpdf); }
    TQpdfPass(const TQpdfPass&) = delete;
    TQpdfPass& operator=(const TQpdfPass&) = delete;
    operator qpdf_data() const { return m_qpdf; }

    // Exception saying why, when the last call (reading or writing) failed.
    void Check(const TLanguageStrings& step)
    {
        if (!qpdf_has_error(m_qpdf))
            return;
        const qpdf_error error = qpdf_get_error(m_qpdf);
        const char* detail = error ? qpdf_get_error_message_detail(m_qpdf, error) : nullptr;
        const qpdf_error_code_e code = error ? qpdf_get_error_code(m_qpdf, error) : qpdf_e_internal;
        throw Exception(LangText(kPdfNotFinished)
                            .arg(LangText(step), Reason(code, detail ? QString::fromUtf8(detail).trimmed() : QString())));
    }

private:
    qpdf_data m_qpdf;
};

// The document's information dictionary, made when the file has none.
qpdf_oh InfoDictionary(TQpdfPass& q)
{
    const qpdf_oh trailer = qpdf_get_trailer(q);
    qpdf_oh info = qpdf_oh_get_key(q, trailer, "/Info");
    if (!qpdf_oh_is_dictionary(q, info)) {
        info = qpdf_make_indirect_object(q, qpdf_oh_new_dictionary(q));
        qpdf_oh_replace_key(q, trailer, "/Info", info);
    }
    q.Check(kInformation);
    return info;
}

void SetInfo(TQpdfPass& q, qpdf_oh info, const char* key, const QString& value)
{
    if (value.isEmpty())
        return;
    // A text string of the PDF (UTF-16 where the text needs it), whatever the characters.
    qpdf_oh_replace_key(q, info, key, qpdf_oh_new_unicode_string(q, value.toUtf8().constData()));
    q.Check(kInformation);
}

} // namespace

bool dxPSParsePageRanges(const QString& text, int total, QList<int>& pages)
{
    pages.clear();
    QList<bool> chosen(qsizetype(std::max(total, 0)), false);
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.isEmpty() || total <= 0)
        return false;
    for (const QString& part : parts) {
        const QStringList ends = part.trimmed().split(QLatin1Char('-'));
        if (ends.size() > 2)
            return false;
        bool ok1 = false, ok2 = false;
        int first = ends[0].toInt(&ok1);
        int last = ends.size() == 2 ? ends[1].toInt(&ok2) : first;
        if (!ok1 || (ends.size() == 2 && !ok2))
            return false;
        if (first > last)
            std::swap(first, last);
        if (first < 1 || last > total)
            return false;
        for (int page = first; page <= last; ++page)
            chosen[page - 1] = true;
    }
    for (int page = 1; page <= total; ++page)
        if (chosen[page - 1])
            pages << page;
    return true;
}

uint8_t dxPSEffectivePermissions(const TdxPSPDFSecurityOptions& security)
{
    uint8_t bits = security.Permissions & 63;
    if (security.KeyLength == 0) {
        bits &= uint8_t(~(dxPdfAllowPrintHighResolution | dxPdfAllowDocumentAssembly));
        if (bits & dxPdfAllowPrint)
            bits |= dxPdfAllowPrintHighResolution;
        if (bits & dxPdfAllowChange)
            bits |= dxPdfAllowDocumentAssembly;
    }
    return bits;
}

namespace {

// The information and the encryption of `options` onto the document `q` has read.
void FinishRead(TQpdfPass& q, const TdxPSPDFExportOptions& options)
{
    const qpdf_oh info = InfoDictionary(q);
    SetInfo(q, info, "/Title", options.Title);
    SetInfo(q, info, "/Author", options.Author);
    SetInfo(q, info, "/Subject", options.Subject);
    SetInfo(q, info, "/Keywords", options.Keywords);
    SetInfo(q, info, "/Creator", options.Creator);
}

void SetWriteOptions(TQpdfPass& q, const TdxPSPDFExportOptions& options)
{
    qpdf_set_compress_streams(q, QPDF_TRUE);
    if (options.Security.Enabled) {
        const uint8_t bits = dxPSEffectivePermissions(options.Security);
        const qpdf_r3_print_e print = !(bits & dxPdfAllowPrint)                  ? qpdf_r3p_none
                                      : (bits & dxPdfAllowPrintHighResolution) ? qpdf_r3p_full
                                                                               : qpdf_r3p_low;
        const QByteArray user = options.Security.UserPassword.toUtf8();
        const QByteArray owner = options.Security.OwnerPassword.toUtf8();
        qpdf_set_r6_encryption_parameters2(q, user.constData(), owner.constData(), QPDF_TRUE,
                                           (bits & dxPdfAllowCopy) ? QPDF_TRUE : QPDF_FALSE,
                                           (bits & dxPdfAllowDocumentAssembly) ? QPDF_TRUE : QPDF_FALSE,
                                           (bits & dxPdfAllowComment) ? QPDF_TRUE : QPDF_FALSE,
                                           (bits & dxPdfAllowComment) ? QPDF_TRUE : QPDF_FALSE,
                                           (bits & dxPdfAllowChange) ? QPDF_TRUE : QPDF_FALSE, print, QPDF_TRUE);
        q.Check(kEncryption);
    }
}

} // namespace

QByteArray dxPSFinishPDF(const QByteArray& pdf, const TdxPSPDFExportOptions& options)
{
    TQpdfPass q;
    qpdf_read_memory(q, "export", pdf.constData(), (unsigned long long)pdf.size(), "");
    q.Check(kReading);
    FinishRead(q, options);
    qpdf_init_write_memory(q);
    q.Check(kWriting);
    SetWriteOptions(q, options);
    qpdf_write(q);
    q.Check(kWriting);
    const size_t length = qpdf_get_buffer_length(q);
    const unsigned char* buffer = qpdf_get_buffer(q);
    if (!buffer || length == 0)
        throw Exception(LangText(kPdfNothingWritten));
    return QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(length));
}

namespace {

// The marker that ends qpdf's pass early: qpdf's C calls catch every
// standard exception and turn it into a failed call. Nothing sees it outside.
struct TFinishingStopped : std::exception {
    const char* what() const noexcept override { return "finishing stopped"; }
};

// One finishing pass, run on a thread of its own while its caller keeps
// the progress window answering. qpdf reads and writes by names of the
// pass's own descriptors, so that the pass never depends on files its caller
// closes or removes once it has returned.
struct TFinishingPass {
    QByteArray From, To;
    // The descriptors behind the names, closed by the pass as it ends.
    int FromFd = -1, ToFd = -1;
    TdxPSPDFExportOptions Options;
    // Asked by the caller; seen at qpdf's next report (between objects written).
    std::atomic<bool> Stop{false};
    std::mutex Mutex;
    std::condition_variable Changed;
    bool Done = false;
    std::exception_ptr Failure;

    TFinishingPass() = default;
    TFinishingPass(const TFinishingPass&) = delete;
    TFinishingPass& operator=(const TFinishingPass&) = delete;
    ~TFinishingPass() { CloseFiles(); }

    void CloseFiles()
    {
        for (int* fd : {&FromFd, &ToFd})
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
    }
    void SetDone()
    {
        {
            const std::lock_guard<std::mutex> lock(Mutex);
            Done = true;
        }
        Changed.notify_all();
    }
    bool WaitDone(std::chrono::milliseconds most)
    {
        std::unique_lock<std::mutex> lock(Mutex);
        return Changed.wait_for(lock, most, [&] { return Done; });
    }
};

void StopWhenAsked(int /*percent*/, void* data)
{
    if (static_cast<TFinishingPass*>(data)->Stop)
        throw TFinishingStopped();
}

void RunPass(TFinishingPass& pass)
{
    try {
        TQpdfPass q;
        qpdf_read(q, pass.From.constData(), "");
        q.Check(kReading);
        FinishRead(q, pass.Options);
        qpdf_init_write(q, pass.To.constData());
        q.Check(kWriting);
        // Reported by the writer, which exists from here on.
        qpdf_register_progress_reporter(q, StopWhenAsked, &pass);
        SetWriteOptions(q, pass.Options);
        if (!pass.Stop)
            qpdf_write(q);
        if (pass.Stop)
            // qpdf's record of the stop goes with it (it would warn of it).
            qpdf_get_error(q);
        else
            q.Check(kWriting);
    } catch (...) {
        pass.Failure = std::current_exception();
    }
    pass.SetDone();
}

// How often the caller's window is given its turn while a pass runs or
// while the pass before it ends.
constexpr std::chrono::milliseconds kWorkingEvery{20};

// The thread the passes run on, one at a time. It starts with the first pass
// and waits between passes; a pass stopped in qpdf's first walk over the
// document's objects (some hundreds of milliseconds for thousands of pages,
// where qpdf sees no stop) ends there alone while its caller has returned.
// The program joins it before it ends (Join), so that no pass is left
// inside the library as the program unwinds.
class TFinishingThread {
public:
    TFinishingThread() = default;
    TFinishingThread(const TFinishingThread&) = delete;
    TFinishingThread& operator=(const TFinishingThread&) = delete;
    ~TFinishingThread() { Join(); }

    // Hands `pass` to the thread once the pass before it has ended, giving
    // `working` its turn meanwhile.
    void Start(std::shared_ptr<TFinishingPass> pass, const std::function<void()>& working)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_changed.wait_for(lock, kWorkingEvery, [&] { return !m_pass; })) {
            lock.unlock();
            working();
            lock.lock();
        }
        if (!m_thread.joinable()) {
            m_quit = false;
            m_thread = std::thread([this] { Serve(); });
        }
        m_pass = std::move(pass);
        m_changed.notify_all();
    }
    // Stops the pass under way, if any, and waits for the thread to end.
    void Join()
    {
        std::thread ending;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_pass)
                m_pass->Stop = true;
            m_quit = true;
            ending = std::move(m_thread);
        }
        m_changed.notify_all();
        if (ending.joinable())
            ending.join();
    }

private:
    void Serve()
    {
        // Named for whoever looks at the program's threads.
        pthread_setname_np(pthread_self(), "hx-pdf-finish");
        for (;;) {
            std::shared_ptr<TFinishingPass> pass;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [&] { return m_pass || m_quit; });
                if (!m_pass)
                    return;
                pass = m_pass;
            }
            RunPass(*pass);
            pass->CloseFiles();
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_pass.reset();
            }
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::shared_ptr<TFinishingPass> m_pass;
    bool m_quit = false;
    std::thread m_thread;
};

// The program's finishing thread. Made after the library is loaded, it goes
// before the library at the program's end.
TFinishingThread& FinishingThread()
{
    static TFinishingThread thread;
    return thread;
}

// A descriptor of the pass's own on the file `name` (a path or /proc/self/fd/N).
int OwnDescriptor(const QString& name, int flags, const TLanguageStrings& step)
{
    // Made as qpdf would make it when it is not there yet.
    const int fd = ::open(QFile::encodeName(name).constData(), flags | O_CLOEXEC, 0666);
    if (fd < 0)
        throw Exception(LangText(kPdfNotFinished).arg(LangText(step), SystemErrorText(errno)));
    return fd;
}

// The information of an export added to the pages the engine wrote, as an
// update at the file's end (a new information dictionary, a cross-reference
// section naming it, a trailer pointing back at the engine's): the pages
// are copied as they are, a few MiB at a time, whatever their number, where
// a pass of qpdf over the document held every object's place and grew with
// the pages. Only a file that ends as the engine ends its files (a
// cross-reference table, a trailer without encryption) is finished this
// way; another goes through qpdf.
class TInformationUpdate {
public:
    // False when `source` does not end as the engine ends its files.
    bool Read(QFile& source)
    {
        m_size = source.size();
        const qint64 tailAt = std::max<qint64>(0, m_size - 4096);
        const QByteArray tail = ReadAt(source, tailAt, m_size - tailAt);
        const qsizetype start = tail.lastIndexOf("startxref");
        const qsizetype trailer = start < 0 ? -1 : tail.lastIndexOf("trailer", start);
        if (trailer < 0)
            return false;
        qsizetype at = Skip(tail, start + 9);
        const qsizetype numberEnd = ObjectEnd(tail, at, 0);
        bool ok = false;
        m_previous = numberEnd > at ? tail.mid(at, numberEnd - at).toLongLong(&ok) : -1;
        if (!ok || m_previous <= 0 || m_previous >= m_size || !Entries(tail, Skip(tail, trailer + 7), m_trailer))
            return false;
        if (Value(m_trailer, "/Encrypt") || Value(m_trailer, "/XRefStm") || !Value(m_trailer, "/Root"))
            return false;
        const QByteArray* size = Value(m_trailer, "/Size");
        m_objects = size ? size->trimmed().toInt(&ok) : 0;
        if (!ok || m_objects <= 0)
            return false;
        m_info.clear();
        if (const QByteArray* info = Value(m_trailer, "/Info")) {
            const QList<QByteArray> ref = info->simplified().split(' ');
            if (ref.size() != 3 || ref[2] != "R")
                return false;
            m_number = ref[0].toInt(&ok);
            if (!ok || m_number <= 0 || m_number >= m_objects)
                return false;
            m_generation = ref[1].toInt(&ok);
            const qint64 place = ok ? ObjectPlace(source, m_number) : -1;
            if (place <= 0 || place >= m_size)
                return false;
            const QByteArray object = ReadAt(source, place, std::min<qint64>(65536, m_size - place));
            const QByteArray opening = QByteArray::number(m_number) + ' ' + QByteArray::number(m_generation) + " obj";
            if (!object.startsWith(opening) || !Entries(object, Skip(object, opening.size()), m_info))
                return false;
        } else {
            // A document without information gets a dictionary of its own.
            m_number = m_objects;
            m_generation = 0;
        }
        return true;
    }

    // Sets `key` to `value` (kept as it is when the value is empty).
    void Set(const QByteArray& key, const QString& value)
    {
        if (value.isEmpty())
            return;
        // A text string in UTF-16, whatever the characters.
        QByteArray text = "<FEFF";
        for (const QChar unit : value)
            text += QByteArray::number(unit.unicode() | 0x10000, 16).mid(1).toUpper();
        text += '>';
        if (QByteArray* kept = Value(m_info, key))
            *kept = text;
        else
            m_info.push_back({key, text});
    }

    // What follows the engine's bytes.
    QByteArray Update() const
    {
        QByteArray object = "\n" + QByteArray::number(m_number) + ' ' + QByteArray::number(m_generation) + " obj\n<<\n";
        for (const auto& [key, value] : m_info)
            object += key + ' ' + value.trimmed() + '\n';
        object += ">>\nendobj\n";
        const qint64 objectAt = m_size + 1;
        const qint64 xrefAt = m_size + object.size();
        QByteArray update = object + "xref\n" + QByteArray::number(m_number) + " 1\n"
                            + QByteArray::number(objectAt).rightJustified(10, '0') + ' '
                            + QByteArray::number(m_generation).rightJustified(5, '0') + " n \ntrailer\n<<\n";
        for (const auto& [key, value] : m_trailer)
            if (key != "/Size" && key != "/Info" && key != "/Prev")
                update += key + ' ' + value.trimmed() + '\n';
        update += "/Size " + QByteArray::number(std::max(m_objects, m_number + 1)) + "\n/Info "
                  + QByteArray::number(m_number) + ' ' + QByteArray::number(m_generation) + " R\n/Prev "
                  + QByteArray::number(m_previous) + "\n>>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
        return update;
    }

private:
    using TEntries = std::vector<std::pair<QByteArray, QByteArray>>;

    static QByteArray ReadAt(QFile& file, qint64 at, qint64 length)
    {
        return file.seek(at) ? file.read(std::max<qint64>(0, length)) : QByteArray();
    }
    static bool Space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
    static bool Delimiter(char c) { return Space(c) || std::strchr("()<>[]{}/%", c) != nullptr; }
    static qsizetype Skip(const QByteArray& t, qsizetype i)
    {
        while (i < t.size()) {
            if (t[i] == '%') {
                while (i < t.size() && t[i] != '\n' && t[i] != '\r')
                    ++i;
            } else if (Space(t[i])) {
                ++i;
            } else {
                break;
            }
        }
        return i;
    }
    // The end of the object that starts at `i`; -1 when the text ends inside it.
    static qsizetype ObjectEnd(const QByteArray& t, qsizetype i, int depth)
    {
        if (i >= t.size() || depth > 16)
            return -1;
        const char c = t[i];
        if (c == '(') {
            for (int open = 0; i < t.size(); ++i) {
                if (t[i] == '\\')
                    ++i;
                else if (t[i] == '(')
                    ++open;
                else if (t[i] == ')' && --open == 0)
                    return i + 1;
            }
            return -1;
        }
        if (c == '<' && i + 1 < t.size() && t[i + 1] == '<')
            return ListEnd(t, i + 2, ">>", depth);
        if (c == '<') {
            const qsizetype end = t.indexOf('>', i);
            return end < 0 ? -1 : end + 1;
        }
        if (c == '[')
            return ListEnd(t, i + 1, "]", depth);
        if (c == ')' || c == '>' || c == ']' || c == '{' || c == '}')
            return -1;
        // A name, a number or a keyword.
        for (++i; i < t.size() && !Delimiter(t[i]);)
            ++i;
        return i;
    }
    // The end of the objects from `i` up to `close`, past it.
    static qsizetype ListEnd(const QByteArray& t, qsizetype i, const char* close, int depth)
    {
        for (i = Skip(t, i); i >= 0 && i < t.size(); i = Skip(t, i)) {
            if (std::strncmp(t.constData() + i, close, std::strlen(close)) == 0)
                return i + qsizetype(std::strlen(close));
            i = ObjectEnd(t, i, depth + 1);
            if (i < 0)
                return -1;
        }
        return -1;
    }
    // The keys and values of the dictionary at `at`; a reference "n g R" is one value.
    static bool Entries(const QByteArray& t, qsizetype at, TEntries& entries)
    {
        entries.clear();
        if (!t.mid(at, 2).startsWith("<<"))
            return false;
        for (qsizetype i = Skip(t, at + 2);;) {
            if (i + 1 < t.size() && t[i] == '>' && t[i + 1] == '>')
                return true;
            if (i >= t.size() || t[i] != '/')
                return false;
            const qsizetype keyEnd = ObjectEnd(t, i, 0);
            const qsizetype valueAt = Skip(t, keyEnd);
            qsizetype valueEnd = ObjectEnd(t, valueAt, 0);
            if (valueEnd < 0)
                return false;
            // A reference: two numbers and R.
            const qsizetype second = Skip(t, valueEnd);
            const qsizetype secondEnd = ObjectEnd(t, second, 0);
            const qsizetype r = secondEnd < 0 ? -1 : Skip(t, secondEnd);
            if (r >= 0 && r < t.size() && t[r] == 'R' && (r + 1 == t.size() || Delimiter(t[r + 1])))
                valueEnd = r + 1;
            entries.push_back({t.mid(i, keyEnd - i), t.mid(valueAt, valueEnd - valueAt)});
            i = Skip(t, valueEnd);
        }
    }
    static QByteArray* Value(TEntries& entries, const QByteArray& key)
    {
        for (auto& [k, v] : entries)
            if (k == key)
                return &v;
        return nullptr;
    }
    // Where the cross-reference table places object `number`; -1 when it does not.
    qint64 ObjectPlace(QFile& source, int number) const
    {
        const QByteArray table = ReadAt(source, m_previous, std::min<qint64>(64, m_size - m_previous));
        if (!table.startsWith("xref"))
            return -1;
        qint64 at = m_previous + Skip(table, 4);
        // Each subsection: its first number, its count, then entries of 20 bytes.
        for (int sections = 0; sections < 1000; ++sections) {
            const QByteArray header = ReadAt(source, at, 64);
            const qsizetype firstEnd = ObjectEnd(header, 0, 0);
            const qsizetype countAt = Skip(header, firstEnd);
            const qsizetype countEnd = ObjectEnd(header, countAt, 0);
            bool ok1 = false, ok2 = false;
            const qint64 first = header.left(firstEnd).toLongLong(&ok1);
            const qint64 count = header.mid(countAt, countEnd - countAt).toLongLong(&ok2);
            if (!ok1 || !ok2 || first < 0 || count < 0)
                return -1;
            const qint64 entries = at + Skip(header, countEnd);
            if (number >= first && number < first + count) {
                const QByteArray entry = ReadAt(source, entries + (number - first) * 20, 20);
                bool ok = false;
                const qint64 place = entry.left(10).toLongLong(&ok);
                return ok && entry.size() == 20 && entry[17] == 'n' ? place : -1;
            }
            at = entries + count * 20;
        }
        return -1;
    }

    qint64 m_size = 0;
    qint64 m_previous = -1;
    int m_objects = 0;
    int m_number = 0;
    int m_generation = 0;
    TEntries m_trailer;
    TEntries m_info;
};

// Finishes `source` into `target` with its information as an update at the
// end; false, with nothing written, where qpdf must finish it.
bool AppendInformation(const QString& source, const QString& target, const TdxPSPDFExportOptions& options,
                       const std::function<void()>& working)
{
    // Only pages in a file are read here (never waiting for a writer).
    const int fd = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw Exception(LangText(kPdfNotFinished).arg(LangText(kReading), SystemErrorText(errno)));
    struct stat kind {};
    QFile from;
    if (::fstat(fd, &kind) != 0 || !S_ISREG(kind.st_mode) || !from.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    TInformationUpdate update;
    if (!update.Read(from))
        return false;
    update.Set("/Title", options.Title);
    update.Set("/Author", options.Author);
    update.Set("/Subject", options.Subject);
    update.Set("/Keywords", options.Keywords);
    update.Set("/Creator", options.Creator);
    QFile to(target);
    errno = 0;
    const auto failed = [&](const TLanguageStrings& step) {
        return Exception(LangText(kPdfNotFinished).arg(LangText(step), SystemErrorText(errno != 0 ? errno : EIO)));
    };
    if (!to.open(QIODevice::WriteOnly) || !from.seek(0))
        throw failed(kWriting);
    QByteArray chunk;
    for (qint64 left = from.size(); left > 0; left -= chunk.size()) {
        if (working)
            working();
        chunk = from.read(std::min<qint64>(left, 4 << 20));
        if (chunk.isEmpty())
            throw failed(kReading);
        if (to.write(chunk) != chunk.size())
            throw failed(kWriting);
    }
    const QByteArray end = update.Update();
    if (to.write(end) != end.size() || !to.flush())
        throw failed(kWriting);
    return true;
}

} // namespace

void dxPSJoinStoppedFinishingPasses()
{
    FinishingThread().Join();
}

void dxPSFinishPDFFile(const QString& source, const QString& target, const TdxPSPDFExportOptions& options,
                       const std::function<void()>& working)
{
    if (!options.Security.Enabled && AppendInformation(source, target, options, working))
        return;
    auto pass = std::make_shared<TFinishingPass>();
    pass->Options = options;
    if (!working) {
        // qpdf keeps the names until the pass ends.
        pass->From = QFile::encodeName(source);
        pass->To = QFile::encodeName(target);
        RunPass(*pass);
        if (pass->Failure)
            std::rethrow_exception(pass->Failure);
        return;
    }
    working();
    // Loaded on the caller's thread, as every other use of the library loads it.
    Libqpdf().Require();
    // The caller may close or remove its files as soon as this returns: the
    // pass reads and writes through descriptors of its own.
    // (Never waiting for a writer where the source is a pipe.)
    pass->FromFd = OwnDescriptor(source, O_RDONLY | O_NONBLOCK, kReading);
    pass->ToFd = OwnDescriptor(target, O_WRONLY | O_CREAT, kWriting);
    pass->From = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(pass->FromFd);
    pass->To = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(pass->ToFd);
    FinishingThread().Start(pass, working);
    try {
        while (!pass->WaitDone(kWorkingEvery))
            working();
    } catch (...) {
        // The pass ends alone at qpdf's next report, or after its first walk.
        pass->Stop = true;
        throw;
    }
    if (pass->Failure)
        std::rethrow_exception(pass->Failure);
}
