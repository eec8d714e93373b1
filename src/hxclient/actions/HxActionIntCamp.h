#pragma once
// The campaign integration: the server writes a campaign's answers into the
// client database, compartment by compartment. A run integrates one
// statement date, chosen among those the prepare reply offers.
//
// Prepare reply: <root><DateArrete/>(proposed)<List><Item><DateArrete/>
// </Item>...</List></root>. Execute parameters: <root><DateArrete/>
// <DiagMode/></root>. Configuration, after the attribute CommandTimeout:
// ExportParams, PjParams, Compartments, DateArrete (only when set).

#include "hxclient/actions/DateTimeList.h"
#include "hxclient/actions/HxAction.h"
#include "hxclient/actions/HxActionCompartments.h"
#include "hxclient/actions/HxExportParams.h"
#include "hxclient/actions/HxPjParams.h"

class THxActionIntCampConfig : public THxActionConfig, public THxCompartmentedConfig {
public:
    static constexpr const char* kClassName = "THxActionIntCampConfig";
    using THxActionConfig::THxActionConfig;

    HxActions::THxExportParams ExportParams;
    THxPjParams PjParams;
};

class THxActionIntCamp : public THxAction {
public:
    static constexpr const char* kClassName = "THxActionIntCamp";
    static constexpr std::uint8_t kActionType = 1;

    explicit THxActionIntCamp(std::int64_t id = 0) : THxAction(id) {}

    // The statement dates of the last prepare reply: whole days, newest first.
    TDateTimeList StatementDates;

    THxActionConfigClass GetConfigClass() const override { return HxActionConfigClassOf<THxActionIntCampConfig>(); }
    std::uint8_t GetActionType() const override { return kActionType; }
    // A child of "List" not named "Item" is a bad reply (EConvertError); a
    // failed read leaves the dates and DateArrete as they were.
    void LoadPrepareReply(const QString& text) override;
    // The prepare reply's document element.
    void LoadPrepareDocument(const THxXmlNode& root);
    void AddExecuteParams(THxParameters& params) override;
    void WriteXml(const THxXmlNode& element) const override;

    THxActionIntCampConfig& IntConfig() const { return ConfigAs<THxActionIntCampConfig>(Config.get()); }

protected:
    // Without metadata the compartments and the date source are not checked.
    void ReadConfigXml(const THxXmlNode& element, THxActionConfig& config, QStringList& warnings) const override;
};
