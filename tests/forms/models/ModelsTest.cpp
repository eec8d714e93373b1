// The models tab's add, edit and delete against the demo server, and the
// model editors' own rules: names, document files, read-only mode, save-as.
#include "DemoOracleFixture.h"

#include "fakeserver/FakeHxXml.h"
#include "forms/lists/HxMainLists.h"
#include "forms/models/ChooseNewModelType.h"
#include "forms/models/ClientFiles.h"
#include "forms/models/ModelForm.h"
#include "fakeserver/FakeModuleShared.h"
#include "hxclient/commands/HxInsertCommands.h"
#include "hxclient/commands/HxViewCommands.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The two payloads differ so that a mix-up of documents would show. Their content does not decide
// the kind: a later test writes these questionnaire bytes into .xls and .xlsx files and the
// spreadsheet editor accepts them by extension.
const QByteArray kQstBytes = QByteArrayLiteral("PK\x05\x06 questionnaire");
const QByteArray kXlsBytes = QByteArrayLiteral("PK\x05\x06 workbook");

// The XML parameter `index` (after code and token) of a request.
TFakeXmlNode XmlOf(const TFakeRequest* request, int index)
{
    // An EXPECT does not stop the function, so the null test that follows is still needed. The
    // blank node it returns makes the caller's own comparisons fail instead of crashing on a null
    // request.
    EXPECT_NE(request, nullptr);
    if (!request)
        return {};
    QString why;
    // Fields 0 and 1 hold the code and the token, so index 0 reads field 2. An insert has its XML
    // there; an edit has the model's id there and its XML one further, at index 1.
    std::optional<TFakeXmlNode> node = FakeParseXml(request->Fields.value(2 + index), why);
    EXPECT_TRUE(node.has_value()) << why.toStdString();
    return node.value_or(TFakeXmlNode{});
}

// "type:name" of every message of a model document.
QStringList MessagesOf(const TFakeXmlNode& model)
{
    // The order is that of the document, so comparing whole lists also checks the order. A model
    // without a Messages element gives an empty list, and a missing attribute leaves its side of
    // the colon empty.
    QStringList messages;
    if (const TFakeXmlNode* list = model.Child(QStringLiteral("Messages")))
        for (const TFakeXmlNode& m : list->Children)
            messages << m.Attribute(QStringLiteral("Type")).value_or(QString()) + u':'
                            + m.Attribute(QStringLiteral("Name")).value_or(QString());
    return messages;
}

// Drives the real grid view against the fake server. A test loads the list, calls Mark() so that
// Codes() holds just what follows, registers steps for the dialogs it expects, then calls AddItem,
// EditItem or DeleteItem, and finally compares the request codes and the row in focus.
class ModelsListTest : public DemoFormsTest {
protected:
    // The session must be set before Refresh, which reads the list through it. Tests call this
    // before Mark(), so the first reading is not among the codes they compare.
    std::unique_ptr<THxModelsGridView> LoadList(THxSession* session)
    {
        // The list has a QWidget parent and a unique_ptr owner at once. That works because the
        // test's local pointer goes before the fixture's m_owner does, and a deleted child takes
        // itself off its parent.
        auto list = std::make_unique<THxModelsGridView>(&m_owner, m_campaignDialogs);
        list->Initialize();
        list->SetRefreshAction(&m_refresh);
        list->SetSession(session);
        list->Refresh();
        EXPECT_FALSE(list->LoadFailed()) << list->LastErrorText().toStdString();
        return list;
    }
    // Focuses the listed model of that name; false when none.
    static bool Select(THxModelsGridView& list, const QString& name)
    {
        for (int i = 0; i < list.Models().Count(); ++i)
            if (list.Models().GetItem(i)->Name == name) {
                const QModelIndex row = list.View()->IndexOfRecord(i);
                // Both calls are made so that the current row and the selected row are the same
                // one; ClearAndSelect drops what an earlier case had selected.
                list.Grid()->setCurrentIndex(row);
                list.Grid()->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect
                                                               | QItemSelectionModel::Rows);
                // Finding the name is not enough: the result is also false when the view does not
                // report that very record as selected, so a test cannot go on to edit another row.
                return list.GetSelectedObject() == list.Models().GetItem(i);
            }
        return false;
    }
    static QString SelectedName(const THxModelsGridView& list)
    {
        // The cast keeps a null pointer null, so an empty string means that nothing is selected.
        const auto* model = static_cast<const THxModel*>(list.GetSelectedObject());
        return model ? model->Name : QString();
    }

    QWidget m_owner;
    QAction m_refresh;
    TModalDriver m_dialogs;
};

