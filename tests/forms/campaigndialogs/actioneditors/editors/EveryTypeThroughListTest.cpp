// Every action type added and edited through the actions list with the real
// chooser and editors against the stateful fake server: the requests in
// order, the document the server receives (well-formed), the action read
// back as it was sent, refusals that send nothing, the read-only mode, and
// an SQL text that travels byte for byte.

#include "../../../lists/ListOpsFixture.h"
#include "EditorsFixture.h"

#include "forms/campaigndialogs/actioneditors/ActionEditors.h"
#include "forms/campaigndialogs/actioneditors/ChooseNewActionType.h"
#include "forms/campaigndialogs/actioneditors/CompartmentTree.h"
#include "forms/campaigndialogs/actioneditors/DiffusionPanel.h"
#include "forms/campaigndialogs/actioneditors/HxActionIntegration.h"
#include "forms/campaigndialogs/actioneditors/HxActionRestitutionQst.h"
#include "forms/campaigndialogs/actioneditors/HxActionSmallEditors.h"
#include "forms/campaigndialogs/actioneditors/HxActionXLOmbSimple.h"
#include "forms/compartments/HxClientTableComboBox.h"
#include "hxclient/actions/HxActionExecSQL.h"

#include <QComboBox>
#include <QFile>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

using TTypeCodes = std::vector<qint32>;

class EveryTypeThroughListTest : public listops::ListOpsTest {
protected:
    EveryTypeThroughListTest()
    {
        InstallActionEditors(*m_dialogs);
        m_dialogs->MessageList = m_messageLists;
    }
    void SetUp() override
    {
        ListOpsTest::SetUp();
        // Reminders and closings are listed, so that their editors are reached from the list.
        ProgramModule()->SetKeyValue(QStringLiteral("HideActionRelance"), 0);
        ProgramModule()->SetKeyValue(QStringLiteral("HideActionCloseCamp"), 0);
    }
    THxActionsGridView& LoadActions() { return Load<THxActionsGridView>(); }
    // The list loaded again with nothing shown yet: a case of its own.
    THxActionsGridView& LoadActionsAfresh()
    {
        m_env.Services->Errors.clear();
        m_env.Boxes->Boxes.clear();
        return LoadActions();
    }

