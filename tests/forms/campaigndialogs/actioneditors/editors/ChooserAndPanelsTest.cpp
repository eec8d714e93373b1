// The new-action chooser against the fake server, and the distribution and
// statement-date panels on the demo's metadata: what they list, what they
// keep of the stored choices, and their refusals in both languages.

#include "EditorsFixture.h"

#include "common/system/ScreenPixelsPerInch.h"
#include "forms/campaigndialogs/actioneditors/ChooseNewActionType.h"
#include "forms/campaigndialogs/actioneditors/DateArreteSourcePanel.h"
#include "forms/campaigndialogs/actioneditors/DiffusionPanel.h"
#include "forms/campaigndialogs/actioneditors/PanelMeasures.h"
#include "forms/compartments/HxClientTableComboBox.h"
#include "common/gui/PatchedListView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>

namespace {

using namespace editors;
using TIds = std::vector<qint64>;

// Checks the new-action chooser and the two configuration panels on their own, without the list or
// the launch editor around them. The chooser loads its models in Prepare, then a type and a model
// are chosen and OK is pressed. A panel is bound to an action with SetAction and writes into that
// action's configuration as its widgets change, so binding alone can already alter it.
// CheckAndStore then accepts the result or gives the refusal text. Language and screen resolution
// are shared settings, so they are set before a form or panel is created.
class ChooserTest : public EditorsTest {};

TEST_F(ChooserTest, TheModelsSuitTheCheckedTypeAndTheSelectionStaysWhenStillListed)
{
    TfrmHxChooseNewActionType form;
    MarkRequests();
    ASSERT_TRUE(form.Prepare(m_session.get()));
    EXPECT_EQ(CodesSinceMark(), (std::vector<qint32>{1028}));
    EXPECT_TRUE(form.TypeButtons().front()->isChecked());
    EXPECT_EQ(form.ListedModelIds(), (TIds{101, 102, 104}));
    // The lists show the filter at work: type 0 leaves out model 103, type 2 lists 103 alone and
    // type 5 lists all four.
    form.ChooseType(2);
    EXPECT_EQ(form.ListedModelIds(), (TIds{103}));
    form.ChooseType(5);
    EXPECT_EQ(form.ListedModelIds(), (TIds{101, 102, 103, 104}));
    ASSERT_TRUE(form.SelectModel(102));
    // 102 is listed under both type 5 and type 0, so the change of type keeps it selected and OK
    // returns it.
    form.ChooseType(0);
    EXPECT_EQ(form.ListedModelIds(), (TIds{101, 102, 104}));
    form.btnOKClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.ChosenType(), 0);
    EXPECT_EQ(form.ChosenModelId(), 102);
    // A spreadsheet model chosen for a report is lost on going back to a launch.
    TfrmHxChooseNewActionType again;
    ASSERT_TRUE(again.Prepare(m_session.get()));
    again.ChooseType(2);
    ASSERT_TRUE(again.SelectModel(103));
    again.ChooseType(6);
    EXPECT_EQ(again.ModelList()->GetSingleSelectedData(), nullptr);
}

TEST_F(ChooserTest, OkWithoutAModelIsRefusedInTheInterfaceLanguage)
{
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        // The language is set before the form exists, since the form's texts are taken from it;
        // clearing the boxes keeps the previous pass out of the comparison.
        Use(language);
        m_env.Boxes->Boxes.clear();
        TfrmHxChooseNewActionType form;
        ASSERT_TRUE(form.Prepare(m_session.get()));
        form.btnOKClick();
        EXPECT_NE(form.result(), QDialog::Accepted);
        EXPECT_EQ(m_env.Boxes->Texts(), QStringList{language == lgFrench ? QStringLiteral("Il faut sélectionner un modèle.")
                                                                         : QStringLiteral("You must select a model.")});
        EXPECT_EQ(form.windowTitle(), language == lgFrench ? QStringLiteral("Sélectionnez un type et un modèle")
                                                            : QStringLiteral("Select a type and a model"));
        EXPECT_EQ(form.TypeButtons()[2]->text(), language == lgFrench ? QStringLiteral("Restitution")
                                                                       : QStringLiteral("Reporting"));
    }
}

