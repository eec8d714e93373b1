#include "hxclient/http/HxHttpTransport.h"

#include "common/base/HxFormat.h"
#include "hxclient/http/HTTPWrapper.h"
#include "hxclient/http/HttpProxy.h"
#include "hxclient/profiles/ServerAddress.h"
#include "hxclient/transport/HxCancelToken.h"
#include "hxclient/transport/HxExchangeDeadline.h"
#include "hxclient/transport/HxTlsSettings.h"
#include "hxclient/transport/HxTransportError.h"

#include <QCryptographicHash>
#include <QUrl>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <mutex>
#include <optional>

namespace {

const QString kHttpErrorKind = QStringLiteral("EHxHttpError");
const QString kProtocolErrorKind = QStringLiteral("EHxHttpProtocolError");
const QString kAuthErrorKind = QStringLiteral("EHxHttpAuthError");

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

class ECurlSetupError : public Exception {
public:
    using Exception::Exception;
};

// What one POST brought back.
struct TPostState {
    IHxExchangeHost* Host = nullptr;
    const THxCancelToken* Cancel = nullptr;
    bool IsHttps = false;
    QByteArray Body;
    bool TooLong = false;
    // The library's read time-out only asks for a byte now and then; this
    // bounds the POST as a whole.
    std::optional<THxExchangeDeadline> Deadline;
    bool TimedOut = false;
    QString StatusLine;
    QStringList Challenges; // WWW-Authenticate values of the last response
    QStringList ProxyChallenges; // Proxy-Authenticate values
    char ErrorBuffer[CURL_ERROR_SIZE] = "";
    // The extra trusted CA file, read before the POST (empty without one).
    QString CAFile;
    QByteArray TrustedCAs;
};

size_t OnWrite(char* data, size_t size, size_t count, void* user)
{
    auto* state = static_cast<TPostState*>(user);
    const size_t bytes = size * count;
    if (state->Body.size() + static_cast<qint64>(bytes) > THxHttpTransport::MaxReplyLength) {
        state->TooLong = true;
        return 0;
    }
    state->Body.append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* state = static_cast<TPostState*>(user);
    const size_t bytes = size * count;
    const QString line = QString::fromLatin1(data, static_cast<qsizetype>(bytes)).trimmed();
    if (line.startsWith(QLatin1String("HTTP/"))) {
        // Each response of the exchange (a challenge, then the answer) starts afresh.
        state->StatusLine = line;
        state->Challenges.clear();
        state->ProxyChallenges.clear();
        return bytes;
    }
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0)
        return bytes;
    const QString name = line.left(colon).trimmed();
    const QString value = line.mid(colon + 1).trimmed();
    if (name.compare(QLatin1String("WWW-Authenticate"), Qt::CaseInsensitive) == 0)
        state->Challenges << value;
    else if (name.compare(QLatin1String("Proxy-Authenticate"), Qt::CaseInsensitive) == 0)
        state->ProxyChallenges << value;
    return bytes;
}

int OnProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent)
{
    auto* state = static_cast<TPostState*>(user);
    if (state->Cancel && state->Cancel->IsCancelled())
        return 1;
    if (state->Deadline && state->Deadline->Expired(received + sent)) {
        state->TimedOut = true;
        return 1;
    }
    return 0;
}

// Only the TLS lines of the library's trace go into the TLS log; headers (and
// with them any Authorization line) never do.
int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    if (type != CURLINFO_TEXT)
        return 0;
    auto* state = static_cast<TPostState*>(user);
    const QString line = QString::fromLatin1(data, static_cast<qsizetype>(size)).trimmed();
    if (line.contains(QLatin1String("SSL")) || line.contains(QLatin1String("TLS"))
        || line.startsWith(QLatin1String("subject:")) || line.startsWith(QLatin1String("issuer:")))
        state->Host->OnStatusInfo(line);
    return 0;
}

// Adds the extra trusted CA file, read before the POST, to the store the
// library loaded.
CURLcode OnSslContext(CURL*, void* sslContext, void* user)
{
    const auto* state = static_cast<const TPostState*>(user);
    if (state->CAFile.isEmpty())
        return CURLE_OK;
    try {
        THxTlsSettings::AddTrustedCAs(static_cast<SSL_CTX*>(sslContext), state->TrustedCAs, state->CAFile);
    } catch (const Exception&) {
        return CURLE_SSL_CACERT_BADFILE;
    }
    return CURLE_OK;
}

