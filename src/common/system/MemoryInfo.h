#pragma once
// Memory figures for the about box and the log.

#include <QByteArray>
#include <QtGlobal>

// The machine's physical memory in MB (remainder dropped), and the process's
// working set and its peak in MB. True only when the process figures could be
// read; otherwise both are 0 (the total may still be set).
bool GetMemoryInfo(qint64& totalPhysicalMB, double& workingSetMB, double& peakWorkingSetMB);

// The same from the texts of /proc/meminfo and /proc/self/status.
bool MemoryInfoFrom(const QByteArray& meminfo, const QByteArray& status, qint64& totalPhysicalMB,
                    double& workingSetMB, double& peakWorkingSetMB);
