#pragma once
// What the follow-up and the closing share: both mail a message to the
// entities of one campaign as of a statement date. Their prepare reply names
// the kernel's columns, the statement date is their prepare parameter, and
// their configuration's flags stand in the table of its class (`kFlags`, with
// `kFlagLeftOut`, what a flag left out of the saved configuration reads as).

#include "hxclient/actions/HxAction.h"
#include "hxclient/actions/HxActionFlags.h"

#include <QStringList>

#include <functional>

// "root" with the child DateArrete.
void AddStatementDateParams(THxParameters& params, TDateTime dateArrete);
// The texts of the children of `root`'s "KernelCols", in order.
QStringList ReadKernelCols(const THxXmlNode& root);

template <typename TConfig>
class THxMailingAction : public THxAction {
public:
    using THxAction::THxAction;

    QStringList KernelCols;

    THxActionConfigClass GetConfigClass() const override { return HxActionConfigClassOf<TConfig>(); }
    void LoadPrepareReply(const QString& text) override
    {
        const THxXmlDocumentPtr doc = LoadReplyDocument(ReplyPayload(text), "prepare");
        LoadPrepareDocument(doc->DocumentElement());
    }
    // The statement date (set by the caller before PrepareAction).
    void AddPrepareParams(THxParameters& params) override { AddStatementDateParams(params, DateArrete); }
    void WriteXml(const THxXmlNode& element) const override
    {
        THxAction::WriteXml(element);
        WriteFlags(element);
    }

    // Leaves the action as it was when any part fails.
    virtual void LoadPrepareDocument(const THxXmlNode& root) { LoadPrepareParts(root, {}); }

    TConfig& MailingConfig() const { return ConfigAs<TConfig>(Config.get()); }

protected:
    // What every mailing's prepare reply holds, read in full before
    // `takeOwn` (which takes what the action read of its own and may not
    // fail) runs and the parts read are taken.
    void LoadPrepareParts(const THxXmlNode& root, const std::function<void()>& takeOwn)
    {
        TPrepareCommon common;
        ReadPrepareCommon(root, common);
        QStringList kernelCols = ReadKernelCols(root);
        if (takeOwn)
            takeOwn();
        TakePrepareCommon(common);
        KernelCols.swap(kernelCols);
    }

    // The run parameters begun: the base's, then the document whose root
    // holds "DateArrete" first; the message the run mails is required.
    struct TRunDocument {
        THxXmlDocumentPtr Document;
        THxXmlNode Root;
        const THxMessage& Message;
    };
    TRunDocument BeginRunDocument(THxParameters& params)
    {
        THxAction::AddExecuteParams(params);
        const THxMessage& message = RequiredMessage();
        THxXmlNode root;
        THxXmlDocumentPtr document = NewParamsDocument(root);
        root.AddChildText(u"DateArrete", DateToXmlText(DateArrete));
        return {std::move(document), root, message};
    }

    // "Params" with the configuration's flags, under `parent`.
    void WriteFlags(const THxXmlNode& parent) const { WriteActionFlags(parent, MailingConfig(), TConfig::kFlags); }
    void ReadConfigXml(const THxXmlNode& element, THxActionConfig& config, QStringList& warnings) const override
    {
        THxAction::ReadConfigXml(element, config, warnings);
        ReadActionFlags(element, ConfigAs<TConfig>(&config), TConfig::kFlags, TConfig::kFlagLeftOut);
    }
};
