// The integration and spreadsheet-report editors on the demo's actions:
// their refusals in order and in both languages (the compartment tables'
// with their prefix), the attachment root path on the server, the system
// columns, the table list with its adding row, sheet names and sortings,
// the PDF capability and the tables the client database lost.

#include "EditorsFixture.h"

#include "../../../support/KeyPresses.h"

#include "forms/campaigndialogs/actioneditors/CompartmentTree.h"
#include "forms/campaigndialogs/actioneditors/DiffusionPanel.h"
#include "forms/campaigndialogs/actioneditors/HxActionIntegration.h"
#include "forms/campaigndialogs/actioneditors/HxActionXLOmbSimple.h"
#include "forms/compartments/HxClientTableComboBox.h"
#include "forms/compartments/HxSelectAxesFromTable.h"
#include "forms/compartments/HxSortingInfos.h"
#include "forms/compartments/HxViewTableDataForm.h"
#include "hxclient/actions/HxActionIntCamp.h"
#include "hxclient/actions/HxActionXLOmbSimple.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

using namespace editors;

// Drives the integration and spreadsheet-report editors through their widgets and checks what the
// screen shows, which box a refused OK displays, and what reached the action. Each scenario reads
// an action from the demo server with Stored, or changes it first, then has an editor prepared on
// that same object, so whatever OK writes can be read straight from the action afterwards. The
// action is declared before its editor and so outlives it. OkRefusal empties the shared box record
// before it presses OK, so its answer concerns that press alone. The loops over both languages
// take a fresh action and editor on each pass, since a pass leaves its changes in them.
class IntegrationAndReportEditorsTest : public EditorsTest {
protected:
    // Runs the view command on the fixture's session and fills a new action from its answer. The
    // check is an EXPECT because an ASSERT cannot be used in a function that returns a value:
    // after a failure the caller still gets an action, but not a filled one. An id other than 302
    // gets the report's name, so a third stored action would need its own case here.
    template <typename Action>
    std::unique_ptr<Action> Stored(qint64 id)
    {
        auto action = std::make_unique<Action>(id);
        THxCommandViewAction view(id);
        view.Execute(m_session.get(), false);
        EXPECT_TRUE(view.Succeeded() && view.GetAction(*action));
        // The name comes with the actions list's rows, not with the view.
        action->Name = id == 302 ? QStringLiteral("Intégration budget") : QStringLiteral("Synthèse par entité");
        return action;
    }
    // Prepare answering Accepted only means that the editor could be set up: the dialog is neither
    // shown nor run, and its result() is still not Accepted. A test that looks at isVisible() or
    // sends real clicks must call show() itself.
    template <typename Editor>
    std::unique_ptr<Editor> Open(THxAction* action, bool isNew = false)
    {
        auto editor = std::make_unique<Editor>(nullptr, *m_dialogs);
        EXPECT_EQ(editor->Prepare(m_session.get(), action, isNew, nullptr), QDialog::Accepted);
        return editor;
    }
    // OK, then the one box it showed (none: empty).
    QString OkRefusal(THxActionForm& editor, void (THxActionForm::*)() = nullptr)
    {
        // The record collects the boxes of the whole test. Without this, value(0) would return the
        // first refusal again on every later call.
        m_env.Boxes->Boxes.clear();
        // The OK handler is called on the concrete class. A third editor type would need its own
        // branch: with no cast matching, nothing is pressed and the empty string returned would
        // read as an acceptance.
        if (auto* integration = dynamic_cast<TfrmHxActionIntegration*>(&editor))
            integration->btnOKClick();
        else if (auto* report = dynamic_cast<TfrmHxActionXLOmbSimple*>(&editor))
            report->btnOKClick();
        // An OK stops at its first refusal, so two boxes are a failure. With no box at all,
        // value(0) gives an empty string instead of reading past the list.
        EXPECT_LE(m_env.Boxes->Texts().size(), 1);
        return m_env.Boxes->Texts().value(0);
    }
    // Gives the table of the first couple in a box, as a pointer the tree's data keeps owning. The
    // tests use boxes 1 and 2. The box must have a couple, since front() is taken without a check.
    static THxCompartmentTable* TreeTable(TfrmHxActionIntegration& editor, int box)
    {
        return editor.Tree()->Boxes().at(box)->Couples().front()->Table;
    }
};

