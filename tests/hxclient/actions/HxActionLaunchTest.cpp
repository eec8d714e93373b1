// The launch (type 0) and questionnaire-based restitution (type 6)
// configurations: what they write, what they read, and what they say about
// a configuration that no longer matches the model's metadata.

#include "ConfigTestSupport.h"

#include "hxclient/actions/HxActionLctCamp.h"
#include "hxclient/actions/HxActionRestitutionQst.h"
#include "hxclient/actions/HxActionXLOmbSimple.h"

using namespace configtest;

namespace {

// The kernel part every launch and restitution element starts with.
#define KERNEL_PART                                                                                     \
    "<AuthEMailRedirecting>1</AuthEMailRedirecting>"                                                  \
    "<AddressBook><TableName>Addr</TableName><AxeEMail>Mail</AxeEMail></AddressBook>"                 \
    "<AffectationRuleTable><TableName>Affect</TableName><AxeLinkAddrBook>Contact</AxeLinkAddrBook>" \
    "<DiffusionAxis>Region</DiffusionAxis></AffectationRuleTable>"

// The values match KERNEL_PART word for word, and the two write tests compare the whole element as
// text, so a change to either one must be made in both.
void FillKernel(THxActionWithKernelConfig& config)
{
    config.AuthEMailRedirecting = true;
    config.AddressBookTable = QStringLiteral("Addr");
    config.AxeEMail = QStringLiteral("Mail");
    config.AffectationRuleTable = QStringLiteral("Affect");
    config.AxeLinkAddrBook = QStringLiteral("Contact");
    config.DiffusionAxes = QStringList{QStringLiteral("Region")};
}

// Builds the list by parsing a one-compartment document instead of filling objects by hand. The
// compartment has a table but no MO, PB or TR. The table name is pasted into the markup as it
// stands, so pass plain Latin-1 names without "&" or "<". The caller owns the result and hands it
// on to SetCompartments.
std::unique_ptr<THxCompartmentList> RootCompartmentOn(const char* table)
{
    const THxXmlDocumentPtr doc = LoadXmlDocument(
        QStringLiteral("<Compartments><Compartment idx=\"1\"><TableName>%1</TableName></Compartment></Compartments>")
            .arg(QLatin1String(table)));
    auto list = std::make_unique<THxCompartmentList>();
    list->LoadFromXml(doc->DocumentElement());
    return list;
}

} // namespace

// Compares the written element as one text, so a child that moves, appears or goes missing fails
// the test even when its value is right.
TEST(LaunchConfig, WritesTheKernelThenItsOwnChildrenInOrder)
{
    THxActionLctCamp action(12);
    action.CommandTimeout = 900;
    action.SetMetadata(nullptr);
    THxActionLctCampConfig& config = action.LctConfig();
    FillKernel(config);
    config.TaggedQstName = QStringLiteral("Survey.qstx");
    config.PublicationFlags = hxpfHttpCheck | hxpfHttpDelivery | hxpfHttpReturn;
    config.PersoErrorAsErrors = false;
    config.AuthentMode = hxamDirectoryAccountAddress;
    // The blank middle axis must come out as an empty Axis element. Dropping it would move V3 from
    // third place to second.
    config.AddValidationAxes = QStringList{QStringLiteral("V1"), QString(), QStringLiteral("V3")};
    config.AddVisualizationAxes = QStringList{QStringLiteral("See")};
    config.DateArreteSource.Table = QStringLiteral("Clients");
    config.DateArreteSource.Column = QStringLiteral("Stamp");

    // The timeout of 900 is written as an attribute, and the 12 given to the constructor appears
    // nowhere. The three flags join to 11, and hxamDirectoryAccountAddress is written as 2.
    // Compartments were not set, yet their empty element is still expected.
    EXPECT_EQ(WrittenActionElement(action),
              Expected("<Action CommandTimeout=\"900\">" KERNEL_PART
                       "<TaggedQstName>Survey.qstx</TaggedQstName><PublicationFlags>11</PublicationFlags>"
                       "<PersoErrorAsErrors>0</PersoErrorAsErrors><AuthentMode>2</AuthentMode>"
                       "<AddValidationAxes><Axis>V1</Axis><Axis></Axis><Axis>V3</Axis></AddValidationAxes>"
                       "<AddVisualizationAxes><Axis>See</Axis></AddVisualizationAxes><Compartments/>"
                       "<DateArrete Table=\"Clients\" Column=\"Stamp\"/></Action>"));

    // No statement-date source: no "DateArrete" child.
    config.DateArreteSource.Clear();
    // config refers to the configuration inside action, so clearing the source there changes what
    // the next write gives.
    EXPECT_FALSE(WrittenActionElement(action).contains(QStringLiteral("DateArrete")));
}

