#pragma once
// The program's start-up table: every module's initialization in its fixed
// order, finalized in the reverse order at shutdown. Only work done at
// start-up has a row: what is made at first use (the XML library, the shared
// worksheet values, style measures) needs none.

#include "common/settings/SettingsStore.h"
#include "common/system/ModuleTable.h"
#include "common/system/PlatformFolders.h"

#include <memory>

struct TStartupEnvironment {
    TPlatformFolders Folders = TPlatformFolders::FromEnvironment();
    // The settings store; empty means the user and machine files under Folders.
    std::shared_ptr<ISettingsStore> Store;
};

// The program settings row comes after every row that might use
// the log or a setting, so that none of them does.
TModuleTable BuildStartupTable(const TStartupEnvironment& environment);
