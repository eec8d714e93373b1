// A questionnaire file with a validation rule, opened as the desktop opens
// one (the program run given the file): the viewer shows the rule's sheet,
// first or reached by paging, with no error; values typed key by key into the
// rule's cell are kept, and the cell's mark follows the rule; a list whose
// source is a formula opens with its items.

#include "ViewerRun.h"
#include "support/qst/QstxBuilder.h"

#include "forms/qstviewer/HxQstViewer.h"
#include "common/settings/MemorySettingsStore.h"
#include "program/ProgramRun.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"
#include "spreadsheet/editors/ssInplaceEditors.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/view/ssSheetViewInfo.h"
#include "spreadsheet/viewcontrol/ssSheetView.h"
#include "spreadsheet/viewcontrol/ssShownWorkbook.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// One amount to enter, below 100, on the sheet `ruleSheet` of two.
QByteArray RuleQuestionnaire(int ruleSheet)
{
    QstxBuilder archive;
    archive.Parts["props.xml"] = "<props version=\"7\" ppi=\"96\"/>";
    archive.Parts["workbook.xml"] =
        "<workbook><sheets><sheet name=\"Accueil\"/><sheet name=\"Montants\"/></sheets></workbook>";
    // The order here gives the numbers the cells use: q="0" on B2 is Amount, the first component,
    // and q="1" on C3 is Priority. Inserting a component before either one shifts these numbers.
    archive.Parts["components.xml"] = "<components><components><c t=\"e\" h=\"Amount\" d=\"Amount\"/>"
                                      "<c t=\"c\" h=\"Priority\" d=\"Priority\"/></components></components>";
    const QByteArray plain = "<sheet><view grid=\"1\" headers=\"1\"/><rows><row r=\"1\"><c c=\"1\"><v t=\"3\">"
                             "Bienvenue</v></c></row></rows></sheet>";
    // B2 holds 50 and points to the first constraint with v="0"; C3 points to the first data
    // source with d="0". That source is a formula over E1:E3, so the texts in column E, top to
    // bottom, are the list's items. The rule's "<" is escaped because the formula sits in XML
    // text.
    const QByteArray rule =
        "<sheet><view grid=\"1\" headers=\"1\"><cols ppi=\"96\" sz=\"64\"><c span=\"1\" sz=\"120\"/></cols>"
        "<rows ppi=\"96\" sz=\"20\"/></view>"
        "<valconstraints><v c=\"B2\"><i t=\"B2\"><f>B2&lt;100</f><msgv t=\"3\">Le montant doit rester sous 100</msgv>"
        "</i></v></valconstraints>"
        "<datasources><d c=\"C3\" t=\"3\"><f>$E$1:$E$3</f></d></datasources>"
        "<rows><row r=\"1\"><c c=\"5\"><v t=\"3\">Haute</v></c></row>"
        "<row r=\"2\"><c c=\"1\"><v t=\"3\">Montant</v></c><c c=\"2\" q=\"0\" v=\"0\"><v>50</v></c>"
        "<c c=\"5\"><v t=\"3\">Moyenne</v></c></row>"
        "<row r=\"3\"><c c=\"1\"><v t=\"3\">Priorité</v></c><c c=\"3\" q=\"1\" d=\"0\"/>"
        "<c c=\"5\"><v t=\"3\">Basse</v></c></row></rows>"
        "</sheet>";
    // The other sheet gets no rule and no question, so with ruleSheet 1 the viewer has to be paged
    // before the rule's cell can be seen.
    archive.Parts["sheets/sheet0.xml"] = ruleSheet == 0 ? rule : plain;
    archive.Parts["sheets/sheet1.xml"] = ruleSheet == 1 ? rule : plain;
    return archive.Pack();
}

class ViewerRules : public ::testing::TestWithParam<int>, protected TViewerRun {};