    template <typename Editor>
    static void OnEditor(std::function<void(Editor&)> act, QWidget* except = nullptr)
    {
        OnNextModal(
            [act](QDialog& dialog) {
                auto* editor = dynamic_cast<Editor*>(&dialog);
                ASSERT_NE(editor, nullptr) << typeid(dialog).name();
                act(*editor);
            },
            except);
    }
    // OK as the user presses it: the editor's default button.
    static void PressOk(QDialog& dialog)
    {
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->isDefault()) {
                button->click();
                return;
            }
        ADD_FAILURE() << "no OK button";
    }
    static QString XmlField(const TFakeRequest& request)
    {
        for (const QString& field : request.Fields)
            if (field.startsWith(u'<'))
                return field;
        return {};
    }
    // The document up to the end of its "Action" element.
    static QString ActionPart(const QString& xml)
    {
        const qsizetype end = xml.indexOf(QStringLiteral("</Action>"));
        EXPECT_GE(end, 0);
        return xml.left(end);
    }
    static void ExpectWellFormed(const QString& xml)
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("action.xml")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml.toUtf8());
        file.close();
        QProcess lint;
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file.fileName()});
        ASSERT_TRUE(lint.waitForFinished(20000));
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString() << xml.toStdString();
    }
    // Edits the stored action `name` with OK as it opens; the document sent.
    QString EditWithOk(THxActionsGridView& list, const QString& name)
    {
        MarkRequests();
        listops::SelectRecord(list, listops::RecordOf(list, 1, name));
        OnNextModal([](QDialog& dialog) { PressOk(dialog); });
        list.EditItem();
        const TTypeCodes codes = CodesSinceMark();
        EXPECT_GE(codes.size(), 2u) << name.toStdString();
        if (codes.size() < 2)
            return {};
        EXPECT_EQ(TTypeCodes(codes.begin(), codes.begin() + 2), (TTypeCodes{1037, 1036})) << name.toStdString();
        return XmlField(RequestSinceMark(1036));
    }
    // Adds an action of `type` on model 101 through the chooser; `fill` completes the editor, then OK.
    void AddThroughChooser(THxActionsGridView& list, std::uint8_t type, std::function<void(QDialog&)> fill,
                           qint64 modelId = 101)
    {
        MarkRequests();
        OnNextModal([type, fill, modelId](QDialog& dialog) {
            auto* chooser = dynamic_cast<TfrmHxChooseNewActionType*>(&dialog);
            ASSERT_NE(chooser, nullptr);
            OnNextModal(
                [fill](QDialog& editor) {
                    fill(editor);
                    PressOk(editor);
                },
                &dialog);
            chooser->ChooseType(type);
            EXPECT_TRUE(chooser->SelectModel(modelId));
            chooser->btnOKClick();
        });
        list.AddItem();
    }
    static void Pick(QComboBox* box, const QString& text)
    {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
    }
    static void FillDistribution(TDiffusionPanel* d)
    {
        Pick(d->AddressBookPicker()->Combo(), QStringLiteral("ENTITES"));
        Pick(d->EMailAxisList(), QStringLiteral("EMAIL"));
        Pick(d->AssignmentPicker()->Combo(), QStringLiteral("ENTITES"));
        d->DiffusionList()->item(0)->setSelected(true);
        Pick(d->LinkingAxisList(), QStringLiteral("CODE"));
    }
    static void FillTree(TCompartmentTreeScrollBox* tree)
    {
        for (const TCompartmentControl* box : tree->Boxes())
            for (const auto& couple : box->Couples())
                if (couple->Picker->Combo()->currentIndex() <= 0)
                    Pick(couple->Picker->Combo(), QStringLiteral("BUDGET_FONCT"));
    }

    std::shared_ptr<editors::TMessageListsDouble> m_messageLists = std::make_shared<editors::TMessageListsDouble>();
};

TEST_F(EveryTypeThroughListTest, EveryStoredActionIsEditedSentWellFormedAndReadBackAsSent)
{
    THxActionsGridView& list = LoadActions();
    for (const char* name : {"Intégration budget", "Synthèse par entité", "Purge des investissements vides",
                             "Restitution budget", "Relance budget", "Clôture budget"}) {
        SCOPED_TRACE(name);
        const QString first = EditWithOk(list, QString::fromUtf8(name));
        EXPECT_EQ(m_env.Boxes->Texts(), QStringList());
        ExpectWellFormed(first);
        // What the server stored opens and is sent again unchanged.
        EXPECT_EQ(EditWithOk(list, QString::fromUtf8(name)), first);
    }
    EXPECT_EQ(m_env.Services->Errors, QStringList());
}

