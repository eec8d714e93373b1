#include "hxclient/actions/HxActionRelance.h"

#include "hxclient/xml/HxXmlUtils.h"

void AddStatementDateParams(THxParameters& params, TDateTime dateArrete)
{
    const THxXmlDocumentPtr doc = NewXmlDocument();
    doc->CreateDocumentElement(u"root").AddChildText(u"DateArrete", DateToXmlText(dateArrete));
    params.AddXml(SaveXmlDocument(*doc));
}

QStringList ReadKernelCols(const THxXmlNode& root)
{
    QStringList cols;
    for (const THxXmlNode& child : root.FindChild(u"KernelCols").ChildElements())
        cols.append(NodeText(child));
    return cols;
}

namespace {

void WriteFlags(const THxXmlNode& parent, const THxActionRelanceConfig& config)
{
    const THxXmlNode flags = parent.AddChild(u"Params");
    flags.AddChildText(u"AttachQst", FlagText(config.AttachQst));
    flags.AddChildText(u"AttachHisto", FlagText(config.AttachHisto));
    flags.AddChildText(u"AttachPDF", FlagText(config.AttachPDF));
}

} // namespace

THxActionRelance::THxActionRelance(std::int64_t id)
    : THxAction(id), Selection(std::make_unique<TSelectionAxesValuesList>())
{
}

THxActionRelance::~THxActionRelance() = default;

THxActionConfigClass THxActionRelance::GetConfigClass() const
{
    return HxActionConfigClassOf<THxActionRelanceConfig>();
}

void THxActionRelance::LoadPrepareReply(const QString& text)
{
    const THxXmlDocumentPtr doc = LoadReplyDocument(ReplyPayload(text), "prepare");
    LoadPrepareDocument(doc->DocumentElement());
}

void THxActionRelance::LoadPrepareDocument(const THxXmlNode& root)
{
    auto selection = std::make_unique<TSelectionAxesValuesList>();
    if (const THxXmlNode list = root.FindChild(u"List")) {
        selection->LoadFromXml(list, true);
        selection->Sort();
    }
    TPrepareCommon common;
    ReadPrepareCommon(root, common);
    QStringList kernelCols = ReadKernelCols(root);

    Selection = std::move(selection);
    TakePrepareCommon(common);
    KernelCols.swap(kernelCols);
}

void THxActionRelance::AddPrepareParams(THxParameters& params)
{
    AddStatementDateParams(params, DateArrete);
}

void THxActionRelance::AddExecuteParams(THxParameters& params)
{
    THxAction::AddExecuteParams(params);
    const THxMessage& message = RequiredMessage();
    const THxActionRelanceConfig& config = RelanceConfig();
    THxXmlNode root;
    const THxXmlDocumentPtr doc = NewParamsDocument(root);
    root.AddChildText(u"DateArrete", DateToXmlText(DateArrete));
    root.AddChildText(u"AutoSelect", FlagText(AutoSelect));
    if (AutoSelect) {
        root.AddChildText(u"AutoSelectNoAnswers", FlagText(AutoSelectNoAnswers));
        root.AddChildText(u"AutoSelectPending", FlagText(AutoSelectPending));
        root.AddChildText(u"AutoSelectInvalidated", FlagText(AutoSelectInvalidated));
    } else if (!QIds.empty() || !AIds.empty()) {
        const THxXmlNode ids = root.AddChild(u"IdList");
        for (std::int64_t id : QIds)
            ids.AddChildText(u"QId", QString::number(id));
        for (std::int64_t id : AIds)
            ids.AddChildText(u"AId", QString::number(id));
    } else {
        const THxXmlNode list = root.AddChild(u"List");
        for (int i = 0; i < Selection->Count(); ++i) {
            const TSelectionAxesValues* entry = Selection->GetItem(i);
            if (entry->Selected)
                entry->SaveToXml(list, QString());
        }
    }
    WriteFlags(root, config);
    message.AddToXml(root);
    AddDocument(params, *doc);
}

void THxActionRelance::WriteXml(const THxXmlNode& element) const
{
    const THxActionRelanceConfig& config = RelanceConfig();
    THxAction::WriteXml(element);
    WriteFlags(element, config);
}

void THxActionRelance::ReadConfigXml(const THxXmlNode& element, THxActionConfig& config,
                                     QStringList& warnings) const
{
    THxAction::ReadConfigXml(element, config, warnings);
    auto& relance = ConfigAs<THxActionRelanceConfig>(&config);
    const THxXmlNode flags = element.FindChild(u"Params");
    if (!flags)
        return;
    // A flag left out reads as off here, unlike the closing's.
    relance.AttachQst = ChildBool(flags, u"AttachQst", false);
    relance.AttachHisto = ChildBool(flags, u"AttachHisto", false);
    relance.AttachPDF = ChildBool(flags, u"AttachPDF", false);
}