// Compared with the launch, this element has no AuthentMode and no added axes, and it ends with a
// Params block placed after DateArrete. Values left unset here show what a new object starts with:
// a timeout of 600, PersoErrorAsErrors at 1, and DoWriteFiles and DoZipFiles at 0.
TEST(RestitutionConfig, WritesTheKernelThenItsOwnChildrenInOrder)
{
    THxActionRestitutionQst action(13);
    action.SetMetadata(nullptr);
    THxActionRestitutionQstConfig& config = action.RestitutionConfig();
    FillKernel(config);
    config.TaggedQstName = QStringLiteral("Back.qst");
    // Flags are written in decimal: 0x90 is 9 * 16 = 144.
    config.PublicationFlags = 0x90;
    config.DoSendMails = true;
    config.DoZipCopiedFiles = true;
    config.DateArreteSource.Table = QStringLiteral("Clients");
    config.DateArreteSource.Column = QStringLiteral("Stamp");

    EXPECT_EQ(WrittenActionElement(action),
              Expected("<Action CommandTimeout=\"600\">" KERNEL_PART
                       "<TaggedQstName>Back.qst</TaggedQstName><PublicationFlags>144</PublicationFlags>"
                       "<PersoErrorAsErrors>1</PersoErrorAsErrors><Compartments/>"
                       "<DateArrete Table=\"Clients\" Column=\"Stamp\"/>"
                       "<Params><DoSendMails>1</DoSendMails><DoWriteFiles>0</DoWriteFiles><DoZipFiles>0</DoZipFiles>"
                       "<DoZipCopiedFiles>1</DoZipCopiedFiles></Params></Action>"));
}

// Fills one action, reads its written form into a second one and compares the two. The comparison
// of fields tells which one was lost; the last comparison of the written texts also covers those
// not checked singly, such as AddressBookTable.
TEST(LaunchConfig, ReadsBackWhatItWrites)
{
    THxActionLctCamp action(5);
    action.SetMetadata(nullptr);
    THxActionLctCampConfig& config = action.LctConfig();
    FillKernel(config);
    config.TaggedQstName = QStringLiteral("a.qstx");
    // All 32 bits are set, so the text is 4294967295. A reader that went through a signed 32-bit
    // integer could not hold it.
    config.PublicationFlags = 0xFFFFFFFFu;
    config.PersoErrorAsErrors = true;
    config.AuthentMode = hxamCorrespondentAccount;
    // The blank axis stands first this time, to show that a leading empty name also survives the
    // trip.
    config.AddValidationAxes = QStringList{QString(), QStringLiteral("V")};
    config.DateArreteSource.Table = QStringLiteral("Clients");
    config.DateArreteSource.Column = QStringLiteral("Stamp");
    config.SetCompartments(RootCompartmentOn("Orders"));

    // Reading with metadata turns the name checks on. The empty Warnings expected below therefore
    // mean that the names used here must exist in what LoadMetadata returns; a made-up table or
    // column would break this test.
    const auto back = ReadBack(action, LoadMetadata());
    const THxActionLctCampConfig& read = back->LctConfig();
    EXPECT_EQ(read.TaggedQstName, config.TaggedQstName);
    EXPECT_EQ(read.PublicationFlags, config.PublicationFlags);
    EXPECT_EQ(read.PersoErrorAsErrors, config.PersoErrorAsErrors);
    EXPECT_EQ(read.AuthentMode, config.AuthentMode);
    EXPECT_EQ(read.AddValidationAxes, config.AddValidationAxes);
    // This list was not set. It must come back with no entries, not with a single blank one.
    EXPECT_EQ(read.AddVisualizationAxes, QStringList());
    EXPECT_EQ(read.DateArreteSource.Table, QStringLiteral("Clients"));
    EXPECT_EQ(read.DateArreteSource.Column, QStringLiteral("Stamp"));
    // An assertion that stops the test, because the next line indexes the first compartment.
    ASSERT_EQ(read.GetCompartments()->Count(), 1);
    EXPECT_EQ((*read.GetCompartments())[0]->Tables.GetTableNames(QLatin1Char('|')), QStringLiteral("Orders"));
    EXPECT_EQ(read.DiffusionAxes, config.DiffusionAxes);
    EXPECT_EQ(back->Warnings, QStringList());
    EXPECT_EQ(WrittenActionElement(*back), WrittenActionElement(action));
}

