#pragma once
// The follow-up (reminder) action: mails a follow-up message to the entities
// of one campaign that the server selects (no answer, answer pending or
// invalidated), to those ticked by hand, or to the questionnaires and answers
// chosen in the answers window.
//
// Prepare reply: <root><List><VS/>...</List><Messages/><Compartments/>
// <KernelCols><C>name</C>...</KernelCols></root>.
// Configuration: <Params><AttachQst/><AttachHisto/><AttachPDF/></Params>.

#include "hxclient/actions/HxMailingAction.h"
#include "hxclient/objects/HxAxisValues.h"

#include <memory>
#include <vector>

class THxActionRelanceConfig : public THxActionAttachmentsConfig {
public:
    static constexpr const char* kClassName = "THxActionRelanceConfig";
    using THxActionAttachmentsConfig::THxActionAttachmentsConfig;

    static const THxActionFlag<THxActionRelanceConfig> kFlags[3];
    // A flag left out reads as off here, unlike the closing's.
    static constexpr bool kFlagLeftOut = false;
};

class THxActionRelance : public THxMailingAction<THxActionRelanceConfig> {
public:
    static constexpr const char* kClassName = "THxActionRelance";
    static constexpr std::uint8_t kActionType = 3;

    explicit THxActionRelance(std::int64_t id = 0);
    ~THxActionRelance() override;

    // Never none; replaced as a whole by each prepare reply.
    std::unique_ptr<TSelectionAxesValuesList> Selection;
    bool AutoSelect = false;
    bool AutoSelectNoAnswers = false;
    bool AutoSelectPending = false;
    bool AutoSelectInvalidated = false;
    // Sent questionnaires and answers chosen in the answers window.
    std::vector<std::int64_t> QIds;
    std::vector<std::int64_t> AIds;

    std::uint8_t GetActionType() const override { return kActionType; }
    void AddExecuteParams(THxParameters& params) override;
    void LoadPrepareDocument(const THxXmlNode& root) override;

    THxActionRelanceConfig& RelanceConfig() const { return MailingConfig(); }
};
