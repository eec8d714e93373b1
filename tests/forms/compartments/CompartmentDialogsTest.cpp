// The compartment dialogs: the SQL script, the table match, the sorting and
// the import method, with their refusals in both languages.
#include "CompartmentsTestSupport.h"
#include "../support/WindowShots.h"

#include "forms/compartments/HxClientTableComboBox.h"
#include "forms/compartments/HxCompSQL.h"
#include "forms/compartments/HxCompTableMatch.h"
#include "forms/compartments/HxImportMethods.h"
#include "forms/compartments/HxSelectAxesFromTable.h"
#include "forms/compartments/HxSortingInfos.h"
#include "hxclient/commands/HxOtherCommands.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Drives the compartment forms through their widgets and handlers and checks what they show and
// what they hand back to the caller. Only the SQL test talks to the demo server; the others build
// their tables in code and pass them to a form's Prepare, FillMatch or Execute. The sorting and
// import forms edit a working copy, so the tests compare that copy with the caller's object and
// expect the latter to change on an accepted OK alone. A handler for a modal form is registered
// before the call that opens it, because that call returns only once the form is closed.
QString Shot(const char* name, unsigned char language)
{
    return QStringLiteral("%1-%2.png").arg(QString::fromLatin1(name), language == lgFrench ? "fr" : "en");
}

// --- SQL script

TEST(CompartmentSql, TheServersScriptIsShownReadOnlyAsText)
{
    TFormTestEnvironment env;
    TDemoOracle server;
    ASSERT_EQ(server.Start(), QString());
    std::unique_ptr<THxSession> session = server.Logon(QStringLiteral("gestion"), QStringLiteral("Gestion#2026"));
    ASSERT_NE(session, nullptr);
    // The mark comes after the logon so that Codes() below holds just the request of the script
    // command.
    server.Mark();
    THxCompartment compartment;
    compartment.MO = QStringLiteral("FONCT");
    THxCommandGetCompartmentSQL command;
    command.ModelId = 101;
    // The command keeps a plain pointer, so the compartment is declared before it and outlives it.
    command.Compartment = &compartment;
    command.Execute(session.get(), true);
    ASSERT_TRUE(command.Succeeded()) << command.GetErrorText().toStdString();
    const std::unique_ptr<QStringList> script = command.GetSQL();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(server.Codes(), std::vector<int>{1048});
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        Languages()->SetLanguage(language);
        TfrmHXCompSQL form(nullptr);
        // The appended line carries a tag and an entity. If the memo read its content as markup,
        // toPlainText() would lose the tag and turn the entity into a bare ampersand.
        form.Prepare(*script + QStringList{QStringLiteral("-- <b>not markup</b> &amp;")});
        EXPECT_TRUE(form.memo->isReadOnly());
        // Cuts the appended line off again, so that exactly the server's lines are compared, in
        // their order.
        EXPECT_EQ(form.memo->toPlainText().split(u'\n').mid(0, script->size()), *script);
        EXPECT_TRUE(form.memo->toPlainText().endsWith(QStringLiteral("-- <b>not markup</b> &amp;")));
        EXPECT_EQ(form.windowTitle(), language == lgFrench ? QStringLiteral("Script SQL du compartiment")
                                                           : QStringLiteral("Compartment's SQL script"));
        EXPECT_EQ(form.btnOK->text(), QStringLiteral("OK"));
        SaveWindowShot(form, "HX_FORM_SHOTS", Shot("compartment-sql", language));
    }
}

// --- Table match

