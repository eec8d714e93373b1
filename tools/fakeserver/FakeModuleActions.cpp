/*
 * Answers the fake server's commands on a model's actions and on the runs made from them.
 * FakeInstallActions registers the loaders, the checks after loading and the commands; each
 * command then builds a short-lived TFakeHxActions over the shared state. Changes to an action
 * pass ActionOk or its callers before Store writes them, while the reminder and closing actions
 * are made on demand by EnsureModelActions. A run goes through Execute, which checks the right and
 * the document, then StartRun, which works out the whole outcome and stores it, and then ApplyRun,
 * which carries out the effects. A preview stops before ApplyRun until Settle commits or drops it;
 * Status, ExecItems, RunLog and Preview only read what the stored run says, apart from the step
 * Status advances.
 */
#include "fakeserver/FakeModuleActions.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <map>

namespace {

// The run rights cannot stand in a command's declaration, because they depend on the stored
// action: Prepare and Execute add the type to 40 themselves. A closing (type 4) therefore asks for
// right 44, a restitution (type 6) for right 46.
enum : int {
    RightListActions = 0,
    RightHistory = 2,
    RightViewAction = 22,
    RightRunLaunch = 40, // the run rights follow the type: 40 + type
    RightDeleteHistory = 72,
};

// These numbers are stored in the actions and runs, added to RightRunLaunch, and used as bounds:
// ActionOk and Insert accept the range from TypeLaunch to TypeRestitution. A further type needs an
// entry in ShapeOf, and its own cases in MessageTypeOf, ExecuteShape and HasKernel where the
// defaults do not fit.
enum : int { TypeLaunch = 0, TypeIntegration = 1, TypeReport = 2, TypeReminder = 3, TypeClosing = 4, TypeSql = 5, TypeRestitution = 6 };

// Error codes of failed runs, as the status command reports them.
enum : int { RunErrorNoRecipient = 5001, RunErrorSql = 5002, RunErrorCampaign = 5003 };

// Must agree with ExecuteShape: the three types named here are the ones whose run document carries
// a "Kernel" element, and WritePrepareReply gives these same types the entities to fill it from.
bool HasKernel(int type)
{
    return type == TypeLaunch || type == TypeReport || type == TypeRestitution;
}

// The message type a run of each action type sends.
int MessageTypeOf(int type)
{
    // The default serves reports and restitutions. Integrations and SQL actions would also get 6,
    // but their run documents have no "Message" element, so StartRun never asks for theirs.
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

// The first pair of each shape describes "Action" itself; the others describe its direct children.
// The result refers to a static table and stays valid. The type must be in range, since the lookup
// at the end throws for one that is not in the table.
const TShape& ShapeOf(int type)
{
    static const QStringList kernel = {QStringLiteral("AuthEMailRedirecting"), QStringLiteral("AddressBook"),
                                       QStringLiteral("AffectationRuleTable")};
    static const TShape kernelParts = {
        {QStringLiteral("AddressBook"), {QStringLiteral("TableName"), QStringLiteral("AxeEMail")}},
        {QStringLiteral("AffectationRuleTable"),
         {QStringLiteral("TableName"), QStringLiteral("AxeLinkAddrBook"), QStringLiteral("DiffusionAxis*")}},
    };
    // Puts the kernel's names before the type's own and adds the kernel's parts to the type's
    // parts. For a report this gives five pairs: "Action", "AddressBook", "AffectationRuleTable",
    // "Params" and "Tables". The lambda captures nothing, which works only while the two kernel
    // lists are static.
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
    // ActionOk hands this one list to the flag check for every element it visits. A new flag
    // therefore needs both its place in ShapeOf and its name here; with the shape alone, its value
    // would not be checked as a flag.
    static const QStringList names = {
        QStringLiteral("AuthEMailRedirecting"), QStringLiteral("PersoErrorAsErrors"), QStringLiteral("UseValidationAxes"),
        QStringLiteral("ExportQstSentWithoutAnswer"), QStringLiteral("PurgePath"), QStringLiteral("AddDateArreteToPath"),
        QStringLiteral("AddActionNameToPath"), QStringLiteral("DoSendMails"), QStringLiteral("DoWriteFiles"),
        QStringLiteral("DoZipFiles"), QStringLiteral("DoZipCopiedFiles"), QStringLiteral("AttachQst"),
        QStringLiteral("AttachHisto"), QStringLiteral("AttachPDF"), QStringLiteral("DoSendMessage"),
    };
    return names;
}

// A message in its full form, of the type the run sends: its stored form.
QJsonObject RunMessage(const TFakeXmlNode& m, int type)
{
    // The type check keeps a message written for one kind of run out of another: a closing run
    // takes messages of type 4, so a reminder's message, type 5, is refused before any run is
    // stored.
    const QJsonObject message = FakeReadMessage(m);
    FakeRequireThat(FakeJsonNumber(message, QStringLiteral("Type")) == type, FakeErrInvalidParameters,
                    QStringLiteral("<Message>: type %1 where %2 belongs").arg(FakeString(message, QStringLiteral("Type"))).arg(type));
    return message;
}

// A set of axis values: every child a "V" with its C, T and U attributes.
bool SetOk(const TFakeXmlNode& vs, QString& why)
{
    // Stops at the first bad child and writes `why` only then. A set without children passes; in a
    // "Kernel" such a set is caught afterwards, when its entity is looked up.
    for (const TFakeXmlNode& v : vs.Children)
        if (v.Name != QLatin1String("V") || !v.Attribute(QStringLiteral("C")) || !v.Attribute(QStringLiteral("T"))
            || !FakeIsDecimal(v.Attribute(QStringLiteral("U")).value_or(QString()))) {
            why = QStringLiteral("<VS>: <%1> is not a value with C, T and U").arg(v.Name);
            return false;
        }
    return true;
}

QString ValueOf(const TFakeXmlNode& vs, const QString& code)
{
    // The first match wins and codes are compared with their case, which is why StartRun asks for
    // "EMail" and "EMAIL" separately. A missing code and a value with empty text both come back as
    // an empty string.
    for (const TFakeXmlNode& v : vs.Children)
        if (v.Attribute(QStringLiteral("C")).value_or(QString()) == code)
            return v.Text;
    return QString();
}

// Writes only the values: the caller opens and closes the element around them. Each "V" carries
// the C, T and U attributes that SetOk asks for, so a set offered by Prepare has the form Execute
// accepts.
void WriteSet(QXmlStreamWriter& w, const QJsonObject& entity)
{
    const auto& columns = TFakeHxCampaigns::AxisColumns();
    const QStringList values = TFakeHxCampaigns::AxisValues(entity);
    // Columns and values are matched by position, so AxisValues must give at least one value per
    // axis column, in the same order; a shorter list would make at() fail.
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
        // QXmlStreamWriter still takes attributes for an empty element until something else is
        // written, so the name has to follow at once.
        w.writeEmptyElement(QStringLiteral("Axis"));
        w.writeAttribute(QStringLiteral("Name"), column.first);
    }
    w.writeEndElement();
    w.writeTextElement(QStringLiteral("TableName"), QString());
    w.writeEndElement();
    w.writeEndElement();
}

// Gives the column names in the order in which WriteSet writes their values, as both walk
// AxisColumns.
void WriteKernelCols(QXmlStreamWriter& w)
{
    w.writeStartElement(QStringLiteral("KernelCols"));
    for (const auto& column : TFakeHxCampaigns::AxisColumns())
        w.writeTextElement(QStringLiteral("Col"), column.first);
    w.writeEndElement();
}

QDate EndOfMonth(const QDate& day)
{
    // The day is replaced by the length of its month, leap years included: any day in February of
    // a leap year gives the 29th.
    return QDate(day.year(), day.month(), day.daysInMonth());
}

// What a run will do, worked out from the request before the run exists.
struct TRunPlan {
    // Stays invalid when the run document has no "DateArrete", as for reports and SQL actions;
    // StartRun then leaves the field out of the run.
    QDate Date;
    bool Diag = false;
    bool Preview = false;
    QStringList Entities;
    // The state in which the run ends: 2 done, 3 failed, 4 preview waiting, 5 diagnostic. It
    // starts as 2, so a run that nothing stops or redirects counts as done, and only that value
    // makes StartRun apply the run.
    int Final = 2;
    int ErrorCode = 0;
    QString ErrorText;
    // A warning goes with the run's end without changing it: a run with a warning can still end as
    // 2 and be applied.
    bool Warning = false;
    QStringList Log;

