// Models: what is inserted, edited and deleted reads back through the
// client's own model readers; the views carry the data when asked.
#include "OracleFixture.h"

#include "hxclient/objects/HxModel.h"

namespace fakeoracle {
namespace {

// Fixture for the model tests. A model is built or fetched with the client's classes, sent through
// ModelXml, and read back by Models for the list or by View for a single model with its data.
class ModelsModule : public OracleTest {
protected:
    std::unique_ptr<THxModelList> Models()
    {
        auto list = std::make_unique<THxModelList>();
        list->LoadFromXml(Document(Root(1028, {QStringLiteral("0"), QStringLiteral("0")}))->DocumentElement());
        return list;
    }
    // The model view (1030): a leading field, then the model with its data.
    std::unique_ptr<THxModel> View(qint64 id)
    {
        // The reply must hold exactly two TABs, after OK and after the leading field; a third
        // would mean that the model's XML carries one unescaped.
        const QString reply = Root(1030, {QString::number(id)});
        EXPECT_EQ(reply.count(u'\t'), 2) << reply.left(40).toStdString();
        auto model = std::make_unique<THxModel>(id);
        model->LoadFromXml(LoadXmlDocument(reply.section(u'\t', 2))->DocumentElement(), true);
        return model;
    }
    // The escaping keeps the document in one field: a raw TAB inside it would be counted as
    // another parameter, as in EditTabInXml.
    static QString ModelXml(const THxModel& model) { return EscapeXmlField(SaveXmlDocument(*model.SaveToXml())); }
    // Returns nullptr when no model has the name. Otherwise the pointer is good only as long as
    // the list it was found in.
    static const THxModel* Find(const THxModelList& list, const QString& name)
    {
        return FindItem(list, [&name](const THxModel& m) { return m.Name == name; });
    }
};

TEST_F(ModelsModule, InsertedModelIsListedAndViewedWithItsDataAndMessages)
{
    THxModel model(0);
    model.Name = QStringLiteral("Inventaire");
    model.BlobName = QStringLiteral("inventaire.qstx");
    model.Project = QStringLiteral("Logistique");
    model.Type = hxmtCampaign;
    model.PollSendNext = true;
    // The length is given because the content is binary: 4 bytes up to \x06, 19 of text with its
    // spaces and the final \xff make 24. Neither the control bytes nor \xff could travel as plain
    // XML text.
    model.Data = QByteArray("PK\x05\x06 bytes of the file \xff", 24);
    auto message = std::make_unique<THxMessage>(0);
    message->Name = QStringLiteral("Lancement");
    message->Subject = QStringLiteral("[[MODEL_NAME]]");
    message->BodyText = QStringLiteral("Ligne 1\nLigne 2 & <b>");
    // The list takes ownership, so message is null from here on and the later checks use literals.
    model.Messages.Add(std::move(message));
    const qint64 id = NewId(Root(1025, {ModelXml(model)}));
    // The highest model id used so far is 11, so a new model must come after it.
    ASSERT_GT(id, 11);
    auto list = Models();
    const THxModel* listed = Find(*list, QStringLiteral("Inventaire"));
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->Id, id);
    // The list leaves the file data out altogether; only the view below brings it.
    EXPECT_FALSE(listed->Data.has_value());
    EXPECT_EQ(listed->CreateLogin, QStringLiteral("root"));
    auto viewed = View(id);
    EXPECT_EQ(viewed->Data, model.Data);
    EXPECT_TRUE(viewed->PollSendNext);
    EXPECT_EQ(viewed->Project, model.Project);
    ASSERT_EQ(viewed->Messages.Count(), 1);
    EXPECT_EQ(viewed->Messages.GetItem(0)->BodyText, QStringLiteral("Ligne 1\nLigne 2 & <b>"));
    // The message went out with id 0 inside its model and got an id of its own on insert.
    EXPECT_GT(viewed->Messages.GetItem(0)->Id, 0);
}

// An edit treats the two parts differently: data that is not sent stays as stored, while the
// messages sent take the place of the old ones.
TEST_F(ModelsModule, EditedModelKeepsItsDataWhenNoneIsSentAndReplacesItsMessages)
{
    auto model = View(10);
    ASSERT_EQ(model->Messages.Count(), 1);
    // A copy taken before FreeData drops the model's own, to compare with what the server kept.
    const QByteArray data = *model->Data;
    model->Name = QStringLiteral("Budget révisé");
    model->UseAddrValidation = true;
    // With its data freed the model is sent without it. That is allowed in an edit only; a new
    // model without Data is refused, as InsertWithoutData shows.
    model->FreeData();
    model->Messages.Clear();
    auto fresh = std::make_unique<THxMessage>(0);
    fresh->Name = QStringLiteral("Relance");
    fresh->Type = mtFollowUp;
    model->Messages.Add(std::move(fresh));
    EXPECT_EQ(Root(1035, {QStringLiteral("10"), ModelXml(*model)}), QStringLiteral("OK\t"));
    auto viewed = View(10);
    EXPECT_EQ(viewed->Name, QStringLiteral("Budget révisé"));
    EXPECT_TRUE(viewed->UseAddrValidation);
    EXPECT_EQ(viewed->Data, data);
    ASSERT_EQ(viewed->Messages.Count(), 1);
    EXPECT_EQ(viewed->Messages.GetItem(0)->Name, QStringLiteral("Relance"));
    // The old message went with the edit.
    EXPECT_TRUE(Root(1094, {QStringLiteral("20")}).startsWith(QStringLiteral("ERR\t3001\t")));
}

// Uses plain, who lacks the right 21 that request 1030 asks for, so 1097 is the way to view a
// model without it.
TEST_F(ModelsModule, ViewWithoutRightsSendsTheDataOnlyWhenAsked)
{
    for (const char* withData : {"0", "1"}) {
        const QString reply = Call(1097, m_plain, {QStringLiteral("11"), QString::fromLatin1(withData)});
        // A new object on each pass, so nothing read on one pass can be taken for the result of
        // the next.
        THxModel model(11);
        model.LoadFromXml(Document(reply)->DocumentElement(), true);
        // Absent and empty data both count as not sent; the outcome must equal the flag in each
        // pass.
        EXPECT_EQ(model.Data.has_value() && !model.Data->isEmpty(), withData[0] == '1') << withData;
        EXPECT_EQ(model.Type, hxmtRestitution);
    }
}

TEST_F(ModelsModule, CompartmentsComeWithTheModel)
{
    auto model = View(10);
    ASSERT_EQ(model->Compartments.Count(), 2);
}

// Message 21 belongs to model 11 and goes with it. The last line deletes the model again and gets
// 3001, as for an id that never existed.
TEST_F(ModelsModule, DeletedModelIsGoneWithItsMessages)
{
    EXPECT_EQ(Root(1031, {QStringLiteral("11")}), QStringLiteral("OK\t"));
    EXPECT_EQ(Find(*Models(), QStringLiteral("Effectifs")), nullptr);
    EXPECT_TRUE(Root(1030, {QStringLiteral("11")}).startsWith(QStringLiteral("ERR\t3001\t")));
    EXPECT_TRUE(Root(1094, {QStringLiteral("21")}).startsWith(QStringLiteral("ERR\t3001\t")));
    EXPECT_TRUE(Root(1031, {QStringLiteral("11")}).startsWith(QStringLiteral("ERR\t3001\t")));
}

TEST_F(ModelsModule, ModelWithAnActionIsInUse)
{
    // The action is written straight into the state, which is enough to make the server count
    // model 10 as used.
    m_oracle.WithState([](TFakeHxState& s) {
        s.Insert(QStringLiteral("actions"), QJsonObject{{QStringLiteral("ModelId"), QStringLiteral("10")}});
    });
    ExpectRefused({"InUse", "1031\t{T}\t10", 3003, "model 10 has actions"});
    // The refusal must also leave the model in place, so it is looked up in a fresh list.
    EXPECT_NE(Find(*Models(), QStringLiteral("Budget")), nullptr);
}

// Opens Model and leaves it open: each row adds Type, Data or Messages as it needs and closes the
// element itself. InsertFlagTwo is written out in full because the flags are fixed to 0 here.
#define MODEL_HEAD(name, blob) \
    "<Model><Name>" name "</Name><BlobName>" blob "</BlobName><Project/><PollSendFirst>0</PollSendFirst>" \
    "<PollSendNext>0</PollSendNext><PollSendRefusCampClosed>0</PollSendRefusCampClosed>"                   \
    "<PollSendRefusQstClosed>0</PollSendRefusQstClosed><UseAddrValidation>0</UseAddrValidation>"

// The order of elements counts: Type after Data is refused even though both are there.
// ListUnprivilegedHasRight1 gets past the rights check as plain and fails only on the count "0x",
// which proves that right 1 is enough for the list. Names clash without regard to case, so budget
// is taken by Budget. EditForeignMessage sends message 21 of model 11 with model 10, and a message
// cannot move between models that way.
const TBadRequest kModelRequests[] = {
    {"ListMissingField", "1028\t{T}\t0", 10005, "1 parameters where 2 belong"},
    {"ListUnprivilegedHasRight1", "1028\t{P}\t0\t0x", 10005, "field 2 (count)"},
    {"ViewNoToken", "1030\t\t10", 10003, "no valid session token"},
    {"ViewUnknown", "1030\t{T}\t404", 3001, "no models with id 404"},
    {"ViewWithoutRight21", "1030\t{P}\t10", 10008, "plain lacks right 21"},
    {"ViewNoRightsFlagTwo", "1097\t{P}\t10\t2", 10005, "field 2 (with data)"},
    {"InsertWithoutType", "1025\t{T}\t" MODEL_HEAD("N", "n.qstx") "<Data><![CDATA[QUJD]]></Data></Model>", 10005,
     "a new model without <Type>"},
    {"InsertWithoutData", "1025\t{T}\t" MODEL_HEAD("N", "n.qstx") "<Type>0</Type></Model>", 10005,
     "a new model without <Data>"},
    {"InsertDataNotBase64", "1025\t{T}\t" MODEL_HEAD("N", "n.qstx") "<Type>0</Type><Data>@@@</Data></Model>", 10005,
     "<Data> is not one line of Base64"},
    {"InsertTypeTwo", "1025\t{T}\t" MODEL_HEAD("N", "n.qstx") "<Type>2</Type><Data>QUJD</Data></Model>", 10005,
     "<Type> \"2\""},
    {"InsertWorkbookAsQuestionnaire", "1025\t{T}\t" MODEL_HEAD("N", "n.xlsx") "<Type>0</Type><Data>QUJD</Data></Model>",
     10005, "<BlobName> n.xlsx for a model of type 0"},
    {"InsertTakenName", "1025\t{T}\t" MODEL_HEAD("budget", "n.qstx") "<Type>0</Type><Data>QUJD</Data></Model>", 3002,
     "model name budget is taken"},
    {"InsertFlagTwo",
     "1025\t{T}\t<Model><Name>N</Name><BlobName>n.qstx</BlobName><Project/><PollSendFirst>2</PollSendFirst>"
     "<PollSendNext>0</PollSendNext><PollSendRefusCampClosed>0</PollSendRefusCampClosed><PollSendRefusQstClosed>0"
     "</PollSendRefusQstClosed><UseAddrValidation>0</UseAddrValidation><Type>0</Type><Data>QUJD</Data></Model>",
     10005, "<PollSendFirst> \"2\""},
    {"InsertTypeAfterData", "1025\t{T}\t" MODEL_HEAD("N", "n.qstx") "<Data>QUJD</Data><Type>0</Type></Model>", 10005,
     "unexpected or misplaced <Type>"},
    {"EditTabInXml", "1035\t{T}\t10\t" MODEL_HEAD("Bud\tget", "b.qstx") "</Model>", 10005, "3 parameters where 2 belong"},
    {"EditUnknown", "1035\t{T}\t404\t" MODEL_HEAD("N", "n.qstx") "</Model>", 3001, "no models with id 404"},
    {"EditForeignMessage",
     "1035\t{T}\t10\t" MODEL_HEAD("Budget", "b.qstx") "<Messages><Message Id=\"21\" Type=\"0\" Name=\"x\"><Subject/>"
     "<BodyText/><CC/><BCC/><ReplyTo/><ToOverride/><Auto To=\"0\" CC=\"0\" BCC=\"0\"/></Message></Messages></Model>",
     3001, "message 21 is not one of model 10"},
    {"DeleteUnknown", "1031\t{T}\t404", 3001, "no models with id 404"},
};
// Like the other tables, these rows need case names unique within their own prefix.
INSTANTIATE_TEST_SUITE_P(Models, RefusedRequest, ::testing::ValuesIn(kModelRequests), BadName);

} // namespace
} // namespace fakeoracle
