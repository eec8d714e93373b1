/*
 * Drives the campaign actions of the fake server through their whole life: stored, listed, edited,
 * copied, prepared, run, previewed and removed from the history. Requests go out as lists of
 * fields, and replies are checked as text, so the form and order of the XML count as much as its
 * values. An action is stored first and run by its id; the run then has an id of its own, under
 * which its state, log and documents are asked. A request that is malformed gets an ERR reply,
 * whereas a run that cannot do its work is accepted and ends in state 3. Reminder and closing
 * actions belong to the model and need a campaign that a launch has opened.
 */
#include "CampaignOracleFixture.h"

#include <QRegularExpression>

namespace {

// The smallest action of type 5 that the server accepts; the refused inserts below wrap it in a
// faulty document or send it with one faulty field.
const QString kSqlAction = QStringLiteral("<Action CommandTimeout=\"600\"><SQL>select 1</SQL></Action>");

// The text goes into the XML as it is, so the caller must escape it: "A < 2" is passed as "A &lt;
// 2".
QString Sql(const QString& text)
{
    return QStringLiteral("<Action CommandTimeout=\"600\"><SQL>%1</SQL></Action>").arg(text);
}

} // namespace

// The requests all run against one state. Being refused, none of them changes it, so the order of
// the table does not matter.
TEST_F(CampaignOracleTest, BadActionRequestsGetTheServersError)
{
    // Stored under the name that "insert under a name taken" asks for again in capitals.
    const QString sql = QString::number(InsertAction(5, QStringLiteral("Purge"), kSqlAction));
    // The target of the execute cases; its name is also the one that "edit to the launch's name"
    // collides with.
    const QString launch = QString::number(InsertAction(0, QStringLiteral("Launch"), LaunchXml()));
    // Command 1051 finds the model's action of a type, 3 for the reminder and 4 for the closing.
    // Its reply starts with the id, followed by a TAB, and section 0 to 0 cuts out just that.
    const QString reminder = Ok({QStringLiteral("1051"), kAdmin, QString::number(kModel), QStringLiteral("3")}).section(u'\t', 0, 0);
    const QString closing = Ok({QStringLiteral("1051"), kAdmin, QString::number(kModel), QStringLiteral("4")}).section(u'\t', 0, 0);
    const QString model = QString::number(kModel);
    // Fields of an insert after the token: type, name, description, model and document. The model
    // defaults to the known one, so only the case about an unknown model has to name it.
    const auto insert = [&](const QString& type, const QString& name, const QString& xml, const QString& m = QString::number(kModel)) {
        return QStringList{QStringLiteral("1033"), kAdmin, type, name, QStringLiteral("d"), m, xml};
    };
    const auto execute = [&](const QString& xml) { return QStringList{QStringLiteral("1026"), kAdmin, launch, xml}; };
    // A valid run that the execute cases spoil with one replacement each. The replaced text must
    // match what LaunchRun writes to the letter: a replacement that finds nothing leaves the run
    // valid, and the case then fails because no error comes back.
    const QString goodRun = LaunchRun(QStringLiteral("2024-06-30T00:00:00"), false, false, {QStringLiteral("E01")});
    // Code is the expected error code as text, as it stands in the reply.
    struct TCase {
        const char* Name;
        QStringList Request;
        const char* Code;
    };
    // The form is judged apart from the content: a date without its time gives 10005, while a
    // well-formed date for which no campaign exists gives 3001. Names are compared without regard
    // to case, so PURGE meets Purge and launch meets Launch. Reminder and closing actions can be
    // neither inserted, deleted nor copied. The history deletion answers 3001 even for "abc",
    // unlike the view, which answers 10005 for "12a".
    const TCase cases[] = {
        {"list without its second field", {QStringLiteral("1024"), kAdmin, QStringLiteral("0")}, "10005"},
        {"list without token", {QStringLiteral("1024"), QString(), QStringLiteral("0"), QStringLiteral("0")}, "10003"},
        {"list with an unknown token", {QStringLiteral("1024"), QStringLiteral("T-NONE"), QStringLiteral("0"), QStringLiteral("0")}, "10003"},
        {"list without the right", {QStringLiteral("1024"), kValidator, QStringLiteral("0"), QStringLiteral("0")}, "10008"},
        {"view of an unknown id", {QStringLiteral("1037"), kAdmin, QStringLiteral("999")}, "3001"},
        {"view of an id that is no number", {QStringLiteral("1037"), kAdmin, QStringLiteral("12a")}, "10005"},
        {"insert with a raw TAB in its XML", insert(QStringLiteral("5"), QStringLiteral("x"), Doc(QStringLiteral("<root>\t") + kSqlAction + QStringLiteral("</root>"))), "10005"},
        {"insert with a raw CR in its XML", insert(QStringLiteral("5"), QStringLiteral("x"), Doc(QStringLiteral("<root>\r\n") + kSqlAction + QStringLiteral("</root>"))), "10005"},
        {"insert of broken XML", insert(QStringLiteral("5"), QStringLiteral("x"), Doc(QStringLiteral("<root>") + kSqlAction)), "10005"},
        {"insert with Messages before Action", insert(QStringLiteral("5"), QStringLiteral("x"), Doc(QStringLiteral("<root><Messages/>") + kSqlAction + QStringLiteral("</root>"))), "10005"},
        {"insert of an SQL action without SQL", insert(QStringLiteral("5"), QStringLiteral("x"), Doc(QStringLiteral("<root><Action CommandTimeout=\"600\"/></root>"))), "10005"},
        {"insert with a CommandTimeout in letters", insert(QStringLiteral("5"), QStringLiteral("x"), Doc(QStringLiteral("<root><Action CommandTimeout=\"ten\"><SQL/></Action></root>"))), "10005"},
        {"insert of a launch with a flag in words", insert(QStringLiteral("0"), QStringLiteral("x"), Doc(QStringLiteral("<root>") + QString(LaunchXml()).replace(QStringLiteral("<PersoErrorAsErrors>1"), QStringLiteral("<PersoErrorAsErrors>yes")) + QStringLiteral("</root>"))), "10005"},
        {"insert of a reminder", insert(QStringLiteral("3"), QStringLiteral("x"), Doc(QStringLiteral("<root>") + TFakeHxActions::DefaultActionXml(3) + QStringLiteral("</root>"))), "10005"},
        {"insert for an unknown model", insert(QStringLiteral("5"), QStringLiteral("x"), Doc(QStringLiteral("<root>") + kSqlAction + QStringLiteral("</root>")), QStringLiteral("77")), "3001"},
        {"insert under a name taken", insert(QStringLiteral("5"), QStringLiteral("PURGE"), Doc(QStringLiteral("<root>") + kSqlAction + QStringLiteral("</root>"))), "3002"},
        {"insert without a name", insert(QStringLiteral("5"), QStringLiteral(" "), Doc(QStringLiteral("<root>") + kSqlAction + QStringLiteral("</root>"))), "10005"},
        {"edit without Additional", {QStringLiteral("1036"), kAdmin, sql, QStringLiteral("Purge"), QStringLiteral("d"), Doc(QStringLiteral("<root>") + kSqlAction + QStringLiteral("</root>"))}, "10005"},
        {"edit to the launch's name", {QStringLiteral("1036"), kAdmin, sql, QStringLiteral("launch"), QStringLiteral("d"), Doc(QStringLiteral("<root>") + kSqlAction + QStringLiteral("<Additional SyncActId=\"0\"/></root>"))}, "3002"},
        {"delete of the reminder", {QStringLiteral("1038"), kAdmin, reminder}, "10005"},
        {"copy of the closing", {QStringLiteral("1089"), kAdmin, closing}, "10005"},
        {"restitution from an SQL action", {QStringLiteral("1104"), kAdmin, sql}, "10005"},
        {"first action of an unknown model", {QStringLiteral("1051"), kAdmin, QStringLiteral("77"), QStringLiteral("3")}, "3001"},
        {"prepare a reminder with a date in the wrong form", {QStringLiteral("1034"), kAdmin, reminder, Doc(QStringLiteral("<root><DateArrete>2024-06-30</DateArrete></root>"))}, "10005"},
        {"prepare a reminder without campaign", {QStringLiteral("1034"), kAdmin, reminder, Doc(QStringLiteral("<root><DateArrete>2024-06-30T00:00:00</DateArrete></root>"))}, "3001"},
        {"prepare a launch with a parameter too many", {QStringLiteral("1034"), kAdmin, launch, Doc(QStringLiteral("<root/>"))}, "10005"},
        {"execute without the right", {QStringLiteral("1026"), kValidator, launch, goodRun}, "10008"},
        {"execute with a flag in words", execute(QString(goodRun).replace(QStringLiteral("<DiagMode>0"), QStringLiteral("<DiagMode>yes"))), "10005"},
        {"execute a diagnostic preview", execute(QString(goodRun).replace(QStringLiteral("<DiagMode>0"), QStringLiteral("<DiagMode>1")).replace(QStringLiteral("<Preview>0"), QStringLiteral("<Preview>1"))), "10005"},
        {"execute with a date with time", execute(QString(goodRun).replace(QStringLiteral("T00:00:00"), QStringLiteral("T12:00:00"))), "10005"},
        {"execute with a reminder message", execute(QString(goodRun).replace(QStringLiteral("Type=\"0\""), QStringLiteral("Type=\"5\""))), "10005"},
        {"execute with an unknown message", execute(QString(goodRun).replace(QStringLiteral("Id=\"31\""), QStringLiteral("Id=\"99\""))), "3001"},
        {"execute with a message without Auto", execute(QString(goodRun).replace(QStringLiteral("<Auto To=\"0\" CC=\"0\" BCC=\"0\"/>"), QString())), "10005"},
        {"execute for an unknown entity", execute(QString(goodRun).replace(QStringLiteral(">E01<"), QStringLiteral(">E99<"))), "10005"},
        {"execute without Kernel", execute(QString(goodRun).replace(QStringLiteral("<Kernel>"), QStringLiteral("<Kernels>")).replace(QStringLiteral("</Kernel>"), QStringLiteral("</Kernels>"))), "10005"},
        {"execute SQL with a non-empty root", {QStringLiteral("1026"), kAdmin, sql, Doc(QStringLiteral("<root><DiagMode>0</DiagMode></root>"))}, "10005"},
        {"status of an unknown run", {QStringLiteral("1053"), kAdmin, QStringLiteral("5")}, "3001"},
        {"log of an unknown run", {QStringLiteral("1052"), kAdmin, QStringLiteral("5")}, "3001"},
        {"preview of an unknown run", {QStringLiteral("1058"), kAdmin, QStringLiteral("5")}, "3001"},
        {"history deletion of an unknown run", {QStringLiteral("1075"), kAdmin, Doc(QStringLiteral("<root><Item>5</Item></root>"))}, "3001"},
        {"history deletion of a run that is no number", {QStringLiteral("1075"), kAdmin, Doc(QStringLiteral("<root><Item>abc</Item></root>"))}, "3001"},
        {"history deletion with another element", {QStringLiteral("1075"), kAdmin, Doc(QStringLiteral("<root><Run>5</Run></root>"))}, "10005"},
    };
    for (const TCase& c : cases) {
        // Without this the count below would include the refusals of the earlier cases.
        m_oracle.ClearComplaints();
        const QString reply = Send(c.Request);
        EXPECT_EQ(Code(reply), QLatin1String(c.Code)) << c.Name << ": " << reply.toStdString();
        EXPECT_EQ(Complaints().size(), 1) << c.Name << ": the refusal is logged once";
    }
}

