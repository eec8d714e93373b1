// Untrusted "Action" elements and prepare replies for the launch,
// restitution, integration and report actions: each bad input raises the
// program's exception with a clear message and leaves the action exactly as
// it was (configuration, warnings, time-out, statement dates).

#include "ConfigTestSupport.h"

#include "hxclient/actions/HxActionIntCamp.h"
#include "hxclient/actions/HxActionLctCamp.h"
#include "hxclient/actions/HxActionRestitutionQst.h"
#include "hxclient/actions/HxActionXLOmbSimple.h"

#include "common/xml/XmlException.h"

#include <functional>

using namespace configtest;

namespace {

// A good configuration of each type, read first.
const char* const kGood[] = {
    /* 0 */ "<Action CommandTimeout=\"700\"><TaggedQstName>a.qst</TaggedQstName><AuthentMode>1</AuthentMode>"
            "<AddValidationAxes><Axis>V</Axis></AddValidationAxes></Action>",
    /* 1 */ "<Action CommandTimeout=\"800\"><ExportParams><Mode>1</Mode></ExportParams>"
            "<PjParams><RootPath>/p</RootPath></PjParams></Action>",
    /* 2 */ "<Action CommandTimeout=\"900\"><Params><Format>2</Format></Params>"
            "<Tables><Table><Name>T</Name></Table></Tables></Action>",
    /* 6 */ "<Action CommandTimeout=\"1000\"><TaggedQstName>r.qst</TaggedQstName><Params/></Action>",
};

// Types other than 0, 1 and 2 fall to the restitution action, which the tests ask for as 6. A type
// added to the tables below needs its own case here and its own entry in GoodFor.
std::unique_ptr<THxAction> NewAction(int type)
{
    switch (type) {
    case 0:
        return std::make_unique<THxActionLctCamp>(1);
    case 1:
        return std::make_unique<THxActionIntCamp>(1);
    case 2:
        return std::make_unique<THxActionXLOmbSimple>(1);
    default:
        return std::make_unique<THxActionRestitutionQst>(1);
    }
}

const char* GoodFor(int type)
{
    // The array is dense while the type numbers are not: type 6 sits at index 3. Only 0, 1, 2 and
    // 6 are meant to be passed.
    return kGood[type == 6 ? 3 : type];
}

// Everything a failed read must not have changed.
QString State(const THxAction& action)
{
    // Warnings and the statement date are not part of the written element, so they are appended to
    // it. Two equal strings then stand for an unchanged action.
    QString state = WrittenActionElement(action) + action.Warnings.join(QLatin1Char('|')) +
                    QString::number(action.CommandTimeout) + QString::number(action.DateArrete);
    // The offered dates exist on the integration action alone and are not written either; for the
    // other types the cast gives null and the step is skipped.
    if (const auto* integration = dynamic_cast<const THxActionIntCamp*>(&action)) {
        for (int i = 0; i < integration->StatementDates.Count(); ++i)
            state += QString::number(integration->StatementDates.Get(i));
    }
    return state;
}

// Chooses the entry point: inAction goes through ReadXml, inPrepare through LoadPrepareReply.
enum TInput { inAction, inPrepare };

} // namespace

TEST(ActionConfigMalformed, ClearErrorAndTheActionUnchanged)
{
    // Several rows put valid content before the bad part, such as a good first "Table" or a good
    // first "Item". An action that stored values while reading would then be left half changed.
    // The number 99999999999 is a valid integer but exceeds 2147483647, the largest signed 32-bit
    // value.
    const struct {
        const char* Case;
        int Type;
        TInput Input;
        const char* Text;
        const char* Says; // part of the message; null: any program exception
    } cases[] = {
        {"launch compartment axis without a name", 0, inAction,
         "<Action><Compartments><Compartment idx=\"1\"><Axes><Axis/></Axes></Compartment></Compartments></Action>",
         nullptr},
        {"launch cut element", 0, inAction, "<Action><TaggedQstName>a.qst</Tagg", nullptr},
        {"restitution cut prepare reply", 6, inPrepare, "OK\t<root><Action><Params><DoSendMails>1", nullptr},
        {"restitution bad compartment import method", 6, inAction,
         "<Action><Compartments><Compartment idx=\"1\"><TableName>T</TableName><Integration type=\"5\"/>"
         "</Compartment></Compartments></Action>",
         nullptr},
        {"report QuotePlusMinusStrings not an integer", 2, inAction,
         "<Action><Tables><Table><Name>T</Name></Table><Table><QuotePlusMinusStrings>yes</QuotePlusMinusStrings>"
         "</Table></Tables></Action>",
         "QuotePlusMinusStrings \"yes\""},
        {"report QuotePlusMinusStrings beyond 32 bits", 2, inAction,
         "<Action><Tables><Table><QuotePlusMinusStrings>99999999999</QuotePlusMinusStrings></Table></Tables>"
         "</Action>",
         "QuotePlusMinusStrings"},
        {"integration List child not an Item", 1, inPrepare,
         "<root><List><Item><DateArrete>2024-01-01</DateArrete></Item><Date>2024-02-02</Date></List></root>",
         "élément <Date> dans <List> au lieu de <Item>"},
        {"integration cut prepare reply", 1, inPrepare, "OK\t<root><List><Item><DateArrete>2024-0", nullptr},
        {"integration prepare reply not XML", 1, inPrepare, "ERR\tnothing here", nullptr},
        {"integration empty prepare reply", 1, inPrepare, "", nullptr},
        {"integration compartment without its axis name", 1, inAction,
         "<Action><Compartments><Compartment><Axes><Axis Other=\"1\"/></Axes></Compartment></Compartments></Action>",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        std::unique_ptr<THxAction> action = NewAction(c.Type);
        // Starting from a non-default configuration matters: a failed read that reset the action
        // to its defaults would otherwise go unnoticed.
        ReadAction(*action, GoodFor(c.Type));
        if (auto* integration = dynamic_cast<THxActionIntCamp*>(action.get())) {
            // Gives the action a proposed date and one offered date, so that State also detects a
            // failed reply which cleared or replaced them.
            integration->LoadPrepareReply(
                QStringLiteral("<root><DateArrete>2023-01-31</DateArrete><List><Item><DateArrete>2023-01-31"
                               "</DateArrete></Item></List></root>"));
        }
        // Added after the good reads and before the snapshot, so clearing the warnings or adding
        // to them changes State.
        action->Warnings.append(QStringLiteral("kept"));
        // Kept for comparison only. State cannot tell a configuration from an equal copy, so the
        // address shows whether the object itself was replaced.
        const THxActionConfig* config = action->Config.get();
        const QString before = State(*action);
        try {
            // ReadAction parses the text first, so a cut element already fails there and never
            // reaches ReadXml. A prepare reply is handed over raw and is parsed by the action.
            if (c.Input == inAction)
                ReadAction(*action, c.Text);
            else
                action->LoadPrepareReply(QString::fromUtf8(c.Text));
            // Not fatal, so the checks after the block still report what an accepted input did to
            // the action.
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_FALSE(e.Message().isEmpty());
            if (c.Says)
                EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Says))) << e.Message().toStdString();
            // A bad reply is never taken for a broken invariant.
            EXPECT_EQ(dynamic_cast<const EAssertionFailed*>(&e), nullptr) << e.Message().toStdString();
        }
        EXPECT_EQ(action->Config.get(), config);
        EXPECT_EQ(State(*action), before);
    }
}

