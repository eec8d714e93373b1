// Export and import: an exported file, changed on the server meanwhile,
// imports back over the models the user chose and creates the others.
#include "OracleFixture.h"

#include "fakeserver/FakeModuleShared.h"
#include "hxclient/objects/HxModel.h"

#include <QJsonDocument>

namespace fakeoracle {
namespace {

// Exports models from the fake server, changes the server's state directly through WithState,
// imports the file again and compares the result. The fixture builds the request documents: 1073
// exports, 1045 prepares an import and 1074 carries it out, while 1028 and 1030 read models back
// through the client's own classes. The file is a snapshot, so each test must export before it
// makes the change the import is to undo or leave alone. Models are matched by name, and the ids
// in ToUpdate say which matches may be overwritten. The closing table lists malformed or forbidden
// requests.
class ExchangeModule : public OracleTest {
protected:
    // The export file (Base64) of the models given, with the default messages.
    QString Export(const QStringList& modelIds, bool actions = false)
    {
        QString list;
        for (const QString& id : modelIds)
            list += QStringLiteral("<MId>%1</MId>").arg(id);
        // The order of the elements is part of the format: the ExportOrder row below is refused
        // for putting Models before DefaultMessages.
        const QString request = QString::fromUtf8(kXmlDecl)
                                + QStringLiteral("<root><DefaultMessages>1</DefaultMessages><Models>1</Models>"
                                                 "<ModelActions>%1</ModelActions><List>%2</List></root>")
                                      .arg(actions ? 1 : 0)
                                      .arg(list);
        return NodeText(Document(Root(1073, {request}))->DocumentElement().FindChild(u"Data")).trimmed();
    }
    // An empty toUpdate still writes an empty ToUpdate element, which 1074 requires and which
    // means that no existing model is overwritten. With prepare set the element is left out, as
    // 1045 takes the data alone.
    static QString ImportDoc(const QString& data, const QStringList& toUpdate = {}, bool prepare = false)
    {
        QString update;
        for (const QString& id : toUpdate)
            update += QStringLiteral("<MId>%1</MId>").arg(id);
        return QString::fromUtf8(kXmlDecl) + QStringLiteral("<root>")
               + (prepare ? QString() : QStringLiteral("<ToUpdate>%1</ToUpdate>").arg(update))
               + QStringLiteral("<Data><![CDATA[%1]]></Data></root>").arg(data);
    }
    // The names of the model's actions, by id.
    QStringList ActionsOf(qint64 model)
    {
        // The names are copied out inside the callback, so nothing refers to the server's table
        // afterwards. ModelId is read through FakeJsonInt because these tests store it both as the
        // text "11" and as the number 10.
        return m_oracle.WithState([model](TFakeHxState& s) {
            QStringList names;
            for (const auto& [id, a] : s.Table(QStringLiteral("actions")))
                if (FakeJsonInt(a, QStringLiteral("ModelId")) == model)
                    names << a.value(QStringLiteral("Name")).toString();
            return names;
        });
    }
    // Asks the server anew on each call; a list fetched before an import does not show its effect.
    std::unique_ptr<THxModelList> Models()
    {
        auto list = std::make_unique<THxModelList>();
        list->LoadFromXml(Document(Root(1028, {QStringLiteral("0"), QStringLiteral("0")}))->DocumentElement());
        return list;
    }
};

TEST_F(ExchangeModule, PreparedImportNamesTheModelsItWouldUpdateOrCreate)
{
    const QString file = Export({QStringLiteral("10"), QStringLiteral("11")});
    // Model 11 is renamed meanwhile: the file's "Effectifs" would be new.
    m_oracle.WithState([](TFakeHxState& s) { (*s.Find(QStringLiteral("models"), 11))[QStringLiteral("Name")] = QStringLiteral("RH"); });
    THxXmlDocumentPtr doc = Document(Root(1045, {ImportDoc(file, {}, true)}));
    const auto models = doc->DocumentElement().ChildElements();
    ASSERT_EQ(models.size(), 2u);
    // Budget still exists on the server under id 10, so the import would update it. Effectifs is
    // no longer found by name, and its MId of 0 announces a model to create.
    EXPECT_EQ(VariantText(models.at(0).Attribute(u"MId")), QStringLiteral("10"));
    EXPECT_EQ(NodeText(models.at(0)), QStringLiteral("Budget"));
    EXPECT_EQ(VariantText(models.at(1).Attribute(u"MId")), QStringLiteral("0"));
    EXPECT_EQ(VariantText(models.at(1).Attribute(u"Type")), QStringLiteral("1"));
}

TEST_F(ExchangeModule, ImportUpdatesTheChosenModelsCreatesTheNewOnesAndKeepsTheOthers)
{
    const QString file = Export({QStringLiteral("10"), QStringLiteral("11")});
    m_oracle.WithState([](TFakeHxState& s) {
        (*s.Find(QStringLiteral("models"), 10))[QStringLiteral("Project")] = QStringLiteral("Changed");
        (*s.Find(QStringLiteral("models"), 11))[QStringLiteral("Name")] = QStringLiteral("RH");
    });
    // The whole reply is compared: a successful import returns the status and an empty text.
    EXPECT_EQ(Root(1074, {ImportDoc(file, {QStringLiteral("10")})}), QStringLiteral("OK\t"));
    auto models = Models();
    // Budget updated in place, the renamed RH left alone, and a new Effectifs: 2 models become 3.
    ASSERT_EQ(models->Count(), 3);
    EXPECT_EQ(models->GetItem(0)->Project, QStringLiteral("Finance")); // updated from the file
    EXPECT_EQ(models->GetItem(2)->Name, QStringLiteral("Effectifs"));  // created
    EXPECT_EQ(models->GetItem(2)->Type, hxmtRestitution);
    THxModel created(models->GetItem(2)->Id);
    // The document is the third tab-separated field of the reply. Without an end index, section
    // takes everything from there on, so a tab inside the XML would not cut it short.
    const QString view = Root(1030, {QString::number(created.Id)});
    created.LoadFromXml(LoadXmlDocument(view.section(u'\t', 2))->DocumentElement(), true);
    EXPECT_EQ(created.Data, QByteArray::fromBase64("UEsFBgAAAAAAAAAAAAAAAAAAAAAAAA=="));
    ASSERT_EQ(created.Messages.Count(), 1);
    EXPECT_EQ(created.Messages.GetItem(0)->Name, QStringLiteral("Envoi"));

    // Without the model in ToUpdate, an existing model stays as it is.
    m_oracle.WithState([](TFakeHxState& s) { (*s.Find(QStringLiteral("models"), 10))[QStringLiteral("Project")] = QStringLiteral("Kept"); });
    // Both names of the file now exist on the server, Effectifs since the first import, and
    // ToUpdate is empty: Project must not go back to the file's "Finance".
    EXPECT_EQ(Root(1074, {ImportDoc(file)}), QStringLiteral("OK\t"));
    EXPECT_EQ(Models()->GetItem(0)->Project, QStringLiteral("Kept"));
}

TEST_F(ExchangeModule, ActionsTravelWithTheirModelWhenAsked)
{
    m_oracle.WithState([](TFakeHxState& s) {
        s.Insert(QStringLiteral("actions"), QJsonObject{{QStringLiteral("ModelId"), QStringLiteral("11")}, {QStringLiteral("Name"), QStringLiteral("Envoi")}});
    });
    // Both files come from the same state and differ in the ModelActions flag alone, so the
    // imports below differ for that reason.
    const QString with = Export({QStringLiteral("11")}, true);
    const QString without = Export({QStringLiteral("11")}, false);
    EXPECT_TRUE(QString::fromUtf8(QByteArray::fromBase64(with.toLatin1())).contains(QStringLiteral("Envoi")));
    // The model's own action comes back over itself, not beside it.
    EXPECT_EQ(Root(1074, {ImportDoc(with, {QStringLiteral("11")})}), QStringLiteral("OK\t"));
    EXPECT_EQ(ActionsOf(11), QStringList{QStringLiteral("Envoi")});
    // With the table empty, the file without actions must bring none back, and the file with them
    // must then restore exactly one.
    m_oracle.WithState([](TFakeHxState& s) { s.Table(QStringLiteral("actions")).clear(); });
    EXPECT_EQ(Root(1074, {ImportDoc(without, {QStringLiteral("11")})}), QStringLiteral("OK\t"));
    EXPECT_TRUE(ActionsOf(11).isEmpty());
    EXPECT_EQ(Root(1074, {ImportDoc(with, {QStringLiteral("11")})}), QStringLiteral("OK\t"));
    EXPECT_EQ(ActionsOf(11), QStringList{QStringLiteral("Envoi")});
}

// Each action of the file belongs to the model before it: it goes where that
// model went (over the model it updates, or onto the model made for it) and
// stays out when the user kept the server's model.
TEST_F(ExchangeModule, ActionsFollowTheirModelIntoTheServer)
{
    // The model id is given as text, the form the first action test stores too. The type matters
    // later: 3 marks the reminder, which is matched by type and not by name.
    const auto action = [](const char* model, const char* name, int type) {
        return QJsonObject{{QStringLiteral("ModelId"), QString::fromLatin1(model)}, {QStringLiteral("Name"), QString::fromUtf8(name)},
                           {QStringLiteral("Type"), type}};
    };
    m_oracle.WithState([&](TFakeHxState& s) {
        s.Insert(QStringLiteral("actions"), action("10", "Lancement", 0));
        s.Insert(QStringLiteral("actions"), action("10", "Relance", 3));
        s.Insert(QStringLiteral("actions"), action("11", "Synthèse", 2));
    });
    const QString file = Export({QStringLiteral("10"), QStringLiteral("11")}, true);
    // Dumps each action as compact JSON in table order. QJsonObject keeps its keys sorted, so
    // equal actions give equal text, and a change in any field, a duplicate or a lost action shows
    // up in the comparison.
    const auto stored = [this] {
        return m_oracle.WithState([](TFakeHxState& s) {
            QStringList all;
            for (const auto& [id, a] : s.Table(QStringLiteral("actions")))
                all << QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
            return all;
        });
    };
    const QStringList before = stored();
    // The cases run on one shared state. Each must leave the actions as they were, whether they
    // are skipped or written over themselves, so the next case starts from the same point.
    const struct {
        const char* name;
        QStringList toUpdate;
    } kept[] = {{"both kept", {}}, {"one updated", {QStringLiteral("10")}}, {"both updated", {QStringLiteral("10"), QStringLiteral("11")}}};
    for (const auto& c : kept) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Root(1074, {ImportDoc(file, c.toUpdate)}), QStringLiteral("OK\t"));
        EXPECT_EQ(stored(), before);
    }
    // Under another name the file's model is a new one, and its actions are its own.
    m_oracle.WithState([](TFakeHxState& s) {
        (*s.Find(QStringLiteral("models"), 10))[QStringLiteral("Name")] = QStringLiteral("Budget 2026");
        // The server's reminder is named otherwise: still the one reminder of the model.
        for (auto& [id, a] : s.Table(QStringLiteral("actions")))
            if (a.value(QStringLiteral("Type")).toInt() == 3)
                a[QStringLiteral("Name")] = QStringLiteral("Relance 2026");
    });
    // Model 10 is now "Budget 2026", so the file's Budget matches nothing and is created although
    // ToUpdate does not name it; Effectifs is updated in place.
    EXPECT_EQ(Root(1074, {ImportDoc(file, {QStringLiteral("11")})}), QStringLiteral("OK\t"));
    const qint64 made = m_oracle.WithState([](TFakeHxState& s) { return s.FindBy(QStringLiteral("models"), QStringLiteral("Name"), QStringLiteral("Budget")); });
    // The existing models are 10 and 11, so a newly made one has a higher id; the checks below
    // rely on that id.
    ASSERT_GT(made, 11);
    EXPECT_EQ(ActionsOf(made), (QStringList{QStringLiteral("Lancement"), QStringLiteral("Relance")}));
    // The renamed model keeps its own reminder: the file's "Relance" went to the new model and
    // neither replaced nor joined this one.
    EXPECT_EQ(ActionsOf(10), (QStringList{QStringLiteral("Lancement"), QStringLiteral("Relance 2026")}));
    EXPECT_EQ(ActionsOf(11), QStringList{QStringLiteral("Synthèse")});
    // Model 10 takes its old name back while the model made above bears it too; the import is told
    // to update 10, and 10 is the one checked.
    m_oracle.WithState([](TFakeHxState& s) {
        (*s.Find(QStringLiteral("models"), 10))[QStringLiteral("Name")] = QStringLiteral("Budget");
        return 0;
    });
    EXPECT_EQ(Root(1074, {ImportDoc(file, {QStringLiteral("10")})}), QStringLiteral("OK\t"));
    // Two actions, not three: the file's "Relance" replaced "Relance 2026" because both have type
    // 3. Matching by name would have left the two side by side.
    EXPECT_EQ(ActionsOf(10), (QStringList{QStringLiteral("Lancement"), QStringLiteral("Relance")}));
}