// Checks the path rule first on its own, through the static function, then through OK, where a
// refused root must not be stored.
TEST_F(IntegrationAndReportEditorsTest, TheAttachmentRootMustNameItsDriveOrItsShare)
{
    struct Case {
        QString path;
        bool accepted;
    };
    // Both kinds of slash count. "C:dossier" and "C:" are refused because Windows takes them from
    // the current folder of drive C, and "\pj" because it names no drive. Three leading
    // backslashes leave the server name empty, and a drive must be a plain Latin letter, which
    // rules out "1:" and "é:".
    const Case cases[] = {
        {QStringLiteral("C:\\pj"), true},
        {QStringLiteral("c:/pj"), true},
        {QStringLiteral("\\\\serveur\\partage\\pj"), true},
        {QStringLiteral("//serveur/partage"), true},
        {QStringLiteral("C:dossier"), false},
        {QStringLiteral("C:"), false},
        {QStringLiteral("dossier\\pj"), false},
        {QStringLiteral("\\pj"), false},
        {QStringLiteral("\\\\\\pj"), false},
        {QStringLiteral("1:\\pj"), false},
        {QStringLiteral("é:\\pj"), false},
    };
    // The path goes into the failure message, since all the rows fail on the same line.
    for (const Case& c : cases)
        EXPECT_EQ(TfrmHxActionIntegration::IsServerRootPath(c.path), c.accepted) << c.path.toStdString();

    for (const unsigned char language : {lgFrench, lgEnglish}) {
        Use(language);
        auto action = Stored<THxActionIntCamp>(302);
        auto editor = Open<TfrmHxActionIntegration>(action.get());
        // An empty root leaves the three boxes disabled and the preview empty.
        EXPECT_FALSE(editor->PurgePath()->isEnabled() || editor->AddDateArrete()->isEnabled() ||
                     editor->AddActionName()->isEnabled());
        EXPECT_EQ(editor->GeneratedPath()->text(), QString());
        // The same relative path as in the table above, now typed by the user: the refusal has to
        // come from OK.
        editor->RootPath()->setText(QStringLiteral("C:dossier"));
        EXPECT_EQ(OkRefusal(*editor), language == lgFrench
                                          ? QStringLiteral("Le répertoire des pièces jointes ne peut pas être relatif.")
                                          : QStringLiteral("The attachment directory can not be a relative path."));
        // The refused root was not written: the action still has the empty one it was read with.
        EXPECT_EQ(action->IntConfig().PjParams.RootPath, QString());
        // The same editor is corrected and accepted, so a refusal leaves it usable.
        editor->RootPath()->setText(QStringLiteral("\\\\serveur\\partage"));
        EXPECT_EQ(OkRefusal(*editor), QString());
        EXPECT_EQ(action->IntConfig().PjParams.RootPath, QStringLiteral("\\\\serveur\\partage"));
    }
}

TEST_F(IntegrationAndReportEditorsTest, ThePathPreviewPutsTheActionFolderBeforeTheStatementDate)
{
    Use(lgFrench);
    auto action = Stored<THxActionIntCamp>(302);
    auto editor = Open<TfrmHxActionIntegration>(action.get());
    // The root comes first because the three boxes are disabled while it is empty, and click() on
    // a disabled box does nothing.
    editor->RootPath()->setText(QStringLiteral("D:\\pj"));
    EXPECT_TRUE(editor->AddDateArrete()->isEnabled());
    // The date is clicked before the action name, yet the preview puts the name first: the order
    // of the folders does not follow the order of the clicks. The purge box is ticked too and adds
    // nothing to the path.
    editor->AddDateArrete()->click();
    editor->AddActionName()->click();
    editor->PurgePath()->click();
    EXPECT_EQ(editor->GeneratedPath()->text(), QStringLiteral("D:\\pj\\Intégration budget\\[[Date d'arrêté]]"));
    // The preview follows the name while it is typed, without an OK. The tags are there to be
    // shown as they are.
    editor->GetNameEdit()->setText(QStringLiteral("<b>Autre</b>"));
    EXPECT_EQ(editor->GeneratedPath()->text(), QStringLiteral("D:\\pj\\<b>Autre</b>\\[[Date d'arrêté]]"));
    // text() returns the same string whatever the format, so the comparison above cannot tell
    // whether the tags would be rendered. Only the plain format guarantees that they are not.
    EXPECT_EQ(editor->GeneratedPath()->textFormat(), Qt::PlainText);
    // The editor stays open during the switch. Only the date's placeholder is translated; the root
    // and the action's name are the user's own text.
    Use(lgEnglish);
    EXPECT_EQ(editor->GeneratedPath()->text(), QStringLiteral("D:\\pj\\<b>Autre</b>\\[[Statement date]]"));
    // Emptying the root unchecks and disables the three boxes.
    editor->RootPath()->clear();
    for (QCheckBox* box : {editor->PurgePath(), editor->AddDateArrete(), editor->AddActionName()})
        EXPECT_FALSE(box->isEnabled() || box->isChecked());
}