    // For a run that is accepted but fails: the run is still stored, with its error, and the
    // client learns of it through Status. Requests that are wrong in themselves are refused with
    // FakeRequireThat instead and leave no run. A second call would replace the code and the text,
    // while both lines would stay in the log.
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
    // The tail is shared by the three types with a kernel. A report thus takes "DiagMode", an
    // optional "GlobalRedirAddr", "Preview", "Message" and "Kernel"; it has no "DateArrete", so
    // its run carries no date.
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
        // The shape can only say that the selection elements may be missing. Which of them belong
        // together depends on "AutoSelect", and StartRun checks that.
        return {QStringLiteral("DateArrete"), QStringLiteral("AutoSelect"), QStringLiteral("?AutoSelectNoAnswers"),
                QStringLiteral("?AutoSelectPending"), QStringLiteral("?AutoSelectInvalidated"), QStringLiteral("?IdList"),
                QStringLiteral("?List"), QStringLiteral("Params"), QStringLiteral("Message")};
    case TypeClosing:
        return {QStringLiteral("DateArrete"), QStringLiteral("Message"), QStringLiteral("Params")};
    default:
        // An SQL action takes no parameters: its run document is a "root" without children.
        return {};
    }
}

// A diagnostic run keeps the documents it would have sent: they can be
// previewed, though never committed.
void RequirePreviewable(const QJsonObject& run, qint64 id)
{
    // Two kinds of run qualify: one still pending, and one whose last state is 5, the diagnostic.
    // Once Settle has handled a preview it is neither, so its documents can no longer be fetched.
    // The test for an empty timeline must come before last(), which needs an element.
    const QJsonArray timeline = run.value(QStringLiteral("Timeline")).toArray();
    FakeRequireThat(FakeJsonFlag(run, QStringLiteral("Pending")) || (!timeline.isEmpty() && timeline.last().toInt() == 5),
                    FakeErrUnknownObject, QStringLiteral("run %1 has no preview waiting").arg(id));
}

} // namespace

// One object is made for each command and dropped after it, so nothing kept in a member outlasts
// the reply. Whatever must last goes into the state, which is held by reference.
TFakeHxActions::TFakeHxActions(TFakeHxState& state, const TFakeHxOracle& oracle)
    : m_state(state), m_oracle(oracle), m_campaigns(state)
{
}

// EnsureModelActions stores this text without passing it through ActionOk, so the elements and
// their order must be kept in line with ShapeOf by hand. By default a closing sends its message
// and attaches nothing, and a reminder attaches nothing either.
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

// Shared by the commands and by the loader of stored actions, so both accept the same documents.
// It returns false with the reason in `why`, and leaves raising the error to the caller.
bool TFakeHxActions::ActionOk(int type, const TFakeXmlNode& action, QString& why)
{
    // Must come before ShapeOf, whose lookup throws for an unknown type. The loader passes -1 for
    // an action without a type, which ends here with a readable reason.
    if (type < TypeLaunch || type > TypeRestitution) {
        why = QStringLiteral("no action type %1").arg(type);
        return false;
    }
    if (!FakeIsDecimal(action.Attribute(QStringLiteral("CommandTimeout")).value_or(QString()))) {
        why = QStringLiteral("<Action>: CommandTimeout is not a number");
        return false;
    }
    // A part that is absent is skipped here, not refused: whether it may be missing is settled by
    // the check of "Action" itself, whose children list names it.
    for (const auto& [path, children] : ShapeOf(type)) {
        const TFakeXmlNode* node = path.isEmpty() ? &action : action.Child(path);
        if (node && !FakeCheckChildren(*node, children, why))
            return false;
        if (node && !FakeFlagsOk(*node, FlagNames(), why))
            return false;
    }
    return true;
}

// Gives every model of type 0 one reminder and one closing action if it lacks them. Running it
// again changes nothing, since an action of the type that already exists is enough. List and
// FirstAction call it before they read the table, so a client finds these actions without having
// made them.
void TFakeHxActions::EnsureModelActions()
{
    for (const auto& [modelId, model] : m_state.Table(FakeKind::Models)) {
        // Campaigns are run on questionnaire models only, not on report workbooks.
        if (FakeJsonNumber(model, QStringLiteral("Type")) != 0)
            continue;
        for (int type : {TypeReminder, TypeClosing}) {
            // The id is copied into a capture of its own because a name from a structured binding
            // cannot be captured by reference in C++17.
            const auto found = m_state.Select(FakeKind::Actions, [&, modelId = modelId](const QJsonObject& a) {
                return FakeJsonInt(a, QStringLiteral("ModelId")) == modelId && FakeJsonNumber(a, QStringLiteral("Type")) == type;
            });
            if (!found.empty())
                continue;
            QJsonObject a;
            a[QStringLiteral("Type")] = type;
            // A user's action may already bear the default name. With a "Relance" in the model,
            // the reminder is stored as "Relance (2)".
            a[QStringLiteral("Name")] = UniqueName(modelId, type == TypeReminder ? QStringLiteral("Relance") : QStringLiteral("Fermeture"));
            a[QStringLiteral("ModelId")] = QString::number(modelId);
            a[QStringLiteral("Xml")] = DefaultActionXml(type);
            Store(a, QStringLiteral("hxserver"));
        }
    }
}

// Tries the base name, then numbers it from 2, ignoring case. If "Copie de X" and "Copie de X (2)"
// are taken, the third turn returns "Copie de X (3)"; each try starts again from the base, so
// suffixes do not pile up. The name is not reserved: the caller must store the action before
// asking for another name.
QString TFakeHxActions::UniqueName(qint64 modelId, const QString& base) const
{
    QString name = base;
    for (int n = 2;; ++n) {
        const auto same = m_state.Select(FakeKind::Actions, [&](const QJsonObject& a) {
            return FakeJsonInt(a, QStringLiteral("ModelId")) == modelId
                && FakeString(a, QStringLiteral("Name")).compare(name, Qt::CaseInsensitive) == 0;
        });
        if (same.empty())
            return name;
        name = QStringLiteral("%1 (%2)").arg(base).arg(n);
    }
}

// The one way actions are written by the commands. It works on its own copy of the object, so the
// caller's is not changed, and returns the id under which the action is stored.
qint64 TFakeHxActions::Store(QJsonObject action, const QString& login)
{
    const QString now = FakeNow();
    // The creation stamp tells a new action from an edited one: Edit passes the stored object with
    // its stamp, so only the update fields change. Copy removes the stamp first, so that the copy
    // gets its own date and the login of whoever made it.
    if (!action.contains(QStringLiteral("CreateTimeStamp"))) {
        action[QStringLiteral("CreateTimeStamp")] = now;
        action[QStringLiteral("CreateLogin")] = login;
    }
    action[QStringLiteral("UpdateTimeStamp")] = now;
    action[QStringLiteral("UpdateLogin")] = login;
    const qint64 id = m_state.Put(FakeKind::Actions, action);
    // The page is marked here and not only through the command declarations: listing is declared
    // without a page, yet it can add actions through EnsureModelActions.
    m_state.Touch(TFakeHxState::PageActions);
    return id;
}

// Names are unique within a model, whatever their case. `except` is the action being edited, which
// would otherwise clash with itself when it keeps its name or changes only its case, as from
// "Sales" to "SALES". Insert passes 0, having no id yet.
void TFakeHxActions::RequireNameFree(qint64 modelId, const QString& name, qint64 except) const
{
    const auto same = m_state.Select(FakeKind::Actions, [&](const QJsonObject& a) {
        return FakeJsonInt(a, QStringLiteral("Id")) != except && FakeJsonInt(a, QStringLiteral("ModelId")) == modelId
            && FakeString(a, QStringLiteral("Name")).compare(name, Qt::CaseInsensitive) == 0;
    });
    FakeRequireThat(same.empty(), FakeErrNameTaken, QStringLiteral("the model has an action named \"%1\"").arg(name));
}

void TFakeHxActions::RequireActionParameter(const TFakeXmlNode& root, int type) const
{
    QString why;
    // The "Action" child is used without a test for null: the declarations of InsertAction and
    // EditAction both require it in the document. A command declared without it must not call this
    // method.
    FakeRequireThat(ActionOk(type, *root.Child(QStringLiteral("Action")), why), FakeErrInvalidParameters, why);
    if (const TFakeXmlNode* messages = root.Child(QStringLiteral("Messages"))) {
        // The messages are read but the result is dropped: inserting or editing an action stores
        // nothing from "Messages".
        for (const TFakeXmlNode& m : messages->Children) {
            FakeReadMessage(m);
        }
    }
}

// Returns the stored run itself, not a copy: Status moves its step and Settle rewrites it through
// this reference. With `pending` set, a run that is no longer a waiting preview is refused, so a
// preview can be settled only once.
QJsonObject& TFakeHxActions::RequireRun(const TFakeCall& call, bool pending) const
{
    QJsonObject& run = FakeRequire(m_state, FakeKind::Runs, call.Id(0));
    FakeRequireThat(!pending || FakeJsonFlag(run, QStringLiteral("Pending")), FakeErrUnknownObject,
                    QStringLiteral("run %1 has no preview waiting").arg(call.Id(0)));
    return run;
}

