#pragma once
// The base of the actions that serve a kernel: the axis-value combinations a
// prepare reply lists, of which the run dialog ticks those to serve.
//
// Prepare reply: <root><Action .../><DateArrete/><CertAvailable/>
// <Kernel><VS/>...</Kernel><Messages/><Compartments/></root>.
// Configuration, after the attribute CommandTimeout of "Action":
// AuthEMailRedirecting, AddressBook (TableName, AxeEMail), AffectationRuleTable
// (TableName, AxeLinkAddrBook, DiffusionAxis...).

#include "hxclient/actions/HxAction.h"
#include "hxclient/actions/HxActionWithKernelConfig.h"
#include "hxclient/objects/HxAxisValues.h"

#include <memory>

class THxActionWithKernel : public THxAction {
public:
    explicit THxActionWithKernel(std::int64_t id = 0);
    ~THxActionWithKernel() override;

    // Never none; replaced as a whole by each prepare reply.
    std::unique_ptr<TAxesValuesList> Kernel;
    // The server holds a certificate to sign with.
    bool CertAvailable = false;
    bool DoSign = false;
    bool DoCryptAnswer = false;
    // When not empty every mail of the run goes there instead.
    QString GlobalRedirAddr;

    void LoadPrepareReply(const QString& text) override;
    // Replaces PreviewData by the items of the reply.
    void LoadPreviewReply(const QString& text) override;
    void AddExecuteParams(THxParameters& params) override;
    // The configuration must exist (an action read from the list has none).
    void WriteXml(const THxXmlNode& element) const override;

    // The run needs a statement date.
    virtual bool UsesDateArrete() const = 0;
    // The run offers signing and enciphered answers.
    virtual bool UsesSigning() const = 0;

    // The prepare reply's document element; raises EHxActionReplyError when it
    // has no "Action" and leaves the action as it was on any failure.
    void LoadPrepareDocument(const THxXmlNode& root);
    void LoadPreviewDocument(const THxXmlNode& root);

    THxActionWithKernelConfig& KernelConfig() const { return ConfigAs<THxActionWithKernelConfig>(Config.get()); }

protected:
    void ReadConfigXml(const THxXmlNode& element, THxActionConfig& config, QStringList& warnings) const override;
};
