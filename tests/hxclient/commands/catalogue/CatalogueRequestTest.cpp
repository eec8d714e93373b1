// The request text of every command: one row per command, its parameters as
// the server expects them, the XML ones written out as whole documents.

#include "CatalogueFixture.h"

#include "hxclient/commands/HxActionCommands.h"
#include "hxclient/commands/HxDeleteCommands.h"
#include "hxclient/commands/HxEditCommands.h"
#include "hxclient/commands/HxInsertCommands.h"
#include "hxclient/commands/HxListCommands.h"
#include "hxclient/commands/HxOtherCommands.h"
#include "hxclient/commands/HxValidationCommands.h"
#include "hxclient/commands/HxViewCommands.h"
#include "hxclient/actions/HxActionExecSQL.h"
#include "hxclient/objects/HxCampagne.h"
#include "hxclient/objects/HxClientMetadata.h"
#include "hxclient/objects/HxCompartment.h"
#include "hxclient/objects/HxGroup.h"
#include "hxclient/objects/HxMessage.h"
#include "hxclient/objects/HxModel.h"
#include "hxclient/objects/HxUser.h"

#include "common/text/DateTimeScanner.h"

#include <functional>

namespace {

using HxOtherCommands::THxExportParams;

// What the commands of the table refer to (the caller's objects).
struct TObjects {
    // Fills the objects with values picked for what they do to the request text: characters that
    // XML must escape, ids above 32 bits and unset members that must show up as empty elements.
    // The expected texts in RequestCases() spell these values out, so a change here needs the same
    // change there.
    TObjects()
    {
        model.Name = QStringLiteral("Survey");
        model.BlobName = QStringLiteral("survey.qstx");
        model.Type = 0;
        model.Data = QByteArray("QSTX");
        // The ampersand lands in an XML attribute and must come out as "&amp;". The angle brackets
        // of the subject below land in element text and must come out as "&lt;" and "&gt;".
        // kMessageXml holds both results.
        message.Name = QStringLiteral("Welcome & more");
        message.Type = 1;
        message.Subject = QStringLiteral("Hi <there>");
        // The list takes ownership, so the message is filled before it is moved in; `listed` is
        // null afterwards.
        auto listed = std::make_unique<THxMessage>(4);
        listed->Name = QStringLiteral("Launch");
        messages.Add(std::move(listed));
        user.Login = QStringLiteral("carol");
        user.Identifier = QStringLiteral("Carol");
        user.EMail = QStringLiteral("carol@example.org");
        compartment.MO = QStringLiteral("M1");
        // A double quote needs no escape in element text, and the expected document of
        // GetCompartmentSQL keeps it as it stands. The member left unset there gives the empty
        // element "<PB/>".
        compartment.TR = QStringLiteral("T\"3");
        toUpdate.Add(std::make_unique<THxModel>(12));
        // 9000000000 does not fit in 32 bits (the largest unsigned value is 4294967295), so an id
        // cut short on its way into the Import document would show.
        toUpdate.Add(std::make_unique<THxModel>(9000000000LL));
        // The flags keep their defaults here, and the expected export document shows all three as
        // 1, followed by the two ids.
        exportAll.ModelIds = {3, 4};
        // The id set on the next line must have no effect: with Models off, the expected document
        // ends after "<Models>0</Models>" and has neither ModelActions nor List.
        exportMessagesOnly.Models = false;
        exportMessagesOnly.ModelIds = {3};
        // The space after \x04 also ends the hex escape; without it the "e" of "export" would be
        // read as one more hex digit. The 11 bytes give 16 Base64 characters, the last one
        // padding, as in kImportData.
        importFile.setData(QByteArray("PK\x03\x04 export"));
        // The buffer must be open before it can seek. Starting at position 3 shows that the whole
        // content is sent, since kImportData begins with the bytes before that position.
        importFile.open(QIODevice::ReadOnly);
        importFile.seek(3); // the command rewinds it
        campaign.ModelId = 12;
        campaign.DateArrete = EncodeDate(2024, 12, 31);
        sql.Name = QStringLiteral("Nightly");
        sql.Description = QStringLiteral("Cleans up");
        // The action's own id (4), MId, SyncActId and ExecId all differ, so a command that sends
        // the wrong one fails. PrepareAction and ExecuteAction expect 4, InsertAction expects 3 as
        // its last plain field, EditAction expects 77 in its document, and the preview, commit and
        // rollback commands expect 9000000009.
        sql.MId = 3;
        sql.SyncActId = 77;
        sql.ExecId = 9000000009LL;
        // Both actions get their metadata, null or not, before their configuration is touched.
        // Keep that order when adding another action.
        sql.SetMetadata(nullptr);
        sql.SQLConfig().SQL = QStringLiteral("delete from t");
        auto metadata = std::make_unique<THxClientMetadata>();
        // Ownership is nested: the metadata owns the model, the model's list owns the message, and
        // the action takes over the metadata further down. Nothing here may be used through
        // `metadata` after that move.
        metadata->Model = std::make_unique<THxModel>(3);
        auto templateMessage = std::make_unique<THxMessage>(6);
        templateMessage->Name = QStringLiteral("Reminder");
        metadata->Model->Messages.Add(std::move(templateMessage));
        withMessages.SetMetadata(std::move(metadata));
        // With this flag set, EditActionWithChangedMessages expects a Messages element that holds
        // message 6. The action `sql`, which has no metadata, expects none.
        withMessages.Config->ModelMessagesChanged = true;
        withMessages.SQLConfig().SQL = QStringLiteral("select 1");
    }
    // The commands are handed the addresses of these members, so a TObjects must outlive the
    // commands made from it. The QBuffer also makes the struct impossible to copy, which is why
    // the factories take it by reference.
    THxModel model{55};
    THxMessage message{8};
    THxMessageList messages;
    THxUser user{21};
    THxCompartment compartment;
    THxModelList toUpdate;
    THxExportParams exportAll;
    THxExportParams exportMessagesOnly;
    QBuffer importFile;
    THxCampagne campaign;
    THxGroupList noGroups;
    THxUserModelsGroupsMapping mapping;
    THxActionExecSQL sql{4};
    THxActionExecSQL withMessages{8};
};

// The result is compared character by character, so `children` must bring its own indent of two
// spaces and a line break after each element. It does not suit an empty root: that is written
// "<root/>", as the ExecuteAction row spells out itself.
QString RootXml(const QString& children)
{
    return kXmlHead + QStringLiteral("<root>\n") + children + QStringLiteral("</root>\n");
}

// Indented as a direct child of the root, for EditMessage and InsertMessage. A message nested
// deeper, as in EditActionWithChangedMessages, has other indents and is written out there.
const QString kMessageXml = QStringLiteral(
    "  <Message Id=\"8\" Type=\"1\" Name=\"Welcome &amp; more\">\n    <Subject>Hi &lt;there&gt;</Subject>\n"
    "    <BodyText/>\n    <CC/>\n    <BCC/>\n    <ReplyTo/>\n    <ToOverride/>\n"
    "    <Auto To=\"0\" CC=\"0\" BCC=\"0\"/>\n  </Message>\n");

// This document has User as its root element, so it is put together from the declaration alone and
// not through RootXml(). EditUser and InsertUser expect the same text; only EditUser sends the id
// as a field before it.
const QString kUserXml = kXmlHead
    + QStringLiteral("<User>\n  <UId>21</UId>\n  <Login>carol</Login>\n  <Identifier>Carol</Identifier>\n"
                     "  <Privilege>0</Privilege>\n  <EMail>carol@example.org</EMail>\n"
                     "  <MustChangePwd>0</MustChangePwd>\n</User>\n");

// "PK\x03\x04 export" in Base64.
const QString kImportData = QStringLiteral("  <Data><![CDATA[UEsDBCBleHBvcnQ=]]></Data>\n");

// Gives a factory for commands that need nothing but the id passed to their constructor. The id is
// a qint64, so that rows such as ViewModel with 9000000001 reach the command uncut.
template <typename Command>
std::function<std::unique_ptr<THxCommand>(TObjects&)> WithId(qint64 id)
{
    // The id is captured by value because the factory runs long after this call has returned. The
    // unique_ptr to the concrete command becomes one to THxCommand when std::function returns it.
    return [id](TObjects&) { return std::make_unique<Command>(id); };
}

// For commands that can be sent as constructed, with their members at the defaults.
template <typename Command>
std::function<std::unique_ptr<THxCommand>(TObjects&)> Plain()
{
    return [](TObjects&) { return std::make_unique<Command>(); };
}

// One row of the table. The test calls Make first, executes the command, and then calls Fields
// with the same objects, so a row may compute its expected fields from the objects its command was
// given.
struct TRequestCase {
    // Shown in the trace of a failure. Only the pointer is kept, so it has to be a string literal
    // or something else that outlives the table.
    const char* Name;
    qint32 Code;
    std::function<std::unique_ptr<THxCommand>(TObjects&)> Make;
    // The fields after the session token; a field that starts with the XML
    // declaration is an expected document.
    std::function<QStringList(TObjects&)> Fields;
};

// For commands without parameters: the request ends after the token, as in "1050", TAB, "tok".
QStringList None(TObjects&)
{
    return {};
}

// For expected fields that do not depend on the objects. The list is copied into the returned
// function, so temporaries can be passed.
std::function<QStringList(TObjects&)> Fields(QStringList fields)
{
    return [fields](TObjects&) { return fields; };
}

// The two numbers that the list commands send when nothing is set. For ListSessionHisto the second
// one is Count: with 25 the fields are "0" and "25".
const QStringList kZeroZero = {QStringLiteral("0"), QStringLiteral("0")};
const QString kCampaignDate = QStringLiteral("2024-12-31T00:00:00");
// The timeout of 600 is not set in TObjects; it is the default of the configuration, so changing
// that default changes this text. The indent is that of a direct child of the root.
const QString kSqlAction = QStringLiteral("  <Action CommandTimeout=\"600\">\n    <SQL>delete from t</SQL>\n  </Action>\n");

// A command about the SQL action of the objects.
template <typename Command>
std::function<std::unique_ptr<THxCommand>(TObjects&)> AboutAction()
{
    return [](TObjects& o) {
        auto c = std::make_unique<Command>();
        c->Action = &o.sql;
        return c;
    };
}

// For commands whose fields come from the campaign alone. The command points into the TObjects it
// was made from and must not outlive it.
template <typename Command>
std::function<std::unique_ptr<THxCommand>(TObjects&)> AboutCampaign()
{
    return [](TObjects& o) {
        auto c = std::make_unique<Command>();
        c->Campaign = &o.campaign;
        return c;
    };
}

std::vector<TRequestCase> RequestCases()
{
    // The three validation commands share their fields: the id and a document with the comment.
    // `command` is a function that makes the command rather than the command itself, because a
    // captured unique_ptr could not be copied and std::function needs a target that can be.
    const auto validation = [](auto command, qint32 code, const char* name) {
        return TRequestCase{name, code,
                            [command](TObjects&) {
                                // `c` still has the concrete type here, which is what gives access
                                // to Comment. The conversion to the base pointer comes last.
                                auto c = command();
                                c->Comment = QStringLiteral("Checked by <Ann> & co");
                                return std::unique_ptr<THxCommand>(std::move(c));
                            },
                            Fields({QStringLiteral("77"),
                                    RootXml(QStringLiteral("  <Comment>Checked by &lt;Ann&gt; &amp; co</Comment>\n"))})};
    };
    // The vector copies its rows out of the initializer list, so whatever a row captures must be
    // copyable. Codes need not be unique: Export and EditAction each have two rows, told apart by
    // name.
    return {
        {"ListUser", 1060, Plain<THxCommandListUser>(), Fields(kZeroZero)},
        {"ListModel", 1028, Plain<THxCommandListModel>(), Fields(kZeroZero)},
        {"ListDefaultMessage", 1050, Plain<THxCommandListDefaultMessage>(), None},
        {"ListMessages", 1092, Plain<THxCommandListMessages>(), Fields(kZeroZero)},
        {"ViewModel", 1030, WithId<THxCommandViewModel>(9000000001LL), Fields({QStringLiteral("9000000001")})},
        {"ViewModelNoRights", 1097,
         [](TObjects&) {
             auto c = std::make_unique<THxCommandViewModelNoRights>(5);
             c->WithData = 1;
             return c;
         },
         Fields({QStringLiteral("5"), QStringLiteral("1")})},
        {"ViewAnswer", 1027, WithId<THxCommandViewAnswer>(-3), Fields({QStringLiteral("-3")})},
        {"ViewAnswerForModif", 1102, WithId<THxCommandViewAnswerForModif>(6), Fields({QStringLiteral("6")})},
        {"ViewQstEnvoye", 1044, WithId<THxCommandViewQstEnvoye>(6), Fields({QStringLiteral("6")})},
        {"ViewQstEnvoyeForModif", 1103, WithId<THxCommandViewQstEnvoyeForModif>(6), Fields({QStringLiteral("6")})},
        {"ViewPolling", 1079, WithId<THxCommandViewPolling>(7), Fields({QStringLiteral("7")})},
        {"ViewActionLog", 1052, WithId<THxCommandViewActionLog>(7), Fields({QStringLiteral("7")})},
        {"ViewMessage", 1094, WithId<THxCommandViewMessage>(7), Fields({QStringLiteral("7")})},
        {"DeleteModel", 1031, WithId<THxCommandDeleteModel>(1), Fields({QStringLiteral("1")})},
        {"DeleteAction", 1038, WithId<THxCommandDeleteAction>(2), Fields({QStringLiteral("2")})},
        {"DeleteUser", 1063, WithId<THxCommandDeleteUser>(3), Fields({QStringLiteral("3")})},
        {"DeleteAnswer", 1076, WithId<THxCommandDeleteAnswer>(4), Fields({QStringLiteral("4")})},
        {"DeletePolling", 1078, WithId<THxCommandDeletePolling>(5), Fields({QStringLiteral("5")})},
        {"PurgeSessionHisto", 1081, Plain<THxCommandPurgeSessionHisto>(), None},
        {"DeleteMessage", 1095, WithId<THxCommandDeleteMessage>(6), Fields({QStringLiteral("6")})},
        {"EditModel", 1035,
         [](TObjects& o) {
             // The 55 sent as the first field is this constructor argument. The expected document
             // is saved from the same model, so the row checks that the command sends what
             // SaveToXml() gives, not what that XML looks like.
             auto c = std::make_unique<THxCommandEditModel>(55);
             c->Model = &o.model;
             return c;
         },
         [](TObjects& o) { return QStringList{QStringLiteral("55"), SaveXmlDocument(*o.model.SaveToXml())}; }},
        {"EditUser", 1064,
         [](TObjects& o) {
             auto c = std::make_unique<THxCommandEditUser>(21);
             c->User = &o.user;
             return c;
         },
         Fields({QStringLiteral("21"), kUserXml})},
        {"EditDefaultMessages", 1047,
         [](TObjects& o) {
             auto c = std::make_unique<THxCommandEditDefaultMessages>();
             c->Messages = &o.messages;
             return c;
         },
         Fields({RootXml(QStringLiteral(
             "  <Message Id=\"4\" Type=\"0\" Name=\"Launch\">\n    <Subject/>\n    <BodyText/>\n    <CC/>\n"
             "    <BCC/>\n    <ReplyTo/>\n    <ToOverride/>\n    <Auto To=\"0\" CC=\"0\" BCC=\"0\"/>\n"
             "  </Message>\n"))})},
        {"EditMessage", 1093,
         [](TObjects& o) {
             auto c = std::make_unique<THxCommandEditMessage>(8);
             c->Message = &o.message;
             return c;
         },
         Fields({QStringLiteral("8"), RootXml(kMessageXml)})},
        {"InsertModel", 1025,
         [](TObjects& o) {
             auto c = std::make_unique<THxCommandInsertModel>();
             c->Model = &o.model;
             return c;
         },
         [](TObjects& o) { return QStringList{SaveXmlDocument(*o.model.SaveToXml())}; }},
        {"InsertUser", 1062,
         [](TObjects& o) {
             auto c = std::make_unique<THxCommandInsertUser>();
             c->User = &o.user;
             return c;
         },
         Fields({kUserXml})},
        {"InsertMessage", 1096,
         [](TObjects& o) {
             auto c = std::make_unique<THxCommandInsertMessage>();
             // The model's id travels as a plain field before the document. The message keeps its
             // own id, 8, inside the document.
             c->ModelId = 55;
             c->Message = &o.message;
             return c;
         },
         Fields({QStringLiteral("55"), RootXml(kMessageXml)})},
        validation([] { return std::make_unique<THxCommandValidate>(77); }, 1041, "Validate"),
        validation([] { return std::make_unique<THxCommandInvalidate>(77); }, 1042, "Invalidate"),
        validation([] { return std::make_unique<THxCommandEditValidationComment>(77); }, 1072,
                   "EditValidationComment"),
        {"DeleteValidationsForCamp", 1054,
         [](TObjects&) {
             auto c = std::make_unique<THxCommandDeleteValidationsForCamp>(55);
             // 0.75 of a day is 18:00, yet the expected field ends in T00:00:00.
             c->DateArrete = EncodeDate(2026, 3, 31) + 0.75; // the time is not sent
             return c;
         },
         Fields({QStringLiteral("55"), QStringLiteral("2026-03-31T00:00:00")})},
        {"DeleteValidationsForAnswer", 1055, WithId<THxCommandDeleteValidationsForAnswer>(77),
         Fields({QStringLiteral("77")})},
        {"GetExeActionStatus", 1053, WithId<THxCommandGetExeActionStatus>(31), Fields({QStringLiteral("31")})},
        {"GetDbModelAndMetadata", 1032, WithId<THxCommandGetDbModelAndMetadata>(32), Fields({QStringLiteral("32")})},
        {"CopyAction", 1089, WithId<THxCommandCopyAction>(33), Fields({QStringLiteral("33")})},
        {"QstRestitActionFromLancement", 1104, WithId<THxCommandQstRestitActionFromLancement>(34),
         Fields({QStringLiteral("34")})},
        {"AcceptRefused", 1070, WithId<THxCommandAcceptRefused>(35), Fields({QStringLiteral("35")})},
        {"Export", 1073,
         [](TObjects& o) {
             auto c = std::make_unique<THxCommandExport>();
             c->ExportParams = &o.exportAll;
             return c;
         },
         Fields({RootXml(QStringLiteral("  <DefaultMessages>1</DefaultMessages>\n  <Models>1</Models>\n"
                                        "  <ModelActions>1</ModelActions>\n  <List>\n    <MId>3</MId>\n"
                                        "    <MId>4</MId>\n  </List>\n"))})},
        {"ExportWithoutModels", 1073,
         [](TObjects& o) {
             auto c = std::make_unique<THxCommandExport>();
             c->ExportParams = &o.exportMessagesOnly;
             return c;
         },
         Fields({RootXml(QStringLiteral("  <DefaultMessages>1</DefaultMessages>\n  <Models>0</Models>\n"))})},
        {"PrepareImport", 1045,
         [](TObjects& o) {
             auto c = std::make_unique<THxCommandPrepareImport>();
             c->Data = &o.importFile;
             return c;
         },
         Fields({RootXml(kImportData)})},
        {"Import", 1074,
         [](TObjects& o) {
             auto c = std::make_unique<THxCommandImport>();
             c->Data = &o.importFile;
             // Import needs this list as well as the data; without it the command throws, as the
             // ImportWithoutModels case shows. In the document the list comes before the data.
             c->ToUpdate = &o.toUpdate;
             return c;
         },
         Fields({RootXml(QStringLiteral("  <ToUpdate>\n    <MId>12</MId>\n    <MId>9000000000</MId>\n  </ToUpdate>\n")
                         + kImportData)})},
        {"GetCompartmentSQL", 1048,
         [](TObjects& o) {
             auto c = std::make_unique<THxCommandGetCompartmentSQL>();
             c->ModelId = 55;
             c->Compartment = &o.compartment;
             return c;
         },
         Fields({RootXml(QStringLiteral("  <MId>55</MId>\n  <MO>M1</MO>\n  <PB/>\n  <TR>T\"3</TR>\n"))})},
        {"ViewTableData", 1049,
         [](TObjects&) {
             auto c = std::make_unique<THxCommandViewTableData>();
             c->MaxRows = 100;
             // The name holds a letter outside ASCII, which must reach the server unchanged in a
             // plain field.
             c->TableName = QStringLiteral("Clients é");
             return c;
         },
         Fields({QStringLiteral("100"), QStringLiteral("Clients é")})},
        {"CloseQst", 1082,
         [](TObjects&) {
             auto c = std::make_unique<THxCommandCloseQst>(36);
             c->PastAndFuture = 1;
             return c;
         },
         Fields({QStringLiteral("36"), QStringLiteral("1")})},
        {"UnlockUser", 1106, WithId<THxCommandUnlockUser>(37), Fields({QStringLiteral("37")})},
        {"ListGroup", 1066, Plain<THxCommandListGroup>(), Fields(kZeroZero)},
        {"ListAction", 1024, Plain<THxCommandListAction>(), Fields(kZeroZero)},
        {"ListActionExecStatus", 1029, Plain<THxCommandListActionExecStatus>(), Fields(kZeroZero)},
        {"ListCampagne", 1039, Plain<THxCommandListCampagne>(), Fields(kZeroZero)},
        {"ListReponse", 1040,
         [](TObjects&) {
             auto c = std::make_unique<THxCommandListReponse>();
             c->ModelId = 12;
             c->DateArrete = EncodeDate(2024, 12, 31);
             c->Refused = 1;
             return c;
         },
         Fields({QStringLiteral("12"), kCampaignDate, QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0")})},
        {"ListPollingWithNegativeCount", 1077,
         [](TObjects&) {
             auto c = std::make_unique<THxCommandListPolling>();
             // The count is raised to zero before sending, so the fields equal those of an unset
             // count. NegativeCountsAreSetToZeroFirst checks the member itself.
             c->Count = -5;
             return c;
         },
         Fields(kZeroZero)},
        {"ListSessionHisto", 1080,
         [](TObjects&) {
             auto c = std::make_unique<THxCommandListSessionHisto>();
             c->Count = 25;
             return c;
         },
         Fields({QStringLiteral("0"), QStringLiteral("25")})},
        {"ViewUserRights", 1061, WithId<THxCommandViewUserRights>(3), Fields({QStringLiteral("3")})},
        {"ViewAction", 1037, WithId<THxCommandViewAction>(4), Fields({QStringLiteral("4")})},
        {"DeleteCampaign", 1069,
         [](TObjects& o) {
             auto c = std::make_unique<THxCommandDeleteCampaign>();
             c->Campaign = &o.campaign;
             c->DeleteHistory = true;
             return c;
         },
         Fields({QStringLiteral("12"), kCampaignDate, QStringLiteral("1")})},
        {"EditUserRights", 1065,
         [](TObjects& o) {
             auto c = std::make_unique<THxCommandEditUserRights>(3);
             c->Mapping = &o.mapping;
             return c;
         },
         [](TObjects& o) {
             // The expected document is built the way the command has to build it: the mapping
             // saves itself into a root element named UserRights. The mapping is empty, so the row
             // pins the root name and the id rather than any rights.
             const THxXmlDocumentPtr document = NewXmlDocument();
             o.mapping.SaveToXml(document->CreateDocumentElement(u"UserRights"));
             return QStringList{QStringLiteral("3"), SaveXmlDocument(*document)};
         }},
        {"EditGroups", 1067,
         [](TObjects& o) {
             auto c = std::make_unique<THxCommandEditGroups>();
             // One empty list serves as both. It must be given even when there is nothing to
             // change, since a command without lists throws, and both elements are then sent
             // empty.
             c->Deleted = &o.noGroups;
             c->Changed = &o.noGroups;
             return c;
         },
         Fields({RootXml(QStringLiteral("  <ToDelete/>\n  <ToAddOrUpdate/>\n"))})},
        {"EditAction", 1036,
         [](TObjects& o) {
             auto c = std::make_unique<THxCommandEditAction>(4);
             c->Action = &o.sql;
             return c;
         },
         Fields({QStringLiteral("4"), QStringLiteral("Nightly"), QStringLiteral("Cleans up"),
                 RootXml(kSqlAction + QStringLiteral("  <Additional SyncActId=\"77\"/>\n"))})},
        {"EditActionWithChangedMessages", 1036,
         [](TObjects& o) {
             // This action has no name and no description. They are still sent as empty fields, so
             // three TABs stand between the 8 and the document; leaving them out would shift the
             // document to the wrong place.
             auto c = std::make_unique<THxCommandEditAction>(8);
             c->Action = &o.withMessages;
             return c;
         },
         Fields({QStringLiteral("8"), QString(), QString(),
                 RootXml(QStringLiteral("  <Action CommandTimeout=\"600\">\n    <SQL>select 1</SQL>\n  </Action>\n"
                                        "  <Messages>\n    <Message Id=\"6\" Type=\"0\" Name=\"Reminder\">\n"
                                        "      <Subject/>\n      <BodyText/>\n      <CC/>\n      <BCC/>\n"
                                        "      <ReplyTo/>\n      <ToOverride/>\n"
                                        "      <Auto To=\"0\" CC=\"0\" BCC=\"0\"/>\n    </Message>\n  </Messages>\n"
                                        "  <Additional SyncActId=\"0\"/>\n"))})},
        {"InsertAction", 1033, AboutAction<THxCommandInsertAction>(),
         Fields({QStringLiteral("5"), QStringLiteral("Nightly"), QStringLiteral("Cleans up"), QStringLiteral("3"),
                 RootXml(kSqlAction)})},
        {"ReopenCampaign", 1071, AboutCampaign<THxCommandReopenCampaign>(), Fields({QStringLiteral("12"), kCampaignDate})},
        {"PrepareAction", 1034, AboutAction<THxCommandPrepareAction>(), Fields({QStringLiteral("4")})},
        {"ExecuteAction", 1026, AboutAction<THxCommandExecuteAction>(),
         Fields({QStringLiteral("4"), kXmlHead + QStringLiteral("<root/>\n")})},
        {"PreviewAction", 1058, AboutAction<THxCommandPreviewAction>(), Fields({QStringLiteral("9000000009")})},
        {"PreviewBlobAction", 1059,
         [](TObjects& o) {
             auto c = std::make_unique<THxCommandPreviewBlobAction>();
             c->Action = &o.sql;
             c->ItemId = 15;
             return c;
         },
         Fields({QStringLiteral("9000000009"), QStringLiteral("15")})},
        {"CommitAction", 1056, AboutAction<THxCommandCommitAction>(), Fields({QStringLiteral("9000000009")})},
        {"RollbackAction", 1057, AboutAction<THxCommandRollbackAction>(), Fields({QStringLiteral("9000000009")})},
        {"GetFirstAction", 1051,
         [](TObjects&) {
             auto c = std::make_unique<THxCommandGetFirstAction>(3);
             // The class is sent as a number. The 5 expected here is the same number that
             // InsertAction sends first for an action of this class.
             c->ActionClass = HxActionClassOf<THxActionExecSQL>();
             return c;
         },
         Fields({QStringLiteral("3"), QStringLiteral("5")})},
    };
}

// Takes each row through the whole path: make the command, execute it against the fake server,
// then rebuild the expected request and compare it with the text received. Comparing the full text
// also catches a field too many, a missing one or a changed order.
TEST_F(CatalogueTest, EveryCommandSendsItsCodeTokenAndParameters)
{
    for (const TRequestCase& c : RequestCases()) {
        SCOPED_TRACE(c.Name);
        // New objects for each row keep one command from affecting the next, for example through
        // the read position of the import file. Declared before the command, they are also
        // destroyed after it, so its pointers stay valid.
        TObjects objects;
        const std::unique_ptr<THxCommand> command = c.Make(objects);
        EXPECT_EQ(command->GetCode(), c.Code);
        // An empty payload is enough here, because only the request is under test. The commands in
        // the table must still accept it as a success.
        Run(*command, QStringLiteral("OK\t"));
        EXPECT_TRUE(command->Succeeded());
        const QStringList fields = c.Fields(objects);
        QString expected = QString::number(c.Code) + QStringLiteral("\ttok");
        for (const QString& field : fields) {
            // Plain fields are expected exactly as they stand. An empty one still adds its TAB.
            if (!field.startsWith(kXmlHead)) {
                expected += u'\t' + field;
                continue;
            }
            // The document's own line breaks travel as references too.
            EXPECT_EQ(XmlLintComplaint(field), QString());
            expected += u'\t' + EscapeXmlField(field);
        }
        // The check above covers the documents written in the table; this one covers the documents
        // as received, with their breaks as references.
        for (const QString& field : LastRequest().Fields) {
            if (field.startsWith(QLatin1String("<?xml")))
                EXPECT_EQ(XmlLintComplaint(field), QString());
        }
        EXPECT_EQ(LastRequest().Text, expected);
    }
}

// Each command here lacks an object or a value that it cannot do without. It must throw before
// anything reaches the server, rather than send a request with a gap in it.
TEST_F(CatalogueTest, RequiredObjectsStopTheRequestBeforeSending)
{
    std::vector<std::pair<const char*, std::function<std::unique_ptr<THxCommand>()>>> cases = {
        {"EditModel", [] { return std::make_unique<THxCommandEditModel>(1); }},
        {"EditUser", [] { return std::make_unique<THxCommandEditUser>(1); }},
        {"EditDefaultMessages", [] { return std::make_unique<THxCommandEditDefaultMessages>(); }},
        {"EditMessage", [] { return std::make_unique<THxCommandEditMessage>(1); }},
        {"InsertModel", [] { return std::make_unique<THxCommandInsertModel>(); }},
        {"InsertUser", [] { return std::make_unique<THxCommandInsertUser>(); }},
        {"InsertMessage", [] { return std::make_unique<THxCommandInsertMessage>(); }},
        {"Export", [] { return std::make_unique<THxCommandExport>(); }},
        {"PrepareImport", [] { return std::make_unique<THxCommandPrepareImport>(); }},
        {"ImportWithoutModels",
         [] {
             auto c = std::make_unique<THxCommandImport>();
             // Static because the command keeps only the address and is executed after this lambda
             // has returned. The data is valid, so the missing ToUpdate list is the one thing left
             // to object to.
             static QBuffer data;
             data.open(QIODevice::ReadOnly);
             c->Data = &data;
             return c;
         }},
        {"CompartmentSQLWithoutCompartment",
         [] {
             auto c = std::make_unique<THxCommandGetCompartmentSQL>();
             c->ModelId = 1;
             return c;
         }},
        {"CompartmentSQLForModelZero",
         [] {
             // Here the compartment is given and ModelId is left unset, the reverse of the case
             // before. Together they show that both are checked.
             auto c = std::make_unique<THxCommandGetCompartmentSQL>();
             static THxCompartment compartment;
             c->Compartment = &compartment;
             return c;
         }},
    };
    // Wraps a function that makes a concrete command into one that returns the base pointer, so
    // the rows below can stay on one line each.
    const auto bare = [](auto command) { return [command] { return std::unique_ptr<THxCommand>(command()); }; };
    cases.push_back({"EditUserRights", bare([] { return std::make_unique<THxCommandEditUserRights>(1); })});
    cases.push_back({"EditGroups", bare([] { return std::make_unique<THxCommandEditGroups>(); })});
    cases.push_back({"EditAction", bare([] { return std::make_unique<THxCommandEditAction>(1); })});
    cases.push_back({"InsertAction", bare([] { return std::make_unique<THxCommandInsertAction>(); })});
    cases.push_back({"DeleteCampaign", bare([] { return std::make_unique<THxCommandDeleteCampaign>(); })});
    cases.push_back({"ReopenCampaign", bare([] { return std::make_unique<THxCommandReopenCampaign>(); })});
    cases.push_back({"PrepareAction", bare([] { return std::make_unique<THxCommandPrepareAction>(); })});
    cases.push_back({"ExecuteAction", bare([] { return std::make_unique<THxCommandExecuteAction>(); })});
    cases.push_back({"PreviewBlobAction", bare([] { return std::make_unique<THxCommandPreviewBlobAction>(); })});
    cases.push_back({"GetFirstAction", bare([] { return std::make_unique<THxCommandGetFirstAction>(1); })});
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        const auto command = make();
        // Execute() is called directly and not through Run(), as no reply is needed for a request
        // that is never sent.
        EXPECT_THROW(command->Execute(&m_session, true), EAssertionFailed);
        EXPECT_EQ(command->Response, nullptr);
    }
    // Checked once after the loop: the count covers all the cases, so a single request from one of
    // them makes it fail.
    EXPECT_EQ(m_core.RequestCount(), 0);
}

// A TAB would split the request; line breaks travel as they stand, the
// transports framing each request by its length.
TEST_F(CatalogueTest, PlainFieldsWithATabAreRefusedBeforeSendingAndLineBreaksTravel)
{
    // The table name travels as a plain field, where a TAB cannot be told from a separator: "a",
    // TAB, "b" would arrive as two fields. Unlike a missing object, this is reported as
    // EHxRequestError.
    THxCommandViewTableData refused;
    refused.TableName = QStringLiteral("a\tb");
    EXPECT_THROW(refused.Execute(&m_session, true), EHxRequestError);
    EXPECT_EQ(m_core.RequestCount(), 0);
    for (const char* name : {"a\rb", "a\nb"}) {
        THxCommandViewTableData command;
        command.TableName = QString::fromLatin1(name);
        Run(command, QStringLiteral("OK\t"));
        // The list is searched for a whole field equal to the text, so a name that was split or
        // altered on the way would not be found.
        EXPECT_TRUE(LastRequest().Fields.contains(QString::fromLatin1(name))) << name;
    }
}

TEST_F(CatalogueTest, TabsAndBreaksInXmlTravelAsCharacterReferences)
{
    THxCommandValidate command(1);
    command.Comment = QStringLiteral("line 1\r\nline\t2");
    Run(command, QStringLiteral("OK\t"));
    const TFakeRequest request = LastRequest();
    // Code, token, id and document make four fields. The assertion stops the test before at(3)
    // could read past the end, which would happen if the TAB in the comment had split the request
    // or a field were missing.
    ASSERT_EQ(request.Fields.size(), 4);
    const QString xml = request.Fields.at(3);
    EXPECT_EQ(XmlLintComplaint(xml), QString());
    // CR becomes &#13;, LF becomes &#10; and TAB becomes &#9;. The CR needs this for a second
    // reason: an XML parser turns a literal CR LF into a single LF, and the comment would come
    // back changed.
    EXPECT_TRUE(xml.contains(QStringLiteral("line 1&#13;&#10;line&#9;2"))) << xml.toStdString();
    // Reading the document back must give the original comment, with CR, LF and TAB in place.
    EXPECT_EQ(ChildText(LoadXmlDocument(xml)->DocumentElement(), u"Comment"), command.Comment);
}

TEST_F(CatalogueTest, ImportFileBeyondTheRequestCapIsRefusedBeforeSending)
{
    QBuffer file;
    file.setData(QByteArray(3000, 'x')); // 4000 characters of Base64
    file.open(QIODevice::ReadOnly);
    THxCommandPrepareImport command;
    command.Data = &file;
    // One less than the 4000 characters of Base64, so the data alone is already too large.
    command.MaxRequestBytes = 3999;
    EXPECT_THROW(command.Execute(&m_session, true), EHxRequestError);
    // Base64 that fits, but not with the document around it.
    command.MaxRequestBytes = 4000;
    EXPECT_THROW(command.Execute(&m_session, true), EHxRequestError);
    EXPECT_EQ(m_core.RequestCount(), 0);
    // Leaves 1000 for the XML around the data and the other fields. The same command and file are
    // used again after two refusals, so a refused attempt must not spoil the next one.
    command.MaxRequestBytes = 5000;
    Run(command, QStringLiteral("OK\t"));
    EXPECT_TRUE(command.Succeeded());
    // 268435456 bytes. The cap is pinned here so that it cannot change unnoticed.
    EXPECT_EQ(THxCommandImportBase::DefaultMaxRequestBytes, 256 * 1024 * 1024);
}

TEST_F(CatalogueTest, UnsetFlagsAreSentAsZero)
{
    // The flag is left unset on purpose: it must travel as "0" and not be left out or sent empty,
    // which the comparison of the full text would show.
    THxCommandViewModelNoRights noData(4);
    Run(noData, QStringLiteral("OK\t"));
    EXPECT_EQ(LastRequest().Text, QStringLiteral("1097\ttok\t4\t0"));
    THxCommandCloseQst close(4);
    Run(close, QStringLiteral("OK\t"));
    EXPECT_EQ(LastRequest().Text, QStringLiteral("1082\ttok\t4\t0"));
}

} // namespace

namespace {

TEST_F(CatalogueTest, NegativeCountsAreSetToZeroFirst)
{
    THxCommandListPolling pollings;
    pollings.Count = -5;
    Run(pollings, QStringLiteral("OK\t"));
    // The command corrects its own member, so a caller that reads Count after Execute() sees 0 and
    // no longer the -5.
    EXPECT_EQ(pollings.Count, 0);
    // mid(2) skips the code and the token, which leaves the two numbers of the list.
    EXPECT_EQ(LastRequest().Fields.mid(2), QStringList({QStringLiteral("0"), QStringLiteral("0")}));
    THxCommandListSessionHisto sessions;
    sessions.Count = -1;
    Run(sessions, QStringLiteral("OK\t"));
    EXPECT_EQ(sessions.Count, 0);
}

// The description of an action is a plain field, outside the XML, so it follows the rule for plain
// fields: a TAB is refused, while a line break travels as it stands.
TEST_F(CatalogueTest, ActionDescriptionsWithBreaksAreSentAndWithATabRefused)
{
    THxActionExecSQL action(1);
    action.SetMetadata(nullptr);
    action.Description = QStringLiteral("two\tcolumns");
    THxCommandInsertAction insert;
    insert.Action = &action;
    EXPECT_THROW(insert.Execute(&m_session, true), EHxRequestError);
    EXPECT_EQ(m_core.RequestCount(), 0);
    // The command points to the action and holds no copy of it, so it picks up the new text and
    // can be executed again after the refusal.
    action.Description = QStringLiteral("two\nlines");
    Run(insert, QStringLiteral("OK\t"));
    EXPECT_TRUE(LastRequest().Fields.contains(QStringLiteral("two\nlines")));
}

} // namespace