TEST_F(EveryTypeThroughListTest, NewActionsOfEveryCreatableTypeAreSentAndReadBackAsSent)
{
    THxActionsGridView& list = LoadActions();
    AddThroughChooser(list, 1, [](QDialog& dialog) {
        auto& editor = dynamic_cast<TfrmHxActionIntegration&>(dialog);
        editor.GetNameEdit()->setText(QStringLiteral("Intégration d'essai"));
        editor.RootPath()->setText(QStringLiteral("\\\\serveur\\partage\\pj"));
        editor.AddActionName()->click();
        editor.Columns()->SetChecked(4, true);
        ASSERT_TRUE(editor.Columns()->BeginEdit(4));
        editor.Columns()->InplaceEdit()->setText(QStringLiteral("STATUT"));
        editor.Columns()->ValidateEdit();
        FillTree(editor.Tree());
    });
    AddThroughChooser(list, 2, [](QDialog& dialog) {
        auto& editor = dynamic_cast<TfrmHxActionXLOmbSimple&>(dialog);
        editor.GetNameEdit()->setText(QStringLiteral("Rapport d'essai"));
        FillDistribution(editor.Diffusion());
        editor.FileNameEdit()->setText(QStringLiteral("rapport_[[CODE]].xlsx"));
        editor.SendMails()->click();
        editor.Tables()->ClickCell(0, TDataListView::dcTable);
        Pick(editor.Tables()->InplacePicker()->Combo(), QStringLiteral("BUDGET_FONCT"));
        editor.Tables()->ClickCell(0, TDataListView::dcSheet);
        editor.Tables()->InplaceEdit()->setText(QStringLiteral("Fonct ]]> & <b>"));
        EXPECT_TRUE(editor.Tables()->ValidateSheetName());
    }, 103);
    AddThroughChooser(list, 5, [](QDialog& dialog) {
        auto& editor = dynamic_cast<TfrmHxActionExecSQL&>(dialog);
        editor.GetNameEdit()->setText(QStringLiteral("SQL d'essai"));
        editor.Memo()->setPlainText(QStringLiteral("update T set A = 1"));
    });
    AddThroughChooser(list, 6, [](QDialog& dialog) {
        auto& editor = dynamic_cast<TfrmHxActionRestitutionQst&>(dialog);
        editor.GetNameEdit()->setText(QStringLiteral("Restitution d'essai"));
        FillDistribution(editor.Diffusion());
        editor.SendMails()->click();
        FillTree(editor.Tree());
    });
    EXPECT_EQ(m_env.Boxes->Texts(), QStringList());
    EXPECT_EQ(m_env.Services->Errors, QStringList());
    for (const char* name : {"Intégration d'essai", "Rapport d'essai", "SQL d'essai", "Restitution d'essai"}) {
        SCOPED_TRACE(name);
        ASSERT_GE(listops::RecordOf(list, 1, QString::fromUtf8(name)), 0);
    }
    // Each add went 1028, 1032, 1033; the last one's document is checked here, all are read back below.
    const std::vector<TFakeRequest> requests = m_core.Requests();
    std::vector<QString> inserted;
    for (const TFakeRequest& request : requests)
        if (request.Code == 1033)
            inserted.push_back(XmlField(request));
    ASSERT_EQ(inserted.size(), 4u);
    const char* names[] = {"Intégration d'essai", "Rapport d'essai", "SQL d'essai", "Restitution d'essai"};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        ExpectWellFormed(inserted[i]);
        // The edit adds its own element after the action; the action itself comes back as inserted.
        EXPECT_EQ(ActionPart(EditWithOk(list, QString::fromUtf8(names[i]))).toStdString(),
                  ActionPart(inserted[i]).toStdString());
    }
    EXPECT_TRUE(inserted[0].contains(QStringLiteral("<OmbrelColumn Type=\"4\">STATUT</OmbrelColumn>"))) << inserted[0].toStdString();
    EXPECT_TRUE(inserted[0].contains(QStringLiteral("<AddActionNameToPath>1</AddActionNameToPath>")));
    EXPECT_TRUE(inserted[1].contains(QStringLiteral("<SheetName>Fonct ]]&gt; &amp; &lt;b&gt;</SheetName>"))) << inserted[1].toStdString();
}

