/*
 * Tests hyperlinks and list data sources, objects that are anchored at one cell but may be asked
 * on behalf of another. Relative references are moved by the distance between the anchor and the
 * asking cell, so one object can serve many cells. Sources turn a range, a named list, a formula
 * or a fixed list into item texts through AssignItems, which replaces the list it is given.
 * Inserting rows and renaming sheets must carry anchors and references along.
 */
#include "ObjectsFixture.h"

#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/comparison/TextComparison.h"

namespace {

using HyperlinkTest = ObjectsTest;
using DataSourceTest = ObjectsTest;

std::unique_ptr<TssHyperlink> Link(const TssCell& anchor, const QString& text)
{
    auto link = std::make_unique<TssHyperlink>(anchor);
    link->SetFormulaText(text, anchor.GetWorkbook()->FormatSettings(), flEN);
    return link;
}

TEST_F(HyperlinkTest, RelativeTargetFollowsTheCell)
{
    SetText(sheet, 3, 2, QStringLiteral("two"));
    SetText(sheet, 3, 5, QStringLiteral("five"));
    // Anchored at B2 and aimed at C2, one column to the right. Asked for B5, three rows lower, the
    // same link gives C5.
    auto link = Link(Cell(2, 2), QStringLiteral("=C2"));
    EXPECT_EQ(link->Evaluate(Cell(2, 2))->GetText(), QStringLiteral("two"));
    EXPECT_EQ(link->Evaluate(Cell(2, 5))->GetText(), QStringLiteral("five"));
    EXPECT_EQ(link->ToText(Cell(2, 5)), QStringLiteral("C5"));
}

TEST_F(HyperlinkTest, InvalidTextIsKeptAndEvaluatesToSyntaxError)
{
    auto link = std::make_unique<TssHyperlink>(Cell(1, 1));
    // The call reports failure but the formula object remains, so the bad text isn't lost and
    // evaluation gives a syntax error instead of a null value.
    EXPECT_FALSE(link->SetFormulaText(QStringLiteral("=SUM("), workbook.FormatSettings(), flEN));
    ASSERT_NE(link->Formula(), nullptr);
    TssValuePtr value = link->Evaluate(Cell(1, 1));
    EXPECT_TRUE(value->IsError());
    EXPECT_EQ(value->GetErrorCode(), errSyntax);
}

TEST_F(HyperlinkTest, AnchorsInsideTheInsertedBandMoveDown)
{
    SetNumber(sheet, 1, 20, 1); // the data reach row 20
    struct Case {
        int anchorRow;
        int expectedRow;
    };
    // Three rows are inserted at row 4. The anchor in row 4 itself moves to 7, as do those below
    // it by three, while row 2 stays.
    for (const Case& c : {Case{10, 13}, Case{2, 2}, Case{4, 7}, Case{20, 23}}) {
        auto link = Link(Cell(2, c.anchorRow), QStringLiteral("=\"x\""));
        link->ShiftRows(sheet, sheet, 3, ssRect(1, 4, ssMaxCol, 4));
        EXPECT_EQ(link->Anchor().GetRow(), c.expectedRow) << c.anchorRow;
    }
    // An anchor on another sheet stays in row 10, although the band would cover it if only the row
    // were looked at.
    auto other = Link(TssCell(data, 2, 10), QStringLiteral("=\"x\""));
    other->ShiftRows(data, sheet, 3, ssRect(1, 4, ssMaxCol, 4));
    EXPECT_EQ(other->Anchor().GetRow(), 10);
}

TEST_F(HyperlinkTest, SheetRenameRewritesTheTarget)
{
    // The sheet takes over the link and the returned pointer merely observes it. Being held by the
    // sheet is what lets the workbook-wide rename reach it.
    TssHyperlink* link = sheet->AddHyperlink(Link(Cell(1, 1), QStringLiteral("=Data!A1")));
    workbook.SetSheetName(data, QStringLiteral("Info"));
    workbook.RenameSheetReferences(QStringLiteral("Data"), QStringLiteral("Info"));
    EXPECT_EQ(link->ToText(Cell(1, 1)), QStringLiteral("Info!A1"));
}

// Data sources ----------------------------------------------------------------

TEST_F(DataSourceTest, RelativeRangeMovesWithTheCell)
{
    for (int row = 1; row <= 12; ++row)
        SetNumber(sheet, 1, row, row);
    // Empty flags make both corners relative. From the anchor B1 to the asking cell B3 is two
    // rows, so A1:A10 becomes A3:A12 and the items run from 3 to 12.
    auto source = TssDataSource::CreateRange(Cell(2, 1), QString(), Range(QStringLiteral("A1:A10")), TssRefFlags{});
    EXPECT_EQ(source->GetSourceText(Cell(2, 3), workbook.FormatSettings(), flEN), QStringLiteral("A3:A12"));
    QStringList items;
    ASSERT_TRUE(source->AssignItems(Cell(2, 3), items, 0));
    EXPECT_EQ(items.first(), QStringLiteral("3"));
    EXPECT_EQ(items.last(), QStringLiteral("12"));
    EXPECT_EQ(items.size(), 10);
    EXPECT_TRUE(source->IsFullyRelative());
}

TEST_F(DataSourceTest, ItemsAreDistinctAndSortedStablyAsTheWorkbookComparesTexts)
{
    // The thread's comparison outside an evaluation is not the workbook's.
    const TssTextComparisonScope thread(2);
    Column(sheet, 1, {QStringLiteral("b"), QStringLiteral("B"), QString(), QStringLiteral("a"), QStringLiteral("b")});
    sheet->Cells().Values().SetValue(1, 3, TssValue::CreateString(QString()));
    auto source = TssDataSource::CreateRange(Cell(2, 1), QStringLiteral("Sheet1"), Range(QStringLiteral("$A$1:$A$9")),
                                             TssRefFlags{1, 1, 1, 1});
    struct Case {
        uint8_t mode;
        int order;
        QStringList expected;
    };
    // The blank cells give no item. In modes 0 and 1 "B" equals "b" and the first spelling met is
    // kept. Order 0 leaves the order of the cells, 1 sorts upwards and -1 downwards.
    for (const Case& c : {Case{1, 0, {QStringLiteral("b"), QStringLiteral("a")}},
                          Case{1, 1, {QStringLiteral("a"), QStringLiteral("b")}},
                          Case{1, -1, {QStringLiteral("b"), QStringLiteral("a")}},
                          Case{0, 1, {QStringLiteral("a"), QStringLiteral("b")}},
                          // Ordinal: case tells items apart, capitals first.
                          Case{2, 1, {QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("b")}}}) {
        workbook.SetTextComparisonMode(c.mode);
        // The stale entry proves that old content is replaced and not added to.
        QStringList items{QStringLiteral("stale")};
        EXPECT_TRUE(source->AssignItems(Cell(2, 1), items, c.order));
        EXPECT_EQ(items, c.expected) << int(c.mode) << " " << c.order;
    }
    EXPECT_FALSE(source->IsFullyRelative());
}

TEST_F(DataSourceTest, SourcesWithoutAOneDimensionalRangeGiveNoItems)
{
    Column(sheet, 1, {QStringLiteral("x"), QStringLiteral("y")});
    Column(sheet, 2, {QStringLiteral("z"), QStringLiteral("w")});
    struct Case {
        const char* what;
        std::unique_ptr<TssDataSource> source;
    };
    // The sources fail for different reasons: a range with two columns, a sheet that doesn't
    // exist, a name the host has no list for, and a formula whose result isn't a range.
    Case cases[] = {
        {"two by two", TssDataSource::CreateRange(Cell(3, 1), QString(), Range(QStringLiteral("A1:B2")), TssRefFlags{})},
        {"unknown sheet", TssDataSource::CreateRange(Cell(3, 1), QStringLiteral("Nope"), Range(QStringLiteral("A1:A2")),
                                                     TssRefFlags{})},
        {"named list without handler answer", TssDataSource::CreateNamed(Cell(3, 1), QStringLiteral("Colours"))},
        {"formula giving a number",
         TssDataSource::CreateFormula(Cell(3, 1), Formula(QStringLiteral("=1+1")))},
    };
    for (Case& c : cases) {
        QStringList items{QStringLiteral("stale")};
        // The output list is emptied even when the answer is false, so a caller never shows items
        // from an earlier source.
        EXPECT_FALSE(c.source->AssignItems(Cell(3, 1), items, 0)) << c.what;
        EXPECT_TRUE(items.isEmpty()) << c.what;
    }
}

TEST_F(DataSourceTest, NamedListsAndFormulasResolveToRanges)
{
    Column(data, 1, {QStringLiteral("red"), QStringLiteral("green")});
    TSheetDependency colours;
    // The range is longer than its content: A1:A5 holds two texts, and the three blank cells are
    // dropped. The formula below reaches the same two through A1:A9.
    colours.InitRange(QStringLiteral("Data"), Range(QStringLiteral("A1:A5")), TssRefFlags{1, 1, 1, 1});
    // The host looks names up in this map when asked, so the entry has to be there before
    // AssignItems runs.
    host.lists[QStringLiteral("Colours")] = colours;
    const QStringList expected{QStringLiteral("red"), QStringLiteral("green")};
    QStringList items;
    EXPECT_TRUE(TssDataSource::CreateNamed(Cell(3, 1), QStringLiteral("Colours"))->AssignItems(Cell(3, 1), items, 0));
    EXPECT_EQ(items, expected);
    EXPECT_TRUE(TssDataSource::CreateFormula(Cell(3, 1), Formula(QStringLiteral("=Data!A1:A9")))->AssignItems(Cell(3, 1), items, 0));
    EXPECT_EQ(items, expected);
}

TEST_F(DataSourceTest, FixedListKeepsItsOrderAndDuplicates)
{
    // Unlike items read from a range, these are not reduced to distinct ones: "c" comes out twice.
    auto source = TssDataSource::CreateFixedList(Cell(1, 1), {QStringLiteral("c"), QStringLiteral("a, b"),
                                                              QStringLiteral("c")});
    QStringList items;
    EXPECT_TRUE(source->AssignItems(Cell(5, 5), items, 0));
    EXPECT_EQ(items.size(), 3);
    EXPECT_EQ(source->GetFixedItemCount(), 3);
    EXPECT_EQ(source->GetFixedItemAt(1), QStringLiteral("a, b"));
    // An item that contains the separator is quoted in the source text, so "a, b" can't be
    // mistaken for two items.
    EXPECT_EQ(source->GetSourceText(Cell(1, 1), workbook.FormatSettings(), flEN), QStringLiteral("c,\"a, b\",c"));
    // Valid indexes run from 0 to 2, so 3 is the first one past the end. The failure line is
    // reached only when no exception was thrown.
    for (int index : {3, -1}) {
        try {
            source->GetFixedItemAt(index);
            ADD_FAILURE() << index;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("TssDataSource.GetFixedItemAt: index out of bounds"));
        }
    }
}

