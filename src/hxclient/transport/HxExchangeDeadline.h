#pragma once
// How long one exchange may take. The read time-out bounds each wait for
// data, not the exchange: a server that sends a byte now and then would hold
// it for as long as it likes. Here the clock runs from the exchange's start,
// and the exchange may wait for its next byte only until a grace period (the
// connect time-out and two read time-outs) plus the time the bytes moved so
// far would take at the slowest rate still taken for an honest link (64 KiB
// per read time-out). A whole reply of n bytes is thus bounded by grace +
// n / rate; and since the bound grows only with what has come, not with the
// length the server announces, announcing a long reply buys no time.

#include <QtGlobal>

#include <chrono>

class THxExchangeDeadline {
public:
    using TClock = std::chrono::steady_clock;

    static constexpr int GraceReadTimeouts = 2;
    static constexpr qint64 BytesPerReadTimeout = 64 * 1024;

    // Time-outs in milliseconds; a read time-out that is not positive (reads
    // that never time out) leaves the exchange unbounded as well.
    THxExchangeDeadline(qint32 connectTimeoutMs, qint32 readTimeoutMs, TClock::time_point start = TClock::now());

    // How long the exchange may still wait for its next byte once `moved`
    // bytes have gone either way: 0 once it is late, -1 when nothing bounds it.
    qint64 RemainingMs(qint64 moved, TClock::time_point now = TClock::now()) const;
    bool Expired(qint64 moved, TClock::time_point now = TClock::now()) const { return RemainingMs(moved, now) == 0; }

private:
    qint64 m_graceMs;
    qint64 m_readTimeoutMs;
    TClock::time_point m_start;
};