// Follows one SQL action through insert, list, view, edit, copy and deletion, and looks at the
// reply after each step.
TEST_F(CampaignOracleTest, ActionsReadBackAsTheyWereStored)
{
    // Read before the insert, to show that storing an action moves the time of the actions page.
    const QString before = LastChange(TFakeHxState::PageActions);
    // The accented name and the escaped "<" must both come back as they were sent, neither lost
    // nor escaped twice.
    const qint64 id = InsertAction(5, QStringLiteral("Purge é"), Sql(QStringLiteral("delete from T where A &lt; 2")));
    EXPECT_GT(LastChange(TFakeHxState::PageActions), before);

    const QString list = Ok({QStringLiteral("1024"), kAdmin, QStringLiteral("0"), QStringLiteral("0")});
    EXPECT_TRUE(list.contains(QStringLiteral("<AId>%1</AId>").arg(id)));
    EXPECT_TRUE(list.contains(QStringLiteral("<Name>Purge é</Name>")));
    EXPECT_TRUE(list.contains(QStringLiteral("<ModelName>Enquête annuelle</ModelName>")));
    // Every model has its reminder and its closing action.
    EXPECT_EQ(list.count(QStringLiteral("<Type>3</Type>")), 2);
    EXPECT_EQ(list.count(QStringLiteral("<Type>4</Type>")), 2);

    const QString view = Ok({QStringLiteral("1037"), kAdmin, QString::number(id)});
    // The view puts the id and a TAB before its XML, unlike the list above, whose rows carry the
    // id in <AId>.
    EXPECT_TRUE(view.startsWith(QString::number(id) + u'\t'));
    EXPECT_TRUE(view.contains(QStringLiteral("<SQL>delete from T where A &lt; 2</SQL>")));
    // The action has no synchronised one yet and shows 0; the edit below sets 42.
    EXPECT_TRUE(view.contains(QStringLiteral("<Additional SyncActId=\"0\"/>")));
    // A raw CR is refused inside a request, so a reply that the client may send back must not
    // contain one.
    EXPECT_FALSE(view.contains(u'\r'));

    // An edit sends name, description and document anew. <Additional> has to follow <Action> here;
    // without it the edit is refused.
    Ok({QStringLiteral("1036"), kAdmin, QString::number(id), QStringLiteral("Purge 2"), QStringLiteral("d2"),
        Doc(QStringLiteral("<root>%1<Additional SyncActId=\"42\"/></root>").arg(Sql(QStringLiteral("select 2"))))});
    const QString edited = Ok({QStringLiteral("1037"), kAdmin, QString::number(id)});
    EXPECT_TRUE(edited.contains(QStringLiteral("<SQL>select 2</SQL>")));
    EXPECT_TRUE(edited.contains(QStringLiteral("SyncActId=\"42\"")));

    // The copy's id is the whole reply. Its name is built from the edited name, which shows that
    // the copy is taken from the current state of the action.
    const qint64 copy = Ok({QStringLiteral("1089"), kAdmin, QString::number(id)}).toLongLong();
    EXPECT_TRUE(Ok({QStringLiteral("1024"), kAdmin, QStringLiteral("0"), QStringLiteral("0")}).contains(QStringLiteral("<Name>Copie de Purge 2</Name>")));
    Ok({QStringLiteral("1038"), kAdmin, QString::number(copy)});
    // The copy is gone after its deletion, and its id is no longer known to the view.
    EXPECT_EQ(Code(Send({QStringLiteral("1037"), kAdmin, QString::number(copy)})), QLatin1String("3001"));

    // The reply is the id, a TAB and the XML, so the XML starts at field 1.
    const QString first = Ok({QStringLiteral("1051"), kAdmin, QString::number(kModel), QStringLiteral("4")});
    EXPECT_TRUE(first.section(u'\t', 1).startsWith(QLatin1String("<?xml")));
    EXPECT_TRUE(first.contains(QStringLiteral("<DoSendMessage>1</DoSendMessage>")));
}