TEST_F(DataSourceTest, RangeRowsFollowInsertedRows)
{
    struct Case {
        const char* range;
        const char* expected;
        bool answer;
    };
    // Two rows are inserted at row 3 in columns A and B. A range below moves whole, one above
    // stays, and one that spans the row grows: A2:A6 becomes A2:A8. Column C lies outside the
    // band. In the last case the end would be row 1048577, one past the sheet, so the source loses
    // its range and the answer is false.
    for (const Case& c : {Case{"A5:A8", "A7:A10", true}, Case{"A1:A2", "A1:A2", true}, Case{"A2:A6", "A2:A8", true},
                          Case{"C5:C8", "C5:C8", true}, Case{"A1048574:A1048575", "", false}}) {
        auto source = TssDataSource::CreateRange(Cell(5, 1), QString(), Range(QString::fromLatin1(c.range)),
                                                 TssRefFlags{});
        // True means that the reference is still valid, not that it changed: the untouched A1:A2
        // answers true as well.
        EXPECT_EQ(source->ShiftReferences(sheet, sheet, 2, ssRect(1, 3, 2, 3)), c.answer) << c.range;
        EXPECT_EQ(source->GetSourceText(Cell(5, 1), workbook.FormatSettings(), flEN), QString::fromLatin1(c.expected))
            << c.range;
    }
}

} // namespace