QString TFakeHxActions::List(const TFakeCall&)
{
    // Comes before the table is walked, so the first listing already shows the reminder and
    // closing actions it has just made.
    EnsureModelActions();
    TFakeXmlReply x;
    x.W().writeStartElement(QStringLiteral("Actions"));
    for (const auto& [id, action] : m_state.Table(FakeKind::Actions)) {
        // The blob name, model name and project come from the model at the time of listing, so a
        // renamed model shows at once. An action whose model is gone is left out of the list.
        const QJsonObject* model = m_state.Find(FakeKind::Models, FakeJsonInt(action, QStringLiteral("ModelId")));
        if (!model)
            continue;
        x.W().writeStartElement(QStringLiteral("Action"));
        x.Element(QStringLiteral("AId"), id);
        x.Element(QStringLiteral("Type"), FakeJsonNumber(action, QStringLiteral("Type")));
        for (const char* name : {"Name", "Description"})
            x.Element(QString::fromLatin1(name), FakeString(action, QString::fromLatin1(name)));
        x.Element(QStringLiteral("BlobName"), FakeString(*model, QStringLiteral("BlobName")));
        x.Element(QStringLiteral("ModelName"), FakeString(*model, QStringLiteral("Name")));
        x.Element(QStringLiteral("Project"), FakeString(*model, QStringLiteral("Project")));
        x.Element(QStringLiteral("MId"), FakeJsonInt(action, QStringLiteral("ModelId")));
        for (const char* name : {"CreateTimeStamp", "CreateLogin", "UpdateTimeStamp", "UpdateLogin"})
            x.Element(QString::fromLatin1(name), FakeString(action, QString::fromLatin1(name)));
        x.W().writeEndElement();
    }
    return m_oracle.OkList(x.Text());
}

QString TFakeHxActions::View(const TFakeCall& call)
{
    const QJsonObject& action = FakeRequire(m_state, FakeKind::Actions, call.Id(0));
    TFakeXmlReply x;
    QXmlStreamWriter& w = x.W();
    w.writeStartElement(QStringLiteral("root"));
    // The metadata the configuration is read against, as GetDbModelAndMetadata gives it.
    w.writeStartElement(QStringLiteral("MetaData"));
    FakeWriteClientDatabase(w, m_state);
    FakeWriteModel(w, m_state, FakeRequire(m_state, FakeKind::Models, FakeJsonInt(action, QStringLiteral("ModelId"))), false);
    w.writeEndElement();
    w.writeEmptyElement(QStringLiteral("Additional"));
    w.writeAttribute(QStringLiteral("SyncActId"), QString::number(FakeJsonInt(action, QStringLiteral("SyncActId"))));
    QString why;
    // If the stored text cannot be parsed, the reply still goes out with the metadata but without
    // the "Action" element.
    if (const auto node = FakeParseXml(FakeString(action, QStringLiteral("Xml")), why))
        FakeWriteNode(w, *node);
    // The view's decoder wants a leading field in any case.
    return m_oracle.Ok(QString::number(call.Id(0)) + u'\t' + x.Text());
}

QString TFakeHxActions::Insert(const TFakeCall& call)
{
    const int type = call.Int(0);
    const qint64 modelId = call.Id(3);
    // The two types excluded here belong to the model: EnsureModelActions makes them, and Delete
    // and Copy refuse them too. The range test also protects the shape lookup in
    // RequireActionParameter.
    FakeRequireThat(type >= TypeLaunch && type <= TypeRestitution && type != TypeReminder && type != TypeClosing,
                    FakeErrInvalidParameters, QStringLiteral("actions of type %1 cannot be inserted").arg(type));
    FakeRequire(m_state, FakeKind::Models, modelId);
    RequireNameFree(modelId, call.Params.at(1), 0);
    RequireActionParameter(call.XmlAt(4), type);
    QJsonObject a;
    a[QStringLiteral("Type")] = type;
    a[QStringLiteral("Name")] = call.Params.at(1);
    a[QStringLiteral("Description")] = call.Params.at(2);
    a[QStringLiteral("ModelId")] = QString::number(modelId);
    // Only the "Action" element is kept, written out again from the parsed document. Nothing is
    // stored until the type, the model, the name and the document have all been accepted.
    a[QStringLiteral("Xml")] = FakeNodeText(*call.XmlAt(4).Child(QStringLiteral("Action")));
    return m_oracle.Ok(QString::number(Store(a, call.Login)));
}

QString TFakeHxActions::Edit(const TFakeCall& call)
{
    // A copy on purpose of the order of steps: if the name or the document is refused below, the
    // stored action is unchanged. The type and the model are not in the request and stay as they
    // were, and the new document is checked against that type.
    QJsonObject a = FakeRequire(m_state, FakeKind::Actions, call.Id(0));
    RequireNameFree(FakeJsonInt(a, QStringLiteral("ModelId")), call.Params.at(1), call.Id(0));
    const TFakeXmlNode& root = call.XmlAt(3);
    RequireActionParameter(root, FakeJsonNumber(a, QStringLiteral("Type")));
    // "Additional" is used without a test for null because EditAction's declaration requires it. A
    // missing SyncActId reads as empty and goes through the same number check as any other value.
    const QString sync = root.Child(QStringLiteral("Additional"))->Attribute(QStringLiteral("SyncActId")).value_or(QString());
    FakeRequireThat(FakeIsDecimal(sync), FakeErrInvalidParameters, QStringLiteral("<Additional>: SyncActId \"%1\"").arg(sync));
    a[QStringLiteral("Name")] = call.Params.at(1);
    a[QStringLiteral("Description")] = call.Params.at(2);
    a[QStringLiteral("Xml")] = FakeNodeText(*root.Child(QStringLiteral("Action")));
    a[QStringLiteral("SyncActId")] = sync;
    Store(a, call.Login);
    return m_oracle.Ok();
}

QString TFakeHxActions::Delete(const TFakeCall& call)
{
    const qint64 id = call.Id(0);
    const int type = FakeJsonNumber(FakeRequire(m_state, FakeKind::Actions, id), QStringLiteral("Type"));
    FakeRequireThat(type != TypeReminder && type != TypeClosing, FakeErrInvalidParameters,
                    QStringLiteral("the reminder and closing actions stay with their model"));
    // A preview still waiting holds the action; finished runs do not. They carry their own name,
    // type and model, from which the history is written, so they can still be listed after the
    // action is erased.
    const auto pending = m_state.Select(FakeKind::Runs, [&](const QJsonObject& run) {
        return FakeJsonInt(run, QStringLiteral("ActionId")) == id && FakeJsonFlag(run, QStringLiteral("Pending"));
    });
    FakeRequireThat(pending.empty(), FakeErrInUse, QStringLiteral("action %1 has a preview waiting").arg(id));
    m_state.Table(FakeKind::Actions).erase(id);
    return m_oracle.Ok();
}

QString TFakeHxActions::Copy(const TFakeCall& call)
{
    QJsonObject copy = FakeRequire(m_state, FakeKind::Actions, call.Id(0));
    const int type = FakeJsonNumber(copy, QStringLiteral("Type"));
    FakeRequireThat(type != TypeReminder && type != TypeClosing, FakeErrInvalidParameters,
                    QStringLiteral("the reminder and closing actions cannot be copied"));
    const QString name = FakeString(copy, QStringLiteral("Name"));
    // Id is removed so that the copy is not stored over the original, and the creation fields so
    // that Store fills them anew. SyncActId belongs to the original action and is not carried
    // over.
    for (const char* field : {"Id", "CreateTimeStamp", "CreateLogin", "SyncActId"})
        copy.remove(QString::fromLatin1(field));
    copy[QStringLiteral("Name")] = UniqueName(FakeJsonInt(copy, QStringLiteral("ModelId")), QStringLiteral("Copie de %1").arg(name));
    return m_oracle.Ok(QString::number(Store(copy, call.Login)));
}