// Command 1104 makes a new action out of a stored launch. It takes over the mailing part, adds
// parameters of its own and leaves out what belongs to a launch only.
TEST_F(CampaignOracleTest, RestitutionFromLaunchKeepsTheKernelAndGainsItsParams)
{
    const qint64 launch = InsertAction(0, QStringLiteral("Launch"), LaunchXml());
    const qint64 restit = Ok({QStringLiteral("1104"), kAdmin, QString::number(launch)}).toLongLong();
    const QString view = Ok({QStringLiteral("1037"), kAdmin, QString::number(restit)});
    EXPECT_TRUE(view.contains(QStringLiteral("<DiffusionAxis>ENTITE</DiffusionAxis>")));
    EXPECT_TRUE(view.contains(QStringLiteral("<DoSendMails>1</DoSendMails>")));
    // The authentication mode has no place in the new action and must not be carried over.
    EXPECT_FALSE(view.contains(QStringLiteral("AuthentMode")));
    // What the server made must pass its own checks when the client sends it back.
    const QString action = view.mid(view.indexOf(QStringLiteral("<Action")));
    // "</Action>" has 9 characters, so adding 9 to its position keeps the closing tag in the cut.
    const QString body = action.left(action.indexOf(QStringLiteral("</Action>")) + 9);
    // An edit checks the action as strictly as any other request, so an element that the
    // conversion put in the wrong place would be refused here.
    Ok({QStringLiteral("1036"), kAdmin, QString::number(restit), QStringLiteral("R"), QString(),
        Doc(QStringLiteral("<root>%1<Additional SyncActId=\"0\"/></root>").arg(body))});
}