// A new model: its kind, then its editor with the default messages of its
// kind and a document; the insert carries them and the new row is focused.
TEST_F(ModelsListTest, ANewModelIsInsertedWithTheDefaultMessagesOfItsKindAndFocused)
{
    const struct {
        const char* name;
        bool spreadsheet;
        QString file;
        QByteArray bytes;
        // The order counts too: the lists are compared element by element with what the insert
        // sends.
        QStringList messages; // "type:name" as the insert sends them
        // One bit for each message type the kind allows. 0xBF is 1011 1111, bits 0 to 5 and 7,
        // which are the seven types listed for the questionnaire; 0x40 is bit 6 alone, the
        // spreadsheet's "6:Restitution".
        unsigned mask;
    } cases[] = {
        {"questionnaire", false, QStringLiteral("Budget 2028.qstx"), kQstBytes,
         {QStringLiteral("7:Refus réponse, questionnaire fermé"), QStringLiteral("5:Relance"),
          QStringLiteral("4:Fin de campagne"), QStringLiteral("3:Refus réponse, campagne fermée"),
          QStringLiteral("2:Réponses suivantes"), QStringLiteral("1:Première réponse"),
          QStringLiteral("0:Lancement")},
         0xBF},
        {"spreadsheet", true, QStringLiteral("Synthèse 2028.xlsx"), kXlsBytes, {QStringLiteral("6:Restitution")},
         0x40},
    };
    // Both cases share one list, so the second insert also shows that the focus moves from the row
    // added first to the newer one.
    std::unique_ptr<THxModelsGridView> list = LoadList(m_admin.get());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteFile(c.file, c.bytes);
        // The answer is queued ahead because the file dialog is asked for inside the editor's
        // step, while AddItem is still running.
        m_fileDialogs.Dialogs->Opened.push_back(path);
        m_server.Mark();
        // Steps have to be registered before AddItem, which does not return until its dialogs are
        // closed. The chooser comes first and decides which editor follows.
        m_dialogs.On<TfrmHxChooseNewModelType>([&](TfrmHxChooseNewModelType& chooser) {
            EXPECT_TRUE(chooser.CampaignChoice()->isChecked());
            EXPECT_TRUE(chooser.CampaignChoice()->font().bold());
            (c.spreadsheet ? chooser.RestitutionChoice() : chooser.CampaignChoice())->setChecked(true);
            chooser.OkButton()->click();
        });
        // Registered for the base class, so the same step serves the questionnaire and the
        // spreadsheet editor; the checks inside tell which one came.
        m_dialogs.On<TfrmHxModel>([&](TfrmHxModel& editor) {
            EXPECT_EQ(editor.GetModelType(), c.spreadsheet ? 1 : 0);
            EXPECT_EQ(editor.windowTitle(), c.spreadsheet ? QStringLiteral("Nouveau modèle de restitution")
                                                          : QStringLiteral("Nouveau modèle de campagne"));
            // The editor hands its message list the mask of its kind, which limits the message
            // types the user can work with.
            EXPECT_EQ(m_messageLists->Last->Mask, c.mask);
            EXPECT_EQ(m_messageLists->Last->Mode, 4);
            EXPECT_FALSE(m_messageLists->Last->ReadOnly);
            editor.FileButton()->click();
            // The name comes from the file when none was typed.
            EXPECT_EQ(editor.NameEdit()->text(), QFileInfo(c.file).completeBaseName());
            // A project that is typed, not picked: the combo box is editable, and the text must
            // reach the insert as it stands.
            editor.ProjectCombo()->setEditText(QStringLiteral("Prospective"));
            editor.OkButton()->click();
        });
        list->AddItem();
        EXPECT_TRUE(m_dialogs.AllDone());
        // The list is read again, 1028, after the insert succeeded; that reading is what brings
        // the new row in for the focus check below. The 1050 goes out before the insert, and also
        // when the editor is cancelled.
        EXPECT_THAT(m_server.Codes(), ElementsAre(1050, 1025, 1028));
        const TFakeXmlNode model = XmlOf(m_server.Last(1025), 0);
        EXPECT_EQ(model.ChildText(QStringLiteral("Name")), QFileInfo(c.file).completeBaseName());
        // The file name travels with its extension, while the model's name is the base name:
        // "Budget 2028.qstx" gives the name "Budget 2028".
        EXPECT_EQ(model.ChildText(QStringLiteral("BlobName")), c.file);
        EXPECT_EQ(model.ChildText(QStringLiteral("Project")), QStringLiteral("Prospective"));
        EXPECT_EQ(model.ChildText(QStringLiteral("Type")), c.spreadsheet ? QStringLiteral("1") : QStringLiteral("0"));
        // The document travels as base64 text inside the XML, so it is decoded before the bytes
        // are compared.
        EXPECT_EQ(QByteArray::fromBase64(model.ChildText(QStringLiteral("Data")).toLatin1()), c.bytes);
        EXPECT_EQ(MessagesOf(model), c.messages);
        EXPECT_EQ(SelectedName(*list), QFileInfo(c.file).completeBaseName());
        // A questionnaire starts with every answer message on and no address validation.
        if (!c.spreadsheet)
            EXPECT_EQ(model.ChildText(QStringLiteral("PollSendFirst")) + model.ChildText(QStringLiteral("PollSendNext"))
                          + model.ChildText(QStringLiteral("PollSendRefusCampClosed"))
                          + model.ChildText(QStringLiteral("PollSendRefusQstClosed"))
                          + model.ChildText(QStringLiteral("UseAddrValidation")),
                      QStringLiteral("11110"));
    }
}

// Two rounds under one Mark(): the first leaves the chooser without OK, the second goes on to the
// editor and cancels there.
TEST_F(ModelsListTest, CancellingTheKindOrTheEditorSendsNothing)
{
    std::unique_ptr<THxModelsGridView> list = LoadList(m_admin.get());
    m_server.Mark();
    m_dialogs.On<TfrmHxChooseNewModelType>([](TfrmHxChooseNewModelType&) {});
    list->AddItem();
    // Registered after the first AddItem has returned, so it cannot be taken by the first chooser.
    m_dialogs.On<TfrmHxChooseNewModelType>([](TfrmHxChooseNewModelType& chooser) { chooser.OkButton()->click(); });
    m_dialogs.On<TfrmHxModel>([](TfrmHxModel& editor) { editor.CancelButton()->click(); });
    list->AddItem();
    EXPECT_TRUE(m_dialogs.AllDone());
    // The single 1050 belongs to the second round, where an editor was opened. Neither an insert
    // nor a new reading of the list follows a cancelled dialog.
    EXPECT_THAT(m_server.Codes(), ElementsAre(1050));
}

// EditModel goes out only when the editor changed the model, and carries the
// document only when it was replaced.
TEST_F(ModelsListTest, AnEditIsSentOnlyWhenSomethingChanged)
{
    // The upper-case extension is deliberate input: it must be accepted, and the edit must send
    // the file name with its case unchanged.
    const QString newDocument = WriteFile(QStringLiteral("budget-v2.QSTX"), kQstBytes);
    // The rows depend on their order. All of them edit the same model on the same list, so once
    // "renamed" has run, the later rows expect "Budget 2027 bis" even though they do not touch the
    // name.
    const struct {
        const char* name;
        std::function<void(TfrmHxModel&)> act; // leaves the editor open for OK
        bool ok;
        bool sent;
        const char* sentName;
        bool withData;
    } cases[] = {
        {"OK without change", [](TfrmHxModel&) {}, true, false, "", false},
        {"renamed", [](TfrmHxModel& e) { e.NameEdit()->setText(QStringLiteral("Budget 2027 bis")); }, true, true,
         "Budget 2027 bis", false},
        {"flag changed",
         [](TfrmHxModel& e) { static_cast<TfrmHxModelQST&>(e).UseAddrValidationBox()->setChecked(true); }, true, true,
         "Budget 2027 bis", false},
        {"document replaced",
         [this, newDocument](TfrmHxModel& e) {
             // Queued inside the step, so the file is there just for the one row that clicks the
             // file button.
             m_fileDialogs.Dialogs->Opened.push_back(newDocument);
             e.FileButton()->click();
         },
         true, true, "Budget 2027 bis", true},
        {"changed then cancelled", [](TfrmHxModel& e) { e.NameEdit()->setText(QStringLiteral("Autre")); }, false,
         false, "", false},
    };
    std::unique_ptr<THxModelsGridView> list = LoadList(m_admin.get());
    QString current = QStringLiteral("Budget 2027");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fatal on failure, because the next line reads the id through the selected object.
        ASSERT_TRUE(Select(*list, current));
        // Read before the edit: a successful save reads the list again, and the record selected
        // now need not outlive that.
        const qint64 id = static_cast<const THxModel*>(list->GetSelectedObject())->Id;
        m_server.Mark();
        m_dialogs.On<TfrmHxModelQST>([&](TfrmHxModel& editor) {
            EXPECT_EQ(editor.windowTitle(), QStringLiteral("Edition d'un modèle"));
            EXPECT_FALSE(editor.IsReadOnly());
            c.act(editor);
            (c.ok ? editor.OkButton() : editor.CancelButton())->click();
        });
        list->EditItem();
        EXPECT_TRUE(m_dialogs.AllDone());
        if (!c.sent) {
            // The 1030 fetches the model for the editor. With nothing changed, or after Cancel, no
            // edit is sent and the list is not read again.
            EXPECT_THAT(m_server.Codes(), ElementsAre(1030));
            continue;
        }
        EXPECT_THAT(m_server.Codes(), ElementsAre(1030, 1035, 1028));
        const TFakeRequest* edit = m_server.Last(1035);
        ASSERT_NE(edit, nullptr);
        // The edit names its model by the id in field 2, ahead of the XML, so a rename cannot lose
        // track of which model is meant.
        EXPECT_EQ(edit->Fields.value(2), QString::number(id));
        const TFakeXmlNode model = XmlOf(edit, 1);
        EXPECT_EQ(model.ChildText(QStringLiteral("Name")), QString::fromUtf8(c.sentName));
        // The element must be absent, not just empty, when the document was not replaced; the
        // other fields are still sent.
        EXPECT_EQ(model.Child(QStringLiteral("Data")) != nullptr, c.withData);
        if (c.withData) {
            EXPECT_EQ(QByteArray::fromBase64(model.ChildText(QStringLiteral("Data")).toLatin1()), kQstBytes);
            EXPECT_EQ(model.ChildText(QStringLiteral("BlobName")), QStringLiteral("budget-v2.QSTX"));
        }
        // The five messages of the model go back with it.
        EXPECT_EQ(MessagesOf(model).size(), 5);
        // The next row has to look the model up under the name it has now.
        current = QString::fromUtf8(c.sentName);
        EXPECT_EQ(SelectedName(*list), current);
    }
}

