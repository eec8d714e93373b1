#pragma once
// The spreadsheet report: mails one report per recipient of the ticked kernel combinations.

#include "hxclient/actions/HxActionWithKernel.h"

class THxActionXLOmbSimpleConfig : public THxActionWithKernelConfig {
public:
    static constexpr const char* kClassName = "THxActionXLOmbSimpleConfig";
    using THxActionWithKernelConfig::THxActionWithKernelConfig;
};

class THxActionXLOmbSimple : public THxActionWithKernel {
public:
    static constexpr const char* kClassName = "THxActionXLOmbSimple";
    static constexpr std::uint8_t kActionType = 2;

    explicit THxActionXLOmbSimple(std::int64_t id = 0) : THxActionWithKernel(id) {}

    THxActionConfigClass GetConfigClass() const override { return HxActionConfigClassOf<THxActionXLOmbSimpleConfig>(); }
    std::uint8_t GetActionType() const override { return kActionType; }
    bool UsesDateArrete() const override { return false; }
    bool UsesSigning() const override { return false; }
};
