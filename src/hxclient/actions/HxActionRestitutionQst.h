#pragma once
// The questionnaire-based report: mails one questionnaire-based report per recipient of the ticked kernel combinations.

#include "hxclient/actions/HxActionWithKernel.h"

class THxActionRestitutionQstConfig : public THxActionWithKernelConfig {
public:
    static constexpr const char* kClassName = "THxActionRestitutionQstConfig";
    using THxActionWithKernelConfig::THxActionWithKernelConfig;
};

class THxActionRestitutionQst : public THxActionWithKernel {
public:
    static constexpr const char* kClassName = "THxActionRestitutionQst";
    static constexpr std::uint8_t kActionType = 6;

    explicit THxActionRestitutionQst(std::int64_t id = 0) : THxActionWithKernel(id) {}

    THxActionConfigClass GetConfigClass() const override { return HxActionConfigClassOf<THxActionRestitutionQstConfig>(); }
    std::uint8_t GetActionType() const override { return kActionType; }
    bool UsesDateArrete() const override { return true; }
    bool UsesSigning() const override { return true; }
};