// The server goes down as the edit is saved: the error is shown and the
// editor opens again with what was typed; OK then saves it, Cancel gives it up.
TEST_F(ModelsListTest, AnEditWhoseSaveFailsOpensAgainWithWhatWasTyped)
{
    std::unique_ptr<THxModelsGridView> list = LoadList(m_admin.get());
    // Cancel must come first. It leaves the model as it was, so the second round can select
    // "Budget 2027" again; saving first would rename it and the Select would fail.
    for (const bool saveAgain : {false, true}) {
        SCOPED_TRACE(saveAgain ? "OK again" : "Cancel");
        // The error record belongs to the fixture and outlives a round, so it is emptied for the
        // count of one to hold each time.
        m_env.Services->Errors.clear();
        ASSERT_TRUE(Select(*list, QStringLiteral("Budget 2027")));
        // The fault hits the first 1035 of the round and is then used up, which is why the second
        // OK gets through.
        m_server.Core.SetFaultOnce(1035, TFakeFault::CloseWithoutReply);
        m_server.Mark();
        m_dialogs.On<TfrmHxModelQST>([](TfrmHxModelQST& editor) {
            // Typed as key strokes, added to the end of the name already shown: "Budget 2027"
            // becomes "Budget 2027 bis".
            QTest::keyClicks(editor.NameEdit(), QStringLiteral(" bis"));
            editor.UseAddrValidationBox()->click();
            editor.OkButton()->click();
        });
        m_dialogs.OnShownAgain<TfrmHxModelQST>([this, saveAgain](TfrmHxModelQST& editor) {
            // Checked inside the step to show the order: the error has been reported by the time
            // the editor is back on screen.
            EXPECT_EQ(m_env.Services->Errors.size(), 1);
            EXPECT_EQ(editor.NameEdit()->text(), QStringLiteral("Budget 2027 bis"));
            EXPECT_TRUE(editor.UseAddrValidationBox()->isChecked());
            (saveAgain ? editor.OkButton() : editor.CancelButton())->click();
        });
        list->EditItem();
        // An editor that never came back would leave its step waiting for every later one.
        ASSERT_TRUE(m_dialogs.AllDone());
        EXPECT_EQ(m_env.Services->Errors.size(), 1);
        if (!saveAgain) {
            // A failed save does not read the list again, and giving up sends nothing more.
            EXPECT_THAT(m_server.Codes(), ElementsAre(1030, 1035));
            continue;
        }
        // Two edits, the lost one and the repeated one, and a single reading of the list once the
        // second has succeeded.
        EXPECT_THAT(m_server.Codes(), ElementsAre(1030, 1035, 1035, 1028));
        const TFakeXmlNode model = XmlOf(m_server.Last(1035), 1);
        EXPECT_EQ(model.ChildText(QStringLiteral("Name")), QStringLiteral("Budget 2027 bis"));
        EXPECT_EQ(model.ChildText(QStringLiteral("UseAddrValidation")), QStringLiteral("1"));
        EXPECT_EQ(SelectedName(*list), QStringLiteral("Budget 2027 bis"));
    }
}

// The kind chooser and the spreadsheet editor of a new model, its document
// the file dialog's next, then OK.
std::vector<std::function<void(QDialog&)>> AddSpreadsheetSteps()
{
    // The steps are meant for TModalScript, in the order the dialogs come. They are returned by
    // value so that a test can add a step or wrap the last one before running them. The caller
    // queues the document first; as no name is typed, the model takes the file's base name.
    return {
        [](QDialog& dialog) {
            // A cast to a reference throws when another dialog turns up, so a wrong order ends in
            // an error and not in a click on the wrong form.
            auto& chooser = dynamic_cast<TfrmHxChooseNewModelType&>(dialog);
            chooser.RestitutionChoice()->setChecked(true);
            chooser.OkButton()->click();
        },
        [](QDialog& dialog) {
            auto& editor = dynamic_cast<TfrmHxModelXLS&>(dialog);
            editor.FileButton()->click();
            editor.OkButton()->click();
        }};
}

// The server stores a new model but its answer never comes (dropped, or
// later than the read time-out): the list is read again and the model found,
// so the user is told it was saved and the list shows it; the editor does
// not open again for a second OK.
TEST_F(ModelsListTest, ANewModelWhoseAnswerIsLostIsFoundSavedInTheList)
{
    const TShortReadTimeout shortRead;
    const struct {
        TFakeFault Fault;
        const char* File;
    } cases[] = {{TFakeFault::CloseWithoutReply, "Synthèse sans réponse.xlsx"},
                 {TFakeFault::NeverReply, "Synthèse tardive.xlsx"}};
    // One list serves both cases; the different file names keep the two models apart in the counts
    // by name below.
    std::unique_ptr<THxModelsGridView> list = LoadList(m_admin.get());
    for (const auto& c : cases) {
        const QString file = QString::fromUtf8(c.File);
        const QString name = QFileInfo(file).completeBaseName();
        SCOPED_TRACE(c.File);
        m_env.Services->Errors.clear();
        m_env.Boxes->Boxes.clear();
        m_fileDialogs.Dialogs->Opened.push_back(WriteFile(file, kXlsBytes));
        // Unlike SetFaultOnce, which the next test uses for a model that is not stored yet, this
        // lets the server carry out the insert and loses just the answer.
        m_server.Core.SetReplyLostOnce(1025, c.Fault, shortRead.PutBack());
        m_server.Mark();
        std::vector<std::function<void(QDialog&)>> steps = AddSpreadsheetSteps();
        // The last step is the one whose OK sends the insert, so the short time-out starts there.
        // It has to be applied before the steps are moved into the script.
        shortRead.ShortenBefore(steps.back());
        {
            TModalScript script(std::move(steps));
            list->AddItem();
            // Two dialogs answered and none beyond them: the editor did not come back after the
            // lost answer.
            EXPECT_EQ(script.Answered(), 2);
            EXPECT_EQ(script.Extra(), 0);
        }
        // A lost answer to an insert is told in a message box, not through the error service,
        // which is where the failed edit of the previous test goes.
        EXPECT_THAT(m_env.Services->Errors, IsEmpty());
        EXPECT_THAT(Boxes(), ElementsAre(QStringLiteral("Le serveur n'a pas répondu à temps, mais \"%1\" est bien "
                                                        "enregistré : la liste le montre.")
                                             .arg(name)));
        const std::vector<int> codes = m_server.Codes();
        // The insert is not sent a second time to make sure; the model is looked for in the list
        // instead.
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 1025), 1);
        // Counted in the server's own records, since the client's list alone could not show that
        // exactly one model was stored.
        EXPECT_EQ(m_server.Oracle.WithState([&](TFakeHxState& state) {
            return state.Select(QStringLiteral("models"), [&](const QJsonObject& m) {
                return m.value(QStringLiteral("Name")).toString() == name;
            }).size();
        }), 1u);
        EXPECT_EQ(SelectedName(*list), name);
    }
}

