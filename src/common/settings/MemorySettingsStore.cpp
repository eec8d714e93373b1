/*
 * Writes machine-wide values straight into the hive tree, under the lock that Lock() returns.
 */
#include "common/settings/MemorySettingsStore.h"

#include <QMutexLocker>

void TMemorySettingsStore::SetMachineValue(const QString& keyPath, const QString& name, const TSettingValue& value)
{
    QMutexLocker locker(&Lock());
    Hive(TSettingsHive::Machine).FindOrCreate(keyPath)->SetValue(name, value);
}