TEST(ActionConfigMalformed, ManyStatementDatesStillRead)
{
    // A long reply is read in full and sorted, one day per item.
    QString reply = QStringLiteral("<root><List>");
    // 7919 and 20000 have no common factor, so (i * 7919) % 20000 takes each value from 0 to 19999
    // once, in scattered order: 0, 7919, 15838, 3757 and so on. The items are therefore distinct
    // days that arrive unsorted. The largest product, about 158 million, fits in an int.
    const TDateTime first = EncodeDate(2000, 1, 1);
    constexpr int kDays = 20000;
    for (int i = 0; i < kDays; ++i) {
        reply += QStringLiteral("<Item><DateArrete>%1</DateArrete></Item>")
                     .arg(FormatDateTime(QStringLiteral("yyyy-MM-dd"), first + (i * 7919) % kDays));
    }
    reply += QStringLiteral("</List></root>");
    THxActionIntCamp action;
    action.LoadPrepareReply(reply);
    ASSERT_EQ(action.StatementDates.Count(), kDays);
    // Newest first: the highest offset is 19999, so the list runs from first + 19999 down to
    // first.
    EXPECT_EQ(action.StatementDates.Get(0), first + kDays - 1);
    EXPECT_EQ(action.StatementDates.Get(kDays - 1), first);
}

// A prepare reply is parsed as every reply is: the work it asks is bounded,
// and one past a bound changes nothing.
TEST(ActionConfigMalformed, PrepareRepliesAreBoundedAsEveryReply)
{
    // The names a0 to a1999 are all different, because a repeated attribute is an error of its own
    // and would hide the limit being tested.
    QString attributes;
    for (int i = 0; i < 2000; ++i)
        attributes += QStringLiteral(" a%1=\"\"").arg(i);
    for (const int type : {0, 1, 2, 6}) {
        SCOPED_TRACE(type);
        std::unique_ptr<THxAction> action = NewAction(type);
        ReadAction(*action, GoodFor(type));
        const QString before = State(*action);
        try {
            action->LoadPrepareReply(QStringLiteral("OK\t<root><List><Item") + attributes +
                                     QStringLiteral("/></List></root>"));
            ADD_FAILURE() << "accepted";
        } catch (const EXmlException& e) {
            // The exact text proves that the attribute limit stopped the reply, not some later
            // complaint about its content. The same limit applies to all four types.
            EXPECT_EQ(e.Message(), QStringLiteral("Le document XML contient un élément de plus de 256 attributs."));
        }
        EXPECT_EQ(State(*action), before);
    }
}

TEST(ActionConfigSeeds, TheFuzzSeedReadsAsEveryConfiguration)
{
    // The seed of the fuzz target's configuration rows: metadata, then one
    // "Action" element carrying every type's children.
    QFile file(QStringLiteral(HX_TEST_DATA_DIR "/data/launch_with_metadata.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const THxXmlDocumentPtr doc = LoadXmlDocument(QString::fromUtf8(file.readAll()));
    const std::vector<THxXmlNode> children = doc->DocumentElement().ChildElements();
    // Checked fatally because both children are indexed below: the metadata first, then the
    // "Action" element.
    ASSERT_EQ(children.size(), 2u);
    for (const int type : {0, 1, 2, 6}) {
        // Loaded again for each type, since ReadXml takes over the metadata it is given.
        auto metadata = std::make_unique<THxClientMetadata>();
        metadata->LoadFromXml(children[0]);
        std::unique_ptr<THxAction> action = NewAction(type);
        // The element holds children meant for other types as well; each action has to read its
        // own without failing on the rest.
        action->ReadXml(children[1], std::move(metadata));
        EXPECT_EQ(action->CommandTimeout, 900) << type;
        // Compartment "Gone" is not in the model (types 0, 1, 6); table
        // "Gone" is not in the database (type 2).
        EXPECT_TRUE(action->Warnings.join(QLatin1Char('\n')).contains(QStringLiteral("Gone"))) << type;
    }
}
