// Adding and editing launch actions through the actions list with the real
// chooser and editor against the fake server: the requests in order, the
// document the server receives, the action read back, the refusals before
// sending and the read-only mode.

#include "../../../lists/ListOpsFixture.h"
#include "EditorsFixture.h"

#include "forms/compartments/HxClientTableComboBox.h"

#include "forms/campaigndialogs/actioneditors/ActionEditors.h"
#include "forms/campaigndialogs/actioneditors/ChooseNewActionType.h"
#include "forms/campaigndialogs/actioneditors/CompartmentTree.h"
#include "forms/campaigndialogs/actioneditors/DateArreteSourcePanel.h"
#include "forms/campaigndialogs/actioneditors/DiffusionPanel.h"
#include "forms/campaigndialogs/actioneditors/HxActionLancement.h"

#include <QComboBox>
#include <QListWidget>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using TCodes = std::vector<qint32>;

// Drives the launch editor from the actions list and checks, by request code, what reaches the
// fake server. Each test queues a callback for the next modal dialog and only then calls AddItem
// or EditItem, which opens it. The callback works the real widgets and ends the dialog with OK or
// reject. Control then comes back to the test, which reads the codes recorded since the last mark,
// the message boxes and, after a save, the XML that was sent.
class ActionsListEditingTest : public listops::ListOpsTest {
protected:
    ActionsListEditingTest()
    {
        InstallActionEditors(*m_dialogs);
        m_dialogs->MessageList = m_messageLists;
    }
    THxActionsGridView& LoadActions() { return Load<THxActionsGridView>(); }
    QString SelectedName(const THxActionsGridView& list) const
    {
        const THxObject* selected = list.GetSelectedObject();
        return selected ? static_cast<const THxAction*>(selected)->Name : QString();
    }
    // Runs `act` on the launch editor when it opens.
    static void OnEditor(std::function<void(TfrmHxActionLancement&)> act, QWidget* except = nullptr)
    {
        // The callback copies `act`, since it runs after this function has returned. A dialog of
        // another class fails the ASSERT, which leaves the lambda before `act` could receive a
        // null editor. `except` is for a dialog that is still open and is not the one to act on.
        OnNextModal(
            [act](QDialog& dialog) {
                auto* editor = dynamic_cast<TfrmHxActionLancement*>(&dialog);
                ASSERT_NE(editor, nullptr) << dialog.metaObject()->className();
                act(*editor);
            },
            except);
    }
    static void Pick(QComboBox* box, const QString& text)
    {
        // findText gives -1 for a text that is not listed, and setCurrentIndex(-1) would quietly
        // clear the box. The ASSERT prevents that, but it returns from Pick alone: the calling
        // lambda goes on.
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
    }
    // The XML field of a request: the one that starts with '<'.
    static QString XmlField(const TFakeRequest& request)
    {
        // The first match wins and is returned as a copy, so the request may be a temporary. With
        // no match the result is a null string, on which the later contains checks fail.
        for (const QString& field : request.Fields)
            if (field.startsWith(u'<'))
                return field;
        return {};
    }

    std::shared_ptr<editors::TMessageListsDouble> m_messageLists = std::make_shared<editors::TMessageListsDouble>();
};

