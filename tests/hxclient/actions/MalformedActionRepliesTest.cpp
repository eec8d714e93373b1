// Replies the server should never send: each gives a clear error (the
// program's exception with a message) and leaves what it was read into as it
// was; under the sanitizers nothing leaks.

#include "ActionTestSupport.h"

#include "hxclient/actions/HxActionExecItem.h"
#include "hxclient/actions/HxActionFactory.h"
#include "hxclient/actions/HxActionList.h"
#include "hxclient/actions/HxActionLctCamp.h"
#include "hxclient/actions/HxActionPreviewData.h"
#include "hxclient/actions/HxActionRelance.h"
#include "hxclient/actions/HxActionCloseCamp.h"
#include "hxclient/protocol/EnumLabels.h"

using namespace actiontest;

namespace {

// Feeds broken server replies to the action list, the run list and three kinds of action, and
// requires an exception with a message and an unchanged object. Subjects loads good data into all
// of them, Read passes a text to the loader that a Target names, and State writes down what the
// objects hold, so that a test can compare the text before and after. The tests at the end cover
// the opposite case: unknown numbers for types, states and modes are not errors and must be kept
// as they came.
enum class Target { ActionList, RunList, KernelPrepare, KernelPreview, KernelView, FollowUpPrepare, ClosingPrepare };

// Has something in each optional part, so a failed load that cleared or replaced one of them would
// show in the state text. Cut in half, it also serves as the truncated reply.
const QString kGoodKernelPrepare = QStringLiteral(
    "1\t<root><Action CommandTimeout=\"60\"><AddressBook><TableName>Book</TableName></AddressBook></Action>"
    "<DateArrete>2024-03-31</DateArrete><CertAvailable>1</CertAvailable>"
    "<Kernel><VS><V C=\"K\" T=\"System.String\" U=\"2\">a</V></VS></Kernel>"
    "<Messages><Message Id=\"1\" Type=\"0\" Name=\"m\"/></Messages>"
    "<Compartments><Compartment><Axes><Axis Name=\"q\"/></Axes></Compartment></Compartments></root>");

// The objects under test, first read from good replies, and their state
// written as text.
struct Subjects {
    THxActionFactory factory;
    THxActionList actions;
    THxActionExecItemList runs;
    THxActionLctCamp launch{1};
    THxActionRelance followUp{3};
    THxActionCloseCamp closing{4};

    // Each object gets real content first, since an empty one could not show that a failed load
    // had wiped it. Messages are chosen after the prepare reply because loading one drops the
    // choice.
    Subjects()
    {
        actions.LoadFromXml(Parse(QStringLiteral("<L><A><AId>1</AId><Type>0</Type></A></L>"))->DocumentElement(), factory);
        runs.LoadFromXml(Parse(QStringLiteral("<L><R><ACSId>8</ACSId><Status>2</Status></R></L>"))->DocumentElement());
        launch.LoadPrepareReply(kGoodKernelPrepare);
        launch.Message = launch.Messages[0];
        launch.LoadPreviewReply(QStringLiteral("<root><Items><Item><Id>4</Id></Item></Items></root>"));
        // The follow-up and closing replies below have no Action element, unlike the launch reply,
        // so the configuration is set up by this call instead of by the reply.
        followUp.SetMetadata(nullptr);
        followUp.LoadPrepareReply(QStringLiteral("<root><List><VS><V C=\"K\" T=\"System.String\" U=\"2\">a</V></VS></List>"
                                                 "<Messages><Message Id=\"1\" Type=\"5\" Name=\"m\"/></Messages>"
                                                 "<KernelCols><C>K</C></KernelCols></root>"));
        followUp.Message = followUp.Messages[0];
        closing.SetMetadata(nullptr);
        closing.LoadPrepareReply(QStringLiteral("<root><Messages><Message Id=\"1\" Type=\"4\" Name=\"m\"/></Messages>"
                                                "<KernelCols><C>K</C></KernelCols></root>"));
        closing.Message = closing.Messages[0];
    }

