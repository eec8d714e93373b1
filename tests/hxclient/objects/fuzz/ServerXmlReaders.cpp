/*
 * Holds the table of readers the fuzz target picks from, each taking the root element of a parsed
 * document. A reader loads it into one of the client's objects and then puts that object through
 * what the program would do with it: writing, cloning, sorting, checking, showing. Most results
 * are thrown away, because the calls themselves are the test; where a result has to hold, Require
 * ends the process. The program's exceptions are mostly left to the caller, which counts them as a
 * proper refusal. The templates above the table let readers of the same shape share their steps
 * across action classes.
 */
#include "ServerXmlReaders.h"

#include "hxclient/actions/HxActionCloseCamp.h"
#include "hxclient/actions/HxActionExecItem.h"
#include "hxclient/actions/HxActionExecSQL.h"
#include "hxclient/actions/HxActionFactory.h"
#include "hxclient/actions/HxActionIntCamp.h"
#include "hxclient/actions/HxActionLctCamp.h"
#include "hxclient/actions/HxActionList.h"
#include "hxclient/actions/HxActionPreviewData.h"
#include "hxclient/actions/HxActionRelance.h"
#include "hxclient/actions/HxActionRestitutionQst.h"
#include "hxclient/actions/HxActionXLOmbSimple.h"
#include "hxclient/objects/HxClientDatabase.h"
#include "hxclient/objects/HxClientMetadata.h"
#include "hxclient/objects/HxCompartment.h"
#include "hxclient/objects/HxCompartmentTree.h"
#include "hxclient/objects/HxAnswer.h"
#include "hxclient/objects/HxAnswersReply.h"
#include "hxclient/objects/HxAxisValues.h"
#include "hxclient/objects/HxCampagne.h"
#include "hxclient/objects/HxEntity.h"
#include "hxclient/objects/HxGroup.h"
#include "hxclient/objects/HxMessage.h"
#include "hxclient/objects/HxModel.h"
#include "hxclient/objects/HxPasswordPolicy.h"
#include "hxclient/objects/HxPolling.h"
#include "hxclient/protocol/EnumLabels.h"
#include "hxclient/xml/HxXmlUtils.h"
#include "common/xml/XmlException.h"

#include "hxclient/commands/HxModelReply.h"
#include "hxclient/commands/HxReplyDecoders.h"
#include "hxclient/commands/HxViewTableData.h"

#include <libxml/tree.h>

#include <cstdlib>
#include <type_traits>