// The run dialog picks the first message of the prepared action: a launch
// offers only the Submission messages its run may mail.
TEST_F(CampaignOracleTest, APreparedLaunchOffersOnlyTheMessagesItsRunMayMail)
{
    // The launch is prepared without a document; the table of bad requests shows that a launch
    // takes none.
    const qint64 launch = InsertAction(0, QStringLiteral("Launch"), LaunchXml());
    const QString prepared = Ok({QStringLiteral("1034"), kAdmin, QString::number(launch)});
    EXPECT_TRUE(prepared.contains(QStringLiteral("Type=\"0\""))) << prepared.toStdString();
    // The expression stays within one <Message> tag, because [^>] cannot pass its end. It matches
    // a type that starts with 1 to 9, so only messages of type 0 may be offered.
    EXPECT_FALSE(prepared.contains(QRegularExpression(QStringLiteral("<Message [^>]*Type=\"[1-9]")))) << prepared.toStdString();
}

// Each case is a request that the server accepts; what differs is how the run ends, which shows in
// its states, its error code, its warning and its log.
TEST_F(CampaignOracleTest, RunsEndAsTheirRequestSays)
{
    // One launch action serves several cases, since an action can be run again with other
    // parameters.
    const qint64 launch = InsertAction(0, QStringLiteral("Launch"), LaunchXml());
    const QString date = QStringLiteral("2024-06-30T00:00:00");
    // Timeline holds the states the run goes through, separated by blanks. The last is how it
    // ends: 2 for success, 3 for an error, 4 for a preview that waits and 5 for a diagnostic.
    // InLog is only a part of the log.
    struct TCase {
        const char* Name;
        qint64 Action;
        QString Parameter;
        const char* Timeline;
        const char* ErrorCode;
        const char* Warning;
        const char* InLog;
    };
    // The actions are inserted while the table is built, so all of them exist before the first
    // run; they need different names because a taken name is refused. A faulty or empty SQL text
    // is accepted on insert and fails only when it runs, with 5002. The entity without an address
    // still ends in state 2 and sets the warning instead. The integration takes a date for which
    // nothing was launched, which gives 5003.
    const TCase cases[] = {
        {"SQL", InsertAction(5, QStringLiteral("S1"), Sql(QStringLiteral("update T set A = 1"))), Doc(QStringLiteral("<root/>")), "0 1 2", "0", "0", "SQL run: update T"},
        {"SQL in error", InsertAction(5, QStringLiteral("S2"), Sql(QStringLiteral("updte T"))), Doc(QStringLiteral("<root/>")), "0 1 3", "5002", "0", "Incorrect syntax near 'updte'"},
        {"empty SQL", InsertAction(5, QStringLiteral("S3"), Sql(QString())), Doc(QStringLiteral("<root/>")), "0 1 3", "5002", "0", "No SQL"},
        {"launch", launch, LaunchRun(date, false, false, {QStringLiteral("E01"), QStringLiteral("E02")}), "0 1 2", "0", "0", "Questionnaires sent to E01, E02"},
        {"launch to nobody", launch, LaunchRun(date, false, false, {}), "0 1 3", "5001", "0", "No recipient selected"},
        {"diagnostic launch", launch, LaunchRun(date, true, false, {QStringLiteral("E01")}), "0 1 5", "0", "0", "Diagnostic"},
        {"preview launch", launch, LaunchRun(date, false, true, {QStringLiteral("E03")}), "0 1 4", "0", "0", "Preview of 1 documents"},
        {"launch to an entity without address", launch, LaunchRun(QStringLiteral("2024-07-31T00:00:00"), false, false, {QStringLiteral("E05")}), "0 1 2", "0", "1", "E05 has no e-mail"},
        {"integration of a date without answers", InsertAction(1, QStringLiteral("I"), QStringLiteral("<Action CommandTimeout=\"600\"><ExportParams><Mode>0</Mode><ValidationStatus>0</ValidationStatus><UseValidationAxes>1</UseValidationAxes><ExportQstSentWithoutAnswer>0</ExportQstSentWithoutAnswer><OmbrelColumns/></ExportParams><PjParams><RootPath/><PurgePath>0</PurgePath><AddDateArreteToPath>0</AddDateArreteToPath><AddActionNameToPath>0</AddActionNameToPath></PjParams><Compartments/></Action>")),
         Doc(QStringLiteral("<root><DateArrete>2023-01-31T00:00:00</DateArrete><DiagMode>0</DiagMode></root>")), "0 1 3", "5003", "0", "No answer to integrate"},
    };
    for (const TCase& c : cases) {
        // The reply to an execute is the id of the run, used for all the questions that follow.
        const qint64 run = Ok({QStringLiteral("1026"), kAdmin, QString::number(c.Action), c.Parameter}).toLongLong();
        ASSERT_GT(run, 0) << c.Name;
        // The history has its end before anyone asked its state.
        const QRegularExpression listed(QStringLiteral("<ACSId>%1</ACSId>\\s*<Status>(\\d)</Status>").arg(run));
        // The last character of the timeline is the final state: for "0 1 3" the history must
        // already show 3.
        EXPECT_EQ(listed.match(Ok({QStringLiteral("1029"), kAdmin, QStringLiteral("0"), QStringLiteral("0")})).captured(1),
                  QString::fromLatin1(c.Timeline).right(1))
            << c.Name;
        // Asking for the state still goes through 0 and 1 first, although the history above
        // already has the end.
        EXPECT_EQ(Timeline(run).join(u' '), QLatin1String(c.Timeline)) << c.Name;
        // The status reply has four fields; the second is the error code and the third the
        // warning.
        const QStringList status = Ok({QStringLiteral("1053"), kAdmin, QString::number(run)}).split(u'\t');
        ASSERT_EQ(status.size(), 4) << c.Name;
        EXPECT_EQ(status.at(1), QLatin1String(c.ErrorCode)) << c.Name;
        EXPECT_EQ(status.at(2), QLatin1String(c.Warning)) << c.Name;
        const QString log = Ok({QStringLiteral("1052"), kAdmin, QString::number(run)});
        // The full log is printed when the expected part is missing.
        EXPECT_TRUE(log.contains(QLatin1String(c.InLog))) << c.Name << ": " << log.toStdString();
        // Asking for state and log must not have removed the run from the history.
        EXPECT_TRUE(Ok({QStringLiteral("1029"), kAdmin, QStringLiteral("0"), QStringLiteral("0")}).contains(QStringLiteral("<ACSId>%1</ACSId>").arg(run)))
            << c.Name;
    }
}

