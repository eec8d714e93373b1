#pragma once
// The questionnaire-based report: produces, from a tagged questionnaire,
// one document per recipient of the ticked kernel combinations, and mails
// them, stores them as files or zips them. Its configuration adds, after the
// kernel's, the tagged questionnaire, the publication options, the
// compartments, the statement-date source and the delivery options.

#include "hxclient/actions/HxActionCompartments.h"
#include "hxclient/actions/HxActionWithKernel.h"

#include <QString>

#include <cstdint>

class THxActionRestitutionQstConfig : public THxActionWithKernelConfig, public THxCompartmentedConfig {
public:
    static constexpr const char* kClassName = "THxActionRestitutionQstConfig";
    using THxActionWithKernelConfig::THxActionWithKernelConfig;

    QString TaggedQstName;
    std::uint32_t PublicationFlags = 0;
    bool PersoErrorAsErrors = true;
    bool DoSendMails = false;
    bool DoWriteFiles = false;
    bool DoZipFiles = false;
    bool DoZipCopiedFiles = false;
};

class THxActionRestitutionQst : public THxActionWithKernel {
public:
    static constexpr const char* kClassName = "THxActionRestitutionQst";
    static constexpr std::uint8_t kActionType = 6;

    explicit THxActionRestitutionQst(std::int64_t id = 0) : THxActionWithKernel(id) {}

    THxActionConfigClass GetConfigClass() const override
    {
        return HxActionConfigClassOf<THxActionRestitutionQstConfig>();
    }
    std::uint8_t GetActionType() const override { return kActionType; }
    bool UsesDateArrete() const override { return true; }
    bool UsesSigning() const override { return true; }
    void WriteXml(const THxXmlNode& element) const override;

    THxActionRestitutionQstConfig& RestitutionConfig() const
    {
        return ConfigAs<THxActionRestitutionQstConfig>(Config.get());
    }

protected:
    // The server always sends "Params"; without it the flags take the
    // defaults of absent children (mails sent and zipped, nothing stored).
    void ReadConfigXml(const THxXmlNode& element, THxActionConfig& config, QStringList& warnings) const override;
};