TEST_F(EveryTypeThroughListTest, WhatTheClientLostIsToldAndTheEditorsShowWhatRemains)
{
    // A system column of no known type and a report table the database no longer has.
    m_oracle.WithState([](TFakeHxState& state) {
        QJsonObject& integration = *state.Find(QStringLiteral("actions"), 302);
        integration[QStringLiteral("Xml")] = integration.value(QStringLiteral("Xml")).toString().replace(
            QStringLiteral("</OmbrelColumns>"), QStringLiteral("<OmbrelColumn Type=\"16\">&lt;b&gt;X</OmbrelColumn></OmbrelColumns>"));
        QJsonObject& report = *state.Find(QStringLiteral("actions"), 303);
        report[QStringLiteral("Xml")] = report.value(QStringLiteral("Xml")).toString().replace(
            QStringLiteral("</Tables>"), QStringLiteral("<Table><Name>OLD_VIEW</Name><SheetName/></Table></Tables>"));
        return 0;
    });
    THxActionsGridView& list = LoadActions();
    MarkRequests();
    listops::SelectRecord(list, listops::RecordOf(list, 1, QStringLiteral("Intégration budget")));
    OnEditor<TfrmHxActionIntegration>([](TfrmHxActionIntegration& editor) {
        EXPECT_EQ(editor.Columns()->TargetCellText(3), QStringLiteral("DATE_RECEPTION"));
        EXPECT_EQ(editor.Columns()->TargetCellText(8), QStringLiteral("DATE_ARRETE"));
        editor.reject();
    });
    list.EditItem();
    ASSERT_EQ(m_env.Boxes->Texts().size(), 1);
    EXPECT_TRUE(m_env.Boxes->Texts().front().contains(QStringLiteral("16"))) << m_env.Boxes->Texts().front().toStdString();
    m_env.Boxes->Boxes.clear();
    listops::SelectRecord(list, listops::RecordOf(list, 1, QStringLiteral("Synthèse par entité")));
    OnEditor<TfrmHxActionXLOmbSimple>([](TfrmHxActionXLOmbSimple& editor) {
        EXPECT_EQ(editor.Rows().size(), 2u);
        EXPECT_EQ(editor.Tables()->CellText(0, TDataListView::dcTable), QStringLiteral("V_BUDGET_TOTAL"));
        editor.reject();
    });
    list.EditItem();
    ASSERT_EQ(m_env.Boxes->Texts().size(), 1);
    EXPECT_TRUE(m_env.Boxes->Texts().front().contains(QStringLiteral("OLD_VIEW")));
    EXPECT_EQ(CodesSinceMark(), (TTypeCodes{1037, 1037}));
}

// A report whose format this program has no choice for, on the demo server
// (no PDF conversion): the editor shows that format as its own choice,
// checked, and OK sends it back as it came; picking Excel sends a workbook.
TEST_F(EveryTypeThroughListTest, AReportFormatWithoutAChoiceIsShownCheckedAndSentBackUnlessAnotherIsPicked)
{
    m_oracle.WithState([](TFakeHxState& state) {
        QJsonObject& report = *state.Find(QStringLiteral("actions"), 303);
        report[QStringLiteral("Xml")] = report.value(QStringLiteral("Xml")).toString().replace(
            QStringLiteral("<Format>1</Format>"), QStringLiteral("<Format>3</Format>"));
        return 0;
    });
    const struct {
        bool PickExcel;
        const char* Sent;
    } cases[] = {{false, "<Format>3</Format>"}, {true, "<Format>1</Format>"}};
    THxActionsGridView& list = LoadActions();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sent);
        MarkRequests();
        listops::SelectRecord(list, listops::RecordOf(list, 1, QStringLiteral("Synthèse par entité")));
        OnEditor<TfrmHxActionXLOmbSimple>([&c](TfrmHxActionXLOmbSimple& editor) {
            QRadioButton* kept = editor.KeptFormatButton();
            for (int page = 0; page < editor.Pages()->count(); ++page)
                if (editor.Pages()->widget(page)->isAncestorOf(kept))
                    editor.Pages()->setCurrentIndex(page);
            EXPECT_TRUE(kept->isVisible());
            EXPECT_TRUE(kept->isChecked());
            EXPECT_EQ(kept->text(), QStringLiteral("Format 3 (sent by the server, kept)"));
            EXPECT_FALSE(editor.ExcelButton()->isChecked() || editor.PdfButton()->isChecked());
            EXPECT_FALSE(editor.PdfButton()->isEnabled());
            if (qEnvironmentVariableIsSet("HX_SHOT_DIR"))
                editor.grab().save(qEnvironmentVariable("HX_SHOT_DIR") + QStringLiteral("/kept-format.png"));
            if (c.PickExcel) {
                editor.ExcelButton()->setFocus();
                QTest::keyClick(editor.ExcelButton(), Qt::Key_Space);
            }
            PressOk(editor);
        });
        list.EditItem();
        const QString sent = XmlField(RequestSinceMark(1036));
        EXPECT_TRUE(sent.contains(QLatin1String(c.Sent))) << sent.toStdString();
    }
}