// A model brought back over itself keeps the ids of its messages: what names
// a message by its id still finds it.
TEST_F(ExchangeModule, AnUpdatedModelKeepsItsMessagesIds)
{
    const QString file = Export({QStringLiteral("10")});
    // Two changes after the export: a second message that the file does not know, and a new
    // subject for message 20, which it does.
    m_oracle.WithState([](TFakeHxState& s) {
        s.Insert(QStringLiteral("messages"), QJsonObject{{QStringLiteral("ModelId"), 10}, {QStringLiteral("Type"), 5}, {QStringLiteral("Name"), QStringLiteral("Relance")}});
        (*s.Find(QStringLiteral("messages"), 20))[QStringLiteral("Subject")] = QStringLiteral("changed");
    });
    EXPECT_EQ(Root(1074, {ImportDoc(file, {QStringLiteral("10")})}), QStringLiteral("OK\t"));
    m_oracle.WithState([](TFakeHxState& s) {
        const std::vector<qint64> ids = FakeMessagesOf(s, 10);
        // The added message is gone and 20 is still there under its id, with the file's subject.
        // Deleting the messages and inserting them again would have restored the text but given a
        // new id.
        EXPECT_EQ(ids, std::vector<qint64>{20});
        EXPECT_EQ(s.Find(QStringLiteral("messages"), 20)->value(QStringLiteral("Subject")).toString(), QStringLiteral("S"));
    });
}

