#pragma once
// A stopwatch over the monotonic high-resolution clock, used to time loading,
// recalculation, export and chart drawing: create, work, sample, read.

#include <cstdint>

// Where the counter reads its ticks; tests give a source without a clock.
class IPerfCounterSource {
public:
    virtual ~IPerfCounterSource() = default;
    // False when there is no high-resolution counter.
    virtual bool QueryFrequency(int64_t& ticksPerSecond) const = 0;
    virtual int64_t QueryCounter() const = 0;
};

class TPerfCounter {
public:
    // Reads the frequency and takes the first sample. Without a source the
    // system's monotonic clock is used.
    explicit TPerfCounter(const IPerfCounterSource* source = nullptr);

    // Stores the current counter into the next slot (0, 1, 0, ...).
    void Sample();
    // |sample 1 - sample 0| in milliseconds; 0 without a high-resolution counter.
    double ElapsedMs() const;

    int64_t Frequency() const { return m_frequency; }
    bool Available() const { return m_available; }

private:
    const IPerfCounterSource* m_source;
    int64_t m_frequency = 1000000;
    bool m_available = false;
    int64_t m_samples[2] = {0, 0};
    int m_slot = 0;
};