// A report has no questionnaire: its previewed documents are named after the files it generates, the
// entity in place of the placeholders, so that the client can tell what it opens.
TEST_F(CampaignOracleTest, AReportPreviewNamesItsDocumentsAfterTheFilesItGenerates)
{
    const qint64 report = InsertAction(
        2, QStringLiteral("Report"),
        QStringLiteral("<Action CommandTimeout=\"600\"><AuthEMailRedirecting>1</AuthEMailRedirecting>"
                       "<AddressBook><TableName>BOOK</TableName><AxeEMail>EMAIL</AxeEMail></AddressBook>"
                       "<AffectationRuleTable><TableName>RULES</TableName><AxeLinkAddrBook>ENTITE</AxeLinkAddrBook>"
                       "<DiffusionAxis>ENTITE</DiffusionAxis></AffectationRuleTable><Params>"
                       "<FullGeneratedFilesPath>\\\\srv\\out\\Report_[[ENTITE]].xlsx</FullGeneratedFilesPath>"
                       "<DoSendMails>1</DoSendMails><DoWriteFiles>0</DoWriteFiles><DoZipFiles>0</DoZipFiles>"
                       "<DoZipCopiedFiles>0</DoZipCopiedFiles><Format>1</Format></Params><Tables/></Action>"));
    ASSERT_GT(report, 0);
    // Preview is 1 and DiagMode 0, so the run stops in state 4. The kernel holds two sets, one for
    // each entity, and so gives two documents.
    const qint64 run = Ok({QStringLiteral("1026"), kAdmin, QString::number(report),
                           Doc(QStringLiteral("<root><DiagMode>0</DiagMode><Preview>1</Preview>%1<Kernel>%2%3</Kernel></root>")
                                   .arg(Message(34, 6), Set(QStringLiteral("E01")), Set(QStringLiteral("E02"))))})
                           .toLongLong();
    ASSERT_EQ(Timeline(run).last(), QStringLiteral("4"));
    const QString preview = Ok({QStringLiteral("1058"), kAdmin, QString::number(run)});
    EXPECT_TRUE(preview.contains(QStringLiteral("<AttachName>Report_E01.xlsx</AttachName>"))) << preview.toStdString();
    EXPECT_TRUE(preview.contains(QStringLiteral("<AttachName>Report_E02.xlsx</AttachName>"))) << preview.toStdString();
    // Documents are numbered from 1 in the order of the sets, so number 2 is the one for E02. Its
    // name must be the same here as in the preview's list.
    EXPECT_TRUE(Ok({QStringLiteral("1059"), kAdmin, QString::number(run), QStringLiteral("2")})
                    .contains(QStringLiteral("<BlobName>Report_E02.xlsx</BlobName>")));
}

// Two previews of the same launch are compared: the first is committed and sends its
// questionnaires, the second is rolled back and leaves the campaign as it was.
TEST_F(CampaignOracleTest, APreviewWaitsForItsCommitOrRollback)
{
    const qint64 launch = InsertAction(0, QStringLiteral("Launch"), LaunchXml());
    const QString date = QStringLiteral("2024-06-30T00:00:00");
    // The two flags of LaunchRun are diagnostic and preview, in this order.
    const qint64 run = Ok({QStringLiteral("1026"), kAdmin, QString::number(launch),
                           LaunchRun(date, false, true, {QStringLiteral("E01"), QStringLiteral("E02")})})
                           .toLongLong();
    // State 4 is the precondition for everything below: only a waiting preview can be committed or
    // rolled back.
    ASSERT_EQ(Timeline(run).last(), QStringLiteral("4"));
    const QString preview = Ok({QStringLiteral("1058"), kAdmin, QString::number(run)});
    // One item for each entity of the run.
    EXPECT_EQ(preview.count(QStringLiteral("<Item>")), 2);
    EXPECT_TRUE(preview.contains(QStringLiteral("<AttachName>Annual_E02.qstx</AttachName>")));
    // The preview list has no field before its XML, so it must not contain a TAB at all.
    EXPECT_FALSE(preview.contains(u'\t'));
    const QString blob = Ok({QStringLiteral("1059"), kAdmin, QString::number(run), QStringLiteral("2")});
    // Cuts out the text between <Data> and </Data>: first what follows the opening tag, then what
    // comes before the closing one.
    const QString data = blob.section(QStringLiteral("<Data>"), 1).section(QStringLiteral("</Data>"), 0, 0);
    EXPECT_EQ(data, kModelData) << "the model's questionnaire";
    EXPECT_TRUE(blob.contains(QStringLiteral("<BlobName>Annual_E02.qstx</BlobName>")));
    // The run made two documents, so number 3 does not exist.
    EXPECT_EQ(Code(Send({QStringLiteral("1059"), kAdmin, QString::number(run), QStringLiteral("3")})), QLatin1String("3001"));
    // Nothing was sent before the commit.
    EXPECT_FALSE(Ok({QStringLiteral("1039"), kAdmin, QStringLiteral("0"), QStringLiteral("0")}).contains(QStringLiteral("<Campaign>")));
    // While its preview waits, the launch is in use and cannot be deleted.
    EXPECT_EQ(Code(Send({QStringLiteral("1038"), kAdmin, QString::number(launch)})), QLatin1String("3003"));

    // The commit is what sends: only now is there a campaign, with the two questionnaires for E01
    // and E02.
    Ok({QStringLiteral("1056"), kAdmin, QString::number(run)});
    EXPECT_TRUE(Ok({QStringLiteral("1039"), kAdmin, QStringLiteral("0"), QStringLiteral("0")}).contains(QStringLiteral("<NbQstSent>2</NbQstSent>")));
    // No 0 and 1 this time: a committed run is finished at once and reports 2 from the first
    // question on.
    EXPECT_EQ(Timeline(run).join(u' '), QLatin1String("2"));
    // Nothing waits any more, so a second commit, a rollback and the preview list are all refused
    // with 3001. A commit can therefore not send twice.
    for (const char* code : {"1056", "1057", "1058"})
        EXPECT_EQ(Code(Send({QLatin1String(code), kAdmin, QString::number(run)})), QLatin1String("3001")) << code;

    // Another entity, so that a wrongly sent questionnaire would show as 3 instead of 2 in the
    // count below.
    const qint64 second = Ok({QStringLiteral("1026"), kAdmin, QString::number(launch),
                              LaunchRun(date, false, true, {QStringLiteral("E03")})})
                              .toLongLong();
    Ok({QStringLiteral("1057"), kAdmin, QString::number(second)});
    const QString campaigns = Ok({QStringLiteral("1039"), kAdmin, QStringLiteral("0"), QStringLiteral("0")});
    EXPECT_TRUE(campaigns.contains(QStringLiteral("<NbQstSent>2</NbQstSent>"))) << "a rollback sends nothing";
    // The rolled back run does not count as a launch of the campaign either.
    EXPECT_TRUE(campaigns.contains(QStringLiteral("<NbLaunch>1</NbLaunch>")));
    // The run itself stays, and its log tells how it ended.
    EXPECT_TRUE(Ok({QStringLiteral("1052"), kAdmin, QString::number(second)}).contains(QStringLiteral("Rolled back")));
}

