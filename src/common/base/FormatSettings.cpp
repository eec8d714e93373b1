/*
 * Keeps one process-wide settings record behind a read-write lock, with an atomic counter that
 * lets readers detect a stale copy.
 */
#include "common/base/FormatSettings.h"

#include <QReadWriteLock>

#include <atomic>

namespace {
QReadWriteLock& GlobalLock()
{
    static QReadWriteLock lock;
    return lock;
}
TFormatSettings& GlobalSettings()
{
    static TFormatSettings settings;
    return settings;
}
std::atomic<quint64> g_generation{0};
} // namespace

TFormatSettings GetGlobalFormatSettings()
{
    QReadLocker lock(&GlobalLock());
    return GlobalSettings();
}

void SetGlobalFormatSettings(const TFormatSettings& settings)
{
    QWriteLocker lock(&GlobalLock());
    GlobalSettings() = settings;
    // Counted while the write lock is held, so a reader that sees the new number then gets the new
    // record.
    g_generation.fetch_add(1, std::memory_order_release);
}

quint64 GlobalFormatSettingsGeneration()
{
    return g_generation.load(std::memory_order_acquire);
}
