// The modules of the stateful mode, one install function each (defined in
// the module's own source file). A module appends its line at the end.
#include "fakeserver/FakeHxOracle.h"

void FakeInstallUsers(TFakeHxOracle& oracle);
void FakeInstallGroups(TFakeHxOracle& oracle);
void FakeInstallModels(TFakeHxOracle& oracle);
void FakeInstallMessages(TFakeHxOracle& oracle);
void FakeInstallMetadata(TFakeHxOracle& oracle);
void FakeInstallPasswords(TFakeHxOracle& oracle);
void FakeInstallExchange(TFakeHxOracle& oracle);
void FakeInstallCampaigns(TFakeHxOracle& oracle);
void FakeInstallActions(TFakeHxOracle& oracle);
void FakeInstallPolling(TFakeHxOracle& oracle);

const std::vector<TFakeModule>& FakeHxModules()
{
    static const std::vector<TFakeModule> modules = {
        {"users", FakeInstallUsers},
        {"groups", FakeInstallGroups},
        {"models", FakeInstallModels},
        {"messages", FakeInstallMessages},
        {"metadata", FakeInstallMetadata},
        {"passwords", FakeInstallPasswords},
        {"exchange", FakeInstallExchange},
        {"campaigns", FakeInstallCampaigns},
        {"actions", FakeInstallActions},
        {"polling", FakeInstallPolling},
    };
    return modules;
}