// A diagnostic run makes documents that can be looked at like those of a preview, but it is
// already finished and has nothing to decide.
TEST_F(CampaignOracleTest, ADiagnosticRunsDocumentsArePreviewedButNeverCommitted)
{
    const qint64 launch = InsertAction(0, QStringLiteral("Launch"), LaunchXml());
    const qint64 run = Ok({QStringLiteral("1026"), kAdmin, QString::number(launch),
                           LaunchRun(QStringLiteral("2024-06-30T00:00:00"), true, false, {QStringLiteral("E01")})})
                           .toLongLong();
    // State 5 and not 4: the run does not wait for anything.
    ASSERT_EQ(Timeline(run).last(), QStringLiteral("5"));
    EXPECT_EQ(Ok({QStringLiteral("1058"), kAdmin, QString::number(run)}).count(QStringLiteral("<Item>")), 1);
    EXPECT_TRUE(Ok({QStringLiteral("1059"), kAdmin, QString::number(run), QStringLiteral("1")}).contains(QStringLiteral("<Data>")));
    // Commit and rollback answer as for a run that is not known, because no preview waits under
    // this id.
    for (const char* code : {"1056", "1057"})
        EXPECT_EQ(Code(Send({QLatin1String(code), kAdmin, QString::number(run)})), QLatin1String("3001")) << code;
}

