/*
 * Drives a four-column grid as its user would and checks which rows remain, what the filter text
 * says and how columns group. Most tests take the same five rows from MakeFilterGrid, set a filter
 * through a list pick, a condition object or the dialog, then compare the names left in column 0,
 * which tells the rows apart. Mouse tests send synthetic events to the header or the group box,
 * and need the owner widget sized and shown first so that sections and buttons have real
 * positions. The fixture holds the environment and the owner widget; each test holds its own grid,
 * which goes before them.
 */
#include "GridMouse.h"
#include "GridTestSupport.h"

#include "common/base/DateTime.h"
#include "common/lang/LibraryTexts.h"
#include "common/text/FormatDateTime.h"
#include "forms/grid/GridCustomFilterDialog.h"
#include "forms/grid/GridWidgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The last part of the key is what TFourColumnGrid returns from GridClassName, so renaming that
// string means changing this one too.
const QString kFilterGridKey = QStringLiteral("Software\\Ombrel\\HXClient\\GridLayout\\TFourColumnGrid");

// The fixture of the filter, the group box and their texts: the library's
// texts in the environment's language, put back afterwards.
class GridFilterTest : public ::testing::Test {
protected:
    // The environment member is built before this body runs, so the library texts are translated
    // once the language is set. French is the default, which is why most expectations read "et",
    // "ou" or "(Tous)".
    explicit GridFilterTest(unsigned char language = lgFrench) : m_env(language) { Languages()->TranslateLibraryTexts(); }
    // This body runs before the members are destroyed, so the texts are reset while the
    // environment still exists.
    ~GridFilterTest() override { ResetLibraryTexts(); }

    // Names a..e; counts; dates (one blank); kinds (one blank).
    std::unique_ptr<TFourColumnGrid> MakeFilterGrid()
    {
        // The grid is built on m_owner but held by the test, so it has to be released before
        // m_owner is destroyed or replaced.
        auto grid = std::make_unique<TFourColumnGrid>(m_owner.get());
        // The added 0.5 makes this noon, while gamma below has midnight of the same day. The pair
        // shows whether a comparison or a list entry ignores the time.
        grid->AddRow(QStringLiteral("alpha"), 2, THxGridView::DateTimeToVariant(EncodeDate(2024, 1, 2) + 0.5),
                     QStringLiteral("x"));
        grid->AddRow(QStringLiteral("beta"), 10, THxGridView::DateTimeToVariant(EncodeDate(2023, 12, 15)),
                     QStringLiteral("y"));
        grid->AddRow(QStringLiteral("gamma"), 1, THxGridView::DateTimeToVariant(EncodeDate(2024, 1, 2)),
                     QStringLiteral("x"));
        // The only row with blanks: an invalid QVariant for the date and a null string for the
        // kind. Tests of blank conditions expect exactly this name.
        grid->AddRow(QStringLiteral("delta"), 7, QVariant(), QString());
        // The capital A checks comparisons without regard to case, and 100 checks that counts sort
        // as numbers, since as text it would come before 2.
        grid->AddRow(QStringLiteral("Alphabet"), 100, THxGridView::DateTimeToVariant(EncodeDate(2022, 5, 1)),
                     QStringLiteral("y"));
        return grid;
    }
    static QStringList ListTexts(const TGridFilterList& list)
    {
        QStringList texts;
        for (int row = 0; row < list.count(); ++row)
            texts << list.item(row)->text();
        return texts;
    }
    // The entries of column `id`'s filter list, the list closed again.
    static QStringList FilterListTexts(THxGridView& grid, int id)
    {
        TGridFilterList* list = grid.ShowFilterList(id);
        // The texts are copied out before the list closes, so nothing here touches the list
        // afterwards.
        const QStringList texts = ListTexts(*list);
        list->close();
        return texts;
    }
    // Picks `text` in the filter list of column `id`.
    void Pick(THxGridView& grid, int id, const QString& text)
    {
        TGridFilterList* list = grid.ShowFilterList(id);
        const auto found = list->findItems(text, Qt::MatchExactly);
        // Exactly one entry must match, which also catches duplicate entries. A failed ASSERT
        // leaves only this helper, not the calling test, so the test goes on with the filter
        // unchanged.
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        list->Choose(list->row(found[0]));
        // Lets events posted by the choice be handled before the caller looks at the grid.
        QApplication::processEvents();
    }

