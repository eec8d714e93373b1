// Models and their data.
#include "fakeserver/FakeModuleShared.h"

void FakeInstallModels(TFakeHxOracle& oracle)
{
    oracle.OnSection(FakeKind::Models, [](const QJsonValue& section, TFakeHxState& state) {
        FakeLoadTable(section, state, FakeKind::Models, [](QJsonObject& model) {
            if (model.value(QStringLiteral("Name")).toString().isEmpty())
                throw std::runtime_error("a model without name");
        });
    });
}