// Goes through a campaign in its order: launch, reminders, closing and reopening. The steps build
// on each other, so each needs the state that the one before has left.
TEST_F(CampaignOracleTest, ReminderAndClosingRunOnTheirCampaign)
{
    const QString date = QStringLiteral("2024-06-30T00:00:00");
    // Opens the campaign. Without it the reminder could not even be prepared, as the table of bad
    // requests shows.
    Launch(date, {QStringLiteral("E01"), QStringLiteral("E02"), QStringLiteral("E03")});
    const QString reminder = Ok({QStringLiteral("1051"), kAdmin, QString::number(kModel), QStringLiteral("3")}).section(u'\t', 0, 0);
    const QString closing = Ok({QStringLiteral("1051"), kAdmin, QString::number(kModel), QStringLiteral("4")}).section(u'\t', 0, 0);
    // Preparing needs only the date, which together with the action's model identifies the
    // campaign.
    const QString dateDoc = Doc(QStringLiteral("<root><DateArrete>%1</DateArrete></root>").arg(date));

    const QString prepared = Ok({QStringLiteral("1034"), kAdmin, reminder, dateDoc});
    // One <VS> for each entity the launch reached, so three for E01, E02 and E03.
    EXPECT_EQ(prepared.count(QStringLiteral("<VS ")), 3);
    EXPECT_TRUE(prepared.contains(QStringLiteral("<Message Id=\"32\" Type=\"5\"")));
    EXPECT_TRUE(prepared.contains(QStringLiteral("<KernelCols>")));

    const QString params = QStringLiteral("<Params><AttachQst>0</AttachQst><AttachHisto>0</AttachHisto><AttachPDF>1</AttachPDF></Params>");
    // With AutoSelect the server picks the entities itself. Here it takes those without an answer,
    // and as nobody has answered, the reminder goes to all three.
    const QString autoRun = Doc(QStringLiteral("<root><DateArrete>%1</DateArrete><AutoSelect>1</AutoSelect><AutoSelectNoAnswers>1</AutoSelectNoAnswers>"
                                               "<AutoSelectPending>0</AutoSelectPending><AutoSelectInvalidated>0</AutoSelectInvalidated>%2%3</root>")
                                    .arg(date, params, Message(32, 5)));
    const qint64 run = Ok({QStringLiteral("1026"), kAdmin, reminder, autoRun}).toLongLong();
    EXPECT_EQ(Timeline(run).join(u' '), QLatin1String("0 1 2"));
    EXPECT_TRUE(Ok({QStringLiteral("1052"), kAdmin, QString::number(run)}).contains(QStringLiteral("Reminder sent to E01, E02, E03")));

    // AutoSelect is now 0, but the selection flags are still there and the <List> is missing. The
    // two forms may not be mixed, so the request itself is refused and no run begins.
    const QString mixed = QString(autoRun).replace(QStringLiteral("<AutoSelect>1"), QStringLiteral("<AutoSelect>0"));
    EXPECT_EQ(Code(Send({QStringLiteral("1026"), kAdmin, reminder, mixed})), QLatin1String("10005"));
    // The other form: no selection flags, but a <List> that names the entities.
    const QString byHand = Doc(QStringLiteral("<root><DateArrete>%1</DateArrete><AutoSelect>0</AutoSelect><List>%2</List>%3%4</root>")
                                   .arg(date, Set(QStringLiteral("E02")), params, Message(32, 5)));
    const qint64 manual = Ok({QStringLiteral("1026"), kAdmin, reminder, byHand}).toLongLong();
    EXPECT_TRUE(Ok({QStringLiteral("1052"), kAdmin, QString::number(manual)}).contains(QStringLiteral("Reminder sent to E02")));

    // A closing sends a message of type 4, where the reminder used one of type 5.
    const QString close = Doc(QStringLiteral("<root><DateArrete>%1</DateArrete>%2<Params><DoSendMessage>1</DoSendMessage><AttachQst>0</AttachQst>"
                                             "<AttachPDF>0</AttachPDF><AttachHisto>0</AttachHisto></Params></root>")
                                  .arg(date, Message(33, 4)));
    EXPECT_EQ(Timeline(Ok({QStringLiteral("1026"), kAdmin, closing, close}).toLongLong()).last(), QStringLiteral("2"));
    // Status 1 in the campaign list means closed; reopening below brings back 0.
    EXPECT_TRUE(Ok({QStringLiteral("1039"), kAdmin, QStringLiteral("0"), QStringLiteral("0")}).contains(QStringLiteral("<Status>1</Status>")));
    // A closed campaign can be closed no more and takes no launch.
    EXPECT_EQ(Timeline(Ok({QStringLiteral("1026"), kAdmin, closing, close}).toLongLong()).last(), QStringLiteral("3"));
    // E04 was not in the first launch, so a second questionnaire for the same entity cannot be the
    // reason for the failure.
    const qint64 launch = InsertAction(0, QStringLiteral("Again"), LaunchXml());
    // The request is well formed and gets a run id; the closed campaign makes the run end in state
    // 3 rather than giving an ERR reply.
    EXPECT_EQ(Timeline(Ok({QStringLiteral("1026"), kAdmin, QString::number(launch), LaunchRun(date, false, false, {QStringLiteral("E04")})}).toLongLong())
                  .last(),
              QStringLiteral("3"));

    // Reopens the campaign, which is named by its model and date and not by an id.
    Ok({QStringLiteral("1071"), kAdmin, QString::number(kModel), date});
    EXPECT_TRUE(Ok({QStringLiteral("1039"), kAdmin, QStringLiteral("0"), QStringLiteral("0")}).contains(QStringLiteral("<Status>0</Status>")));
    // The campaign is open again, so there is nothing left to reopen.
    EXPECT_EQ(Code(Send({QStringLiteral("1071"), kAdmin, QString::number(kModel), date})), QLatin1String("10005"));
}

// Two runs of one action, so that the deletion of the first can be seen to leave the second alone.
TEST_F(CampaignOracleTest, DeletedRunsLeaveTheHistory)
{
    const qint64 sql = InsertAction(5, QStringLiteral("S"), kSqlAction);
    const qint64 a = Ok({QStringLiteral("1026"), kAdmin, QString::number(sql), Doc(QStringLiteral("<root/>"))}).toLongLong();
    const qint64 b = Ok({QStringLiteral("1026"), kAdmin, QString::number(sql), Doc(QStringLiteral("<root/>"))}).toLongLong();
    // Taken after both runs, because a run may move the time of the history page too.
    const QString before = LastChange(TFakeHxState::PageHistory);
    // One unknown id and nothing is deleted.
    EXPECT_EQ(Code(Send({QStringLiteral("1075"), kAdmin, Doc(QStringLiteral("<root><Item>%1</Item><Item>4</Item></root>").arg(a))})),
              QLatin1String("3001"));
    // The same run that the refused request named, which works only if that request deleted
    // nothing.
    Ok({QStringLiteral("1075"), kAdmin, Doc(QStringLiteral("<root><Item>%1</Item></root>").arg(a))});
    EXPECT_GT(LastChange(TFakeHxState::PageHistory), before);
    const QString runs = Ok({QStringLiteral("1029"), kAdmin, QStringLiteral("0"), QStringLiteral("0")});
    EXPECT_FALSE(runs.contains(QStringLiteral("<ACSId>%1</ACSId>").arg(a)));
    // The other run of the same action must still be listed.
    EXPECT_TRUE(runs.contains(QStringLiteral("<ACSId>%1</ACSId>").arg(b)));
    // A deleted run is unknown to the status request as well, not merely hidden from the list.
    EXPECT_EQ(Code(Send({QStringLiteral("1053"), kAdmin, QString::number(a)})), QLatin1String("3001"));
    // The forced deletion needs no token.
    Ok({QStringLiteral("11"), Doc(QStringLiteral("<root><Item>%1</Item></root>").arg(b))});
    // The deletion worked although the request carried no session, and the log has gone with the
    // run.
    EXPECT_EQ(Code(Send({QStringLiteral("1052"), kAdmin, QString::number(b)})), QLatin1String("3001"));
}