// The list's own methods take a column's number, while topLevelItem takes a row. The two agree for
// column 3, but column 5 stands on row 4, which is why both numbers appear below for the same
// column.
TEST_F(IntegrationAndReportEditorsTest, SystemColumnsLoseTheirNameUncheckedAndAskForOneChecked)
{
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        Use(language);
        const bool fr = language == lgFrench;
        auto action = Stored<THxActionIntCamp>(302);
        auto editor = Open<TfrmHxActionIntegration>(action.get());
        TOmbrelColumnsListView* columns = editor->Columns();
        // An ASSERT, because the lines below read rows by their index.
        ASSERT_EQ(columns->topLevelItemCount(), 15);
        EXPECT_TRUE(columns->IsChecked(3));
        EXPECT_EQ(columns->TargetCellText(3), QStringLiteral("DATE_RECEPTION"));
        EXPECT_EQ(columns->topLevelItem(3)->text(1), fr ? QStringLiteral("Statut de validation") : QStringLiteral("Validation status"));
        // Unchecking empties the target name at once, and an unchecked column refuses to be
        // edited.
        columns->SetChecked(3, false);
        EXPECT_EQ(columns->TargetCellText(3), QString());
        EXPECT_FALSE(columns->BeginEdit(3));
        // Checked again without a name, the column only shows a prompt in its cell. The prompt is
        // not a name: OK still finds the column empty and refuses.
        columns->SetChecked(5, true);
        EXPECT_EQ(columns->topLevelItem(4)->text(2), fr ? QStringLiteral("<Entrer une valeur>") : QStringLiteral("<Enter a value>"));
        EXPECT_EQ(OkRefusal(*editor), fr ? QStringLiteral("Un nom de colonne cible est vide.")
                                         : QStringLiteral("One of the target column's name is empty."));
        // Unchecked before the refusal: already without its name.
        EXPECT_EQ(action->IntConfig().ExportParams.GetSysColumnName(3), QString());
        // BeginEdit must succeed before InplaceEdit() is used, so a refusal ends the test here.
        ASSERT_TRUE(columns->BeginEdit(5));
        EXPECT_EQ(columns->InplaceEdit()->maxLength(), 256);
        columns->InplaceEdit()->setText(QStringLiteral("<i>COMMENTAIRE</i>"));
        // Ends the edit as the user would by leaving the cell: the line edit hides and its text
        // becomes the target name, tags included.
        columns->ValidateEdit();
        EXPECT_TRUE(columns->InplaceEdit()->isHidden());
        EXPECT_EQ(columns->topLevelItem(4)->text(2), QStringLiteral("<i>COMMENTAIRE</i>"));
        EXPECT_EQ(OkRefusal(*editor), QString());
        EXPECT_EQ(action->IntConfig().ExportParams.GetSysColumnName(5), QStringLiteral("<i>COMMENTAIRE</i>"));
        // Column 8 was never touched, and storing the others leaves its name as it was read.
        EXPECT_EQ(action->IntConfig().ExportParams.GetSysColumnName(8), QStringLiteral("DATE_ARRETE"));
    }
}

// Enter in a list's in-place editor ends the edit of that cell only: the
// name is kept and the editor dialog stays open, its OK not pressed.
TEST_F(IntegrationAndReportEditorsTest, EnterInACellEditorEndsTheCellNotTheDialog)
{
    auto integrationAction = Stored<THxActionIntCamp>(302);
    auto integration = Open<TfrmHxActionIntegration>(integrationAction.get());
    // Shown because isVisible() is false for a dialog that never was, and the check after Enter
    // would then say nothing about the key.
    integration->show();
    TOmbrelColumnsListView* columns = integration->Columns();
    columns->SetChecked(5, true);
    ASSERT_TRUE(columns->BeginEdit(5));
    columns->InplaceEdit()->setText(QStringLiteral("COMMENTAIRE"));
    // A line edit lets Enter go up to its dialog, where Qt presses the default button. The list
    // has to keep the key for itself, or the whole dialog would be accepted with the cell.
    PressEnter(columns->InplaceEdit());
    EXPECT_TRUE(columns->InplaceEdit()->isHidden());
    EXPECT_EQ(columns->topLevelItem(4)->text(2), QStringLiteral("COMMENTAIRE"));
    EXPECT_TRUE(integration->isVisible());
    // Together with the visibility this shows that OK did not run: an accepted dialog would be
    // hidden and would carry this result.
    EXPECT_NE(integration->result(), QDialog::Accepted);

    auto reportAction = Stored<THxActionXLOmbSimple>(303);
    auto report = Open<TfrmHxActionXLOmbSimple>(reportAction.get());
    report->show();
    // A click on the sheet cell is what opens its in-place editor, so the pointer is checked
    // before it is used.
    report->Tables()->ClickCell(0, TDataListView::dcSheet);
    ASSERT_NE(report->Tables()->InplaceEdit(), nullptr);
    report->Tables()->InplaceEdit()->setText(QStringLiteral("Synthèse"));
    PressEnter(report->Tables()->InplaceEdit());
    // The name is already in the row's table, before any OK on the dialog.
    EXPECT_EQ(report->Rows()[0]->Table->SheetName, QStringLiteral("Synthèse"));
    EXPECT_TRUE(report->isVisible());
    EXPECT_NE(report->result(), QDialog::Accepted);
    // Neither dialog complained, so neither Enter led to an OK that was refused.
    EXPECT_EQ(m_env.Boxes->Texts(), QStringList());
}