// The TLS refusals have the codes of the TCP transport's, so that each shows
// what the user can mend; every other failure is the HTTP transport's.
qint32 TlsRefusalCode(CURL* client, CURLcode rc, const QString& message)
{
    if (rc == CURLE_SSL_CACERT_BADFILE)
        return hxeTlsCAFileUnreadable;
    if (rc == CURLE_PEER_FAILED_VERIFICATION) {
        // The library's own name check says "... target host name ..."; the
        // verification of the chain may have found the mismatch too.
        long verify = X509_V_OK;
        curl_easy_getinfo(client, CURLINFO_SSL_VERIFYRESULT, &verify);
        const bool otherName = message.contains(QLatin1String("target host name"))
                               || verify == X509_V_ERR_HOSTNAME_MISMATCH || verify == X509_V_ERR_IP_ADDRESS_MISMATCH;
        return otherName ? hxeTlsCommonName : hxeTlsVerify;
    }
    if (rc == CURLE_SSL_CONNECT_ERROR
        && (message.contains(QLatin1String("alert protocol version")) || message.contains(QLatin1String("unsupported protocol"))))
        return hxeTlsVersionRefused;
    return hxeHttp;
}

// The scheme to answer and its challenge line; the first one we know wins.
unsigned char PickScheme(const QStringList& challenges, QString& header)
{
    for (const QString& c : challenges) {
        header = c;
        if (c.startsWith(QLatin1String("Basic"), Qt::CaseInsensitive))
            return hasBasic;
        if (c.startsWith(QLatin1String("Digest"), Qt::CaseInsensitive))
            return hasDigest;
        if (c.startsWith(QLatin1String("Negotiate"), Qt::CaseInsensitive)
            || c.startsWith(QLatin1String("NTLM"), Qt::CaseInsensitive))
            return hasNTLM;
    }
    header.clear();
    return hasNone;
}

unsigned long CurlAuthOf(unsigned char scheme)
{
    switch (scheme) {
    case hasBasic:
        return CURLAUTH_BASIC;
    case hasDigest:
        return CURLAUTH_DIGEST;
    default:
        // The logged-on user's own credentials: Kerberos through GSS-API.
        return CURLAUTH_NEGOTIATE;
    }
}

QString HostOf(const QUrl& url)
{
    const int port = url.port();
    return port < 0 ? url.host() : url.host() + u':' + QString::number(port);
}

class THttpPost {
public:
    THttpPost(const THxExchangeRequest& request, const THxTransportOptions& options, IHxExchangeHost& host,
              const THxCancelToken* cancel)
        : m_request(request), m_host(host), m_cancel(cancel), m_connectTimeout(options.HTTPConnectTimeout),
          m_readTimeout(options.HTTPReadTimeout)
    {
    }
    ~THttpPost()
    {
        if (m_client)
            curl_easy_cleanup(m_client);
        curl_slist_free_all(m_headers);
    }
    THttpPost(const THttpPost&) = delete;
    THttpPost& operator=(const THttpPost&) = delete;

    std::unique_ptr<THxResponse> Run();

private:
    void Setup(const QByteArray& address, const QByteArray& body);
    std::unique_ptr<THxResponse> Failure(const QString& kind, const QString& message, qint32 code = hxeHttp) const;
    // Whether the last round's body of `bytes` went out whole: a failure after
    // that may have come after the server did what was asked.
    bool SentWhole(qint64 bytes) const;
    // True when the round's challenge was answered and the POST is to be sent again.
    bool Answer(bool proxy, long status, QString& refusal);

    const THxExchangeRequest& m_request;
    IHxExchangeHost& m_host;
    const THxCancelToken* m_cancel;
    // The one in force when the request began, for all its rounds.
    const std::shared_ptr<THTTPWrapper> m_wrapper = HTTPWrapper();
    CURL* m_client = nullptr;
    curl_slist* m_headers = nullptr;
    TPostState m_state;
    THttpAuthContext m_server;
    THttpAuthContext m_proxy;
    QByteArray m_user, m_password, m_proxyUser, m_proxyPassword;
    qint32 m_connectTimeout;
    qint32 m_readTimeout;
};

std::unique_ptr<THxResponse> THttpPost::Failure(const QString& kind, const QString& message, qint32 code) const
{
    return std::make_unique<THxResponse>(hxrERR, code, kind + u'\r' + message + u'\r' + m_host.TlsLogText());
}

