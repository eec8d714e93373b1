#pragma once
// The campaign closing action: closes one campaign and may mail a closing
// message.
//
// Prepare reply: <root><Messages/><Compartments/><KernelCols/></root>.
// Configuration: <Params><DoSendMessage/><AttachQst/><AttachPDF/><AttachHisto/></Params>.

#include "hxclient/actions/HxAction.h"

class THxActionCloseCampConfig : public THxActionConfig {
public:
    static constexpr const char* kClassName = "THxActionCloseCampConfig";
    using THxActionConfig::THxActionConfig;

    bool DoSendMessage = false;
    bool AttachQst = false;
    bool AttachPDF = false;
    bool AttachHisto = false;
};

class THxActionCloseCamp : public THxAction {
public:
    static constexpr const char* kClassName = "THxActionCloseCamp";
    static constexpr std::uint8_t kActionType = 4;

    explicit THxActionCloseCamp(std::int64_t id = 0) : THxAction(id) {}

    QStringList KernelCols;

    THxActionConfigClass GetConfigClass() const override;
    std::uint8_t GetActionType() const override { return kActionType; }
    void LoadPrepareReply(const QString& text) override;
    void AddExecuteParams(THxParameters& params) override;
    void AddPrepareParams(THxParameters& params) override;
    void WriteXml(const THxXmlNode& element) const override;

    // Leaves the action as it was when any part fails.
    void LoadPrepareDocument(const THxXmlNode& root);

    THxActionCloseCampConfig& CloseConfig() const { return ConfigAs<THxActionCloseCampConfig>(Config.get()); }

protected:
    void ReadConfigXml(const THxXmlNode& element, THxActionConfig& config, QStringList& warnings) const override;
};