// One editor per language goes through the whole chain. Each step cures the refusal before it and
// brings up the next, which fixes the order: the answers' selection first, then each table's
// import method, and last the intermediate tables compared with one another.
TEST_F(IntegrationAndReportEditorsTest, TheAnswersSelectionAndTheCompartmentTablesAreCheckedInOrder)
{
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        Use(language);
        const bool fr = language == lgFrench;
        auto action = Stored<THxActionIntCamp>(302);
        auto editor = Open<TfrmHxActionIntegration>(action.get());
        EXPECT_EQ(editor->SelectResponse()->currentIndex(), 1);
        EXPECT_EQ(editor->ValidationStatus()->currentIndex(), 1);
        // Custom axes can be typed only for the third choice, index 2. The stored action opens on
        // index 1.
        EXPECT_FALSE(editor->CustomAxes()->isEnabled());
        editor->SelectResponse()->setCurrentIndex(2);
        EXPECT_TRUE(editor->CustomAxes()->isEnabled() && editor->CustomAxesLabel()->isEnabled());
        const QString needAxes = fr ? QStringLiteral("Il faut sélectionner des axes personnalisés.")
                                    : QStringLiteral("You must select customized axes.");
        EXPECT_EQ(OkRefusal(*editor), needAxes);
        // The blanks around the names are trimmed, and the empty piece after the last semicolon is
        // dropped: " CODE ; REGION;" gives exactly CODE and REGION.
        editor->CustomAxes()->setText(QStringLiteral(" CODE ; REGION;"));
        EXPECT_EQ(OkRefusal(*editor), QString());
        EXPECT_EQ(action->IntConfig().ExportParams.Axes, (QStringList{QStringLiteral("CODE"), QStringLiteral("REGION")}));
        // The combo's index is not the stored Mode: index 2 gives Mode 0 with UseValidationAxes
        // off, while index 0 gives Mode 1 further down.
        EXPECT_EQ(action->IntConfig().ExportParams.Mode, 0);
        EXPECT_FALSE(action->IntConfig().ExportParams.UseValidationAxes);

        // "All answers" against a table that takes the last answer.
        editor->SelectResponse()->setCurrentIndex(0);
        // The compartment's refusals start with the box, the table and the label of its import
        // method. The arguments go in one call of arg(), so a percent sign in a compartment's name
        // cannot be taken for a later marker.
        const QString prefix =
            QString(fr ? QStringLiteral("Compartiment \"%1\" table \"%2\" méthode \"%3\":")
                       : QStringLiteral("Compartment \"%1 table \"%2\" method \"%3\":"))
                .arg(editor->Tree()->Boxes()[1]->Compartment()->GetDisplayName(false), QStringLiteral("BUDGET_FONCT"),
                     TreeTable(*editor, 1)->ImportMethod->GetLabel());
        EXPECT_EQ(OkRefusal(*editor),
                  prefix + u'\n' +
                      (fr ? QStringLiteral("La sélection par dernière réponse est incompatible avec \"Toutes les réponses\".")
                          : QStringLiteral("\"Last answer axes\" is not compatible with \"All answers\" option.")));
        // The stores made before the refusal stay in the action.
        EXPECT_EQ(action->IntConfig().ExportParams.Mode, 1);

        // A pivot on chosen axes without axes, then key fields without key or updated axes.
        editor->SelectResponse()->setCurrentIndex(1);
        // Without the last answer's axes the pivot needs axes of its own. With none left, the
        // sentence is the one used for the custom axes, but behind the table's prefix.
        TreeTable(*editor, 1)->Pivot.UseLastResponseAxes = false;
        TreeTable(*editor, 1)->Pivot.Axes.clear();
        EXPECT_EQ(OkRefusal(*editor), prefix + u'\n' + needAxes);
        // Both lists are emptied, and the refusal speaks of the key axes: they are checked before
        // the axes to be modified.
        TreeTable(*editor, 1)->SetImportMethodType(hximKeyFields);
        TreeTable(*editor, 1)->KeyFields.KeyAxes.clear();
        TreeTable(*editor, 1)->KeyFields.UpdateAxes.clear();
        // Built again because the method's label has changed with the import method; the first
        // prefix would still name the pivot.
        const QString keyPrefix =
            QString(fr ? QStringLiteral("Compartiment \"%1\" table \"%2\" méthode \"%3\":")
                       : QStringLiteral("Compartment \"%1 table \"%2\" method \"%3\":"))
                .arg(editor->Tree()->Boxes()[1]->Compartment()->GetDisplayName(false), QStringLiteral("BUDGET_FONCT"),
                     TreeTable(*editor, 1)->ImportMethod->GetLabel());
        EXPECT_EQ(OkRefusal(*editor), keyPrefix + u'\n' +
                                          (fr ? QStringLiteral("Il faut sélectionner des axes clés.")
                                              : QStringLiteral("You must select key axes.")));
        TreeTable(*editor, 1)->KeyFields.KeyAxes = QStringList{QStringLiteral("CODE")};
        EXPECT_EQ(OkRefusal(*editor), keyPrefix + u'\n' +
                                          (fr ? QStringLiteral("Il faut sélectionner des axes à modifier.")
                                              : QStringLiteral("You must select axes to be modified.")));
        // With this the table passes its own checks, and OK gets as far as comparing the tables
        // with one another.
        TreeTable(*editor, 1)->KeyFields.UpdateAxes = QStringList{QStringLiteral("MONTANT_FONCT")};
        // Two tables sharing an intermediate table, told without prefix.
        TreeTable(*editor, 1)->IntermediateTableName = QStringLiteral("TMP_BUDGET");
        TreeTable(*editor, 2)->IntermediateTableName = QStringLiteral("TMP_BUDGET");
        EXPECT_EQ(OkRefusal(*editor), fr ? QStringLiteral("La table intermédiaire TMP_BUDGET ne peut être utilisée qu'une seule fois.")
                                         : QStringLiteral("The intermediate table TMP_BUDGET can be used only once."));
        // A name of its own for the second table is enough. Nothing else is left to refuse, so the
        // corrections made above all hold together.
        TreeTable(*editor, 2)->IntermediateTableName = QStringLiteral("TMP_INVEST");
        EXPECT_EQ(OkRefusal(*editor), QString());
        EXPECT_EQ(editor->result(), QDialog::Accepted);
    }
}