// The model is stored only after the list was read again: the error shows
// and the editor opens again; the server stores it meanwhile. OK again finds
// it and edits it with the project typed since: one model, no "already used".
TEST_F(ModelsListTest, OkAgainAfterALostAnswerEditsTheModelStoredMeanwhile)
{
    // Kept in a variable because it is compared twice: alone when the editor comes back, and as
    // the first of two boxes at the end.
    const QString notSaved = QStringLiteral("Le serveur n'a pas répondu à temps et \"Synthèse lente\" n'est pas "
                                            "enregistré : la liste ne montre pas ce que vous avez saisi. L'éditeur "
                                            "le garde ; validez à nouveau pour l'enregistrer.");
    const QString name = QStringLiteral("Synthèse lente");
    m_fileDialogs.Dialogs->Opened.push_back(WriteFile(name + QStringLiteral(".xlsx"), kXlsBytes));
    std::unique_ptr<THxModelsGridView> list = LoadList(m_admin.get());
    // The connection closes without the insert being carried out, so the list read afterwards does
    // not show the model yet.
    m_server.Core.SetFaultOnce(1025, TFakeFault::CloseWithoutReply);
    m_server.Mark();
    std::vector<std::function<void(QDialog&)>> steps = AddSpreadsheetSteps();
    // The third step runs when the editor opens again. It can hold the locals by reference because
    // it runs inside AddItem, while they all still exist.
    steps.push_back([&](QDialog& dialog) {
        auto& again = dynamic_cast<TfrmHxModelXLS&>(dialog);
        // Nothing listed yet: the user is told plainly it is not saved.
        EXPECT_THAT(Boxes(), ElementsAre(notSaved));
        EXPECT_EQ(again.NameEdit()->text(), name);
        // What the server finishes now, late.
        m_server.Core.Handle(m_server.Last(1025)->Text.toUtf8(), false, QString());
        // Typed after the model was stored without a project, so this text can reach the server by
        // an edit alone.
        QTest::keyClicks(again.ProjectCombo(), QStringLiteral("Prospective"));
        again.OkButton()->click();
    });
    {
        TModalScript script(std::move(steps));
        list->AddItem();
        // Chooser, editor, and the editor once more; the second OK closes it for good.
        EXPECT_EQ(script.Answered(), 3);
        EXPECT_EQ(script.Extra(), 0);
    }
    EXPECT_THAT(m_env.Services->Errors, IsEmpty());
    EXPECT_THAT(Boxes(), ElementsAre(notSaved, QStringLiteral("Le serveur n'a pas répondu à temps, mais \"%1\" est "
                                                              "bien enregistré : la liste le montre.")
                                                   .arg(name)));
    const std::vector<int> codes = m_server.Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 1025), 2); // the client's, and the server's late handling
    // The second OK found the stored model and became an edit. A second insert would have met its
    // own name as already in use.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 1035), 1);
    const std::vector<qint64> stored = m_server.Oracle.WithState([&](TFakeHxState& state) {
        return state.Select(QStringLiteral("models"),
                            [&](const QJsonObject& m) { return m.value(QStringLiteral("Name")).toString() == name; });
    });
    // Fatal on failure, because the next check takes the first id of this vector.
    ASSERT_EQ(stored.size(), 1u);
    // Read from the server's records to show that the edit's content arrived, and not just that a
    // request was sent.
    EXPECT_EQ(m_server.Oracle.WithState([&](TFakeHxState& state) {
        return state.Find(QStringLiteral("models"), stored[0])->value(QStringLiteral("Project")).toString();
    }), QStringLiteral("Prospective"));
    EXPECT_EQ(SelectedName(*list), name);
}

TEST_F(ModelsListTest, DeletingAsksFirstAndARefusalKeepsTheRow)
{
    // A model of its own that nothing refers to.
    THxModel fresh;
    fresh.Name = QStringLiteral("Jetable");
    fresh.Type = 1;
    fresh.BlobName = QStringLiteral("jetable.xlsx");
    fresh.Data = kXlsBytes;
    THxCommandInsertModel insert;
    // The command is given a pointer, not a copy, so the model has to stay alive until Execute has
    // run.
    insert.Model = &fresh;
    insert.Execute(m_admin.get(), true);
    ASSERT_TRUE(insert.Succeeded()) << insert.GetResponseText().toStdString();

    std::unique_ptr<THxModelsGridView> list = LoadList(m_admin.get());
    // The order matters for "Jetable": it is refused by the user first and deleted next. The other
    // way round the row would be gone before the second Select.
    const struct {
        const char* model;
        int answer;
        // A successful delete is followed by a new reading of the list. After Cancel nothing is
        // sent, and after a refusal by the server the list is left as it is.
        std::vector<int> codes;
        bool gone;
        int errors;
    } cases[] = {
        {"Jetable", IDCANCEL, {}, false, 0},
        {"Jetable", IDOK, {1031, 1028}, true, 0},
        // Its actions and campaigns keep it on the server.
        {"Effectifs", IDOK, {1031}, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.answer));
        ASSERT_TRUE(Select(*list, QString::fromUtf8(c.model)));
        m_env.Boxes->Boxes.clear();
        m_env.Services->Errors.clear();
        // The box is answered inside DeleteItem, so its answer has to be in place before the call.
        m_env.Boxes->Answers = {c.answer};
        m_server.Mark();
        list->DeleteItem();
        // Fatal on failure, because the box is read by index just below. Each case must ask
        // exactly once, whatever the answer.
        ASSERT_EQ(m_env.Boxes->Boxes.size(), 1u);
        EXPECT_EQ(m_env.Boxes->Boxes[0].Text,
                  QStringLiteral("Etes vous sûr(e) de vouloir supprimer le modèle %1 ?").arg(QString::fromUtf8(c.model)));
        EXPECT_EQ(m_env.Boxes->Boxes[0].Flags, MB_ICONWARNING + MB_OKCANCEL);
        EXPECT_THAT(m_server.Codes(), ElementsAreArray(c.codes));
        // The whole list is searched by name, so the result does not depend on which row has the
        // focus after the delete.
        bool listed = false;
        for (int i = 0; i < list->Models().Count(); ++i)
            listed |= list->Models().GetItem(i)->Name == QString::fromUtf8(c.model);
        EXPECT_EQ(listed, !c.gone);
        EXPECT_EQ(m_env.Services->Errors.size(), c.errors);
    }
    // "Effectifs" is model 102 in the demo data. Its refusal is the one complaint this test
    // provokes from the server.
    m_expectedComplaints = QStringLiteral("1031 DeleteModel 3003: model 102 has actions");
}

