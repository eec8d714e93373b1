#include "hxclient/transport/HxTlsSettings.h"

#include "hxclient/settings/OmbModuleHXClient.h"
#include "hxclient/transport/HxTransportError.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <optional>

const char* const kTrustedCAFileSetting = "TrustedCAFile";

namespace {

struct TTlsState {
    QMutex Lock;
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
    std::shared_ptr<SSL_CTX> ctx(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
    if (!ctx)
        throw EHxTransportError(QStringLiteral("EHxTlsError"), LastTlsError(), true);
    SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION);
    SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_verify_depth(ctx.get(), 10);
    if (SSL_CTX_set_default_verify_paths(ctx.get()) != 1)
        ERR_clear_error(); // a system without a store still trusts the extra file
    if (!caFile.isEmpty()) {
        // Said apart from the library's words: a file missing or not readable
        // is the user's to mend, not the server's.
        QFile file(caFile);
        if (!file.open(QIODevice::ReadOnly))
            throw EHxTransportError(QStringLiteral("EHxTrustedCAFileError"),
                                    QStringLiteral("Cannot read the trusted CA file \"%1\": %2").arg(caFile, file.errorString()),
                                    true);
        file.close();
        if (SSL_CTX_load_verify_locations(ctx.get(), QFile::encodeName(caFile).constData(), nullptr) != 1)
            throw EHxTransportError(QStringLiteral("EHxTrustedCAFileError"),
                                    QStringLiteral("Cannot load the trusted CA file \"%1\": %2").arg(caFile, LastTlsError()),
                                    true);
    }
    return ctx;
}

} // namespace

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
        QMutexLocker locker(&State().Lock);
        if (State().CAFileOverride)
            return *State().CAFileOverride;
    }
    return ModuleTrustedCAFile();
}

std::shared_ptr<SSL_CTX> THxTlsSettings::ClientContext()
{
    const QString caFile = TrustedCAFile();
    QMutexLocker locker(&State().Lock);
    TTlsState& s = State();
    if (!s.Context || s.ContextCAFile != caFile) {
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
    std::function<bool()> probe;
    {
        QMutexLocker locker(&State().Lock);
        probe = State().Probe;
    }
    return !probe || probe();
}
