#pragma once
// The heart of the fake HXServer: one request in, one reply out, whatever
// carries them (the TCP front end here, an HTTP one later). Replies are
// scripted per command code; every request is logged so that tests can check
// what the client sent; faults make the front ends misbehave on purpose.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <mutex>
#include <vector>

enum class TFakeFault {
    None,
    CloseWithoutReply, // the connection is closed once the request is read
    NeverReply,        // the connection stays open and silent until the client leaves
    ZeroLength,        // a reply of length 0
    NegativeLength,    // a length of -1
    HugeLength,        // a length of 0x7FFFFFFF, then the connection closes
    UnknownStatusWord, // a reply whose first word is none of OK, ERR, ACK, NPR
    // The connection is reset once the request's length has come, before its
    // text is read (set for AnyCode: no code is known yet).
    ResetDuringRequest,
};

struct TFakeRequest {
    QString Text;       // decoded from UTF-8
    qint32 Code = -1;   // the first field as a number; -1 when it is none
    QStringList Fields; // every TAB-separated field, the code first
    bool Tls = false;
    // The one-line subject of the client certificate; empty when none came.
    QString ClientCertificateSubject;
};

// A reply written a few bytes at a time with a pause before each piece, as a
// slow link delivers it or as a server that means to hold its client sends it.
struct TFakeDrip {
    int ChunkBytes = 0; // 0: the reply goes in one write
    int DelayMs = 0;
};

struct TFakeReply {
    TFakeFault Fault = TFakeFault::None;
    QByteArray Body; // UTF-8 reply text
    TFakeDrip Drip;
};

class TFakeHxCore {
public:
    using THandler = std::function<QString(const TFakeRequest&)>;
    static constexpr qint32 AnyCode = -1;

    // The reply text for a command code ("OK" TAB payload...).
    void SetReply(qint32 code, const QString& reply);
    // A reply computed from the request (a logon returning a token...); with
    // AnyCode, for every code without a handler or reply of its own.
    void SetHandler(qint32 code, THandler handler);
    // For codes without a reply of their own; "ERR" TAB "9999" TAB "Unknown command" at first.
    void SetDefaultReply(const QString& reply);
    // A fault for one code, or for every code with AnyCode; None removes it.
    void SetFault(qint32 code, TFakeFault fault);
    // A fault for the next request of `code` only, which is logged but never
    // handled, as by a server that went down as it came: nothing it asked is
    // done. Later requests of the code are served as before.
    void SetFaultOnce(qint32 code, TFakeFault fault);
    // A fault for the next request of `code` only, which is handled as any
    // other (what it asks is done) and whose reply is then lost: with
    // CloseWithoutReply the server goes down before it answers, with
    // NeverReply it answers after its client has given up. `arrived`, when
    // given, is called as that request comes, before it is handled (a test
    // puts back there what it changed for that request alone).
    void SetReplyLostOnce(qint32 code, TFakeFault fault, std::function<void()> arrived = {});
    // How the reply of one code (or of every code with AnyCode) is paced; a
    // drip of no bytes removes it.
    void SetDrip(qint32 code, TFakeDrip drip);
    // Forgets replies, handlers, faults (once, lost replies or not), drips and the log.
    void Reset();
    // True when connections are to be reset while their request comes.
    bool ResetsDuringRequest() const;

    TFakeReply Handle(const QByteArray& request, bool tls, const QString& clientCertificateSubject);

    std::vector<TFakeRequest> Requests() const;
    int RequestCount() const;
    // Bench runs switch the log off so that it does not grow with the run.
    void SetLogging(bool on);

    static TFakeRequest ParseRequest(const QByteArray& request);

private:
    mutable std::mutex m_lock;
    std::map<qint32, QString> m_replies;
    std::map<qint32, THandler> m_handlers;
    std::map<qint32, TFakeFault> m_faults;
    std::map<qint32, TFakeFault> m_onceFaults;
    std::map<qint32, TFakeFault> m_lostReplies;
    std::map<qint32, std::function<void()>> m_lostArrivals;
    std::map<qint32, TFakeDrip> m_drips;
    QString m_defaultReply = QStringLiteral("ERR\t9999\tUnknown command");
    std::vector<TFakeRequest> m_log;
    int m_count = 0;
    bool m_logging = true;
};
