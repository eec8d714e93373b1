/*
 * Works out, from the time since the start and the bytes moved, how many milliseconds an exchange
 * may still wait.
 */
#include "hxclient/transport/HxExchangeDeadline.h"

#include <algorithm>

THxExchangeDeadline::THxExchangeDeadline(qint32 connectTimeoutMs, qint32 readTimeoutMs, TClock::time_point start)
    : m_graceMs(std::max<qint64>(connectTimeoutMs, 0) + qint64(GraceReadTimeouts) * readTimeoutMs),
      m_readTimeoutMs(readTimeoutMs), m_start(start)
{
}

qint64 THxExchangeDeadline::RemainingMs(qint64 moved, TClock::time_point now) const
{
    if (m_readTimeoutMs <= 0)
        return -1;
    // The next byte's share, rounded up: an honest link is never cut by rounding.
    const qint64 next = std::max<qint64>(moved, 0) + 1;
    // With time-outs of 5000 and 10000 ms the grace is 25000 ms, and 65535 bytes moved allow 35000
    // ms in all.
    const qint64 allowedMs = m_graceMs + (next * m_readTimeoutMs + BytesPerReadTimeout - 1) / BytesPerReadTimeout;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_start).count();
    return std::max<qint64>(allowedMs - elapsed, 0);
}
