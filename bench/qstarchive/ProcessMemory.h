#pragma once
// The process's resident memory as Linux reports it, for the archive
// benchmarks: the current size, the peak, and a new start for the peak.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>

// A field of /proc/self/status in KiB ("VmHWM:", "VmRSS:"), -1 when unknown.
inline long StatusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The resident peak of the process in KiB; ResetPeak starts a new peak.
inline long PeakKiB() { return StatusKiB("VmHWM:"); }
inline long ResidentKiB() { return StatusKiB("VmRSS:"); }

inline void ResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// One step's wall time and the resident peak it added, in MB.
struct TStep {
    double Seconds = 0;
    double PeakMB = 0;
};

template <typename F>
TStep Measure(F&& step)
{
    ResetPeak();
    const long before = ResidentKiB();
    QElapsedTimer clock;
    clock.start();
    step();
    return {double(clock.nsecsElapsed()) / 1e9, double(PeakKiB() - before) / 1024.0};
}