TEST_F(ActionsListEditingTest, ANewLaunchIsChosenEditedSentAndReadBackAsSent)
{
    THxActionsGridView& list = LoadActions();
    OnNextModal([](QDialog& dialog) {
        auto* chooser = dynamic_cast<TfrmHxChooseNewActionType*>(&dialog);
        ASSERT_NE(chooser, nullptr);
        // Queued from inside the chooser's own callback, because the editor opens only after the
        // chooser is accepted. The chooser is still open at this moment, so it is passed as the
        // dialog to skip.
        OnEditor([](TfrmHxActionLancement& editor) {
            EXPECT_EQ(editor.QstNameEdit()->text(), QStringLiteral("[[MODEL_NAME]].qstx"));
            editor.GetNameEdit()->setText(QStringLiteral("Inventaire 2027"));
            // Typed without an extension: `inventaire_[[CODE]]` is expected in the XML and in the
            // reopened editor as `inventaire_[[CODE]].qstx`.
            editor.QstNameEdit()->setText(QStringLiteral("inventaire_[[CODE]]"));
            TDiffusionPanel* d = editor.Diffusion();
            // Tables are picked before the columns that depend on them: the e-mail axes follow the
            // address book, the diffusion axes follow the assignment table, and the linking axes
            // need both. In another order Pick might not find its entry.
            Pick(d->AddressBookPicker()->Combo(), QStringLiteral("ENTITES"));
            Pick(d->EMailAxisList(), QStringLiteral("EMAIL"));
            Pick(d->AssignmentPicker()->Combo(), QStringLiteral("ENTITES"));
            d->DiffusionList()->item(0)->setSelected(true); // CODE
            Pick(d->LinkingAxisList(), QStringLiteral("CODE"));
            Pick(editor.DateSource()->TablePicker()->Combo(), QStringLiteral("BUDGET_FONCT"));
            Pick(editor.DateSource()->ColumnList(), QStringLiteral("DATE_ARRETE"));
            const auto& boxes = editor.Tree()->Boxes();
            Pick(boxes[0]->Couples()[0]->Picker->Combo(), QStringLiteral("ENTITES"));
            Pick(boxes[1]->Couples()[0]->Picker->Combo(), QStringLiteral("BUDGET_FONCT"));
            // click() toggles, so this relies on the box starting unchecked; from a checked box it
            // would switch publication off and PublicationFlags would not be 1.
            editor.HttpCheck()->click();
            editor.AuthentButton(1)->click();
            // A message added through the messages tab.
            auto message = std::make_unique<THxMessage>();
            message->Name = QStringLiteral("Envoi inventaire");
            message->Type = mtQstSend;
            message->BodyText = QStringLiteral("Lien : [[PUBLISH_URL]]");
            // Added before OK, because the saved XML is expected to contain the message's name.
            // The move leaves the local pointer null, so the fields are filled first.
            editor.GetAction()->Config->Metadata->Model->Messages.Add(std::move(message));
            editor.btnOKClick();
        }, &dialog);
        chooser->ChooseType(0);
        ASSERT_TRUE(chooser->SelectModel(101));
        chooser->btnOKClick();
    });
    list.AddItem();

    const TCodes codes = CodesSinceMark();
    // The size check protects the iterator arithmetic below: begin() + 3 is undefined on a shorter
    // vector. Requests after the first three are not compared. 1028 fetches the chooser's models
    // and 1033 carries the document.
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(TCodes(codes.begin(), codes.begin() + 3), (TCodes{1028, 1032, 1033}));
    EXPECT_EQ(m_env.Services->Errors, QStringList());
    EXPECT_EQ(m_env.Boxes->Texts(), QStringList());
    EXPECT_EQ(SelectedName(list), QStringLiteral("Inventaire 2027"));

    // The document is well-formed XML and carries what the editor stored.
    const QString xml = XmlField(RequestSinceMark(1033));
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("insert.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml.toUtf8());
    file.close();
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file.fileName()});
    // False when xmllint could not be started or runs longer than 20 seconds, so the tool has to
    // be on the PATH. With --noout it prints errors only, and exit code 0 means the document
    // parsed.
    ASSERT_TRUE(lint.waitForFinished(20000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    for (const char* part : {"<TaggedQstName>inventaire_[[CODE]].qstx</TaggedQstName>", "<AxeEMail>EMAIL</AxeEMail>",
                             "<PublicationFlags>1</PublicationFlags>", "<AuthentMode>1</AuthentMode>",
                             "<TableName>BUDGET_FONCT</TableName>", "<MO>FONCT</MO>", "Envoi inventaire",
                             "Column=\"DATE_ARRETE\""})
        EXPECT_TRUE(xml.contains(QString::fromUtf8(part))) << part << "\n" << xml.toStdString();

    // Read back, the action is what was sent.
    const qint64 id = LastIdOf(QStringLiteral("actions"));
    auto stored = std::make_unique<THxActionLctCamp>(id);
    THxCommandViewAction view(id);
    view.Execute(m_session.get(), false);
    ASSERT_TRUE(view.Succeeded() && view.GetAction(*stored));
    const THxActionLctCampConfig& c = stored->LctConfig();
    EXPECT_EQ(c.TaggedQstName, QStringLiteral("inventaire_[[CODE]].qstx"));
    EXPECT_EQ(c.AddressBookTable, QStringLiteral("ENTITES"));
    EXPECT_EQ(c.DiffusionAxes, QStringList{QStringLiteral("CODE")});
    EXPECT_EQ(c.AxeLinkAddrBook, QStringLiteral("CODE"));
    EXPECT_EQ(c.PublicationFlags, 1u);
    EXPECT_EQ(c.AuthentMode, 1);
    EXPECT_EQ(c.DateArreteSource.Table, QStringLiteral("BUDGET_FONCT"));
    // Two compartments here, but three boxes in the reopened tree below: the two counts are not
    // interchangeable.
    EXPECT_EQ(c.GetCompartments()->Count(), 2);
    // Nothing in the editor callback sets a timeout, so 600 shows that a value left alone also
    // comes back from the server.
    EXPECT_EQ(stored->CommandTimeout, 600);

    // Reopened from the list, the editor shows what was saved.
    MarkRequests();
    OnEditor([](TfrmHxActionLancement& editor) {
        EXPECT_EQ(editor.GetNameEdit()->text(), QStringLiteral("Inventaire 2027"));
        EXPECT_EQ(editor.QstNameEdit()->text(), QStringLiteral("inventaire_[[CODE]].qstx"));
        EXPECT_EQ(editor.Diffusion()->LinkingAxisList()->currentText(), QStringLiteral("CODE"));
        EXPECT_EQ(editor.DateSource()->ColumnList()->currentText(), QStringLiteral("DATE_ARRETE"));
        const auto& boxes = editor.Tree()->Boxes();
        ASSERT_EQ(boxes.size(), 3u);
        EXPECT_EQ(boxes[0]->Couples()[0]->Picker->GetSelectedTableName(), QStringLiteral("ENTITES"));
        EXPECT_EQ(boxes[1]->Couples()[0]->Picker->GetSelectedTableName(), QStringLiteral("BUDGET_FONCT"));
        EXPECT_TRUE(editor.HttpCheck()->isChecked());
        EXPECT_TRUE(editor.AuthentButton(1)->isChecked());
        editor.reject();
    });
    list.EditItem();
    // Only the read: the mark above leaves out the requests of the save, and reject adds none.
    EXPECT_EQ(CodesSinceMark(), (TCodes{1037}));
}

TEST_F(ActionsListEditingTest, AnEditIsSentOnlyOnceItsNameIsFreeAndCancelSendsNothing)
{
    THxActionsGridView& list = LoadActions();
    listops::SelectRecord(list, listops::RecordOf(list, 1, QStringLiteral("Lancement budget")));
    // A sibling's name is refused before anything is sent; then Cancel.
    OnEditor([this](TfrmHxActionLancement& editor) {
        editor.GetNameEdit()->setText(QStringLiteral("intégration BUDGET"));
        editor.btnOKClick();
        // A refused OK leaves the editor open, which is why the callback has to call reject
        // itself; otherwise EditItem would not return.
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(m_env.Boxes->Texts().size(), 1);
        editor.reject();
    });
    list.EditItem();
    EXPECT_EQ(CodesSinceMark(), (TCodes{1037}));
    EXPECT_EQ(m_env.Boxes->Texts().value(0),
              QStringLiteral("There is already an action named \"intégration BUDGET\"."));
    EXPECT_EQ(SelectedName(list), QStringLiteral("Lancement budget"));

    MarkRequests();
    listops::SelectRecord(list, listops::RecordOf(list, 1, QStringLiteral("Lancement budget")));
    OnEditor([](TfrmHxActionLancement& editor) {
        EXPECT_EQ(editor.Diffusion()->AddressBookPicker()->GetSelectedTableName(), QStringLiteral("ENTITES"));
        editor.GetDescriptionEdit()->setText(QStringLiteral("Envoi revu"));
        editor.btnOKClick();
    });
    list.EditItem();
    const TCodes codes = CodesSinceMark();
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(TCodes(codes.begin(), codes.begin() + 2), (TCodes{1037, 1036}));
    const QString xml = XmlField(RequestSinceMark(1036));
    // Only the description was edited, yet the table and the date column are in the XML: a save
    // sends the stored choices along with the change.
    EXPECT_TRUE(xml.contains(QStringLiteral("<TableName>BUDGET_INVEST</TableName>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("Column=\"DATE_ARRETE\"")));
}

TEST_F(ActionsListEditingTest, AUserWithoutPrivilegeSeesTheActionAndSendsNothing)
{
    std::unique_ptr<THxSession> reader = Logon(QStringLiteral("gestion"), QStringLiteral("Gestion#2026"));
    ASSERT_TRUE(reader);
    THxActionsGridView& list = Load<THxActionsGridView>(reader.get());
    listops::SelectRecord(list, listops::RecordOf(list, 1, QStringLiteral("Lancement budget")));
    OnEditor([](TfrmHxActionLancement& editor) {
        EXPECT_TRUE(editor.windowTitle().endsWith(QStringLiteral("(read only)")));
        // The button itself is clicked instead of calling btnOKClick, so whatever the read-only
        // mode makes of that button is what runs. The dialog has to close on it, since no reject
        // follows.
        editor.OkButton()->click();
    });
    list.EditItem();
    EXPECT_EQ(CodesSinceMark(), (TCodes{1037}));
}

TEST_F(ActionsListEditingTest, ATableTheDatabaseLostIsToldAndTheRestIsShown)
{
    m_oracle.WithState([](TFakeHxState& state) {
        // A reference into the server's state, so the assignment below changes the stored action.
        // It has to happen before the list is loaded and the action is read.
        QJsonObject& action = *state.Find(QStringLiteral("actions"), 301);
        action[QStringLiteral("Xml")] =
            action.value(QStringLiteral("Xml")).toString().replace(QStringLiteral("BUDGET_INVEST"), QStringLiteral("OLD_INVEST"));
        return 0;
    });
    THxActionsGridView& list = LoadActions();
    listops::SelectRecord(list, listops::RecordOf(list, 1, QStringLiteral("Lancement budget")));
    OnEditor([](TfrmHxActionLancement& editor) {
        const auto& boxes = editor.Tree()->Boxes();
        ASSERT_EQ(boxes.size(), 3u);
        EXPECT_EQ(boxes[1]->Couples()[0]->Picker->GetSelectedTableName(), QStringLiteral("BUDGET_FONCT"));
        // The table that is gone leaves its picker without a selection, while the neighbouring box
        // keeps BUDGET_FONCT: one lost name does not stop the others from being shown.
        EXPECT_EQ(boxes[2]->Couples()[0]->Picker->GetSelectedTableName(), QString());
        editor.reject();
    });
    list.EditItem();
    ASSERT_EQ(m_env.Boxes->Texts().size(), 1);
    EXPECT_TRUE(m_env.Boxes->Texts().front().contains(QStringLiteral("OLD_INVEST")));
    EXPECT_EQ(CodesSinceMark(), (TCodes{1037}));
}

} // namespace

