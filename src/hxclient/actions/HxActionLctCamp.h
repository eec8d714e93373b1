#pragma once
// The campaign launch: mails a questionnaire built from the model to every
// recipient of the ticked kernel combinations. Its configuration adds, after
// the kernel's, the tagged questionnaire, the publication options, the
// authentication of whoever opens a sent questionnaire, additional axes, the
// compartments and the statement-date source.

#include "hxclient/actions/HxActionCompartments.h"
#include "hxclient/actions/HxActionWithKernel.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// Bits of PublicationFlags; the action only carries the set.
enum : std::uint32_t {
    hxpfHttpCheck = 0x1,         // the respondent program checks the questionnaire's state on opening
    hxpfHttpDelivery = 0x2,      // reached through [[PUBLISH_URL]] rather than attached
    hxpfHttpReturn = 0x8,        // answers come back over HTTP
    hxpfSyncInert = 0x10,        // descending synchronisation of inert patterns
    hxpfMailOnHttpFailure = 0x20,
    hxpfSyncOnOpen = 0x40,
    hxpfSyncBeforeSend = 0x80,
};

// Values of AuthentMode.
enum : std::uint8_t {
    hxamNone = 0,
    hxamDirectoryAccount = 1,        // the opener's directory account is authenticated
    hxamDirectoryAccountAddress = 2, // ... and its address must be the correspondent's
    hxamCorrespondentAccount = 3,    // only the correspondent's own account may open
};

class THxActionLctCampConfig : public THxActionWithKernelConfig, public THxCompartmentedConfig {
public:
    static constexpr const char* kClassName = "THxActionLctCampConfig";
    using THxActionWithKernelConfig::THxActionWithKernelConfig;

    QString TaggedQstName;
    QStringList AddValidationAxes;
    QStringList AddVisualizationAxes;
    std::uint32_t PublicationFlags = 0;
    bool PersoErrorAsErrors = true;
    std::uint8_t AuthentMode = hxamNone;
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
    void WriteXml(const THxXmlNode& element) const override;

    THxActionLctCampConfig& LctConfig() const { return ConfigAs<THxActionLctCampConfig>(Config.get()); }

protected:
    // An AuthentMode outside 0..3 is kept (as a byte), to be written back as it came.
    void ReadConfigXml(const THxXmlNode& element, THxActionConfig& config, QStringList& warnings) const override;
};

// The questionnaire files of older servers end in ".qst": the launch sends
// the ".qstx" of the same name.
QString LaunchQstFileName(const QString& storedName);
// The first three children of the launch and restitution configurations.
void WriteQuestionnaireChildren(const THxXmlNode& element, const QString& taggedQstName,
                                std::uint32_t publicationFlags, bool persoErrorAsErrors);
// "PublicationFlags" as an unsigned 32-bit set; 0 when absent or not a
// decimal number of that range.
std::uint32_t ReadPublicationFlags(const THxXmlNode& element);