TEST_P(ViewerRules, TheRulesSheetShowsItsMarkFollowsTheValuesTypedAndItsFormulaListOpens)
{
    const int ruleSheet = GetParam();
    // RunOn returns false when no viewer showed. Without this check the lambda would be skipped
    // and its expectations would go unnoticed. A failed ASSERT inside leaves only the lambda.
    EXPECT_TRUE(RunOn(QStringLiteral("montants.qstx"), RuleQuestionnaire(ruleSheet), [&](TfrmHxQstViewer& window) {
        TfrmHxQstViewer* viewer = &window;
        viewer->resize(700, 400);
        TQuestionnaire& q = viewer->Questionnaire();
        TssWorkbook& workbook = q.Workbook();
        TssSheet* sheet = workbook.GetSheet(ruleSheet);
        // One page for each sheet before the rule's: none for sheet 0, one for sheet 1.
        for (int page = 0; page < ruleSheet; ++page)
            viewer->acNextPage->trigger();
        QApplication::processEvents();
        EXPECT_EQ(dialogs, QStringList());
        ASSERT_NE(viewer->Shown(), nullptr);
        // BrickOf looks cells up by position in whatever sheet is shown, so the sheet has to be
        // settled first.
        ASSERT_EQ(viewer->Shown()->GetSheet(), sheet);
        TssSheetView& view = *viewer->Shown()->View();
        const TssInfoBrick* brick = BrickOf(view, 2, 2);
        ASSERT_NE(brick, nullptr);
        // The stored 50 satisfies B2<100, so the cell starts unmarked.
        EXPECT_FALSE(brick->HostMark);

        // The focused widget is looked up at each call, since opening or closing an editor moves
        // the focus.
        const auto key = [&](int code) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &view;
            QTest::keyClick(target, Qt::Key(code));
            QApplication::processEvents();
        };
        // Typed as a user types: the first key opens the editor on the cell.
        const auto type = [&](const QString& text) {
            // SelectCell counts from 0, so 1, 1 is B2, which BrickOf and GetValue call 2, 2.
            workbook.SelectCell(sheet, 1, 1, false);
            view.setFocus();
            key(Qt::Key_Shift);
            for (const QChar ch : text) {
                // The target is looked up again for each character: the first lands on the view,
                // the following ones on the editor it opened.
                QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &view;
                QTest::keyClick(target, ch.toLatin1());
                QApplication::processEvents();
            }
            key(Qt::Key_Return);
        };
        // The brick is fetched again on each call because BrickOf recalculates the view, and an
        // earlier pointer may no longer describe the cell.
        const auto marked = [&] {
            const TssInfoBrick* b = BrickOf(view, 2, 2);
            if (!b)
                return false;
            // The mark is the green corner at the cell's bottom right.
            const QImage image = view.grab().toImage();
            const QColor corner = image.pixelColor(b->CellRect.Right - 3, b->CellRect.Bottom - 3);
            // Flag and pixel must agree both ways: a mark set but not painted fails, and so does a
            // green corner without the flag.
            EXPECT_EQ(b->HostMark, corner == QColor(0, 128, 0)) << corner.name().toStdString();
            return b->HostMark;
        };
        // Starting from 50, the mark has to appear, go and come back. 100 is the boundary: the
        // rule is strict, so 100<100 is false and the cell is marked. A value that breaks the rule
        // is still kept.
        const struct { const char* typed; double kept; bool mark; } cases[] = {
            {"150", 150, true},
            {"20", 20, false},
            {"100", 100, true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            type(QString::fromLatin1(c.typed));
            const TssValue* value = sheet->GetValue(2, 2);
            ASSERT_NE(value, nullptr);
            EXPECT_DOUBLE_EQ(value->AsNumber(), c.kept);
            EXPECT_EQ(marked(), c.mark);
            // Breaking the rule shows only as the mark; a message box would have been noted in
            // dialogs.
            EXPECT_EQ(dialogs, QStringList());
        }

        // The list whose source is a formula opens with its range's items.
        workbook.SelectCell(sheet, 2, 2, false);
        // C3 is selected; Alt+Down then opens its list from the keyboard.
        view.setFocus();
        key(Qt::Key_Shift);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &view, Qt::Key_Down,
                        Qt::AltModifier);
        QApplication::processEvents();
        // The steps below act on the list editor, so they make sense only if it is the one open on
        // the cell.
        ASSERT_EQ(view.CurrentEditor(), &view.ListEditor());
        TssInplaceCombo& list = view.ListEditor();
        QStringList items;
        for (int i = 0; i < list.count(); ++i)
            items << list.itemText(i);
        EXPECT_EQ(items, (QStringList{"Haute", "Moyenne", "Basse"}));
        EXPECT_EQ(dialogs, QStringList());
        // The popup is closed first so that Return goes to the focused editor and commits index 1,
        // the second item, "Moyenne".
        list.hidePopup();
        list.setCurrentIndex(1);
        key(Qt::Key_Return);
        EXPECT_EQ(sheet->GetCellEditText(3, 3), QStringLiteral("Moyenne"));
    }));
    // Checked again after the run, to catch a dialog raised while the viewer was closing.
    EXPECT_EQ(dialogs, QStringList());
}

// 0 has the rule on the sheet shown at opening, 1 on the sheet reached by paging.
INSTANTIATE_TEST_SUITE_P(RuleOnSheet, ViewerRules, ::testing::Values(0, 1));

} // namespace