TEST_F(IntegrationAndReportEditorsTest, EscapeLeavesTheOrderingBeforeTheEditorAndReadOnlyDisablesTheColumns)
{
    auto action = Stored<THxActionIntCamp>(302);
    auto editor = Open<TfrmHxActionIntegration>(action.get());
    editor->show();
    // Ordering is a mode of the tree inside the dialog. Escape has to leave that mode first, or a
    // user cancelling a reordering would lose the whole editor.
    editor->Tree()->SetOrderingMode(true);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(editor.get(), &escape);
    EXPECT_FALSE(editor->Tree()->OrderingMode());
    EXPECT_TRUE(editor->isVisible());
    // A second event object, so that the accepted state left by the first delivery does not carry
    // over.
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(editor.get(), &again);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->result(), QDialog::Rejected);

    // Another user's session. The editor takes its rights from the session it is prepared on: the
    // action is the one read through the fixture's own session, and still nothing in it can be
    // changed here.
    std::unique_ptr<THxSession> reader = Logon(QStringLiteral("gestion"), QStringLiteral("Gestion#2026"));
    // Built by hand because Open always prepares on the fixture's session.
    auto readOnly = std::make_unique<TfrmHxActionIntegration>(nullptr, *m_dialogs);
    ASSERT_EQ(readOnly->Prepare(reader.get(), action.get(), false, nullptr), QDialog::Accepted);
    EXPECT_FALSE(readOnly->Columns()->isEnabled());
    // The root is read-only where the combos and the list are disabled, so its text can still be
    // selected and copied.
    EXPECT_TRUE(readOnly->RootPath()->isReadOnly());
    EXPECT_FALSE(readOnly->SelectResponse()->isEnabled() || readOnly->ValidationStatus()->isEnabled());
    EXPECT_FALSE(readOnly->CustomAxesButton()->isEnabled());
    // The test chooses no language and relies on English being the current one.
    EXPECT_EQ(readOnly->OkButton()->text(), QStringLiteral("Close"));
}

// ---- spreadsheet report

TEST_F(IntegrationAndReportEditorsTest, TheTableListAddsRowsKeepsSheetNamesShortAndClearsAChangedTablesSorting)
{
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        Use(language);
        const bool fr = language == lgFrench;
        auto action = Stored<THxActionXLOmbSimple>(303);
        auto editor = Open<TfrmHxActionXLOmbSimple>(action.get());
        TDataListView* list = editor->Tables();
        // The action holds one table. The second row is the adding row, which has no table yet and
        // is always kept at the end.
        ASSERT_EQ(editor->Rows().size(), 2u);
        EXPECT_EQ(list->CellText(0, TDataListView::dcTable), QStringLiteral("V_BUDGET_TOTAL"));
        EXPECT_EQ(list->CellText(0, TDataListView::dcSheet), QStringLiteral("Total"));
        EXPECT_EQ(list->CellText(1, TDataListView::dcTable), QString());

        // The adding row gets a table and a successor.
        list->ClickCell(1, TDataListView::dcTable);
        // The picker appears with the click on a table cell, so it is checked before its combo is
        // taken.
        ASSERT_NE(list->InplacePicker(), nullptr);
        // The pointer is used again below after a click on row 0, which relies on the list moving
        // one picker between its rows instead of creating another.
        QComboBox* picker = list->InplacePicker()->Combo();
        picker->setCurrentIndex(picker->findText(QStringLiteral("BUDGET_FONCT")));
        // The adding row has become a normal row, and a new empty one stands behind it:
        // V_BUDGET_TOTAL, BUDGET_FONCT and the adding row.
        ASSERT_EQ(editor->Rows().size(), 3u);
        EXPECT_EQ(list->topLevelItemCount(), 3);
        // Only a prompt that names the default. The row's table has no sheet name of its own until
        // one is validated.
        EXPECT_EQ(list->CellText(1, TDataListView::dcSheet),
                  fr ? QStringLiteral("<Entrer une valeur, défaut: BUDGET_FONCT>")
                     : QStringLiteral("<Enter a value, default: BUDGET_FONCT>"));

        // 31 characters pass, 32 are refused and the edit stays.
        list->ClickCell(1, TDataListView::dcSheet);
        list->InplaceEdit()->setText(QString(32, u'x'));
        // On the second pass the record still holds the French refusal of the first, and the
        // comparison with a single text would fail.
        m_env.Boxes->Boxes.clear();
        EXPECT_FALSE(list->ValidateSheetName());
        EXPECT_EQ(m_env.Boxes->Texts(), QStringList{fr ? QStringLiteral("Un nom de feuille Excel ne peut pas dépasser 31 caractères.")
                                                       : QStringLiteral("An Excel spreadsheet name cannot exceed 31 characters.")});
        // The refused edit is still open, so the same line edit takes the shorter name.
        list->InplaceEdit()->setText(QString(31, u'y'));
        EXPECT_TRUE(list->ValidateSheetName());
        EXPECT_EQ(editor->Rows()[1]->Table->SheetName, QString(31, u'y'));

        // A sorted row whose table changes loses its sorting; the same table keeps it.
        auto sort = std::make_unique<THxSortingInfo>();
        // The sorting is put straight into the row's table, without its dialog. ENTITE is a column
        // of the present table, and another table need not have it, hence the clearing on a
        // change.
        sort->Column = QStringLiteral("ENTITE");
        editor->Rows()[0]->Table->Sorting.Add(std::move(sort));
        list->ClickCell(0, TDataListView::dcTable);
        picker->setCurrentIndex(picker->findText(QStringLiteral("V_BUDGET_TOTAL")));
        EXPECT_EQ(editor->Rows()[0]->Table->Sorting.Count(), 1);
        picker->setCurrentIndex(picker->findText(QStringLiteral("BUDGET_INVEST")));
        EXPECT_EQ(editor->Rows()[0]->Table->Sorting.Count(), 0);
        // Changing the table of an existing row adds no successor; only the adding row does that.
        EXPECT_EQ(editor->Rows().size(), 3u);

        // Removing: never the adding row.
        list->setCurrentItem(list->topLevelItem(2));
        // Row 2 is the last one and so the adding row. Deleting it would leave no way to add a
        // table.
        EXPECT_FALSE(editor->CanDeleteTable());
        list->setCurrentItem(list->topLevelItem(0));
        EXPECT_TRUE(editor->CanDeleteTable());
        EXPECT_EQ(editor->DeleteTableAction()->text(), fr ? QStringLiteral("Supprimer la table/vue") : QStringLiteral("Remove table/view"));
        // Deletes the current row, row 0, which by now holds BUDGET_INVEST. BUDGET_FONCT moves up,
        // with the adding row behind it.
        editor->acDelTableExecute();
        ASSERT_EQ(editor->Rows().size(), 2u);
        editor->btnOKClick();
        EXPECT_EQ(editor->result(), QDialog::Accepted) << m_env.Boxes->Texts().join(u'|').toStdString();
        // The adding row is not stored: two rows on the screen give one table in the action.
        ASSERT_EQ(action->ReportConfig().Tables.Count(), 1);
        EXPECT_EQ(action->ReportConfig().Tables.GetItem(0)->Name, QStringLiteral("BUDGET_FONCT"));
    }
}