    // Declared before m_owner, so it is built first and destroyed last: widgets never outlive the
    // environment.
    TGridTestEnvironment m_env;
    std::unique_ptr<QWidget> m_owner = std::make_unique<QWidget>();
};

class GridFilterEnglishTest : public GridFilterTest {
protected:
    GridFilterEnglishTest() : GridFilterTest(lgEnglish) {}
};

TEST(GridFilterLike, WildcardsStandForOneOrAnyCharactersWithoutRegardToCase)
{
    // The pattern must cover the whole text, so "Enquête" alone does not match "Enquête A". A %
    // may take nothing, as in "ab" against "a_%", where _ takes b. It must also be able to take
    // more on a second try: for "abcbc" against "a%bc", stopping at the first bc leaves "bc" over,
    // so % has to take that first "bc" and let the pattern end on the second.
    const struct {
        const char* Text;
        const char* Pattern;
        bool Matches;
    } cases[] = {
        {"Enquête A", "enquête a", true}, {"Enquête A", "Enquête", false}, {"Enquête A", "Enq%", true},
        {"Enquête A", "%A", true},        {"Enquête A", "%qu%", true},     {"Enquête A", "Enqu_te _", true},
        {"Enquête A", "Enqu_te", false},  {"", "%", true},                 {"", "_", false},
        {"abc", "a%%c", true},            {"abcbc", "a%bc", true},         {"abcbd", "a%bc", false},
        {"a%b", "a%b", true},             {"ab", "a_%", true},             {"a", "a_%", false},
    };
    // Decoding as UTF-8 makes ê a single character, which is what lets one _ stand for it in
    // "Enqu_te _".
    for (const auto& c : cases)
        EXPECT_EQ(GridLikeMatches(QString::fromUtf8(c.Text), QString::fromUtf8(c.Pattern)), c.Matches)
            << c.Text << " LIKE " << c.Pattern;
}