TEST(CompartmentTableMatch, MatchesExactNamesInCharacterOrder)
{
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        TFormTestEnvironment env(language);
        const auto database = MakeDatabase({{hxctTable, "T_BUDGET", {QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Amount")}},
                                            {hxctView, "V_BUDGET", {QStringLiteral("Amount")}}});
        THxCompartment compartment;
        compartment.MO = QStringLiteral("Budget");
        compartment.PB = QStringLiteral("<i>Fonct</i>");
        // "id" differs from the column "ID" by case alone and must therefore not match it.
        compartment.Axes = {QStringLiteral("Amount"), QStringLiteral("Date"), QStringLiteral("id")};
        TfrmHxCompTableMatch form(nullptr);
        form.FillMatch(*database->GetTable(0), compartment);
        QStringList rows;
        for (int i = 0; i < form.List()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = form.List()->topLevelItem(i);
            // Each row becomes "table column|compartment axis", with " yellow" added for a match,
            // so one list comparison covers order, pairing and marking.
            rows << item->text(0) + u'|' + item->text(1) + (form.Matched(i) ? QStringLiteral(" yellow") : QString());
        }
        // Names from both sides are merged in the order of their character codes: "ID" comes
        // before "Name", while "id" is last because lower case letters follow all upper case ones.
        // A name found on both sides takes one row; a name on one side leaves the other cell
        // empty.
        EXPECT_EQ(rows, (QStringList{QStringLiteral("Amount|Amount yellow"), QStringLiteral("|Date"), QStringLiteral("ID|"),
                                     QStringLiteral("Name|"), QStringLiteral("|id")}));
        EXPECT_EQ(form.List()->topLevelItem(0)->background(0).color(), QColor(Qt::yellow));
        EXPECT_EQ(form.List()->topLevelItem(1)->background(0).style(), Qt::NoBrush);
        const bool fr = language == lgFrench;
        EXPECT_EQ(form.List()->headerItem()->text(0), fr ? QStringLiteral("Table : T_BUDGET") : QStringLiteral("Table: T_BUDGET"));
        // The title shows PB, not MO, and its tags appear as typed. The French text has a space on
        // each side of the colon, the English one has none.
        EXPECT_EQ(form.List()->headerItem()->text(1),
                  fr ? QStringLiteral("Compartiment : <i>Fonct</i>") : QStringLiteral("Compartment:<i>Fonct</i>"));
        EXPECT_EQ(form.windowTitle(), fr ? QStringLiteral("Correspondance") : QStringLiteral("Match"));
        form.resize(500, 400);
        form.show();
        // The columns get their width from the laid out viewport, so the pending events must run
        // before the widths are read. A viewport of 481 pixels, for example, gives 481 / 2 - 8 =
        // 232 for each column.
        QApplication::processEvents();
        EXPECT_EQ(form.List()->columnWidth(0), form.List()->viewport()->width() / 2 - 8);
        EXPECT_EQ(form.List()->columnWidth(1), form.List()->viewport()->width() / 2 - 8);
        SaveWindowShot(form, "HX_FORM_SHOTS", Shot("compartment-match", language));
        form.hide();
        // Fills the same form a second time: the title must follow the kind of the new table, here
        // a view, and keep nothing of the first.
        form.FillMatch(*database->GetTable(1), compartment);
        EXPECT_EQ(form.List()->headerItem()->text(0), fr ? QStringLiteral("Vue : V_BUDGET") : QStringLiteral("View: V_BUDGET"));
    }
}

// --- Sorting

std::unique_ptr<THxSortingInfo> Sort(const char* column, bool ascending)
{
    auto info = std::make_unique<THxSortingInfo>();
    info->Column = QString::fromLatin1(column);
    info->Direction = ascending;
    return info;
}

// Writes each entry as its column followed by "+" for ascending or "-" for descending, so that
// order and direction are compared together: B descending, then A ascending, gives {"B-", "A+"}.
QStringList Keys(const THxSortingInfoList& list)
{
    QStringList keys;
    for (int i = 0; i < list.Count(); ++i)
        keys << list.GetItem(i)->Column + (list.GetItem(i)->Direction ? QStringLiteral("+") : QStringLiteral("-"));
    return keys;
}

// Returns the texts of all rows in display order, whether selected or not.
QStringList Listed(const QListWidget& list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.item(i)->text();
    return out;
}

// The caller's list names a column the table does not have. The working copy must leave it out
// when the form opens, yet the caller still has it after Cancel, because the cleaning never
// touches the caller's own list.
TEST(CompartmentSorting, ALostColumnIsDroppedAndCancelKeepsTheCallersList)
{
    TFormTestEnvironment env;
    const auto database = MakeDatabase({{hxctTable, "T", {QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D")}}});
    THxSortingInfoList sorting;
    sorting.Add(Sort("C", false));
    sorting.Add(Sort("GONE", true));
    sorting.Add(Sort("A", true));
    OnNextModal([](QDialog& d) {
        auto& form = static_cast<TfrmHxSortingInfos&>(d);
        EXPECT_EQ(Keys(form.Working()), (QStringList{QStringLiteral("C-"), QStringLiteral("A+")}));
        // Columns already sorted on, C and A, are not offered again. Plain character order would
        // put "D" before "b", so this also fixes the order of the available list.
        EXPECT_EQ(Listed(*form.LB), (QStringList{QStringLiteral("b"), QStringLiteral("D")}));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Tri pour la table \"T\""));
        form.btnCancel->click();
    });
    EXPECT_EQ(TfrmHxSortingInfos::Execute(nullptr, *database->GetTable(0), sorting, false), int(QDialog::Rejected));
    EXPECT_EQ(Keys(sorting), (QStringList{QStringLiteral("C-"), QStringLiteral("GONE+"), QStringLiteral("A+")}));
}

// Takes one list through every edit: B- becomes B-, C+, A+ by adding, B-, A+, C+ by moving A up,
// B+, A+, C+ by changing the direction, and B+, A+ by removing C. Each step relies on the row
// positions left by the one before.
TEST(CompartmentSorting, AddRemoveMoveAndDirectionsReachTheListOnOk)
{
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        TFormTestEnvironment env(language);
        const auto database = MakeDatabase({{hxctTable, "T", {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}}});
        THxSortingInfoList sorting;
        sorting.Add(Sort("B", false));
        TfrmHxSortingInfos form(nullptr);
        form.Prepare(*database->GetTable(0), sorting, false);
        form.resize(600, 400);
        form.show();
        // Lets the layout settle, since the mouse press further down is aimed at a rectangle
        // computed from the visible rows.
        QApplication::processEvents();
        // Nothing is chosen in the available list yet, so there is nothing to add.
        EXPECT_FALSE(form.acAdd->isEnabled());
        // Add C, then A: appended ascending, gone from the available list.
        for (const char* column : {"C", "A"}) {
            form.LB->setCurrentItem(form.LB->findItems(QString::fromLatin1(column), Qt::MatchExactly).at(0));
            ASSERT_TRUE(form.acAdd->isEnabled());
            form.acAdd->trigger();
        }
        EXPECT_EQ(Keys(form.Working()), (QStringList{QStringLiteral("B-"), QStringLiteral("C+"), QStringLiteral("A+")}));
        EXPECT_TRUE(Listed(*form.LB).isEmpty());
        // The first cannot go up, the last cannot go down.
        form.LV->setCurrentItem(form.LV->topLevelItem(0));
        EXPECT_FALSE(form.acUp->isEnabled());
        EXPECT_TRUE(form.acDown->isEnabled());
        form.LV->setCurrentItem(form.LV->topLevelItem(2));
        EXPECT_TRUE(form.acUp->isEnabled());
        EXPECT_FALSE(form.acDown->isEnabled());
        form.acUp->trigger();
        EXPECT_EQ(Keys(form.Working()), (QStringList{QStringLiteral("B-"), QStringLiteral("A+"), QStringLiteral("C+")}));
        // The moved row stays the current one, so that pressing Up again would carry on with the
        // same column.
        EXPECT_EQ(form.LV->currentItem(), form.LV->topLevelItem(1));
        // The direction of B through its drop-down list.
        QTreeWidgetItem* first = form.LV->topLevelItem(0);
        // The point is in viewport coordinates, and the event goes to the viewport, because that
        // is the widget through which an item view receives its mouse input.
        const QPointF onButton = form.LV->DirectionButtonRect(first).center();
        QMouseEvent press(QEvent::MouseButtonPress, onButton, form.LV->viewport()->mapToGlobal(onButton), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.LV->viewport(), &press);
        // The press is what creates the editor. The lines below dereference it, hence an assertion
        // that ends the test.
        ASSERT_NE(form.LV->DirectionEditor(), nullptr);
        EXPECT_TRUE(form.LV->DirectionEditor()->isVisible());
        form.LV->DirectionEditor()->setCurrentIndex(0);
        // Setting the index from code does not emit activated(), which Qt keeps for a choice made
        // by the user, so the signal is sent by hand. Index 0 is the ascending direction.
        emit form.LV->DirectionEditor()->activated(0);
        form.LV->DirectionEditor()->hidePopup();
        EXPECT_FALSE(form.LV->DirectionEditor()->isVisible());
        EXPECT_EQ(first->text(1), TSortingListView::DirectionText(true));
        EXPECT_EQ(first->text(1), language == lgFrench ? QStringLiteral("Ascendant") : QStringLiteral("Ascending"));
        // Remove C: back at the end of the available columns.
        form.LV->setCurrentItem(form.LV->topLevelItem(2));
        form.acDel->trigger();
        EXPECT_EQ(Listed(*form.LB), QStringList{QStringLiteral("C")});
        SaveWindowShot(form, "HX_FORM_SHOTS", Shot("compartment-sorting", language));
        // The form was shown without its own modal loop, so the handler is called directly and the
        // outcome is read from result().
        form.btnOKClick();
        EXPECT_EQ(form.result(), int(QDialog::Accepted));
        // OK replaces the caller's single entry B- with the whole working list, including the new
        // direction of B.
        EXPECT_EQ(Keys(sorting), (QStringList{QStringLiteral("B+"), QStringLiteral("A+")}));
        EXPECT_EQ(form.lblDispo->text(), language == lgFrench ? QStringLiteral("Colonnes disponibles") : QStringLiteral("Available columns"));
        EXPECT_EQ(form.acAdd->toolTip(), language == lgFrench ? QStringLiteral("Ajouter un tri") : QStringLiteral("Add sort"));
    }
}

// With two rows and the first one current, a writable form would allow Down, as the test above
// shows. Here every action must stay disabled, and even OK must end as Rejected so that the caller
// sees no change to store.
TEST(CompartmentSorting, ReadOnlyOffersNothingAndEndsWithCancel)
{
    TFormTestEnvironment env;
    const auto database = MakeDatabase({{hxctTable, "T", {QStringLiteral("A"), QStringLiteral("B")}}});
    THxSortingInfoList sorting;
    sorting.Add(Sort("A", true));
    sorting.Add(Sort("B", true));
    TfrmHxSortingInfos form(nullptr);
    form.Prepare(*database->GetTable(0), sorting, true);
    form.LV->setCurrentItem(form.LV->topLevelItem(0));
    form.aclUpdate();
    for (const QAction* a : {form.acAdd, form.acDel, form.acUp, form.acDown})
        EXPECT_FALSE(a->isEnabled());
    // Calls the editing entry point directly, without a mouse press, to show that the list itself
    // refuses to create an editor.
    form.LV->EditDirection(form.LV->topLevelItem(0));
    EXPECT_EQ(form.LV->DirectionEditor(), nullptr);
    form.btnOKClick();
    EXPECT_EQ(form.result(), int(QDialog::Rejected));
    EXPECT_EQ(Keys(sorting), (QStringList{QStringLiteral("A+"), QStringLiteral("B+")}));
}

// --- Import method

class ImportMethods : public ::testing::Test {
protected:
    // TARGET has to stay first, because Open() takes table 0 as the destination that m_table
    // names. INTER and KEYS have the single column ENTITE, so that any other axis is missing from
    // them; the tests of the refusals depend on that.
    ImportMethods()
        : m_database(MakeDatabase({{hxctTable, "TARGET", {QStringLiteral("ENTITE"), QStringLiteral("MONTANT"), QStringLiteral("Amount")}},
                                   {hxctTable, "INTER", {QStringLiteral("ENTITE")}},
                                   {hxctView, "V_INTER", {QStringLiteral("ENTITE")}},
                                   {hxctTable, "KEYS", {QStringLiteral("ENTITE")}}}))
    {
        m_table.TableName = QStringLiteral("TARGET");
    }
    // Opens the form over m_table, which an accepted OK writes to. The fixture owns both the table
    // and the database, so they outlive the form returned to the test.
    std::unique_ptr<TfrmHxImportMethods> Open(bool readOnly = false)
    {
        auto form = std::make_unique<TfrmHxImportMethods>(nullptr);
        form->Prepare(nullptr, m_database.get(), readOnly, m_table, m_database->GetTable(0));
        return form;
    }

    // Members are built from top to bottom and destroyed in reverse: the status images are made
    // once the environment exists and are freed before it goes.
    TFormTestEnvironment m_env;
    TScopedStatusImages m_images;
    std::unique_ptr<THxClientDatabase> m_database;
    THxCompartmentTable m_table;
};

// One form goes through ten refusals. Each step mends what the previous message complained about
// and leaves exactly the next fault in place, so both the order of the steps and the state they
// build up matter. INTER, chosen as intermediate table in the fourth step, is still needed by the
// fifth and by the ninth.
TEST_F(ImportMethods, RefusalsComeInTheirOrderInBothLanguages)
{
    struct TStep {
        std::function<void(TfrmHxImportMethods&)> Change;
        const char* French;
        const char* English;
    };
    // Writes the axes straight into the form's working copy, without the axes dialog, so that
    // names unknown to every table can be used.
    const auto axes = [](QStringList& list, QStringList value) { list = std::move(value); };
    const std::vector<TStep> steps = {
        {[](TfrmHxImportMethods& f) { f.rbtnKeyFields->click(); }, "Il faut sélectionner des axes clés.", "You must select key axes."},
        {[&](TfrmHxImportMethods& f) { axes(f.Working().KeyFields.KeyAxes, {QStringLiteral("ENTITE"), QStringLiteral("X1")}); },
         "Il faut sélectionner des axes à modifier.", "You must select axes to be modified."},
        {[&](TfrmHxImportMethods& f) { axes(f.Working().KeyFields.UpdateAxes, {QStringLiteral("X2")}); f.cbInterView->SelectTable(QStringLiteral("V_INTER")); },
         "Il faut une table intermédiaire pour utiliser une vue intermédiaire.", "In order to use an intermediate view, you need an intermediate table."},
        {[](TfrmHxImportMethods& f) { f.cbInterTable->SelectTable(QStringLiteral("INTER")); f.cbUpdateKeyTable->SelectTable(QStringLiteral("TARGET")); },
         "La table des clés ne peut pas être identique à la table de destination.", "The keys table cannot be identical to the target table."},
        {[](TfrmHxImportMethods& f) { f.cbUpdateKeyTable->SelectTable(QStringLiteral("INTER")); },
         "La table des clés ne peut pas être identique à la table intermédiaire.", "The keys table cannot be identical to the intermediate table."},
        // Two axes missing: the first in key-axes order, then update-axes order.
        {[](TfrmHxImportMethods& f) { f.cbUpdateKeyTable->SelectTable(QStringLiteral("KEYS")); },
         "La table des clés ne contient pas l'axe \"X1\"", "The keys table does not contain axis \"X1\""},
        {[](TfrmHxImportMethods& f) { f.rbtnPivot->click(); f.rbtnPivCustomAxes->click(); },
         "Il faut sélectionner des axes personnalisés.", "You must select customized axes."},
        {[&](TfrmHxImportMethods& f) { axes(f.Working().Pivot.Axes, {QStringLiteral("ENTITE"), QStringLiteral("<b>P</b>")}); f.cbPivotTable->SelectTable(QStringLiteral("TARGET")); },
         "La table pivot ne peut pas être identique à la table de destination.", "The pivot table cannot be identical to the target table."},
        {[](TfrmHxImportMethods& f) { f.cbPivotTable->SelectTable(QStringLiteral("INTER")); },
         "La table pivot ne peut pas être identique à la table intermédiaire.", "The pivot table cannot be identical to the intermediate table."},
        {[](TfrmHxImportMethods& f) { f.cbPivotTable->SelectTable(QStringLiteral("KEYS")); },
         "La table pivot ne contient pas l'axe \"<b>P</b>\"", "The pivot table does not contain axis \"<b>P</b>\""},
    };
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        Languages()->SetLanguage(language);
        // The recorded boxes add up over the life of the fixture. They are cleared for each
        // language, along with a new form and a new expected list, so that the steps start from
        // the same state.
        m_env.Boxes->Boxes.clear();
        const auto form = Open();
        QStringList expected;
        for (const TStep& step : steps) {
            step.Change(*form);
            form->btnOKClick();
            expected << QString::fromUtf8(language == lgFrench ? step.French : step.English);
            // A refused OK leaves the result at 0, its starting value. QDialog::Rejected is 0 as
            // well, so what this shows is that the form was not accepted.
            EXPECT_EQ(form->result(), 0) << expected.last().toStdString();
        }
        // Comparing the whole list proves one box per click, in the order of the steps, with no
        // extra message in between.
        EXPECT_EQ(m_env.Boxes->Texts(), expected);
        // The mask keeps the icon bits alone, so the buttons of the box play no part in the
        // comparison.
        for (const TRecordedBox& box : m_env.Boxes->Boxes)
            EXPECT_EQ(box.Flags & MB_ICONMASK, unsigned(MB_ICONERROR));
        // Nothing reached the caller's table.
        EXPECT_EQ(m_table.ImportMethod, nullptr);
        // INTER was chosen in the form but lives only in the working copy, since no OK went
        // through.
        EXPECT_TRUE(m_table.IntermediateTableName.isEmpty());
    }
}

// Starts from a pivot import whose custom axis is absent from KEYS. The first OK is refused for
// that axis; after the switch to the last answer's axes the same stale axis no longer counts, and
// the second OK stores the edited copy in m_table.
TEST_F(ImportMethods, LastAnswerAxesSkipTheCustomAxesAndOkStoresTheWorkingCopy)
{
    m_table.SetImportMethodType(hximPivot);
    m_table.Pivot.UseLastResponseAxes = false;
    m_table.Pivot.Axes = {QStringLiteral("NOT_IN_PIVOT")};
    m_table.KeyTableName = QStringLiteral("KEYS");
    m_table.ExcelErrorFormat = 3;
    m_table.ExcelErrorString = QStringLiteral("#ERR");
    const auto form = Open();
    EXPECT_TRUE(form->rbtnPivot->isChecked());
    EXPECT_TRUE(form->rbtnPivCustomAxes->isChecked());
    EXPECT_EQ(form->cbtnPivCustomAxes->text(), QStringLiteral("NOT_IN_PIVOT"));
    // KeyTableName is one field shown by two pickers. The import type decides which one receives
    // it: here the pivot picker gets KEYS, while the update picker stays empty and disabled.
    EXPECT_EQ(form->cbPivotTable->GetSelectedTableName(), QStringLiteral("KEYS"));
    EXPECT_EQ(form->cbUpdateKeyTable->GetSelectedTableName(), QString());
    EXPECT_TRUE(form->cbPivotTable->isEnabled());
    EXPECT_FALSE(form->cbUpdateKeyTable->isEnabled());
    // isHidden() is used because the form is never shown: it tells whether the field itself was
    // hidden, whereas isVisible() would be false for every child of a closed form.
    EXPECT_FALSE(form->editEEFString->isHidden());
    EXPECT_EQ(form->editEEFString->text(), QStringLiteral("#ERR"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Intégration de la table \"TARGET\""));
    form->btnOKClick();
    EXPECT_EQ(m_env.Boxes->Texts(), QStringList{QStringLiteral("La table pivot ne contient pas l'axe \"NOT_IN_PIVOT\"")});
    // The last answer's axes need no custom axes.
    form->rbnPivUseLastRepAxes->click();
    EXPECT_FALSE(form->cbtnPivCustomAxes->isEnabled());
    // "Fixed string" shows the string; another format hides it and stores none.
    form->cbEEF->setCurrentIndex(1);
    EXPECT_TRUE(form->editEEFString->isHidden());
    EXPECT_TRUE(form->lblEEFString->isHidden());
    form->cbPurgeData->click();
    form->cbInterTable->SelectTable(QStringLiteral("INTER"));
    form->btnOKClick();
    EXPECT_EQ(form->result(), int(QDialog::Accepted));
    // Still the one box of the first OK, so the second raised no refusal.
    EXPECT_EQ(m_env.Boxes->Boxes.size(), 1u);
    // The pointer is null until a method is stored, as the refusal test shows, so it is checked
    // before it is dereferenced.
    ASSERT_NE(m_table.ImportMethod, nullptr);
    EXPECT_EQ(m_table.ImportMethod->GetType(), hximPivot);
    EXPECT_TRUE(m_table.Pivot.UseLastResponseAxes);
    EXPECT_EQ(m_table.KeyTableName, QStringLiteral("KEYS"));
    EXPECT_EQ(m_table.ExcelErrorFormat, 1);
    // Format 1 takes no string, so the former "#ERR" must be emptied instead of lingering in the
    // stored table.
    EXPECT_EQ(m_table.ExcelErrorString, QString());
    EXPECT_TRUE(m_table.PurgeData);
    EXPECT_EQ(m_table.IntermediateTableName, QStringLiteral("INTER"));
    EXPECT_EQ(m_table.IntermediateViewName, QString());
}

// Uses the update axes first and the key axes second, to show that the exclusion works one way: a
// key axis is not offered for update, but an axis already chosen for update is still offered as a
// key.
TEST_F(ImportMethods, AxisButtonsOfferTheTablesColumnsAndKeepKeysOutOfTheUpdates)
{
    m_table.SetImportMethodType(hximKeyFields);
    m_table.KeyFields.KeyAxes = {QStringLiteral("ENTITE")};
    const auto form = Open();
    QStringList offered;
    // The handler serves one modal form only, so it is registered again before the second dialog.
    OnNextModal([&](QDialog& d) {
        auto& axes = static_cast<TfrmHxSelectAxesFromTable&>(d);
        offered = Listed(*axes.LB);
        axes.LB->item(0)->setSelected(true);
        axes.btnOKClick();
    });
    form->findChild<QToolButton*>(QStringLiteral("cbtnKFUpdateAxesButton"))->click();
    // TARGET holds ENTITE, MONTANT, Amount. ENTITE is taken out as a key, and the rest is sorted,
    // which puts Amount at index 0.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Amount"), QStringLiteral("MONTANT")}));
    EXPECT_EQ(form->cbtnKFUpdateAxes->text(), QStringLiteral("Amount"));
    EXPECT_EQ(form->Working().KeyFields.UpdateAxes, QStringList{QStringLiteral("Amount")});
    OnNextModal([&](QDialog& d) {
        auto& axes = static_cast<TfrmHxSelectAxesFromTable&>(d);
        offered = Listed(*axes.LB);
        // Index 2 is MONTANT. ENTITE was preselected as the current key and stays selected, which
        // is why the result below has both.
        axes.LB->item(2)->setSelected(true);
        axes.btnOKClick();
    });
    form->EditAxes(1);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Amount"), QStringLiteral("ENTITE"), QStringLiteral("MONTANT")}));
    EXPECT_EQ(form->cbtnKFKeyAxes->text(), QStringLiteral("ENTITE;MONTANT"));
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        Languages()->SetLanguage(language);
        TfrmHxImportMethods shown(nullptr);
        // Prepared from m_table, which the edits above never reached for want of an OK. These
        // forms therefore show ENTITE as key and no update axis.
        shown.Prepare(nullptr, m_database.get(), false, m_table, m_database->GetTable(0));
        SaveWindowShot(shown, "HX_FORM_SHOTS", Shot("compartment-import-method", language));
        shown.pg->setCurrentIndex(1);
        SaveWindowShot(shown, "HX_FORM_SHOTS", Shot("compartment-import-advanced", language));
        EXPECT_EQ(CutTexts(shown), std::string());
    }
}