bool THttpPost::SentWhole(qint64 bytes) const
{
    curl_off_t sent = 0;
    return curl_easy_getinfo(m_client, CURLINFO_SIZE_UPLOAD_T, &sent) == CURLE_OK && sent >= bytes;
}

void THttpPost::Setup(const QByteArray& address, const QByteArray& body)
{
    m_client = curl_easy_init();
    if (!m_client)
        throw ECurlSetupError(QStringLiteral("Cannot create the HTTP client"));
    curl_easy_setopt(m_client, CURLOPT_URL, address.constData());
    curl_easy_setopt(m_client, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(m_client, CURLOPT_POST, 1L);
    curl_easy_setopt(m_client, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(m_client, CURLOPT_COPYPOSTFIELDS, body.constData());
    curl_easy_setopt(m_client, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_client, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(m_client, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(m_client, CURLOPT_ERRORBUFFER, m_state.ErrorBuffer);
    curl_easy_setopt(m_client, CURLOPT_WRITEFUNCTION, OnWrite);
    curl_easy_setopt(m_client, CURLOPT_WRITEDATA, &m_state);
    curl_easy_setopt(m_client, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(m_client, CURLOPT_HEADERDATA, &m_state);
    curl_easy_setopt(m_client, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_client, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(m_client, CURLOPT_XFERINFODATA, &m_state);
    // The body is the request text itself, not a form; and it is sent at once,
    // without waiting for a "100 Continue" that not every server sends.
    m_headers = curl_slist_append(m_headers, "Content-Type: text/plain; charset=utf-8");
    m_headers = curl_slist_append(m_headers, "Expect:");
    curl_easy_setopt(m_client, CURLOPT_HTTPHEADER, m_headers);
    const TProxyChoice proxy
        = ConfigureHTTP(m_client, QString::fromUtf8(address), m_connectTimeout, m_readTimeout, m_cancel);
    if (proxy.Use)
        m_proxy.Host = proxy.Host + u':' + QString::number(proxy.Port);
    if (!m_state.IsHttps)
        return;
    curl_easy_setopt(m_client, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(m_client, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_client, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(m_client, CURLOPT_SSL_CTX_FUNCTION, OnSslContext);
    curl_easy_setopt(m_client, CURLOPT_SSL_CTX_DATA, &m_state);
    curl_easy_setopt(m_client, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(m_client, CURLOPT_DEBUGFUNCTION, OnDebug);
    curl_easy_setopt(m_client, CURLOPT_DEBUGDATA, &m_state);
}

bool THttpPost::Answer(bool proxy, long status, QString& refusal)
{
    THTTPWrapper& wrapper = *m_wrapper;
    THttpAuthContext& context = proxy ? m_proxy : m_server;
    QByteArray& user = proxy ? m_proxyUser : m_user;
    QByteArray& password = proxy ? m_proxyPassword : m_password;
    refusal = m_state.StatusLine.isEmpty() ? Format(QStringLiteral("HTTP status %d"), int(status)) : m_state.StatusLine;
    if (context.Step > 0 && context.Scheme != hasNone)
        wrapper.OnRefused(context); // what was sent in the last round did not do
    QString header;
    const unsigned char scheme = PickScheme(proxy ? m_state.ProxyChallenges : m_state.Challenges, header);
    if (scheme == hasNone)
        return false;
    wrapper.OnSelectAuthorization(context, scheme, header);
    QString name;
    QString secret;
    if (scheme == hasNTLM) {
        if (context.Step++ > 0)
            return false;
    } else if (!wrapper.OnAuthorization(context, name, secret)) {
        return false;
    }
    user = name.toUtf8();
    password = secret.toUtf8();
    const long auth = static_cast<long>(CurlAuthOf(scheme));
    curl_easy_setopt(m_client, proxy ? CURLOPT_PROXYAUTH : CURLOPT_HTTPAUTH, auth);
    curl_easy_setopt(m_client, proxy ? CURLOPT_PROXYUSERNAME : CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(m_client, proxy ? CURLOPT_PROXYPASSWORD : CURLOPT_PASSWORD, password.constData());
    return true;
}

std::unique_ptr<THxResponse> THttpPost::Run()
{
    GlobalInit();
    const QByteArray body = m_request.Text.toUtf8();
    const QString address = THxHttpTransport::Address(m_request.Params, body);
    const QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        return Failure(kHttpErrorKind,
                       QStringLiteral("Invalid server address: ") + AddressWithoutUserInfo(m_request.Params.URL));

    THTTPWrapper& wrapper = *m_wrapper;
    wrapper.Attach(m_server);
    wrapper.Attach(m_proxy);
    m_state.IsHttps = wrapper.SetupTls(m_server, address);
    m_server.Host = HostOf(url);
    m_proxy.IsHttps = false;
    m_proxy.FromProxy = true;
    m_state.Host = &m_host;
    m_state.Cancel = m_cancel;
    try {
        Setup(url.toEncoded(), body);
    } catch (const ECurlSetupError& e) {
        return Failure(kHttpErrorKind, e.Message());
    }
    if (m_state.IsHttps) {
        // Read here, where a refusal can say why, and not where the library
        // asks for it, which knows only that the file is bad.
        m_state.CAFile = THxTlsSettings::TrustedCAFile();
        try {
            if (!m_state.CAFile.isEmpty())
                m_state.TrustedCAs = THxTlsSettings::ReadTrustedCAFile(m_state.CAFile);
        } catch (const EHxTransportError& e) {
            return Failure(e.Kind(), e.Message(), THxTlsSettings::TrustedCAFileRefusalCode(e.Kind()));
        }
    }

    for (int round = 0;; ++round) {
        m_state.Body.clear();
        m_state.ErrorBuffer[0] = 0;
        m_state.TimedOut = false;
        // Each round has its own: the user's answer to a challenge is no part of it.
        m_state.Deadline.emplace(m_connectTimeout, m_readTimeout);
        const CURLcode rc = curl_easy_perform(m_client);
        long status = 0;
        curl_easy_getinfo(m_client, CURLINFO_RESPONSE_CODE, &status);
        if (status == 0) // a proxy that refused to open the tunnel of an https request
            curl_easy_getinfo(m_client, CURLINFO_HTTP_CONNECTCODE, &status);
        // Some proxies reset the connection right after their challenge, without
        // reading the body: the challenge came all the same.
        const bool challenged
            = (status == 401 && !m_state.Challenges.isEmpty()) || (status == 407 && !m_state.ProxyChallenges.isEmpty());
        if (rc != CURLE_OK && (!challenged || m_state.TimedOut)) {
            QString message = m_state.ErrorBuffer[0] ? QString::fromLocal8Bit(m_state.ErrorBuffer)
                                                     : QString::fromLatin1(curl_easy_strerror(rc));
            if (m_state.TooLong)
                message = QStringLiteral("The server's reply is too long");
            else if (m_state.TimedOut) // worded as the library words a time-out of its own
                message = QString::fromLatin1(curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));
            else if (rc == CURLE_ABORTED_BY_CALLBACK)
                message = QStringLiteral("The request was cancelled");
            std::unique_ptr<THxResponse> failure = Failure(kHttpErrorKind, message, TlsRefusalCode(m_client, rc, message));
            failure->AnswerLost = SentWhole(body.size());
            return failure;
        }
        if (status == 401 || status == 407) {
            QString refusal;
            if (round + 1 < THxHttpTransport::MaxAuthRounds && Answer(status == 407, status, refusal))
                continue;
            return Failure(kAuthErrorKind, refusal);
        }
        if (status < 200 || status > 299)
            return Failure(kProtocolErrorKind,
                m_state.StatusLine.isEmpty() ? Format(QStringLiteral("HTTP status %d"), int(status))
                                             : m_state.StatusLine);
        wrapper.AfterRequest(status);
        return THxResponse::Parse(QString::fromUtf8(m_state.Body));
    }
}

} // namespace

QString THxHttpTransport::Address(const THxInstanceParams& params, const QByteArray& body)
{
    const QString hash
        = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha1).toHex()).toLower();
    const QString alias = QString::fromLatin1(QUrl::toPercentEncoding(params.Name));
    return Format(QStringLiteral("%s/index.php?alias=%s&c=%s"), params.URL, alias, hash);
}

THxExchangeResult THxHttpTransport::Exchange(const THxExchangeRequest& request, const THxTransportOptions& options,
                                             IHxExchangeHost& host, const THxCancelToken* cancel)
{
    THttpPost post(request, options, host, cancel);
    THxExchangeResult result;
    result.Response = post.Run();
    return result;
}

void CreateHttpSupport()
{
    // The HTTP library itself is loaded and initialised by the first POST.
    CreateHTTPWrapper();
}

void FreeHttpSupport()
{
    FreeHTTPWrapper();
}