TEST_F(EveryTypeThroughListTest, ARefusedCheckSendsNothing)
{
    THxActionsGridView& list = LoadActions();
    MarkRequests();
    listops::SelectRecord(list, listops::RecordOf(list, 1, QStringLiteral("Purge des investissements vides")));
    OnEditor<TfrmHxActionExecSQL>([this](TfrmHxActionExecSQL& editor) {
        editor.Memo()->setPlainText(QStringLiteral("  \n  "));
        editor.btnOKClick();
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(m_env.Boxes->Texts(), QStringList{QStringLiteral("Empty SQL sentence.")});
        editor.reject();
    });
    list.EditItem();
    EXPECT_EQ(CodesSinceMark(), (TTypeCodes{1037}));
}

TEST_F(EveryTypeThroughListTest, AUserWithoutPrivilegeSeesEveryTypeReadOnlyAndSendsNothing)
{
    std::unique_ptr<THxSession> reader = Logon(QStringLiteral("gestion"), QStringLiteral("Gestion#2026"));
    ASSERT_TRUE(reader);
    THxActionsGridView& list = Load<THxActionsGridView>(reader.get());
    for (const char* name : {"Intégration budget", "Synthèse par entité", "Purge des investissements vides",
                             "Restitution budget", "Relance budget", "Clôture budget"}) {
        SCOPED_TRACE(name);
        MarkRequests();
        listops::SelectRecord(list, listops::RecordOf(list, 1, QString::fromUtf8(name)));
        OnNextModal([](QDialog& dialog) {
            EXPECT_TRUE(dialog.windowTitle().endsWith(QStringLiteral("(read only)"))) << dialog.windowTitle().toStdString();
            QPushButton* close = nullptr;
            for (QPushButton* button : dialog.findChildren<QPushButton*>())
                if (button->isDefault())
                    close = button;
            ASSERT_NE(close, nullptr);
            EXPECT_EQ(close->text(), QStringLiteral("Close"));
            close->click();
        });
        list.EditItem();
        EXPECT_EQ(CodesSinceMark(), (TTypeCodes{1037}));
    }
}

TEST_F(EveryTypeThroughListTest, AnSqlTextReachesTheServerAndComesBackByteForByte)
{
    const QString body = QStringLiteral("SELECT '<a>' || \"x\" FROM t -- ]]> & é 😀\n\tWHERE a = 1\r\n  AND b\t= 2");
    THxActionsGridView& list = LoadActions();
    AddThroughChooser(list, 5, [&body](QDialog& dialog) {
        auto& editor = dynamic_cast<TfrmHxActionExecSQL&>(dialog);
        editor.GetNameEdit()->setText(QStringLiteral("SQL littéral"));
        editor.Memo()->setPlainText(QStringLiteral(" \n\t") + body + QStringLiteral("\n \t\n"));
    });
    EXPECT_EQ(m_env.Boxes->Texts(), QStringList());
    // The memo knows one line break; a CR typed inside becomes a line of its own.
    const QString expected = QString(body).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const qint64 id = LastIdOf(QStringLiteral("actions"));
    THxActionExecSQL stored(id);
    THxCommandViewAction view(id);
    view.Execute(m_session.get(), false);
    ASSERT_TRUE(view.Succeeded() && view.GetAction(stored));
    EXPECT_EQ(stored.SQLConfig().SQL, expected);
    EXPECT_EQ(stored.SQLConfig().SQL.toUtf8(), expected.toUtf8());
    // The document carries the TAB as a character reference, never raw.
    const QString xml = XmlField(RequestSinceMark(1033));
    EXPECT_FALSE(xml.contains(u'\t'));
    EXPECT_TRUE(xml.contains(QStringLiteral("&lt;a&gt;"))) << xml.toStdString();
    // Shown literally when opened again.
    listops::SelectRecord(list, listops::RecordOf(list, 1, QStringLiteral("SQL littéral")));
    OnEditor<TfrmHxActionExecSQL>([&expected](TfrmHxActionExecSQL& editor) {
        EXPECT_EQ(editor.Memo()->toPlainText(), expected);
        editor.reject();
    });
    list.EditItem();
}

