/*
 * Plays the server's side of the action commands: stored actions, their runs, previews and
 * history. Install ties command codes to the handlers; a handler opens a TFakeCall, checks the
 * request and returns a reply or the call's error. Execute passes a checked request to StartRun,
 * which plans the outcome, stores a run with a timeline of states and lets ApplyRun change the
 * campaign when the plan ends well. Status then steps through that timeline, while a preview stays
 * pending until Settle commits it or rolls it back. Actions and runs live in the tables of
 * TFakeHxState; campaigns are reached through TFakeHxCampaigns.
 */
#include "fakeserver/FakeHxActions.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <map>

namespace {

const QString kActions = QStringLiteral("actions");
const QString kRuns = QStringLiteral("runs");
const QString kModels = QStringLiteral("models");

enum : int {
    RightListActions = 0,
    RightHistory = 2,
    RightViewAction = 22,
    RightRunLaunch = 40, // the run rights follow the type: 40 + type
    RightDeleteHistory = 72,
};

// These numbers are stored in actions and runs, choose the entries of ShapeOf and ExecuteShape,
// and are added to RightRunLaunch: a reminder, type 3, needs right 43. Changing one changes stored
// data, the commands and the rights together.
enum : int { TypeLaunch = 0, TypeIntegration = 1, TypeReport = 2, TypeReminder = 3, TypeClosing = 4, TypeSql = 5, TypeRestitution = 6 };

// Error codes of failed runs, as the status command reports them.
enum : int { RunErrorNoRecipient = 5001, RunErrorSql = 5002, RunErrorCampaign = 5003 };

// Tells which types work on a chosen set of entities. WritePrepareReply offers the model's
// entities for them, and ExecuteShape asks for a Kernel child from the same three types.
bool HasKernel(int type)
{
    return type == TypeLaunch || type == TypeReport || type == TypeRestitution;
}

// The message type a run of each action type sends.
int MessageTypeOf(int type)
{
    // Type 6 serves reports and restitutions. Integration and SQL would fall there too, but
    // ExecuteShape gives them no Message child, so StartRun has no message of theirs to test.
    switch (type) {
    case TypeLaunch: return 0;
    case TypeReminder: return 5;
    case TypeClosing: return 4;
    default: return 6;
    }
}

// The children of the "Action" element of each type and of its parts: the
// element's path below "Action" (empty for "Action" itself), then its
// children in FakeCheckChildren's notation.
using TShape = std::vector<std::pair<QString, QStringList>>;

// The shapes are built once, on the first call, and shared by later calls. The type must be 0 to
// 6, because at() throws std::out_of_range for another number.
const TShape& ShapeOf(int type)
{
    static const QStringList kernel = {QStringLiteral("AuthEMailRedirecting"), QStringLiteral("AddressBook"),
                                       QStringLiteral("AffectationRuleTable")};
    static const TShape kernelParts = {
        {QStringLiteral("AddressBook"), {QStringLiteral("TableName"), QStringLiteral("AxeEMail")}},
        {QStringLiteral("AffectationRuleTable"),
         {QStringLiteral("TableName"), QStringLiteral("AxeLinkAddrBook"), QStringLiteral("DiffusionAxis*")}},
    };
    // Puts the three kernel children before a type's own and adds the shapes of the kernel's
    // parts. For a report this makes five entries: Action itself with AuthEMailRedirecting,
    // AddressBook, AffectationRuleTable, Params and Tables, then one each for AddressBook,
    // AffectationRuleTable, Params and Tables.
    const auto withKernel = [](QStringList own, TShape parts) {
        TShape shape = {{QString(), kernel + own}};
        shape.insert(shape.end(), kernelParts.begin(), kernelParts.end());
        shape.insert(shape.end(), parts.begin(), parts.end());
        return shape;
    };
    static const std::map<int, TShape> shapes = {
        {TypeLaunch,
         withKernel({QStringLiteral("TaggedQstName"), QStringLiteral("PublicationFlags"), QStringLiteral("PersoErrorAsErrors"),
                     QStringLiteral("AuthentMode"), QStringLiteral("AddValidationAxes"), QStringLiteral("AddVisualizationAxes"),
                     QStringLiteral("Compartments"), QStringLiteral("?DateArrete")},
                    {{QStringLiteral("AddValidationAxes"), {QStringLiteral("Axis*")}},
                     {QStringLiteral("AddVisualizationAxes"), {QStringLiteral("Axis*")}},
                     {QStringLiteral("Compartments"), {QStringLiteral("Compartment*")}}})},
        {TypeIntegration,
         {{QString(), {QStringLiteral("ExportParams"), QStringLiteral("PjParams"), QStringLiteral("Compartments"), QStringLiteral("?DateArrete")}},
          {QStringLiteral("ExportParams"),
           {QStringLiteral("Mode"), QStringLiteral("ValidationStatus"), QStringLiteral("UseValidationAxes"),
            QStringLiteral("ExportQstSentWithoutAnswer"), QStringLiteral("?Axes"), QStringLiteral("OmbrelColumns")}},
          {QStringLiteral("PjParams"),
           {QStringLiteral("RootPath"), QStringLiteral("PurgePath"), QStringLiteral("AddDateArreteToPath"), QStringLiteral("AddActionNameToPath")}},
          {QStringLiteral("Compartments"), {QStringLiteral("Compartment*")}}}},
        {TypeReport,
         withKernel({QStringLiteral("Params"), QStringLiteral("Tables")},
                    {{QStringLiteral("Params"),
                      {QStringLiteral("FullGeneratedFilesPath"), QStringLiteral("DoSendMails"), QStringLiteral("DoWriteFiles"),
                       QStringLiteral("DoZipFiles"), QStringLiteral("DoZipCopiedFiles"), QStringLiteral("Format")}},
                     {QStringLiteral("Tables"), {QStringLiteral("Table*")}}})},
        {TypeReminder, {{QString(), {QStringLiteral("Params")}},
                        {QStringLiteral("Params"), {QStringLiteral("AttachQst"), QStringLiteral("AttachHisto"), QStringLiteral("AttachPDF")}}}},
        {TypeClosing, {{QString(), {QStringLiteral("Params")}},
                       {QStringLiteral("Params"),
                        {QStringLiteral("DoSendMessage"), QStringLiteral("AttachQst"), QStringLiteral("AttachPDF"), QStringLiteral("AttachHisto")}}}},
        {TypeSql, {{QString(), {QStringLiteral("SQL")}}}},
        {TypeRestitution,
         withKernel({QStringLiteral("TaggedQstName"), QStringLiteral("PublicationFlags"), QStringLiteral("PersoErrorAsErrors"),
                     QStringLiteral("Compartments"), QStringLiteral("?DateArrete"), QStringLiteral("Params")},
                    {{QStringLiteral("Compartments"), {QStringLiteral("Compartment*")}},
                     {QStringLiteral("Params"),
                      {QStringLiteral("DoSendMails"), QStringLiteral("DoWriteFiles"), QStringLiteral("DoZipFiles"), QStringLiteral("DoZipCopiedFiles")}}})},
    };
    return shapes.at(type);
}

// The children that hold "0" or "1", wherever they stand in an "Action".
const QStringList& FlagNames()
{
    // One list serves the elements of all types, so a flag added to a shape above must be added
    // here as well, or ActionOk will not hold it to 0 or 1. Children such as Mode, Format and
    // PublicationFlags are not listed, so their values are not looked at.
    static const QStringList names = {
        QStringLiteral("AuthEMailRedirecting"), QStringLiteral("PersoErrorAsErrors"), QStringLiteral("UseValidationAxes"),
        QStringLiteral("ExportQstSentWithoutAnswer"), QStringLiteral("PurgePath"), QStringLiteral("AddDateArreteToPath"),
        QStringLiteral("AddActionNameToPath"), QStringLiteral("DoSendMails"), QStringLiteral("DoWriteFiles"),
        QStringLiteral("DoZipFiles"), QStringLiteral("DoZipCopiedFiles"), QStringLiteral("AttachQst"),
        QStringLiteral("AttachHisto"), QStringLiteral("AttachPDF"), QStringLiteral("DoSendMessage"),
    };
    return names;
}

// Allows 1 to 18 digits and no sign, so an empty or missing value fails and a number that passes
// fits in a qint64: the largest, 999999999999999999, is below the limit of about 9.2 * 10^18.
bool IsDecimal(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    return digits.match(text).hasMatch();
}

// A message in its full form, of the type the run sends.
bool MessageOk(const TFakeXmlNode& m, int type, QString& why)
{
    // This check comes first because the loop below uses the Auto child without testing its
    // pointer.
    if (!FakeCheckChildren(m, {QStringLiteral("Subject"), QStringLiteral("BodyText"), QStringLiteral("CC"), QStringLiteral("BCC"),
                               QStringLiteral("ReplyTo"), QStringLiteral("ToOverride"), QStringLiteral("Auto")},
                           why))
        return false;
    // Id 0 passes, and StartRun takes it as a message that is not stored. The type is compared as
    // text, so 05 does not pass for 5.
    if (!IsDecimal(m.Attribute(QStringLiteral("Id")).value_or(QString())) || !m.Attribute(QStringLiteral("Name"))
        || m.Attribute(QStringLiteral("Type")).value_or(QString()) != QString::number(type)) {
        why = QStringLiteral("<Message>: Id, Name and Type %1 are due").arg(type);
        return false;
    }
    // The modes run from 0 to 3. All three attributes are due, as a missing one reads as an empty
    // string, which the pattern refuses.
    static const QRegularExpression mode(QStringLiteral("^[0-3]$"));
    const TFakeXmlNode* autos = m.Child(QStringLiteral("Auto"));
    for (const char* a : {"To", "CC", "BCC"})
        if (!mode.match(autos->Attribute(QString::fromLatin1(a)).value_or(QString())).hasMatch()) {
            why = QStringLiteral("<Auto>: %1 is not a recipient mode").arg(QString::fromLatin1(a));
            return false;
        }
    return true;
}

// A set of axis values: every child a "V" with its C, T and U attributes.
bool SetOk(const TFakeXmlNode& vs, QString& why)
{
    // An empty set passes, since there is no child to refuse. A caller that needs the entity finds
    // out through ValueOf, which then gives an empty string.
    for (const TFakeXmlNode& v : vs.Children)
        if (v.Name != QLatin1String("V") || !v.Attribute(QStringLiteral("C")) || !v.Attribute(QStringLiteral("T"))
            || !IsDecimal(v.Attribute(QStringLiteral("U")).value_or(QString()))) {
            why = QStringLiteral("<VS>: <%1> is not a value with C, T and U").arg(v.Name);
            return false;
        }
    return true;
}

// Gives the text of the first value whose C equals the code, or an empty string when there is
// none, so a caller cannot tell a missing value from an empty one. The match is case-sensitive,
// which is why StartRun asks for EMail and EMAIL separately.
QString ValueOf(const TFakeXmlNode& vs, const QString& code)
{
    for (const TFakeXmlNode& v : vs.Children)
        if (v.Attribute(QStringLiteral("C")).value_or(QString()) == code)
            return v.Text;
    return QString();
}

QString Bit(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// Columns and values are matched by position, so AxisValues must return a value for each entry of
// AxisColumns, in the same order. The C, T and U attributes are those SetOk asks for, so a client
// can send a set back as it got it.
void WriteSet(QXmlStreamWriter& w, const QJsonObject& entity)
{
    const auto& columns = TFakeHxCampaigns::AxisColumns();
    const QStringList values = TFakeHxCampaigns::AxisValues(entity);
    for (size_t i = 0; i < columns.size(); ++i) {
        w.writeStartElement(QStringLiteral("V"));
        w.writeAttribute(QStringLiteral("C"), columns[i].first);
        w.writeAttribute(QStringLiteral("T"), QStringLiteral("System.String"));
        w.writeAttribute(QStringLiteral("U"), QString::number(columns[i].second));
        w.writeCharacters(values.at(static_cast<qsizetype>(i)));
        w.writeEndElement();
    }
}

// The root compartment with the axis columns, from which the client offers
// the variables of the messages.
void WriteRootCompartment(QXmlStreamWriter& w)
{
    w.writeStartElement(QStringLiteral("Compartments"));
    w.writeStartElement(QStringLiteral("Compartment"));
    w.writeAttribute(QStringLiteral("idx"), QStringLiteral("0"));
    w.writeStartElement(QStringLiteral("Axes"));
    for (const auto& column : TFakeHxCampaigns::AxisColumns()) {
        w.writeEmptyElement(QStringLiteral("Axis"));
        w.writeAttribute(QStringLiteral("Name"), column.first);
    }
    w.writeEndElement();
    w.writeTextElement(QStringLiteral("TableName"), QString());
    w.writeEndElement();
    w.writeEndElement();
}

void WriteKernelCols(QXmlStreamWriter& w)
{
    w.writeStartElement(QStringLiteral("KernelCols"));
    for (const auto& column : TFakeHxCampaigns::AxisColumns())
        w.writeTextElement(QStringLiteral("Col"), column.first);
    w.writeEndElement();
}

// The form of a launch or restitution is offered this date for the current day: 10 February 2024
// gives 29 February 2024. An invalid day gives an invalid date.
QDate EndOfMonth(const QDate& day)
{
    return QDate(day.year(), day.month(), day.daysInMonth());
}

// What a run will do, worked out from the request before the run exists.
struct TRunPlan {
    QDate Date;
    bool Diag = false;
    bool Preview = false;
    QStringList Entities;
    // The last state of the run's timeline: 2 done, 3 failed, 4 preview waiting, 5 diagnostic. It
    // starts at 2, so a plan that nothing changes is carried out.
    int Final = 2;
    int ErrorCode = 0;
    QString ErrorText;
    bool Warning = false;
    QStringList Log;

    // Marks the run as failed without refusing the request: the run is still stored, and its code
    // and text reach the client through Status. A malformed request goes through call.Check
    // instead and leaves no run behind.
    void Error(int code, const QString& text)
    {
        Final = 3;
        ErrorCode = code;
        ErrorText = text;
        Log << QStringLiteral("Error %1: %2").arg(code).arg(text);
    }
};

// The children of the execute parameter's "root" for each action type.
QStringList ExecuteShape(int type)
{
    // The tail is common to the types with a kernel. A report sends no date, so StartRun leaves
    // plan.Date invalid for it. The SQL type falls to the default, a root for which no children
    // are named.
    const QStringList tail = {QStringLiteral("?GlobalRedirAddr"), QStringLiteral("Preview"), QStringLiteral("Message"), QStringLiteral("Kernel")};
    switch (type) {
    case TypeLaunch:
    case TypeRestitution:
        return QStringList{QStringLiteral("DateArrete"), QStringLiteral("DoSign"), QStringLiteral("DoCryptAnswer"), QStringLiteral("DiagMode")} + tail;
    case TypeReport:
        return QStringList{QStringLiteral("DiagMode")} + tail;
    case TypeIntegration:
        return {QStringLiteral("DateArrete"), QStringLiteral("DiagMode")};
    case TypeReminder:
        return {QStringLiteral("DateArrete"), QStringLiteral("AutoSelect"), QStringLiteral("?AutoSelectNoAnswers"),
                QStringLiteral("?AutoSelectPending"), QStringLiteral("?AutoSelectInvalidated"), QStringLiteral("?IdList"),
                QStringLiteral("?List"), QStringLiteral("Params"), QStringLiteral("Message")};
    case TypeClosing:
        return {QStringLiteral("DateArrete"), QStringLiteral("Message"), QStringLiteral("Params")};
    default:
        return {};
    }
}

} // namespace

TFakeHxActions::TFakeHxActions(TFakeHxState& state, TFakeHxCampaigns& campaigns, const TFakeCampaignHooks& hooks)
    : m_state(state), m_campaigns(campaigns), m_hooks(hooks)
{
    // Runs are numbered from 900001; this has to be set before StartRun stores the first one.
    m_state.SetFirstId(kRuns, 900001);
}

// The lambdas keep this object's address, so it must live as long as the handlers can be called.
// Two methods serve two commands each and are told apart by the flag: Settle commits for 1056 and
// rolls back for 1057, and DeleteHistory expects a session token for 1075 and none for 11.
void TFakeHxActions::Install(const std::function<void(qint32, TFakeHxCore::THandler)>& add)
{
    add(1024, [this](const TFakeRequest& r) { return List(r); });
    add(1037, [this](const TFakeRequest& r) { return View(r); });
    add(1033, [this](const TFakeRequest& r) { return Insert(r); });
    add(1036, [this](const TFakeRequest& r) { return Edit(r); });
    add(1038, [this](const TFakeRequest& r) { return Delete(r); });
    add(1089, [this](const TFakeRequest& r) { return Copy(r); });
    add(1104, [this](const TFakeRequest& r) { return RestitutionFromLaunch(r); });
    add(1051, [this](const TFakeRequest& r) { return FirstAction(r); });
    add(1034, [this](const TFakeRequest& r) { return Prepare(r); });
    add(1026, [this](const TFakeRequest& r) { return Execute(r); });
    add(1053, [this](const TFakeRequest& r) { return Status(r); });
    add(1029, [this](const TFakeRequest& r) { return ExecItems(r); });
    add(1052, [this](const TFakeRequest& r) { return RunLog(r); });
    add(1058, [this](const TFakeRequest& r) { return Preview(r); });
    add(1059, [this](const TFakeRequest& r) { return PreviewBlob(r); });
    add(1056, [this](const TFakeRequest& r) { return Settle(r, true); });
    add(1057, [this](const TFakeRequest& r) { return Settle(r, false); });
    add(1075, [this](const TFakeRequest& r) { return DeleteHistory(r, true); });
    add(11, [this](const TFakeRequest& r) { return DeleteHistory(r, false); });
}

// The texts must fit ShapeOf for the same type, because a client that views such an action and
// saves it sends the XML back through ActionOk. EnsureModelActions uses the reminder and closing
// texts; another type gets an SQL action with an empty statement, which StartRun would end as an
// error.
QString TFakeHxActions::DefaultActionXml(int type)
{
    switch (type) {
    case TypeReminder:
        return QStringLiteral("<Action CommandTimeout=\"600\"><Params><AttachQst>0</AttachQst><AttachHisto>0</AttachHisto>"
                              "<AttachPDF>0</AttachPDF></Params></Action>");
    case TypeClosing:
        return QStringLiteral("<Action CommandTimeout=\"600\"><Params><DoSendMessage>1</DoSendMessage><AttachQst>0</AttachQst>"
                              "<AttachPDF>0</AttachPDF><AttachHisto>0</AttachHisto></Params></Action>");
    default:
        return QStringLiteral("<Action CommandTimeout=\"600\"><SQL></SQL></Action>");
    }
}

// Checks the timeout, then walks the type's shape entry by entry. A part that is absent is skipped
// here, because the check of Action itself, the first entry, has already judged whether it was
// due. On failure, why holds the reason for the caller's error text.
bool TFakeHxActions::ActionOk(int type, const TFakeXmlNode& action, QString& why)
{
    if (!IsDecimal(action.Attribute(QStringLiteral("CommandTimeout")).value_or(QString()))) {
        why = QStringLiteral("<Action>: CommandTimeout is not a number");
        return false;
    }
    for (const auto& [path, children] : ShapeOf(type)) {
        const TFakeXmlNode* node = path.isEmpty() ? &action : action.Child(path);
        if (node && !FakeCheckChildren(*node, children, why))
            return false;
        if (node && !FakeFlagsOk(*node, FlagNames(), why))
            return false;
    }
    return true;
}

// Gives a model one reminder and one closing action where it has none. Insert refuses these types,
// so List and FirstAction call this before they read the table. A second call finds the actions
// and adds nothing. Store changes the actions table, not the models table that the outer loop
// walks.
void TFakeHxActions::EnsureModelActions()
{
    for (const auto& [modelId, model] : m_state.Table(kModels)) {
        for (int type : {TypeReminder, TypeClosing}) {
            const auto found = m_state.Select(kActions, [&](const QJsonObject& a) {
                return FakeId(a, QStringLiteral("ModelId")) == modelId && FakeInt(a, QStringLiteral("Type")) == type;
            });
            if (!found.empty())
                continue;
            QJsonObject a;
            a[QStringLiteral("Type")] = type;
            a[QStringLiteral("Name")] = UniqueName(modelId, type == TypeReminder ? QStringLiteral("Relance") : QStringLiteral("Fermeture"));
            a[QStringLiteral("ModelId")] = QString::number(modelId);
            a[QStringLiteral("Xml")] = DefaultActionXml(type);
            Store(a, QStringLiteral("hxserver"));
        }
    }
}

// Tries the base name, then numbers from 2: with Relance and Relance (2) taken it returns Relance
// (3). Names are compared within one model and without regard to case, the same rule NameFree
// applies to names the user types.
QString TFakeHxActions::UniqueName(qint64 modelId, const QString& base) const
{
    QString name = base;
    for (int n = 2;; ++n) {
        const auto same = m_state.Select(kActions, [&](const QJsonObject& a) {
            return FakeId(a, QStringLiteral("ModelId")) == modelId
                && FakeStr(a, QStringLiteral("Name")).compare(name, Qt::CaseInsensitive) == 0;
        });
        if (same.empty())
            return name;
        name = QStringLiteral("%1 (%2)").arg(base).arg(n);
    }
}

// A missing CreateTimeStamp marks an action as new, so callers that make one leave the field out,
// while Edit, which starts from the stored object, keeps its creation data. The action is taken by
// value, so the stamps do not reach the caller's copy. The id returned is the one the table holds
// it under.
qint64 TFakeHxActions::Store(QJsonObject action, const QString& login)
{
    const QString now = FakeNow();
    if (!action.contains(QStringLiteral("CreateTimeStamp"))) {
        action[QStringLiteral("CreateTimeStamp")] = now;
        action[QStringLiteral("CreateLogin")] = login;
    }
    action[QStringLiteral("UpdateTimeStamp")] = now;
    action[QStringLiteral("UpdateLogin")] = login;
    const qint64 id = m_state.Put(kActions, action);
    m_state.Touch(TFakeHxState::PageActions);
    return id;
}

// The last argument is the id of the action being edited, so that saving it under its own name is
// not a clash; Insert, which has no id yet, passes 0. Two models may use the same name.
bool TFakeHxActions::NameFree(TFakeCall& call, qint64 modelId, const QString& name, qint64 except)
{
    if (!call.Check(!name.trimmed().isEmpty(), FakeHxErr::BadParameters, QStringLiteral("an action needs a name")))
        return false;
    const auto same = m_state.Select(kActions, [&](const QJsonObject& a) {
        return FakeId(a, QStringLiteral("Id")) != except && FakeId(a, QStringLiteral("ModelId")) == modelId
            && FakeStr(a, QStringLiteral("Name")).compare(name, Qt::CaseInsensitive) == 0;
    });
    return call.Check(same.empty(), FakeHxErr::NameTaken, QStringLiteral("the model has an action named \"%1\"").arg(name));
}

// Returns a pointer into the actions table, or null with the error kept in call, so a handler
// answers null with call.Error(). The right is left to the handler: View and the editing commands
// need a fixed one, while Prepare and Execute must know the action's type first.
QJsonObject* TFakeHxActions::ActionOf(TFakeCall& call, int fields, qint64& id)
{
    if (!call.Session(fields) || !call.Id(2, id))
        return nullptr;
    QJsonObject* action = m_state.Find(kActions, id);
    call.Check(action != nullptr, FakeHxErr::UnknownObject, QStringLiteral("no action %1").arg(id));
    return action;
}

// Unlike ActionOf, this checks the right before the lookup, because the right does not depend on
// the run. A user without it gets the same error for known and unknown ids.
QJsonObject* TFakeHxActions::RunOf(TFakeCall& call, int fields, int right, qint64& id)
{
    if (!call.Session(fields) || !call.Right(right) || !call.Id(2, id))
        return nullptr;
    QJsonObject* run = m_state.Find(kRuns, id);
    call.Check(run != nullptr, FakeHxErr::UnknownObject, QStringLiteral("no run %1").arg(id));
    return run;
}

// The names in children must include Action, as the code uses that child without testing the
// pointer once call.Xml has accepted the root. The result is empty when a check failed, and the
// handler then returns call.Error().
std::optional<TFakeXmlNode> TFakeHxActions::ActionParameter(TFakeCall& call, int field, int type, const QStringList& children)
{
    std::optional<TFakeXmlNode> root = call.Xml(field, QStringLiteral("root"), children);
    if (!root)
        return std::nullopt;
    QString why;
    if (!call.Check(ActionOk(type, *root->Child(QStringLiteral("Action")), why), FakeHxErr::BadParameters, why))
        return std::nullopt;
    if (const TFakeXmlNode* messages = root->Child(QStringLiteral("Messages"))) {
        for (const TFakeXmlNode& m : messages->Children) {
            // The message is tested against its own Type read as a number, which makes sure that
            // the text is a plain number: abc reads as 0 and then differs from "0", and 05 reads
            // as 5 and differs from "5".
            const int messageType = m.Attribute(QStringLiteral("Type")).value_or(QString()).toInt();
            if (!call.Check(m.Name == QLatin1String("Message") && MessageOk(m, messageType, why), FakeHxErr::BadParameters,
                            why.isEmpty() ? QStringLiteral("<Messages>: <%1>").arg(m.Name) : why))
                return std::nullopt;
        }
    }
    return root;
}

QString TFakeHxActions::List(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    int a = 0, b = 0;
    if (!call.Session(4) || !call.Right(RightListActions) || !call.Count(2, a) || !call.Count(3, b))
        return call.Error();
    // Done before the loop so that a model added since the last request also lists its reminder
    // and closing actions.
    EnsureModelActions();
    TFakeXmlReply x;
    x.W().writeStartElement(QStringLiteral("Actions"));
    int count = 0;
    for (const auto& [id, action] : m_state.Table(kActions)) {
        const QJsonObject* model = m_state.Find(kModels, FakeId(action, QStringLiteral("ModelId")));
        // An action whose model is gone is left out, and the count in the reply is that of the
        // elements written, not of the table's rows: 5 actions of which 1 has lost its model give
        // 4.
        if (!model)
            continue;
        ++count;
        x.W().writeStartElement(QStringLiteral("Action"));
        x.Element(QStringLiteral("AId"), id);
        x.Element(QStringLiteral("Type"), FakeInt(action, QStringLiteral("Type")));
        for (const char* name : {"Name", "Description"})
            x.Element(QString::fromLatin1(name), FakeStr(action, QString::fromLatin1(name)));
        x.Element(QStringLiteral("BlobName"), FakeStr(*model, QStringLiteral("BlobName")));
        x.Element(QStringLiteral("ModelName"), FakeStr(*model, QStringLiteral("Name")));
        x.Element(QStringLiteral("Project"), FakeStr(*model, QStringLiteral("Project")));
        x.Element(QStringLiteral("MId"), FakeId(action, QStringLiteral("ModelId")));
        for (const char* name : {"CreateTimeStamp", "CreateLogin", "UpdateTimeStamp", "UpdateLogin"})
            x.Element(QString::fromLatin1(name), FakeStr(action, QString::fromLatin1(name)));
        x.W().writeEndElement();
    }
    return FakeOk(QString::number(count) + u'\t' + x.Text());
}

QString TFakeHxActions::View(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    qint64 id = 0;
    const QJsonObject* action = ActionOf(call, 3, id);
    if (!action || !call.Right(RightViewAction))
        return call.Error();
    TFakeXmlReply x;
    QXmlStreamWriter& w = x.W();
    w.writeStartElement(QStringLiteral("root"));
    const qint64 modelId = FakeId(*action, QStringLiteral("ModelId"));
    // Without a hook, an empty MetaData element stands in for the model's metadata.
    if (m_hooks.WriteMetadata)
        m_hooks.WriteMetadata(w, modelId);
    else
        w.writeEmptyElement(QStringLiteral("MetaData"));
    // Attributes written after writeEmptyElement still belong to that element. Edit demands
    // SyncActId back as a number, so it is sent for new actions too, which have none stored.
    w.writeEmptyElement(QStringLiteral("Additional"));
    w.writeAttribute(QStringLiteral("SyncActId"), QString::number(FakeId(*action, QStringLiteral("SyncActId"))));
    QString why;
    if (const auto node = FakeParseXml(FakeStr(*action, QStringLiteral("Xml")), why))
        FakeWriteNode(w, *node);
    return FakeOk(QString::number(id) + u'\t' + x.Text());
}

QString TFakeHxActions::Insert(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    qint64 modelId = 0;
    int type = 0;
    if (!call.Session(7) || !call.Right(RightViewAction) || !call.Count(2, type) || !call.Id(5, modelId))
        return call.Error();
    // The type is settled before ActionParameter runs, because ShapeOf has no entry above 6.
    // Reminder and closing are refused, as EnsureModelActions makes them for each model.
    if (!call.Check(type <= TypeRestitution && type != TypeReminder && type != TypeClosing, FakeHxErr::BadParameters,
                    QStringLiteral("actions of type %1 cannot be inserted").arg(type))
        || !call.Check(m_state.Find(kModels, modelId) != nullptr, FakeHxErr::UnknownObject, QStringLiteral("no model %1").arg(modelId))
        || !NameFree(call, modelId, call.Field(3), 0))
        return call.Error();
    const auto root = ActionParameter(call, 6, type, {QStringLiteral("Action"), QStringLiteral("?Messages")});
    if (!root)
        return call.Error();
    // The new object has no CreateTimeStamp, by which Store treats it as new. Xml holds the Action
    // element as text, which View, Prepare and StartRun parse again.
    QJsonObject a;
    a[QStringLiteral("Type")] = type;
    a[QStringLiteral("Name")] = call.Field(3);
    a[QStringLiteral("Description")] = call.Field(4);
    a[QStringLiteral("ModelId")] = QString::number(modelId);
    a[QStringLiteral("Xml")] = FakeNodeText(*root->Child(QStringLiteral("Action")));
    return FakeOk(QString::number(Store(a, call.Login())));
}

QString TFakeHxActions::Edit(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    qint64 id = 0;
    QJsonObject* action = ActionOf(call, 6, id);
    if (!action || !call.Right(RightViewAction) || !NameFree(call, FakeId(*action, QStringLiteral("ModelId")), call.Field(3), id))
        return call.Error();
    // The shape comes from the stored type, not from the request, so an edit cannot turn one type
    // into another. Additional is due here, which lets the next step use that child without a
    // test.
    const auto root = ActionParameter(call, 5, FakeInt(*action, QStringLiteral("Type")),
                                      {QStringLiteral("Action"), QStringLiteral("?Messages"), QStringLiteral("Additional")});
    if (!root)
        return call.Error();
    const QString sync = root->Child(QStringLiteral("Additional"))->Attribute(QStringLiteral("SyncActId")).value_or(QString());
    if (!call.Check(IsDecimal(sync), FakeHxErr::BadParameters, QStringLiteral("<Additional>: SyncActId \"%1\"").arg(sync)))
        return call.Error();
    // Starts from a copy of the stored action, so that the fields the request does not carry, such
    // as Type, ModelId and the creation data, survive when Store puts it back.
    QJsonObject a = *action;
    a[QStringLiteral("Name")] = call.Field(3);
    a[QStringLiteral("Description")] = call.Field(4);
    a[QStringLiteral("Xml")] = FakeNodeText(*root->Child(QStringLiteral("Action")));
    a[QStringLiteral("SyncActId")] = sync;
    Store(a, call.Login());
    return FakeOk();
}

QString TFakeHxActions::Delete(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    qint64 id = 0;
    const QJsonObject* action = ActionOf(call, 3, id);
    if (!action || !call.Right(RightViewAction))
        return call.Error();
    const int type = FakeInt(*action, QStringLiteral("Type"));
    if (!call.Check(type != TypeReminder && type != TypeClosing, FakeHxErr::BadParameters,
                    QStringLiteral("the reminder and closing actions stay with their model")))
        return call.Error();
    // A waiting preview blocks the deletion. Settled and finished runs do not: StartRun copied the
    // action's name, type and model into the run, so the history can be listed without the action.
    const auto pending = m_state.Select(kRuns, [&](const QJsonObject& run) {
        return FakeId(run, QStringLiteral("ActionId")) == id && FakeBool(run, QStringLiteral("Pending"));
    });
    if (!call.Check(pending.empty(), FakeHxErr::InUse, QStringLiteral("action %1 has a preview waiting").arg(id)))
        return call.Error();
    m_state.Table(kActions).erase(id);
    m_state.Touch(TFakeHxState::PageActions);
    return FakeOk();
}

QString TFakeHxActions::Copy(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    qint64 id = 0;
    const QJsonObject* action = ActionOf(call, 3, id);
    if (!action || !call.Right(RightViewAction))
        return call.Error();
    const int type = FakeInt(*action, QStringLiteral("Type"));
    if (!call.Check(type != TypeReminder && type != TypeClosing, FakeHxErr::BadParameters,
                    QStringLiteral("the reminder and closing actions cannot be copied")))
        return call.Error();
    // Without Id the copy gets a row of its own, and without the creation fields Store stamps it
    // with the present time and user. The name goes through UniqueName: copying Envoi twice gives
    // Copie de Envoi and Copie de Envoi (2).
    QJsonObject copy = *action;
    for (const char* field : {"Id", "CreateTimeStamp", "CreateLogin", "SyncActId"})
        copy.remove(QString::fromLatin1(field));
    copy[QStringLiteral("Name")] = UniqueName(FakeId(*action, QStringLiteral("ModelId")),
                                              QStringLiteral("Copie de %1").arg(FakeStr(*action, QStringLiteral("Name"))));
    return FakeOk(QString::number(Store(copy, call.Login())));
}

QString TFakeHxActions::RestitutionFromLaunch(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    qint64 id = 0;
    const QJsonObject* action = ActionOf(call, 3, id);
    if (!action || !call.Right(RightViewAction))
        return call.Error();
    if (!call.Check(FakeInt(*action, QStringLiteral("Type")) == TypeLaunch, FakeHxErr::BadParameters,
                    QStringLiteral("action %1 is no launch").arg(id)))
        return call.Error();
    // The launch's kernel, questionnaire and compartments, with the
    // restitution's own parameters in place of the launch's.
    QString why;
    const auto launch = FakeParseXml(FakeStr(*action, QStringLiteral("Xml")), why);
    if (!launch)
        return call.Fail(FakeHxErr::BadParameters, QStringLiteral("stored launch: ") + why);
    TFakeXmlNode restitution;
    restitution.Name = QStringLiteral("Action");
    restitution.Attributes = launch->Attributes;
    // The prefix AddV takes out AddValidationAxes and AddVisualizationAxes but keeps AddressBook,
    // which begins with Addr. With AuthentMode gone too, the children left are those ShapeOf lists
    // for a restitution, apart from Params, which is added below.
    for (const TFakeXmlNode& c : launch->Children)
        if (!c.Name.startsWith(QLatin1String("AddV")) && c.Name != QLatin1String("AuthentMode"))
            restitution.Children.push_back(c);
    TFakeXmlNode params;
    params.Name = QStringLiteral("Params");
    // DoSendMails gets 1 and the other three get 0, so the new action sends mails and writes no
    // files until it is edited.
    for (const char* flag : {"DoSendMails", "DoWriteFiles", "DoZipFiles", "DoZipCopiedFiles"})
        params.Children.push_back(TFakeXmlNode{QString::fromLatin1(flag), {}, Bit(QByteArray(flag) == "DoSendMails"), {}});
    restitution.Children.push_back(params);
    QJsonObject a;
    const qint64 modelId = FakeId(*action, QStringLiteral("ModelId"));
    a[QStringLiteral("Type")] = TypeRestitution;
    a[QStringLiteral("Name")] = UniqueName(modelId, QStringLiteral("Restitution de %1").arg(FakeStr(*action, QStringLiteral("Name"))));
    a[QStringLiteral("Description")] = FakeStr(*action, QStringLiteral("Description"));
    a[QStringLiteral("ModelId")] = QString::number(modelId);
    a[QStringLiteral("Xml")] = FakeNodeText(restitution);
    return FakeOk(QString::number(Store(a, call.Login())));
}

QString TFakeHxActions::FirstAction(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    qint64 modelId = 0;
    int type = 0;
    if (!call.Session(4) || !call.Right(RightViewAction) || !call.Id(2, modelId) || !call.Count(3, type))
        return call.Error();
    if (!call.Check(m_state.Find(kModels, modelId) != nullptr, FakeHxErr::UnknownObject, QStringLiteral("no model %1").arg(modelId)))
        return call.Error();
    // After this call a known model has its reminder and closing actions, so for types 3 and 4 the
    // search below finds one. Another type may still have none and is answered with an error.
    EnsureModelActions();
    const auto ids = m_state.Select(kActions, [&](const QJsonObject& a) {
        return FakeId(a, QStringLiteral("ModelId")) == modelId && FakeInt(a, QStringLiteral("Type")) == type;
    });
    if (ids.empty())
        return call.Fail(FakeHxErr::UnknownObject, QStringLiteral("model %1 has no action of type %2").arg(modelId).arg(type));
    QString why;
    const auto node = FakeParseXml(FakeStr(*m_state.Find(kActions, ids.front()), QStringLiteral("Xml")), why);
    TFakeXmlReply x;
    if (node)
        FakeWriteNode(x.W(), *node);
    return FakeOk(QString::number(ids.front()) + u'\t' + x.Text());
}

// Writes the model's messages with the attributes and children that MessageOk asks for, so a
// client can pick one and send it back with Execute. The last three attributes belong to the empty
// Auto element opened before them.
void TFakeHxActions::WriteMessages(QXmlStreamWriter& w, qint64 modelId) const
{
    w.writeStartElement(QStringLiteral("Messages"));
    for (const auto& [id, m] : m_state.Table(QStringLiteral("messages"))) {
        if (FakeId(m, QStringLiteral("ModelId")) != modelId)
            continue;
        w.writeStartElement(QStringLiteral("Message"));
        w.writeAttribute(QStringLiteral("Id"), QString::number(id));
        w.writeAttribute(QStringLiteral("Type"), QString::number(FakeInt(m, QStringLiteral("Type"))));
        w.writeAttribute(QStringLiteral("Name"), FakeStr(m, QStringLiteral("Name")));
        for (const char* name : {"Subject", "BodyText", "CC", "BCC", "ReplyTo", "ToOverride"})
            w.writeTextElement(QString::fromLatin1(name), FakeStr(m, QString::fromLatin1(name)));
        w.writeEmptyElement(QStringLiteral("Auto"));
        w.writeAttribute(QStringLiteral("To"), QString::number(FakeInt(m, QStringLiteral("AutoTo"))));
        w.writeAttribute(QStringLiteral("CC"), QString::number(FakeInt(m, QStringLiteral("AutoCC"))));
        w.writeAttribute(QStringLiteral("BCC"), QString::number(FakeInt(m, QStringLiteral("AutoBCC"))));
        w.writeEndElement();
    }
    w.writeEndElement();
}

// The types with a kernel get the action, the entities and the messages; integration gets the
// dates of its campaigns; reminder and closing get messages and columns. An SQL action has nothing
// to prepare and gets an empty root. The date matters for reminders, whose entities are read from
// that campaign.
void TFakeHxActions::WritePrepareReply(QXmlStreamWriter& w, const QJsonObject& action, const QDate& date)
{
    const int type = FakeInt(action, QStringLiteral("Type"));
    const qint64 modelId = FakeId(action, QStringLiteral("ModelId"));
    w.writeStartElement(QStringLiteral("root"));
    if (HasKernel(type)) {
        QString why;
        if (const auto node = FakeParseXml(FakeStr(action, QStringLiteral("Xml")), why))
            FakeWriteNode(w, *node);
        // The execute parameter of a report has no DateArrete, so none is proposed for it.
        if (type != TypeReport)
            w.writeTextElement(QStringLiteral("DateArrete"), FakeDateText(EndOfMonth(QDate::currentDate())));
        w.writeTextElement(QStringLiteral("CertAvailable"), QStringLiteral("1"));
        w.writeStartElement(QStringLiteral("Kernel"));
        for (qint64 e : m_campaigns.EntitiesOf(modelId)) {
            w.writeStartElement(QStringLiteral("VS"));
            // The pointer is used untested, so EntitiesOf must return ids that stand in the
            // entities table.
            WriteSet(w, *m_state.Find(QStringLiteral("entities"), e));
            w.writeEndElement();
        }
        w.writeEndElement();
        WriteMessages(w, modelId);
        WriteRootCompartment(w);
    } else if (type == TypeIntegration) {
        std::vector<QDate> dates;
        for (const auto& [id, c] : m_state.Table(QStringLiteral("campaigns")))
            if (FakeId(c, QStringLiteral("ModelId")) == modelId)
                dates.push_back(FakeDateOf(FakeStr(c, QStringLiteral("DateArrete"))));
        // The result of max_element must not be read for an empty range, so a model without
        // campaigns gets no proposed date and an empty List. With campaigns on 31 January and 28
        // February of one year, the second is proposed and both are listed.
        if (!dates.empty())
            w.writeTextElement(QStringLiteral("DateArrete"), FakeDateText(*std::max_element(dates.begin(), dates.end())));
        w.writeStartElement(QStringLiteral("List"));
        for (const QDate& d : dates) {
            w.writeStartElement(QStringLiteral("Item"));
            w.writeTextElement(QStringLiteral("DateArrete"), FakeDateText(d));
            w.writeEndElement();
        }
        w.writeEndElement();
    } else if (type == TypeReminder || type == TypeClosing) {
        if (type == TypeReminder) {
            w.writeStartElement(QStringLiteral("List"));
            QStringList seen;
            // Several questionnaires of one entity give a single VS, which is what seen is for. An
            // entity that the model no longer has is passed over.
            for (qint64 q : m_campaigns.QuestionnairesOf(modelId, date)) {
                const QString key = FakeStr(*m_state.Find(QStringLiteral("questionnaires"), q), QStringLiteral("Entity"));
                const QJsonObject* entity = m_state.Find(QStringLiteral("entities"), m_campaigns.FindEntity(modelId, key));
                if (seen.contains(key) || !entity)
                    continue;
                seen << key;
                const TFakeHxCampaigns::TEntityState s = m_campaigns.EntityState(modelId, date, key);
                w.writeStartElement(QStringLiteral("VS"));
                // The attributes have to come before WriteSet adds child elements, since
                // QXmlStreamWriter takes them only right after a start element.
                w.writeAttribute(QStringLiteral("ValidationStatus"), QString::number(s.Validation));
                w.writeAttribute(QStringLiteral("HasAnswers"), Bit(s.HasAnswers));
                w.writeAttribute(QStringLiteral("LCST"), s.LastChangeTime);
                w.writeAttribute(QStringLiteral("LCS"), QString::number(s.LastChangeStatus));
                WriteSet(w, *entity);
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        WriteMessages(w, modelId);
        WriteRootCompartment(w);
        WriteKernelCols(w);
    }
    w.writeEndElement();
}

QString TFakeHxActions::Prepare(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    qint64 id = 0;
    // The number of fields due depends on the type, which is known only after the lookup. So 3 or
    // 4 fields are let through first, and call.Fields below then demands 4 for reminder and
    // closing and 3 for the other types.
    const QJsonObject* action = ActionOf(call, 3 + (r.Fields.size() > 3 ? 1 : 0), id);
    if (!action)
        return call.Error();
    const int type = FakeInt(*action, QStringLiteral("Type"));
    const bool forCampaign = type == TypeReminder || type == TypeClosing;
    if (!call.Right(RightRunLaunch + type) || !call.Fields(forCampaign ? 4 : 3))
        return call.Error();
    QDate date;
    if (forCampaign) {
        const auto root = call.Xml(3, QStringLiteral("root"), {QStringLiteral("DateArrete")});
        if (!root)
            return call.Error();
        date = FakeParseRequestDate(root->ChildText(QStringLiteral("DateArrete")));
        // Reminder and closing act on an existing campaign, so a date without one is refused
        // before a reply is written. For the other types the date stays invalid.
        if (!call.Check(date.isValid(), FakeHxErr::BadParameters, QStringLiteral("<DateArrete>: not a date"))
            || !call.Check(m_campaigns.FindCampaign(FakeId(*action, QStringLiteral("ModelId")), date) != 0,
                           FakeHxErr::UnknownObject, QStringLiteral("no campaign on %1").arg(FakeDateText(date))))
            return call.Error();
    }
    TFakeXmlReply x;
    WritePrepareReply(x.W(), *action, date);
    return FakeOk(QString::number(id) + u'\t' + x.Text());
}

// Returns the new run's id, or 0 with the error in call. Two kinds of failure are kept apart: a
// request that breaks the rules of the command is refused before anything is stored, while one
// that is well formed but cannot succeed, such as closing a closed campaign, is stored as a failed
// run.
qint64 TFakeHxActions::StartRun(TFakeCall& call, const QJsonObject& action, const TFakeXmlNode& root)
{
    const int type = FakeInt(action, QStringLiteral("Type"));
    const qint64 modelId = FakeId(action, QStringLiteral("ModelId"));
    QString why;
    TRunPlan plan;
    const auto flag = [&](const QString& name) { return root.ChildText(name) == QLatin1String("1"); };
    if (!call.Check(FakeFlagsOk(root,
                                {QStringLiteral("DoSign"), QStringLiteral("DoCryptAnswer"), QStringLiteral("DiagMode"),
                                 QStringLiteral("Preview"), QStringLiteral("AutoSelect"), QStringLiteral("AutoSelectNoAnswers"),
                                 QStringLiteral("AutoSelectPending"), QStringLiteral("AutoSelectInvalidated")},
                                why),
                    FakeHxErr::BadParameters, why))
        return 0;
    // Without this child plan.Date stays invalid, and the run is stored without a DateArrete.
    if (const TFakeXmlNode* d = root.Child(QStringLiteral("DateArrete"))) {
        plan.Date = FakeParseRequestDate(d->Text);
        if (!call.Check(plan.Date.isValid(), FakeHxErr::BadParameters, QStringLiteral("<DateArrete>: \"%1\" is not a date").arg(d->Text)))
            return 0;
    }
    plan.Diag = flag(QStringLiteral("DiagMode"));
    plan.Preview = flag(QStringLiteral("Preview"));
    if (!call.Check(!(plan.Diag && plan.Preview), FakeHxErr::BadParameters, QStringLiteral("a diagnostic run is never a preview")))
        return 0;
    if (const TFakeXmlNode* m = root.Child(QStringLiteral("Message"))) {
        // MessageOk must pass first: it proves that Id is present and numeric, and the next step
        // reads it untested. An id other than 0 must be that of a stored message of the action's
        // own model.
        if (!call.Check(MessageOk(*m, MessageTypeOf(type), why), FakeHxErr::BadParameters, why))
            return 0;
        const qint64 messageId = m->Attribute(QStringLiteral("Id"))->toLongLong();
        const QJsonObject* stored = m_state.Find(QStringLiteral("messages"), messageId);
        if (!call.Check(messageId == 0 || (stored && FakeId(*stored, QStringLiteral("ModelId")) == modelId),
                        FakeHxErr::UnknownObject, QStringLiteral("model %1 has no message %2").arg(modelId).arg(messageId)))
            return 0;
    }
    if (const TFakeXmlNode* kernel = root.Child(QStringLiteral("Kernel"))) {
        for (const TFakeXmlNode& vs : kernel->Children) {
            const QString key = ValueOf(vs, QStringLiteral("ENTITY"));
            if (!call.Check(vs.Name == QLatin1String("VS") && SetOk(vs, why), FakeHxErr::BadParameters, why)
                || !call.Check(m_campaigns.FindEntity(modelId, key) != 0, FakeHxErr::BadParameters,
                               QStringLiteral("<Kernel>: no entity \"%1\"").arg(key)))
                return 0;
            plan.Entities << key;
            // An E attribute on the set goes before its EMail value, even when it is empty. Text
            // in EMAIL or a GlobalRedirAddr for the whole run also counts as an address. An entity
            // with none of these adds a warning to the log, and the run still includes it.
            const QString address = vs.Attribute(QStringLiteral("E")).value_or(ValueOf(vs, QStringLiteral("EMail")));
            if (address.isEmpty() && ValueOf(vs, QStringLiteral("EMAIL")).isEmpty() && root.ChildText(QStringLiteral("GlobalRedirAddr")).isEmpty()) {
                plan.Warning = true;
                plan.Log << QStringLiteral("Warning: entity %1 has no e-mail address").arg(key);
            }
        }
        // An empty Kernel gives a failed run with code 5001, not a refused request. Types whose
        // parameter has no Kernel are not tested.
        if (plan.Entities.isEmpty())
            plan.Error(RunErrorNoRecipient, QStringLiteral("No recipient selected"));
    }
    // 0 means that the model has no campaign on this date. Reminder and closing refuse that below;
    // the other types do not look at the value.
    const qint64 campaignId = m_campaigns.FindCampaign(modelId, plan.Date);
    switch (type) {
    case TypeIntegration: {
        int answers = 0;
        // Adds up the answers to the date's questionnaires: two questionnaires with 3 and 1
        // answers log "4 answers integrated". A total of 0 makes the run fail with code 5003.
        for (qint64 q : m_campaigns.QuestionnairesOf(modelId, plan.Date))
            answers += static_cast<int>(m_campaigns.AnswersOf(q).size());
        if (answers == 0)
            plan.Error(RunErrorCampaign, QStringLiteral("No answer to integrate on %1").arg(FakeDateText(plan.Date)));
        else
            plan.Log << QStringLiteral("%1 answers integrated").arg(answers);
        break;
    }
    case TypeReminder: {
        if (!call.Check(campaignId != 0, FakeHxErr::UnknownObject, QStringLiteral("no campaign on %1").arg(FakeDateText(plan.Date))))
            return 0;
        // With AutoSelect the three criteria must be present, whatever their values, and neither
        // list may be; without it exactly one of IdList and List is due, and AutoSelectPending
        // must be absent. Sending both lists makes the count 2, which is refused in either case.
        const bool autoSelect = flag(QStringLiteral("AutoSelect"));
        const bool criteria = root.Child(QStringLiteral("AutoSelectNoAnswers")) && root.Child(QStringLiteral("AutoSelectPending"))
            && root.Child(QStringLiteral("AutoSelectInvalidated"));
        const int lists = (root.Child(QStringLiteral("IdList")) ? 1 : 0) + (root.Child(QStringLiteral("List")) ? 1 : 0);
        if (!call.Check(autoSelect ? criteria && lists == 0 : lists == 1 && !root.Child(QStringLiteral("AutoSelectPending")),
                        FakeHxErr::BadParameters, QStringLiteral("the selection does not match AutoSelect")))
            return 0;
        QStringList targets;
        for (qint64 q : m_campaigns.QuestionnairesOf(modelId, plan.Date)) {
            const QString key = FakeStr(*m_state.Find(QStringLiteral("questionnaires"), q), QStringLiteral("Entity"));
            const auto s = m_campaigns.EntityState(modelId, plan.Date, key);
            // The criteria do not overlap: no answers, answers with validation 0, answers with
            // validation 2. An entity that has answers and validation 2 is therefore left out when
            // AutoSelectPending alone is 1, and one with another validation value is not picked at
            // all.
            const bool wanted = (flag(QStringLiteral("AutoSelectNoAnswers")) && !s.HasAnswers)
                || (flag(QStringLiteral("AutoSelectPending")) && s.HasAnswers && s.Validation == 0)
                || (flag(QStringLiteral("AutoSelectInvalidated")) && s.HasAnswers && s.Validation == 2);
            if (autoSelect && wanted && !targets.contains(key))
                targets << key;
        }
        if (const TFakeXmlNode* ids = root.Child(QStringLiteral("IdList"))) {
            if (!call.Check(FakeCheckChildren(*ids, {QStringLiteral("QId*"), QStringLiteral("AId*")}, why), FakeHxErr::BadParameters, why))
                return 0;
            for (const TFakeXmlNode& c : ids->Children) {
                // An AId names an answer, whose own QId then leads to the questionnaire, so both
                // kinds end at a questionnaire and give its entity. An id that is not a number, is
                // unknown or has lost its questionnaire leaves a null pointer, and the request is
                // refused.
                const QString kind = c.Name == QLatin1String("QId") ? QStringLiteral("questionnaires") : QStringLiteral("answers");
                const QJsonObject* o = IsDecimal(c.Text) ? m_state.Find(kind, c.Text.toLongLong()) : nullptr;
                if (o && c.Name == QLatin1String("AId"))
                    o = m_state.Find(QStringLiteral("questionnaires"), FakeId(*o, QStringLiteral("QId")));
                if (!call.Check(o != nullptr, FakeHxErr::UnknownObject, QStringLiteral("<IdList>: no %1 %2").arg(c.Name, c.Text)))
                    return 0;
                targets << FakeStr(*o, QStringLiteral("Entity"));
            }
        }
        if (const TFakeXmlNode* list = root.Child(QStringLiteral("List"))) {
            for (const TFakeXmlNode& vs : list->Children) {
                if (!call.Check(vs.Name == QLatin1String("VS") && SetOk(vs, why), FakeHxErr::BadParameters, why))
                    return 0;
                targets << ValueOf(vs, QStringLiteral("ENTITY"));
            }
        }
        // Two ids of the same entity give one reminder. Having nobody to remind is a warning and
        // not an error, so the run still ends in state 2.
        targets.removeDuplicates();
        plan.Entities = targets;
        plan.Warning = plan.Warning || targets.isEmpty();
        plan.Log << (targets.isEmpty() ? QStringLiteral("Warning: nobody to remind")
                                       : QStringLiteral("Reminder sent to %1").arg(targets.join(QStringLiteral(", "))));
        break;
    }
    case TypeClosing:
        if (!call.Check(campaignId != 0, FakeHxErr::UnknownObject, QStringLiteral("no campaign on %1").arg(FakeDateText(plan.Date))))
            return 0;
        // The campaign's pointer is used untested because the check above proved that it exists. A
        // Status other than 0 counts as closed, and closing again gives a failed run with code
        // 5003.
        if (FakeInt(*m_state.Find(QStringLiteral("campaigns"), campaignId), QStringLiteral("Status")) != 0)
            plan.Error(RunErrorCampaign, QStringLiteral("The campaign of %1 is already closed").arg(FakeDateText(plan.Date)));
        break;
    case TypeSql: {
        const auto node = FakeParseXml(FakeStr(action, QStringLiteral("Xml")), why);
        // The statement comes from the stored action and is not executed; how it begins decides
        // the outcome. "drop table t" fails with code 5002 and the text "Incorrect syntax near
        // 'drop'", while one that begins with select, in upper or lower case, is written to the
        // log.
        const QString sql = node ? node->ChildText(QStringLiteral("SQL")).trimmed() : QString();
        if (sql.isEmpty())
            plan.Error(RunErrorSql, QStringLiteral("No SQL to run"));
        else if (!sql.startsWith(QLatin1String("select"), Qt::CaseInsensitive)
                 && !sql.startsWith(QLatin1String("update"), Qt::CaseInsensitive)
                 && !sql.startsWith(QLatin1String("delete"), Qt::CaseInsensitive)
                 && !sql.startsWith(QLatin1String("insert"), Qt::CaseInsensitive))
            plan.Error(RunErrorSql, QStringLiteral("Incorrect syntax near '%1'").arg(sql.section(u' ', 0, 0)));
        else
            plan.Log << QStringLiteral("SQL run: %1").arg(sql);
        break;
    }
    default:
        break;
    }

    // The end of the run: an error stays one; then diagnostic, preview, done.
    if (plan.Final != 3) {
        if (plan.Diag) {
            plan.Final = 5;
            plan.Log << QStringLiteral("Diagnostic: nothing was sent or written");
        } else if (plan.Preview) {
            plan.Final = 4;
            plan.Log << QStringLiteral("Preview of %1 documents").arg(plan.Entities.size());
        }
    }
    QJsonObject run;
    const QString now = FakeNow();
    run[QStringLiteral("ActionId")] = FakeStr(action, QStringLiteral("Id"));
    run[QStringLiteral("Name")] = FakeStr(action, QStringLiteral("Name"));
    run[QStringLiteral("Type")] = type;
    run[QStringLiteral("ModelId")] = QString::number(modelId);
    run[QStringLiteral("Login")] = call.Login();
    if (plan.Date.isValid())
        run[QStringLiteral("DateArrete")] = FakeDateText(plan.Date);
    // The three times are equal because the outcome is known at once; the progress a client sees
    // comes from Timeline.
    for (const char* stamp : {"QueuedTimeStamp", "StartTimeStamp", "EndTimeStamp"})
        run[QString::fromLatin1(stamp)] = now;
    // Status hands these states out one by one, with Step as its position: a failed run gives 0, 1
    // and then 3.
    run[QStringLiteral("Timeline")] = QJsonArray{0, 1, plan.Final};
    run[QStringLiteral("Step")] = 0;
    run[QStringLiteral("ErrorCode")] = plan.ErrorCode;
    run[QStringLiteral("ErrorText")] = plan.ErrorText;
    run[QStringLiteral("HasWarning")] = plan.Warning;
    run[QStringLiteral("Entities")] = QJsonArray::fromStringList(plan.Entities);
    const auto node = FakeParseXml(FakeStr(action, QStringLiteral("Xml")), why);
    const QString tagged = node ? node->ChildText(QStringLiteral("TaggedQstName")) : QString();
    // Types without a TaggedQstName, or with an empty one, get the name "document". AttachName
    // builds the file names of a preview from it, and a launch passes it on to the campaign.
    run[QStringLiteral("BlobName")] = tagged.isEmpty() ? QStringLiteral("document") : tagged;
    // Pending marks a run that waits for Settle. A preview whose plan met an error has state 3 and
    // does not come here, so it cannot be committed.
    if (plan.Final == 4) {
        run[QStringLiteral("Pending")] = true;
        run[QStringLiteral("PreparedTimeStamp")] = now;
    }
    run[QStringLiteral("Log")] = plan.Log.join(u'\n');
    // The run is stored first because ApplyRun looks it up by its id and may still turn it into a
    // failed one. A preview is applied later, on commit; diagnostic and failed runs are not
    // applied.
    const qint64 runId = m_state.Insert(kRuns, run);
    if (plan.Final == 2)
        ApplyRun(runId);
    m_state.Touch(TFakeHxState::PageHistory);
    return runId;
}

// Carries out a planned or committed run. It works on a reference into the runs table, so its
// changes are stored without a further call; the id must exist, as the pointer is not tested.
// StartRun calls this right after storing a run, and Settle calls it on commit.
void TFakeHxActions::ApplyRun(qint64 runId)
{
    QJsonObject& run = *m_state.Find(kRuns, runId);
    const int type = FakeInt(run, QStringLiteral("Type"));
    const qint64 modelId = FakeId(run, QStringLiteral("ModelId"));
    const QDate date = FakeDateOf(FakeStr(run, QStringLiteral("DateArrete")));
    QStringList entities;
    for (const QJsonValue& v : run.value(QStringLiteral("Entities")).toArray())
        entities << v.toString();
    QString log = FakeStr(run, QStringLiteral("Log"));
    // Replaces the timeline made for success: 0, 1, 2 becomes 0, 1, 3, and so does the single
    // state 2 that Settle sets. The error line goes to the local log, which is written back at the
    // end.
    const auto fail = [&](int code, const QString& text) {
        run[QStringLiteral("Timeline")] = QJsonArray{0, 1, 3};
        run[QStringLiteral("ErrorCode")] = code;
        run[QStringLiteral("ErrorText")] = text;
        log += QStringLiteral("\nError %1: %2").arg(code).arg(text);
    };
    QString why;
    // A launch can still be refused by the campaigns, with the reason in why, and the run then
    // ends as an error. Closing needs no such branch, since StartRun has just checked its
    // campaign. Integration, reminder and SQL have no step here, because StartRun has already
    // written their log.
    if (type == TypeLaunch) {
        if (m_campaigns.Launch(modelId, date, entities, FakeStr(run, QStringLiteral("BlobName")), why))
            log += QStringLiteral("\nQuestionnaires sent to %1").arg(entities.join(QStringLiteral(", ")));
        else
            fail(RunErrorCampaign, why);
    } else if (type == TypeClosing) {
        m_campaigns.Close(m_campaigns.FindCampaign(modelId, date));
        log += QStringLiteral("\nCampaign of %1 closed").arg(FakeDateText(date));
    } else if (type == TypeReport || type == TypeRestitution) {
        log += QStringLiteral("\n%1 documents produced").arg(entities.size());
    }
    run[QStringLiteral("Log")] = log;
}

QString TFakeHxActions::Execute(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    qint64 id = 0;
    const QJsonObject* action = ActionOf(call, 4, id);
    if (!action)
        return call.Error();
    const int type = FakeInt(*action, QStringLiteral("Type"));
    // The right can be checked only once the type is known: 40 for a launch, 46 for a restitution.
    if (!call.Right(RightRunLaunch + type))
        return call.Error();
    const auto root = call.Xml(3, QStringLiteral("root"), ExecuteShape(type));
    if (!root)
        return call.Error();
    QString why;
    // ExecuteShape names Params for reminder and closing alone, so the second list is that of the
    // closing.
    if (const TFakeXmlNode* params = root->Child(QStringLiteral("Params"))) {
        const QStringList flags = type == TypeReminder
            ? QStringList{QStringLiteral("AttachQst"), QStringLiteral("AttachHisto"), QStringLiteral("AttachPDF")}
            : QStringList{QStringLiteral("DoSendMessage"), QStringLiteral("AttachQst"), QStringLiteral("AttachPDF"), QStringLiteral("AttachHisto")};
        if (!call.Check(FakeCheckChildren(*params, flags, why) && FakeFlagsOk(*params, flags, why), FakeHxErr::BadParameters, why))
            return call.Error();
    }
    const qint64 runId = StartRun(call, *action, *root);
    return runId ? FakeOk(QString::number(runId)) : call.Error();
}

QString TFakeHxActions::Status(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    qint64 id = 0;
    QJsonObject* run = RunOf(call, 3, RightHistory, id);
    if (!run)
        return call.Error();
    // Each request sees the next state of the run's timeline, and then its end.
    const QJsonArray timeline = run->value(QStringLiteral("Timeline")).toArray();
    // Step is where the next answer stands, held at the last index. With the timeline 0, 1, 2,
    // three requests get 0, 1 and 2, and a fourth gets 2 again. The timeline must not be empty, or
    // the index would be -1.
    const int step = std::min(FakeInt(*run, QStringLiteral("Step")), static_cast<int>(timeline.size()) - 1);
    const int state = timeline.at(step).toInt();
    (*run)[QStringLiteral("Step")] = step + 1;
    // The error code, its text and the warning are held back until the last state is reached, so a
    // run that will fail looks like a good one in its first two answers.
    const bool ended = step + 1 >= timeline.size();
    const QString text = ended ? FakeStr(*run, QStringLiteral("ErrorText")) : QString();
    // The last two values are filled in by one call, so a percent sign followed by a digit in the
    // error text is not taken for a place to fill.
    return FakeOk(QStringLiteral("%1\t%2\t%3\t%4")
                      .arg(state)
                      .arg(ended ? FakeInt(*run, QStringLiteral("ErrorCode")) : 0)
                      .arg(Bit(ended && FakeBool(*run, QStringLiteral("HasWarning"))), text));
}

QString TFakeHxActions::ExecItems(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    int a = 0, b = 0;
    if (!call.Session(4) || !call.Right(RightHistory) || !call.Count(2, a) || !call.Count(3, b))
        return call.Error();
    TFakeXmlReply x;
    x.W().writeStartElement(QStringLiteral("Runs"));
    const TFakeHxState::TTable& runs = m_state.Table(kRuns);
    // Walks the table from its end, so the run with the highest id comes first.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        const QJsonObject& run = it->second;
        const QJsonArray timeline = run.value(QStringLiteral("Timeline")).toArray();
        // Shows the state that Status gave last, without moving the timeline on: Step 2 shows
        // index 1. The clamp lets a run nobody has asked about yet, with Step 0, show its first
        // state.
        const int step = std::clamp(FakeInt(run, QStringLiteral("Step")) - 1, 0, static_cast<int>(timeline.size()) - 1);
        x.W().writeStartElement(QStringLiteral("Run"));
        x.Element(QStringLiteral("Name"), FakeStr(run, QStringLiteral("Name")));
        x.Element(QStringLiteral("Type"), FakeInt(run, QStringLiteral("Type")));
        x.Element(QStringLiteral("AId"), FakeId(run, QStringLiteral("ActionId")));
        x.Element(QStringLiteral("ACSId"), it->first);
        x.Element(QStringLiteral("Status"), timeline.at(step).toInt());
        // DateArrete and PreparedTimeStamp are stored for some runs and not for others; where the
        // field is missing, the element is left out.
        for (const char* name : {"QueuedTimeStamp", "StartTimeStamp", "EndTimeStamp", "DateArrete", "PreparedTimeStamp", "ErrorText"})
            if (run.contains(QString::fromLatin1(name)))
                x.Element(QString::fromLatin1(name), FakeStr(run, QString::fromLatin1(name)));
        x.Element(QStringLiteral("ErrorCode"), FakeInt(run, QStringLiteral("ErrorCode")));
        x.Element(QStringLiteral("Login"), FakeStr(run, QStringLiteral("Login")));
        x.Element(QStringLiteral("HasWarning"), Bit(FakeBool(run, QStringLiteral("HasWarning"))));
        x.W().writeEndElement();
    }
    return FakeOk(QString::number(runs.size()) + u'\t' + x.Text());
}

QString TFakeHxActions::RunLog(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    qint64 id = 0;
    const QJsonObject* run = RunOf(call, 3, RightHistory, id);
    if (!run)
        return call.Error();
    TFakeXmlReply x;
    x.W().writeStartElement(QStringLiteral("root"));
    // The server starts its logs with a blank, which the client drops.
    x.Element(QStringLiteral("Text"), u' ' + FakeStr(*run, QStringLiteral("Log")));
    return FakeOk(x.Text());
}

// Adds to RunOf the condition that the run still waits for a decision. Settle clears Pending, so a
// second commit or rollback of the same run gets an error. When RunOf returned null, its own error
// stands.
QJsonObject* TFakeHxActions::PendingRun(TFakeCall& call, int fields, qint64& id)
{
    QJsonObject* run = RunOf(call, fields, RightHistory, id);
    if (run && !call.Check(FakeBool(*run, QStringLiteral("Pending")), FakeHxErr::UnknownObject,
                           QStringLiteral("run %1 has no preview waiting").arg(id)))
        return nullptr;
    return run;
}

QString TFakeHxActions::Preview(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    qint64 id = 0;
    const QJsonObject* run = PendingRun(call, 3, id);
    if (!run)
        return call.Error();
    const qint64 modelId = FakeId(*run, QStringLiteral("ModelId"));
    TFakeXmlReply x;
    QXmlStreamWriter& w = x.W();
    w.writeStartElement(QStringLiteral("root"));
    w.writeStartElement(QStringLiteral("Items"));
    const QJsonArray entities = run->value(QStringLiteral("Entities")).toArray();
    for (qsizetype i = 0; i < entities.size(); ++i) {
        const QJsonObject* entity = m_state.Find(QStringLiteral("entities"), m_campaigns.FindEntity(modelId, entities.at(i).toString()));
        if (!entity)
            continue;
        w.writeStartElement(QStringLiteral("Item"));
        // The item's id is its place in Entities counted from 1, and skipped entities keep theirs:
        // if the second of three is gone, the items are 1 and 3. PreviewBlob takes the same number
        // back, so the two must count alike.
        x.Element(QStringLiteral("Id"), i + 1);
        x.Element(QStringLiteral("AttachName"), AttachName(*run, entities.at(i).toString()));
        w.writeStartElement(QStringLiteral("VS"));
        WriteSet(w, *entity);
        w.writeEndElement();
        x.Element(QStringLiteral("EMail"), FakeStr(*entity, QStringLiteral("EMail")));
        w.writeEndElement();
    }
    return FakeOk(x.Text());
}

// Puts the entity before the extension: report.docx and FR01 give report_FR01.docx. A name without
// a dot, or with its only dot at the start, gets the entity at its end, as in document_FR01.
QString TFakeHxActions::AttachName(const QJsonObject& run, const QString& entity)
{
    const QString blob = FakeStr(run, QStringLiteral("BlobName"));
    const qsizetype dot = blob.lastIndexOf(u'.');
    return dot > 0 ? blob.left(dot) + u'_' + entity + blob.mid(dot) : blob + u'_' + entity;
}

QString TFakeHxActions::PreviewBlob(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    qint64 id = 0, item = 0;
    const QJsonObject* run = PendingRun(call, 4, id);
    if (!run || !call.Id(3, item))
        return call.Error();
    const QJsonArray entities = run->value(QStringLiteral("Entities")).toArray();
    // Items count from 1, so item 3 reads index 2 below, and an item equal to the number of
    // entities is the last one.
    if (!call.Check(item <= entities.size(), FakeHxErr::UnknownObject, QStringLiteral("run %1 has no item %2").arg(id).arg(item)))
        return call.Error();
    const QString entity = entities.at(item - 1).toString();
    const QString document = TFakeHxCampaigns::SampleDocument(QStringLiteral("preview"), FakeId(*run, QStringLiteral("ModelId")),
                                                              FakeDateOf(FakeStr(*run, QStringLiteral("DateArrete"))), entity);
    TFakeXmlReply x;
    x.W().writeStartElement(QStringLiteral("root"));
    x.Element(QStringLiteral("BlobName"), AttachName(*run, entity));
    // Base64 lets the document's bytes travel as XML text. Its characters are ASCII, so the
    // Latin-1 conversion keeps them as they are.
    x.Element(QStringLiteral("Data"), QString::fromLatin1(document.toUtf8().toBase64()));
    return FakeOk(x.Text());
}

// Ends a waiting preview. Commit and rollback both leave a timeline with the single state 2 and
// Step at 0, so the next Status request reports the end at once; the log tells which it was.
QString TFakeHxActions::Settle(const TFakeRequest& r, bool commit)
{
    TFakeCall call(r, m_hooks);
    qint64 id = 0;
    QJsonObject* run = PendingRun(call, 3, id);
    if (!run)
        return call.Error();
    (*run)[QStringLiteral("Pending")] = false;
    (*run)[QStringLiteral("Timeline")] = QJsonArray{2};
    (*run)[QStringLiteral("Step")] = 0;
    (*run)[QStringLiteral("Log")] = FakeStr(*run, QStringLiteral("Log")) + (commit ? QStringLiteral("\nCommitted") : QStringLiteral("\nRolled back"));
    // ApplyRun comes after the fields above are set, because it adds to the log and, when a launch
    // is refused, replaces the timeline with one that ends in 3.
    if (commit)
        ApplyRun(id);
    m_state.Touch(TFakeHxState::PageHistory);
    return FakeOk();
}

// The form with a token has three fields and its XML in field 2; the form without has two fields
// and its XML in field 1. The rest is the same for both commands.
QString TFakeHxActions::DeleteHistory(const TFakeRequest& r, bool withToken)
{
    TFakeCall call(r, m_hooks);
    const int field = withToken ? 2 : 1;
    if (withToken ? !call.Session(3) || !call.Right(RightDeleteHistory) : !call.Fields(2))
        return call.Error();
    const auto root = call.Xml(field, QStringLiteral("root"), {QStringLiteral("Item*")});
    if (!root)
        return call.Error();
    // The ids are checked in a first pass and erased in a second, so one unknown id leaves the
    // history as it was. Text that is not a number becomes id 0 and fails the lookup. An id given
    // twice passes, and its second erase finds nothing to do.
    std::vector<qint64> ids;
    for (const TFakeXmlNode& item : root->Children) {
        const qint64 id = IsDecimal(item.Text) ? item.Text.toLongLong() : 0;
        if (!call.Check(m_state.Find(kRuns, id) != nullptr, FakeHxErr::UnknownObject, QStringLiteral("no run \"%1\"").arg(item.Text)))
            return call.Error();
        ids.push_back(id);
    }
    for (qint64 id : ids)
        m_state.Table(kRuns).erase(id);
    m_state.Touch(TFakeHxState::PageHistory);
    return FakeOk();
}