TEST_F(ChooserTest, AFailedOrUndecodableModelListCancels)
{
    const struct {
        const char* Name;
        QString Reply;
    } cases[] = {
        {"refused", QStringLiteral("ERR\t12")},
        {"not a list", QStringLiteral("OK\t<Models><Other/></Models>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Script(1028, c.Reply);
        m_env.Services->Errors.clear();
        m_env.Boxes->Boxes.clear();
        // Counts dialogs that try to open; zero refusals below means Execute gave up before
        // showing the chooser.
        TModalRefuser refuser;
        TChooseNewActionTypeDialog dialog;
        // 9 is a marker: after a cancelled Execute `type` must still hold it, so a caller's value
        // is not overwritten.
        std::uint8_t type = 9;
        qint64 modelId = 9;
        EXPECT_EQ(dialog.Execute(nullptr, m_session.get(), false, type, modelId), QDialog::Rejected);
        EXPECT_EQ(refuser.Refused(), 0);
        EXPECT_EQ(type, 9);
        // A failure may be reported through the error service or through a message box, so the
        // sizes are added: the user gets exactly one report in either case.
        EXPECT_EQ(m_env.Services->Errors.size() + m_env.Boxes->Boxes.size(), 1);
    }
}

TEST(ChooserLayout, TheTypeButtonsAreSpreadEvenlyDownTheirPanel)
{
    // The last top is pinned so that the bottom margin equals the first: 150 - 8 - 20 = 122. The
    // gap is (122 - 8) / 4 = 28.5, taken as 28, which gives 8, 36, 64, 92 and leaves 30 before the
    // last. In the next case the last top is 72 and the gap 64 / 3, taken as 21.
    EXPECT_EQ(SpreadTops(8, 20, 5, 150), (std::vector<int>{8, 36, 64, 92, 122})); // 28.5 to 28
    EXPECT_EQ(SpreadTops(8, 20, 4, 100), (std::vector<int>{8, 29, 50, 72}));
    EXPECT_EQ(SpreadTops(5, 20, 1, 100), (std::vector<int>{5}));
    // This suite has no fixture, so the languages are installed by hand. The inner block destroys
    // the form before they are taken away again.
    SetLanguages(std::make_shared<TLanguageManager>());
    {
        TfrmHxChooseNewActionType form;
        const auto& buttons = form.TypeButtons();
        const int first = buttons.front()->y();
        EXPECT_EQ(form.TypePanel()->height() - (buttons.back()->y() + buttons.back()->height()), first);
        const int gap = buttons[1]->y() - buttons[0]->y();
        // The last gap is left out because it takes up the rounding remainder, as the 30 against
        // 28 above.
        for (std::size_t i = 2; i + 1 < buttons.size(); ++i)
            EXPECT_EQ(buttons[i]->y() - buttons[i - 1]->y(), gap);
    }
    SetLanguages(nullptr);
}

// ---- the distribution panel

class DiffusionPanelTest : public EditorsTest {
protected:
    // A launch of model 101 whose kernel part is `xml`'s, read against the metadata.
    std::unique_ptr<THxActionLctCamp> Launch()
    {
        // This set of values is complete: CheckAndStore accepts it as it stands, and the refusal
        // test starts from it and spoils one or two of them.
        std::unique_ptr<THxActionLctCamp> action = NewLaunch(101);
        THxActionLctCampConfig& c = action->LctConfig();
        c.AddressBookTable = QStringLiteral("ENTITES");
        c.AxeEMail = QStringLiteral("EMAIL");
        c.AffectationRuleTable = QStringLiteral("ENTITES");
        c.AxeLinkAddrBook = QStringLiteral("CODE");
        c.DiffusionAxes = QStringList{QStringLiteral("REGION"), QStringLiteral("SECTEUR")};
        c.AuthEMailRedirecting = false;
        return action;
    }
    static QStringList Selected(const QListWidget* list)
    {
        QStringList s;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->isSelected())
                s << list->item(i)->text();
        return s;
    }
    static QStringList Entries(const QListWidget* list)
    {
        QStringList s;
        for (int i = 0; i < list->count(); ++i)
            s << list->item(i)->text();
        return s;
    }
    // A text that is not listed gives index -1 and clears the selection without a failure here;
    // the checks that follow have to reveal it.
    static void Pick(QComboBox* box, const QString& text) { box->setCurrentIndex(box->findText(text)); }
};

TEST_F(DiffusionPanelTest, ReopeningShowsAndKeepsEveryStoredChoice)
{
    std::unique_ptr<THxActionLctCamp> action = Launch();
    TDiffusionPanel panel;
    panel.SetAction(action.get());
    const THxActionLctCampConfig& c = action->LctConfig();
    EXPECT_EQ(panel.AddressBookPicker()->GetSelectedTableName(), QStringLiteral("ENTITES"));
    EXPECT_EQ(panel.EMailAxisList()->currentText(), QStringLiteral("EMAIL"));
    EXPECT_EQ(panel.AssignmentPicker()->GetSelectedTableName(), QStringLiteral("ENTITES"));
    EXPECT_EQ(panel.LinkingAxisList()->currentText(), QStringLiteral("CODE"));
    EXPECT_EQ(Selected(panel.DiffusionList()), (QStringList{QStringLiteral("REGION"), QStringLiteral("SECTEUR")}));
    EXPECT_FALSE(panel.ForwardingCheck()->isChecked());
    // The stored values are compared again after binding, because filling the combo boxes could
    // otherwise overwrite the action with an empty or first entry.
    EXPECT_EQ(c.AxeEMail, QStringLiteral("EMAIL"));
    EXPECT_EQ(c.AxeLinkAddrBook, QStringLiteral("CODE"));
    EXPECT_EQ(c.DiffusionAxes, (QStringList{QStringLiteral("REGION"), QStringLiteral("SECTEUR")}));
    QString message;
    EXPECT_TRUE(panel.CheckAndStore(message)) << message.toStdString();
    EXPECT_EQ(c.AxeEMail, QStringLiteral("EMAIL"));
    EXPECT_FALSE(c.AuthEMailRedirecting);
    // The launch's extra lists show; the kernel columns are the book's, then the rest.
    EXPECT_FALSE(panel.ValidationList()->isHidden());
    QStringList kernel;
    panel.GetKernelColumns(kernel);
    EXPECT_EQ(kernel, (QStringList{"CODE", "LIBELLE", "REGION", "SECTEUR", "EMAIL"}));
    // Binding the same action again changes nothing.
    panel.SetAction(action.get());
    EXPECT_EQ(c.AxeLinkAddrBook, QStringLiteral("CODE"));
}

TEST_F(DiffusionPanelTest, ChoosingTablesEmptiesOnlyWhatNoLongerFits)
{
    std::unique_ptr<THxActionLctCamp> action = Launch();
    const THxActionLctCampConfig& c = action->LctConfig();
    TDiffusionPanel panel;
    panel.SetAction(action.get());
    // The same address book again keeps the e-mail axis.
    panel.AddressBookPicker()->Combo()->setCurrentIndex(-1);
    // The selection was cleared first because Qt reports no index change when the current entry is
    // set again, and the choice would go unnoticed.
    Pick(panel.AddressBookPicker()->Combo(), QStringLiteral("ENTITES"));
    EXPECT_EQ(c.AddressBookTable, QStringLiteral("ENTITES"));
    // Another one empties it.
    Pick(panel.AddressBookPicker()->Combo(), QStringLiteral("BUDGET_FONCT"));
    EXPECT_EQ(c.AddressBookTable, QStringLiteral("BUDGET_FONCT"));
    EXPECT_TRUE(c.AxeEMail.isEmpty());
    EXPECT_EQ(panel.EMailAxisList()->currentIndex(), -1);
    // Address book and assignment sharing only "ENTITE": linked on it, diffusion emptied.
    Pick(panel.AssignmentPicker()->Combo(), QStringLiteral("BUDGET_INVEST"));
    EXPECT_EQ(c.AffectationRuleTable, QStringLiteral("BUDGET_INVEST"));
    EXPECT_EQ(panel.LinkingAxisList()->count(), 2); // ENTITE and DATE_ARRETE
    Pick(panel.AddressBookPicker()->Combo(), QStringLiteral("V_BUDGET_TOTAL"));
    Pick(panel.AssignmentPicker()->Combo(), QStringLiteral("BUDGET_FONCT"));
    // With one common column there is nothing to choose: ENTITE is linked without a click, whereas
    // the earlier pair offered two entries.
    EXPECT_EQ(c.AxeLinkAddrBook, QStringLiteral("ENTITE"));
    EXPECT_EQ(panel.LinkingAxisList()->currentText(), QStringLiteral("ENTITE"));
    EXPECT_TRUE(c.DiffusionAxes.isEmpty());
    EXPECT_EQ(Entries(panel.DiffusionList()), (QStringList{"ENTITE", "MONTANT_FONCT", "DATE_ARRETE"}));
    // Selecting an item reaches the configuration at once, without CheckAndStore.
    panel.DiffusionList()->item(1)->setSelected(true);
    EXPECT_EQ(c.DiffusionAxes, QStringList{QStringLiteral("MONTANT_FONCT")});
}

TEST_F(DiffusionPanelTest, ALinkingAxisDifferingInCaseIsNotFound)
{
    std::unique_ptr<THxActionLctCamp> action = Launch();
    action->LctConfig().AxeLinkAddrBook = QStringLiteral("code");
    TDiffusionPanel panel;
    panel.SetAction(action.get());
    // `code` does not match `CODE`, and binding also empties the stored value instead of keeping a
    // name that the list cannot show. The statement-date column, by contrast, is found whatever
    // its case.
    EXPECT_EQ(panel.LinkingAxisList()->currentIndex(), -1);
    EXPECT_TRUE(action->LctConfig().AxeLinkAddrBook.isEmpty());
}

TEST_F(DiffusionPanelTest, ADiffusionAxisLeavesBothAdditionalLists)
{
    std::unique_ptr<THxActionLctCamp> action = NewLaunch(104); // root axes ENTITE, REGION, SECTEUR
    THxActionLctCampConfig& c = action->LctConfig();
    c.AddressBookTable = c.AffectationRuleTable = QStringLiteral("ENTITES");
    c.AddValidationAxes = QStringList{QStringLiteral("region")};
    c.AddVisualizationAxes = QStringList{QStringLiteral("SECTEUR")};
    TDiffusionPanel panel;
    panel.SetAction(action.get());
    // REGION is a validation axis and SECTEUR a visualisation axis, so each is missing from the
    // other list. ENTITE is taken by neither and stands in both. The stored `region` is found as
    // REGION despite its case.
    EXPECT_EQ(Entries(panel.ValidationList()), (QStringList{"ENTITE", "REGION"}));
    EXPECT_EQ(Selected(panel.ValidationList()), QStringList{"REGION"});
    EXPECT_EQ(Entries(panel.VisualizationList()), (QStringList{"ENTITE", "SECTEUR"}));
    // REGION chosen as a diffusion axis.
    panel.DiffusionList()->item(2)->setSelected(true);
    EXPECT_EQ(c.DiffusionAxes, QStringList{"REGION"});
    // REGION had been selected for validation; becoming a diffusion axis removes it from the list
    // and from the configuration, while SECTEUR stays untouched.
    EXPECT_EQ(Entries(panel.ValidationList()), QStringList{"ENTITE"});
    EXPECT_TRUE(c.AddValidationAxes.isEmpty());
    EXPECT_EQ(c.AddVisualizationAxes, QStringList{"SECTEUR"});
    // A validation axis leaves the visualisation list.
    panel.ValidationList()->item(0)->setSelected(true);
    EXPECT_EQ(c.AddValidationAxes, QStringList{"ENTITE"});
    EXPECT_EQ(Entries(panel.VisualizationList()), QStringList{"SECTEUR"});
}

TEST_F(DiffusionPanelTest, TheFiveRefusalsComeInOrderInBothLanguages)
{
    const struct {
        // Applied to the configuration before binding. The first two cases also clear the
        // assignment table, so more than one refusal is due and the message shows which check
        // comes first.
        std::function<void(THxActionLctCampConfig&)> Break;
        const char* French;
        const char* English;
    } cases[] = {
        {[](THxActionLctCampConfig& c) { c.AddressBookTable = QStringLiteral("GONE"); c.AffectationRuleTable.clear(); },
         "Il faut sélectionner un carnet d'adresses.", "You must select an address book."},
        {[](THxActionLctCampConfig& c) { c.AxeEMail.clear(); c.AffectationRuleTable.clear(); },
         "Il faut sélectionner un axe email.", "You must select an email axis."},
        {[](THxActionLctCampConfig& c) { c.AffectationRuleTable.clear(); },
         "Il faut sélectionner une relation d'affectation.", "You must select an assignment relationship."},
        {[](THxActionLctCampConfig& c) { c.AxeLinkAddrBook = QStringLiteral("NONE"); },
         "Il faut sélectionner un axe de liaison entre la relation d'affectation\net le carnet d'adresses.",
         "You must select a common axis between address book\nand assignment relationship"},
        {[](THxActionLctCampConfig& c) { c.DiffusionAxes.clear(); },
         "Il faut sélectionner au moins un axe de diffusion.", "You must select at least one diffusion axis."},
    };
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        Use(language);
        for (const auto& c : cases) {
            std::unique_ptr<THxActionLctCamp> action = Launch();
            c.Break(action->LctConfig());
            TDiffusionPanel panel;
            panel.SetAction(action.get());
            QString message;
            EXPECT_FALSE(panel.CheckAndStore(message));
            EXPECT_EQ(message, QString::fromUtf8(language == lgFrench ? c.French : c.English));
        }
    }
}

