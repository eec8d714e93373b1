// Messages: default messages and the messages of the models read back
// through the client's message readers.
#include "OracleFixture.h"

#include "hxclient/objects/HxMessage.h"
#include "hxclient/objects/HxModel.h"

namespace fakeoracle {
namespace {

// Fixture for the message tests. Changes go out as the writer user, who has just the rights they
// need, and the results are read back through Listed and Viewed and compared with the client's own
// objects.
class MessagesModule : public OracleTest {
protected:
    // Takes a token because the list depends on the caller's rights: without right 7 the request
    // is refused, as ListWithoutRight7 shows.
    std::unique_ptr<THxMessageWithModelList> Listed(const QString& token)
    {
        auto list = std::make_unique<THxMessageWithModelList>();
        list->LoadFromXml(Document(Call(1092, token, {QStringLiteral("0"), QStringLiteral("0")}))->DocumentElement());
        return list;
    }
    // A "root" document holding the message, as the edit and insert send it.
    static QString RootWith(const THxMessage& message)
    {
        return Written("root", [&message](const THxXmlNode& root) { message.AddToXml(root); });
    }
    // Gives the message of a 1094 reply and, when the caller passes a model, fills that from the
    // same reply. The model stays the caller's; with the default nullptr its part of the reply is
    // ignored.
    std::unique_ptr<THxMessage> Viewed(qint64 id, THxModel* model = nullptr)
    {
        THxXmlDocumentPtr doc = Document(Root(1094, {QString::number(id)}));
        auto message = std::make_unique<THxMessage>(0);
        message->LoadFromXml(doc->DocumentElement().FindChild(u"Message"));
        if (model)
            model->LoadFromXml(doc->DocumentElement().FindChild(u"Model"), false);
        return message;
    }
    void SetUp() override
    {
        // The base class goes first, since Logon works on what it sets up. GoogleTest runs this
        // before each test, so each gets its own writer session.
        OracleTest::SetUp();
        m_writer = Logon(QStringLiteral("writer"), QStringLiteral("Writer#1"));
    }
    QString m_writer; // holds rights 7 and 100 only
};

// Asked as plain, who lacks right 7, so the default messages are readable without it. A total of 8
// together with one for each type from 0 to 7 rules out both a duplicate and a gap.
TEST_F(MessagesModule, EightDefaultMessagesOneOfEachType)
{
    THxMessageList list;
    list.LoadFromXml(Document(Call(1050, m_plain))->DocumentElement());
    ASSERT_EQ(list.Count(), 8);
    for (int type = 0; type < 8; ++type)
        EXPECT_EQ(list.CountOfType(static_cast<THxMessageType>(type)), 1) << type;
}

// Sends the whole list back with one item changed, then compares whole lists, so a change that
// spilled over to another message would show as well.
TEST_F(MessagesModule, EditedDefaultMessagesReadBack)
{
    THxMessageList list;
    list.LoadFromXml(Document(Root(1050))->DocumentElement());
    list.GetItem(3)->Subject = QStringLiteral("Nouveau sujet");
    list.GetItem(3)->AutoCC = 2;
    const QString doc = Written("root", [&list](const THxXmlNode& root) { list.SaveToXml(root); });
    EXPECT_EQ(Call(1047, m_writer, {doc}), QStringLiteral("OK\t"));
    THxMessageList read;
    read.LoadFromXml(Document(Root(1050))->DocumentElement());
    EXPECT_TRUE(read.SameAs(list));
}

TEST_F(MessagesModule, InsertedMessageIsListedWithItsModelAndViewed)
{
    THxMessage message(0);
    message.Name = QStringLiteral("Relance douce");
    message.Type = mtFollowUp;
    message.Subject = QStringLiteral("Rappel");
    // A TAB and a CR of the body travel as references both ways.
    message.BodyText = QStringLiteral("Bonjour,\r\n[[MODEL_NAME]]\tattend votre réponse.");
    message.CC = QStringLiteral("a@b.c");
    message.AutoTo = 1;
    message.AutoBCC = 3;
    // Taken before the insert so that the stamp can be seen to grow. It is kept as a QString, so
    // the later EXPECT_GT compares text.
    const QString before = m_oracle.WithState([](TFakeHxState& s) { return s.LastChange(TFakeHxState::PageMessages); });
    // The fields are the model's id and then the document. The message inside must carry id 0,
    // because the server gives the id that NewId reads from the reply.
    const qint64 id = NewId(Call(1096, m_writer, {QStringLiteral("10"), RootWith(message)}));
    ASSERT_GT(id, 0);
    EXPECT_GT(m_oracle.WithState([](TFakeHxState& s) { return s.LastChange(TFakeHxState::PageMessages); }), before);
    // The raw reply is checked before parsing. A TAB of the body sent as it is would be a third
    // one and split the field, and XML parsers turn a literal CR LF into a single LF, so the CR
    // would be lost.
    const QString listReply = Call(1092, m_writer, {QStringLiteral("0"), QStringLiteral("0")});
    EXPECT_FALSE(listReply.contains(u'\r'));
    EXPECT_EQ(listReply.count(u'\t'), 2); // after OK and the leading field only
    auto list = Listed(m_writer);
    // The pointer leads into the list, which therefore stays in a local for the checks below.
    const THxMessageWithModel* listed = FindItem(*list, [id](const THxMessage& m) { return m.Id == id; });
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->ModelId, 10);
    EXPECT_EQ(listed->ModelName, QStringLiteral("Budget"));
    EXPECT_EQ(listed->Project, QStringLiteral("Finance"));
    EXPECT_EQ(listed->AutoBCC, 3);
    THxModel model(0);
    auto viewed = Viewed(id, &model);
    // The local message was sent with id 0, so it takes the server's id before the two are
    // compared.
    message.Id = id;
    EXPECT_TRUE(viewed->SameAs(message));
    EXPECT_EQ(model.Name, QStringLiteral("Budget"));
}

// The id travels twice in an edit, as the first field and inside the message read by Viewed. After
// the delete, viewing and deleting again both answer 3001, so a repeated delete is an error and
// not a silent success.
TEST_F(MessagesModule, EditedMessageReadsBackAndDeletedOneIsUnknown)
{
    auto message = Viewed(21);
    message->Subject = QStringLiteral("Sujet modifié");
    message->ToOverride = QStringLiteral("x@y.z");
    message->AutoTo = 3;
    EXPECT_EQ(Call(1093, m_writer, {QStringLiteral("21"), RootWith(*message)}), QStringLiteral("OK\t"));
    EXPECT_TRUE(Viewed(21)->SameAs(*message));
    EXPECT_EQ(Call(1095, m_writer, {QStringLiteral("21")}), QStringLiteral("OK\t"));
    EXPECT_TRUE(Root(1094, {QStringLiteral("21")}).startsWith(QStringLiteral("ERR\t3001\t")));
    EXPECT_TRUE(Root(1095, {QStringLiteral("21")}).startsWith(QStringLiteral("ERR\t3001\t")));
}

// Only the To recipient varies; CC and BCC stay 0. The arguments must be string literals, as they
// are joined at compile time.
#define MESSAGE(id, type, name, to) \
    "<Message Id=\"" id "\" Type=\"" type "\" Name=\"" name "\"><Subject>s</Subject><BodyText>b</BodyText><CC/><BCC/>" \
    "<ReplyTo/><ToOverride/><Auto To=\"" to "\" CC=\"0\" BCC=\"0\"/></Message>"

// The accepted ranges show at their edges: types end at 7, so 8 is refused, and recipients end at
// 3, so 4 is refused. InsertTabInBody has its TAB in an XML comment, yet it still splits the
// field: the model id and two halves of the document make 3 parameters. The token is not counted.
// An id must be plain digits, so +20 fails as malformed before any lookup.
const TBadRequest kMessageRequests[] = {
    {"ListDefaultsExtraField", "1050\t{T}\t0", 10005, "1 parameters where 0 belong"},
    {"ListWithoutRight7", "1092\t{P}\t0\t0", 10008, "plain lacks right 7"},
    {"InsertWithoutRight100", "1096\t{P}\t10\t<root>" MESSAGE("0", "0", "n", "0") "</root>", 10008, "plain lacks right 100"},
    {"InsertMissingModel", "1096\t{T}\t<root>" MESSAGE("0", "0", "n", "0") "</root>", 10005, "1 parameters where 2 belong"},
    {"InsertUnknownModel", "1096\t{T}\t404\t<root>" MESSAGE("0", "0", "n", "0") "</root>", 3001, "no models with id 404"},
    {"InsertTakenName", "1096\t{T}\t10\t<root>" MESSAGE("0", "1", "LANCEMENT", "0") "</root>", 3002,
     "model 10 already has a message LANCEMENT"},
    {"InsertWithId", "1096\t{T}\t10\t<root>" MESSAGE("5", "0", "n", "0") "</root>", 10005, "a new message with id 5"},
    {"InsertTypeEight", "1096\t{T}\t10\t<root>" MESSAGE("0", "8", "n", "0") "</root>", 10005, "<Message Type> \"8\""},
    {"InsertRecipientFour", "1096\t{T}\t10\t<root>" MESSAGE("0", "0", "n", "4") "</root>", 10005, "<Auto To> \"4\""},
    {"InsertTwoMessages", "1096\t{T}\t10\t<root>" MESSAGE("0", "0", "a", "0") MESSAGE("0", "0", "b", "0") "</root>", 10005,
     "unexpected or misplaced <Message>"},
    {"InsertWithoutAuto",
     "1096\t{T}\t10\t<root><Message Id=\"0\" Type=\"0\" Name=\"n\"><Subject/><BodyText/><CC/><BCC/><ReplyTo/>"
     "<ToOverride/></Message></root>",
     10005, "<Auto> missing"},
    {"InsertTabInBody", "1096\t{T}\t10\t<root>" MESSAGE("0", "0", "n", "0") "<!-- \t --></root>", 10005,
     "3 parameters where 2 belong"},
    {"EditUnknown", "1093\t{T}\t404\t<root>" MESSAGE("404", "0", "n", "0") "</root>", 3001, "no messages with id 404"},
    {"EditNoToken", "1093\t\t20\t<root>" MESSAGE("20", "0", "n", "0") "</root>", 10003, "no valid session token"},
    {"EditDefaultUnknown", "1047\t{T}\t<root>" MESSAGE("99", "0", "n", "0") "</root>", 3001,
     "no defaultMessages with id 99"},
    {"EditDefaultChangesType", "1047\t{T}\t<root>" MESSAGE("1", "4", "n", "0") "</root>", 10005,
     "default message 1 changes its type"},
    {"ViewUnknown", "1094\t{T}\t404", 3001, "no messages with id 404"},
    {"DeleteIdNotDecimal", "1095\t{T}\t+20", 10005, "field 1 (message id)"},
};
// RefusedRequest is also instantiated for the metadata and model tables, so the prefix has to
// differ in each.
INSTANTIATE_TEST_SUITE_P(Messages, RefusedRequest, ::testing::ValuesIn(kMessageRequests), BadName);

} // namespace
} // namespace fakeoracle