// The same round trip for the restitution, but read without metadata, so the names are not checked
// against a model.
TEST(RestitutionConfig, ReadsBackWhatItWrites)
{
    THxActionRestitutionQst action(6);
    action.SetMetadata(nullptr);
    THxActionRestitutionQstConfig& config = action.RestitutionConfig();
    FillKernel(config);
    config.TaggedQstName = QStringLiteral("a.QST");
    config.PublicationFlags = 3;
    config.PersoErrorAsErrors = false;
    // These four values are the exact opposite of what absent children read as (true, false, true,
    // false, see ParamsFlagsDefaultPerChild). A flag that was not written, or not read, would fall
    // back to its default and be noticed.
    config.DoSendMails = false;
    config.DoWriteFiles = true;
    config.DoZipFiles = false;
    config.DoZipCopiedFiles = true;
    config.SetCompartments(RootCompartmentOn("Clients"));

    const auto back = ReadBack(action);
    const THxActionRestitutionQstConfig& read = back->RestitutionConfig();
    // The restitution keeps the stored extension.
    EXPECT_EQ(read.TaggedQstName, QStringLiteral("a.QST"));
    EXPECT_EQ(read.PublicationFlags, 3u);
    EXPECT_FALSE(read.PersoErrorAsErrors);
    EXPECT_FALSE(read.DoSendMails);
    EXPECT_TRUE(read.DoWriteFiles);
    EXPECT_FALSE(read.DoZipFiles);
    EXPECT_TRUE(read.DoZipCopiedFiles);
    // No source was set, so no DateArrete child was written, and its absence must read as an empty
    // source.
    EXPECT_TRUE(read.DateArreteSource.IsEmpty());
    EXPECT_EQ(read.GetCompartments()->Count(), 1);
    EXPECT_EQ(WrittenActionElement(*back), WrittenActionElement(action));
}

TEST(LaunchConfig, OldQuestionnaireNamesBecomeQstx)
{
    // The cases fit one rule: the first ".qst" in the name, in upper or lower case, must also be
    // its end. In "a.QST" it starts at 1 and ends the name, which gives "a.qstx". In "x.qst.qst"
    // and "dir.qst/b.qst" an earlier one comes first, so the name stays as it is. "qst" has no dot
    // and is left alone too.
    const struct {
        const char* Stored;
        const char* Read;
    } cases[] = {
        {"a.QST", "a.qstx"},         {"Survey.Qst", "Survey.qstx"}, {"a.qstx", "a.qstx"},
        {"a.qst.bak", "a.qst.bak"},  {"x.qst.qst", "x.qst.qst"},    {".qst", ".qstx"},
        {"qst", "qst"},              {"", ""},                      {"dir.qst/b.qst", "dir.qst/b.qst"},
    };
    for (const auto& c : cases) {
        THxActionLctCamp launch;
        const QByteArray xml = QByteArray("<Action><TaggedQstName>") + c.Stored + "</TaggedQstName></Action>";
        ReadAction(launch, xml.constData());
        EXPECT_EQ(launch.LctConfig().TaggedQstName, QString::fromUtf8(c.Read)) << c.Stored;

        // The same document goes to the restitution, which must return the stored name unchanged,
        // so the renaming has to stay out of any reading code the two types share.
        THxActionRestitutionQst restitution;
        ReadAction(restitution, xml.constData());
        EXPECT_EQ(restitution.RestitutionConfig().TaggedQstName, QString::fromUtf8(c.Stored)) << c.Stored;
    }
}

