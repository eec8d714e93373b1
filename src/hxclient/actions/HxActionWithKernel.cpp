/*
 * Carries a kernel action through its exchanges with the server and stores its configuration as
 * XML. A prepare reply fills the configuration, the date and the kernel; the ticks then set on
 * kernel entries decide what the execute parameters contain. Replies are parsed into local objects
 * and moved into the members last, so a failed parse leaves the former state in place.
 * Configuration names are checked against the client database when metadata is there, and a
 * mismatch gives a warning, not a failure.
 */
#include "hxclient/actions/HxActionWithKernel.h"

#include "hxclient/actions/HxActionPreviewData.h"
#include "hxclient/xml/HxXmlUtils.h"

namespace {

void CheckColumn(const THxClientDatabase& database, const QString& table, const QString& column,
                 QStringList& warnings)
{
    QString message;
    if (!database.CheckColumn(table, column, message))
        warnings.append(message);
}

// Needs config.Metadata, which it dereferences without a test; the caller makes sure of it.
void CheckAgainst(const THxActionWithKernelConfig& config, QStringList& warnings)
{
    const THxClientDatabase& database = config.Metadata->Database;
    CheckColumn(database, config.AddressBookTable, config.AxeEMail, warnings);
    CheckColumn(database, config.AffectationRuleTable, config.AxeLinkAddrBook, warnings);
    // Axes are checked only against a rule table that exists, so one missing table does not bring
    // a further warning for each axis.
    if (!database.FindTable(config.AffectationRuleTable))
        return;
    for (const QString& axis : config.DiffusionAxes)
        CheckColumn(database, config.AffectationRuleTable, axis, warnings);
}

} // namespace

// The kernel starts as an empty list, not null, because AddExecuteParams loops over it without a
// test.
THxActionWithKernel::THxActionWithKernel(std::int64_t id)
    : THxAction(id), Kernel(std::make_unique<TAxesValuesList>())
{
}

THxActionWithKernel::~THxActionWithKernel() = default;

void THxActionWithKernel::LoadPrepareReply(const QString& text)
{
    const THxXmlDocumentPtr doc = LoadReplyDocument(ReplyPayload(text), "prepare");
    LoadPrepareDocument(doc->DocumentElement());
}

void THxActionWithKernel::LoadPrepareDocument(const THxXmlNode& root)
{
    const THxXmlNode action = root.FindChild(u"Action");
    if (!action)
        throw EHxActionReplyError(QStringLiteral("Invalid prepare reply: no \"Action\" element"));
    // From here to ReadPrepareCommon everything goes into locals. Assigning a member earlier would
    // leave the action half updated if a later read raised.
    TConfigRead config = ReadConfig(action, nullptr);
    const TDateTime dateArrete = ChildDate(root, u"DateArrete");
    const bool certAvailable = ChildBool(root, u"CertAvailable", false);
    auto kernel = std::make_unique<TAxesValuesList>();
    if (const THxXmlNode node = root.FindChild(u"Kernel")) {
        kernel->LoadFromXml(node, true);
        kernel->Sort();
    }
    TPrepareCommon common;
    ReadPrepareCommon(root, common);

    // Reading is over: the new state is now taken as a whole, and the old kernel list is freed.
    // Pointers to its entries kept from before this call no longer hold.
    TakeConfig(std::move(config));
    DateArrete = dateArrete;
    CertAvailable = certAvailable;
    Kernel = std::move(kernel);
    TakePrepareCommon(common);
}

void THxActionWithKernel::LoadPreviewReply(const QString& text)
{
    const THxXmlDocumentPtr doc = LoadReplyDocument(text, "preview");
    LoadPreviewDocument(doc->DocumentElement());
}

void THxActionWithKernel::LoadPreviewDocument(const THxXmlNode& root)
{
    // Filled before it replaces PreviewData, so the previous preview survives if loading raises.
    auto data = std::make_unique<THxActionPreviewData>();
    data->LoadFromXml(root);
    PreviewData = std::move(data);
}