QString TFakeHxActions::RestitutionFromLaunch(const TFakeCall& call)
{
    const QJsonObject& action = FakeRequire(m_state, FakeKind::Actions, call.Id(0));
    FakeRequireThat(FakeJsonNumber(action, QStringLiteral("Type")) == TypeLaunch, FakeErrInvalidParameters,
                    QStringLiteral("action %1 is no launch").arg(call.Id(0)));
    // The launch's kernel, questionnaire and compartments, with the
    // restitution's own parameters in place of the launch's.
    QString why;
    const auto launch = FakeParseXml(FakeString(action, QStringLiteral("Xml")), why);
    // The stored launch must be readable, since everything below is built from its elements;
    // unlike the viewing commands, this one fails if it is not.
    FakeRequireThat(launch.has_value(), FakeErrInvalidParameters, QStringLiteral("stored launch: ") + why);
    TFakeXmlNode restitution;
    restitution.Name = QStringLiteral("Action");
    restitution.Attributes = launch->Attributes;
    // The prefix "AddV" drops "AddValidationAxes" and "AddVisualizationAxes" in one test, yet
    // keeps "AddressBook", which starts with "Addr". With "AuthentMode" gone too, what remains are
    // the children a restitution shares with a launch.
    for (const TFakeXmlNode& c : launch->Children)
        if (!c.Name.startsWith(QLatin1String("AddV")) && c.Name != QLatin1String("AuthentMode"))
            restitution.Children.push_back(c);
    TFakeXmlNode params;
    params.Name = QStringLiteral("Params");
    // Gives "DoSendMails" the value 1 and the three file flags 0, so the new restitution mails its
    // documents until someone edits it.
    for (const char* flag : {"DoSendMails", "DoWriteFiles", "DoZipFiles", "DoZipCopiedFiles"})
        params.Children.push_back(TFakeXmlNode{QString::fromLatin1(flag), {}, FakeBit(QByteArray(flag) == "DoSendMails"), {}});
    // "Params" goes last because ShapeOf lists it last for a restitution. The document is stored
    // without a pass through ActionOk, so the order built here has to be right.
    restitution.Children.push_back(params);
    QJsonObject a;
    const qint64 modelId = FakeJsonInt(action, QStringLiteral("ModelId"));
    a[QStringLiteral("Type")] = TypeRestitution;
    a[QStringLiteral("Name")] = UniqueName(modelId, QStringLiteral("Restitution de %1").arg(FakeString(action, QStringLiteral("Name"))));
    a[QStringLiteral("Description")] = FakeString(action, QStringLiteral("Description"));
    a[QStringLiteral("ModelId")] = QString::number(modelId);
    a[QStringLiteral("Xml")] = FakeNodeText(restitution);
    return m_oracle.Ok(QString::number(Store(a, call.Login)));
}

QString TFakeHxActions::FirstAction(const TFakeCall& call)
{
    const qint64 modelId = call.Id(0);
    const int type = call.Int(1);
    FakeRequire(m_state, FakeKind::Models, modelId);
    // Called first so that a request for the reminder or closing of a model finds it even if the
    // actions were never listed. Other types are not made on demand, and end in the error below
    // when the model has none.
    EnsureModelActions();
    const auto ids = m_state.Select(FakeKind::Actions, [&](const QJsonObject& a) {
        return FakeJsonInt(a, QStringLiteral("ModelId")) == modelId && FakeJsonNumber(a, QStringLiteral("Type")) == type;
    });
    FakeRequireThat(!ids.empty(), FakeErrUnknownObject, QStringLiteral("model %1 has no action of type %2").arg(modelId).arg(type));
    QString why;
    const auto node = FakeParseXml(FakeString(*m_state.Find(FakeKind::Actions, ids.front()), QStringLiteral("Xml")), why);
    TFakeXmlReply x;
    if (node)
        FakeWriteNode(x.W(), *node);
    return m_oracle.Ok(QString::number(ids.front()) + u'\t' + x.Text());
}

// Without a type every message of the model is written; with one, only the messages of that type.
void TFakeHxActions::WriteMessages(QXmlStreamWriter& w, qint64 modelId, std::optional<int> type) const
{
    w.writeStartElement(QStringLiteral("Messages"));
    for (qint64 id : FakeMessagesOf(m_state, modelId)) {
        const QJsonObject& message = *m_state.Find(FakeKind::Messages, id);
        if (!type || FakeJsonNumber(message, QStringLiteral("Type")) == *type)
            FakeWriteMessage(w, message);
    }
    w.writeEndElement();
}

