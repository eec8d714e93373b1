#pragma once
// The campaign launch: mails the questionnaire to every recipient of the ticked kernel combinations.

#include "hxclient/actions/HxActionWithKernel.h"

class THxActionLctCampConfig : public THxActionWithKernelConfig {
public:
    static constexpr const char* kClassName = "THxActionLctCampConfig";
    using THxActionWithKernelConfig::THxActionWithKernelConfig;
};

class THxActionLctCamp : public THxActionWithKernel {
public:
    static constexpr const char* kClassName = "THxActionLctCamp";
    static constexpr std::uint8_t kActionType = 0;

    explicit THxActionLctCamp(std::int64_t id = 0) : THxActionWithKernel(id) {}

    THxActionConfigClass GetConfigClass() const override { return HxActionConfigClassOf<THxActionLctCampConfig>(); }
    std::uint8_t GetActionType() const override { return kActionType; }
    bool UsesDateArrete() const override { return true; }
    bool UsesSigning() const override { return true; }
};