// A user without privilege sees the model read-only and can only close it.
TEST_F(ModelsListTest, AUserWithoutPrivilegeOnlyViewsTheModel)
{
    // Declared before the list, so it is destroyed after it; the list works through this session.
    std::unique_ptr<THxSession> gestion = m_server.Logon(QStringLiteral("gestion"), QStringLiteral("Gestion#2026"));
    ASSERT_NE(gestion, nullptr);
    std::unique_ptr<THxModelsGridView> list = LoadList(gestion.get());
    // One model of each kind, because the spreadsheet editor has a save-as button that needs a
    // check of its own.
    for (const char* name : {"Budget 2027", "Synthèse budgétaire"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Select(*list, QString::fromUtf8(name)));
        m_server.Mark();
        // The editor is really on screen during this step, so isVisible() can be used directly.
        // The tests that merely prepare an editor have to use isVisibleTo().
        m_dialogs.On<TfrmHxModel>([&](TfrmHxModel& editor) {
            EXPECT_TRUE(editor.IsReadOnly());
            EXPECT_TRUE(m_messageLists->Last->ReadOnly);
            EXPECT_EQ(editor.windowTitle(), QStringLiteral("Voir un modèle (Lecture seule)"));
            EXPECT_EQ(editor.OkButton()->text(), QStringLiteral("Fermer"));
            EXPECT_TRUE(editor.OkButton()->isVisible());
            EXPECT_FALSE(editor.CancelButton()->isVisible());
            EXPECT_FALSE(editor.FileButton()->isVisible());
            EXPECT_TRUE(editor.NameEdit()->isReadOnly());
            EXPECT_FALSE(editor.ProjectCombo()->isEnabled());
            EXPECT_EQ(editor.EditMessageAction()->text(), QStringLiteral("Voir"));
            EXPECT_FALSE(editor.AddMessageAction()->isEnabled());
            if (auto* xls = qobject_cast<TfrmHxModelXLS*>(&editor))
                EXPECT_FALSE(xls->SaveAsButton()->isVisible());
            // Even a changed name goes nowhere: the button only closes.
            editor.NameEdit()->setText(QStringLiteral("Changé"));
            // Called directly, since the button that leads here is hidden. Read-only mode must
            // stop it by itself; the empty filter list further down shows that no file dialog was
            // opened.
            editor.ChooseDocument();
            editor.OkButton()->click();
            // The button closes the editor with the result of a cancel, so the caller has nothing
            // to save even though the name was altered.
            EXPECT_EQ(editor.result(), QDialog::Rejected);
        });
        list->EditItem();
        EXPECT_TRUE(m_dialogs.AllDone());
        EXPECT_THAT(m_server.Codes(), ElementsAre(1030));
        EXPECT_THAT(m_fileDialogs.Dialogs->Filters, IsEmpty());
    }
}

// A model of a type no editor knows shows no type and opens nothing; a view
// reply that does not parse is an error, not a crash.
TEST_F(ModelsListTest, AModelNoEditorKnowsOrAViewThatDoesNotParseOpensNothing)
{
    m_server.Oracle.WithState([](TFakeHxState& state) {
        // Put straight into the server's records because no editor can produce it: the model types
        // in use are 0 and 1, and this one is 2.
        return state.Insert(FakeKind::Models,
                            QJsonObject{{QStringLiteral("Name"), QStringLiteral("Inconnu")},
                                        {QStringLiteral("Type"), 2},
                                        {QStringLiteral("BlobName"), QStringLiteral("x.bin")},
                                        {QStringLiteral("Project"), QStringLiteral("P")},
                                        {QStringLiteral("Data"), QStringLiteral("AAAA")},
                                        {QStringLiteral("CreateLogin"), QStringLiteral("admin")},
                                        {QStringLiteral("UpdateLogin"), QStringLiteral("admin")},
                                        {QStringLiteral("CreateTimeStamp"), QStringLiteral("2026-11-02T09:30:00")},
                                        {QStringLiteral("UpdateTimeStamp"), QStringLiteral("2026-11-02T09:30:00")}});
    });
    std::unique_ptr<THxModelsGridView> list = LoadList(m_admin.get());
    ASSERT_TRUE(Select(*list, QStringLiteral("Inconnu")));
    // The row itself is still listed and can be selected; just its type text stays blank and its
    // image index is -1.
    const int record = list->GetSelectedRecordIndex();
    EXPECT_EQ(list->View()->Value(record, 2).toString(), QString());
    EXPECT_EQ(list->GetRecordImageIndex(record), -1);
    bool opened = false;
    // Registered for QDialog, so a dialog of whatever class would set the flag. The step is
    // expected to stay unused, which is why AllDone() is not asked here, and it keeps watch over
    // both halves of the test.
    m_dialogs.On<QDialog>([&](QDialog&) { opened = true; });
    m_server.Mark();
    list->EditItem();
    // Gives a dialog that was merely queued its chance to open before the flag is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_THAT(m_server.Codes(), ElementsAre(1030));

    ASSERT_TRUE(Select(*list, QStringLiteral("Effectifs")));
    // The reply reports success but its XML breaks off, so the failure comes from reading the
    // model and not from a refusal. The handler replaces the normal view reply, so it must come
    // after the first half.
    m_server.Core.SetHandler(1030, [](const TFakeRequest&) { return QStringLiteral("OK\t1\t<Model><Id>x"); });
    m_server.Mark();
    list->EditItem();
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_THAT(m_server.Codes(), ElementsAre(1030));
    // One box for the whole test: the unknown type opened nothing and said nothing, while the
    // unreadable reply is reported to the user.
    ASSERT_EQ(Boxes().size(), 1);
    EXPECT_FALSE(Boxes()[0].isEmpty());
}

// ---- the editors on their own

class ModelEditorTest : public DemoFormsTest {
protected:
    // The demo's model of that name as the server sends it for an edit.
    std::unique_ptr<THxModel> ServerModel(qint64 id)
    {
        // The argument is a record id, not a name: 101 is "Budget 2027", a questionnaire, and 103
        // is a spreadsheet model. When decoding fails the result is null, with the reason in the
        // failure text, so callers rely on the record being there.
        THxCommandViewModel view(id);
        view.Execute(m_admin.get(), true);
        std::unique_ptr<THxModel> model = view.GetModel();
        EXPECT_NE(model, nullptr) << view.DecodeError.toStdString();
        return model;
    }

