#pragma once
// The campaign integration: puts a campaign's answers into the client
// database.

#include "hxclient/actions/HxAction.h"

class THxActionIntCampConfig : public THxActionConfig {
public:
    static constexpr const char* kClassName = "THxActionIntCampConfig";
    using THxActionConfig::THxActionConfig;
};

class THxActionIntCamp : public THxAction {
public:
    static constexpr const char* kClassName = "THxActionIntCamp";
    static constexpr std::uint8_t kActionType = 1;

    explicit THxActionIntCamp(std::int64_t id = 0) : THxAction(id) {}

    THxActionConfigClass GetConfigClass() const override { return HxActionConfigClassOf<THxActionIntCampConfig>(); }
    std::uint8_t GetActionType() const override { return kActionType; }
    void LoadPrepareReply(const QString& text) override { LoadReplyDocument(ReplyPayload(text), "prepare"); }
};
