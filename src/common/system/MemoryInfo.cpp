/*
 * Reads the machine's memory and the process's own use from two /proc files. GetMemoryInfo only
 * fetches the texts; MemoryInfoFrom does the parsing and can be run on any text. A file that
 * cannot be opened yields empty text, which then counts as absent values.
 */
#include "common/system/MemoryInfo.h"

#include <QFile>
#include <QList>

namespace {

// The value in kB of a "Name:   1234 kB" line; -1 when absent or unreadable.
qint64 KilobytesOf(const QByteArray& text, const QByteArray& name)
{
    // The colon makes the whole name match, not just the start of a longer one.
    const QByteArray prefix = name + ':';
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith(prefix))
            continue;
        // "VmRSS:   2048 kB" leaves "2048 kB" once simplified, so the first part is the number.
        const QList<QByteArray> parts = line.mid(prefix.size()).simplified().split(' ');
        bool ok = false;
        const qint64 value = parts.value(0).toLongLong(&ok);
        return ok && value >= 0 ? value : -1;
    }
    return -1;
}

// Files of /proc report a size of 0: read until the end.
QByteArray ReadProcFile(const char* path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace

bool MemoryInfoFrom(const QByteArray& meminfo, const QByteArray& status, qint64& totalPhysicalMB,
                    double& workingSetMB, double& peakWorkingSetMB)
{
    const qint64 total = KilobytesOf(meminfo, "MemTotal");
    // Whole megabytes, rounded down: 2047 kB gives 1. An unknown total becomes 0 without making
    // the result false.
    totalPhysicalMB = total < 0 ? 0 : total / 1024;
    const qint64 rss = KilobytesOf(status, "VmRSS");
    const qint64 peak = KilobytesOf(status, "VmHWM");
    if (rss < 0 || peak < 0) {
        workingSetMB = 0;
        peakWorkingSetMB = 0;
        return false;
    }
    workingSetMB = rss / 1024.0;
    peakWorkingSetMB = peak / 1024.0;
    return true;
}

bool GetMemoryInfo(qint64& totalPhysicalMB, double& workingSetMB, double& peakWorkingSetMB)
{
    return MemoryInfoFrom(ReadProcFile("/proc/meminfo"), ReadProcFile("/proc/self/status"), totalPhysicalMB,
                          workingSetMB, peakWorkingSetMB);
}