    // The names an editor treats as taken, and below them the projects it offers. Prepare gets
    // both by pointer; as fixture members they outlive every editor a test creates.
    const QStringList m_names{QStringLiteral("Budget 2027"), QStringLiteral("Effectifs"),
                              QStringLiteral("Synthèse budgétaire")};
    const QStringList m_projects{QStringLiteral("Finances"), QStringLiteral("Ressources humaines")};
};

TEST_F(ModelEditorTest, TheMessageTypesOfAModelFollowItsType)
{
    // The two masks have no bit in common and together make 0xFF, so each message type from 0 to 7
    // belongs to exactly one kind of model.
    EXPECT_EQ(ModelMessageTypeMask(0), 0xBFu);
    EXPECT_EQ(ModelMessageTypeMask(1), 0x40u);
    // One below the range, one above it, and 7, which is a valid message type but not a model
    // type.
    for (const int bad : {-1, 2, 7}) {
        try {
            ModelMessageTypeMask(bad);
            ADD_FAILURE() << bad;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid model type %1").arg(bad));
        }
    }
}

TEST_F(ModelEditorTest, WithoutASessionTheEditorDoesNotOpen)
{
    TfrmHxModelQST editor(nullptr, *m_campaignDialogs);
    // Must return at once: no step is registered here, so an editor that opened would have nobody
    // to close it.
    EXPECT_EQ(editor.Execute(nullptr, nullptr, &m_projects, &m_names), QDialog::Rejected);
    EXPECT_EQ(m_server.Core.RequestCount(), 1); // the logon alone
}

TEST_F(ModelEditorTest, OnlyTheKindsOwnExtensionsAreAccepted)
{
    // The extension is compared without regard to case, and each kind refuses the other's. A file
    // without an extension is refused with an empty one in the message.
    const struct {
        bool spreadsheet;
        const char* file;
        const char* refusal; // empty when accepted
    } cases[] = {
        {false, "Questionnaire.QSTX", ""},
        {false, "q.qstx", ""},
        {false, "notes.txt", "Extension de fichier \".txt\" non valide."},
        {false, "classeur.xlsx", "Extension de fichier \".xlsx\" non valide."},
        {false, "sans-extension", "Extension de fichier \"\" non valide."},
        {true, "a.xls", ""},
        {true, "b.XLSX", ""},
        {true, "c.xlsm", ""},
        {true, "d.qstx", "Extension de fichier \".qstx\" non valide."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<TfrmHxModel> editor;
        // Each case gets a new editor, so DataChanged() starts out false and an accepted file
        // cannot cover up a refused one.
        if (c.spreadsheet)
            editor = std::make_unique<TfrmHxModelXLS>(nullptr, *m_campaignDialogs);
        else
            editor = std::make_unique<TfrmHxModelQST>(nullptr, *m_campaignDialogs);
        // A null model prepares the editor for a new one, which therefore starts without a
        // document or a file name.
        ASSERT_TRUE(editor->Prepare(m_admin.get(), nullptr, &m_projects, &m_names));
        m_env.Boxes->Boxes.clear();
        m_fileDialogs.Dialogs->Opened.push_back(WriteFile(QString::fromUtf8(c.file), kQstBytes));
        editor->ChooseDocument();
        const bool accepted = *c.refusal == 0;
        EXPECT_EQ(Boxes(), accepted ? QStringList() : QStringList{QString::fromUtf8(c.refusal)});
        EXPECT_EQ(editor->DataChanged(), accepted);
        EXPECT_EQ(editor->FileEdit()->text(), accepted ? QString::fromUtf8(c.file) : QString());
        EXPECT_EQ(editor->WorkingModel()->Data.has_value(), accepted);
        // The message dialog reads it to offer no stale root axes.
        EXPECT_EQ(editor->WorkingModel()->FileReplaced, accepted);
    }
    // The first case is a questionnaire and the last a spreadsheet, so the two ends of the list
    // hold the filters of the two kinds.
    EXPECT_EQ(m_fileDialogs.Dialogs->Filters.first(), QStringLiteral("Questionnaires Hexwell (*.qstx)"));
    EXPECT_EQ(m_fileDialogs.Dialogs->Filters.last(), QStringLiteral("Document Excel (*.xls *.xlsx *.xlsm)"));
}

// A document file is checked before it is read whole: too large, not a file
// or empty gives the read error and leaves the model as it was.
TEST_F(ModelEditorTest, ADocumentThatCannotBeSentIsRefusedWithTheReadError)
{
    // One byte over the limit. A request of 256 MiB is 268435456 bytes, and base64 turns 3 bytes
    // into 4, so at most 268435456 / 4 * 3 = 201326592 bytes of document fit, the figure shown in
    // the message.
    const QString huge = SparseFile(QStringLiteral("huge.qstx"), MaxFileBytesForRequest(256 * 1024 * 1024) + 1);
    // The folder has the right extension on purpose: it gets past the extension check and reaches
    // the one that wants a real file.
    ASSERT_TRUE(QDir(m_files.path()).mkdir(QStringLiteral("folder.qstx")));
    const struct {
        const char* name;
        QString path;
        QString reason;
    } cases[] = {
        {"over the cap", huge, QStringLiteral("Le fichier dépasse la taille permise (201326592 octets).")},
        {"a folder", FilePath(QStringLiteral("folder.qstx")), QStringLiteral("Ce n'est pas un fichier.")},
        {"empty", WriteFile(QStringLiteral("empty.qstx"), {}), QStringLiteral("Le fichier est vide.")},
        {"gone", FilePath(QStringLiteral("gone.qstx")), QStringLiteral("No such file or directory")},
    };
    // One editor for all cases, so each also shows that the refusal before it left nothing behind.
    TfrmHxModelQST editor(nullptr, *m_campaignDialogs);
    std::unique_ptr<THxModel> budget = ServerModel(101);
    ASSERT_TRUE(editor.Prepare(m_admin.get(), budget.get(), &m_projects, &m_names));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_env.Boxes->Boxes.clear();
        m_fileDialogs.Dialogs->Opened.push_back(c.path);
        editor.ChooseDocument();
        // Both values go into one arg call, which replaces the two places at once; a percent sign
        // inside the path is not taken for a place to fill.
        EXPECT_EQ(Boxes(), QStringList{QStringLiteral("Impossible de lire le fichier \"%1\":\r%2").arg(c.path, c.reason)});
        EXPECT_FALSE(editor.DataChanged());
        EXPECT_EQ(editor.FileEdit()->text(), QStringLiteral("budget-2027.qstx"));
        // The model keeps the document it came with, so a failed choice does not turn into a
        // replaced or an empty one.
        EXPECT_EQ(editor.WorkingModel()->Data, budget->Data);
    }
}