// One editor per language is spoiled step by step, and some faults are left in place on purpose,
// so that the sentence shown also tells which check comes first.
TEST_F(IntegrationAndReportEditorsTest, TheReportsRefusalsComeInOrderInBothLanguages)
{
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        Use(language);
        const bool fr = language == lgFrench;
        auto action = Stored<THxActionXLOmbSimple>(303);
        auto editor = Open<TfrmHxActionXLOmbSimple>(action.get());
        EXPECT_EQ(editor->FileNameEdit()->text(), QStringLiteral("Synthese_[[CODE]].xlsx"));
        // A placeholder naming the diffusion axis in another letter case.
        editor->FileNameEdit()->setText(QStringLiteral("Synthese_[[code]].xlsx"));
        EXPECT_EQ(OkRefusal(*editor), fr ? QStringLiteral("Les axes de découpe doivent être un sous-ensemble des axes de diffusion (attention à la casse !).")
                                         : QStringLiteral("Splitting axes must be a subset of diffusion axis (case sensitive)."));
        // The placeholder is opened and never closed, which is a fault of syntax and not of axes.
        editor->FileNameEdit()->setText(QStringLiteral("Synthese_[[CODE.xlsx"));
        EXPECT_EQ(OkRefusal(*editor), fr ? QStringLiteral("La syntaxe du nom de fichier généré n'est pas valide.")
                                         : QStringLiteral("The generated file has an invalid syntax."));
        // Ticks the storing of files, and with it allows the zip box. The two refusals that follow
        // exist only while this box is ticked.
        editor->WriteFiles()->click();
        EXPECT_TRUE(editor->ZipFiles()->isEnabled());
        editor->FileNameEdit()->setText(QStringLiteral("Synthese.xlsx"));
        // The sentence is expected to start in French on both passes, so there is no choice on the
        // language here.
        EXPECT_TRUE(OkRefusal(*editor).startsWith(QStringLiteral("Le stockage des fichiers nécessite des axes de découpe.")));
        editor->FileNameEdit()->clear();
        EXPECT_EQ(OkRefusal(*editor), fr ? QStringLiteral("Il faut un nom de fichier généré pour le stockage des fichiers.")
                                         : QStringLiteral("You need generated filename for files storing"));
        // Unticking the storing also unticks and disables the zip box. The file name stays empty
        // from here on and is no longer refused.
        editor->WriteFiles()->click();
        EXPECT_FALSE(editor->ZipFiles()->isEnabled() || editor->ZipFiles()->isChecked());
        // The mail box is ticked in the stored action, so this click unticks it and leaves neither
        // way of delivering the report.
        editor->SendMails()->click();
        EXPECT_EQ(OkRefusal(*editor), fr ? QStringLiteral("Il faut cocher au moins une option: \n\"Envoi de mail\" ou \"Stockage des fichiers\"")
                                         : QStringLiteral("You must check at least one option:\n\"Send mail\" or \"Files storing\""));
        // Both delivery boxes are still unticked, yet the sentence is now about the tables: that
        // check comes before the one on the options.
        editor->Tables()->setCurrentItem(editor->Tables()->topLevelItem(0));
        editor->acDelTableExecute();
        EXPECT_EQ(OkRefusal(*editor), fr ? QStringLiteral("Il faut choisir au moins une table/vue.")
                                         : QStringLiteral("You need to select at least one table/view."));
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("Action \"Synthèse par entité\""));
        QString caption;
        // Asked directly, because an editor opened on a stored action shows the action's name in
        // its title and not this caption.
        editor->GetNewActionCaption(caption);
        EXPECT_EQ(caption, fr ? QStringLiteral("Nouvelle action de restitution") : QStringLiteral("New restitution action"));
    }
}

