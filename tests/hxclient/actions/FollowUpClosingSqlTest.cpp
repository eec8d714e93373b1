// The follow-up, closing and SQL actions: prepare and execute parameters and
// their part of the "Action" element.

#include "ActionTestSupport.h"

#include "hxclient/actions/HxActionCloseCamp.h"
#include "hxclient/actions/HxActionExecSQL.h"
#include "hxclient/actions/HxActionRelance.h"

using namespace actiontest;

namespace {

// Both follow-up and closing documents carry this date right after the root. It matches the
// EncodeDate(2024, 3, 31) given to the actions below, written with a midnight time, so the two
// must change together.
const QString kStatementDate = QStringLiteral("<DateArrete>2024-03-31T00:00:00</DateArrete>");

// A follow-up prepared for the campaign of 2024-03-31: three entities (sent
// out of key order), one message, two kernel columns.
std::unique_ptr<THxActionRelance> PreparedFollowUp()
{
    // The result is ready to execute: configuration accessible, date set, reply loaded and message
    // chosen. A test then only sets what it wants to vary.
    auto action = std::make_unique<THxActionRelance>(3);
    action->SetMetadata(nullptr);
    action->DateArrete = EncodeDate(2024, 3, 31);
    // The reply starts with a number and a tab before the XML, while the closing reply further
    // down starts straight at its root; both forms load. The entities arrive as c, a, b and sit at
    // indexes 0, 1, 2 as a, b, c.
    action->LoadPrepareReply(QStringLiteral("77\t<root><List>") +
                             Set({{"Who", 2, "c"}}) + Set({{"Who", 2, "a"}}) + Set({{"Who", 2, "b"}}) +
                             QStringLiteral("</List><Messages>") + QString::fromUtf8(kMessageXml) +
                             QStringLiteral("</Messages><KernelCols><C>Who</C><C>Zone</C></KernelCols></root>"));
    // The messages come from the reply, so this can only follow the load. Without a chosen message
    // AddExecuteParams raises an assertion, as FollowUpAndClosingNeedAChosenMessage checks.
    action->Message = action->Messages[0];
    return action;
}

class FollowUp : public EnglishTexts {};

TEST_F(FollowUp, PrepareReplyFillsTheSelectionInKeyOrder)
{
    const auto action = PreparedFollowUp();
    // Fatal on purpose: the next lines index the selection and would be meaningless with fewer
    // items.
    ASSERT_EQ(action->Selection->Count(), 3);
    EXPECT_EQ(action->Selection->GetItem(0)->GetItem(0)->Value, QStringLiteral("a"));
    EXPECT_EQ(action->Selection->GetItem(2)->GetItem(0)->Value, QStringLiteral("c"));
    EXPECT_EQ(action->KernelCols, (QStringList{QStringLiteral("Who"), QStringLiteral("Zone")}));
    EXPECT_EQ(action->Messages.Count(), 1);
    EXPECT_EQ(action->DateArrete, EncodeDate(2024, 3, 31)); // not read from the reply
}

TEST_F(FollowUp, PrepareParametersAreTheStatementDate)
{
    // The follow-up holds a selection, a message and kernel columns at this point, and none of
    // them may leak into the prepare document.
    const auto action = PreparedFollowUp();
    EXPECT_EQ(Compact(PrepareDocument(*action)), QStringLiteral("<root>") + kStatementDate + QStringLiteral("</root>"));
    // The closing action has neither metadata nor a reply yet; its prepare parameters need only
    // the date.
    THxActionCloseCamp closing(4);
    closing.DateArrete = EncodeDate(2024, 3, 31);
    EXPECT_EQ(Compact(PrepareDocument(closing)), QStringLiteral("<root>") + kStatementDate + QStringLiteral("</root>"));
}

TEST_F(FollowUp, ExecuteDocumentBranches)
{
    // The tail shared by all rows. AttachQst and AttachPDF are switched on in the loop and
    // AttachHisto is left at its default, hence 1, 0, 1. The follow-up writes its "Params" before
    // the message.
    const QString params = QStringLiteral("<Params><AttachQst>1</AttachQst><AttachHisto>0</AttachHisto>"
                                          "<AttachPDF>1</AttachPDF></Params>") +
                           QString::fromUtf8(kMessageXml) + QStringLiteral("</root>");
    // Rows follow the precedence of the three ways to select. AutoSelect wins over everything: the
    // first row has ids and a ticked entity, yet writes only the four flags. Otherwise any id
    // gives an "IdList", questionnaires first, and hides the ticked entities. With no id the
    // ticked entities are listed, and with none ticked the list is written empty, not left out.
    const struct {
        const char* name;
        bool autoSelect;
        std::vector<std::int64_t> qIds;
        std::vector<std::int64_t> aIds;
        bool tickSecond;
        QString selection;
    } rows[] = {
        {"server selects", true, {5}, {6}, true,
         QStringLiteral("<AutoSelect>1</AutoSelect><AutoSelectNoAnswers>1</AutoSelectNoAnswers>"
                        "<AutoSelectPending>0</AutoSelectPending><AutoSelectInvalidated>1</AutoSelectInvalidated>")},
        {"one answer id wins over ticked entities", false, {}, {6}, true,
         QStringLiteral("<AutoSelect>0</AutoSelect><IdList><AId>6</AId></IdList>")},
        {"questionnaires before answers", false, {10, 11}, {6}, false,
         QStringLiteral("<AutoSelect>0</AutoSelect><IdList><QId>10</QId><QId>11</QId><AId>6</AId></IdList>")},
        {"hand-picked, without forwarding address", false, {}, {}, true,
         QStringLiteral("<AutoSelect>0</AutoSelect><List><VS><V C=\"Who\" T=\"System.String\" U=\"2\">b</V></VS></List>")},
        {"nothing ticked", false, {}, {}, false, QStringLiteral("<AutoSelect>0</AutoSelect><List/>")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh action per row keeps ticks, ids and flags of one row out of the next.
        const auto action = PreparedFollowUp();
        action->AutoSelect = row.autoSelect;
        // Set in every row, although these flags show up only when AutoSelect is on; the other
        // rows thus prove that they are dropped with AutoSelect 0. AutoSelectPending is never set,
        // which explains its 0.
        action->AutoSelectNoAnswers = true;
        action->AutoSelectInvalidated = true;
        action->QIds = row.qIds;
        action->AIds = row.aIds;
        // Index 1 is entity "b" after sorting, the value the hand-picked row expects. Entities 0
        // and 2 stay as loaded, unticked, or they would appear in that list too.
        action->Selection->GetItem(1)->Selected = row.tickSecond;
        // A recognisable address, so that the exact comparison fails if it ever gets into the
        // document.
        action->Selection->GetItem(1)->EMail = QStringLiteral("never@x.org");
        action->RelanceConfig().AttachQst = true;
        action->RelanceConfig().AttachPDF = true;
        EXPECT_EQ(Compact(ExecuteDocument(*action)), QStringLiteral("<root>") + kStatementDate + row.selection + params);
    }
}

TEST_F(FollowUp, ActionElementWrittenAndReadBack)
{
    THxActionRelance action(3);
    action.SetMetadata(nullptr);
    // Just one flag is on, so a mix-up between the three would show after reading back.
    action.RelanceConfig().AttachHisto = true;
    const QString written = WrittenAction(action);
    // The time-out was not set here: 600 is the default, and it is written all the same.
    EXPECT_EQ(Compact(written), QStringLiteral("<root><Action CommandTimeout=\"600\"><Params><AttachQst>0</AttachQst>"
                                               "<AttachHisto>1</AttachHisto><AttachPDF>0</AttachPDF></Params>"
                                               "</Action></root>"));
    THxActionRelance back(3);
    ReadWritten(written, back);
    EXPECT_FALSE(back.RelanceConfig().AttachQst);
    EXPECT_TRUE(back.RelanceConfig().AttachHisto);
    EXPECT_FALSE(back.RelanceConfig().AttachPDF);
}

// Two different rules for flags left out of "Params": off for the follow-up,
// on for the closing.
TEST_F(FollowUp, ParamsFlagsLeftOut)
{
    // The last row is the exception to the closing rule: flags default to on only inside an
    // existing "Params", and without that element all four are off. Within it "0" means off, while
    // "x" and "2" both read as on. Follow-up rows give three values; the fourth is filled with
    // false and not compared.
    const struct {
        const char* children;
        std::uint8_t type;
        bool expected[4]; // follow-up: Qst, Histo, PDF; closing: Send, Qst, PDF, Histo
    } rows[] = {
        {"<Params><AttachPDF>1</AttachPDF></Params>", 3, {false, false, true}},
        {"", 3, {false, false, false}},
        {"<Params><DoSendMessage>0</DoSendMessage></Params>", 4, {false, true, true, true}},
        {"<Params><DoSendMessage>x</DoSendMessage><AttachQst>0</AttachQst><AttachPDF>2</AttachPDF></Params>", 4,
         {true, false, true, true}},
        {"", 4, {false, false, false, false}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.children);
        const THxXmlDocumentPtr doc = Parse(QStringLiteral("<Action>%1</Action>").arg(QLatin1String(row.children)));
        // The flags are listed in a different order for each type, matching the comment on the
        // expected column. Comparing them as one vector shows all values when a row fails.
        if (row.type == 3) {
            THxActionRelance action(1);
            action.ReadXml(doc->DocumentElement(), nullptr);
            const auto& c = action.RelanceConfig();
            EXPECT_EQ((std::vector<bool>{c.AttachQst, c.AttachHisto, c.AttachPDF}),
                      (std::vector<bool>{row.expected[0], row.expected[1], row.expected[2]}));
        } else {
            THxActionCloseCamp action(1);
            action.ReadXml(doc->DocumentElement(), nullptr);
            const auto& c = action.CloseConfig();
            EXPECT_EQ((std::vector<bool>{c.DoSendMessage, c.AttachQst, c.AttachPDF, c.AttachHisto}),
                      (std::vector<bool>{row.expected[0], row.expected[1], row.expected[2], row.expected[3]}));
        }
    }
}

TEST_F(FollowUp, ClosingPrepareAndExecute)
{
    THxActionCloseCamp action(4);
    action.SetMetadata(nullptr);
    action.DateArrete = EncodeDate(2024, 3, 31);
    // This reply also carries a statement date of 2020 and a compartment. The date must be ignored
    // in favour of the one set above; the names of the compartment's axes end up in RootAxes.
    action.LoadPrepareReply(QStringLiteral("<root><Messages>") + QString::fromUtf8(kMessageXml) +
                            QStringLiteral("</Messages><KernelCols><C>Who</C></KernelCols>"
                                           "<Compartments><Compartment><Axes><Axis Name=\"q\"/></Axes></Compartment>"
                                           "</Compartments><DateArrete>2020-01-01</DateArrete></root>"));
    EXPECT_EQ(action.KernelCols, QStringList{QStringLiteral("Who")});
    EXPECT_EQ(action.RootAxes, QStringList{QStringLiteral("q")});
    EXPECT_EQ(action.DateArrete, EncodeDate(2024, 3, 31));
    action.Message = action.Messages[0];
    action.CloseConfig().DoSendMessage = true;
    action.CloseConfig().AttachHisto = true;
    // Here the message precedes "Params", the reverse of the follow-up document.
    EXPECT_EQ(Compact(ExecuteDocument(action)),
              QStringLiteral("<root>") + kStatementDate + QString::fromUtf8(kMessageXml) +
                  QStringLiteral("<Params><DoSendMessage>1</DoSendMessage><AttachQst>0</AttachQst><AttachPDF>0</AttachPDF>"
                                 "<AttachHisto>1</AttachHisto></Params></root>"));
    // The message and the statement date belong to one run, so the stored element holds the flags
    // alone.
    const QString written = WrittenAction(action);
    EXPECT_EQ(Compact(written),
              QStringLiteral("<root><Action CommandTimeout=\"600\"><Params><DoSendMessage>1</DoSendMessage>"
                             "<AttachQst>0</AttachQst><AttachPDF>0</AttachPDF><AttachHisto>1</AttachHisto></Params>"
                             "</Action></root>"));
    THxActionCloseCamp back(4);
    ReadWritten(written, back);
    EXPECT_TRUE(back.CloseConfig().DoSendMessage);
    EXPECT_FALSE(back.CloseConfig().AttachQst);
    EXPECT_FALSE(back.CloseConfig().AttachPDF);
    EXPECT_TRUE(back.CloseConfig().AttachHisto);
}

TEST_F(FollowUp, FollowUpAndClosingNeedAChosenMessage)
{
    THxActionRelance followUp(3);
    followUp.SetMetadata(nullptr);
    THxActionCloseCamp closing(4);
    closing.SetMetadata(nullptr);
    // The list type is spelled out because the two pointers have different types and would not
    // deduce to a common one.
    for (THxAction* action : std::initializer_list<THxAction*>{&followUp, &closing}) {
        THxParameters params;
        EXPECT_THROW(action->AddExecuteParams(params), EAssertionFailed);
        // The check must come before anything is added, so a refused run leaves the parameters
        // empty.
        EXPECT_EQ(params.Count(), 0);
    }
}

TEST_F(FollowUp, SqlActionSendsAnEmptyRootAndKeepsItsText)
{
    THxActionExecSQL action(5);
    action.SetMetadata(nullptr);
    // The text mixes a line end, a tab and the characters XML must escape. The carriage return has
    // to be written as a reference, since an XML parser turns a raw CR LF into a single LF and the
    // text would not come back equal.
    action.SQLConfig().SQL = QStringLiteral("update t\r\n\tset a = 1 where b < 2 & c > 3");
    // Neither flag reaches the document, but building it switches Preview off again.
    action.DiagMode = true;
    action.Preview = true;
    EXPECT_EQ(Compact(ExecuteDocument(action)), QStringLiteral("<root/>"));
    EXPECT_FALSE(action.Preview);
    THxParameters prepare;
    action.AddPrepareParams(prepare);
    EXPECT_EQ(prepare.Count(), 0);
    // Text that is not XML is accepted, because this action takes nothing from its prepare reply.
    action.LoadPrepareReply(QStringLiteral("anything at all"));
    const QString written = WrittenAction(action);
    EXPECT_EQ(Compact(written), QStringLiteral("<root><Action CommandTimeout=\"600\"><SQL>update t&#13;&#10;&#9;set a = 1 "
                                               "where b &lt; 2 &amp; c &gt; 3</SQL></Action></root>"));
    THxActionExecSQL back(5);
    ReadWritten(written, back);
    EXPECT_EQ(back.SQLConfig().SQL, action.SQLConfig().SQL);
    // Reading over a filled action must clear the old statement when "SQL" is absent, not keep it.
    back.ReadXml(Parse(QStringLiteral("<Action/>"))->DocumentElement(), nullptr);
    EXPECT_EQ(back.SQLConfig().SQL, QString());
}

} // namespace