TEST(LaunchConfig, AbsentChildrenReadAsThePartDefaults)
{
    THxActionLctCamp launch;
    ReadAction(launch, "<Action/>");
    const THxActionLctCampConfig& config = launch.LctConfig();
    EXPECT_TRUE(config.AddValidationAxes.isEmpty());
    EXPECT_TRUE(config.AddVisualizationAxes.isEmpty());
    EXPECT_EQ(config.PublicationFlags, 0u);
    // Absent reads false although a new configuration starts true.
    EXPECT_FALSE(config.PersoErrorAsErrors);
    // A configuration built directly, without reading, gives the starting value to set against the
    // one read from an empty Action.
    EXPECT_TRUE(THxActionLctCampConfig(nullptr).PersoErrorAsErrors);
    EXPECT_EQ(config.AuthentMode, hxamNone);
    EXPECT_EQ(config.GetCompartments()->Count(), 0);
    EXPECT_TRUE(config.DateArreteSource.IsEmpty());

    // Children of any name are axes, in order.
    ReadAction(launch, "<Action><AddValidationAxes><Axis>a</Axis><Other>b</Other><Axis/></AddValidationAxes></Action>");
    // An empty Axis element counts as an axis with a blank name, so three children give three
    // entries.
    EXPECT_EQ(launch.LctConfig().AddValidationAxes, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QString()}));
}

TEST(RestitutionConfig, ParamsFlagsDefaultPerChild)
{
    // Each flag has its own default, so a Params block that names one child leaves the other three
    // at theirs: the first row sends only DoWriteFiles and still expects mails and zipping on. In
    // the last row "x" is not a number and DoSendMails falls back to true. The expected values
    // stand in the order of the children.
    const struct {
        const char* Params;
        bool SendMails, WriteFiles, ZipFiles, ZipCopied;
    } cases[] = {
        {"<Params><DoWriteFiles>1</DoWriteFiles></Params>", true, true, true, false},
        {"<Params/>", true, false, true, false},
        // The server always sends Params; without it the absent-child defaults hold.
        {"", true, false, true, false},
        {"<Params><DoSendMails>0</DoSendMails><DoWriteFiles>0</DoWriteFiles><DoZipFiles>0</DoZipFiles>"
         "<DoZipCopiedFiles>1</DoZipCopiedFiles></Params>",
         false, false, false, true},
        {"<Params><DoSendMails>x</DoSendMails><DoZipFiles>2</DoZipFiles></Params>", true, false, true, false},
    };
    for (const auto& c : cases) {
        THxActionRestitutionQst action;
        // The row with an empty text yields an Action with no Params element at all, which is not
        // the same input as the empty Params of the row before it.
        const QByteArray xml = QByteArray("<Action>") + c.Params + "</Action>";
        ReadAction(action, xml.constData());
        const THxActionRestitutionQstConfig& config = action.RestitutionConfig();
        EXPECT_EQ(config.DoSendMails, c.SendMails) << c.Params;
        EXPECT_EQ(config.DoWriteFiles, c.WriteFiles) << c.Params;
        EXPECT_EQ(config.DoZipFiles, c.ZipFiles) << c.Params;
        EXPECT_EQ(config.DoZipCopiedFiles, c.ZipCopied) << c.Params;
    }
}

// Both configurations read the same texts and must agree, so the rules for bad input hold for the
// two types alike.
TEST(LaunchConfig, PublicationFlagsReadAsAnUnsignedSet)
{
    // Text that is not a plain unsigned 32-bit decimal reads as 0. "1e3" is not taken as 1000,
    // "-1" does not wrap to all bits set, and 4294967296 is one more than the largest value. A
    // leading blank is allowed: " 240" gives 0xF0, which is 15 * 16.
    const struct {
        const char* Text;
        std::uint32_t Flags;
    } cases[] = {
        {"11", hxpfHttpCheck | hxpfHttpDelivery | hxpfHttpReturn},
        {"abc", 0},
        {"1e3", 0},
        {"", 0},
        {"-1", 0},
        {"4294967295", 0xFFFFFFFFu},
        {"4294967296", 0},
        {" 240", 0xF0},
    };
    for (const auto& c : cases) {
        const QByteArray xml = QByteArray("<Action><PublicationFlags>") + c.Text + "</PublicationFlags></Action>";
        THxActionLctCamp launch;
        ReadAction(launch, xml.constData());
        EXPECT_EQ(launch.LctConfig().PublicationFlags, c.Flags) << c.Text;
        THxActionRestitutionQst restitution;
        ReadAction(restitution, xml.constData());
        EXPECT_EQ(restitution.RestitutionConfig().PublicationFlags, c.Flags) << c.Text;
    }
}

