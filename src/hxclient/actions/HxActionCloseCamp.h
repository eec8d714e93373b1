#pragma once
// The campaign closing action: closes one campaign and may mail a closing
// message.
//
// Prepare reply: <root><Messages/><Compartments/><KernelCols/></root>.
// Configuration: <Params><DoSendMessage/><AttachQst/><AttachPDF/><AttachHisto/></Params>.

#include "hxclient/actions/HxMailingAction.h"

class THxActionCloseCampConfig : public THxActionAttachmentsConfig {
public:
    static constexpr const char* kClassName = "THxActionCloseCampConfig";
    using THxActionAttachmentsConfig::THxActionAttachmentsConfig;

    bool DoSendMessage = false;

    static const THxActionFlag<THxActionCloseCampConfig> kFlags[4];
    // Here a flag left out counts as set: only an explicit 0 turns it off.
    static constexpr bool kFlagLeftOut = true;
};

class THxActionCloseCamp : public THxMailingAction<THxActionCloseCampConfig> {
public:
    static constexpr const char* kClassName = "THxActionCloseCamp";
    static constexpr std::uint8_t kActionType = 4;

    explicit THxActionCloseCamp(std::int64_t id = 0) : THxMailingAction(id) {}

    std::uint8_t GetActionType() const override { return kActionType; }
    void AddExecuteParams(THxParameters& params) override;

    THxActionCloseCampConfig& CloseConfig() const { return MailingConfig(); }
};