namespace {

// A broken promise of the readers is a finding: the target catches the
// program's exceptions (an HX_CHECK among them), so this stops the run instead.
void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// Writes the list, reads it back and checks that nothing was lost.
void RoundTrip(const THxCompartmentList& list)
{
    const THxXmlDocumentPtr doc = NewXmlDocument();
    list.SaveToXml(doc->CreateDocumentElement(u"Compartments"));
    const THxXmlDocumentPtr back = LoadXmlDocument(SaveXmlDocument(*doc));
    THxCompartmentList reread;
    reread.LoadFromXml(back->DocumentElement());
    // Tables are counted over all compartments, so the check below notices a table lost inside a
    // compartment even when the number of compartments is right.
    int tables = 0;
    for (int i = 0; i < list.Count(); ++i)
        tables += list[i]->Tables.Count();
    int rereadTables = 0;
    for (int i = 0; i < reread.Count(); ++i)
        rereadTables += reread[i]->Tables.Count();
    // Compares counts only; differences in names or axes do not stop the run.
    Require(reread.Count() == list.Count() && rereadTables == tables);
}

void UseCompartments(THxCompartmentList& list)
{
    // Done before the tables are renumbered, so what is written is the list just as the reply left
    // it.
    RoundTrip(list);
    list.GetAllAxes();
    list.RenumberTables();
    for (int i = 0; i < list.Count(); ++i) {
        list[i]->GetDisplayName(true);
        list[i]->Tables.GetTableNames(QLatin1Char('|'));
        list[i]->Clone();
    }
    // The tree is given the list's address, so the list has to outlive it; here the tree goes at
    // the end of the function, before the caller's list.
    THxCompartmentTree tree(&list);
}

// The root's first child is the client database, its second the compartments.
void ReadCheckedCompartments(const THxXmlNode& root, bool integration)
{
    const std::vector<THxXmlNode> children = root.ChildElements();
    THxClientDatabase database;
    // Without a first child the database stays empty, and the compartments are then checked
    // against a database that has no tables.
    if (!children.empty())
        database.LoadFromXml(children[0]);
    THxCompartmentList list;
    QStringList warnings;
    // A missing second child is passed as a null node, so the loader is tried on that too. The
    // flag separates the launch reader from the integration reader; the warnings are collected but
    // not examined.
    list.LoadFromXml(children.size() > 1 ? children[1] : THxXmlNode(), &database, integration, &warnings);
    UseCompartments(list);
}

// Writes every message back in full, the way an edit command sends them.
void WriteMessages(const THxMessageList& list)
{
    // The text and the clone are both dropped; only reaching the end without a crash counts.
    const THxXmlDocumentPtr doc = NewXmlDocument();
    list.SaveToXml(doc->CreateDocumentElement(u"Messages"));
    SaveXmlDocument(*doc);
    list.Clone();
}

// Both orderings of the sets, each sorted afterwards.
template <typename List>
void ReadAxesValues(const THxXmlNode& root)
{
    // The same list serves both passes, so the second load meets an object that is already filled
    // and sorted.
    List list;
    for (bool ordered : {false, true}) {
        list.LoadFromXml(root, ordered);
        list.Sort();
    }
}

// What the answers window shows of each entity and line.
void ShowEntities(const THxEntityList& entities, const THxAnswerList& answers)
{
    for (int i = 0; i < entities.Count(); ++i) {
        const THxEntity& entity = *entities.GetItem(i);
        // These answers are not examined. They are asked for every entity, also those without an
        // answer, since that is where a missing one would be followed.
        entity.GetValidationStatusText();
        entity.GetAnswerCount();
        entity.CanFollowUp();
        entity.CanViewQuestionnaire();
        entity.CanViewQuestionnaireForModif();
        entity.CanViewAnswer();
        entity.CanViewAnswerForModif();
        // Prefers the last or validated answer and falls back on the last one sent. Both may be
        // null, in which case the entity has no line to check.
        const THxAnswer* shown = entity.GetLastOrValidated();
        if (!shown)
            shown = entity.GetLastSent();
        // Each shown answer must carry one text for every axis of the table: with three axes,
        // exactly three texts. Code that walks the axes and indexes the texts relies on this.
        if (shown)
            Require(shown->AxisTexts.size() == static_cast<std::size_t>(answers.Axes.Count()));
    }
    for (int i = 0; i < answers.Count(); ++i) {
        GetValidationStatusText(answers.GetItem(i)->ValidationStatus);
        GetRefusalStatusText(answers.GetItem(i)->RefusStatus);
    }
}

// The reply text of the document, as the server would send it, for the
// decoders of the commands, which read texts.
QString ReplyText(const THxXmlNode& root)
{
    // Allocated by libxml2 and owned by this function, which must release it with xmlFree rather
    // than delete.
    xmlChar* buffer = nullptr;
    int size = 0;
    // Writes the whole document the node belongs to, not just the element. The last argument, 0,
    // turns indentation off, so no blank text nodes are added that the first parse did not have.
    xmlDocDumpFormatMemoryEnc(root.Handle()->doc, &buffer, &size, "utf-8", 0);
    // The text is copied before the buffer is freed on the next line. If libxml2 could not write
    // the document, the size stays 0 and the text is empty.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(buffer), size);
    xmlFree(buffer);
    return text;
}

// The text alone and behind the leading fields some replies carry.
QStringList Payloads(const THxXmlNode& root)
{
    const QString xml = ReplyText(root);
    // Gives three forms of each document: the bare XML, one field and a tab before it, and two
    // fields with their tabs. The decoders thus meet both the layout they expect and ones they do
    // not.
    return {xml, QStringLiteral("1\t") + xml, QStringLiteral("a\tb\t") + xml};
}


// Writes the groups both ways, clones and compares them, and checks each
// filter against an empty client database.
void UseGroups(THxGroupList& list)
{
    // Each pass writes into a document of its own, as the second could not add another root
    // element to the first.
    for (bool identifiersOnly : {false, true}) {
        const THxXmlDocumentPtr doc = NewXmlDocument();
        list.SaveToXml(doc->CreateDocumentElement(u"Groups"), identifiersOnly);
        SaveXmlDocument(*doc);
    }
    // The clone is made after the writing, so a writer that changed the list would not go unseen
    // by being compared with an earlier copy of itself.
    const std::unique_ptr<THxGroupList> copy = list.Clone();
    THxClientDatabase database;
    QString message;
    for (int i = 0; i < list.Count(); ++i) {
        // Compared position by position, so the clone must keep the order as well as the contents.
        Require(copy->GetItem(i)->SameAs(*list.GetItem(i)));
        list.FindByName(list.GetItem(i)->Name);
        // The database has no tables, so every filter that names a column refers to something
        // absent. The verdict and the message are ignored.
        for (const auto& filter : list.GetItem(i)->Filters.Items())
            filter->Validate(&database, message);
    }
}

const THxActionFactory& ActionFactory()
{
    // Built on first use and kept for the rest of the run, so the inputs that follow do not pay
    // for it again.
    static const THxActionFactory factory;
    return factory;
}

QString WrittenAction(const THxAction& action)
{
    // Always starts from a new document, so two calls can be compared as texts without anything
    // left over from the first.
    const THxXmlDocumentPtr doc = NewXmlDocument();
    action.WriteXml(doc->CreateDocumentElement(u"Action"));
    return SaveXmlDocument(*doc);
}

// What an action writes, a new action of its class reads back to the same text.
void ActionRoundTrip(const THxAction& action)
{
    const QString written = WrittenAction(action);
    // The action is known here only by its base class; its type number lets the factory make an
    // object of the matching class, with the same id so that the id cannot cause a difference.
    const std::unique_ptr<THxAction> back = ActionFactory().CreateAction(action.GetActionType(), action.Id);
    // Read without metadata, whatever the first action had, so the written text alone has to be
    // enough to rebuild it.
    back->ReadXml(LoadXmlDocument(written)->DocumentElement(), nullptr);
    // Comparing texts covers everything the writer puts out without needing a comparison for each
    // class. Members that are not written stay outside the check.
    Require(WrittenAction(*back) == written);
}

// The "Action" element read without metadata, then against the client
// database of its child "ClientDatabase" (an empty one when absent).
template <typename Action>
void ReadActionConfig(const THxXmlNode& root)
{
    // The id is arbitrary; it only has to be the same when the action is rebuilt.
    Action action(1);
    action.ReadXml(root, nullptr);
    ActionRoundTrip(action);
    auto metadata = std::make_unique<THxClientMetadata>();
    // A missing child gives a null node, which tests as false, and the database then stays empty.
    if (const THxXmlNode database = root.FindChild(u"ClientDatabase"))
        metadata->Database.LoadFromXml(database);
    // Reads the same element again into the action that already holds the first result, so
    // leftovers of the first read would show. The metadata now belongs to the action and must not
    // be used here any more.
    action.ReadXml(root, std::move(metadata));
    ActionRoundTrip(action);
}

// The run a prepared action would start: every entry ticked, the first
// message chosen; the parameters must be XML that reads back.
void ExecutePrepared(THxAction& action)
{
    action.Preview = true;
    // Without a message there is nothing to choose as the first one, and the lines below need an
    // element 0.
    if (action.Messages.IsEmpty())
        return;
    action.Message = action.Messages[0];
    THxParameters params;
    // Both calls add to the same list, so the loop below parses the parameters of the preparation
    // and of the run alike.
    action.AddPrepareParams(params);
    action.AddExecuteParams(params);
    for (int i = 0; i < params.Count(); ++i)
        LoadXmlDocument(params.Text(i));
}

template <typename Action>
void ReadPrepareReply(const THxXmlNode& root)
{
    Action action(1);
    // Metadata is set to null before the reply is loaded, so the loader has to manage without a
    // database or model.
    action.SetMetadata(nullptr);
    action.LoadPrepareDocument(root);
    // Decided when the template is compiled: a branch for another class is dropped, so it may name
    // members, such as Kernel or Selection, that this action does not have.
    if constexpr (std::is_base_of_v<THxActionWithKernel, Action>) {
        for (int i = 0; i < action.Kernel->Count(); ++i) {
            // Ticks every second entry, so a list of five has 0, 2 and 4 selected and the run has
            // to tell ticked entries from the others.
            action.Kernel->GetItem(i)->Selected = i % 2 == 0;
            // Gives every entry an address, also those that came without one.
            action.Kernel->GetItem(i)->EMail = QStringLiteral("a@b");
        }
    } else if constexpr (std::is_same_v<Action, THxActionRelance>) {
        for (int i = 0; i < action.Selection->Count(); ++i)
            action.Selection->GetItem(i)->Selected = true;
    }
    // Comes before the round trip, so the action is written in the state a run leaves it in, with
    // the preview flag set and a message chosen.
    ExecutePrepared(action);
    ActionRoundTrip(action);
}

// An "Action" element read the way the view command reads it, against full
// metadata (database, model and compartment tree): when the root has two
// children, the first is the metadata and the second the element; otherwise
// the root is the element, read without metadata.
template <typename Action>
void ReadActionConfigWithMetadata(const THxXmlNode& root)
{
    const std::vector<THxXmlNode> children = root.ChildElements();
    std::unique_ptr<THxClientMetadata> metadata;
    // Starts as the root and changes only when there are exactly two children; with one or three,
    // the root itself is read as the action.
    THxXmlNode element = root;
    if (children.size() == 2) {
        metadata = std::make_unique<THxClientMetadata>();
        // Raises on bad metadata, and the action is then not read at all, which is what keeps a
        // half-loaded object out of it.
        metadata->LoadFromXml(children[0]);
        element = children[1];
    }
    Action action(1);
    // The pointer is null when the root did not have two children, which gives the read without
    // metadata.
    action.ReadXml(element, std::move(metadata));
    ActionRoundTrip(action);
    // Only this class has its report configuration checked; the condition is settled at compile
    // time, so the call need not exist for the others.
    if constexpr (std::is_same_v<Action, THxActionXLOmbSimple>) {
        QString message;
        action.ReportConfig().CheckGeneratedFileName(message);
    }
}

} // namespace