TEST_F(ModelEditorTest, NamesFollowTheNamedObjectRulesAndStayUnique)
{
    const struct {
        const char* name;
        bool editing; // Budget 2027 in the editor, else a new model
        // A star stands for a refusal whose wording is not compared; an empty text means the name
        // is accepted. Names are compared without regard to case, but a model being edited may
        // keep its own name, even in other capitals.
        const char* refusal;
    } cases[] = {
        {"Budget 2027", true, ""},
        {"budget 2027", true, ""},
        {"Nouveau nom", true, ""},
        {"Effectifs", true, "Il y a déjà un modèle nommé \"Effectifs\"."},
        {"EFFECTIFS", false, "Il y a déjà un modèle nommé \"EFFECTIFS\"."},
        {"Budget 2027", false, "Il y a déjà un modèle nommé \"Budget 2027\"."},
        {"", false, "*"},
        {"<b>gras</b>", false, "*"},
        {"avec\ttabulation", true, "*"},
        {"a;b", true, "*"},
    };
    std::unique_ptr<THxModel> budget = ServerModel(101);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmHxModelQST editor(nullptr, *m_campaignDialogs);
        ASSERT_TRUE(editor.Prepare(m_admin.get(), c.editing ? budget.get() : nullptr, &m_projects, &m_names));
        QString message;
        const bool ok = editor.CheckModelName(QString::fromUtf8(c.name), message);
        // The message is printed on failure because it says which rule turned down a name that
        // should have passed.
        EXPECT_EQ(ok, *c.refusal == 0) << message.toStdString();
        if (!ok && std::string(c.refusal) != "*")
            EXPECT_EQ(message, QString::fromUtf8(c.refusal));
        // OK refuses it the same way and the editor stays open.
        m_env.Boxes->Boxes.clear();
        editor.NameEdit()->setText(QString::fromUtf8(c.name));
        editor.OkButton()->click();
        if (!ok) {
            // The box must hold the very text CheckModelName gave, which ties the OK button to the
            // same check.
            EXPECT_EQ(Boxes(), QStringList{message});
            EXPECT_EQ(editor.result(), QDialog::Rejected);
        }
    }
}

TEST_F(ModelEditorTest, ANewModelNeedsADocumentAndAnEditDropsAnUnchangedOne)
{
    TfrmHxModelXLS created(nullptr, *m_campaignDialogs);
    ASSERT_TRUE(created.Prepare(m_admin.get(), nullptr, &m_projects, &m_names));
    created.NameEdit()->setText(QStringLiteral("Sans fichier"));
    // The name is valid, so the check gets as far as the missing document.
    created.OkButton()->click();
    EXPECT_EQ(Boxes(), QStringList{QStringLiteral("Vous devez choisir un fichier.")});
    EXPECT_EQ(created.result(), QDialog::Rejected);
    // What was typed has already been copied into the working model when the document is found
    // missing, so a refused OK does not mean that the working model is untouched.
    EXPECT_EQ(created.WorkingModel()->Name, QStringLiteral("Sans fichier"));
    // The editor is not on screen, where isVisible() is false for every child. isVisibleTo() tells
    // whether the button would show if the editor did.
    EXPECT_FALSE(created.SaveAsButton()->isVisible() || created.SaveAsButton()->isVisibleTo(&created));

    std::unique_ptr<THxModel> synthesis = ServerModel(103);
    ASSERT_TRUE(synthesis->Data.has_value());
    TfrmHxModelXLS edited(nullptr, *m_campaignDialogs);
    ASSERT_TRUE(edited.Prepare(m_admin.get(), synthesis.get(), &m_projects, &m_names));
    EXPECT_TRUE(edited.SaveAsButton()->isVisibleTo(&edited));
    EXPECT_EQ(edited.ProjectCombo()->currentText(), QStringLiteral("Finances"));
    // The model's project is one of the two offered, so it is selected and not added a second
    // time.
    EXPECT_EQ(edited.ProjectCombo()->count(), 2);
    edited.OkButton()->click();
    EXPECT_EQ(edited.result(), QDialog::Accepted);
    // The model came with its document, as asserted above. OK takes an unchanged one out of the
    // working model, and that absence is what keeps it out of the edit request.
    EXPECT_FALSE(edited.WorkingModel()->Data.has_value());
    // Still the same model although its document was dropped: SameAs does not count that as a
    // change, so pressing OK without editing sends nothing.
    EXPECT_TRUE(edited.WorkingModel()->SameAs(*synthesis));
}