// The server goes down as the edit of an SQL action is saved: the error is
// shown, the editor opens again with what was typed; OK then saves it, Cancel
// gives it up and the list keeps what the server holds.
TEST_F(EveryTypeThroughListTest, AnEditWhoseSaveFailsOpensAgainWithWhatWasTyped)
{
    const QString name = QStringLiteral("Purge des investissements vides");
    const QString typedSql = QStringLiteral("delete from BUDGET_INVEST where MONTANT_INVEST = 0");
    const QString typedDescription = QStringLiteral("Purge revue");
    const QString storedSql = QStringLiteral("delete from BUDGET_INVEST where MONTANT_INVEST is null");
    for (const bool saveAgain : {false, true}) {
        SCOPED_TRACE(saveAgain ? "OK again" : "Cancel");
        m_env.Services->Errors.clear();
        THxActionsGridView& list = LoadActions();
        const int record = listops::RecordOf(list, 1, name);
        listops::SelectRecord(list, record);
        m_core.SetFaultOnce(1036, TFakeFault::CloseWithoutReply);
        int shown = 0;
        OnEditor<TfrmHxActionExecSQL>([&](TfrmHxActionExecSQL& editor) {
            ++shown;
            QTest::keyClicks(editor.GetDescriptionEdit(), typedDescription);
            editor.Memo()->selectAll();
            QTest::keyClicks(editor.Memo(), typedSql);
            OnEditor<TfrmHxActionExecSQL>([&](TfrmHxActionExecSQL& again) {
                ++shown;
                EXPECT_EQ(m_env.Services->Errors.size(), 1);
                EXPECT_EQ(again.GetNameEdit()->text(), name);
                EXPECT_EQ(again.GetDescriptionEdit()->text(), typedDescription);
                EXPECT_EQ(again.Memo()->toPlainText(), typedSql);
                if (saveAgain)
                    PressOk(again);
                else
                    again.CancelButton()->click();
            });
            PressOk(editor);
        });
        list.EditItem();
        EXPECT_EQ(shown, 2);
        ASSERT_EQ(m_env.Services->Errors.size(), 1);
        const TTypeCodes codes = CodesSinceMark();
        ASSERT_GE(codes.size(), 2u);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 1036), saveAgain ? 2 : 1);

        THxActionExecSQL stored(304);
        THxCommandViewAction view(304);
        view.Execute(m_session.get(), false);
        ASSERT_TRUE(view.Succeeded() && view.GetAction(stored));
        EXPECT_EQ(stored.SQLConfig().SQL, saveAgain ? typedSql : storedSql);
        const QString storedDescription = m_oracle.WithState([](TFakeHxState& state) {
            return state.Find(QStringLiteral("actions"), 304)->value(QStringLiteral("Description")).toString();
        });
        EXPECT_EQ(storedDescription, saveAgain ? typedDescription : QString());
        EXPECT_EQ(list.View()->Value(listops::RecordOf(list, 1, name), 2).toString(),
                  saveAgain ? typedDescription : QString());
    }
}

// The chooser and the editor of a new SQL action on model 101, the editor
// filled and its OK pressed.
std::vector<std::function<void(QDialog&)>> AddSqlSteps(const QString& name)
{
    return {
        [](QDialog& dialog) {
            auto& chooser = dynamic_cast<TfrmHxChooseNewActionType&>(dialog);
            chooser.ChooseType(5);
            EXPECT_TRUE(chooser.SelectModel(101));
            chooser.btnOKClick();
        },
        [name](QDialog& dialog) {
            auto& editor = dynamic_cast<TfrmHxActionExecSQL&>(dialog);
            editor.GetNameEdit()->setText(name);
            QTest::keyClicks(editor.Memo(), QStringLiteral("delete from BUDGET_INVEST where MONTANT_INVEST = 0"));
            editor.OkButton()->click();
        }};
}