// Each row holds a test name, the raw request, the expected error code and the reason. 10005 marks
// a malformed request, 3001 an unknown id, 3013 data that is not an export file. PrepareTabInData
// fails because a tab separates parameters, so one inside the data makes two.
// ImportUnknownToUpdate and ImportBadFile send the same data yet get 3001 and 3013: the ids in
// ToUpdate are checked before the file is read.
const TBadRequest kExchangeRequests[] = {
    {"ExportByUnprivileged", "1073\t{P}\t<root><DefaultMessages>1</DefaultMessages><Models>0</Models></root>", 10008,
     "plain is not privileged"},
    {"ExportListWithoutModels", "1073\t{T}\t<root><DefaultMessages>1</DefaultMessages><Models>0</Models><List/></root>",
     10005, "<ModelActions> or <List> without models"},
    {"ExportModelsWithoutList", "1073\t{T}\t<root><DefaultMessages>1</DefaultMessages><Models>1</Models></root>", 10005,
     "models without <ModelActions> and <List>"},
    {"ExportUnknownModel",
     "1073\t{T}\t<root><DefaultMessages>0</DefaultMessages><Models>1</Models><ModelActions>0</ModelActions>"
     "<List><MId>404</MId></List></root>",
     3001, "no models with id 404"},
    {"ExportFlagTwo", "1073\t{T}\t<root><DefaultMessages>2</DefaultMessages><Models>0</Models></root>", 10005,
     "<DefaultMessages> \"2\""},
    {"ExportOrder", "1073\t{T}\t<root><Models>0</Models><DefaultMessages>1</DefaultMessages></root>", 10005,
     "<Models> where <DefaultMessages> belongs"},
    {"PrepareNotBase64", "1045\t{T}\t<root><Data><![CDATA[***]]></Data></root>", 3013, "not well-formed XML"},
    {"PrepareNotAnExport", "1045\t{T}\t<root><Data>PE1vZGVsLz4=</Data></root>", 3013, "not an export file"},
    {"PrepareTabInData", "1045\t{T}\t<root><Data>QU\tJD</Data></root>", 10005, "2 parameters where 1 belong"},
    {"ImportMissingToUpdate", "1074\t{T}\t<root><Data>QUJD</Data></root>", 10005, "<Data> where <ToUpdate> belongs"},
    {"ImportUnknownToUpdate", "1074\t{T}\t<root><ToUpdate><MId>404</MId></ToUpdate><Data>QUJD</Data></root>", 3001,
     "no models with id 404"},
    {"ImportBadFile", "1074\t{T}\t<root><ToUpdate/><Data>QUJD</Data></root>", 3013, "not well-formed XML"},
    {"ImportNoToken", "1074\t<root><ToUpdate/><Data>QUJD</Data></root>", 10003, "no valid session token"},
};
// Adds these rows to the shared RefusedRequest test under the prefix Exchange, which keeps them
// apart from rows registered under other prefixes.
INSTANTIATE_TEST_SUITE_P(Exchange, RefusedRequest, ::testing::ValuesIn(kExchangeRequests), BadName);

} // namespace
} // namespace fakeoracle
