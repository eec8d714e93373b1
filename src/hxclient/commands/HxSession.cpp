/*
 * Builds the sessions that commands run on and passes each request to a transport.
 * CreateForInstance copies the parameters, settles the address for TCP profiles and leaves Token
 * empty. Exchange then reads the address, the IP version and the time-outs in force at each call,
 * and stores the peer data that comes back, so the next request on the same session starts from
 * it. Clone gives a second session with the same state but its own cancel token.
 */
#include "hxclient/commands/HxSession.h"

#include "common/base/HxException.h"
#include "hxclient/transport/HxTcpTransport.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Stands in for the HTTP transport in a session given none.
class TMissingHttpTransport : public IHxTransport {
public:
    THxExchangeResult Exchange(const THxExchangeRequest&, const THxTransportOptions&, IHxExchangeHost& host,
                               const THxCancelToken*) override
    {
        // The failure is returned as an ERR response rather than thrown, since Exchange of the
        // session promises never to raise. Peer stays unset, so the session keeps the one it had.
        THxExchangeResult result;
        result.Response = std::make_unique<THxResponse>(
            hxrERR, hxeHttp, QStringLiteral("EHxHttpError\rNo HTTP transport in this program\r") + host.TlsLogText());
        return result;
    }
};

// A type of its own, so that CreateForInstance adds its "Cannot resolve host: " prefix to resolver
// failures and to no other exception.
class EResolveError : public Exception {
public:
    using Exception::Exception;
};

bool IsAddressOf(int family, const QByteArray& text)
{
    // An IPv6 address takes 16 bytes and an IPv4 one 4, so this buffer holds the result for either
    // family.
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(family, text.constData(), buffer) == 1;
}

bool SystemSupportsIPv6()
{
    // Creating the socket is the whole test: nothing is connected, and the descriptor is closed at
    // once.
    const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// The first address of `name` in `family`; empty when it has none. A failure
// of the resolver raises only when `raise` says so.
QString Resolve(const QByteArray& name, int family, bool raise)
{
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(name.constData(), nullptr, &hints, &found);
    if (rc != 0) {
        if (raise)
            throw EResolveError(QString::fromLocal8Bit(gai_strerror(rc)));
        return QString();
    }
    char text[INET6_ADDRSTRLEN] = "";
    // The hints restrict the results to `family`, which is why the same value can choose the cast
    // here.
    const void* address = family == AF_INET6
                              ? static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(found->ai_addr)->sin6_addr)
                              : static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr);
    inet_ntop(family, address, text, sizeof text);
    freeaddrinfo(found);
    return QString::fromLatin1(text);
}

void ResolveServer(THxSession& session)
{
    const QByteArray name = session.Params.Server.toUtf8();
    if (IsAddressOf(AF_INET, name))
        return;
    if (!SystemSupportsIPv6()) {
        session.ServerAddress = Resolve(name, AF_INET, true);
        return;
    }
    if (IsAddressOf(AF_INET6, name)) {
        session.IPVersion = 1;
        return;
    }
    // A failure is silent here because IPv4 is still to be tried; only the last lookup below may
    // raise.
    const QString v6 = Resolve(name, AF_INET6, false);
    if (!v6.isEmpty()) {
        session.ServerAddress = v6;
        session.IPVersion = 1;
        return;
    }
    session.ServerAddress = Resolve(name, AF_INET, true);
}

} // namespace

std::unique_ptr<THxSession> THxSession::Clone() const
{
    auto copy = std::make_unique<THxSession>();
    copy->Token = Token;
    copy->ServerAddress = ServerAddress;
    copy->IPVersion = IPVersion;
    copy->Options = Options;
    copy->LiveTimeouts = LiveTimeouts;
    copy->Peer = Peer;
    copy->HttpTransport = HttpTransport;
    copy->Params.Assign(Params);
    // IsValid allows for a session without user, so the copy then has none either.
    if (User)
        copy->User = User->Clone();
    return copy;
}

std::unique_ptr<THxSession> THxSession::CreateForInstance(const THxInstanceParams& params, const QString& login,
                                                         const THxSessionSources& sources)
{
    auto session = std::make_unique<THxSession>();
    session->Params.Assign(params);
    session->ServerAddress = params.Server;
    session->Options = THxTransportOptions::FromModule(sources.Module);
    if (sources.Module)
        session->LiveTimeouts = sources.Module->LiveTimeouts();
    session->HttpTransport = sources.Http;
    // Names are resolved here for TCP only; an HTTP profile keeps the server name as its
    // ServerAddress.
    if (!params.UseHTTP && params.Server != QLatin1String("127.0.0.1")) {
        try {
            ResolveServer(*session);
        } catch (const EResolveError& e) {
            throw Exception(QStringLiteral("Cannot resolve host: ") + e.Message());
        }
    }
    session->User = std::make_unique<THxUser>(0);
    session->User->Login = login;
    return session;
}

std::shared_ptr<IHxTransport> THxSession::Transport() const
{
    // Both objects are created once, on first use, and shared by all sessions, so neither may keep
    // the state of one session.
    static const std::shared_ptr<IHxTransport> tcp = std::make_shared<THxTcpTransport>();
    static const std::shared_ptr<IHxTransport> missingHttp = std::make_shared<TMissingHttpTransport>();
    if (!Params.UseHTTP)
        return tcp;
    return HttpTransport ? HttpTransport : missingHttp;
}

THxTransportOptions THxSession::CurrentOptions() const
{
    // Works on a copy: Options keeps its starting values while the live time-outs replace them for
    // this exchange alone.
    THxTransportOptions options = Options;
    if (LiveTimeouts)
        options.SetTimeouts(LiveTimeouts->Get());
    return options;
}

std::unique_ptr<THxResponse> THxSession::Exchange(const QString& request, IHxExchangeHost& host)
{
    const THxExchangeRequest exchange{Params, ServerAddress, IPVersion, request, Peer.CommonName};
    THxExchangeResult result = Transport()->Exchange(exchange, CurrentOptions(), host, CancelToken());
    // An exchange that reports no peer leaves the former one in place, and its CommonName goes out
    // again with the next request.
    if (result.Peer)
        Peer = *result.Peer;
    return std::move(result.Response);
}
