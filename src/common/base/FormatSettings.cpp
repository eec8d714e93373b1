#include "common/base/FormatSettings.h"

#include <QReadWriteLock>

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
}
