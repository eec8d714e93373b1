/*
 * Measures an interval as the distance between two stored counter readings. The constructor takes
 * the first, and a later Sample must supply the second before ElapsedMs means anything.
 */
#include "spreadsheet/model/workbook/PerfCounter.h"

#include <chrono>
#include <cstdlib>

namespace {

class TSteadyClockSource final : public IPerfCounterSource {
public:
    bool QueryFrequency(int64_t& ticksPerSecond) const override
    {
        using Period = std::chrono::steady_clock::period;
        // A period of 1/1000000000 second, for example, gives 1000000000 ticks per second.
        ticksPerSecond = int64_t(Period::den / Period::num);
        return true;
    }
    int64_t QueryCounter() const override
    {
        return int64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    }
};

const TSteadyClockSource g_steadyClock;

} // namespace

TPerfCounter::TPerfCounter(const IPerfCounterSource* source) : m_source(source ? source : &g_steadyClock)
{
    int64_t frequency = 0;
    m_available = m_source->QueryFrequency(frequency) && frequency > 0;
    if (m_available)
        m_frequency = frequency;
    m_slot = 0;
    Sample();
}

void TPerfCounter::Sample()
{
    if (!m_available)
        return;
    m_samples[m_slot] = m_source->QueryCounter();
    m_slot ^= 1;
}

double TPerfCounter::ElapsedMs() const
{
    if (!m_available)
        return 0;
    // The third sample lands in slot 0 again, so slot 0 can be the newer one: hence the absolute
    // value.
    return double(std::llabs(m_samples[1] - m_samples[0])) * 1000.0 / double(m_frequency);
}