// The reply depends on the type: entities for the kernel types, campaign dates for an integration,
// messages for a reminder or closing, and an empty "root" for an SQL action. `date` is read only
// for a reminder; for the types without a campaign Prepare passes an invalid one.
void TFakeHxActions::WritePrepareReply(QXmlStreamWriter& w, const QJsonObject& action, const QDate& date)
{
    const int type = FakeJsonNumber(action, QStringLiteral("Type"));
    const qint64 modelId = FakeJsonInt(action, QStringLiteral("ModelId"));
    w.writeStartElement(QStringLiteral("root"));
    if (HasKernel(type)) {
        QString why;
        if (const auto node = FakeParseXml(FakeString(action, QStringLiteral("Xml")), why))
            FakeWriteNode(w, *node);
        // The end of the current month is proposed as the date. A report gets none, in line with
        // ExecuteShape, which gives its run document no "DateArrete".
        if (type != TypeReport)
            w.writeTextElement(QStringLiteral("DateArrete"), FakeDateText(EndOfMonth(QDate::currentDate())));
        w.writeTextElement(QStringLiteral("CertAvailable"), QStringLiteral("1"));
        w.writeStartElement(QStringLiteral("Kernel"));
        for (qint64 e : m_campaigns.EntitiesOf(modelId)) {
            w.writeStartElement(QStringLiteral("VS"));
            WriteSet(w, *m_state.Find(FakeKind::Entities, e));
            w.writeEndElement();
        }
        w.writeEndElement();
        // The run dialog offers every message of the reply and picks the
        // first: only the messages this run may mail are offered.
        WriteMessages(w, modelId, MessageTypeOf(type));
        WriteRootCompartment(w);
    } else if (type == TypeIntegration) {
        // Collects the dates of the model's campaigns, proposes the latest and lists them all.
        // With campaigns at the end of March and of June, "DateArrete" is the end of June and
        // "List" has two items. Without campaigns there is no proposal and the list is empty, as
        // max_element must not be dereferenced on an empty range.
        std::vector<QDate> dates;
        for (const auto& [id, c] : m_state.Table(FakeKind::Campaigns))
            if (FakeJsonInt(c, QStringLiteral("ModelId")) == modelId)
                dates.push_back(FakeDateOf(FakeString(c, QStringLiteral("DateArrete"))));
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
            // Walks the questionnaires but writes entities: one with several questionnaires on the
            // date appears once, thanks to `seen`. Questionnaires whose entity is no longer in the
            // model are skipped.
            for (qint64 q : m_campaigns.QuestionnairesOf(modelId, date)) {
                const QString key = FakeString(*m_state.Find(FakeKind::Questionnaires, q), QStringLiteral("Entity"));
                const QJsonObject* entity = m_state.Find(FakeKind::Entities, m_campaigns.FindEntity(modelId, key));
                if (seen.contains(key) || !entity)
                    continue;
                seen << key;
                const TFakeHxCampaigns::TEntityState s = m_campaigns.EntityState(modelId, date, key);
                w.writeStartElement(QStringLiteral("VS"));
                w.writeAttribute(QStringLiteral("ValidationStatus"), QString::number(s.Validation));
                w.writeAttribute(QStringLiteral("HasAnswers"), FakeBit(s.HasAnswers));
                w.writeAttribute(QStringLiteral("LCST"), s.LastChangeTime);
                w.writeAttribute(QStringLiteral("LCS"), QString::number(s.LastChangeStatus));
                WriteSet(w, *entity);
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        WriteMessages(w, modelId, MessageTypeOf(type));
        WriteRootCompartment(w);
        WriteKernelCols(w);
    }
    w.writeEndElement();
}

QString TFakeHxActions::Prepare(const TFakeCall& call)
{
    const QJsonObject& action = FakeRequire(m_state, FakeKind::Actions, call.Id(0));
    const int type = FakeJsonNumber(action, QStringLiteral("Type"));
    // The right can be checked only now, once the action's type is known; the command itself is
    // declared for any user.
    FakeRequireRight(call, RightRunLaunch + type);
    // Only the reminder and the closing name their campaign's date.
    const bool forCampaign = type == TypeReminder || type == TypeClosing;
    // Refuses both mismatches with one test: a closing without the date document, and a launch
    // that brings one.
    FakeRequireThat(call.Has(1) == forCampaign, FakeErrInvalidParameters,
                    QStringLiteral("%1 parameters for an action of type %2").arg(call.Params.size()).arg(type));
    QDate date;
    if (forCampaign) {
        date = FakeParseRequestDate(call.XmlAt(1).ChildText(QStringLiteral("DateArrete")));
        FakeRequireThat(date.isValid(), FakeErrInvalidParameters, QStringLiteral("<DateArrete>: not a date"));
        // The campaign must exist before the reply is written, because the reminder's list is made
        // of that campaign's questionnaires.
        m_campaigns.RequireCampaign(FakeJsonInt(action, QStringLiteral("ModelId")), date);
    }
    TFakeXmlReply x;
    WritePrepareReply(x.W(), action, date);
    return m_oracle.OkList(x.Text());
}

// Works out the whole run at once. The document must already have passed ExecuteShape in Execute.
// Until the run is inserted near the end nothing is changed, so every FakeRequireThat on the way
// leaves the state as it was; failures that belong to the run go through plan.Error and are stored
// with it. Returns the new run's id.
qint64 TFakeHxActions::StartRun(const TFakeCall& call, const QJsonObject& action, const TFakeXmlNode& root)
{
    const int type = FakeJsonNumber(action, QStringLiteral("Type"));
    const qint64 modelId = FakeJsonInt(action, QStringLiteral("ModelId"));
    QString why;
    TRunPlan plan;
    // An element that is missing counts as off, so flags that a type does not have can be asked
    // for all the same.
    const auto flag = [&](const QString& name) { return root.ChildText(name) == QLatin1String("1"); };
    FakeRequireThat(FakeFlagsOk(root,
                                {QStringLiteral("DoSign"), QStringLiteral("DoCryptAnswer"), QStringLiteral("DiagMode"),
                                 QStringLiteral("Preview"), QStringLiteral("AutoSelect"), QStringLiteral("AutoSelectNoAnswers"),
                                 QStringLiteral("AutoSelectPending"), QStringLiteral("AutoSelectInvalidated")},
                                why),
                    FakeErrInvalidParameters, why);
    if (const TFakeXmlNode* d = root.Child(QStringLiteral("DateArrete"))) {
        plan.Date = FakeParseRequestDate(d->Text);
        FakeRequireThat(plan.Date.isValid(), FakeErrInvalidParameters, QStringLiteral("<DateArrete>: \"%1\" is not a date").arg(d->Text));
    }
    plan.Diag = flag(QStringLiteral("DiagMode"));
    plan.Preview = flag(QStringLiteral("Preview"));
    // The two exclude each other because each sets its own final state below: 5 for the
    // diagnostic, 4 for the preview.
    FakeRequireThat(!(plan.Diag && plan.Preview), FakeErrInvalidParameters, QStringLiteral("a diagnostic run is never a preview"));
    if (const TFakeXmlNode* m = root.Child(QStringLiteral("Message"))) {
        // Id 0 stands for a message that is not stored, and is accepted as it came. Any other id
        // must belong to the action's own model, so a message of another model is refused.
        const qint64 messageId = FakeJsonInt(RunMessage(*m, MessageTypeOf(type)), QStringLiteral("Id"));
        const QJsonObject* stored = m_state.Find(FakeKind::Messages, messageId);
        FakeRequireThat(messageId == 0 || (stored && FakeJsonInt(*stored, QStringLiteral("ModelId")) == modelId),
                        FakeErrUnknownObject, QStringLiteral("model %1 has no message %2").arg(modelId).arg(messageId));
    }
    if (const TFakeXmlNode* kernel = root.Child(QStringLiteral("Kernel"))) {
        for (const TFakeXmlNode& vs : kernel->Children) {
            const QString key = ValueOf(vs, QStringLiteral("ENTITE"));
            FakeRequireThat(vs.Name == QLatin1String("VS") && SetOk(vs, why), FakeErrInvalidParameters, why);
            FakeRequireThat(m_campaigns.FindEntity(modelId, key) != 0, FakeErrInvalidParameters,
                            QStringLiteral("<Kernel>: no entity \"%1\"").arg(key));
            plan.Entities << key;
            // The E attribute, when present, takes the place of the "EMail" value. Only if that
            // address, "EMAIL" and the run's "GlobalRedirAddr" are all empty is the entity logged
            // as having no address; it stays among the entities, and the run goes on with a
            // warning.
            const QString address = vs.Attribute(QStringLiteral("E")).value_or(ValueOf(vs, QStringLiteral("EMail")));
            if (address.isEmpty() && ValueOf(vs, QStringLiteral("EMAIL")).isEmpty() && root.ChildText(QStringLiteral("GlobalRedirAddr")).isEmpty()) {
                plan.Warning = true;
                plan.Log << QStringLiteral("Warning: entity %1 has no e-mail address").arg(key);
            }
        }
        // An empty "Kernel" is a valid request whose run fails: the client gets an execution id
        // and finds the error in the status and the history.
        if (plan.Entities.isEmpty())
            plan.Error(RunErrorNoRecipient, QStringLiteral("No recipient selected"));
    }
    // Looked up for every type, but 0, meaning no campaign, is refused only for reminders and
    // closings, which act on a campaign that exists.
    const qint64 campaignId = m_campaigns.FindCampaign(modelId, plan.Date);
    switch (type) {
    case TypeIntegration: {
        // Counts the answers of all questionnaires on the date: two questionnaires with 3 answers
        // and none give 3. A total of 0 ends the run as an error and not as a refused request.
        int answers = 0;
        for (qint64 q : m_campaigns.QuestionnairesOf(modelId, plan.Date))
            answers += static_cast<int>(m_campaigns.AnswersOf(q).size());
        if (answers == 0)
            plan.Error(RunErrorCampaign, QStringLiteral("No answer to integrate on %1").arg(FakeDateText(plan.Date)));
        else
            plan.Log << QStringLiteral("%1 answers integrated").arg(answers);
        break;
    }
    case TypeReminder: {
        FakeRequireThat(campaignId != 0, FakeErrUnknownObject, QStringLiteral("no campaign on %1").arg(FakeDateText(plan.Date)));
        const bool autoSelect = flag(QStringLiteral("AutoSelect"));
        const bool criteria = root.Child(QStringLiteral("AutoSelectNoAnswers")) && root.Child(QStringLiteral("AutoSelectPending"))
            && root.Child(QStringLiteral("AutoSelectInvalidated"));
        const int lists = (root.Child(QStringLiteral("IdList")) ? 1 : 0) + (root.Child(QStringLiteral("List")) ? 1 : 0);
        // With AutoSelect on, all three criteria elements must be present and no list. With it
        // off, exactly one of "IdList" and "List" is needed: neither gives a count of 0, both give
        // 2, and each is refused.
        FakeRequireThat(autoSelect ? criteria && lists == 0 : lists == 1 && !root.Child(QStringLiteral("AutoSelectPending")),
                        FakeErrInvalidParameters, QStringLiteral("the selection does not match AutoSelect"));
        QStringList targets;
        for (qint64 q : m_campaigns.QuestionnairesOf(modelId, plan.Date)) {
            const QString key = FakeString(*m_state.Find(FakeKind::Questionnaires, q), QStringLiteral("Entity"));
            const auto s = m_campaigns.EntityState(modelId, plan.Date, key);
            // An entity without answers can be picked only by the first criterion. With answers,
            // validation 0 is picked as pending and 2 as invalidated; any other validation leaves
            // the entity out. When AutoSelect is off the loop adds nobody, and the targets come
            // from the lists below.
            const bool wanted = (flag(QStringLiteral("AutoSelectNoAnswers")) && !s.HasAnswers)
                || (flag(QStringLiteral("AutoSelectPending")) && s.HasAnswers && s.Validation == 0)
                || (flag(QStringLiteral("AutoSelectInvalidated")) && s.HasAnswers && s.Validation == 2);
            if (autoSelect && wanted && !targets.contains(key))
                targets << key;
        }
        if (const TFakeXmlNode* ids = root.Child(QStringLiteral("IdList"))) {
            FakeRequireThat(FakeCheckChildren(*ids, {QStringLiteral("QId*"), QStringLiteral("AId*")}, why), FakeErrInvalidParameters, why);
            for (const TFakeXmlNode& c : ids->Children) {
                const QString kind = c.Name == QLatin1String("QId") ? FakeKind::Questionnaires : FakeKind::Answers;
                // An id that is not a number becomes a null object and is refused below like one
                // that does not exist. An "AId" takes one step more: from the answer through its
                // QId to the questionnaire, which holds the entity.
                const QJsonObject* o = FakeIsDecimal(c.Text) ? m_state.Find(kind, c.Text.toLongLong()) : nullptr;
                if (o && c.Name == QLatin1String("AId"))
                    o = m_state.Find(FakeKind::Questionnaires, FakeJsonInt(*o, QStringLiteral("QId")));
                FakeRequireThat(o != nullptr, FakeErrUnknownObject, QStringLiteral("<IdList>: no %1 %2").arg(c.Name, c.Text));
                targets << FakeString(*o, QStringLiteral("Entity"));
            }
        }
        if (const TFakeXmlNode* list = root.Child(QStringLiteral("List"))) {
            for (const TFakeXmlNode& vs : list->Children) {
                FakeRequireThat(vs.Name == QLatin1String("VS") && SetOk(vs, why), FakeErrInvalidParameters, why);
                targets << ValueOf(vs, QStringLiteral("ENTITE"));
            }
        }
        // The lists may name an entity several times, for example through two of its answers; it
        // is reminded once and counted once.
        targets.removeDuplicates();
        plan.Entities = targets;
        // Nobody to remind is not an error: the run still ends as done, with the warning set.
        plan.Warning = plan.Warning || targets.isEmpty();
        plan.Log << (targets.isEmpty() ? QStringLiteral("Warning: nobody to remind")
                                       : QStringLiteral("Reminder sent to %1").arg(targets.join(QStringLiteral(", "))));
        break;
    }
    case TypeClosing:
        FakeRequireThat(campaignId != 0, FakeErrUnknownObject, QStringLiteral("no campaign on %1").arg(FakeDateText(plan.Date)));
        // A status other than 0 means the campaign has been closed. Closing it again gives a
        // stored run with an error, so ApplyRun is not reached and the campaign is left alone.
        if (FakeJsonNumber(*m_state.Find(FakeKind::Campaigns, campaignId), QStringLiteral("Status")) != 0)
            plan.Error(RunErrorCampaign, QStringLiteral("The campaign of %1 is already closed").arg(FakeDateText(plan.Date)));
        break;
    case TypeSql: {
        const auto node = FakeParseXml(FakeString(action, QStringLiteral("Xml")), why);
        // The statement is taken from the stored action and is not carried out: only its beginning
        // is compared, whatever the case. "SELECT 1" passes and is logged; "drop table x" fails
        // with "Incorrect syntax near 'drop'", built from the text up to the first space. An
        // action that cannot be parsed counts as having no statement.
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
    run[QStringLiteral("ActionId")] = FakeString(action, QStringLiteral("Id"));
    run[QStringLiteral("Name")] = FakeString(action, QStringLiteral("Name"));
    run[QStringLiteral("Type")] = type;
    run[QStringLiteral("ModelId")] = QString::number(modelId);
    run[QStringLiteral("Login")] = call.Login;
    if (plan.Date.isValid())
        run[QStringLiteral("DateArrete")] = FakeDateText(plan.Date);
    // All three stamps are equal because the run's work is finished within this call.
    for (const char* stamp : {"QueuedTimeStamp", "StartTimeStamp", "EndTimeStamp"})
        run[QString::fromLatin1(stamp)] = now;
    // Status hands these states out one per request, starting at Step. A successful run thus
    // reports 0, then 1, then 2, though its work is over by the time the client asks.
    run[QStringLiteral("Timeline")] = QJsonArray{0, 1, plan.Final};
    run[QStringLiteral("Step")] = 0;
    run[QStringLiteral("ErrorCode")] = plan.ErrorCode;
    run[QStringLiteral("ErrorText")] = plan.ErrorText;
    run[QStringLiteral("HasWarning")] = plan.Warning;
    run[QStringLiteral("Entities")] = QJsonArray::fromStringList(plan.Entities);
    const auto node = FakeParseXml(FakeString(action, QStringLiteral("Xml")), why);
    // A launch names its documents after its questionnaire, a report or a restitution after the files it
    // generates (their folder left out: the name is what the client shows and opens).
    QString tagged = node ? node->ChildText(QStringLiteral("TaggedQstName")) : QString();
    if (tagged.isEmpty() && node)
        if (const TFakeXmlNode* params = node->Child(QStringLiteral("Params")))
            tagged = params->ChildText(QStringLiteral("FullGeneratedFilesPath")).section(QRegularExpression(QStringLiteral("[\\\\/]")), -1);
    run[QStringLiteral("BlobName")] = tagged.isEmpty() ? QStringLiteral("document") : tagged;
    // Only a preview gets the Pending flag, which Settle asks for, and which stops Delete from
    // removing the action meanwhile.
    if (plan.Final == 4) {
        run[QStringLiteral("Pending")] = true;
        run[QStringLiteral("PreparedTimeStamp")] = now;
    }
    run[QStringLiteral("Log")] = FakeLogEntries(plan.Log);
    const qint64 runId = m_state.Insert(FakeKind::Runs, run);
    // Must follow the insertion, as ApplyRun finds the run by its id. Errors and diagnostics are
    // never applied, and a preview is applied only when it is committed.
    if (plan.Final == 2)
        ApplyRun(runId);
    m_state.Touch(TFakeHxState::PageHistory);
    return runId;
}

// Takes all it needs from the stored run and not from a request, so the same code serves a run
// applied at once and a preview committed later. Integrations, reminders and SQL actions pass
// through unchanged: StartRun has already logged their outcome.
void TFakeHxActions::ApplyRun(qint64 runId)
{
    QJsonObject& run = *m_state.Find(FakeKind::Runs, runId);
    const int type = FakeJsonNumber(run, QStringLiteral("Type"));
    const qint64 modelId = FakeJsonInt(run, QStringLiteral("ModelId"));
    const QDate date = FakeDateOf(FakeString(run, QStringLiteral("DateArrete")));
    QStringList entities;
    for (const QJsonValue& v : run.value(QStringLiteral("Entities")).toArray())
        entities << v.toString();
    // The log is gathered in a local string, which `fail` also extends, and is written back once
    // at the end. A line put directly into the run's "Log" in between would be lost.
    QString log = FakeString(run, QStringLiteral("Log"));
    const auto fail = [&](int code, const QString& text) {
        // Replaces the timeline whole, so a launch that fails when applied ends as 3 although
        // StartRun, or Settle, had put 2 there.
        run[QStringLiteral("Timeline")] = QJsonArray{0, 1, 3};
        run[QStringLiteral("ErrorCode")] = code;
        run[QStringLiteral("ErrorText")] = text;
        log += u'\n' + FakeLogEntry(QStringLiteral("Error %1: %2").arg(code).arg(text));
    };
    QString why;
    if (type == TypeLaunch) {
        // The effect of a launch can still fail here, with the reason in `why`; the run then
        // becomes an error but stays in the history.
        if (m_campaigns.Launch(modelId, date, entities, FakeString(run, QStringLiteral("BlobName")), why))
            log += u'\n' + FakeLogEntry(QStringLiteral("Questionnaires sent to %1").arg(entities.join(QStringLiteral(", "))));
        else
            fail(RunErrorCampaign, why);
    } else if (type == TypeClosing) {
        // The campaign was found by StartRun in the same command: a closing's run document has no
        // "Preview" element, so no time passes between the check and this call.
        m_campaigns.Close(m_campaigns.FindCampaign(modelId, date));
        log += u'\n' + FakeLogEntry(QStringLiteral("Campaign of %1 closed").arg(FakeDateText(date)));
    } else if (type == TypeReport || type == TypeRestitution) {
        log += u'\n' + FakeLogEntry(QStringLiteral("%1 documents produced").arg(entities.size()));
    }
    run[QStringLiteral("Log")] = log;
}

QString TFakeHxActions::Execute(const TFakeCall& call)
{
    const QJsonObject& action = FakeRequire(m_state, FakeKind::Actions, call.Id(0));
    const int type = FakeJsonNumber(action, QStringLiteral("Type"));
    FakeRequireRight(call, RightRunLaunch + type);
    // The run's document differs by type: it is checked here rather than by
    // the command's declaration.
    QString why;
    const auto root = FakeParseXml(call.Params.at(1), why);
    FakeRequireThat(root.has_value(), FakeErrInvalidParameters, QStringLiteral("field 2: ") + why);
    // A wrong root name ends the test before FakeCheckChildren runs, so `why` is still empty and
    // the message is made from the name instead.
    FakeRequireThat(root->Name == QLatin1String("root") && FakeCheckChildren(*root, ExecuteShape(type), why),
                    FakeErrInvalidParameters, why.isEmpty() ? QStringLiteral("<%1> where <root> belongs").arg(root->Name) : why);
    // Among the run documents, only those of reminders and closings can have "Params", so two
    // lists of flags are enough. The closing has "DoSendMessage" besides the three attachments.
    if (const TFakeXmlNode* params = root->Child(QStringLiteral("Params"))) {
        const QStringList flags = type == TypeReminder
            ? QStringList{QStringLiteral("AttachQst"), QStringLiteral("AttachHisto"), QStringLiteral("AttachPDF")}
            : QStringList{QStringLiteral("DoSendMessage"), QStringLiteral("AttachQst"), QStringLiteral("AttachPDF"), QStringLiteral("AttachHisto")};
        FakeRequireThat(FakeCheckChildren(*params, flags, why) && FakeFlagsOk(*params, flags, why), FakeErrInvalidParameters, why);
    }
    return m_oracle.Ok(QString::number(StartRun(call, action, *root)));
}

QString TFakeHxActions::Status(const TFakeCall& call)
{
    QJsonObject& run = RequireRun(call, false);
    // Each request sees the next state of the run's timeline, and then its end.
    const QJsonArray timeline = run.value(QStringLiteral("Timeline")).toArray();
    // The step is held at the last state. With the timeline 0, 1, 2, four requests answer 0, 1, 2
    // and 2 again. The timeline must hold at least one state, or the index would be -1; a loaded
    // run without one is given one in FakeInstallActions.
    const int step = std::min(FakeJsonNumber(run, QStringLiteral("Step")), static_cast<int>(timeline.size()) - 1);
    const int state = timeline.at(step).toInt();
    run[QStringLiteral("Step")] = step + 1;
    const bool ended = step + 1 >= timeline.size();
    const QString text = ended ? FakeString(run, QStringLiteral("ErrorText")) : QString();
    // The error code, the warning and the text are held back until the last state, so the client
    // does not see a failure while the run still appears to be going. The text goes in with the
    // last arg call together with the warning, so a percent sign followed by a digit in it is not
    // taken for a place marker.
    return m_oracle.Ok(QStringLiteral("%1\t%2\t%3\t%4")
                           .arg(state)
                           .arg(ended ? FakeJsonNumber(run, QStringLiteral("ErrorCode")) : 0)
                           .arg(FakeBit(ended && FakeJsonFlag(run, QStringLiteral("HasWarning"))), text));
}

QString TFakeHxActions::ExecItems(const TFakeCall&)
{
    TFakeXmlReply x;
    x.W().writeStartElement(QStringLiteral("Runs"));
    const TFakeHxState::TTable& runs = m_state.Table(FakeKind::Runs);
    // Walks the table backwards, so the run with the last place in the table heads the history.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        const QJsonObject& run = it->second;
        // The run's work is done when it is made, and its time stamps say
        // so: the history shows where it ended, whoever asked its status on
        // the way (the status command replays the states for a wait box).
        const QJsonArray timeline = run.value(QStringLiteral("Timeline")).toArray();
        x.W().writeStartElement(QStringLiteral("Run"));
        x.Element(QStringLiteral("Name"), FakeString(run, QStringLiteral("Name")));
        x.Element(QStringLiteral("Type"), FakeJsonNumber(run, QStringLiteral("Type")));
        x.Element(QStringLiteral("AId"), FakeJsonInt(run, QStringLiteral("ActionId")));
        x.Element(QStringLiteral("ACSId"), it->first);
        x.Element(QStringLiteral("Status"), timeline.isEmpty() ? 0 : timeline.last().toInt());
        // Tests for presence, not for content: a run without a campaign date or that never was a
        // preview has no such element at all, while an error text that is stored empty is written
        // empty.
        for (const char* name : {"QueuedTimeStamp", "StartTimeStamp", "EndTimeStamp", "DateArrete", "PreparedTimeStamp", "ErrorText"})
            if (run.contains(QString::fromLatin1(name)))
                x.Element(QString::fromLatin1(name), FakeString(run, QString::fromLatin1(name)));
        x.Element(QStringLiteral("ErrorCode"), FakeJsonNumber(run, QStringLiteral("ErrorCode")));
        x.Element(QStringLiteral("Login"), FakeString(run, QStringLiteral("Login")));
        x.Element(QStringLiteral("HasWarning"), FakeBit(FakeJsonFlag(run, QStringLiteral("HasWarning"))));
        x.W().writeEndElement();
    }
    return m_oracle.OkList(x.Text());
}

QString TFakeHxActions::RunLog(const TFakeCall& call)
{
    const QJsonObject& run = RequireRun(call, false);
    TFakeXmlReply x;
    x.W().writeStartElement(QStringLiteral("root"));
    // The server starts its logs with a blank, which the client drops.
    x.Element(QStringLiteral("Text"), u' ' + FakeString(run, QStringLiteral("Log")));
    return m_oracle.Ok(x.Text());
}

QString TFakeHxActions::Preview(const TFakeCall& call)
{
    const QJsonObject& run = RequireRun(call, false);
    RequirePreviewable(run, call.Id(0));
    const qint64 modelId = FakeJsonInt(run, QStringLiteral("ModelId"));
    TFakeXmlReply x;
    QXmlStreamWriter& w = x.W();
    w.writeStartElement(QStringLiteral("root"));
    w.writeStartElement(QStringLiteral("Items"));
    const QJsonArray entities = run.value(QStringLiteral("Entities")).toArray();
    for (qsizetype i = 0; i < entities.size(); ++i) {
        const QJsonObject* entity = m_state.Find(FakeKind::Entities, m_campaigns.FindEntity(modelId, entities.at(i).toString()));
        if (!entity)
            continue;
        w.writeStartElement(QStringLiteral("Item"));
        // The number is the entity's place in the run, counted from 1, and not its place in the
        // reply. If the second of three entities is gone, the items are 1 and 3, and PreviewBlob
        // still finds the right entity by that number.
        x.Element(QStringLiteral("Id"), i + 1);
        x.Element(QStringLiteral("AttachName"), AttachName(run, entities.at(i).toString()));
        w.writeStartElement(QStringLiteral("VS"));
        WriteSet(w, *entity);
        w.writeEndElement();
        x.Element(QStringLiteral("EMail"), FakeString(*entity, QStringLiteral("EMail")));
        w.writeEndElement();
    }
    return m_oracle.Ok(x.Text());
}

// Used by both Preview and PreviewBlob, so the name in the list is the name of the document
// fetched.
QString TFakeHxActions::AttachName(const QJsonObject& run, const QString& entity)
{
    QString blob = FakeString(run, QStringLiteral("BlobName"));
    // A generated name carries its placeholders: the entity stands for them all.
    static const QRegularExpression placeholder(QStringLiteral("\\[\\[[^\\]]*\\]\\]"));
    if (blob.contains(placeholder))
        return blob.replace(placeholder, entity);
    // Without placeholders the entity goes before the extension: "form.xls" for "North" gives
    // "form_North.xls", and "document" gives "document_North". A dot in first place does not start
    // an extension here, so ".xls" gives ".xls_North".
    const qsizetype dot = blob.lastIndexOf(u'.');
    return dot > 0 ? blob.left(dot) + u'_' + entity + blob.mid(dot) : blob + u'_' + entity;
}

QString TFakeHxActions::PreviewBlob(const TFakeCall& call)
{
    const QJsonObject& run = RequireRun(call, false);
    RequirePreviewable(run, call.Id(0));
    const qint64 item = call.Id(1);
    const QJsonArray entities = run.value(QStringLiteral("Entities")).toArray();
    // Items count from 1, the array from 0: with three entities 1 to 3 are accepted and read
    // places 0 to 2.
    FakeRequireThat(item > 0 && item <= entities.size(), FakeErrUnknownObject,
                    QStringLiteral("run %1 has no item %2").arg(call.Id(0)).arg(item));
    const QString entity = entities.at(item - 1).toString();

    TFakeXmlReply x;
    x.W().writeStartElement(QStringLiteral("root"));
    x.Element(QStringLiteral("BlobName"), AttachName(run, entity));
    // The model's questionnaire stands for the document made for the entity.
    x.Element(QStringLiteral("Data"), m_campaigns.ModelData(FakeJsonInt(run, QStringLiteral("ModelId"))));
    return m_oracle.Ok(x.Text());
}

// Ends a waiting preview either way. Clearing Pending makes a second commit or rollback fail in
// RequireRun and frees the action for deletion. The timeline is cut to one state and the step set
// back, so the next status request sees the end at once.
QString TFakeHxActions::Settle(const TFakeCall& call, bool commit)
{
    QJsonObject& run = RequireRun(call, true);
    run[QStringLiteral("Pending")] = false;
    run[QStringLiteral("Timeline")] = QJsonArray{2};
    run[QStringLiteral("Step")] = 0;
    run[QStringLiteral("Log")] = FakeString(run, QStringLiteral("Log")) + u'\n' + FakeLogEntry(commit ? QStringLiteral("Committed") : QStringLiteral("Rolled back"));
    // Must come last: ApplyRun adds to the log written above, and puts its own error timeline in
    // place of this one if the launch fails.
    if (commit)
        ApplyRun(call.Id(0));
    return m_oracle.Ok();
}

QString TFakeHxActions::DeleteHistory(const TFakeCall& call)
{
    std::vector<qint64> ids;
    // All ids are checked before the first run is erased, so one unknown id leaves the history
    // whole. Text that is not a number is looked up as id 0. An id given twice does no harm, as
    // erasing a key that is already gone does nothing.
    for (const TFakeXmlNode& item : call.XmlAt(0).Children) {
        const qint64 id = FakeIsDecimal(item.Text) ? item.Text.toLongLong() : 0;
        FakeRequireThat(m_state.Find(FakeKind::Runs, id) != nullptr, FakeErrUnknownObject, QStringLiteral("no run \"%1\"").arg(item.Text));
        ids.push_back(id);
    }
    for (qint64 id : ids)
        m_state.Table(FakeKind::Runs).erase(id);
    return m_oracle.Ok();
}

// Called once per oracle. The commands registered here keep a pointer to it, so the oracle must
// live as long as they can be called.
void FakeInstallActions(TFakeHxOracle& oracle)
{
    oracle.OnSection(FakeKind::Actions, [](const QJsonValue& section, TFakeHxState& state) {
        FakeLoadTable(section, state, FakeKind::Actions, [](QJsonObject& a) {
            QString why;
            const auto node = FakeParseXml(FakeString(a, QStringLiteral("Xml")), why);
            // The default of -1 matters: an action without a type would otherwise pass for type 0,
            // a launch. A bad action stops the loading with its name and the reason.
            if (!node || !TFakeHxActions::ActionOk(FakeJsonNumber(a, QStringLiteral("Type"), -1), *node, why))
                throw std::runtime_error(QStringLiteral("action \"%1\": %2").arg(FakeString(a, QStringLiteral("Name")), why).toStdString());
            // The text is written again from the parsed document, so loaded actions are stored in
            // the same form as those from Insert and Edit.
            a[QStringLiteral("Xml")] = FakeNodeText(*node);
        });
    });
    // Execution ids stand apart from the other ids, as the server's do.
    oracle.WithState([](TFakeHxState& state) { state.SetFirstId(FakeKind::Runs, 900001); });
    oracle.OnSection(FakeKind::Runs, [](const QJsonValue& section, TFakeHxState& state) {
        FakeLoadTable(section, state, FakeKind::Runs);
    });
    // The reminder and closing actions of models without them are made when
    // the actions are first listed or asked for, not here: a model's import
    // brings only the actions that travel with it.
    oracle.AfterLoad([](TFakeHxState& state) {
        // Checked after loading, when both tables are filled. List skips an action without a model
        // and the run commands rely on one, so such data is refused at the start.
        for (const auto& [id, a] : state.Table(FakeKind::Actions))
            if (!state.Find(FakeKind::Models, FakeJsonInt(a, QStringLiteral("ModelId"))))
                throw std::runtime_error(QStringLiteral("action %1: no model").arg(id).toStdString());
        for (auto& [id, run] : state.Table(FakeKind::Runs)) {
            const QJsonObject* action = state.Find(FakeKind::Actions, FakeJsonInt(run, QStringLiteral("ActionId")));
            if (!action)
                throw std::runtime_error(QStringLiteral("run %1: no action").arg(id).toStdString());
            // Stored runs may leave out what their action already says. The fields are copied into
            // the run because the history and the preview read them from there; a value the run
            // has itself is kept.
            for (const char* field : {"Name", "Type", "ModelId"})
                if (!run.contains(QString::fromLatin1(field)))
                    run[QString::fromLatin1(field)] = action->value(QString::fromLatin1(field));
            // A stored run has ended: its status is its whole timeline.
            if (!run.contains(QStringLiteral("Timeline")))
                run[QStringLiteral("Timeline")] = QJsonArray{FakeJsonNumber(run, QStringLiteral("Status"), 2)};
        }
    });
    const TFakeHxOracle* o = &oracle;
    using TMethod = QString (TFakeHxActions::*)(const TFakeCall&);
    // Ties a command to a member function: each call makes a new TFakeHxActions on the state it is
    // given. The pointer to the oracle is copied into the inner lambda because the locals of this
    // function are gone when a command arrives.
    const auto declare = [&](TFakeCommand command, TMethod method) {
        oracle.Declare(command, [o, method](const TFakeCall& call, TFakeHxState& state) {
            TFakeHxActions actions(state, *o);
            return (actions.*method)(call);
        });
    };
    // The place of a field in a declaration is the index the method uses: for EditAction, 0 is the
    // action id, 1 the name, 2 the description and 3 the document. Reordering fields means
    // changing the method too.
    const TFakeField action = FakeId(QStringLiteral("action id"));
    const TFakeField run = FakeId(QStringLiteral("execution id"));
    const std::vector<TFakeField> listing = {FakeInt(QStringLiteral("first")), FakeInt(QStringLiteral("count"))};
    const std::vector<TFakeHxState::TPage> actionsPage = {TFakeHxState::PageActions};
    const std::vector<TFakeHxState::TPage> historyPage = {TFakeHxState::PageHistory};
    const TFakeField history = FakeXml(QStringLiteral("root"), {QStringLiteral("Item*")});

    declare({1024, QStringLiteral("ListAction"), true, listing, 0, RightListActions, {}}, &TFakeHxActions::List);
    declare({1037, QStringLiteral("ViewAction"), true, {action}, 0, RightViewAction, {}}, &TFakeHxActions::View);
    declare({1033, QStringLiteral("InsertAction"), true,
             {FakeInt(QStringLiteral("type")), FakeName(QStringLiteral("name")), FakeText(QStringLiteral("description")),
              FakeId(QStringLiteral("model id")), FakeXml(QStringLiteral("root"), {QStringLiteral("Action"), QStringLiteral("?Messages")})},
             0, RightViewAction, actionsPage},
            &TFakeHxActions::Insert);
    declare({1036, QStringLiteral("EditAction"), true,
             {action, FakeName(QStringLiteral("name")), FakeText(QStringLiteral("description")),
              FakeXml(QStringLiteral("root"), {QStringLiteral("Action"), QStringLiteral("?Messages"), QStringLiteral("Additional")})},
             0, RightViewAction, actionsPage},
            &TFakeHxActions::Edit);
    declare({1038, QStringLiteral("DeleteAction"), true, {action}, 0, RightViewAction, actionsPage}, &TFakeHxActions::Delete);
    declare({1089, QStringLiteral("CopyAction"), true, {action}, 0, RightViewAction, actionsPage}, &TFakeHxActions::Copy);
    declare({1104, QStringLiteral("QstRestitActionFromLancement"), true, {action}, 0, RightViewAction, actionsPage},
            &TFakeHxActions::RestitutionFromLaunch);
    declare({1051, QStringLiteral("GetFirstAction"), true, {FakeId(QStringLiteral("model id")), FakeInt(QStringLiteral("action type"))}, 0,
             RightViewAction, {}},
            &TFakeHxActions::FirstAction);
    // Prepare and Execute are declared for any user because each checks the run right itself,
    // after it has found the action and its type. The date document may be left out here; Prepare
    // decides by type whether it must be there.
    declare({1034, QStringLiteral("PrepareAction"), true, {action, FakeXml(QStringLiteral("root"), {QStringLiteral("DateArrete")})}, 1,
             FakeAnyUser, {}},
            &TFakeHxActions::Prepare);
    declare({1026, QStringLiteral("ExecuteAction"), true, {action, FakeText(QStringLiteral("run document"))}, 0, FakeAnyUser, historyPage},
            &TFakeHxActions::Execute);
    // The run-status wait and the preview serve whoever started the run.
    declare({1053, QStringLiteral("GetExeActionStatus"), true, {run}, 0, FakeAnyUser, {}}, &TFakeHxActions::Status);
    declare({1058, QStringLiteral("PreviewAction"), true, {run}, 0, FakeAnyUser, {}}, &TFakeHxActions::Preview);
    declare({1059, QStringLiteral("PreviewBlobAction"), true, {run, FakeId(QStringLiteral("item id"))}, 0, FakeAnyUser, {}},
            &TFakeHxActions::PreviewBlob);
    declare({1056, QStringLiteral("CommitAction"), true, {run}, 0, FakeAnyUser, historyPage}, &TFakeHxActions::Commit);
    declare({1057, QStringLiteral("RollbackAction"), true, {run}, 0, FakeAnyUser, historyPage}, &TFakeHxActions::Rollback);
    declare({1029, QStringLiteral("ListActionExecStatus"), true, listing, 0, RightHistory, {}}, &TFakeHxActions::ExecItems);
    declare({1052, QStringLiteral("ViewActionLog"), true, {run}, 0, RightHistory, {}}, &TFakeHxActions::RunLog);
    // Both commands delete through the same method with the same list of items. They differ in the
    // right asked for: 72 for the first, none in particular for the second.
    declare({1075, QStringLiteral("DeleteHisto"), true, {history}, 0, RightDeleteHistory, historyPage}, &TFakeHxActions::DeleteHistory);
    declare({11, QStringLiteral("ForceDeleteHisto"), false, {history}, 0, FakeAnyUser, historyPage}, &TFakeHxActions::DeleteHistory);
}