// New readers are added as rows at the end, so that the first bytes of the
// saved inputs keep choosing the same reader.
extern const TServerXmlReader kServerXmlReaders[] = {
    {"compartments",
     [](const THxXmlNode& root) {
         THxCompartmentList list;
         list.LoadFromXml(root);
         UseCompartments(list);
     }},
    {"compartments checked for a launch", [](const THxXmlNode& root) { ReadCheckedCompartments(root, false); }},
    {"compartments checked for an integration", [](const THxXmlNode& root) { ReadCheckedCompartments(root, true); }},
    {"client database",
     [](const THxXmlNode& root) {
         THxClientDatabase database;
         database.LoadFromXml(root);
         QString message;
         // Asks each table for a column that it may or may not have, so both outcomes are reached;
         // the answer itself is not examined.
         for (int i = 0; i < database.Count(); ++i)
             database.CheckColumn(database.GetTable(i)->Name, QStringLiteral("Name"), message);
     }},
    {"client metadata",
     [](const THxXmlNode& root) {
         THxClientMetadata metadata;
         metadata.LoadFromXml(root);
         // The second load works on an object that is already full, where freeing or replacing the
         // old tree and model could go wrong.
         metadata.LoadFromXml(root);
     }},
    {"sorting",
     [](const THxXmlNode& root) {
         THxSortingInfoList sorting;
         sorting.LoadFromXml(root);
     }},
    {"message",
     [](const THxXmlNode& root) {
         THxMessageList list;
         auto message = std::make_unique<THxMessage>();
         message->LoadFromXml(root);
         QString text;
         message->HasPublishUrl(text);
         // Gets the text in whatever state the call before left it.
         message->CheckPublishUrlSeparated(text);
         // The list takes over the message, and the pointer is null from here on, so the checks on
         // it have to come first.
         list.Add(std::move(message));
         WriteMessages(list);
     }},
    {"message list",
     [](const THxXmlNode& root) {
         THxMessageList list;
         list.LoadFromXml(root);
         WriteMessages(list);
         // The result is not required to be true; the call is there to run the comparison on both
         // lists.
         list.SameAs(*list.Clone());
     }},
    {"messages with their model",
     [](const THxXmlNode& root) {
         THxMessageWithModelList list;
         list.LoadFromXml(root);
         for (int i = 0; i < list.Count(); ++i)
             list[i]->Clone();
     }},
    {"model with its file",
     [](const THxXmlNode& root) {
         THxModel model;
         model.LoadFromXml(root, true);
         // Written before the compartments are used, because UseCompartments renumbers the model's
         // tables.
         SaveXmlDocument(*model.SaveToXml());
         UseCompartments(model.Compartments);
         model.SameAs(*model.Clone());
     }},
    {"model list",
     [](const THxXmlNode& root) {
         THxModelList list;
         list.LoadFromXml(root);
     }},
    {"axis value sets", [](const THxXmlNode& root) { ReadAxesValues<TAxesValuesList>(root); }},
    {"selection axis value sets", [](const THxXmlNode& root) { ReadAxesValues<TSelectionAxesValuesList>(root); }},
    {"campaigns",
     [](const THxXmlNode& root) {
         THxCampagneList list;
         list.LoadFromXml(root);
         // Reads the status from a clone, so each campaign is copied and its label looked up in
         // one step.
         for (int i = 0; i < list.Count(); ++i)
             GetCampaignStatusText(list.GetItem(i)->Clone()->Status);
     }},
    // The root's first child is the answer table, its second the entities.
    {"answers with their entities",
     [](const THxXmlNode& root) {
         const std::vector<THxXmlNode> children = root.ChildElements();
         THxAnswerList answers;
         // The answers must be loaded first, since the entities are read against them. Missing
         // children are passed as null nodes to both loaders.
         answers.LoadFromXml(children.empty() ? THxXmlNode() : children[0]);
         THxEntityList entities;
         entities.LoadFromXml(children.size() > 1 ? children[1] : THxXmlNode(), answers);
         ShowEntities(entities, answers);
     }},
    {"group list",
     [](const THxXmlNode& root) {
         THxGroupList list;
         list.LoadFromXml(root);
         UseGroups(list);
     }},
    {"user rights by model",
     [](const THxXmlNode& root) {
         THxUserModelsGroupsMapping mapping;
         mapping.LoadFromXml(root);
         const THxXmlDocumentPtr doc = NewXmlDocument();
         mapping.SaveToXml(doc->CreateDocumentElement(u"UserRights"));
         SaveXmlDocument(*doc);
         // Checked before the loop below changes any right.
         Require(mapping.Clone()->SameAs(mapping));
         // Turns over every right, model by model: two models and three groups give six cells,
         // each read and written once. This reaches every index the mapping says it has.
         for (int m = 0; m < mapping.Models.Count(); ++m)
             for (int g = 0; g < mapping.Groups.Count(); ++g)
                 mapping.SetRight(m, g, !mapping.GetRight(m, g));
     }},
    {"polling runs",
     [](const THxXmlNode& root) {
         THxPollingList list;
         list.LoadFromXml(root);
         // hxpsInProgress is the highest status the reader may let through; a larger number kept
         // from a reply would stop the run here.
         for (const auto& run : list.Items())
             Require(run->Status <= hxpsInProgress);
     }},
    {"session history",
     [](const THxXmlNode& root) {
         THxSessionHistoList list;
         list.LoadFromXml(root);
     }},
    {"password policy",
     [](const THxXmlNode& root) {
         THxPasswordPolicy policy;
         policy.LoadFromXml(root);
         QString message;
         // The password is made of the policy's own character sets, one from the user rules and
         // one from the administrator rules, and is tried under both privileges. Either set may be
         // empty, so an empty password is tried as well.
         for (int privilege : {0, 1})
             policy.CheckPassword(policy.UserConstraints.LowerChars + policy.AdminConstraints.Symbols, privilege,
                                  message);
     }},
    {"action list",
     [](const THxXmlNode& root) {
         THxActionList list;
         // The factory is handed in because the list holds actions of different classes and needs
         // it to make each one.
         list.LoadFromXml(root, ActionFactory());
         for (int i = 0; i < list.Count(); ++i)
             list[i]->GetTypeText();
     }},
    {"action runs",
     [](const THxXmlNode& root) {
         THxActionExecItemList list;
         list.LoadFromXml(root);
     }},
    {"action preview data",
     [](const THxXmlNode& root) {
         THxActionPreviewData data;
         data.LoadFromXml(root);
     }},
    {"kernel action configuration", [](const THxXmlNode& root) { ReadActionConfig<THxActionLctCamp>(root); }},
    {"follow-up configuration", [](const THxXmlNode& root) { ReadActionConfig<THxActionRelance>(root); }},
    {"closing configuration", [](const THxXmlNode& root) { ReadActionConfig<THxActionCloseCamp>(root); }},
    {"SQL configuration", [](const THxXmlNode& root) { ReadActionConfig<THxActionExecSQL>(root); }},
    {"kernel action prepare reply", [](const THxXmlNode& root) { ReadPrepareReply<THxActionLctCamp>(root); }},
    {"follow-up prepare reply", [](const THxXmlNode& root) { ReadPrepareReply<THxActionRelance>(root); }},
    {"closing prepare reply", [](const THxXmlNode& root) { ReadPrepareReply<THxActionCloseCamp>(root); }},
    {"reply decoders of the commands",
     [](const THxXmlNode& root) {
         QString error;
         for (const QString& payload : Payloads(root)) {
             // Some decoders take a reply without its leading field and get this text; the others
             // get the payload as it stands.
             const QString cut = AfterFirstTab(payload);
             // Called with -1 here and with 1 below, so that both a negative and a positive value
             // of the second argument are tried.
             DecodeModelList(cut, -1, error);
             DecodeModelList(cut, 1, error);
             DecodeMessageList(payload, error);
             DecodeMessageWithModelList(cut, error);
             DecodeModel(payload, 7, true, error);
             // Declared inside the loop, so every payload starts with a null model and cannot see
             // the one decoded before.
             std::unique_ptr<THxModel> model;
             DecodeMessageWithItsModel(payload, model, error);
             DecodeClientMetadata(payload, error);
             DecodeImportModels(cut, error);
             DecodeTextLines(payload, error);
             QString blobName;
             DecodeDataStream(payload, &blobName, error);
             DecodeChildText(payload, error);
             TAcsResult result;
             DecodeRunStatus(payload, result, error);
         }
     }},
    {"model view reply with its file",
     [](const THxXmlNode& root) {
         QString error;
         // A null result means the text was refused; only a decoded model is written back.
         if (auto model = DecodeModelReply(ReplyText(root), 7, error))
             SaveXmlDocument(*model->SaveToXml());
     }},
    {"table data",
     [](const THxXmlNode& root) {
         QString error;
         qint32 total = 0;
         // The total is not reset between payloads, so each call gets the value the one before
         // left in it.
         for (const QString& payload : Payloads(root))
             DecodeTableData(payload, total, error);
     }},
    {"new ids",
     [](const THxXmlNode& root) {
         // Adds the root's text as a fourth payload, because the other three always contain markup
         // and could not stand for a plain number.
         const QStringList payloads = Payloads(root) << NodeText(root);
         for (const QString& payload : payloads) {
             // The exception is caught for each payload, so one refusal does not keep the
             // remaining ones from being tried. Any other kind of exception still leaves the
             // reader.
             try {
                 ReadNewId(payload);
             } catch (const EConvertError&) {
             }
         }
     }},
    {"launch configuration with metadata",
     [](const THxXmlNode& root) { ReadActionConfigWithMetadata<THxActionLctCamp>(root); }},
    {"integration configuration with metadata",
     [](const THxXmlNode& root) { ReadActionConfigWithMetadata<THxActionIntCamp>(root); }},
    {"spreadsheet report configuration with metadata",
     [](const THxXmlNode& root) { ReadActionConfigWithMetadata<THxActionXLOmbSimple>(root); }},
    {"questionnaire report configuration with metadata",
     [](const THxXmlNode& root) { ReadActionConfigWithMetadata<THxActionRestitutionQst>(root); }},
    {"integration configuration", [](const THxXmlNode& root) { ReadActionConfig<THxActionIntCamp>(root); }},
    {"spreadsheet report configuration", [](const THxXmlNode& root) { ReadActionConfig<THxActionXLOmbSimple>(root); }},
    {"questionnaire report configuration",
     [](const THxXmlNode& root) { ReadActionConfig<THxActionRestitutionQst>(root); }},
    {"integration prepare reply", [](const THxXmlNode& root) { ReadPrepareReply<THxActionIntCamp>(root); }},
    {"questionnaire report prepare reply",
     [](const THxXmlNode& root) { ReadPrepareReply<THxActionRestitutionQst>(root); }},
    {"launch preview items",
     [](const THxXmlNode& root) {
         THxActionLctCamp action(1);
         action.LoadPreviewDocument(root);
     }},
    // The answers reply as the list command decodes it, its lines and
    // entities read and freed while the parser goes on, against the same
    // document read whole: both read the same counts or both fail.
    {"answers reply decoded while it is parsed",
     [](const THxXmlNode& root) {
         THxAnswerList table;
         THxEntityList entities;
         // Becomes true only after both the lines and the entities have been read, so a failure in
         // either counts as a failure of the whole document.
         bool treeRead = false;
         try {
             table.LoadFromXml(root);
             // The entities are a child of the same root as the lines and need the finished table.
             // A missing child is passed on as a null node.
             entities.LoadFromXml(root.FindChild(u"Entities"), table);
             treeRead = true;
         } catch (const Exception&) {
         }
         THxAnswersReply reply;
         try {
             // Starts from the document written out again, so both ways of reading work from the
             // same content.
             reply = DecodeAnswersReply(ReplyText(root));
         } catch (const EXmlException&) {
             // The document written back is parsed anew and may pass a bound
             // the first parse did not: nothing to compare.
             return;
         } catch (const Exception&) {
             // The decoder refused the content, so reading the tree must have failed too; a
             // document accepted by one and refused by the other ends the run.
             Require(!treeRead);
             return;
         }
         // The opposite case: the decoder accepted the reply, so the tree must have been read as
         // well. The counts are compared first because the loops below use the tree's indexes on
         // the decoder's lists.
         Require(treeRead && reply.Table->Count() == table.Count() && reply.Entities->Count() == entities.Count());
         // Compares two values of each line at the same position, so lines that were swapped or
         // skipped while parsing show up even though the counts agree.
         for (int i = 0; i < table.Count(); ++i)
             Require(reply.Table->GetItem(i)->AId == table.GetItem(i)->AId &&
                     reply.Table->GetItem(i)->DateEnvoi == table.GetItem(i)->DateEnvoi);
         // Checks that each entity received the same number of answers both ways, which would
         // differ if a line were attached to the wrong entity.
         for (int i = 0; i < entities.Count(); ++i)
             Require(reply.Entities->GetItem(i)->Answers.size() == entities.GetItem(i)->Answers.size());
         // Walks through the decoder's own objects after parsing has ended, so an entity still
         // pointing to something freed on the way would be touched here.
         ShowEntities(*reply.Entities, *reply.Table);
     }},
};

// Taken from the array, so a new row is counted without further change. The target uses the first
// byte modulo this number: a byte below the old count keeps its reader when rows are added, while
// a larger one may move. One byte reaches at most 256 rows.
const std::size_t kServerXmlReaderCount = sizeof(kServerXmlReaders) / sizeof(kServerXmlReaders[0]);