// Unlike the flags, a number out of range is not turned into 0 but cut to its low eight bits: "-1"
// becomes 255 and "256" becomes 0. "4" and "200" fit a byte and are kept, though they name no
// mode. Text that is not a number reads as hxamNone.
TEST(LaunchConfig, AuthentModeOutsideItsFourValuesIsKeptAsAByteAndWrittenBack)
{
    const struct {
        const char* Sent;
        int Kept;
    } cases[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"200", 200}, {"-1", 255}, {"256", 0},
                 {"x", hxamNone}};
    for (const auto& c : cases) {
        THxActionLctCamp launch;
        const QByteArray xml = QByteArray("<Action><AuthentMode>") + c.Sent + "</AuthentMode></Action>";
        ReadAction(launch, xml.constData());
        EXPECT_EQ(launch.LctConfig().AuthentMode, c.Kept) << c.Sent;
        // What goes back is the byte that was kept, not the text that was sent, so a document
        // holding "-1" is written again with 255.
        const QString written = WrittenActionElement(launch);
        EXPECT_TRUE(written.contains(QStringLiteral("<AuthentMode>%1</AuthentMode>").arg(c.Kept)))
            << c.Sent << " " << written.toStdString();
    }
}

// Runs the launch, the restitution and the report through their common base to compare the
// documents they send when executed.
TEST(KernelActionTypes, RunDocumentsFollowTheType)
{
    THxMessageList messages;
    auto message = std::make_unique<THxMessage>();
    message->Name = QStringLiteral("M");
    // The address is taken before the move. Moving the unique_ptr passes on ownership but leaves
    // the object where it is. The list is declared before the actions, so it is destroyed after
    // them and the message outlives their use of it.
    THxMessage* chosen = message.get();
    messages.Add(std::move(message));

    THxActionLctCamp launch;
    THxActionRestitutionQst restitution;
    THxActionXLOmbSimple report;
    // The expected texts stop before Preview and leave root open, just as the loop below builds
    // them.
    const struct {
        THxActionWithKernel* Action;
        const char* FirstChildren;
    } cases[] = {
        {&launch, "<root><DateArrete>2024-01-15T00:00:00</DateArrete><DoSign>1</DoSign>"
                  "<DoCryptAnswer>0</DoCryptAnswer><DiagMode>0</DiagMode>"},
        {&restitution, "<root><DateArrete>2024-01-15T00:00:00</DateArrete><DoSign>1</DoSign>"
                       "<DoCryptAnswer>0</DoCryptAnswer><DiagMode>0</DiagMode>"},
        {&report, "<root><DiagMode>0</DiagMode>"},
    };
    for (const auto& c : cases) {
        // The date and the signing flag are set on the report too. Its expected text has neither,
        // so this shows that the type leaves them out, not that they were unset.
        c.Action->DateArrete = EncodeDate(2024, 1, 15);
        c.Action->DoSign = true;
        c.Action->Message = chosen;
        THxParameters prepare;
        // Preparing adds no parameter for these types; executing adds exactly one, whose text is
        // the whole document.
        c.Action->AddPrepareParams(prepare);
        EXPECT_EQ(prepare.Count(), 0);
        THxParameters execute;
        c.Action->AddExecuteParams(execute);
        ASSERT_EQ(execute.Count(), 1);
        const THxXmlDocumentPtr doc = LoadXmlDocument(execute.Text(0));
        QString firstChildren = QStringLiteral("<root>");
        // Rebuilds the leading children as text and stops at Preview, so what follows that element
        // is not compared here. If Preview were missing, later children would be added as well and
        // the comparison would fail.
        for (const THxXmlNode& child : doc->DocumentElement().ChildElements()) {
            if (child.Name() == QLatin1String("Preview"))
                break;
            firstChildren += QStringLiteral("<%1>%2</%1>").arg(child.Name(), NodeText(child));
        }
        EXPECT_EQ(firstChildren, QString::fromUtf8(c.FirstChildren)) << c.Action->GetActionType();
        // Checks the whole text, including the part after Preview that the loop skipped.
        EXPECT_EQ(XmlLintComplaint(execute.Text(0)), QString());
    }
}

