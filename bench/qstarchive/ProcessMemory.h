#pragma once
// The process's resident memory as Linux reports it, for the archive
// benchmarks: the current size, the peak, and a new start for the peak.

#include <QByteArray>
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
