/*
 * Builds the client TLS context on demand and hands out shares of it, building again when the path
 * of the trusted CA file differs from the one last used. The path comes from the process override
 * or else from the module's setting, and the file's certificates go into the store before the
 * context is cached. One mutex guards the shared state. Refusals of the file travel as error
 * kinds, which are mapped back to reply codes.
 */
#include "hxclient/transport/HxTlsSettings.h"

#include "hxclient/settings/OmbModuleHXClient.h"
#include "hxclient/transport/HxTransportError.h"

#include "common/system/NamedFiles.h"
#include "hxclient/transport/HxTransport.h"

#include <QMutex>
#include <QMutexLocker>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <optional>

const char* const kTrustedCAFileSetting = "TrustedCAFile";

namespace {

struct TTlsState {
    QMutex Lock;
    // Set but empty differs from unset: it turns the extra file off without asking the module.
    std::optional<QString> CAFileOverride;
    std::shared_ptr<SSL_CTX> Context;
    QString ContextCAFile;
    std::function<bool()> Probe;
};

TTlsState& State()
{
    static TTlsState state;
    return state;
}

QString ModuleTrustedCAFile()
{
    TOmbModuleHXClient* module = ProgramModule();
    const QString name = QString::fromLatin1(kTrustedCAFileSetting);
    if (!module || !module->KeyNames().contains(name))
        return QString();
    return module->GetKeyValue(name).toString();
}

QString LastTlsError()
{
    // Takes the oldest error in the thread's queue, then drops the rest so that a later failure
    // does not report them.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return QStringLiteral("unknown TLS error");
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return QString::fromLatin1(text);
}

std::shared_ptr<SSL_CTX> MakeContext(const QString& caFile)
{
    // Owned from the start, so a throw while the CA file is loaded frees it.
    std::shared_ptr<SSL_CTX> ctx(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
    if (!ctx)
        throw EHxTransportError(QStringLiteral("EHxTlsError"), LastTlsError(), true);
    SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION);
    SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_verify_depth(ctx.get(), 10);
    if (SSL_CTX_set_default_verify_paths(ctx.get()) != 1)
        ERR_clear_error(); // a system without a store still trusts the extra file
    if (!caFile.isEmpty())
        THxTlsSettings::AddTrustedCAs(ctx.get(), THxTlsSettings::ReadTrustedCAFile(caFile), caFile);
    return ctx;
}

} // namespace

namespace {

// Read both ways: a refusal gives the kind to raise, and the kind later gives the reply code. A
// file without any certificate is raised under the first row's kind, so it gets that row's code.
struct TCAFileRefusal {
    TNamedFileRefusal Refusal;
    const char* Kind;
    qint32 Code;
};

// Each way the file may be refused, with the message that says why.
constexpr TCAFileRefusal kCAFileRefusals[] = {
    {TNamedFileRefusal::Unreadable, "EHxTrustedCAFileError", hxeTlsCAFileUnreadable},
    {TNamedFileRefusal::NotRegular, "EHxTrustedCAFileNotAFile", hxeTlsCAFileNotAFile},
    {TNamedFileRefusal::TooLarge, "EHxTrustedCAFileTooLarge", hxeTlsCAFileTooLarge},
    {TNamedFileRefusal::NoAnswer, "EHxTrustedCAFileNoAnswer", hxeTlsCAFileNoAnswer},
};

} // namespace

QByteArray THxTlsSettings::ReadTrustedCAFile(const QString& caFile)
{
    const TNamedFile file = ReadNamedFile(caFile, MaxTrustedCAFileSize);
    if (file.Read())
        return file.Bytes;
    for (const TCAFileRefusal& refusal : kCAFileRefusals)
        if (refusal.Refusal == file.Refusal)
            throw EHxTransportError(QString::fromLatin1(refusal.Kind),
                                    QStringLiteral("Cannot read the trusted CA file \"%1\": %2").arg(caFile, file.Reason()),
                                    true);
    throw EHxTransportError(QStringLiteral("EHxTrustedCAFileError"), file.Reason(), true);
}

void THxTlsSettings::AddTrustedCAs(SSL_CTX* context, const QByteArray& pem, const QString& caFile)
{
    X509_STORE* store = SSL_CTX_get_cert_store(context);
    // The BIO reads `pem` in place, so the bytes must outlive it. If it cannot be made, the loop
    // is skipped and the call fails as if no certificate were found.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), BIO_free);
    int added = 0;
    while (bio) {
        X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr);
        if (!certificate)
            break;
        // The same authority twice in the file is no fault.
        if (X509_STORE_add_cert(store, certificate) == 1)
            ++added;
        // The store holds its own reference, so this one is released each round.
        X509_free(certificate);
    }
    ERR_clear_error(); // the end of the text reads as a missing start line
    if (added == 0)
        throw EHxTransportError(QStringLiteral("EHxTrustedCAFileError"),
                                QStringLiteral("Cannot load the trusted CA file \"%1\": no certificate in PEM format").arg(caFile),
                                true);
}

qint32 THxTlsSettings::TrustedCAFileRefusalCode(const QString& kind)
{
    for (const TCAFileRefusal& refusal : kCAFileRefusals)
        if (kind == QLatin1String(refusal.Kind))
            return refusal.Code;
    return 0;
}

void THxTlsSettings::SetTrustedCAFile(const QString& path)
{
    QMutexLocker locker(&State().Lock);
    State().CAFileOverride = path;
}

void THxTlsSettings::ClearTrustedCAFileOverride()
{
    QMutexLocker locker(&State().Lock);
    State().CAFileOverride.reset();
}

QString THxTlsSettings::TrustedCAFile()
{
    {
        // The lock ends with this block, so the module is asked for its setting without it.
        QMutexLocker locker(&State().Lock);
        if (State().CAFileOverride)
            return *State().CAFileOverride;
    }
    return ModuleTrustedCAFile();
}

std::shared_ptr<SSL_CTX> THxTlsSettings::ClientContext()
{
    // Called before locking, since it takes the same mutex and a second lock by this thread would
    // deadlock.
    const QString caFile = TrustedCAFile();
    QMutexLocker locker(&State().Lock);
    TTlsState& s = State();
    if (!s.Context || s.ContextCAFile != caFile) {
        // If this throws, the old context and its path stay as they were and the next call tries
        // again.
        s.Context = MakeContext(caFile);
        s.ContextCAFile = caFile;
    }
    return s.Context;
}

void THxTlsSettings::SetLibraryProbe(std::function<bool()> probe)
{
    QMutexLocker locker(&State().Lock);
    State().Probe = std::move(probe);
}

bool THxTlsSettings::LibrariesPresent()
{
    // The probe is copied out and run unlocked, so it may call these functions itself.
    std::function<bool()> probe;
    {
        QMutexLocker locker(&State().Lock);
        probe = State().Probe;
    }
    return !probe || probe();
}
