#include "spreadsheet/print/dxPSPdf.h"
#include "spreadsheet/print/dxPSPdfUpdate.h"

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
    // The bytes the update at the file's end writes: qpdf's own choice of
    // encoding writes U+FFFD as a code PDFDocEncoding leaves undefined.
    const QByteArray text = dxPSPdfTextString(value);
    qpdf_oh_replace_key(q, info, key, qpdf_oh_new_binary_string(q, text.constData(), size_t(text.size())));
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
    TdxPSPdfInformationUpdate update;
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