class LaunchWarnings : public InLanguage {};

// Compartments 1 and 2 pass: one names no MO, the other names Sites, which the model has. 3 and 4
// share the key Gone, so they give one warning with their tables joined as "Clients|Orders". 5 is
// reported under its full key although Sites itself exists. An "Ø" fills each empty part of a key.
// The warning about the column comes before those about compartments, though DateArrete stands
// after them in the document.
TEST_F(LaunchWarnings, DeletedCompartmentsAndBrokenSourcesAgainstTheMetadata)
{
    // Compartment "Gone" is not in the model; its two tables exist in the
    // database. The statement-date column does not exist.
    const char* xml =
        "<Action><TaggedQstName>q.qst</TaggedQstName><Compartments>"
        "<Compartment idx=\"1\"><TableName>Clients</TableName></Compartment>"
        "<Compartment idx=\"2\"><MO>Sites</MO><TableName>Orders</TableName></Compartment>"
        "<Compartment idx=\"3\"><MO>Gone</MO><TableName>Clients</TableName></Compartment>"
        "<Compartment idx=\"4\"><MO>Gone</MO><TableName>Orders</TableName></Compartment>"
        "<Compartment idx=\"5\"><MO>Sites</MO><PB>Staff</PB><TR>Old</TR><TableName>Orders</TableName></Compartment>"
        "</Compartments><DateArrete Table=\"Clients\" Column=\"When\"/><Params/></Action>";
    const struct {
        unsigned char Language;
        QStringList Warnings;
    } cases[] = {
        {lgFrench,
         {QStringLiteral("Pas de colonne \"When\" dans la table \"Clients\""),
          QStringLiteral("Le compartiment \"Gone | Ø | Ø\" associé à la table \"Clients|Orders\" a été supprimé du "
                         "modèle."),
          QStringLiteral("Le compartiment \"Sites | Staff | Old\" associé à la table \"Orders\" a été supprimé du "
                         "modèle.")}},
        {lgEnglish,
         {QStringLiteral("No column \"When\" in table \"Clients\""),
          QStringLiteral("The compartment \"Gone | Ø | Ø\" associated with the table \"Clients|Orders\" was deleted "
                         "from the pattern."),
          QStringLiteral("The compartment \"Sites | Staff | Old\" associated with the table \"Orders\" was deleted "
                         "from the pattern.")}},
    };
    for (const auto& c : cases) {
        // The language must be set before the read, because the warnings are stored as finished
        // texts at that point.
        Use(c.Language);
        THxActionLctCamp launch;
        ReadAction(launch, xml, LoadMetadata());
        // The compartments and the other names stay; the source is cleared.
        EXPECT_EQ(launch.LctConfig().GetCompartments()->Count(), 4);
        EXPECT_TRUE(launch.LctConfig().DateArreteSource.IsEmpty());
        EXPECT_EQ(launch.LctConfig().TaggedQstName, QStringLiteral("q.qstx"));
        // The kernel's own checks come first: its tables are all empty here.
        const QStringList own = launch.Warnings.mid(launch.Warnings.size() - 3);
        EXPECT_EQ(own, c.Warnings);

        THxActionRestitutionQst restitution;
        ReadAction(restitution, xml, LoadMetadata());
        EXPECT_EQ(restitution.Warnings.mid(restitution.Warnings.size() - 3), c.Warnings);
        // Compares the full lists, so the kernel's warnings, which the last three leave out, must
        // also be the same for both types.
        EXPECT_EQ(restitution.Warnings, launch.Warnings);
    }

    // Without metadata nothing is checked and nothing is said.
    THxActionLctCamp launch;
    // The same document without metadata: the unknown column "When" stays in the source, where the
    // reads above cleared it.
    ReadAction(launch, xml);
    EXPECT_EQ(launch.Warnings, QStringList());
    EXPECT_EQ(launch.LctConfig().DateArreteSource.Column, QStringLiteral("When"));
}
