// Groups: their rights and per-model row filters.
#include "fakeserver/FakeModuleShared.h"

void FakeInstallGroups(TFakeHxOracle& oracle)
{
    oracle.OnSection(FakeKind::Groups, [](const QJsonValue& section, TFakeHxState& state) {
        FakeLoadTable(section, state, FakeKind::Groups, [](QJsonObject& group) {
            if (group.value(QStringLiteral("Name")).toString().isEmpty())
                throw std::runtime_error("a group without name");
            group[QStringLiteral("Rights")] = group.value(QStringLiteral("Rights")).toString().rightJustified(128, u'0');
        });
        FakeSyncUsers(state);
    });
}
