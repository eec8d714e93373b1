#pragma once
// A settings store that lives in memory only (tests, tools). Its machine hive
// can be filled through MachineHive().

#include "common/settings/TreeSettingsStore.h"

class TMemorySettingsStore : public TTreeSettingsStore {
public:
    // Sets a machine-wide value (the machine hive is read only to the program).
    void SetMachineValue(const QString& keyPath, const QString& name, const TSettingValue& value);

protected:
    void Refresh(TSettingsHive) override {}
    bool Persist(const TSettingsKey&) override { return true; }
};