TEST_F(GridFilterTest, ConditionsCompareByTheColumnsTypeAndDatesWithoutTime)
{
    auto grid = MakeFilterGrid();
    // Formatted by the library rather than written out, so the operand follows whatever date
    // format is in force.
    const QString day = DateToStr(EncodeDate(2024, 1, 2));
    // Each case names the rows that must remain, in view order. Count <= 7 keeps 2, 1 and 7, so
    // alpha, gamma and delta. A blank date is not less than the day, yet it does differ from it:
    // delta is missing from Less and present in NotEqual. NOT LIKE '%a' leaves Alphabet alone, the
    // one name that does not end in a.
    const struct {
        int Id;
        TGridFilterOperator Op;
        QString Text;
        QStringList Names;
    } cases[] = {
        {1, TGridFilterOperator::Greater, "7", {"beta", "Alphabet"}},
        {1, TGridFilterOperator::LessOrEqual, "7", {"alpha", "gamma", "delta"}},
        {1, TGridFilterOperator::NotEqual, "2", {"beta", "gamma", "delta", "Alphabet"}},
        {2, TGridFilterOperator::Equal, day, {"alpha", "gamma"}},
        {2, TGridFilterOperator::Less, day, {"beta", "Alphabet"}},
        {2, TGridFilterOperator::Blank, {}, {"delta"}},
        {2, TGridFilterOperator::NotEqual, day, {"beta", "delta", "Alphabet"}},
        {0, TGridFilterOperator::Equal, "ALPHA", {"alpha"}},
        {0, TGridFilterOperator::Like, "alpha%", {"alpha", "Alphabet"}},
        {0, TGridFilterOperator::NotLike, "%a", {"Alphabet"}},
        {0, TGridFilterOperator::GreaterOrEqual, "d", {"gamma", "delta"}},
        {3, TGridFilterOperator::NotBlank, {}, {"alpha", "beta", "gamma", "Alphabet"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.toStdString() + " on column " + std::to_string(c.Id));
        // The typed text is converted by the column's own value type, so "7" is compared as a
        // number on Count and as text on Name.
        const auto condition = MakeGridFilterCondition(c.Op, c.Text, grid->ColumnById(c.Id)->ValueType);
        ASSERT_TRUE(condition);
        // A single condition: there is no second one, so the last field, which joins by "or" when
        // true, has nothing to join here.
        grid->SetCustomFilter(c.Id, TGridCustomFilter{*condition, std::nullopt, false});
        EXPECT_EQ(grid->ColumnTexts(0), c.Names);
        // Each case has to start from all five rows.
        grid->ClearFilter();
    }
    // A word is no number nor date: the dialog refuses it.
    EXPECT_FALSE(MakeGridFilterCondition(TGridFilterOperator::Equal, QStringLiteral("ten"), TGridValueType::Integer));
    EXPECT_FALSE(MakeGridFilterCondition(TGridFilterOperator::Less, QStringLiteral("soon"), TGridValueType::DateTime));
    // The whole text must be a number; one trailing letter is enough to refuse it.
    EXPECT_FALSE(MakeGridFilterCondition(TGridFilterOperator::Greater, QStringLiteral("2,5x"), TGridValueType::Float));
    // LIKE takes its operand as a pattern, so text that is no integer is accepted even for an
    // integer column.
    EXPECT_TRUE(MakeGridFilterCondition(TGridFilterOperator::Like, QStringLiteral("1%"), TGridValueType::Integer));
}

TEST_F(GridFilterTest, TwoConditionsJoinByAndOrOr)
{
    auto grid = MakeFilterGrid();
    const auto over1 = *MakeGridFilterCondition(TGridFilterOperator::Greater, QStringLiteral("1"), TGridValueType::Integer);
    const auto under10 = *MakeGridFilterCondition(TGridFilterOperator::Less, QStringLiteral("10"), TGridValueType::Integer);
    const auto is100 = *MakeGridFilterCondition(TGridFilterOperator::Equal, QStringLiteral("100"), TGridValueType::Integer);
    // Both bounds are strict: of 2, 10, 1, 7 and 100 only 2 and 7 lie between 1 and 10, which are
    // alpha and delta.
    grid->SetCustomFilter(1, TGridCustomFilter{over1, under10, false});
    EXPECT_EQ(grid->ColumnTexts(0), (QStringList{"alpha", "delta"}));
    EXPECT_EQ(grid->FilterText(), QStringLiteral("(Count > '1' et Count < '10')"));
    // With "or", the counts 2, 1 and 7 pass the first condition and 100 the second. Only beta's 10
    // fails both.
    grid->SetCustomFilter(1, TGridCustomFilter{under10, is100, true});
    EXPECT_EQ(grid->ColumnTexts(0), (QStringList{"alpha", "gamma", "delta", "Alphabet"}));
    EXPECT_EQ(grid->FilterText(), QStringLiteral("(Count < '10' ou Count = '100')"));
}

TEST_F(GridFilterTest, FilterListOffersTheValuesOfTheRowsTheOtherFiltersLetThrough)
{
    auto grid = MakeFilterGrid();
    const QString all = QStringLiteral("(Tous)"), custom = QStringLiteral("(Personnalisé)");
    const QString blanks = QStringLiteral("(Vides)"), nonBlanks = QStringLiteral("(Non vides)");
    // Numbers by value, dates by day (one entry for the two times of a day), blanks apart.
    EXPECT_EQ(FilterListTexts(*grid, 1), (QStringList{all, custom, "1", "2", "7", "10", "100"}));
    // The two blank entries appear here because delta has no date. Count has no blank value, so
    // its list above goes without them.
    EXPECT_EQ(FilterListTexts(*grid, 2),
              (QStringList{all, custom, blanks, nonBlanks, DateToStr(EncodeDate(2022, 5, 1)),
                           DateToStr(EncodeDate(2023, 12, 15)), DateToStr(EncodeDate(2024, 1, 2))}));
    // Kind x belongs to alpha and gamma, whose counts are 2 and 1; that is why the list of column
    // 1 shrinks to those two values below.
    Pick(*grid, 3, QStringLiteral("x"));
    EXPECT_EQ(grid->ColumnTexts(0), (QStringList{"alpha", "gamma"}));
    EXPECT_EQ(grid->FilterText(), QStringLiteral("Kind = 'x'"));
    // The other columns list the filtered rows' values; the filtered one all of its own.
    EXPECT_EQ(FilterListTexts(*grid, 1), (QStringList{all, custom, "1", "2"}));
    // A column's own filter is left out when its list is filled, otherwise the user could not
    // switch from x straight to y.
    TGridFilterList* kinds = grid->ShowFilterList(3);
    EXPECT_EQ(ListTexts(*kinds), (QStringList{all, custom, blanks, nonBlanks, "x", "y"}));
    // The list opens on the value in force.
    EXPECT_EQ(kinds->currentItem()->text(), QStringLiteral("x"));
    kinds->close();

    Pick(*grid, 3, blanks);
    EXPECT_EQ(grid->ColumnTexts(0), QStringList{"delta"});
    EXPECT_EQ(grid->FilterText(), QStringLiteral("Kind est vide"));
    Pick(*grid, 3, nonBlanks);
    EXPECT_EQ(grid->ColumnTexts(0).size(), 4);
    // The "all" entry removes the column's filter altogether, so the column no longer counts as
    // filtered and the text is empty.
    Pick(*grid, 3, all);
    EXPECT_EQ(grid->ColumnTexts(0).size(), 5);
    EXPECT_FALSE(grid->ColumnById(3)->Filtered());
    EXPECT_TRUE(grid->FilterText().isEmpty());
}

TEST_F(GridFilterTest, FilterValuesWithMenuCharactersStayAsTheyAre)
{
    auto grid = MakeFilterGrid();
    const int r = grid->View()->AppendRecord();
    // In a Qt menu, & marks a shortcut letter and a tab sets off the key text. Here both must
    // survive in the entry's text and in the comparison. The row's other columns stay unset.
    grid->View()->SetValue(r, 0, QStringLiteral("R&D\tlab"));
    Pick(*grid, 0, QStringLiteral("R&D\tlab"));
    EXPECT_EQ(grid->ColumnTexts(0), QStringList{"R&D\tlab"});
}

TEST_F(GridFilterTest, CustomFilterDialogSetsTwoConditionsAndRefusesAValueOfAnotherType)
{
    auto grid = MakeFilterGrid();
    m_owner->show();
    // Set up before EditCustomFilter is called, because the dialog is modal: the checks inside it
    // have to run while that call is still in progress.
    OnNextModal([](QDialog& dialog) {
        auto& filter = static_cast<TGridCustomFilterDialog&>(dialog);
        EXPECT_EQ(filter.windowTitle(), QStringLiteral("Fitre personnalisé"));
        QStringList labels;
        for (const QLabel* label : filter.findChildren<QLabel*>())
            labels << label->text();
        EXPECT_TRUE(labels.contains(QStringLiteral("Montrer les lignes vérifiants :")));
        EXPECT_TRUE(labels.contains(QStringLiteral("Count")));
        EXPECT_TRUE(labels.contains(QStringLiteral("Utilisez _ comme joker pour un seul caractère")));
        EXPECT_TRUE(labels.contains(QStringLiteral("Utilisez % comme joker pour plusieurs caractères")));
        EXPECT_EQ(filter.AndButton()->text(), QStringLiteral("ET"));
        EXPECT_EQ(filter.OrButton()->text(), QStringLiteral("OU"));
        EXPECT_EQ(filter.OperatorBox(0)->itemText(0), QStringLiteral("est égal"));
        EXPECT_EQ(filter.OperatorBox(0)->count(), 10);
        // The second operator box begins with an empty entry where the first has "est égal", so an
        // index must be read against its own box.
        EXPECT_EQ(filter.OperatorBox(1)->itemText(0), QString());
        // One entry for each distinct count: 1, 2, 7, 10 and 100.
        EXPECT_EQ(filter.ValueBox(0)->count(), 5);

        filter.OperatorBox(0)->setCurrentIndex(2); // is less than
        filter.ValueBox(0)->setEditText(QStringLiteral("deux"));
        filter.OperatorBox(1)->setCurrentIndex(9); // is blank
        // A blank test takes no operand, so its value box is disabled.
        EXPECT_FALSE(filter.ValueBox(1)->isEnabled());
        filter.OrButton()->setChecked(true);
        // "deux" is no integer, so accepting shows a message and keeps the dialog open with its
        // settings. Only the value needs correcting before OK is clicked below.
        filter.accept();
        EXPECT_TRUE(filter.isVisible());
        filter.ValueBox(0)->setEditText(QStringLiteral("2"));
        filter.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_TRUE(grid->EditCustomFilter(1));
    // The full list of messages is compared, so the second, valid attempt must have shown none.
    EXPECT_EQ(m_env.Boxes->Texts(), QStringList{"Valeur invalide"});
    // Only gamma's count of 1 is below 2, and no row has a blank count, so the second condition
    // adds nothing.
    EXPECT_EQ(grid->ColumnTexts(0), QStringList{"gamma"});
    EXPECT_EQ(grid->FilterText(), QStringLiteral("(Count < '2' ou Count est vide)"));

    // The dialog opens with the filter in place; cancelled, it leaves it.
    OnNextModal([](QDialog& dialog) {
        auto& filter = static_cast<TGridCustomFilterDialog&>(dialog);
        EXPECT_EQ(filter.OperatorBox(0)->currentIndex(), 2);
        EXPECT_EQ(filter.ValueBox(0)->currentText(), QStringLiteral("2"));
        EXPECT_EQ(filter.OperatorBox(1)->currentIndex(), 9);
        EXPECT_TRUE(filter.OrButton()->isChecked());
        dialog.reject();
    });
    // The result tells whether the dialog was accepted, so cancelling gives false and the rows
    // stay as filtered.
    EXPECT_FALSE(grid->EditCustomFilter(1));
    EXPECT_EQ(grid->ColumnTexts(0), QStringList{"gamma"});
}

TEST_F(GridFilterTest, FilterBoxShowsTheFilterAndClearsIt)
{
    auto grid = MakeFilterGrid();
    m_owner->resize(600, 300);
    // A child of a hidden widget never reports itself visible, so without this the check that the
    // box starts hidden would prove nothing.
    m_owner->show();
    QApplication::processEvents();
    EXPECT_FALSE(grid->FilterBox()->isVisible());
    Pick(*grid, 3, QStringLiteral("y"));
    grid->SetCustomFilter(0, {*MakeGridFilterCondition(TGridFilterOperator::Like, QStringLiteral("al%"),
                                                       TGridValueType::String),
                              std::nullopt, false});
    EXPECT_TRUE(grid->FilterBox()->isVisible());
    // The text follows column order, not the order the filters were set in: Name comes first
    // although Kind was filtered before it.
    EXPECT_EQ(grid->FilterBox()->Text(), QStringLiteral("Name LIKE 'al%' et Kind = 'y'"));
    // Filters on different columns must all pass. Kind y gives beta and Alphabet, and 'al%' gives
    // alpha and Alphabet.
    EXPECT_EQ(grid->ColumnTexts(0), QStringList{"Alphabet"});
    grid->FilterBox()->ClearButton()->click();
    EXPECT_FALSE(grid->FilterBox()->isVisible());
    EXPECT_EQ(grid->ColumnTexts(0).size(), 5);
}

TEST_F(GridFilterTest, FilteringKeepsTheGroupsTheUserClosed)
{
    auto grid = MakeFilterGrid();
    grid->GroupByColumn(3);
    // Looks the group up afresh on each call, because a QModelIndex is not to be kept across
    // changes to the model. It gives an invalid index when no group has that kind.
    const auto groupOf = [&](const QString& kind) {
        for (const QModelIndex& group : grid->View()->GroupRows())
            if (grid->View()->GroupValue(group).toString() == kind)
                return group;
        return QModelIndex();
    };
    grid->Grid()->collapse(groupOf(QStringLiteral("x")));
    // Count 2 belongs to alpha alone, so group x stays with one row while group y loses all of its
    // rows and has to come back when the filter is cleared.
    Pick(*grid, 1, QStringLiteral("2"));
    EXPECT_FALSE(grid->Grid()->isExpanded(groupOf(QStringLiteral("x"))));
    grid->ClearFilter();
    EXPECT_FALSE(grid->Grid()->isExpanded(groupOf(QStringLiteral("x"))));
    // Shows that x was kept closed by itself, and that clearing the filter did not simply leave
    // every group closed.
    EXPECT_TRUE(grid->Grid()->isExpanded(groupOf(QStringLiteral("y"))));
}

// -- dragging columns into the group box and out -------------------------------

TEST_F(GridFilterTest, HeadersDraggedIntoTheGroupBoxGroupAndDraggedBackUngroup)
{
    for (const bool single : {true, false}) {
        SCOPED_TRACE(single);
        // A fresh owner for each round; the previous round's grid went at the end of its loop
        // body, before this replaces the widget it was built on.
        m_owner = std::make_unique<QWidget>();
        auto grid = MakeFilterGrid();
        grid->SingleGroup = single;
        m_owner->resize(700, 300);
        m_owner->show();
        grid->ApplyBestFit();
        QApplication::processEvents();
        QWidget* box = grid->GroupBox();
        const QPoint inBox = box->mapToGlobal(QPoint(box->width() - 40, box->height() / 2));
        DragGridMouse(grid->Header()->viewport(), SectionCentre(*grid, 3), inBox);
        ASSERT_EQ(grid->View()->GroupedColumns().size(), 1u);
        EXPECT_EQ(grid->ColumnById(3)->GroupIndex, 0);
        EXPECT_FALSE(grid->ColumnById(3)->Visible());
        // Grouping hides the column but keeps its place in the order.
        EXPECT_EQ(grid->ColumnIndexOf(3), 3);
        DragGridMouse(grid->Header()->viewport(), SectionCentre(*grid, 1), inBox);
        const auto grouped = grid->View()->GroupedColumns();
        // A main list keeps one grouped column: the first shows again.
        ASSERT_EQ(grouped.size(), single ? 1u : 2u);
        EXPECT_EQ(grid->ColumnById(3)->Visible(), single);
        // The newest grouped column is last in the list, so back() is column 1 in both rounds,
        // whether or not it replaced column 3.
        EXPECT_EQ(grouped.back()->Tag, 1);
        const auto buttons = static_cast<TGridGroupBox*>(box)->Buttons();
        ASSERT_EQ(buttons.size(), grouped.size());

        // Back out onto the header, where the first column sits: it shows there.
        const QPoint onFirst = grid->Header()->viewport()->mapToGlobal(SectionCentre(*grid, 0));
        // Each button pairs with a rectangle in the box's own coordinates, so its centre can serve
        // as the start of the drag as it is.
        DragGridMouse(box, buttons.back().second.center(), onFirst);
        EXPECT_EQ(grid->ColumnById(1)->GroupIndex, -1);
        EXPECT_TRUE(grid->ColumnById(1)->Visible());
        // The drop point decides the place: column 1 lands ahead of column 0 instead of returning
        // to its old position.
        EXPECT_EQ(grid->ColumnIndexOf(1), 0);
        EXPECT_EQ(grid->View()->GroupedColumns().size(), single ? 0u : 1u);
        // A click on a button without dragging it leaves the grouping.
        if (!single) {
            const QPoint at = static_cast<TGridGroupBox*>(box)->Buttons()[0].second.center();
            // Start and target are the same point, so every move in between lands there too and
            // the press never becomes a drag.
            DragGridMouse(box, at, box->mapToGlobal(at));
            EXPECT_EQ(grid->ColumnById(3)->GroupIndex, 0);
        }
    }
}

TEST_F(GridFilterTest, AClickOnTheFilterButtonOpensTheListWithoutSorting)
{
    auto grid = MakeFilterGrid();
    m_owner->resize(700, 300);
    m_owner->show();
    grid->ApplyBestFit();
    QApplication::processEvents();
    QWidget* viewport = grid->Header()->viewport();
    const QPoint button = grid->Header()->FilterButtonRect(0).center();
    SendGridMouse(viewport, QEvent::MouseButtonPress, button, Qt::LeftButton);
    SendGridMouse(viewport, QEvent::MouseButtonRelease, button, Qt::NoButton);
    auto* list = qobject_cast<QListWidget*>(QApplication::activePopupWidget());
    ASSERT_NE(list, nullptr);
    // The popup must be the list of the column whose button was pressed, and the same click must
    // leave that column unsorted.
    EXPECT_EQ(static_cast<TGridFilterList*>(list)->ColumnId(), 0);
    EXPECT_EQ(grid->ColumnById(0)->SortOrder, soNone);
    // Closed first, so that the next click is made with no popup open.
    list->close();
    // A click beside it sorts.
    SendGridMouse(viewport, QEvent::MouseButtonPress, SectionCentre(*grid, 0), Qt::LeftButton);
    SendGridMouse(viewport, QEvent::MouseButtonRelease, SectionCentre(*grid, 0), Qt::NoButton);
    EXPECT_EQ(grid->ColumnById(0)->SortOrder, soAscending);
}

TEST_F(GridFilterTest, DraggedGroupingIsStoredAsTheGroupColumn)
{
    {
        auto grid = MakeFilterGrid();
        m_owner->resize(700, 300);
        m_owner->show();
        QApplication::processEvents();
        QWidget* box = grid->GroupBox();
        DragGridMouse(grid->Header()->viewport(), SectionCentre(*grid, 2),
                      box->mapToGlobal(QPoint(box->width() / 2, box->height() / 2)));
        // Saved while the grid is still alive; it is destroyed at the end of this block, before
        // its owner is replaced.
        grid->SaveLayout();
    }
    EXPECT_EQ(m_env.Store->ReadInteger(TSettingsHive::User, kFilterGridKey, QStringLiteral("GroupColumn")), 2);
    // A new owner and a new grid share only the store with the first ones, so the grouping found
    // below can have come only from the saved layout.
    m_owner = std::make_unique<QWidget>();
    auto grid = MakeFilterGrid();
    grid->LoadLayout();
    ASSERT_EQ(grid->View()->GroupedColumns().size(), 1u);
    EXPECT_EQ(grid->View()->GroupedColumns()[0]->Tag, 2);
    // Saving after ungrouping must also take back the stored 2, or the next load would group by
    // the date again.
    grid->UngroupColumn(2);
    grid->SaveLayout();
    EXPECT_FALSE(m_env.Store->ReadInteger(TSettingsHive::User, kFilterGridKey, QStringLiteral("GroupColumn")));
}

TEST_F(GridFilterEnglishTest, TheListAndTheDialogSpeakEnglish)
{
    auto grid = MakeFilterGrid();
    TGridFilterList* list = grid->ShowFilterList(2);
    // Only the four fixed entries are compared; the dates that follow depend on the date format.
    EXPECT_EQ(ListTexts(*list).mid(0, 4), (QStringList{"(All)", "(Custom...)", "(Blanks)", "(NonBlanks)"}));
    list->close();
    // Built directly and never shown, so its texts can be read without a modal handler. It gets no
    // values to offer and no filter to start from.
    TGridCustomFilterDialog dialog(m_owner.get(), QStringLiteral("Kind"), TGridValueType::String, {}, std::nullopt);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Custom Filter"));
    EXPECT_EQ(dialog.OperatorBox(0)->itemText(6), QStringLiteral("LIKE"));
    EXPECT_EQ(dialog.AndButton()->text(), QStringLiteral("AND"));
    Pick(*grid, 2, QStringLiteral("(Blanks)"));
    // "Date" is the caption the grid was given; only the words of the operator come from the
    // translated texts.
    EXPECT_EQ(grid->FilterText(), QStringLiteral("Date is blank"));
}

} // namespace

namespace {

// Every column's header shows its filter button, filtered or not.
TEST_F(GridFilterTest, EveryHeaderShowsItsFilterButton)
{
    auto grid = MakeFilterGrid();
    m_owner->resize(700, 300);
    m_owner->show();
    grid->ApplyBestFit();
    // One filtered column among four gives both looks of the button in a single picture.
    grid->SetFilterValue(3, QStringLiteral("x"));
    QApplication::processEvents();
    const QImage header = grid->Header()->viewport()->grab().toImage();
    for (int id = 0; id < 4; ++id) {
        // Two pixels in from the corner, past the outer edge, so the sample is taken from the
        // button's background.
        const QPoint inside = grid->Header()->FilterButtonRect(id).topLeft() + QPoint(2, 2);
        EXPECT_EQ(header.pixelColor(inside), id == 3 ? QColor(0xff, 0xd8, 0x8a) : QColor(0xe3, 0xef, 0xff)) << id;
    }
}

} // namespace

namespace {

// The first column grouped, then dragged back onto the left edge of the
// column that took its place: it shows first again.
TEST_F(GridFilterTest, FirstColumnDraggedOutOfTheGroupBoxShowsFirstAgain)
{
    auto grid = MakeFilterGrid();
    m_owner->resize(700, 300);
    m_owner->show();
    grid->ApplyBestFit();
    QApplication::processEvents();
    auto* box = static_cast<TGridGroupBox*>(grid->GroupBox());
    // Drags straight up: the horizontal position stays that of column 0's header and only the
    // height changes to the middle of the box.
    DragGridMouse(grid->Header()->viewport(), SectionCentre(*grid, 0),
                  box->mapToGlobal(QPoint(SectionCentre(*grid, 0).x(), box->height() / 2)));
    ASSERT_EQ(grid->ColumnById(0)->GroupIndex, 0);
    // With column 0 hidden, the left end of the header belongs to column 1. Two pixels in is still
    // on that section, close enough to its edge for the drop to go before it.
    const QPoint leftEdge = grid->Header()->viewport()->mapToGlobal(QPoint(2, grid->Header()->height() / 2));
    DragGridMouse(box, box->Buttons()[0].second.center(), leftEdge);
    EXPECT_EQ(grid->ColumnById(0)->GroupIndex, -1);
    EXPECT_TRUE(grid->ColumnById(0)->Visible());
    EXPECT_EQ(grid->ColumnIndexOf(0), 0);
}

} // namespace
