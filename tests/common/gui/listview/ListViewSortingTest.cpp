/*
 * Checks the row order that header clicks produce for each sort kind. Rows are added in a known
 * order, the header is clicked, and the labels or texts are read back from top to bottom. Besides
 * plain values the cases cover ties, empty cells, accents, letter case, check boxes and texts that
 * do not fit the sort kind. The last test checks that sorting leaves the selection and the current
 * row alone.
 */
#include "ListViewFixture.h"

namespace {

using SortingTest = ListViewFixture;

struct TSortCase {
    const char* Name;
    std::uint8_t Kind;
    QStringList Texts;        // column 1, in insertion order
    QStringList Ascending;    // row labels (column 0) after one click
    QStringList Descending;   // ... after a second click
};

// Rows are labelled r0, r1, ... in insertion order so that ties show whether
// the sort kept their order.
TEST_F(SortingTest, EachSortKindWithTiesAndEmptyCells)
{
    // Descending is not ascending read backwards, because ties keep their insertion order both
    // ways: the two "b" of the first case are r0, r2 in each list. Empty dates, and cells that are
    // no number, come last ascending and first descending. "2.5" and "2.50" tie, and "1E1" counts
    // as 10.
    const TSortCase cases[] = {
        {"text", lskText, {"b", "a", "b", "", "c"}, {"r3", "r1", "r0", "r2", "r4"}, {"r4", "r0", "r2", "r1", "r3"}},
        // Locale order puts the accented letter next to its base letter.
        {"text accents", lskText, {"f", "é", "e"}, {"r2", "r1", "r0"}, {"r0", "r1", "r2"}},
        {"dates", lskDateTime, {"06/07/2009", "", "01/01/2010"}, {"r0", "r2", "r1"}, {"r1", "r2", "r0"}},
        {"dates with ties and times", lskDateTime,
         {"01/01/2010 10:00", "", "01/01/2010", "31/12/2009", "01/01/2010", ""},
         {"r3", "r2", "r4", "r0", "r1", "r5"}, {"r1", "r5", "r0", "r2", "r4", "r3"}},
        {"numbers", lskNumber, {"10", "9", "abc"}, {"r1", "r0", "r2"}, {"r2", "r0", "r1"}},
        {"numbers with ties", lskNumber, {"2.5", "", "-1", "2.50", "1E1"},
         {"r2", "r0", "r3", "r4", "r1"}, {"r1", "r4", "r0", "r3", "r2"}},
    };
    for (const TSortCase& c : cases) {
        // Names the case in any failure message.
        SCOPED_TRACE(c.Name);
        m_list->Clear();
        m_list->SetColumnSortKind(1, c.Kind);
        for (int i = 0; i < c.Texts.size(); ++i)
            AddRow({QStringLiteral("r%1").arg(i), c.Texts[i]});
        // Start each case unsorted: the other column's click clears column 1's direction.
        m_list->SetColumnSortKind(1, lskNone);
        // Passing through lskNone has cleared the direction, so the first click below sorts
        // ascending.
        m_list->SetColumnSortKind(1, c.Kind);
        ClickHeader(1);
        EXPECT_EQ(ColumnTexts(0), c.Ascending);
        ClickHeader(1);
        EXPECT_EQ(ColumnTexts(0), c.Descending);
    }
}

TEST_F(SortingTest, TextComparisonIsCaseSensitive)
{
    // Equal texts would keep their insertion order; case makes them differ.
    AddRow({"r0", "a"});
    AddRow({"r1", "A"});
    ClickHeader(1);
    // The second half adds the same texts the other way round. Getting this order again means the
    // comparison decided it, not the insertion.
    const QStringList first = ColumnTexts(1);
    m_list->Clear();
    AddRow({"r0", "A"});
    AddRow({"r1", "a"});
    m_list->SetColumnSortKind(1, lskNone);
    m_list->SetColumnSortKind(1, lskText);
    ClickHeader(1);
    EXPECT_EQ(ColumnTexts(1), first);
}

TEST_F(SortingTest, CheckedRowsComeFirst)
{
    m_list->SetColumnSortKind(2, lskCheckState);
    const bool checked[] = {false, true, false, true};
    // The boxes are in column 0, though the check state kind was given to column 2. Checked rows
    // lead after the first click and follow after the second, each group in insertion order.
    for (int i = 0; i < 4; ++i)
        AddRow({QStringLiteral("r%1").arg(i)})->setCheckState(0, checked[i] ? Qt::Checked : Qt::Unchecked);
    ClickHeader(2);
    EXPECT_EQ(ColumnTexts(0), QStringList({"r1", "r3", "r0", "r2"}));
    ClickHeader(2);
    EXPECT_EQ(ColumnTexts(0), QStringList({"r0", "r2", "r1", "r3"}));
}

TEST_F(SortingTest, FirstColumnSortsByCaption)
{
    for (const char* caption : {"c", "a", "b"})
        AddRow({QString::fromUtf8(caption)});
    ClickHeader(0);
    EXPECT_EQ(ColumnTexts(0), QStringList({"a", "b", "c"}));
}

TEST_F(SortingTest, MixedNumbersAndTextsNeverBreakTheSort)
{
    // "10" < "5a" < "9" as texts but 9 < 10 as numbers: no consistent order exists.
    m_list->SetColumnSortKind(1, lskNumber);
    // 40 rows cycle through these 11 texts, so many values repeat.
    const QStringList texts = {"10", "5a", "9", "", "x", "7", "5a", "100", "-3", "abc", "9"};
    for (int i = 0; i < 40; ++i)
        AddRow({QStringLiteral("r%1").arg(i), texts[i % texts.size()]});
    ClickHeader(1);
    ClickHeader(1);
    EXPECT_EQ(m_list->topLevelItemCount(), 40);
    QStringList sorted = ColumnTexts(1);
    QStringList expected;
    for (int i = 0; i < 40; ++i)
        expected << texts[i % texts.size()];
    // No row order can be called right here, so both lists are sorted as plain strings: the test
    // asks only that no row was lost, doubled or changed.
    sorted.sort();
    expected.sort();
    EXPECT_EQ(sorted, expected);
}

TEST_F(SortingTest, SortingKeepsSelectionAndCurrentRow)
{
    for (const char* caption : {"c", "a", "b"})
        AddRow({QString::fromUtf8(caption)});
    QTreeWidgetItem* b = m_list->topLevelItem(2);
    // Done before the signal is connected, so this change of selection is not counted.
    m_list->setCurrentItem(b);
    int selectionSignals = 0;
    QObject::connect(m_list, &QTreeWidget::itemSelectionChanged, [&] { ++selectionSignals; });
    ClickHeader(0);
    EXPECT_EQ(m_list->currentItem(), b);
    ASSERT_EQ(m_list->selectedItems().size(), 1);
    EXPECT_EQ(m_list->selectedItems().first(), b);
    // The same item object has moved from index 2 to 1.
    EXPECT_EQ(m_list->indexOfTopLevelItem(b), 1);
    EXPECT_EQ(selectionSignals, 0);
}

} // namespace