// Save-as proposes a safe form of the server's file name, writes through a
// temporary file, and a failure keeps the old file.
TEST_F(ModelEditorTest, SaveAsWritesTheDocumentUnderASafeName)
{
    std::unique_ptr<THxModel> synthesis = ServerModel(103);
    // Copied before the cases start, to be compared with each written file.
    const QByteArray serverBytes = *synthesis->Data;
    const QString old = WriteFile(QStringLiteral("old.xlsx"), "old bytes");
    // A path below an ordinary file, which no program can create. This gives a write failure
    // without relying on permissions.
    const QString blocked = WriteFile(QStringLiteral("not-a-folder"), "x") + QStringLiteral("/out.xlsx");
    // The proposal is the cleaned server name, but the file goes where the user says: the third
    // row proposes "synthese.xlsx" and saves to "s2.xlsx". In that row the literal is split after
    // \x1b because the "e" that follows would be read as one more hex digit.
    const struct {
        const char* name;
        QString blobName;
        QString proposed;
        QString chosen;
        // "<missing>" is what ReadAll gives for a file that is not there. The cancelled row has no
        // path, so its value is not compared.
        QByteArray expected; // at `chosen` afterwards
        QStringList boxes;
    } cases[] = {
        {"replaces", QStringLiteral("synthese-budget.xlsx"), QStringLiteral("synthese-budget.xlsx"), old, serverBytes, {}},
        {"folders dropped", QStringLiteral("..\\..\\Windows/evil.xlsx"), QStringLiteral("evil.xlsx"),
         FilePath(QStringLiteral("evil.xlsx")), serverBytes, {}},
        {"control characters dropped", QStringLiteral("syn\x01th\x1b" "ese\n.xlsx"), QStringLiteral("synthese.xlsx"),
         FilePath(QStringLiteral("s2.xlsx")), serverBytes, {}},
        {"cancelled", QStringLiteral("a.xlsx"), QStringLiteral("a.xlsx"), QString(), {}, {}},
        {"cannot write", QStringLiteral("a.xlsx"), QStringLiteral("a.xlsx"), blocked, "<missing>",
         {QStringLiteral("Impossible de d'écrire le fichier \"%1\":\r").arg(blocked)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The server's file name is changed on the model before Prepare, and a new editor is made
        // for each case to pick it up.
        synthesis->BlobName = c.blobName;
        TfrmHxModelXLS editor(nullptr, *m_campaignDialogs);
        ASSERT_TRUE(editor.Prepare(m_admin.get(), synthesis.get(), &m_projects, &m_names));
        m_env.Boxes->Boxes.clear();
        m_fileDialogs.Dialogs->Saved.push_back(c.chosen);
        editor.SaveAsButton()->click();
        EXPECT_EQ(m_fileDialogs.Dialogs->Proposed.last(), c.proposed);
        EXPECT_EQ(m_fileDialogs.Dialogs->Titles.last(), QStringLiteral("Enregistrer sous"));
        EXPECT_EQ(m_fileDialogs.Dialogs->Suffixes.last(), QStringLiteral("xlsx"));
        if (!c.chosen.isEmpty())
            EXPECT_EQ(ReadAll(c.chosen), c.expected);
        // Fatal on failure, so the loop below cannot index past the boxes that were shown.
        ASSERT_EQ(Boxes().size(), c.boxes.size());
        // Compared by its beginning, because the reason for the write failure follows the \r and
        // its wording is not checked.
        for (int i = 0; i < c.boxes.size(); ++i)
            EXPECT_TRUE(Boxes()[i].startsWith(c.boxes[i])) << Boxes()[i].toStdString();
    }
    // No temporary file left behind.
    EXPECT_EQ(QDir(m_files.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("evil.xlsx"), QStringLiteral("not-a-folder"), QStringLiteral("old.xlsx"),
                           QStringLiteral("s2.xlsx")}));
}

TEST_F(ModelEditorTest, SafeBaseNamesAndCappedReads)
{
    const struct {
        QString server;
        QString safe;
    } names[] = {
        {QStringLiteral("rapport.xlsx"), QStringLiteral("rapport.xlsx")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("C:\\temp\\..\\r.xls"), QStringLiteral("r.xls")},
        {QStringLiteral(".."), QString()},
        {QStringLiteral("dossier/"), QString()},
        {QStringLiteral("a\u202Egnp.xlsx"), QStringLiteral("agnp.xlsx")},
        {QStringLiteral("C:r.xls"), QStringLiteral("Cr.xls")},
    };
    for (const auto& n : names)
        EXPECT_EQ(SafeFileBaseName(n.server), n.safe) << n.server.toStdString();

    QByteArray bytes;
    QString reason;
    const QString three = WriteFile(QStringLiteral("three"), "abc");
    // The limit is inclusive: three bytes pass a cap of 3 and fail a cap of 2. The failed read
    // leaves the caller's buffer alone, so it still holds "abc".
    EXPECT_TRUE(ReadFileWithinCap(three, 3, bytes, reason));
    EXPECT_EQ(bytes, "abc");
    EXPECT_FALSE(ReadFileWithinCap(three, 2, bytes, reason));
    EXPECT_EQ(bytes, "abc");
    // Eight characters of base64 are two groups of four, and each carries three bytes.
    EXPECT_EQ(MaxFileBytesForRequest(8), 6);
}

TEST_F(ModelEditorTest, TheMessageActionsFollowTheSelectionAndCallTheList)
{
    TfrmHxModelQST editor(nullptr, *m_campaignDialogs);
    std::unique_ptr<THxModel> budget = ServerModel(101);
    ASSERT_TRUE(editor.Prepare(m_admin.get(), budget.get(), &m_projects, &m_names));
    TScriptedMessageList& messages = *m_messageLists->Last;
    // The same object, not an equal one: messages changed through the list land in the editor's
    // working model. The model handed to Prepare is not the one being edited.
    ASSERT_EQ(messages.Model, editor.WorkingModel());
    EXPECT_EQ(messages.Tree->topLevelItemCount(), 5);
    // Called by hand before each look at the actions, so that their state is worked out from the
    // selection as it is now. Adding needs no selection; editing and deleting do.
    editor.UpdateMessageActions();
    EXPECT_TRUE(editor.AddMessageAction()->isEnabled());
    EXPECT_FALSE(editor.EditMessageAction()->isEnabled());
    EXPECT_FALSE(editor.DeleteMessageAction()->isEnabled());
    messages.Tree->setCurrentItem(messages.Tree->topLevelItem(1));
    editor.UpdateMessageActions();
    EXPECT_TRUE(editor.EditMessageAction()->isEnabled());
    EXPECT_TRUE(editor.DeleteMessageAction()->isEnabled());
    editor.AddMessageAction()->trigger();
    editor.EditMessageAction()->trigger();
    editor.DeleteMessageAction()->trigger();
    // Each action calls its own method of the list once, in the order triggered.
    EXPECT_EQ(messages.Calls, (QStringList{QStringLiteral("add"), QStringLiteral("edit"), QStringLiteral("delete")}));
    EXPECT_EQ(editor.EditMessageAction()->text(), QStringLiteral("Editer"));
}

// Every text follows the language; server texts show as typed. With
// HX_MODEL_SHOTS naming a folder, each editor's picture goes there.
TEST_F(ModelEditorTest, TheEditorsFollowTheLanguageAndShowServerTextsPlain)
{
    std::unique_ptr<THxModel> budget = ServerModel(101);
    // Markup and an entity in a name from the server, set before Prepare so that the editor takes
    // it over. It must be shown letter for letter and not as bold text or a lone ampersand.
    budget->Name = QStringLiteral("<b>Budget</b> &amp; co");
    std::unique_ptr<THxModel> synthesis = ServerModel(103);
    TfrmHxModelQST qst(nullptr, *m_campaignDialogs);
    TfrmHxModelXLS xls(nullptr, *m_campaignDialogs);
    ASSERT_TRUE(qst.Prepare(m_admin.get(), budget.get(), &m_projects, &m_names));
    // Both editors stay open through the language changes below, so the texts of existing forms
    // are tested and not those of newly made ones.
    ASSERT_TRUE(xls.Prepare(m_admin.get(), synthesis.get(), &m_projects, &m_names));
    EXPECT_THAT(RichTextLabels(qst), IsEmpty());
    EXPECT_THAT(RichTextLabels(xls), IsEmpty());
    EXPECT_EQ(qst.NameEdit()->text(), budget->Name);
    const struct {
        unsigned char language;
        const char* suffix;
        QString caption;
        QString firstBox;
        QString addAction;
    } languages[] = {
        {lgFrench, "fr", QStringLiteral("Edition d'un modèle"), QStringLiteral("Envoyer le message de première réponse"),
         QStringLiteral("Ajouter")},
        {lgEnglish, "en", QStringLiteral("Edit model"), QStringLiteral("Send first answer's message"),
         QStringLiteral("Add")},
    };
    for (const auto& l : languages) {
        // Nothing is prepared again afterwards: the editors have to change their captions, boxes
        // and actions themselves when the language changes.
        Languages()->SetLanguage(l.language);
        EXPECT_EQ(qst.windowTitle(), l.caption);
        EXPECT_EQ(qst.PollSendFirstBox()->text(), l.firstBox);
        EXPECT_EQ(xls.AddMessageAction()->text(), l.addAction);
        // The suffix keeps the pictures of the two languages apart.
        SaveShots("HX_MODEL_SHOTS", {&qst, &xls}, l.suffix);
    }
}

} // namespace