TEST_F(IntegrationAndReportEditorsTest, PdfNeedsTheServersConversionAndLostTablesGoOnOk)
{
    auto action = Stored<THxActionXLOmbSimple>(303);
    // The stored action asks for PDF while its metadata does not offer the conversion. The editor
    // then falls back on the workbook, without a box.
    action->ReportConfig().Format = hxxfPdf;
    // A table the client database does not know. It gets no row, and so it is missing from what OK
    // writes back.
    auto lost = std::make_unique<THxXLOmbTable>();
    lost->Name = QStringLiteral("OLD_TABLE");
    action->ReportConfig().Tables.Add(std::move(lost));
    {
        // The braces destroy this editor before the action is changed for the next one.
        auto editor = Open<TfrmHxActionXLOmbSimple>(action.get());
        EXPECT_FALSE(editor->PdfButton()->isEnabled());
        EXPECT_TRUE(editor->ExcelButton()->isChecked());
        // The action holds two tables, but only the known one has a row; the other row is the
        // adding row.
        EXPECT_EQ(editor->Rows().size(), 2u);
        editor->btnOKClick();
        EXPECT_EQ(editor->result(), QDialog::Accepted);
    }
    // Both changes reach the action only with OK: the format that can be produced, and the list
    // without the lost table.
    EXPECT_EQ(action->ReportConfig().Format, hxxfWorkbook);
    EXPECT_EQ(action->ReportConfig().Tables.Count(), 1);

    // The format is set to PDF again because the first OK has overwritten it.
    action->ReportConfig().Metadata->HasXLStoPDF = true;
    action->ReportConfig().Format = hxxfPdf;
    auto editor = Open<TfrmHxActionXLOmbSimple>(action.get());
    EXPECT_TRUE(editor->PdfButton()->isEnabled() && editor->PdfButton()->isChecked());
    // The file-name menu offers the diffusion axes chosen.
    std::unique_ptr<QMenu> menu(editor->BuildPlaceholderMenu());
    QStringList captions;
    for (QAction* item : menu->actions())
        captions << item->text();
    // The first entry is the heading of the group, so the axis is at index 1, which is the one
    // triggered below.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Diffusion"), QStringLiteral("CODE")}));
    // setText leaves the caret at the end, so the placeholder is inserted behind "r_".
    editor->FileNameEdit()->setText(QStringLiteral("r_"));
    menu->actions().at(1)->trigger();
    EXPECT_EQ(editor->FileNameEdit()->text(), QStringLiteral("r_[[CODE]]"));
    editor->btnOKClick();
    EXPECT_EQ(action->ReportConfig().Format, hxxfPdf);
}

TEST_F(IntegrationAndReportEditorsTest, AFormatWithoutAChoiceShowsCheckedAndStaysUnlessTheUserPicksAnother)
{
    // 3 and -7 have no button of their own. Left alone they must come back unchanged; once the
    // user picks PDF or Excel, that choice replaces them. The member pointer names the button to
    // click.
    const struct {
        int Stored;
        QRadioButton* (TfrmHxActionXLOmbSimple::*Picked)() const; // null: none
        int Saved;
    } cases[] = {
        {3, nullptr, 3},
        {-7, nullptr, -7},
        {3, &TfrmHxActionXLOmbSimple::PdfButton, hxxfPdf},
        {3, &TfrmHxActionXLOmbSimple::ExcelButton, hxxfWorkbook},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stored);
        auto action = Stored<THxActionXLOmbSimple>(303);
        // Without the conversion the PDF button is disabled and the third case could not click it.
        action->ReportConfig().Metadata->HasXLStoPDF = true;
        action->ReportConfig().Format = c.Stored;
        auto editor = Open<TfrmHxActionXLOmbSimple>(action.get());
        editor->show();
        QRadioButton* kept = editor->KeptFormatButton();
        // A widget on a tab page that is not in front is not visible, and the mouse click needs it
        // to be. The page is looked for, so the test does not depend on its index.
        for (int page = 0; page < editor->Pages()->count(); ++page)
            if (editor->Pages()->widget(page)->isAncestorOf(kept))
                editor->Pages()->setCurrentIndex(page);
        EXPECT_TRUE(kept->isVisible());
        EXPECT_TRUE(kept->isChecked());
        EXPECT_FALSE(editor->ExcelButton()->isChecked() || editor->PdfButton()->isChecked());
        // The text carries the number itself, so the user sees which value will be kept.
        EXPECT_EQ(kept->text(), QStringLiteral("Format %1 (sent by the server, kept)").arg(c.Stored));
        // A true mouse click goes through the button group as the user's does, and so releases the
        // kept choice.
        if (c.Picked)
            QTest::mouseClick(((*editor).*c.Picked)(), Qt::LeftButton);
        editor->btnOKClick();
        ASSERT_EQ(editor->result(), QDialog::Accepted) << m_env.Boxes->Texts().join(u'|').toStdString();
        EXPECT_EQ(action->ReportConfig().Format, c.Saved);
    }
    // A known format shows no such choice.
    auto action = Stored<THxActionXLOmbSimple>(303);
    auto editor = Open<TfrmHxActionXLOmbSimple>(action.get());
    EXPECT_TRUE(editor->KeptFormatButton()->isHidden());
    EXPECT_TRUE(editor->ExcelButton()->isChecked());
}