namespace {

// The XML without the indentation between elements.
QString Compact(QString xml)
{
    // Only white space that fills the whole gap between two tags is removed; blanks inside a text
    // stay. An element that holds nothing but blanks would come out empty, so the cases below must
    // not use one.
    static const QRegularExpression between(QStringLiteral(">\\s+<"));
    return xml.replace(between, QStringLiteral("><")).trimmed();
}

} // namespace

// Stores one action of each type from 0 to 6 and compares the <Action> of its view with what was
// sent, character by character apart from the indentation.
TEST_F(CampaignOracleTest, EveryTypeReadsBackWhatItStored)
{
    // The mailing part shared by types 2 and 6. It has no <DiffusionAxis>, so the view must not
    // add one.
    const QString kernel = QStringLiteral("<AuthEMailRedirecting>0</AuthEMailRedirecting><AddressBook><TableName>B</TableName><AxeEMail>EMAIL</AxeEMail>"
                                          "</AddressBook><AffectationRuleTable><TableName>R</TableName><AxeLinkAddrBook>ENTITE</AxeLinkAddrBook>"
                                          "</AffectationRuleTable>");
    struct TCase {
        int Type;
        QString Action;
    };
    // The texts are written without indentation and in the server's order of elements, since they
    // are compared as text. Escaped characters such as &amp; and &gt; must come back escaped. Many
    // values differ from those used elsewhere, such as the timeout of 45, so that a default put in
    // place of a stored value is noticed.
    const TCase cases[] = {
        {0, LaunchXml()},
        {1, QStringLiteral("<Action CommandTimeout=\"45\"><ExportParams><Mode>1</Mode><ValidationStatus>2</ValidationStatus><UseValidationAxes>0</UseValidationAxes>"
                           "<ExportQstSentWithoutAnswer>1</ExportQstSentWithoutAnswer><Axes><Axis>REGION</Axis></Axes><OmbrelColumns><OmbrelColumn Type=\"3\">R</OmbrelColumn>"
                           "</OmbrelColumns></ExportParams><PjParams><RootPath>/srv/pj</RootPath><PurgePath>1</PurgePath><AddDateArreteToPath>0</AddDateArreteToPath>"
                           "<AddActionNameToPath>1</AddActionNameToPath></PjParams><Compartments/><DateArrete Table=\"T\" Column=\"D\"/></Action>")},
        {2, QStringLiteral("<Action CommandTimeout=\"600\">%1<Params><FullGeneratedFilesPath>R_[[ENTITE]].xlsx</FullGeneratedFilesPath><DoSendMails>1</DoSendMails>"
                           "<DoWriteFiles>0</DoWriteFiles><DoZipFiles>1</DoZipFiles><DoZipCopiedFiles>0</DoZipCopiedFiles><Format>2</Format></Params><Tables><Table>"
                           "<Name>V</Name><SheetName>S &amp; T</SheetName><QuotePlusMinusStrings>1</QuotePlusMinusStrings></Table></Tables></Action>").arg(kernel)},
        {3, QStringLiteral("<Action CommandTimeout=\"600\"><Params><AttachQst>1</AttachQst><AttachHisto>1</AttachHisto><AttachPDF>0</AttachPDF></Params></Action>")},
        {4, QStringLiteral("<Action CommandTimeout=\"600\"><Params><DoSendMessage>0</DoSendMessage><AttachQst>1</AttachQst><AttachPDF>1</AttachPDF><AttachHisto>0</AttachHisto></Params></Action>")},
        {5, Sql(QStringLiteral("select 'x' from T where A &gt; 'é'"))},
        {6, QStringLiteral("<Action CommandTimeout=\"600\">%1<TaggedQstName>a.qstx</TaggedQstName><PublicationFlags>11</PublicationFlags><PersoErrorAsErrors>0</PersoErrorAsErrors>"
                           "<Compartments/><Params><DoSendMails>0</DoSendMails><DoWriteFiles>1</DoWriteFiles><DoZipFiles>0</DoZipFiles><DoZipCopiedFiles>1</DoZipCopiedFiles></Params></Action>").arg(kernel)},
    };
    for (const TCase& c : cases) {
        QString id;
        // Inserting a reminder is refused, so these two types go through an edit of the model's
        // existing action.
        if (c.Type == 3 || c.Type == 4) {
            // The server made these with the model: they are edited, not inserted.
            id = Ok({QStringLiteral("1051"), kAdmin, QString::number(kModel), QString::number(c.Type)}).section(u'\t', 0, 0);
            // The edit must carry <Additional> after the action, as in the other edits.
            Ok({QStringLiteral("1036"), kAdmin, id, QStringLiteral("T%1").arg(c.Type), QString(),
                Doc(QStringLiteral("<root>%1<Additional SyncActId=\"0\"/></root>").arg(c.Action))});
        } else {
            // An insert gives the new id as a number, while the branch above has it as text
            // already.
            id = QString::number(InsertAction(c.Type, QStringLiteral("T%1").arg(c.Type), c.Action));
        }
        const QString view = Ok({QStringLiteral("1037"), kAdmin, id});
        // The blank after the name keeps the search from stopping at an element whose name merely
        // begins with Action.
        const QString action = view.mid(view.indexOf(QStringLiteral("<Action ")));
        // Adding 9 keeps the closing tag "</Action>", so both sides are complete elements.
        EXPECT_EQ(Compact(action.left(action.indexOf(QStringLiteral("</Action>")) + 9)), c.Action) << c.Type;
        EXPECT_TRUE(view.contains(QStringLiteral("<Model>"))) << c.Type << ": the view carries the model's metadata";
    }
}