    // The lists and the view take an XML element, so their text is parsed here and a syntax error
    // arises before the object is touched. The prepare and preview loaders take the raw text and
    // have to keep their object intact through parsing as well as reading.
    void Read(Target target, const QString& text)
    {
        switch (target) {
        case Target::ActionList:
            actions.LoadFromXml(LoadXmlDocument(text)->DocumentElement(), factory);
            break;
        case Target::RunList:
            runs.LoadFromXml(LoadXmlDocument(text)->DocumentElement());
            break;
        case Target::KernelPrepare:
            launch.LoadPrepareReply(text);
            break;
        case Target::KernelPreview:
            launch.LoadPreviewReply(text);
            break;
        case Target::KernelView:
            // No metadata is passed, so table names are not checked and no warning can alter the
            // state text.
            launch.ReadXml(LoadXmlDocument(text)->DocumentElement().FindChild(u"Action"), nullptr);
            break;
        case Target::FollowUpPrepare:
            followUp.LoadPrepareReply(text);
            break;
        case Target::ClosingPrepare:
            closing.LoadPrepareReply(text);
            break;
        }
    }

    // A field is guarded by these tests only if it appears here, so a new piece of run data has to
    // be added to this text. It starts as "action 1 type 0;run 8 state 2;" for the good data. Sets
    // and messages are mostly counted, not written out in full.
    QString State() const
    {
        QString state;
        for (int i = 0; i < actions.Count(); ++i)
            state += QStringLiteral("action %1 type %2;").arg(actions[i]->Id).arg(actions[i]->GetActionType());
        for (int i = 0; i < runs.Count(); ++i)
            state += QStringLiteral("run %1 state %2;").arg(runs[i]->Id).arg(runs[i]->Status);
        // Writing the Action element puts the launch's timeout and configuration into the text;
        // this works because the good prepare reply has supplied a configuration.
        state += WrittenAction(launch) + KernelState(launch);
        // -1 tells a missing preview from one that is present but has no items.
        state += QStringLiteral("preview %1;").arg(launch.PreviewData ? launch.PreviewData->Count() : -1);
        state += QStringLiteral("follow-up %1 sets %2 %3 %4;")
                     .arg(followUp.Selection->Count())
                     .arg(followUp.Messages.Count())
                     .arg(followUp.KernelCols.join(QLatin1Char(',')))
                     .arg(followUp.Message ? followUp.Message->Name : QStringLiteral("none"));
        state += QStringLiteral("closing %1 %2 %3;")
                     .arg(closing.Messages.Count())
                     .arg(closing.KernelCols.join(QLatin1Char(',')))
                     .arg(closing.Message ? closing.Message->Name : QStringLiteral("none"));
        return state;
    }

