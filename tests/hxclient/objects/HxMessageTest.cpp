/*
 * Checks how messages are built, compared, copied, written to XML and read back, and how a body is
 * searched for the publish address variable. Most tests make messages with one helper, put them in
 * a list and use SameAs as the measure of equality, so that comparison has to notice each field
 * before the round trip proves much. The labels and error texts depend on the current language,
 * hence the English fixture. The system variable tables are reached through global pointers that
 * are valid only between InitSysVarTables and FreeSysVarTables, and one test goes through that
 * whole cycle.
 */
#include "hxclient/objects/HxMessage.h"

#include "ObjectsXmlCheck.h"

#include <gtest/gtest.h>

namespace {

using Messages = EnglishTexts;

// Only the name, subject, id and blind copy vary with the arguments; the rest is fixed. Two calls
// with the same arguments therefore give separate messages that compare as the same, which the
// list tests rely on.
std::unique_ptr<THxMessage> MessageOf(std::int64_t id, const QString& name, const QString& bcc = QString())
{
    auto m = std::make_unique<THxMessage>(id);
    m->Name = name;
    m->Type = mtFollowUp;
    m->Subject = QStringLiteral("Relance ") + name;
    m->BodyText = QStringLiteral("Bonjour [[MODEL_NAME]]");
    m->BCC = bcc;
    m->AutoTo = 1;
    return m;
}

// Contains says whether the variable is found in the body, Apart whether the characters on both
// sides of it are accepted as separators. Apart is false when the variable is not there at all.
struct TPublishCase {
    const char16_t* Body;
    bool Contains;
    bool Apart;
};

TEST_F(Messages, PublishTokenMustStandApartFromTheTextAroundIt)
{
    // The search ignores case, and the text before and after the variable decides whether it
    // stands apart. In the ß case the word grows from six letters to seven when upper-cased, so a
    // position found in an upper-cased copy would be one too far in the original text.
    const TPublishCase cases[] = {
        {u"Voir le lien [[publish_url]]", true, true},      // blank before, lower case, at the end
        {u"Voir le lienx[[PUBLISH_URL]]", true, false},     // letter before
        {u"Voir [[PUBLISH_URL]]. Merci", true, true},       // full stop after
        {u"Voir [[PUBLISH_URL]]/index", true, false},       // slash after
        {u"[[PUBLISH_URL]]", true, true},                   // the whole body
        {u"Lien:\r\n[[Publish_Url]]\t!", true, true},       // line break before, tab after
        {u"Lien \u20AC[[PUBLISH_URL]]", true, false},       // above code 255 before
        {u"Lien [[PUBLISH_URL]]\u00A0", true, false},       // no-break space after
        {u"x[[PUBLISH_URL]] [[PUBLISH_URL]]", true, false}, // the first occurrence decides
        {u"Stra\u00DFe [[publish_url]]", true, true},       // upper-casing ß lengthens the text
        {u"Voir [[PUBLISH_URL]", false, false},
        {u"Pas de lien ici", false, false},
    };
    for (const TPublishCase& c : cases) {
        const QString body = QString::fromUtf16(c.Body);
        THxMessage m;
        m.BodyText = body;
        QString message;
        EXPECT_EQ(m.ContainsSysVar(svUrlPublication), c.Contains) << body.toStdString();
        EXPECT_EQ(m.HasPublishUrl(message), c.Contains) << body.toStdString();
        // The text is filled in even when the variable was found, so a caller has to go by the
        // returned value and not by whether the message is empty.
        EXPECT_EQ(message, QStringLiteral("The message body does not contain PUBLISH_URL"));
        EXPECT_EQ(m.IsSysVarDelimited(svUrlPublication), c.Apart) << body.toStdString();
        // The text of the previous check is still in there. It has to go, because a successful
        // separation check is expected to leave the message empty.
        message.clear();
        const bool separated = m.CheckPublishUrlSeparated(message);
        // A body without the variable passes this check: "Pas de lien ici" has nothing to
        // separate. Its absence is reported by HasPublishUrl alone, so a caller who needs the
        // variable has to ask both.
        EXPECT_EQ(separated, !c.Contains || c.Apart) << body.toStdString();
        EXPECT_EQ(message, separated ? QString()
                                     : QStringLiteral("System variable PUBLISH_URL must be delimited by a space or "
                                                      "new line character."));
    }
}

TEST_F(Messages, TypeLabelsAndRecipientChoice)
{
    // The labels stand in the order of the type numbers, because the loop uses the type as the
    // index. If the count grew without a new label here, the last entry would be null, read as an
    // empty text and no longer match.
    const char* labels[kMessageTypeCount] = {"Submission",   "First answer", "Next answers",
                                             "Answer refused, campaign closed", "End campaign", "Followup",
                                             "Reporting", "Answer refused, questionnaire closed"};
    for (int t = 0; t < kMessageTypeCount; ++t) {
        EXPECT_EQ(GetMessageTypeText(t), QString::fromUtf8(labels[t]));
        THxMessage m;
        m.Type = static_cast<THxMessageType>(t);
        EXPECT_EQ(m.GetTypeText(), QString::fromUtf8(labels[t]));
        // The first type and the reporting type, 0 and 6, are the two without a choice of
        // recipients.
        EXPECT_EQ(m.HasRecipientChoice(), t != mtQstSend && t != mtXLSSend) << t;
    }
    // A type the server added later shows as its number.
    EXPECT_EQ(GetMessageTypeText(-1), QStringLiteral("-1"));
    // The known types run from 0 to 7, so the count itself, 8, is the first number without a
    // label.
    EXPECT_EQ(GetMessageTypeText(kMessageTypeCount), QStringLiteral("8"));
    // The label is looked up in the language current at the time of the call, so no reload is
    // needed after the switch. It comes last because the checks above expect English.
    Languages()->SetLanguage(lgFrench);
    EXPECT_EQ(GetMessageTypeText(mtAnswerRefusedQstClosed), QStringLiteral("Refus réponse, questionnaire fermé"));
}

TEST(SysVarTables, LiveFromInitToFreeAndAllowTheVariablesOfEachType)
{
    // The tables have to be built before the pointers are used below.
    InitSysVarTables();
    ASSERT_NE(SysVarNames, nullptr);
    EXPECT_EQ(SysVarNames->GetValue(svUrlPublication), QStringLiteral("PUBLISH_URL"));
    EXPECT_EQ(SysVarNames->GetValue(svDateRefus), QStringLiteral("DATE_REFUSED"));
    for (int v = 0; v < kSysVarCount; ++v)
        EXPECT_EQ(SysVarNames->GetValue(static_cast<THxSysVar>(v)), SysVarName(static_cast<THxSysVar>(v)));

    // The masks are in binary with bit 0 on the right: 0b1111111 sets bits 0 to 6, and the closing
    // mask sets bits 0 to 11 except 5 and 8.
    const std::uint32_t answer = 0b1111111;
    const std::uint32_t closing = 0b111011011111;
    // One mask for each type, in the order of the type numbers. Types 4 and 5 share the closing
    // mask, and type 6 has just the three lowest bits.
    const std::uint32_t expected[kMessageTypeCount] = {
        0b101000111, answer, answer, answer, closing, closing, 0b111, answer};
    for (int t = 0; t < kMessageTypeCount; ++t)
        EXPECT_EQ(SysVarsByMessageType->GetValue(static_cast<THxMessageType>(t)).Bits, expected[t]) << t;
    EXPECT_TRUE(SysVarsByMessageType->GetValue(mtQstSend).Contains(svUrlPublication));
    EXPECT_FALSE(SysVarsByMessageType->GetValue(mtFollowUp).Contains(svDateRefus));
    // 200 lies far beyond the 32 bits of the mask. It has to be answered with false before any
    // shift, since shifting by more than the width is undefined in C++.
    EXPECT_FALSE(SysVarsByMessageType->GetValue(mtFollowUp).Contains(200));

    // Freeing also resets both pointers to null, so a test on the pointer tells whether the tables
    // exist.
    FreeSysVarTables();
    EXPECT_EQ(SysVarNames, nullptr);
    EXPECT_EQ(SysVarsByMessageType, nullptr);
}

TEST_F(Messages, ListsAreTheSameAcrossOrderButNotWhenABlindCopyChanged)
{
    // Both lists hold the same four messages in a different order. Two of them have the id 0, so
    // the id alone cannot pair them up and the name has to decide.
    THxMessageList a;
    a.Add(MessageOf(2, QStringLiteral("b")));
    a.Add(MessageOf(1, QStringLiteral("z")));
    a.Add(MessageOf(0, QStringLiteral("new B")));
    a.Add(MessageOf(0, QStringLiteral("new a")));
    THxMessageList b;
    b.Add(MessageOf(0, QStringLiteral("new a")));
    b.Add(MessageOf(1, QStringLiteral("z")));
    b.Add(MessageOf(0, QStringLiteral("new B")));
    b.Add(MessageOf(2, QStringLiteral("b")));
    EXPECT_TRUE(a.SameAs(b));
    EXPECT_TRUE(b.SameAs(a));
    EXPECT_EQ(a.GetItem(0)->Id, 2); // compared on sorted clones, never reordered
    EXPECT_EQ(b.GetItem(0)->Name, QStringLiteral("new a"));

    // The edited message is the one with id 1, at index 1 in this list. The change is undone
    // afterwards, so that the next difference is tested alone.
    b.GetItem(1)->BCC = QStringLiteral("audit@example.org");
    EXPECT_FALSE(a.SameAs(b));
    b.GetItem(1)->BCC.clear();
    b.GetItem(2)->Name = QStringLiteral("new b"); // names compare with case
    EXPECT_FALSE(a.SameAs(b));
    // This removes the renamed message. The three that are left all have a match in the other
    // list, so only the count can tell the lists apart.
    b.Delete(2);
    EXPECT_FALSE(a.SameAs(b));

    EXPECT_EQ(a.CountOfType(mtFollowUp), 4);
    EXPECT_EQ(a.CountOfType(mtQstSend), 0);
    const auto copy = a.Clone();
    EXPECT_TRUE(copy->SameAs(a));
    // The copy is equal in content but holds message objects of its own.
    EXPECT_NE(copy->GetItem(0), a.GetItem(0));
}

TEST_F(Messages, CloneCopiesEveryMessageFieldAndSameAsSeesEachOne)
{
    // The source is of the derived class, but its clone is a plain message: the cast below finds
    // nothing, and the lost ModelId does not count for SameAs.
    THxMessageWithModel source(7);
    source.Name = QStringLiteral("n");
    source.Type = mtEndCampaign;
    source.ToOverride = QStringLiteral("x@example.org");
    source.AutoCC = 2;
    source.ModelId = 99;
    const auto clone = source.Clone();
    EXPECT_TRUE(clone->SameAs(source));
    EXPECT_EQ(dynamic_cast<THxMessageWithModel*>(clone.get()), nullptr);

    // Each edit changes one field to a value the source does not have, for example AutoCC from 2
    // to 0. A field added to the message needs an edit here, or a comparison that forgets it goes
    // unnoticed.
    const std::function<void(THxMessage&)> edits[] = {
        [](THxMessage& m) { m.Id = 8; },          [](THxMessage& m) { m.Type = mtFollowUp; },
        [](THxMessage& m) { m.Name += "x"; },     [](THxMessage& m) { m.Subject += "x"; },
        [](THxMessage& m) { m.BodyText += "x"; }, [](THxMessage& m) { m.CC += "x"; },
        [](THxMessage& m) { m.BCC += "x"; },      [](THxMessage& m) { m.ReplyTo += "x"; },
        [](THxMessage& m) { m.AutoTo = 3; },      [](THxMessage& m) { m.AutoCC = 0; },
        [](THxMessage& m) { m.AutoBCC = 1; },     [](THxMessage& m) { m.ToOverride += "x"; },
    };
    for (std::size_t i = 0; i < std::size(edits); ++i) {
        // A fresh clone for each edit keeps the differences from adding up and hiding a field that
        // is not compared.
        const auto edited = source.Clone();
        edits[i](*edited);
        EXPECT_FALSE(edited->SameAs(source)) << i;
    }
}

TEST_F(Messages, WrittenInFullReadsBackEqualWithTabsAndCarriageReturnsAsCharacterReferences)
{
    THxMessageList list;
    // The name has a tab and the body has line ends, a tab and markup characters, so both places
    // are tested for loss.
    auto m = MessageOf(12, QStringLiteral("Relance\tn°1"));
    m->BodyText = QStringLiteral("Bonjour,\r\n\tvoir [[PUBLISH_URL]]\r\n<a & b>");
    m->ToOverride = QStringLiteral("dest@example.org");
    m->AutoTo = 3;
    m->AutoCC = 2;
    m->AutoBCC = 1;
    list.Add(std::move(m));
    list.Add(MessageOf(0, QStringLiteral("second"), QStringLiteral("cci@example.org")));

    const THxXmlDocumentPtr doc = NewXmlDocument();
    list.SaveToXml(doc->CreateDocumentElement(u"Messages"));
    QString text;
    const THxXmlDocumentPtr back = WrittenAndReadBack(*doc, &text);
    // An XML reader turns a bare tab in an attribute into a space and a bare carriage return with
    // its line feed into a line feed alone. Only character references bring both back unchanged.
    EXPECT_TRUE(text.contains(QStringLiteral("&#9;")));
    EXPECT_TRUE(text.contains(QStringLiteral("&#13;")));
    EXPECT_FALSE(text.contains(QLatin1Char('\t')));
    EXPECT_FALSE(text.contains(QLatin1Char('\r')));

    THxMessageList read;
    read.LoadFromXml(back->DocumentElement());
    ASSERT_EQ(read.Count(), 2);
    EXPECT_TRUE(read.SameAs(list));
    // SameAs would already fail on these two fields; comparing them again makes a failure print
    // the text that differs.
    EXPECT_EQ(read.GetItem(0)->BodyText, list.GetItem(0)->BodyText);
    EXPECT_EQ(read.GetItem(0)->Name, list.GetItem(0)->Name);

    // The short form carries the identity only.
    const THxXmlDocumentPtr brief = NewXmlDocument();
    list.GetItem(0)->SaveToXml(brief->CreateDocumentElement(u"Message"), false);
    const THxXmlDocumentPtr briefBack = WrittenAndReadBack(*brief);
    const THxXmlNode root = briefBack->DocumentElement();
    EXPECT_EQ(root.Attribute(u"Id"), QStringLiteral("12"));
    EXPECT_EQ(root.Attribute(u"Type"), QStringLiteral("5"));
    EXPECT_TRUE(root.ChildElements().empty());
}

TEST_F(Messages, ReadDefaultsAndAMissingListNode)
{
    // The second element is read although it is not called Message, so the element name does not
    // matter. The first one has no Id and gets 0.
    const THxXmlDocumentPtr doc = LoadXmlDocument(QStringLiteral(
        R"(<L><Message Type="6"/><Other Id="3" Name="n" Type="0"><Auto To="3" CC="0" BCC="2"/></Other></L>)"));
    THxMessageList list;
    // The old message shows that loading replaces the content instead of adding to it: two
    // messages are left, not three.
    list.Add(MessageOf(1, QStringLiteral("old")));
    list.LoadFromXml(doc->DocumentElement());
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(0)->Id, 0);
    EXPECT_EQ(list.GetItem(0)->Type, mtXLSSend);
    EXPECT_EQ(list.GetItem(1)->Name, QStringLiteral("n"));
    EXPECT_EQ(list.GetItem(1)->AutoTo, 3);
    EXPECT_EQ(list.GetItem(1)->AutoBCC, 2);
    // A null node stands for a list that was not sent; it empties the list and raises no error.
    list.LoadFromXml(THxXmlNode());
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(Messages, MessagesWithTheirModelReadEverythingAsChildren)
{
    // Here the fields are child elements, apart from the recipient modes, which stay attributes of
    // Auto. The second item is empty and still counts, with the type number 0.
    const THxXmlDocumentPtr doc = LoadXmlDocument(QStringLiteral(
        "<R><Item><Id>4</Id><Name>Fin</Name><Type>4</Type><Subject>S</Subject><ModelId>77</ModelId>"
        "<ModelName>Enquête</ModelName><ModelType>1</ModelType><Project>P</Project><ToOverride>t</ToOverride>"
        "<Auto To=\"1\" CC=\"2\" BCC=\"3\"/></Item><Item/></R>"));
    THxMessageWithModelList list;
    list.LoadFromXml(doc->DocumentElement());
    ASSERT_EQ(list.Count(), 2);
    const THxMessageWithModel& m = *list.GetItem(0);
    EXPECT_EQ(m.Id, 4);
    EXPECT_EQ(m.Type, mtEndCampaign);
    EXPECT_EQ(m.ModelId, 77);
    EXPECT_EQ(m.ModelName, QStringLiteral("Enquête"));
    EXPECT_EQ(m.ModelType, 1);
    EXPECT_EQ(m.Project, QStringLiteral("P"));
    EXPECT_EQ(m.ToOverride, QString()); // not part of this reply
    EXPECT_EQ(m.AutoBCC, 3);
    EXPECT_EQ(list.GetItem(1)->Type, mtQstSend);
    list.LoadFromXml(THxXmlNode());
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
