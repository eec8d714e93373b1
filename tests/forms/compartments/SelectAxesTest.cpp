// The axes dialog: sorting, preselection ignoring case, OK and its refusal,
// the double-click, Cancel.
#include "../support/FormTestSupport.h"
#include "../support/WindowShots.h"

#include "forms/compartments/HxSelectAxesFromTable.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

namespace {

// Fills the axes dialog, selects rows and compares the caller's list before and after OK, a
// refused OK and Cancel. The tests go through Prepare when they need the form at hand, and through
// Execute with a modal handler when the return value matters. This helper reads the rows in
// display order, either all of them or just the selected ones.
QStringList ListedAxes(const TfrmHxSelectAxesFromTable& form, bool selectedOnly)
{
    QStringList out;
    for (int i = 0; i < form.LB->count(); ++i)
        if (!selectedOnly || form.LB->item(i)->isSelected())
            out << form.LB->item(i)->text();
    return out;
}

TEST(SelectAxesFromTable, ListsSortedAndPreselectsIgnoringCase)
{
    TFormTestEnvironment env;
    TfrmHxSelectAxesFromTable form(nullptr);
    QStringList result{QStringLiteral("Amount"), QStringLiteral("zone")};
    form.Prepare({QStringLiteral("date"), QStringLiteral("AMOUNT"), QStringLiteral("Zone"), QStringLiteral("<b>id</b>")},
                 result);
    // Sorting ignores case, otherwise "Zone" would come before "date"; "<" sorts ahead of the
    // letters, and the tags are shown as typed.
    EXPECT_EQ(ListedAxes(form, false),
              (QStringList{QStringLiteral("<b>id</b>"), QStringLiteral("AMOUNT"), QStringLiteral("date"), QStringLiteral("Zone")}));
    EXPECT_EQ(ListedAxes(form, true), (QStringList{QStringLiteral("AMOUNT"), QStringLiteral("Zone")}));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Sélection d'axes"));
    EXPECT_GE(form.minimumWidth(), 300);
    EXPECT_GE(form.minimumHeight(), 200);
    EXPECT_TRUE(form.isSizeGripEnabled());
}

TEST(SelectAxesFromTable, OkTakesTheChosenAxesInListOrderAndRefusesNone)
{
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        TFormTestEnvironment env(language);
        TfrmHxSelectAxesFromTable form(nullptr);
        QStringList result{QStringLiteral("kept")};
        form.Prepare({QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")}, result);
        // "kept" is not among the offered axes, so nothing is preselected and OK has to refuse,
        // leaving the caller's list as it was.
        form.btnOKClick();
        EXPECT_EQ(env.Boxes->Texts(), QStringList{language == lgFrench ? QStringLiteral("Il faut sélectionner au moins un axe.")
                                                                        : QStringLiteral("At least one axis must be selected.")});
        EXPECT_EQ(env.Boxes->Boxes.at(0).Flags & MB_ICONMASK, unsigned(MB_ICONERROR));
        EXPECT_EQ(form.result(), 0);
        EXPECT_EQ(result, QStringList{QStringLiteral("kept")});
        // Silent on a double-click.
        form.LBDblClick();
        // Still the single box from OK: a double-click with nothing selected is ignored without a
        // message.
        EXPECT_EQ(env.Boxes->Boxes.size(), 1u);
        // C is selected before A on purpose. The result must follow the list, A then C, not the
        // order of selection, and "kept" is replaced, not added to.
        form.LB->item(2)->setSelected(true);
        form.LB->item(0)->setSelected(true);
        form.btnOKClick();
        EXPECT_EQ(form.result(), int(QDialog::Accepted));
        EXPECT_EQ(result, (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
        EXPECT_EQ(form.btnCancel->text(), language == lgFrench ? QStringLiteral("Annuler") : QStringLiteral("Cancel"));
        EXPECT_EQ(form.windowTitle(), language == lgFrench ? QStringLiteral("Sélection d'axes") : QStringLiteral("Axes selection"));
        SaveWindowShot(form, "HX_FORM_SHOTS", QStringLiteral("select-axes-%1.png").arg(language == lgFrench ? "fr" : "en"));
    }
}

TEST(SelectAxesFromTable, ExecuteChangesTheResultOnlyOnOk)
{
    TFormTestEnvironment env;
    QStringList result{QStringLiteral("amount")};
    const QStringList offered{QStringLiteral("Amount"), QStringLiteral("Date")};
    OnNextModal([](QDialog& d) {
        auto& form = static_cast<TfrmHxSelectAxesFromTable&>(d);
        // Amount is already preselected, so this makes two selected rows, which Cancel must
        // discard.
        form.LB->item(1)->setSelected(true);
        form.btnCancel->click();
    });
    EXPECT_EQ(TfrmHxSelectAxesFromTable::Execute(nullptr, offered, result), int(QDialog::Rejected));
    EXPECT_EQ(result, QStringList{QStringLiteral("amount")});
    OnNextModal([](QDialog& d) {
        auto& form = static_cast<TfrmHxSelectAxesFromTable&>(d);
        form.LB->item(1)->setSelected(true);
        form.btnOK->click();
    });
    EXPECT_EQ(TfrmHxSelectAxesFromTable::Execute(nullptr, offered, result), int(QDialog::Accepted));
    // The result takes the spelling of the offered columns: the caller's "amount" comes back as
    // "Amount".
    EXPECT_EQ(result, (QStringList{QStringLiteral("Amount"), QStringLiteral("Date")}));
}

} // namespace