    // For the good reply this gives "kernel 1 messages 1 chosen m date 45382 cert 1 axes q
    // warnings ;", the date being the day count from 1899-12-30. The name is read through the
    // chosen message, so that message must still exist after a failed load. Each arg call fills
    // the lowest marker left, so the calls must stay in the order of the numbers.
    static QString KernelState(const THxActionWithKernel& action)
    {
        return QStringLiteral("kernel %1 messages %2 chosen %3 date %4 cert %5 axes %6 warnings %7;")
            .arg(action.Kernel->Count())
            .arg(action.Messages.Count())
            .arg(action.Message ? action.Message->Name : QStringLiteral("none"))
            .arg(action.DateArrete)
            .arg(action.CertAvailable)
            .arg(action.RootAxes.join(QLatin1Char(',')))
            .arg(action.Warnings.join(QLatin1Char(',')));
    }
};

// Nested(2) gives two opening tags followed by two closing ones. The text is well formed at any
// depth, so only a limit on depth can refuse it; without one, 100000 levels could exhaust the
// stack of recursive code.
QString Nested(int depth)
{
    return QStringLiteral("<a>").repeated(depth) + QStringLiteral("</a>").repeated(depth);
}

// The value has its C and U but no T, which makes the set unreadable although the XML is sound.
const QString kBadSet = QStringLiteral("<VS><V C=\"K\" U=\"2\">a</V></VS>");

TEST(MalformedActionReplies, ClearErrorAndNothingChanges)
{
    // Several rows put sound data before the fault, so a loader that fills its object as it reads
    // would be caught. Type 263 follows a valid type 1, and squeezed into one byte it would become
    // 7 (263 - 256), so the range has to be checked before narrowing. Unequal sets are refused
    // too: the first has one value, the second has two. An absent Action element is an error,
    // whereas an empty one is accepted.
    const struct {
        const char* name;
        Target target;
        QString text;
    } rows[] = {
        {"truncated action list", Target::ActionList, QStringLiteral("<L><A><AId>2</AId><Type>0</Ty")},
        {"action list type outside the factory", Target::ActionList,
         QStringLiteral("<L><A><Type>1</Type></A><A><Type>263</Type></A></L>")},
        {"action list nested too deep", Target::ActionList, Nested(100000)},
        {"run list not XML", Target::RunList, QStringLiteral("OK")},
        {"empty prepare reply", Target::KernelPrepare, QStringLiteral("1\t")},
        {"truncated prepare reply", Target::KernelPrepare, kGoodKernelPrepare.left(kGoodKernelPrepare.size() / 2)},
        {"prepare reply without Action", Target::KernelPrepare,
         QStringLiteral("<root><Kernel/><Messages/><DateArrete>2020-01-01</DateArrete></root>")},
        {"kernel value without T", Target::KernelPrepare,
         QStringLiteral("<root><Action/><Kernel>") + kBadSet + QStringLiteral("</Kernel></root>")},
        {"kernel value without C", Target::KernelPrepare,
         QStringLiteral("<root><Action/><Kernel><VS><V T=\"t\" U=\"2\"/></VS></Kernel></root>")},
        {"kernel value without U", Target::KernelPrepare,
         QStringLiteral("<root><Action/><Kernel><VS><V C=\"K\" T=\"t\"/></VS></Kernel></root>")},
        {"kernel sets of unequal shape", Target::KernelPrepare,
         QStringLiteral("<root><Action/><Kernel><VS><V C=\"K\" T=\"t\" U=\"2\">a</V></VS>"
                        "<VS><V C=\"K\" T=\"t\" U=\"2\">b</V><V C=\"L\" T=\"t\" U=\"2\">c</V></VS></Kernel></root>")},
        {"compartment list that does not read", Target::KernelPrepare,
         QStringLiteral("<root><Action/><Compartments><Compartment idx=\"x\"/></Compartments></root>")},
        {"prepare reply nested too deep", Target::KernelPrepare, QStringLiteral("1\t") + Nested(100000)},
        {"prepare reply with a huge text", Target::KernelPrepare,
         QStringLiteral("<root><Action/><DateArrete>") + QString(12 * 1024 * 1024, QLatin1Char('x')) +
             QStringLiteral("</DateArrete></root>")},
        {"preview item value without C", Target::KernelPreview,
         QStringLiteral("<root><Items><Item><Id>1</Id></Item><Item><VS><V T=\"t\" U=\"1\"/></VS></Item></Items></root>")},
        {"truncated preview reply", Target::KernelPreview, QStringLiteral("<root><Items><Item>")},
        {"empty preview reply", Target::KernelPreview, QString()},
        {"truncated view reply", Target::KernelView, QStringLiteral("<root><Action CommandTimeout=\"5\"><AddressBook>")},
        {"follow-up value without U", Target::FollowUpPrepare,
         QStringLiteral("<root><List><VS><V C=\"K\" T=\"t\"/></VS></List><KernelCols><C>X</C></KernelCols></root>")},
        {"follow-up selection attribute not a number", Target::FollowUpPrepare,
         QStringLiteral("<root><List><VS ValidationStatus=\"z\"><V C=\"K\" T=\"t\" U=\"2\"/></VS></List></root>")},
        {"truncated follow-up reply", Target::FollowUpPrepare, QStringLiteral("<root><List>")},
        {"closing reply not XML", Target::ClosingPrepare, QStringLiteral("ERR\t5\tno")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // New objects for each row, so that damage done by one reply cannot hide or cause a
        // failure in the next.
        Subjects subjects;
        const QString before = subjects.State();
        try {
            subjects.Read(row.target, row.text);
            // Reached only when the broken text was accepted. The failure is recorded without
            // leaving the loop, so the state is still compared and the other rows still run.
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_FALSE(e.Message().isEmpty());
        }
        EXPECT_EQ(subjects.State(), before);
    }
}

// A message type this program has no label for is no fault of the reply: the
// run reads it and offers the message with its number as its type.
TEST(ActionReplies, AMessageOfATypeWithoutALabelIsReadAsItCame)
{
    Subjects subjects;
    subjects.Read(Target::KernelPrepare,
                  QStringLiteral("<root><Action/><Messages><Message Id=\"1\" Type=\"9\" Name=\"m\"/></Messages></root>"));
    ASSERT_EQ(subjects.launch.Messages.Count(), 1);
    EXPECT_EQ(subjects.launch.Messages[0]->Type, 9);
    // Without a label the text falls back to the digits of the number.
    EXPECT_EQ(subjects.launch.Messages[0]->GetTypeText(), QStringLiteral("9"));
    // This message has neither Id nor Name, so their absence must not be an error either.
    subjects.Read(Target::ClosingPrepare,
                  QStringLiteral("<root><Messages><Message Type=\"8\"/></Messages><KernelCols><C>X</C></KernelCols></root>"));
    ASSERT_EQ(subjects.closing.Messages.Count(), 1);
    EXPECT_EQ(subjects.closing.Messages[0]->Type, 8);
}

// Nor is a run state, a message's recipient mode or an entity's validation
// status without a label: each is kept as it came and shows as its number.
TEST(ActionReplies, StatesAndModesWithoutALabelAreReadAsTheyCame)
{
    Subjects subjects;
    // Status 3 has a label and serves as the control; the other three do not. 256 and -1 lie
    // outside one byte, where they would turn into 0 and 255 and so pass for other states.
    subjects.Read(Target::RunList, QStringLiteral("<L><R><ACSId>1</ACSId><Status>3</Status></R>"
                                                  "<R><ACSId>2</ACSId><Status>6</Status></R>"
                                                  "<R><ACSId>3</ACSId><Status>-1</Status></R>"
                                                  "<R><ACSId>4</ACSId><Status>256</Status></R></L>"));
    ASSERT_EQ(subjects.runs.Count(), 4);
    QStringList states;
    for (int i = 0; i < subjects.runs.Count(); ++i)
        states << GetActionExecStatusText(subjects.runs[i]->Status);
    EXPECT_EQ(states, (QStringList{GetActionExecStatusText(aesError), "6", "-1", "256"}));

    subjects.Read(Target::KernelPrepare,
                  QStringLiteral("<root><Action/><Messages><Message Id=\"1\" Type=\"1\" Name=\"m\">"
                                 "<Auto To=\"4\" CC=\"-1\" BCC=\"300\"/></Message></Messages></root>"));
    ASSERT_EQ(subjects.launch.Messages.Count(), 1);
    const THxMessage& message = *subjects.launch.Messages[0];
    // The three modes are compared together so that a mix-up between To, CC and BCC shows at once.
    // Stored in a byte, 300 would come back as 44.
    EXPECT_EQ(std::vector<int>({message.AutoTo, message.AutoCC, message.AutoBCC}), std::vector<int>({4, -1, 300}));

    // The first set has the unknown numbers; the second leaves out HasAnswers and LCS, which must
    // not be an error. Both have the same single column, since this test is about the attributes
    // and not the shape of the sets.
    subjects.Read(Target::FollowUpPrepare,
                  QStringLiteral("<root><List><VS ValidationStatus=\"3\" HasAnswers=\"1\" LCS=\"9\">"
                                 "<V C=\"K\" T=\"System.String\" U=\"2\">a</V></VS>"
                                 "<VS ValidationStatus=\"1\"><V C=\"K\" T=\"System.String\" U=\"2\">b</V></VS></List>"
                                 "<Messages><Message Id=\"1\" Type=\"5\" Name=\"m\"/></Messages>"
                                 "<KernelCols><C>K</C></KernelCols></root>"));
    ASSERT_NE(subjects.followUp.Selection, nullptr);
    ASSERT_EQ(subjects.followUp.Selection->Count(), 2);
    EXPECT_EQ(subjects.followUp.Selection->GetItem(0)->ValidationStatus, 3);
    // The LCS attribute is the source of this field, and 9 must arrive unchanged.
    EXPECT_EQ(subjects.followUp.Selection->GetItem(0)->LastChangeStatus, 9);
    EXPECT_EQ(GetValidationStatusText(subjects.followUp.Selection->GetItem(0)->ValidationStatus), QStringLiteral("3"));
    EXPECT_EQ(subjects.followUp.Selection->GetItem(1)->ValidationStatus, 1);
}

} // namespace