TEST_F(DiffusionPanelTest, TheColumnsSitWhereTheyShouldAtTwoResolutions)
{
    for (const int dpi : {96, 144}) {
        SCOPED_TRACE(dpi);
        // The panel's sizes come from measures that InitPanelMeasures derives from the resolution,
        // so both calls must come before the panel is built.
        TScreenMetrics::SetPixelsPerInch(dpi);
        InitPanelMeasures();
        // Each length is scaled separately and the results are added; scaling the sum instead
        // could differ by a pixel through rounding.
        const auto s = [](int v) { return ScaleToScreenPPI(v); };
        TDiffusionPanel panel;
        // Its design width, widened to hold the right column's controls.
        EXPECT_EQ(panel.width(), std::max(s(627), s(470) + s(179) + s(6)));
        EXPECT_EQ(CutTexts(panel), "");
        EXPECT_EQ(panel.AddressBookPicker()->geometry().topLeft(), QPoint(s(148), s(8)));
        EXPECT_EQ(panel.AddressBookPicker()->width(), s(179));
        EXPECT_EQ(panel.EMailAxisList()->x(), s(470));
        EXPECT_EQ(panel.DiffusionList()->height(), s(150));
        EXPECT_EQ(panel.VisualizationList()->y(), panel.ValidationList()->y() + s(70) + s(10));
        EXPECT_EQ(panel.height(), panel.ForwardingCheck()->y() + s(30));
        EXPECT_EQ(RichTextLabels(panel), QStringList());
    }
    // Resolution and measures outlive the test, so 96 is put back for the tests that run after it.
    TScreenMetrics::SetPixelsPerInch(96);
    InitPanelMeasures();
}

