// The actions that serve a kernel: their prepare reply, their execute
// parameters and their part of the "Action" element.

#include "ActionTestSupport.h"

#include "common/lang/LanguageManager.h"
#include "hxclient/actions/HxActionLctCamp.h"
#include "hxclient/actions/HxActionPreviewData.h"
#include "hxclient/actions/HxActionRestitutionQst.h"
#include "hxclient/actions/HxActionXLOmbSimple.h"

#include <functional>

using namespace actiontest;

namespace {

// Feeds hand-written server replies to the actions built on THxActionWithKernel and compares the
// run data, the execute document and the written Action element with expected values, often to the
// letter. Data enters through LoadPrepareReply, LoadPreviewReply or ReadXml, is altered through
// the action's public fields, and leaves through ExecuteDocument or WrittenAction. Order matters:
// a configuration needs a prepare reply, ReadXml or SetMetadata first, and a message must be
// chosen before execute parameters are built. The tests build their own actions; the language
// manager is the shared state that the French test sets and clears itself.
const QString kKernelConfigXml = QStringLiteral(
    "<Action CommandTimeout=\"120\"><AuthEMailRedirecting>1</AuthEMailRedirecting>"
    "<AddressBook><TableName>Contacts</TableName><AxeEMail>Mail</AxeEMail></AddressBook>"
    "<AffectationRuleTable><TableName>Rules</TableName><AxeLinkAddrBook>Who</AxeLinkAddrBook>"
    "<DiffusionAxis>Region</DiffusionAxis><DiffusionAxis>Who</DiffusionAxis></AffectationRuleTable></Action>");

// A prepare reply with three kernel entries (sent out of key order), one
// message and a root compartment.
QString PrepareReply()
{
    // The number and tab before the root belong to the reply, and LoadPrepareReply has to step
    // over them; other tests send a bare root, which must load as well. The third set lists Mail
    // before Region, so the values inside a set need reordering too, not just the sets.
    return QStringLiteral("123\t<root>") + kKernelConfigXml +
           QStringLiteral("<DateArrete>2024-03-31</DateArrete><CertAvailable>1</CertAvailable><Kernel>") +
           Set({{"Region", 2, "South"}, {"Mail", 1, "s@x.org"}}) + Set({{"Region", 2, "East"}, {"Mail", 1, "e@x.org"}}) +
           Set({{"Mail", 1, "n@x.org"}, {"Region", 2, "North"}}) +
           QStringLiteral("</Kernel><Messages>") + QString::fromUtf8(kMessageXml) +
           QStringLiteral("</Messages><Compartments><Compartment><Axes><Axis Name=\"q1\"/></Axes></Compartment>"
                          "</Compartments></root>");
}

// Tests that compare English warning texts have to use this fixture. The French test is a plain
// TEST because it installs its own language.
class KernelAction : public EnglishTexts {};

// A kernel action whose configuration is the kernel's alone, so that the
// kernel's part of the "Action" element is the whole element.
class TKernelOnlyAction : public THxActionWithKernel {
public:
    static constexpr const char* kClassName = "TKernelOnlyAction";
    static constexpr std::uint8_t kActionType = 0;
    using THxActionWithKernel::THxActionWithKernel;

