/*
 * Supplies the steps that action types share when reading replies and building commands. Reading
 * is split in two: ReadConfig and ReadPrepareCommon parse into temporary structures and may raise,
 * then TakeConfig and TakePrepareCommon move the results in without raising. Derived types plug
 * into ReadConfigXml for their own settings. For sending, NewParamsDocument starts a document and
 * AddDocument appends its finished text to the parameters.
 */
#include "hxclient/actions/HxAction.h"

#include "hxclient/actions/HxActionPreviewData.h"
#include "hxclient/commands/HxReplyDecoders.h"
#include "hxclient/objects/HxCompartment.h"
#include "hxclient/protocol/EnumLabels.h"
#include "hxclient/xml/HxXmlUtils.h"

TDateTime TimeStampOrZero(const THxXmlNode& element, QStringView name)
{
    // Only a conversion error becomes 0; other exceptions still reach the caller.
    try {
        return ChildDateTime(element, name);
    } catch (const EConvertError&) {
        return 0;
    }
}

THxAction::THxAction(std::int64_t id) : THxNamedObject(id) {}

// Defined here, where THxActionPreviewData is complete: the header only declares that type, and
// the unique_ptr needs its definition to delete it.
THxAction::~THxAction() = default;

void THxAction::LoadPreviewReply(const QString&) {}

void THxAction::AddExecuteParams(THxParameters&)
{
    // This changes the action itself, so Preview stays off after the call.
    if (DiagMode)
        Preview = false;
}

void THxAction::AddPrepareParams(THxParameters&) {}

void THxAction::WriteXml(const THxXmlNode& element) const
{
    element.SetAttribute(u"CommandTimeout", QString::number(CommandTimeout));
}

void THxAction::ReadXml(const THxXmlNode& element, std::unique_ptr<THxClientMetadata> metadata)
{
    TakeConfig(ReadConfig(element, std::move(metadata)));
}

THxAction::TConfigRead THxAction::ReadConfig(const THxXmlNode& element,
                                             std::unique_ptr<THxClientMetadata> metadata) const
{
    TConfigRead read;
    read.Config = GetConfigClass()->Create(std::move(metadata));
    std::int32_t timeout = 0;
    const THxXmlValue attribute = element.Attribute(u"CommandTimeout");
    // A missing attribute and one that is not an integer both give 600.
    read.CommandTimeout = attribute && TryXmlTextToInt(*attribute, timeout) ? timeout : 600;
    ReadConfigXml(element, *read.Config, read.Warnings);
    return read;
}

void THxAction::ReadConfigXml(const THxXmlNode&, THxActionConfig&, QStringList&) const {}

void THxAction::TakeConfig(TConfigRead&& read) noexcept
{
    Config = std::move(read.Config);
    Warnings.swap(read.Warnings);
    CommandTimeout = read.CommandTimeout;
}

void THxAction::ReadPrepareCommon(const THxXmlNode& root, TPrepareCommon& into)
{
    into.Messages.LoadFromXml(root.FindChild(u"Messages"));
    into.RootAxes = ReadRootAxes(root);
}

void THxAction::TakePrepareCommon(TPrepareCommon& read) noexcept
{
    // Cleared along with the swap, because the messages it could point to leave with `read` and
    // are destroyed with it.
    Message = nullptr;
    Messages.Swap(read.Messages);
    RootAxes.swap(read.RootAxes);
}

QString THxAction::GetTypeText() const
{
    return GetActionTypeText(GetActionType());
}

void THxAction::ReadBaseXml(const THxXmlNode& element)
{
    Id = ChildInt64(element, u"AId", 0);
    Name = ChildText(element, u"Name");
    Description = ChildText(element, u"Description");
    BlobName = ChildText(element, u"BlobName");
    ModelName = ChildText(element, u"ModelName");
    Project = ChildText(element, u"Project");
    MId = ChildInt64(element, u"MId", 0);
    // An absent stamp keeps the action's present value, while one that is there but unreadable
    // sets it to 0. The logins below likewise change only when present.
    if (element.ChildValue(u"CreateTimeStamp"))
        CreateTimeStamp = TimeStampOrZero(element, u"CreateTimeStamp");
    if (const THxXmlValue login = element.ChildValue(u"CreateLogin"))
        CreateLogin = *login;
    if (element.ChildValue(u"UpdateTimeStamp"))
        UpdateTimeStamp = TimeStampOrZero(element, u"UpdateTimeStamp");
    if (const THxXmlValue login = element.ChildValue(u"UpdateLogin"))
        UpdateLogin = *login;
}

void THxAction::SetMetadata(std::unique_ptr<THxClientMetadata> metadata)
{
    Config = GetConfigClass()->Create(std::move(metadata));
}

void THxAction::LoadRootAxes(const THxXmlNode& element)
{
    // Read in full before the swap, so an exception leaves the old axes in place.
    QStringList axes = ReadRootAxes(element);
    RootAxes.swap(axes);
}

QStringList THxAction::ReadRootAxes(const THxXmlNode& element)
{
    const THxXmlNode compartments = element.FindChild(u"Compartments");
    if (!compartments)
        return {};
    THxCompartmentList list;
    list.LoadFromXml(compartments);
    const THxCompartment* root = list.Find(QString(), QString(), QString());
    // `root` points into the local list, so its axes are copied out before that list is destroyed.
    return root ? root->Axes : QStringList();
}

QString THxAction::ReplyPayload(const QString& text)
{
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    // "7\t<root/>" gives "<root/>"; later tabs stay in the payload.
    return tab < 0 ? text : text.mid(tab + 1);
}

THxXmlDocumentPtr THxAction::LoadReplyDocument(const QString& text, const char* what)
{
    THxXmlDocumentPtr doc = ParseReplyDocument(text);
    if (doc->DocumentElement().IsNull())
        throw EHxActionReplyError(QStringLiteral("Invalid %1 reply: no document element").arg(QLatin1String(what)));
    return doc;
}

const THxMessage& THxAction::RequiredMessage() const
{
    HX_CHECK(Message != nullptr);
    return *Message;
}

void THxAction::AddDocument(THxParameters& params, const THxXmlDocument& doc)
{
    params.AddXml(SaveXmlDocument(doc));
}

THxXmlDocumentPtr THxAction::NewParamsDocument(THxXmlNode& root)
{
    THxXmlDocumentPtr doc = NewXmlDocument();
    root = doc->CreateDocumentElement(u"root");
    return doc;
}
