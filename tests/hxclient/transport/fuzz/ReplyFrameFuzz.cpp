// libFuzzer target of a server reply as the TCP transport receives it: the
// input's bytes (after the first) are what a server on 127.0.0.1 sends back
// to one exchange (THxTcpTransport::Exchange): the 32-bit length, the reply,
// and whatever follows; the first byte is the size of the pieces they are
// sent in, in steps of 64 bytes (0: all at once). The reply is then split into its status word,
// code and payload (THxResponse::Parse).
//
// Whatever the bytes, the exchange ends with a response or the program's
// exception of an unknown status word; and the response is the one the
// framing says: a whole frame is the response of its reply's bytes, a frame
// cut short or of a length out of range a read error.
//
// With HX_QST_FUZZ_SEEDS naming a folder, the start writes seeds there:
// replies of each status, the server-object documents of the tests as
// payloads, frames cut short and of lengths out of range.

#include "qst/core/fuzz/QstFuzzSeeds.h"
#include "hxclient/protocol/HxResponse.h"
#include "hxclient/transport/HxTcpTransport.h"

#include <QDir>
#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

namespace {

class TQuietHost : public IHxExchangeHost {
public:
    void OnStatusInfo(const QString&) override {}
    void OnGetPassword(QString&) override {}
    QString TlsLogText() const override { return QString(); }
};

QByteArray Framed(const QByteArray& reply)
{
    return EncodeMessageLength(static_cast<qint32>(reply.size())) + reply;
}

void WriteSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    std::vector<std::pair<QString, QByteArray>> seeds = {
        {QStringLiteral("ok"), QByteArray(1, '\0') + Framed("OK\t1\t<Users><Item><UId>9</UId></Item></Users>")},
        {QStringLiteral("ok_empty"), QByteArray(1, '\0') + Framed("OK")},
        {QStringLiteral("err"), QByteArray(1, '\0') + Framed("ERR\t1020\tLogin refused\r\nagain")},
        {QStringLiteral("err_no_text"), QByteArray(1, '\0') + Framed("err\t99999999999")},
        {QStringLiteral("ack"), QByteArray(1, '\3') + Framed("ACK\t42")},
        {QStringLiteral("npr"), QByteArray(1, '\1') + Framed("NPR\tnot prepared")},
        {QStringLiteral("unknown_word"), QByteArray(1, '\0') + Framed("MAYBE\tx")},
        {QStringLiteral("cut_short"), QByteArray(1, '\0') + EncodeMessageLength(100) + "OK\tpart"},
        {QStringLiteral("negative_length"), QByteArray(1, '\0') + EncodeMessageLength(-1) + "OK"},
        {QStringLiteral("length_only"), QByteArray(1, '\2') + QByteArray("\x02\x00", 2)},
        {QStringLiteral("trailing"), QByteArray(1, '\0') + Framed("OK\tfirst") + Framed("OK\tsecond")},
        {QStringLiteral("past_read_ahead"), QByteArray(1, '\0') + Framed("OK\t" + QByteArray(20000, 'x'))},
    };
    // The server-object documents of the tests, as a success's payload.
    const QDir data(QStringLiteral(HX_SOURCE_DIR "/tests/hxclient/objects/data"));
    for (const QString& name : data.entryList({QStringLiteral("*.xml")}, QDir::Files)) {
        QFile file(data.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            seeds.push_back({QStringLiteral("data_") + name, QByteArray(1, '\0') + Framed("OK\t" + file.readAll())});
    }
    WriteQstFuzzSeeds(folder, seeds, QStringLiteral(".frame"));
}

// The listening socket on 127.0.0.1, for the whole run.
int g_listener = -1;
quint16 g_port = 0;

void Listen()
{
    g_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (g_listener < 0 || ::bind(g_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(g_listener, 4) != 0
        || ::getsockname(g_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("listen on 127.0.0.1");
        std::abort();
    }
    g_port = ntohs(address.sin_port);
}

bool ReadAll(int fd, char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// One exchange's server: takes the request, sends `bytes` in pieces of
// `piece` bytes (all at once for 0) and closes.
void Serve(const QByteArray& bytes, size_t piece)
{
    pollfd ready{g_listener, POLLIN, 0};
    if (::poll(&ready, 1, 10000) != 1)
        return;
    const int fd = ::accept(g_listener, nullptr, nullptr);
    if (fd < 0)
        return;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    char four[4];
    if (ReadAll(fd, four, 4)) {
        QByteArray request(DecodeMessageLength(QByteArray(four, 4)), Qt::Uninitialized);
        if (ReadAll(fd, request.data(), size_t(request.size()))) {
            const size_t step = piece == 0 ? size_t(bytes.size()) : piece;
            for (qsizetype at = 0; at < bytes.size();) {
                const ssize_t n = ::send(fd, bytes.constData() + at,
                                         std::min(step, size_t(bytes.size() - at)), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                at += n;
            }
        }
    }
    ::close(fd);
}

// What the framing says of `bytes`: the reply's bytes of a whole frame, none otherwise.
std::optional<QByteArray> FramedReply(const QByteArray& bytes)
{
    if (bytes.size() < 4)
        return std::nullopt;
    const qint32 length = DecodeMessageLength(bytes.left(4));
    if (length < 0 || length > THxTcpTransport::MaxReplyLength || bytes.size() - 4 < length)
        return std::nullopt;
    return bytes.mid(4, length);
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "the exchange's response differs from its frame's: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartQstFuzzTarget(WriteSeeds);
    Listen();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    THxInstanceParams params;
    params.Server = QStringLiteral("127.0.0.1");
    params.Port = g_port;
    const THxExchangeRequest request{params, QStringLiteral("127.0.0.1"), 0, QStringLiteral("100\tLISTUSER"), {}};
    THxTransportOptions options;
    options.ConnectTimeout = 10000;
    options.ReadTimeout = 10000;
    TQuietHost host;
    std::thread server(Serve, bytes, size_t(data[0]) * 64);
    std::unique_ptr<THxResponse> response;
    bool refused = false;
    try {
        response = THxTcpTransport().Exchange(request, options, host, nullptr).Response;
    } catch (const EHxInvalidResponse&) {
        refused = true;
    }
    server.join();

    const std::optional<QByteArray> reply = FramedReply(bytes);
    if (!reply) {
        if (refused || !response || response->Status != hxrERR || response->ErrorCode != hxeTcpRead)
            Fail("a frame cut short or out of range is not a read error");
        return 0;
    }
    std::unique_ptr<THxResponse> expected;
    try {
        expected = THxResponse::Parse(QString::fromUtf8(*reply));
    } catch (const EHxInvalidResponse&) {
        if (!refused)
            Fail("an unknown status word is taken");
        return 0;
    }
    if (refused || !response)
        Fail("a known status word is refused");
    if (response->Status != expected->Status || response->ErrorCode != expected->ErrorCode
        || response->Text != expected->Text)
        Fail("another status, code or text");
    return 0;
}
