// The checks every declared command goes through, seen on the users'
// commands, and the loading of the demo data.
#include "OracleFixture.h"

#include "fakeserver/FakeModuleShared.h"

namespace fakeoracle {
namespace {

// The rows come from the tables of several modules. SetUp loads the base data and logs on root and
// plain again for each row, so a row cannot depend on what an earlier one did.
TEST_P(RefusedRequest, WithTheServersCodeAndItsReasonLogged)
{
    ExpectRefused(GetParam());
}

// Both arguments must be string literals, since they are pasted between the others by the
// preprocessor. Nothing is escaped, which is how RawCr and RawTabInXml get a bare control
// character into the request.
#define USER_XML(uid, login) \
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<User><UId>" uid "</UId><Login>" login \
    "</Login><Identifier>x</Identifier><Privilege>0</Privilege><EMail>a@b</EMail><MustChangePwd>0</MustChangePwd></User>"

// A request is the code, the token and the parameters, split at TABs, so a TAB inside the XML adds
// a parameter: RawTabInXml sends 2 and is counted as 3. Logged field numbers start after the
// token: in "1060 {T} 0 0" the first 0 is field 1. The codes tell the checks apart: 10001 for the
// command, 10003 for the token, 10005 for the form of the parameters, 10008 for the right and 3001
// for an id that is well formed but not there.
const TBadRequest kChecks[] = {
    {"UnknownCode", "4242\t{T}", 10001, "no such command"},
    {"NotANumber", "list\t{T}", 10001, "no such command"},
    {"NoToken", "1060", 10003, "no valid session token"},
    {"UnknownToken", "1060\tdeadbeef\t0\t0", 10003, "no valid session token"},
    {"MissingField", "1060\t{T}\t0", 10005, "1 parameters where 2 belong"},
    {"ExtraField", "1060\t{T}\t0\t0\t0", 10005, "a TAB inside a parameter?"},
    {"IdNotDecimal", "1063\t{T}\t0x3", 10005, "field 1 (user id)"},
    {"IdTooWide", "1063\t{T}\t99999999999999999999", 10005, "field 1 (user id)"},
    {"IntWithBlank", "1060\t{T}\t 0\t0", 10005, "field 1 (first)"},
    {"RawCr", "1064\t{T}\t3\t" USER_XML("3", "pl\rain"), 10005, "a raw CR"},
    {"RawTabInXml", "1064\t{T}\t3\t" USER_XML("3", "pl\tain"), 10005, "3 parameters where 2 belong"},
    {"NotXml", "1064\t{T}\t3\tUser=plain", 10005, "not well-formed XML"},
    {"UnclosedXml", "1064\t{T}\t3\t<User><UId>3</UId>", 10005, "not well-formed XML"},
    {"WrongRoot", "1064\t{T}\t3\t<user><UId>3</UId></user>", 10005, "document element <user> where <User> belongs"},
    {"MissingElement", "1064\t{T}\t3\t<User><UId>3</UId><Login>a</Login></User>", 10005, "<Identifier> missing"},
    {"ElementsOutOfOrder",
     "1064\t{T}\t3\t<User><Login>a</Login><UId>3</UId><Identifier>x</Identifier><Privilege>0</Privilege>"
     "<EMail/><MustChangePwd>0</MustChangePwd></User>",
     10005, "<Login> where <UId> belongs"},
    {"UnknownElement",
     "1064\t{T}\t3\t<User><UId>3</UId><Login>a</Login><Identifier>x</Identifier><Privilege>0</Privilege>"
     "<EMail/><MustChangePwd>0</MustChangePwd><Rights>1</Rights></User>",
     10005, "unexpected or misplaced <Rights>"},
    {"Doctype",
     "1064\t{T}\t3\t<?xml version=\"1.0\"?><!DOCTYPE User [<!ENTITY e \"plain\">]><User><UId>3</UId><Login>&e;</Login>"
     "<Identifier>x</Identifier><Privilege>0</Privilege><EMail/><MustChangePwd>0</MustChangePwd></User>",
     10005, "DOCTYPE"},
    {"ExternalEntity",
     "1064\t{T}\t3\t<?xml version=\"1.0\"?><!DOCTYPE User SYSTEM \"http://127.0.0.1:1/x.dtd\"><User/>", 10005, "DOCTYPE"},
    {"NotPrivileged", "1060\t{P}\t0\t0", 10008, "plain is not privileged"},
    {"UnknownUser", "1063\t{T}\t999", 3001, "no users with id 999"},
};
// BadName turns the row's Name into the test's suffix, so the names must be unique within the
// table and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(Oracle, RefusedRequest, ::testing::ValuesIn(kChecks), BadName);

// A list reply may carry one more field between "OK" and the XML. Both forms must be served, and
// ListXml must find the XML in either.
TEST_F(OracleTest, ListRepliesWithAndWithoutLeadingField)
{
    for (bool leading : {true, false}) {
        m_oracle.SetLeadingFields(leading);
        const QString reply = Root(1060, {QStringLiteral("0"), QStringLiteral("0")});
        ASSERT_TRUE(reply.startsWith(QStringLiteral("OK\t"))) << reply.toStdString();
        // With the leading field the text after the first TAB is that field, without it the XML
        // itself, so the two sides agree in both rounds of the loop.
        EXPECT_EQ(reply.section(u'\t', 1).startsWith(QStringLiteral("<?xml")), !leading);
        EXPECT_TRUE(ListXml(reply).startsWith(QStringLiteral("<?xml")));
    }
}

// The probe command can succeed or refuse on demand, which shows that the time moves on success
// alone and for the touched page alone.
TEST_F(OracleTest, ChangesMoveTheirPagesLastChangeForward)
{
    TFakeCommand command;
    command.Code = 7001;
    command.Name = QStringLiteral("Probe");
    command.Fields = {FakeFlag(QStringLiteral("fail"))};
    // This declaration is what ties the command to the page; the handler below does nothing about
    // times itself.
    command.Touches = {TFakeHxState::PageMessages};
    // A thrown TFakeRefusal becomes the ERR reply with its code, here 3003 for FakeErrInUse.
    m_oracle.Declare(command, [](const TFakeCall& call, TFakeHxState&) {
        if (call.Flag(0))
            throw TFakeRefusal(FakeErrInUse, QStringLiteral("asked to fail"));
        return QStringLiteral("OK\t");
    });
    const auto lastChange = [this](TFakeHxState::TPage page) {
        return m_oracle.WithState([page](TFakeHxState& s) { return s.LastChange(page); });
    };
    const QString models = lastChange(TFakeHxState::PageModels);
    const QString before = lastChange(TFakeHxState::PageMessages);
    EXPECT_TRUE(Root(7001, {QStringLiteral("1")}).startsWith(QStringLiteral("ERR\t3003\t")));
    EXPECT_EQ(lastChange(TFakeHxState::PageMessages), before);
    EXPECT_EQ(Root(7001, {QStringLiteral("0")}), QStringLiteral("OK\t"));
    const QString after = lastChange(TFakeHxState::PageMessages);
    // The times are strings and compared as text, so their form must sort in time order. The
    // comparison is strict: a change right after the first reading must still give a later time.
    EXPECT_GT(after, before);
    EXPECT_EQ(lastChange(TFakeHxState::PageModels), models);
    // The client refresh (no token) reads the same time.
    EXPECT_EQ(Send(QStringLiteral("3\t4")), QStringLiteral("OK\t") + after);
}

// The handler changes two places of the state, a table row and a policy value, before it throws.
// Both must be back afterwards, so a handler may refuse at any point without undoing its own work.
TEST_F(OracleTest, ARefusedRequestLeavesTheStateAsItFoundIt)
{
    TFakeCommand command;
    command.Code = 7002;
    command.Name = QStringLiteral("HalfDone");
    command.Fields = {FakeDate(QStringLiteral("statement date"))};
    // The return type is spelled out because the body has no return statement, and the lambda
    // would otherwise be deduced to return void.
    m_oracle.Declare(command, [](const TFakeCall&, TFakeHxState& state) -> QString {
        state.Table(QStringLiteral("models")).erase(10);
        state.Section(QStringLiteral("policy"))[QStringLiteral("PwdUsed")] = false;
        throw TFakeRefusal(FakeErrInUse, QStringLiteral("changed my mind"));
    });
    // The date is well formed, so the request passes the field check and the 3003 is the handler's
    // own.
    EXPECT_TRUE(Root(7002, {QStringLiteral("2026-12-31T00:00:00")}).startsWith(QStringLiteral("ERR\t3003\t")));
    m_oracle.WithState([](TFakeHxState& s) {
        EXPECT_NE(s.Find(QStringLiteral("models"), 10), nullptr);
        EXPECT_TRUE(s.Section(QStringLiteral("policy")).value(QStringLiteral("PwdUsed")).toBool());
    });
}

TEST_F(OracleTest, DatesTakeTheClientsFormOnly)
{
    // The handler accepts everything, so an ERR reply in this test can come only from the check of
    // the declared date field.
    TFakeCommand command;
    command.Code = 7003;
    command.Name = QStringLiteral("Dated");
    command.Fields = {FakeDate(QStringLiteral("statement date"))};
    m_oracle.Declare(command, [](const TFakeCall&, TFakeHxState&) { return QStringLiteral("OK\t"); });
    // 2028 is a leap year and 2027 is not: the same 29 February is taken here and refused as the
    // first date below.
    EXPECT_EQ(Root(7003, {QStringLiteral("2028-02-29T00:00:00")}), QStringLiteral("OK\t"));
    // In order: a day that does not exist, no time, another order of the parts, a time other than
    // midnight, a zone suffix, a month of one digit and a leading blank.
    for (const char* date : {"2027-02-29T00:00:00", "2026-12-31", "31/12/2026", "2026-12-31T10:00:00",
                             "2026-12-31T00:00:00Z", "2026-1-31T00:00:00", " 2026-12-31T00:00:00"}) {
        EXPECT_TRUE(Root(7003, {QString::fromLatin1(date)}).startsWith(QStringLiteral("ERR\t10005\t"))) << date;
        EXPECT_TRUE(LastComplaint().contains(QStringLiteral("field 1 (statement date)"))) << date;
    }
}

// One text that LoadSections must refuse; Reason is a part of the explanation it gives back, not
// the whole of it.
struct TBadData {
    const char* Name;
    const char* Json;
    const char* Reason;
};

// Not derived from OracleTest, whose SetUp loads valid data first; here the load itself is under
// test.
class DataChecks : public ::testing::TestWithParam<TBadData> {};

TEST_P(DataChecks, RefusedWithTheReason)
{
    // The oracle is built on the core and the system, so they are declared before it and destroyed
    // after it.
    TFakeHxCore core;
    TFakeHxSystem system(core);
    TFakeHxOracle oracle(core, system);
    QString why;
    EXPECT_FALSE(oracle.LoadSections(GetParam().Json, why));
    EXPECT_TRUE(why.contains(QString::fromUtf8(GetParam().Reason))) << why.toStdString();
}

// The rows go from the outside in: the JSON syntax, the top-level object, the section's name, the
// section's type and last a field of one entry.
const TBadData kData[] = {
    {"NotJson", "{\"users\": [", "at"},
    {"NotAnObject", "[1, 2]", "not a JSON object"},
    {"UnknownSection", "{\"userz\": []}", "section \"userz\": no module loads it"},
    {"SectionNotAnArray", "{\"users\": {}}", "an array of objects expected"},
    {"UserWithoutLogin", "{\"users\": [{\"Id\": 4}]}", "a user without login"},
};
// BadName takes TBadRequest rows only, so this suite brings its own naming function.
INSTANTIATE_TEST_SUITE_P(Oracle, DataChecks, ::testing::ValuesIn(kData),
                         [](const auto& info) { return std::string(info.param.Name); });

// HX_SOURCE_DIR is joined to the path as a literal, so the build must define it as a quoted
// string.
TEST(OracleDemo, TheDemoDataLoads)
{
    TFakeHxCore core;
    TFakeHxSystem system(core);
    TFakeHxOracle oracle(core, system);
    QString why;
    EXPECT_TRUE(oracle.LoadDemo(QStringLiteral(HX_SOURCE_DIR "/tools/fakeserver/demo"), why)) << why.toStdString();
}

} // namespace
} // namespace fakeoracle
