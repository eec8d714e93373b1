/*
 * Serves a byte array to a decoder and gives a work turn before each read. What the turn raises is
 * stored in m_stop and reported as a failed read, so the caller must call RaiseStop after decoding
 * to learn of it.
 */
#include "common/progress/WorkTurnsDevice.h"

#include "common/progress/WorkTurns.h"

#include <cstring>

TWorkTurnsDevice::TWorkTurnsDevice(QByteArray data, QObject* parent) : QIODevice(parent), m_data(std::move(data))
{
    // Unbuffered: each read of the decoder is one read here, and one turn.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool TWorkTurnsDevice::seek(qint64 pos)
{
    if (pos < 0 || pos > m_data.size() || !QIODevice::seek(pos))
        return false;
    m_at = pos;
    return true;
}

void TWorkTurnsDevice::RaiseStop() const
{
    if (m_stop)
        std::rethrow_exception(m_stop);
}

qint64 TWorkTurnsDevice::readData(char* data, qint64 maxSize)
{
    // A stop is final: later reads give no turn and cannot replace the stored exception.
    if (m_stop)
        return -1;
    try {
        GiveWorkTurn();
    } catch (...) {
        m_stop = std::current_exception();
        return -1;
    }
    // With 10 bytes and m_at at 8, a request for 4 copies 2, and the next read returns 0.
    const qint64 count = std::min(maxSize, m_data.size() - m_at);
    if (count <= 0)
        return 0;
    std::memcpy(data, m_data.constData() + m_at, size_t(count));
    m_at += count;
    return count;
}
