#pragma once
// The follow-up (reminder) action: mails a follow-up message to the entities
// of one campaign that the server selects (no answer, answer pending or
// invalidated), to those ticked by hand, or to the questionnaires and answers
// chosen in the answers window.
//
// Prepare reply: <root><List><VS/>...</List><Messages/><Compartments/>
// <KernelCols><C>name</C>...</KernelCols></root>.
// Configuration: <Params><AttachQst/><AttachHisto/><AttachPDF/></Params>.

#include "hxclient/actions/HxAction.h"
#include "hxclient/objects/HxAxisValues.h"

#include <memory>
#include <vector>

class THxActionRelanceConfig : public THxActionConfig {
public:
    static constexpr const char* kClassName = "THxActionRelanceConfig";
    using THxActionConfig::THxActionConfig;

    bool AttachQst = false;
    bool AttachHisto = false;
    bool AttachPDF = false;
};

class THxActionRelance : public THxAction {
public:
    static constexpr const char* kClassName = "THxActionRelance";
    static constexpr std::uint8_t kActionType = 3;

    explicit THxActionRelance(std::int64_t id = 0);
    ~THxActionRelance() override;

    // Never none; replaced as a whole by each prepare reply.
    std::unique_ptr<TSelectionAxesValuesList> Selection;
    QStringList KernelCols;
    bool AutoSelect = false;
    bool AutoSelectNoAnswers = false;
    bool AutoSelectPending = false;
    bool AutoSelectInvalidated = false;
    // Sent questionnaires and answers chosen in the answers window.
    std::vector<std::int64_t> QIds;
    std::vector<std::int64_t> AIds;

    THxActionConfigClass GetConfigClass() const override;
    std::uint8_t GetActionType() const override { return kActionType; }
    void LoadPrepareReply(const QString& text) override;
    void AddExecuteParams(THxParameters& params) override;
    // The statement date (set by the caller before PrepareAction).
    void AddPrepareParams(THxParameters& params) override;
    void WriteXml(const THxXmlNode& element) const override;

    // Leaves the action as it was when any part fails.
    void LoadPrepareDocument(const THxXmlNode& root);

    THxActionRelanceConfig& RelanceConfig() const { return ConfigAs<THxActionRelanceConfig>(Config.get()); }

protected:
    void ReadConfigXml(const THxXmlNode& element, THxActionConfig& config, QStringList& warnings) const override;
};

// Shared by the follow-up and the closing: "root" with the child DateArrete.
void AddStatementDateParams(THxParameters& params, TDateTime dateArrete);
// The texts of the children of `root`'s "KernelCols", in order.
QStringList ReadKernelCols(const THxXmlNode& root);
