#include "hxclient/actions/HxActionCloseCamp.h"

#include "hxclient/actions/HxActionRelance.h"
#include "hxclient/xml/HxXmlUtils.h"

namespace {

void WriteFlags(const THxXmlNode& parent, const THxActionCloseCampConfig& config)
{
    const THxXmlNode flags = parent.AddChild(u"Params");
    flags.AddChildText(u"DoSendMessage", FlagText(config.DoSendMessage));
    flags.AddChildText(u"AttachQst", FlagText(config.AttachQst));
    flags.AddChildText(u"AttachPDF", FlagText(config.AttachPDF));
    flags.AddChildText(u"AttachHisto", FlagText(config.AttachHisto));
}

} // namespace

THxActionConfigClass THxActionCloseCamp::GetConfigClass() const
{
    return HxActionConfigClassOf<THxActionCloseCampConfig>();
}

void THxActionCloseCamp::LoadPrepareReply(const QString& text)
{
    const THxXmlDocumentPtr doc = LoadReplyDocument(ReplyPayload(text), "prepare");
    LoadPrepareDocument(doc->DocumentElement());
}

void THxActionCloseCamp::LoadPrepareDocument(const THxXmlNode& root)
{
    TPrepareCommon common;
    ReadPrepareCommon(root, common);
    QStringList kernelCols = ReadKernelCols(root);

    TakePrepareCommon(common);
    KernelCols.swap(kernelCols);
}

void THxActionCloseCamp::AddPrepareParams(THxParameters& params)
{
    AddStatementDateParams(params, DateArrete);
}

void THxActionCloseCamp::AddExecuteParams(THxParameters& params)
{
    THxAction::AddExecuteParams(params);
    const THxMessage& message = RequiredMessage();
    THxXmlNode root;
    const THxXmlDocumentPtr doc = NewParamsDocument(root);
    root.AddChildText(u"DateArrete", DateToXmlText(DateArrete));
    message.AddToXml(root);
    WriteFlags(root, CloseConfig());
    AddDocument(params, *doc);
}

void THxActionCloseCamp::WriteXml(const THxXmlNode& element) const
{
    const THxActionCloseCampConfig& config = CloseConfig();
    THxAction::WriteXml(element);
    WriteFlags(element, config);
}

void THxActionCloseCamp::ReadConfigXml(const THxXmlNode& element, THxActionConfig& config,
                                       QStringList& warnings) const
{
    THxAction::ReadConfigXml(element, config, warnings);
    auto& close = ConfigAs<THxActionCloseCampConfig>(&config);
    const THxXmlNode flags = element.FindChild(u"Params");
    if (!flags)
        return;
    // Here a flag left out counts as set: only an explicit 0 turns it off.
    close.DoSendMessage = ChildBool(flags, u"DoSendMessage", true);
    close.AttachQst = ChildBool(flags, u"AttachQst", true);
    close.AttachPDF = ChildBool(flags, u"AttachPDF", true);
    close.AttachHisto = ChildBool(flags, u"AttachHisto", true);
}
