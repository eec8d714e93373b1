/*
 * Scripts replies and faults per command code and turns one raw request into one reply. Setters
 * fill maps under a single mutex, and Handle parses the request, logs it, picks its fault, pacing
 * and answer under that same mutex, then runs callbacks after releasing it. The reply only names
 * its fault and pacing; carrying them out is left to whoever sends it.
 */
#include "fakeserver/FakeHxCore.h"

namespace {

// The setting of `code`, else the one for every code; null when neither.
template <class TMap>
const typename TMap::mapped_type* SettingFor(const TMap& map, qint32 code)
{
    // The returned pointer leads into the map, so callers copy the value while they still hold the
    // lock.
    auto found = map.find(code);
    if (found == map.end())
        found = map.find(TFakeHxCore::AnyCode);
    return found == map.end() ? nullptr : &found->second;
}

// `fault` for `code` in `faults`; None removes it.
void PutFault(std::map<qint32, TFakeFault>& faults, qint32 code, TFakeFault fault)
{
    // Removal exempts nothing: with ZeroLength set for AnyCode, None for code 7 leaves 7 falling
    // back to ZeroLength.
    if (fault == TFakeFault::None)
        faults.erase(code);
    else
        faults[code] = fault;
}

} // namespace

void TFakeHxCore::SetReply(qint32 code, const QString& reply)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_replies[code] = reply;
}

void TFakeHxCore::SetHandler(qint32 code, THandler handler)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_handlers[code] = std::move(handler);
}

void TFakeHxCore::SetDefaultReply(const QString& reply)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_defaultReply = reply;
}

void TFakeHxCore::SetFault(qint32 code, TFakeFault fault)
{
    std::lock_guard<std::mutex> lock(m_lock);
    PutFault(m_faults, code, fault);
}

void TFakeHxCore::SetFaultOnce(qint32 code, TFakeFault fault)
{
    std::lock_guard<std::mutex> lock(m_lock);
    PutFault(m_onceFaults, code, fault);
}

void TFakeHxCore::SetReplyLostOnce(qint32 code, TFakeFault fault, std::function<void()> arrived)
{
    std::lock_guard<std::mutex> lock(m_lock);
    PutFault(m_lostReplies, code, fault);
    // A callback left from an earlier call is dropped, so it can't fire with a newer fault.
    if (arrived && fault != TFakeFault::None)
        m_lostArrivals[code] = std::move(arrived);
    else
        m_lostArrivals.erase(code);
}

void TFakeHxCore::SetDrip(qint32 code, TFakeDrip drip)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (drip.ChunkBytes <= 0)
        m_drips.erase(code);
    else
        m_drips[code] = drip;
}

void TFakeHxCore::Reset()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_replies.clear();
    m_handlers.clear();
    m_faults.clear();
    m_onceFaults.clear();
    m_lostReplies.clear();
    m_lostArrivals.clear();
    m_drips.clear();
    m_log.clear();
    m_count = 0;
    // Must match the initial value in the class, so that a reset core answers like a new one. The
    // logging switch keeps its state.
    m_defaultReply = QStringLiteral("ERR\t9999\tUnknown command");
}

void TFakeHxCore::SetLogging(bool on)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_logging = on;
}

TFakeRequest TFakeHxCore::ParseRequest(const QByteArray& request)
{
    TFakeRequest r;
    r.Text = QString::fromUtf8(request);
    r.Fields = r.Text.split(u'\t');
    bool ok = false;
    // The whole field must be a number: "12\tab" gives 12, while "12x" or an empty request gives
    // -1, which equals AnyCode.
    const qint32 code = r.Fields.value(0).toInt(&ok);
    r.Code = ok ? code : -1;
    return r;
}

TFakeReply TFakeHxCore::Handle(const QByteArray& request, bool tls, const QString& clientCertificateSubject)
{
    TFakeRequest r = ParseRequest(request);
    r.Tls = tls;
    r.ClientCertificateSubject = clientCertificateSubject;

    THandler handler;
    TFakeReply reply;
    QString text;
    std::function<void()> arrived;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Counted even with logging off, so the count can exceed the size of the log.
        ++m_count;
        if (m_logging)
            m_log.push_back(r);
        // Returns with an empty body and no drip; a lost reply waiting for the same code stays for
        // the next request.
        if (const auto once = m_onceFaults.find(r.Code); once != m_onceFaults.end()) {
            reply.Fault = once->second;
            m_onceFaults.erase(once);
            return reply;
        }
        if (const TFakeFault* fault = SettingFor(m_faults, r.Code))
            reply.Fault = *fault;
        // Takes precedence over a standing fault for this one request.
        if (const auto lost = m_lostReplies.find(r.Code); lost != m_lostReplies.end()) {
            reply.Fault = lost->second;
            m_lostReplies.erase(lost);
            if (const auto a = m_lostArrivals.find(r.Code); a != m_lostArrivals.end()) {
                arrived = std::move(a->second);
                m_lostArrivals.erase(a);
            }
        }
        if (const TFakeDrip* drip = SettingFor(m_drips, r.Code))
            reply.Drip = *drip;
        // What is set for the code itself wins: with a reply for 5 and an AnyCode handler, 5 gets
        // its reply and 6 goes to the handler.
        if (const auto h = m_handlers.find(r.Code); h != m_handlers.end())
            handler = h->second;
        else if (const auto t = m_replies.find(r.Code); t != m_replies.end())
            text = t->second;
        else if (const auto any = m_handlers.find(AnyCode); any != m_handlers.end())
            handler = any->second;
        else
            text = m_defaultReply;
    }
    // Callbacks run unlocked because the mutex isn't recursive: one that calls a setter or
    // Requests would otherwise deadlock. The answer is already chosen, so settings changed by
    // `arrived` affect later requests only.
    if (arrived)
        arrived();
    // Served here as ordinary text, so the sender sees None and the handler isn't run.
    if (reply.Fault == TFakeFault::UnknownStatusWord) {
        reply.Fault = TFakeFault::None;
        text = QStringLiteral("BOGUS\tnot a status word");
    } else if (handler) {
        text = handler(r);
    }
    reply.Body = text.toUtf8();
    return reply;
}

std::vector<TFakeRequest> TFakeHxCore::Requests() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_log;
}

int TFakeHxCore::RequestCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_count;
}

bool TFakeHxCore::ResetsDuringRequest() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Only the standing AnyCode fault counts, since no code has been read at that point.
    const auto fault = m_faults.find(AnyCode);
    return fault != m_faults.end() && fault->second == TFakeFault::ResetDuringRequest;
}