void THxActionWithKernel::AddExecuteParams(THxParameters& params)
{
    THxAction::AddExecuteParams(params);
    const THxMessage& message = RequiredMessage();
    THxXmlNode root;
    const THxXmlDocumentPtr doc = NewParamsDocument(root);
    // The derived action decides which elements exist: the spreadsheet report answers false to
    // both questions and sends neither the date nor the signing flags, whatever the members hold.
    if (UsesDateArrete())
        root.AddChildText(u"DateArrete", DateToXmlText(DateArrete));
    if (UsesSigning()) {
        root.AddChildText(u"DoSign", FlagText(DoSign));
        root.AddChildText(u"DoCryptAnswer", FlagText(DoCryptAnswer));
    }
    root.AddChildText(u"DiagMode", FlagText(DiagMode));
    // Left out when empty, so its absence stands for a run without redirection.
    if (!GlobalRedirAddr.isEmpty())
        root.AddChildText(u"GlobalRedirAddr", GlobalRedirAddr);
    root.AddChildText(u"Preview", FlagText(Preview));
    message.AddToXml(root);
    const THxXmlNode kernel = root.AddChild(u"Kernel");
    // Only ticked entries are sent. With 40 combinations of which 3 are ticked, SaveToXml runs 3
    // times; with none ticked, "Kernel" is still written, but empty.
    for (int i = 0; i < Kernel->Count(); ++i) {
        const TAxesValues* entry = Kernel->GetItem(i);
        if (entry->Selected)
            entry->SaveToXml(kernel, entry->EMail);
    }
    AddDocument(params, *doc);
}

void THxActionWithKernel::WriteXml(const THxXmlNode& element) const
{
    const THxActionWithKernelConfig& config = KernelConfig();
    THxAction::WriteXml(element);
    element.AddChildText(u"AuthEMailRedirecting", FlagText(config.AuthEMailRedirecting));
    const THxXmlNode addressBook = element.AddChild(u"AddressBook");
    addressBook.AddChildText(u"TableName", config.AddressBookTable);
    addressBook.AddChildText(u"AxeEMail", config.AxeEMail);
    const THxXmlNode rules = element.AddChild(u"AffectationRuleTable");
    rules.AddChildText(u"TableName", config.AffectationRuleTable);
    rules.AddChildText(u"AxeLinkAddrBook", config.AxeLinkAddrBook);
    // One element per axis, in list order, beside the table name and the link column.
    for (const QString& axis : config.DiffusionAxes)
        rules.AddChildText(u"DiffusionAxis", axis);
}

void THxActionWithKernel::ReadConfigXml(const THxXmlNode& element, THxActionConfig& config,
                                        QStringList& warnings) const
{
    THxAction::ReadConfigXml(element, config, warnings);
    auto& kernel = ConfigAs<THxActionWithKernelConfig>(&config);
    kernel.AuthEMailRedirecting = ChildBool(element, u"AuthEMailRedirecting", false);
    const THxXmlNode addressBook = element.FindChild(u"AddressBook");
    kernel.AddressBookTable = ChildText(addressBook, u"TableName");
    kernel.AxeEMail = ChildText(addressBook, u"AxeEMail");
    const THxXmlNode rules = element.FindChild(u"AffectationRuleTable");
    kernel.AffectationRuleTable = ChildText(rules, u"TableName");
    kernel.AxeLinkAddrBook = ChildText(rules, u"AxeLinkAddrBook");
    // Emptied first, since the loop below appends and a second read would otherwise double the
    // axes.
    kernel.DiffusionAxes.clear();
    for (const THxXmlNode& child : rules.ChildElements()) {
        // "TableName" and "AxeLinkAddrBook" are children of the same element and must not be taken
        // for axes.
        if (child.Name() == u"DiffusionAxis")
            kernel.DiffusionAxes.append(NodeText(child));
    }
    // Checked last, once all names are read. Unknown names stay in the configuration; only the
    // warnings tell of them.
    if (kernel.Metadata)
        CheckAgainst(kernel, warnings);
}