// A description the server gave with a line break is saved as it stands; a
// TAB, which would split the request, is refused while the editor still holds
// what was typed.
TEST_F(ActionsListEditingTest, ALineBreakInTheDescriptionIsSentAsItStandsAndATabIsRefusedInTheEditor)
{
    THxActionsGridView& list = LoadActions();
    MarkRequests();
    listops::SelectRecord(list, listops::RecordOf(list, 1, QStringLiteral("Lancement budget")));
    OnEditor([this](TfrmHxActionLancement& editor) {
        editor.GetDescriptionEdit()->setText(QStringLiteral("avant\tapres"));
        editor.btnOKClick();
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(editor.GetDescriptionEdit()->text(), QStringLiteral("avant\tapres"));
        EXPECT_EQ(m_env.Boxes->Texts().value(0),
                  QStringLiteral("The description contains a TAB, which the server cannot receive: remove it before saving."));
        editor.reject();
    });
    list.EditItem();
    EXPECT_EQ(CodesSinceMark(), (TCodes{1037}));

    MarkRequests();
    listops::SelectRecord(list, listops::RecordOf(list, 1, QStringLiteral("Lancement budget")));
    OnEditor([](TfrmHxActionLancement& editor) {
        editor.GetDescriptionEdit()->setText(QStringLiteral("ligne 1\nligne 2"));
        editor.btnOKClick();
    });
    list.EditItem();
    const TCodes codes = CodesSinceMark();
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(TCodes(codes.begin(), codes.begin() + 2), (TCodes{1037, 1036}));
    // contains on the field list compares whole fields, so this holds only if the line break
    // neither split the description nor was altered.
    EXPECT_TRUE(RequestSinceMark(1036).Fields.contains(QStringLiteral("ligne 1\nligne 2")));
}
