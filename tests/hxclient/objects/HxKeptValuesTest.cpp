// Integers the server may send beyond the values this program names: a
// campaign, answer, entity, polling run or selection status, a message type
// or recipient mode. Each is kept as it
// stands, shows as its number, and never stops the list it came in; an empty
// time of a polling run reads as no time.

#include "hxclient/objects/HxAnswer.h"
#include "hxclient/objects/HxAxisValues.h"
#include "hxclient/objects/HxCampagne.h"
#include "hxclient/objects/HxEntity.h"
#include "hxclient/objects/HxMessage.h"
#include "hxclient/objects/HxPolling.h"
#include "hxclient/protocol/EnumLabels.h"

#include "ServerXmlTestSupport.h"

#include <gtest/gtest.h>

using namespace hxtest;

namespace {

// The statuses of a campaign list of three, the middle one unknown.
QString CampaignStatuses(const char* middle)
{
    // The given text goes into the middle campaign only, between a known 0 and a known 1. A reader
    // that gave up at an unknown status would lose the third campaign, and the returned text would
    // come out short.
    const THxXmlDocumentPtr doc = LoadXmlDocument(
        QStringLiteral("<Cs><C><ModelName>A</ModelName><Status>0</Status></C>"
                       "<C><ModelName>B</ModelName><Status>%1</Status><ClosedTime>2026-01-01T00:00:00Z</ClosedTime></C>"
                       "<C><ModelName>C</ModelName><Status>1</Status></C></Cs>")
            .arg(QString::fromLatin1(middle)));
    // The result joins number and label for each campaign. With "2" in the middle it reads
    // "0=Running 2=2 1=Closed", so one comparison covers the kept number, its label and the
    // campaigns on both sides.
    THxCampagneList list;
    list.LoadFromXml(doc->DocumentElement());
    QStringList shown;
    for (int i = 0; i < list.Count(); ++i)
        shown << QStringLiteral("%1=%2").arg(list.GetItem(i)->Status).arg(GetCampaignStatusText(list.GetItem(i)->Status));
    // A status other than closed has no closing time.
    EXPECT_EQ(list.GetItem(1)->ClosedTime, 0);
    return shown.join(u' ');
}

// The expected labels, such as Running or Pending, are English, so the tests that compare them
// build on the fixture for that language.
class KeptValues : public EnglishTexts {};

TEST_F(KeptValues, ACampaignStatusBeyondClosedIsKeptAndShownAsItsNumber)
{
    // 300 does not fit in a byte: cut down to one it would turn into 44. -1 shows that the sign
    // survives both the reading and the display.
    const struct {
        const char* sent;
        const char* shown;
    } cases[] = {
        {"2", "0=Running 2=2 1=Closed"},
        {"-1", "0=Running -1=-1 1=Closed"},
        {"300", "0=Running 300=300 1=Closed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CampaignStatuses(c.sent), QString::fromLatin1(c.shown)) << c.sent;
}

TEST_F(KeptValues, AnswerAndEntityStatusesBeyondTheTableAreKept)
{
    // The answers come as a table: a value belongs to the column with the same Idx. The first line
    // thus reads as answer 7, question 1, validation status 3, refusal status 5. The entities
    // below refer to these answers by their AId.
    const THxXmlDocumentPtr doc = LoadXmlDocument(QStringLiteral(
        "<R><A><Columns><C Name=\"AId\" Idx=\"0\"/><C Name=\"QId\" Idx=\"1\"/><C Name=\"ValidationStatus\" Idx=\"2\"/>"
        "<C Name=\"RefusStatus\" Idx=\"3\"/></Columns><Lines>"
        "<L><V Idx=\"0\">7</V><V Idx=\"1\">1</V><V Idx=\"2\">3</V><V Idx=\"3\">5</V></L>"
        "<L><V Idx=\"0\">8</V><V Idx=\"1\">2</V><V Idx=\"2\">1</V><V Idx=\"3\">-4</V></L>"
        "<L><V Idx=\"0\">9</V><V Idx=\"1\">3</V><V Idx=\"2\">validated</V><V Idx=\"3\"/></L>"
        "</Lines></A><Es>"
        "<E HasAnswers=\"1\" ValidationStatus=\"3\"><Axes/><List><AId>7</AId></List></E>"
        "<E HasAnswers=\"1\" ValidationStatus=\"2\"><Axes/><List><AId>8</AId></List></E>"
        "<E HasAnswers=\"1\" ValidationStatus=\"-2\"><Axes/><List><AId>9</AId></List></E>"
        "</Es></R>"));
    // The answers are read first because the entity list takes them as an argument when it loads.
    THxAnswerList answers;
    answers.LoadFromXml(doc->DocumentElement().FindChild(u"A"));
    THxEntityList entities;
    entities.LoadFromXml(doc->DocumentElement().FindChild(u"Es"), answers);

    ASSERT_EQ(answers.Count(), 3);
    QStringList shown;
    for (int i = 0; i < answers.Count(); ++i) {
        const THxAnswer& a = *answers.GetItem(i);
        // The two statuses are shown side by side, so a known one next to an unknown one is
        // covered too: answer 8 has 1 and -4 and gives "Validated/-4".
        shown << GetValidationStatusText(a.ValidationStatus) + u'/' + GetRefusalStatusText(a.RefusStatus);
    }
    // Not a number still reads as pending, an empty refusal as accepted.
    EXPECT_EQ(shown.join(u' '), QStringLiteral("3/5 Validated/-4 Pending/Accepted"));

    ASSERT_EQ(entities.Count(), 3);
    QStringList entityShown;
    for (int i = 0; i < entities.Count(); ++i)
        entityShown << entities.GetItem(i)->GetValidationStatusText();
    // The entity status comes from its own attribute, not from its answers: the second entity
    // reads Invalidated from its 2, although its answer 8 is validated.
    EXPECT_EQ(entityShown.join(u' '), QStringLiteral("3 Invalidated -2"));
}

TEST_F(KeptValues, AMessageTypeBeyondTheTableIsKeptShownAndWrittenBack)
{
    // 8 is the first number after the labelled types. 257 cut down to a byte would be 1 and pass
    // for "First answer", which is why the first message has that type for comparison.
    const THxXmlDocumentPtr doc = LoadXmlDocument(QStringLiteral(
        "<L><Message Id=\"1\" Type=\"1\" Name=\"first\"/><Message Id=\"2\" Type=\"8\" Name=\"new kind\"/>"
        "<Message Id=\"3\" Type=\"-1\" Name=\"negative\"/><Message Id=\"4\" Type=\"257\" Name=\"wide\"/></L>"));
    THxMessageList list;
    list.LoadFromXml(doc->DocumentElement());
    ASSERT_EQ(list.Count(), 4);
    QStringList shown;
    for (int i = 0; i < list.Count(); ++i)
        shown << QStringLiteral("%1:%2").arg(list.GetItem(i)->Type).arg(list.GetItem(i)->GetTypeText());
    EXPECT_EQ(shown.join(u' '), QStringLiteral("1:First answer 8:8 -1:-1 257:257"));
    // The recipients of a type without a label are offered, as for the answer types.
    EXPECT_TRUE(list.GetItem(1)->HasRecipientChoice());

    // The short form is enough here, since the type is written as an attribute of the message
    // itself. Item 3 is the one of type 257, and the number has to go back unchanged so that
    // saving does not alter what the server sent.
    const QString written = WriteDocument([&](const THxXmlNode& root) { list.GetItem(3)->SaveToXml(root, false); });
    EXPECT_TRUE(written.contains(QStringLiteral("Type=\"257\""))) << qPrintable(written);

    // This list takes the type from a child element instead of an attribute, so it is a second way
    // in for an unknown number. 12 has no label and shows as itself, while 6 still finds its own.
    THxMessageWithModelList across;
    across.LoadFromXml(LoadXmlDocument(QStringLiteral("<L><I><Name>a</Name><Type>12</Type></I>"
                                                      "<I><Name>b</Name><Type>6</Type></I></L>"))
                           ->DocumentElement());
    ASSERT_EQ(across.Count(), 2);
    EXPECT_EQ(across.GetItem(0)->GetTypeText(), QStringLiteral("12"));
    EXPECT_EQ(across.GetItem(1)->GetTypeText(), QStringLiteral("Reporting"));
}

TEST_F(KeptValues, APollingRunStateBeyondTheTableIsKeptAndShownAsItsNumber)
{
    // The last run has a status with a label, 2. Its "Error" at the end of the result shows that
    // reading went on after the three unknown ones.
    const THxXmlDocumentPtr doc = LoadXmlDocument(QStringLiteral(
        "<L><P><Id>1</Id><StartTimeStamp/><EndTimeStamp/><Status>5</Status></P>"
        "<P><Id>2</Id><StartTimeStamp/><EndTimeStamp/><Status>-1</Status></P>"
        "<P><Id>3</Id><StartTimeStamp/><EndTimeStamp/><Status>260</Status></P>"
        "<P><Id>4</Id><StartTimeStamp/><EndTimeStamp/><Status>2</Status></P></L>"));
    THxPollingList list;
    list.LoadFromXml(doc->DocumentElement());
    ASSERT_EQ(list.Count(), 4);
    QStringList shown;
    for (int i = 0; i < list.Count(); ++i)
        shown << GetPollingStatusText(list.GetItem(i)->Status);
    // 260 is not taken for 4 (in progress), as a byte would have it.
    EXPECT_EQ(shown.join(u' '), QStringLiteral("5 -1 260 Error"));
}

TEST_F(KeptValues, RecipientModesAndSelectionStatusesBeyondTheTablesAreKept)
{
    // 4 and 7 lie beyond the known modes and 0 is a plain value between them, so a reader that
    // replaced unknown modes by a default would be noticed.
    THxMessage message;
    message.LoadFromXml(
        LoadXmlDocument(QStringLiteral("<Message Type=\"1\"><Auto To=\"4\" CC=\"0\" BCC=\"7\"/></Message>"))
            ->DocumentElement());
    // The three modes are compared as one vector, so a failure prints them together and a mix-up
    // between To, CC and BCC is easy to see.
    EXPECT_EQ(std::vector<int>({message.AutoTo, message.AutoCC, message.AutoBCC}), std::vector<int>({4, 0, 7}));
    // Written back as it came.
    const QString written = WriteDocument([&](const THxXmlNode& root) { message.SaveToXml(root, true); });
    // The message was saved with true, the full form. The short form writes no child elements, and
    // the modes are read from the Auto child.
    EXPECT_TRUE(written.contains(QStringLiteral("To=\"4\""))) << qPrintable(written);
    EXPECT_TRUE(written.contains(QStringLiteral("BCC=\"7\""))) << qPrintable(written);

    THxMessageWithModelList models;
    models.LoadFromXml(
        LoadXmlDocument(QStringLiteral("<L><I><Name>a</Name><Auto To=\"0\" CC=\"-3\" BCC=\"1\"/></I></L>"))
            ->DocumentElement());
    ASSERT_EQ(models.Count(), 1);
    // Messages with their model have a list type of their own, and a negative mode has to survive
    // that reading as well.
    EXPECT_EQ(models.GetItem(0)->AutoCC, -3);

    TSelectionAxesValuesList sets;
    // Only the second set has unknown values. Its LCS attribute ends up in LastChangeStatus and is
    // kept apart from the validation status, 3 against 9.
    sets.LoadFromXml(LoadXmlDocument(QStringLiteral("<L><VS ValidationStatus=\"1\"/><VS ValidationStatus=\"9\" LCS=\"3\"/></L>"))
                         ->DocumentElement(),
                     false);
    ASSERT_EQ(sets.Count(), 2);
    EXPECT_EQ(sets.GetItem(1)->ValidationStatus, 9);
    EXPECT_EQ(sets.GetItem(1)->LastChangeStatus, 3);
    // The label comes from the same function as for the answers, so an unknown selection status
    // also shows as its number.
    EXPECT_EQ(GetValidationStatusText(sets.GetItem(1)->ValidationStatus), QStringLiteral("9"));
}

// No label is compared here, so this test needs no language fixture.
TEST(KeptPollingTimes, AnEmptyStartOrEndTimeReadsAsNoTime)
{
    // Both spellings of an empty element occur, the short tag and the open and close pair; XML
    // gives them the same meaning. The runs have no time, a start only and an end only, to show
    // that each time is read by itself.
    const THxXmlDocumentPtr doc = LoadXmlDocument(QStringLiteral(
        "<L><P><Id>1</Id><StartTimeStamp/><EndTimeStamp></EndTimeStamp><Status>4</Status></P>"
        "<P><Id>2</Id><StartTimeStamp>2026-01-01T00:00:00Z</StartTimeStamp><EndTimeStamp/><Status>4</Status></P>"
        "<P><Id>3</Id><StartTimeStamp></StartTimeStamp><EndTimeStamp>2026-01-01T00:00:05Z</EndTimeStamp>"
        "<Status>0</Status></P></L>"));
    THxPollingList list;
    list.LoadFromXml(doc->DocumentElement());
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem(0)->StartTimeStamp, 0);
    EXPECT_EQ(list.GetItem(0)->EndTimeStamp, 0);
    // A time that was sent is only checked to differ from 0, the value for no time, so the test
    // does not depend on how a date is turned into a number.
    EXPECT_NE(list.GetItem(1)->StartTimeStamp, 0);
    EXPECT_EQ(list.GetItem(1)->EndTimeStamp, 0);
    EXPECT_EQ(list.GetItem(2)->StartTimeStamp, 0);
    EXPECT_NE(list.GetItem(2)->EndTimeStamp, 0);
}

} // namespace