// The server stores a new action but its answer never comes: dropped as the
// server goes down, or later than the read time-out of the preferences (2 s
// here for the insert alone). The list is read again and the action found in it: the user is told
// it was saved, the list shows it, and the editor does not open again, so no
// second OK can store it twice or hear that its name is taken.
TEST_F(EveryTypeThroughListTest, ANewActionWhoseAnswerIsLostIsFoundSavedInTheList)
{
    const TShortReadTimeout shortRead;
    const struct {
        TFakeFault Fault;
        const char* Name;
    } cases[] = {{TFakeFault::CloseWithoutReply, "Purge sans réponse"}, {TFakeFault::NeverReply, "Purge tardive"}};
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.Name);
        SCOPED_TRACE(c.Name);
        THxActionsGridView& list = LoadActionsAfresh();
        m_core.SetReplyLostOnce(1033, c.Fault, shortRead.PutBack());
        std::vector<std::function<void(QDialog&)>> steps = AddSqlSteps(name);
        shortRead.ShortenBefore(steps.back());
        {
            TModalScript script(std::move(steps));
            list.AddItem();
            EXPECT_EQ(script.Answered(), 2);
            EXPECT_EQ(script.Extra(), 0);
        }
        EXPECT_EQ(m_env.Services->Errors, QStringList());
        EXPECT_EQ(m_env.Boxes->Texts(),
                  QStringList(QStringLiteral("The server did not answer in time, but \"%1\" is saved: the list shows it.")
                                  .arg(name)));
        const TTypeCodes codes = CodesSinceMark();
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 1033), 1);
        const std::vector<qint64> stored = m_oracle.WithState([&](TFakeHxState& state) {
            return state.Select(QStringLiteral("actions"), [&](const QJsonObject& a) {
                return a.value(QStringLiteral("Name")).toString() == name;
            });
        });
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(list.GetSelectedId(), stored[0]);
    }
}

// Two users save an action of one name and the first one's answer is lost:
// B's action, not on A's list yet, holds another SQL, so it is never reported
// as A's nor edited by A's next OK. A is told plainly that nothing was saved
// and the editor opens again with what A typed; B's action stays as B saved
// it. (Listed, B's name is refused by A's editor before anything is sent.)
TEST_F(EveryTypeThroughListTest, ALostAnswerNeverTakesAnotherUsersActionOfTheSameNameForItsOwn)
{
    const QString typedSql = QStringLiteral("delete from BUDGET_INVEST where MONTANT_INVEST = 0");
    const auto storeOthers = [&](const QString& name) {
        m_oracle.WithState([&](TFakeHxState& state) {
            QJsonObject others = *state.Find(QStringLiteral("actions"), 304);
            others.remove(QStringLiteral("Id"));
            others[QStringLiteral("Name")] = name;
            others[QStringLiteral("CreateLogin")] = QStringLiteral("gestion");
            return state.Insert(QStringLiteral("actions"), others);
        });
    };
    const struct {
        const char* Name;
        // A's insert reaches the server after B's, is refused there and its
        // answer lost; else it never reaches it, and B saves before A's OK again.
        bool ReachedServer;
    } cases[] = {{"Purge de B", true}, {"Purge de B ensuite", false}};
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.Name);
        SCOPED_TRACE(c.Name);
        THxActionsGridView& list = LoadActionsAfresh();
        if (c.ReachedServer) {
            storeOthers(name);
            m_core.SetReplyLostOnce(1033, TFakeFault::CloseWithoutReply);
        } else {
            m_core.SetFaultOnce(1033, TFakeFault::CloseWithoutReply);
        }
        std::vector<std::function<void(QDialog&)>> steps = AddSqlSteps(name);
        if (!c.ReachedServer)
            steps.push_back([&](QDialog& dialog) {
                // B saves now; A presses OK again.
                storeOthers(name);
                dynamic_cast<TfrmHxActionExecSQL&>(dialog).OkButton()->click();
            });
        steps.push_back([&](QDialog& dialog) {
            auto& again = dynamic_cast<TfrmHxActionExecSQL&>(dialog);
            EXPECT_EQ(again.GetNameEdit()->text(), name);
            EXPECT_EQ(again.Memo()->toPlainText(), typedSql);
            again.reject();
        });
        const int shown = static_cast<int>(steps.size());
        {
            TModalScript script(std::move(steps));
            list.AddItem();
            EXPECT_EQ(script.Answered(), shown);
            EXPECT_EQ(script.Extra(), 0);
        }
        EXPECT_EQ(m_env.Boxes->Texts(), QStringList(NotSavedAfterLostAnswer(name)));
        // Where A's OK again was refused, the refusal says why.
        EXPECT_EQ(m_env.Services->Errors.size(), c.ReachedServer ? 0 : 1)
            << m_env.Services->Errors.join(u'|').toStdString();
        const TTypeCodes codes = CodesSinceMark();
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 1036), 0);
        const std::vector<QJsonObject> stored = m_oracle.WithState([&](TFakeHxState& state) {
            std::vector<QJsonObject> named;
            for (qint64 id : state.Select(QStringLiteral("actions"), [&](const QJsonObject& a) {
                     return a.value(QStringLiteral("Name")).toString() == name;
                 }))
                named.push_back(*state.Find(QStringLiteral("actions"), id));
            return named;
        });
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_TRUE(stored[0].value(QStringLiteral("Xml")).toString().contains(QStringLiteral("is null")));
        EXPECT_EQ(stored[0].value(QStringLiteral("CreateLogin")).toString(), QStringLiteral("gestion"));
    }
}