// Radio buttons and check boxes are disabled, while the table pickers have a read-only state of
// their own, so the two groups are checked differently.
TEST_F(ImportMethods, ReadOnlyLocksTheChoicesAndSaysSo)
{
    m_table.SetImportMethodType(hximKeyFields);
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        Languages()->SetLanguage(language);
        const auto form = Open(true);
        EXPECT_EQ(form->windowTitle(), language == lgFrench ? QStringLiteral("Intégration de la table \"TARGET\" (Lecture seule)")
                                                            : QStringLiteral("Integration of table \"TARGET\" (Readonly)"));
        // The list type is spelled out because the widgets have different classes, from which no
        // common element type could be deduced.
        for (QWidget* w : std::initializer_list<QWidget*>{form->rbtnPivot, form->rbtnKeyFields, form->rbnPivUseLastRepAxes,
                                                          form->rbtnPivCustomAxes, form->cbPivNewRecords,
                                                          form->cbKFAddDataForNonExistingKeys})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_TRUE(form->cbInterTable->ReadOnly());
        EXPECT_TRUE(form->cbUpdateKeyTable->ReadOnly());
        // Counts the modal forms that try to open. The same EditAxes(1) opens the axes dialog in a
        // writable form, so 0 means that the call returned without opening it.
        TModalRefuser refuser;
        form->EditAxes(1);
        EXPECT_EQ(refuser.Refused(), 0);
    }
}

} // namespace