TEST_F(IntegrationAndReportEditorsTest, TheEditorsOpenTheAxesSortingAndTableDataDialogs)
{
    // The custom axes: every compartment's axes once, sorted, the typed ones chosen.
    auto integration = Stored<THxActionIntCamp>(302);
    auto editor = Open<TfrmHxActionIntegration>(integration.get());
    // Only this choice enables the custom axes and the button that opens their dialog.
    editor->SelectResponse()->setCurrentIndex(2);
    editor->CustomAxes()->setText(QStringLiteral("MONTANT_FONCT ; entite"));
    QStringList offered;
    QStringList chosen;
    // Registered before the click, because the click does not return until the modal dialog is
    // closed. The handler acts as the user inside it and copies what it needs, since the dialog is
    // not used after that.
    OnNextModal([&](QDialog& dialog) {
        auto* axes = dynamic_cast<TfrmHxSelectAxesFromTable*>(&dialog);
        ASSERT_NE(axes, nullptr);
        for (int i = 0; i < axes->LB->count(); ++i) {
            offered << axes->LB->item(i)->text();
            if (axes->LB->item(i)->isSelected())
                chosen << axes->LB->item(i)->text();
        }
        // Replaces the selection: only ENTITE stays, so the text after OK shows that the dialog's
        // answer replaces what was typed and is not added to it.
        for (int i = 0; i < axes->LB->count(); ++i)
            axes->LB->item(i)->setSelected(axes->LB->item(i)->text() == QStringLiteral("ENTITE"));
        axes->btnOKClick();
    });
    editor->CustomAxesButton()->click();
    QStringList sorted = offered;
    sorted.sort();
    sorted.removeDuplicates();
    // Equal to its sorted copy without duplicates, which proves both the order and that no axis is
    // offered twice.
    EXPECT_EQ(offered, sorted);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("COMMENTAIRE"), QStringLiteral("ENTITE"),
                                    QStringLiteral("MONTANT_FONCT"), QStringLiteral("MONTANT_INVEST")}));
    // "entite" was typed in lower case and still selects ENTITE: the typed names are matched
    // without regard to case.
    EXPECT_EQ(chosen, (QStringList{QStringLiteral("ENTITE"), QStringLiteral("MONTANT_FONCT")}));
    EXPECT_EQ(editor->CustomAxes()->text(), QStringLiteral("ENTITE"));

    // The report's sorting cell and view-data area.
    auto report = Stored<THxActionXLOmbSimple>(303);
    auto reportEditor = Open<TfrmHxActionXLOmbSimple>(report.get());
    OnNextModal([](QDialog& dialog) {
        // An EXPECT, so that a wrong dialog is still rejected by the next line; left open it would
        // hold up the click that opened it.
        EXPECT_NE(dynamic_cast<TfrmHxSortingInfos*>(&dialog), nullptr) << typeid(dialog).name();
        dialog.reject();
    });
    reportEditor->Tables()->ClickCell(0, TDataListView::dcSorting);
    MarkRequests();
    bool read = false;
    OnNextModal([&read](QDialog& dialog) {
        auto* viewer = dynamic_cast<TfrmHxViewTableData*>(&dialog);
        ASSERT_NE(viewer, nullptr) << typeid(dialog).name();
        // Read while the dialog is open, because the pointer must not be used once the dialog has
        // closed.
        read = viewer->Grid()->Data() != nullptr;
        dialog.reject();
    });
    // The third argument aims the click at the view-data area of the table cell instead of opening
    // its picker.
    reportEditor->Tables()->ClickCell(0, TDataListView::dcTable, true);
    // Opening the viewer sends exactly one request.
    EXPECT_EQ(CodesSinceMark(), (std::vector<qint32>{1049}));
    EXPECT_TRUE(read);
    // The adding row has no table to show: nothing opens, nothing is sent.
    MarkRequests();
    reportEditor->Tables()->ClickCell(1, TDataListView::dcTable, true);
    reportEditor->Tables()->ClickCell(1, TDataListView::dcSorting);
    EXPECT_EQ(CodesSinceMark(), std::vector<qint32>{});
}

} // namespace