// Slower still: the action is not stored yet when the list is read again, so
// the error shows and the editor opens again with what was typed; the server
// stores it meanwhile. OK again looks first, finds it, and saves what the
// editor now holds as an edit of it: the server holds one action, with the
// description typed since, and "already used" is never heard.
TEST_F(EveryTypeThroughListTest, OkAgainAfterALostAnswerEditsWhatTheServerStoredMeanwhile)
{
    const QString name = QStringLiteral("Purge lente");
    const QString description = QStringLiteral("Revue a posteriori");
    THxActionsGridView& list = LoadActions();
    m_core.SetFaultOnce(1033, TFakeFault::CloseWithoutReply);
    std::vector<std::function<void(QDialog&)>> steps = AddSqlSteps(name);
    steps.push_back([&](QDialog& dialog) {
        auto& again = dynamic_cast<TfrmHxActionExecSQL&>(dialog);
        EXPECT_EQ(m_env.Boxes->Texts(), QStringList(NotSavedAfterLostAnswer(name)));
        EXPECT_EQ(again.GetNameEdit()->text(), name);
        // What the server finishes now, late.
        m_core.Handle(RequestSinceMark(1033).Text.toUtf8(), false, QString());
        QTest::keyClicks(again.GetDescriptionEdit(), description);
        again.OkButton()->click();
    });
    {
        TModalScript script(std::move(steps));
        list.AddItem();
        EXPECT_EQ(script.Answered(), 3);
        EXPECT_EQ(script.Extra(), 0);
    }
    EXPECT_EQ(m_env.Services->Errors, QStringList());
    EXPECT_EQ(m_env.Boxes->Texts(),
              QStringList({NotSavedAfterLostAnswer(name),
                           QStringLiteral("The server did not answer in time, but \"%1\" is saved: the list shows it.")
                               .arg(name)}));
    const TTypeCodes codes = CodesSinceMark();
    // The client's insert and the server's late handling of it; then the edit.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 1033), 2);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 1036), 1);
    const std::vector<qint64> stored = m_oracle.WithState([&](TFakeHxState& state) {
        return state.Select(QStringLiteral("actions"),
                            [&](const QJsonObject& a) { return a.value(QStringLiteral("Name")).toString() == name; });
    });
    ASSERT_EQ(stored.size(), 1u);
    const QString storedDescription = m_oracle.WithState([&](TFakeHxState& state) {
        return state.Find(QStringLiteral("actions"), stored[0])->value(QStringLiteral("Description")).toString();
    });
    EXPECT_EQ(storedDescription, description);
    EXPECT_EQ(list.GetSelectedId(), stored[0]);
}

} // namespace