    THxActionConfigClass GetConfigClass() const override { return HxActionConfigClassOf<THxActionWithKernelConfig>(); }
    std::uint8_t GetActionType() const override { return kActionType; }
    // Date and signing are both switched on here, yet the write test expects no trace of them in
    // the Action element: they concern the run, not the configuration.
    bool UsesDateArrete() const override { return true; }
    bool UsesSigning() const override { return true; }
};

TEST_F(KernelAction, PrepareReplyFillsTheRunData)
{
    THxActionLctCamp action(5);
    // A leftover warning is planted so that the later check proves that loading clears the list,
    // not merely that it adds nothing.
    action.Warnings = QStringList{QStringLiteral("old")};
    action.LoadPrepareReply(PrepareReply());
    EXPECT_EQ(action.DateArrete, EncodeDate(2024, 3, 31));
    EXPECT_TRUE(action.CertAvailable);
    EXPECT_EQ(action.CommandTimeout, 120);
    EXPECT_TRUE(action.Warnings.isEmpty());
    ASSERT_EQ(action.Kernel->Count(), 3);
    // The sets arrive as South, East, North and must come out sorted by the Region value.
    const char* const keyOrder[] = {"East", "North", "South"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(action.Kernel->GetItem(i)->GetItem(0)->Code, QStringLiteral("Region")); // key first in each
        EXPECT_EQ(action.Kernel->GetItem(i)->GetItem(0)->Value, QString::fromUtf8(keyOrder[i]));
    }
    ASSERT_EQ(action.Messages.Count(), 1);
    EXPECT_EQ(action.Messages[0]->Subject, QStringLiteral("Hello"));
    // Loading offers the messages but picks none; the caller has to choose one before executing.
    EXPECT_EQ(action.Message, nullptr);
    EXPECT_EQ(action.RootAxes, QStringList{QStringLiteral("q1")});
    const THxActionWithKernelConfig& config = action.KernelConfig();
    // A prepare reply brings no database metadata, so the table and column names are taken over
    // unchecked and no warning arises.
    EXPECT_EQ(config.Metadata, nullptr);
    EXPECT_EQ(config.AddressBookTable, QStringLiteral("Contacts"));
    EXPECT_EQ(config.DiffusionAxes, (QStringList{QStringLiteral("Region"), QStringLiteral("Who")}));
}

TEST_F(KernelAction, APreparedReplyWithoutOptionalPartsGivesTheirDefaults)
{
    THxActionLctCamp action(5);
    // Both fields start with values that differ from the defaults, so the checks below fail if the
    // reply's unreadable texts merely leave the fields alone.
    action.DateArrete = 9;
    action.CertAvailable = true;
    // Neither text is in the accepted form: the date is day first instead of 2024-03-31, and the
    // flag is a word instead of 1. They count as absent and raise no error.
    action.LoadPrepareReply(QStringLiteral("<root><Action/><DateArrete>31/03/2024</DateArrete>"
                                           "<CertAvailable>yes</CertAvailable></root>"));
    EXPECT_EQ(action.DateArrete, 0);
    EXPECT_FALSE(action.CertAvailable);
    EXPECT_EQ(action.Kernel->Count(), 0);
    EXPECT_EQ(action.Messages.Count(), 0);
    // 600 is the timeout used when the Action element has no CommandTimeout attribute.
    EXPECT_EQ(action.CommandTimeout, 600);
}

TEST_F(KernelAction, ANewPrepareReplyDropsTheChosenMessage)
{
    THxActionLctCamp action(5);
    action.LoadPrepareReply(PrepareReply());
    // The chosen message belongs to the list that the second load replaces, so keeping the choice
    // would leave it pointing at an entry of the old list.
    action.Message = action.Messages[0];
    action.LoadPrepareReply(PrepareReply());
    EXPECT_EQ(action.Message, nullptr);
}

// The execute document of a prepared launch (type 0): the second entry
// ticked with a forwarding address, the first ticked without.
TEST_F(KernelAction, LaunchExecuteDocumentInOrder)
{
    THxActionLctCamp action(5);
    action.LoadPrepareReply(PrepareReply());
    action.Message = action.Messages[0];
    action.DoSign = true;
    action.GlobalRedirAddr = QStringLiteral("all@x.org");
    action.Preview = true;
    // Indexes follow the sorted order, not the order of the reply: 0 is East and 1 is North. South
    // at index 2 stays unticked and must be missing from the document.
    action.Kernel->GetItem(0)->Selected = true;
    action.Kernel->GetItem(1)->Selected = true;
    action.Kernel->GetItem(1)->EMail = QStringLiteral("fwd@x.org");
    // The whole text is compared because the order of the elements counts: date, signing and mode
    // fields, then the message, then the kernel. DoCryptAnswer was not set and goes out as 0, and
    // the E attribute appears only on the set that has a forwarding address.
    EXPECT_EQ(Compact(ExecuteDocument(action)),
              QStringLiteral("<root><DateArrete>2024-03-31T00:00:00</DateArrete><DoSign>1</DoSign>"
                             "<DoCryptAnswer>0</DoCryptAnswer><DiagMode>0</DiagMode>"
                             "<GlobalRedirAddr>all@x.org</GlobalRedirAddr><Preview>1</Preview>") +
                  QString::fromUtf8(kMessageXml) +
                  QStringLiteral("<Kernel><VS><V C=\"Region\" T=\"System.String\" U=\"2\">East</V>"
                                 "<V C=\"Mail\" T=\"System.String\" U=\"1\">e@x.org</V></VS>"
                                 "<VS E=\"fwd@x.org\"><V C=\"Region\" T=\"System.String\" U=\"2\">North</V>"
                                 "<V C=\"Mail\" T=\"System.String\" U=\"1\">n@x.org</V></VS></Kernel></root>"));
}

TEST_F(KernelAction, ExecuteDocumentByTypeAndRunChoice)
{
    const struct {
        const char* name;
        // Each row holds a maker rather than an action, so that every row starts from a new object
        // and no ticks or modes carry over from the row before.
        std::function<std::unique_ptr<THxActionWithKernel>()> make;
        bool diag;
        bool preview;
        int ticked; // -1: none
        // The expected start stops inside the Message tag and the expected kernel covers the end,
        // so the message's own content is left to the test that compares the full document. In the
        // questionnaire row DateArrete is unset, and a date of 0 is written as 1899-12-30.
        const char* expectedStart;
        const char* expectedKernel;
    } rows[] = {
        {"report starts with DiagMode", [] { return std::make_unique<THxActionXLOmbSimple>(1); }, false, false, -1,
         "<root><DiagMode>0</DiagMode><Preview>0</Preview><Message ", "<Kernel/>"},
        {"diagnostic is never a preview", [] { return std::make_unique<THxActionXLOmbSimple>(1); }, true, true, -1,
         "<root><DiagMode>1</DiagMode><Preview>0</Preview><Message ", "<Kernel/>"},
        {"questionnaire report sends date and signing",
         [] { return std::make_unique<THxActionRestitutionQst>(1); }, false, true, 1,
         "<root><DateArrete>1899-12-30T00:00:00</DateArrete><DoSign>0</DoSign><DoCryptAnswer>0</DoCryptAnswer>"
         "<DiagMode>0</DiagMode><Preview>1</Preview><Message ",
         "<Kernel><VS><V C=\"K\" T=\"System.String\" U=\"2\">b</V></VS></Kernel>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<THxActionWithKernel> action = row.make();
        ChooseMessage(*action);
        // The three sets differ only in their value, so ticking index 1 must send exactly the set
        // with b. With nothing ticked the kernel is still written, as an empty element.
        for (const char* key : {"a", "b", "c"}) {
            auto set = std::make_unique<TAxesValues>();
            set->LoadFromXml(Parse(Set({{"K", 2, key}}))->DocumentElement());
            action->Kernel->Add(std::move(set));
        }
        if (row.ticked >= 0)
            action->Kernel->GetItem(row.ticked)->Selected = true;
        action->DiagMode = row.diag;
        action->Preview = row.preview;
        const QString xml = Compact(ExecuteDocument(*action));
        EXPECT_TRUE(xml.startsWith(QString::fromUtf8(row.expectedStart))) << xml.toStdString();
        EXPECT_TRUE(xml.endsWith(QString::fromUtf8(row.expectedKernel) + QStringLiteral("</root>")))
            << xml.toStdString();
        // The diagnostic mode wins over the preview, and not just in the text: after the document
        // is built the action's own Preview field is false as well. In the diagnostic row both
        // were set to true.
        EXPECT_EQ(action->Preview, row.preview && !row.diag);
    }
}

TEST_F(KernelAction, MissingMessageIsABrokenInvariant)
{
    THxActionLctCamp action(1);
    THxParameters params;
    // The check for a chosen message must come before the first parameter is added; otherwise the
    // caller would be left with a half-filled list, which the count below rules out.
    EXPECT_THROW(action.AddExecuteParams(params), EAssertionFailed);
    EXPECT_EQ(params.Count(), 0);
}

TEST_F(KernelAction, TabAndCarriageReturnInTheMessageTravelAsCharacterReferences)
{
    THxActionXLOmbSimple action(1);
    ChooseMessage(action, QStringLiteral("Sub\tject\r"), QStringLiteral("line one\r\n\tline two"));
    const QString xml = ExecuteDocument(action);
    // An XML parser turns a literal tab in an attribute into a space and a literal carriage return
    // into a line feed. Only character references bring these characters through unchanged.
    EXPECT_TRUE(xml.contains(QStringLiteral("Sub&#9;ject&#13;"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("line one&#13;&#10;&#9;line two"))) << xml.toStdString();
    // The message element sits between the end of Preview and the start of Kernel. The two section
    // calls cut it out, and it is wrapped in a Messages element because the list reads its entries
    // as children.
    THxMessageList back;
    back.LoadFromXml(Parse(QStringLiteral("<Messages>%1</Messages>")
                               .arg(Compact(xml).section(QStringLiteral("</Preview>"), 1)
                                        .section(QStringLiteral("<Kernel"), 0, 0)))
                         ->DocumentElement());
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back[0]->Subject, QStringLiteral("Sub\tject\r"));
    EXPECT_EQ(back[0]->BodyText, QStringLiteral("line one\r\n\tline two"));
}

TEST_F(KernelAction, ActionElementWrittenInOrderAndReadBack)
{
    TKernelOnlyAction action(1);
    // A newly built action has no configuration; this call gives it one, without a database to
    // check against, so that KernelConfig can be used.
    action.SetMetadata(nullptr);
    THxActionWithKernelConfig& config = action.KernelConfig();
    // The flag is true in a new configuration, so the test sets it to false: reading back the
    // default would prove nothing.
    EXPECT_TRUE(config.AuthEMailRedirecting);
    config.AuthEMailRedirecting = false;
    config.AddressBookTable = QStringLiteral("Contacts");
    config.AxeEMail = QStringLiteral("Mail");
    config.AffectationRuleTable = QStringLiteral("Rules");
    config.AxeLinkAddrBook = QStringLiteral("Who");
    // The tab shows that configuration texts are escaped in the same way as message texts.
    config.DiffusionAxes = QStringList{QStringLiteral("Region"), QStringLiteral("Team\tA")};
    action.CommandTimeout = 45;
    const QString written = WrittenAction(action);
    EXPECT_EQ(Compact(written),
              QStringLiteral("<root><Action CommandTimeout=\"45\"><AuthEMailRedirecting>0</AuthEMailRedirecting>"
                             "<AddressBook><TableName>Contacts</TableName><AxeEMail>Mail</AxeEMail></AddressBook>"
                             "<AffectationRuleTable><TableName>Rules</TableName><AxeLinkAddrBook>Who</AxeLinkAddrBook>"
                             "<DiffusionAxis>Region</DiffusionAxis><DiffusionAxis>Team&#9;A</DiffusionAxis>"
                             "</AffectationRuleTable></Action></root>"));
    TKernelOnlyAction back(1);
    ReadWritten(written, back);
    const THxActionWithKernelConfig& read = back.KernelConfig();
    EXPECT_EQ(back.CommandTimeout, 45);
    EXPECT_FALSE(read.AuthEMailRedirecting);
    EXPECT_EQ(read.AddressBookTable, config.AddressBookTable);
    EXPECT_EQ(read.AxeEMail, config.AxeEMail);
    EXPECT_EQ(read.AffectationRuleTable, config.AffectationRuleTable);
    EXPECT_EQ(read.AxeLinkAddrBook, config.AxeLinkAddrBook);
    EXPECT_EQ(read.DiffusionAxes, config.DiffusionAxes);
}

TEST_F(KernelAction, ActionFromTheListHasNoConfigurationToWrite)
{
    THxActionLctCamp action(1);
    // The action has only its id, as an entry of the action list would, so there is nothing to
    // write and the call must fail rather than write an empty element.
    EXPECT_THROW(WrittenAction(action), EAssertionFailed);
}

TEST_F(KernelAction, ConfigurationReadCases)
{
    // An absent flag reads as false although a new configuration starts with true, so reading must
    // assign the field even when the element is missing. In the second row, Other is skipped and
    // the axes after it are still collected.
    const struct {
        const char* name;
        const char* children;
        bool redirecting;
        const char* axes; // joined by ","
    } rows[] = {
        {"absent redirecting flag reads false", "", false, ""},
        {"foreign child among the diffusion axes",
         "<AuthEMailRedirecting>1</AuthEMailRedirecting><AffectationRuleTable><TableName>R</TableName><Other>x</Other>"
         "<DiffusionAxis>A</DiffusionAxis><DiffusionAxis>B</DiffusionAxis></AffectationRuleTable>",
         true, "A,B"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        THxActionXLOmbSimple action(1);
        action.ReadXml(Parse(QStringLiteral("<Action>%1</Action>").arg(QLatin1String(row.children)))->DocumentElement(),
                       nullptr);
        EXPECT_EQ(action.KernelConfig().AuthEMailRedirecting, row.redirecting);
        EXPECT_EQ(action.KernelConfig().DiffusionAxes.join(QLatin1Char(',')), QString::fromUtf8(row.axes));
    }
}

TEST_F(KernelAction, ChecksAgainstTheClientDatabaseOnlyWarn)
{
    // A missing table gives one warning and its columns are then not checked: in the last row Zone
    // is not reported, because Rules itself was not found under the name Gone. With the table
    // present, each unknown column gets its own warning, address book first, then the link, then
    // the axes.
    const struct {
        const char* addressBook;
        const char* axeEMail;
        const char* rules;
        const char* link;
        const char* axes;
        QStringList warnings;
    } rows[] = {
        {"Contacts", "Mail", "Rules", "Who", "<DiffusionAxis>Region</DiffusionAxis>", {}},
        {"Book", "Mail", "Rules", "Who", "", {QStringLiteral("No table \"Book\" in client database")}},
        {"Contacts", "Age", "Rules", "Nobody", "<DiffusionAxis>Region</DiffusionAxis><DiffusionAxis>Zone</DiffusionAxis>",
         {QStringLiteral("No column \"Age\" in table \"Contacts\""), QStringLiteral("No column \"Nobody\" in table \"Rules\""),
          QStringLiteral("No column \"Zone\" in table \"Rules\"")}},
        {"", "", "Gone", "Who", "<DiffusionAxis>Zone</DiffusionAxis>",
         {QStringLiteral("No table \"\" in client database"), QStringLiteral("No table \"Gone\" in client database")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.addressBook);
        THxActionLctCamp action(1);
        // Passing the five texts in one arg call fills the markers in a single pass, so a marker
        // inside a value would not be replaced again.
        action.ReadXml(Parse(QStringLiteral("<Action><AddressBook><TableName>%1</TableName><AxeEMail>%2</AxeEMail>"
                                            "</AddressBook><AffectationRuleTable><TableName>%3</TableName>"
                                            "<AxeLinkAddrBook>%4</AxeLinkAddrBook>%5</AffectationRuleTable></Action>")
                                 .arg(QLatin1String(row.addressBook), QLatin1String(row.axeEMail),
                                      QLatin1String(row.rules), QLatin1String(row.link), QLatin1String(row.axes)))
                           ->DocumentElement(),
                       Metadata());
        EXPECT_EQ(action.Warnings, row.warnings);
        // A failed check does not blank the name, so the configuration can still be shown and
        // written as it was received.
        EXPECT_EQ(action.KernelConfig().AddressBookTable, QString::fromUtf8(row.addressBook)); // names kept
        EXPECT_NE(action.KernelConfig().Metadata, nullptr);
    }
}

TEST(KernelActionFrench, MissingAddressBookTableWarnsInTheUsersLanguage)
{
    // The language must be set before ReadXml, since the warning text is made while reading.
    SetLanguages(std::make_shared<TLanguageManager>());
    Languages()->SetLanguage(lgFrench);
    THxActionLctCamp action(1);
    action.ReadXml(Parse(QStringLiteral("<Action><AddressBook><TableName>Carnet</TableName><AxeEMail>Mail</AxeEMail>"
                                        "</AddressBook><AffectationRuleTable><TableName>Rules</TableName>"
                                        "<AxeLinkAddrBook>Who</AxeLinkAddrBook></AffectationRuleTable></Action>"))
                       ->DocumentElement(),
                   Metadata());
    // The shared manager is removed before the checks so that it does not reach later tests. The
    // warning is a finished string by then and stays French.
    SetLanguages(nullptr);
    EXPECT_EQ(action.Warnings, QStringList{QStringLiteral("Pas de table \"Carnet\" dans la base client.")});
    EXPECT_EQ(action.KernelConfig().AddressBookTable, QStringLiteral("Carnet"));
}

TEST_F(KernelAction, NoPrepareParameters)
{
    THxActionXLOmbSimple action(1);
    THxParameters params;
    action.AddPrepareParams(params);
    EXPECT_EQ(params.Count(), 0);
}

TEST_F(KernelAction, PreviewReplyReplacesThePreviewData)
{
    THxActionRestitutionQst action(1);
    action.LoadPreviewReply(QStringLiteral("<root><Items><Item><Id>1</Id><AttachName>a</AttachName></Item>"
                                           "<Item><Id>2</Id></Item></Items></root>"));
    ASSERT_NE(action.PreviewData, nullptr);
    EXPECT_EQ(action.PreviewData->Count(), 2);
    // An answer without Items must yield an empty list, not keep the two items of the earlier
    // preview.
    action.LoadPreviewReply(QStringLiteral("<root/>"));
    EXPECT_EQ(action.PreviewData->Count(), 0);
}

} // namespace