// ---- the statement-date source panel

TEST_F(DiffusionPanelTest, TheDateSourceIsRemovedByTheEmptyEntryAndWhenItsTableIsGone)
{
    const struct {
        const char* Name;
        QString Table;
        std::function<void(TDateArreteSourcePanel&)> Act;
        bool Cleared;
    } cases[] = {
        {"kept", QStringLiteral("BUDGET_FONCT"), [](TDateArreteSourcePanel&) {}, false},
        {"empty entry", QStringLiteral("BUDGET_FONCT"),
         [](TDateArreteSourcePanel& p) { p.TablePicker()->Combo()->setCurrentIndex(0); }, true},
        {"lost table", QStringLiteral("OLD_TABLE"), [](TDateArreteSourcePanel&) {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<THxActionLctCamp> action = NewLaunch(101);
        action->LctConfig().DateArreteSource.Table = c.Table;
        action->LctConfig().DateArreteSource.Column = QStringLiteral("date_arrete"); // case ignored
        TDateArreteSourcePanel panel;
        panel.SetAction(action.get());
        EXPECT_EQ(panel.TablePicker()->GetSelectedTableName(), c.Table == QStringLiteral("OLD_TABLE") ? QString() : c.Table);
        c.Act(panel);
        QString message;
        // All three cases are accepted without a message, since a launch may have no date source
        // at all.
        EXPECT_TRUE(panel.CheckAndStore(message));
        EXPECT_TRUE(message.isEmpty());
        // A source whose table is gone is emptied without the user touching the panel; a kept one
        // has its column rewritten from `date_arrete` to the listed `DATE_ARRETE`.
        EXPECT_EQ(action->LctConfig().DateArreteSource.IsEmpty(), c.Cleared);
        if (!c.Cleared)
            EXPECT_EQ(action->LctConfig().DateArreteSource.Column, QStringLiteral("DATE_ARRETE"));
    }
}

TEST_F(DiffusionPanelTest, ATableWithoutColumnIsRefusedInBothLanguages)
{
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        Use(language);
        std::unique_ptr<THxActionLctCamp> action = NewLaunch(101);
        TDateArreteSourcePanel panel;
        panel.SetAction(action.get());
        panel.TablePicker()->Combo()->setCurrentIndex(panel.TablePicker()->Combo()->findText(QStringLiteral("BUDGET_INVEST")));
        EXPECT_EQ(panel.ColumnList()->count(), 4);
        // Choosing a table does not preselect one of its four columns. A table without a column is
        // a half-filled source and is refused, unlike an empty one.
        EXPECT_EQ(panel.ColumnList()->currentIndex(), -1);
        QString message;
        EXPECT_FALSE(panel.CheckAndStore(message));
        EXPECT_EQ(message, language == lgFrench ? QStringLiteral("Il faut sélectionner une colonne de date d'arrêté.")
                                                : QStringLiteral("You must select a column for statement date."));
        // Traced through the checks below: the table picker gets x 10 and width 100, the column
        // list x 300 and width 120, so the panel ends at 300 + 120 plus the margin.
        panel.SetPositions(10, 100, 120, 300, 220);
        // y and height are compared with the picker's own values, so this checks the horizontal
        // placement.
        EXPECT_EQ(panel.TablePicker()->geometry(), QRect(10, panel.TablePicker()->y(), 100, panel.TablePicker()->height()));
        EXPECT_EQ(panel.ColumnList()->x(), 300);
        EXPECT_EQ(panel.width(), 300 + 120 + PanelMeasures().Margin);
    }
}

} // namespace
