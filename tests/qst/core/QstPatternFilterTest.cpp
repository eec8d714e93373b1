/*
 * Checks the filters that hide items of a repeated pattern, and the undo stack that records edits.
 * A filter has a column for each cell of the pattern's first item. Values are added to the
 * columns, and Apply turns them into filtered-out flags in the sheet's row header. InitColumns has
 * to run before a column is fetched. The later tests push edits on the cancel stack and check that
 * each entry keeps its own snapshot after the live objects change.
 */
#include "QstTestSupport.h"

#include "common/base/HxException.h"
#include "qst/core/document/QstCancelStack.h"
#include "qst/core/document/QstPattern.h"
#include "qst/core/document/QstPatternFilter.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/model/cells/ssCellList.h"
#include "spreadsheet/model/header/ssSheetHeader.h"
#include "spreadsheet/model/selection/ssUndoRedoData.h"
#include "spreadsheet/model/sheet/ssSheet.h"

#include <QTemporaryDir>

namespace {

// A pattern of `items` occurrences of a block, each `height` rows, on a sheet.
class TTestPattern : public IQstFilteredPattern {
public:
    TTestPattern(TssSheet* sheet, TssRect block, int items) : Sheet(sheet), Block(block), Items(items) {}
    TssSheet* FilterSheet() const override { return Sheet; }
    TssRect FilterBlock() const override { return Block; }
    int GetItemCount() const override { return Items; }
    bool AllowsFilter() const override { return Allowed; }
    QString FilterName() const override { return QStringLiteral("P"); }
    // Null until a test sets OwnFilter; most tests build their filter as a separate local instead.
    TQstPatternFilter* Filter() const override { return OwnFilter.get(); }
    std::unique_ptr<TssUndoRedoData> CreateItemSnapshot(int item) const override
    {
        // Items count from 1 here. With a one-row block at row 1, item 2 gives 1 + (2 - 1) * 1 =
        // row 2.
        const int top = Block.GetTop() + (item - 1) * Block.RowCount();
        return TssUndoRedoData::FromRect(
            Sheet, ssRect(Block.GetLeft(), top, Block.GetRight(), top + Block.RowCount() - 1));
    }
    TssSheet* Sheet;
    TssRect Block;
    int Items;
    // Turned off by a test to check that a filter which is not allowed hides nothing, even with
    // values set.
    bool Allowed = true;
    // Declared last and so destroyed first, while the pattern that the filter points back to still
    // has its members.
    std::unique_ptr<TQstPatternFilter> OwnFilter;
};

class QstPatternFilter : public QstLanguageTest {
protected:
    void SetUp() override
    {
        QstLanguageTest::SetUp();
        // The operator table is shared by the whole process, so only the first test that needs it
        // fills it. Formulas such as "=6*2" are entered in the tests below.
        if (!TOperatorCharTable::IsInitialized())
            TOperatorCharTable::Initialize();
        sheet = q.Workbook().AddQstSheet(QStringLiteral("S"));
    }
    void Input(int col, int row, const QString& text)
    {
        // SetInput reports a circular reference through this argument; the tests enter none and
        // ignore it.
        bool circular = false;
        sheet->SetInput(col, row, text, circular);
    }
    // The items whose rows are all filtered out, as a text of 0/1 (1 hidden).
    QString HiddenRows(const TTestPattern& p) const
    {
        QString hidden;
        for (int item = 0; item < p.Items; ++item) {
            // Cells count rows from 1 but the header counts from 0, hence the - 1. For a block at
            // row 2, item 0 starts at header index 1. Unlike in CreateItemSnapshot, items count
            // from 0 here.
            const int first = p.Block.GetTop() + item * p.Block.RowCount() - 1;
            bool all = true, any = false;
            for (int line = 0; line < p.Block.RowCount(); ++line) {
                all = all && sheet->RowHeader().IsFilteredOut(first + line);
                any = any || sheet->RowHeader().IsFilteredOut(first + line);
            }
            // The two flags differ only when some of an item's rows are hidden and others are not.
            // A filter must hide or show an item as a whole.
            EXPECT_EQ(all, any) << "item " << item << " partly hidden";
            hidden += all ? QLatin1Char('1') : QLatin1Char('0');
        }
        return hidden;
    }
    // Declared before the sheet pointer, which points into this questionnaire's workbook and is
    // set anew in SetUp.
    TQuestionnaire q{TQuestionnaire::Answer};
    TQstSheet* sheet = nullptr;
};

TEST(QstBooleanArray, CountsSetBitsAndReadsFalseOutside)
{
    // The sizes around 32 catch a count that includes unused bits of a partly filled word, and 0
    // covers the empty array.
    for (int size : {0, 1, 31, 32, 33, 100}) {
        SCOPED_TRACE(size);
        TBooleanArray set(size, true), clear(size, false);
        EXPECT_EQ(set.SetCount(), size);
        EXPECT_EQ(clear.SetCount(), 0);
        // For size 0 these are -1, 0 and 40, all outside. Reading outside gives false even in an
        // array filled with true.
        for (int i : {-1, size, size + 40})
            EXPECT_FALSE(set.Get(i));
        // An empty array has no bit to clear or set, so the rest does not apply.
        if (size == 0)
            continue;
        set.Clear(size - 1);
        // Clearing a bit twice, or one past the end, must not lower the count again: it drops by
        // exactly one.
        set.Clear(size - 1);
        set.Clear(size + 3);
        EXPECT_EQ(set.SetCount(), size - 1);
        EXPECT_FALSE(set.Get(size - 1));
        clear.Set(0);
        clear.Set(0);
        EXPECT_EQ(clear.SetCount(), 1);
        EXPECT_TRUE(clear.Get(0));
    }
    EXPECT_THROW(TBooleanArray(-1, false), EAssertionFailed);
}

// Items of one row in A2:B2 repeated; column A accepts the listed texts.
TEST_F(QstPatternFilter, AcceptedTextsKeepItemsCaseAside)
{
    struct Case {
        std::vector<QString> accepted;
        std::vector<QString> shown;
        QString hidden;
    };
    // A 1 marks a hidden item. In the first row "non" matches "Non", while "Peut-être" and the
    // empty cell are hidden, giving 00110. In the last row "=6*2" and "12.0" both match "12", but
    // "1" does not, so a match needs the whole text.
    const std::vector<Case> cases = {
        {{"Oui", "Non"}, {"Oui", "Non", "Peut-être", "", "non"}, "00110"},
        {{"OUI"}, {"oui", "Oui", "OUI", "ou", "Non"}, "00011"},
        {{"12"}, {"12", "=6*2", "12.0", "1", ""}, "00011"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hidden.toStdString());
        TTestPattern p(sheet, ssRect(1, 2, 2, 2), int(c.shown.size()));
        for (int i = 0; i < int(c.shown.size()); ++i)
            Input(1, 2 + i, c.shown[size_t(i)]);
        TQstPatternFilter filter(&p);
        // Creates the columns from the pattern's block. GetColumn throws for a cell without a
        // column, so this has to come first.
        filter.InitColumns();
        for (const QString& text : c.accepted)
            filter.GetColumn(ssPoint(1, 2)).AddValue(text, TssValue::CreateString(text).get());
        EXPECT_TRUE(filter.Apply());
        EXPECT_EQ(HiddenRows(p), c.hidden);
        // Cleared, every item shows again.
        filter.ClearValues();
        // Clearing the values does not touch the rows; only this Apply shows them again. It also
        // gives the next case a sheet without hidden rows.
        EXPECT_TRUE(filter.Apply());
        EXPECT_EQ(HiddenRows(p), QString(c.shown.size(), QLatin1Char('0')));
    }
}

TEST_F(QstPatternFilter, FilterOffWrongSizeAndHidingAll)
{
    // Items of two rows (A1:A2); the first row's cell is filtered.
    TTestPattern p(sheet, ssRect(1, 1, 1, 2), 3);
    Input(1, 1, QStringLiteral("a"));
    Input(1, 3, QStringLiteral("b"));
    Input(1, 5, QStringLiteral("a"));
    TQstPatternFilter filter(&p);
    filter.InitColumns();
    filter.GetColumn(ssPoint(1, 1)).AddValue(QStringLiteral("b"), nullptr);

    p.Allowed = false;
    // With filtering not allowed, Apply succeeds and hides nothing, although "b" is already set.
    EXPECT_TRUE(filter.Apply());
    EXPECT_EQ(HiddenRows(p), "000");

    p.Allowed = true;
    EXPECT_TRUE(filter.Apply());
    // Only the second item holds "b", so the first and third are hidden, both rows of each.
    EXPECT_EQ(HiddenRows(p), "101");

    // An array of another size than the item count writes nothing.
    filter.ClearValues();
    filter.WriteToHeader(TBooleanArray(2, true));
    filter.WriteToHeader(TBooleanArray(4, true));
    // The rows still show the last Apply: neither ClearValues nor the arrays of 2 and 4 flags for
    // three items changed them.
    EXPECT_EQ(HiddenRows(p), "101");

    filter.GetColumn(ssPoint(1, 1)).AddValue(QStringLiteral("zzz"), nullptr);
    // False means that no item is left. The rows are hidden all the same, and it is up to the
    // caller to react, as ApplyPatternFilters does below.
    EXPECT_FALSE(filter.Apply());
    EXPECT_EQ(HiddenRows(p), "111");
}

TEST_F(QstPatternFilter, ColumnsSkipCoveredMergeCellsAndMoveWithThePattern)
{
    sheet->Cells().MergedCells().Add(ssRect(2, 4, 3, 4));
    TTestPattern p(sheet, ssRect(1, 4, 3, 5), 2);
    TQstPatternFilter filter(&p);
    filter.InitColumns();
    // The block A4:C5 has six cells. C4 is covered by the merge B4:C4, so five columns remain, and
    // B4 stands for the merged cell.
    EXPECT_EQ(filter.ColumnCount(), 5);
    EXPECT_NE(filter.FindColumn(ssPoint(2, 4)), nullptr);
    EXPECT_EQ(filter.FindColumn(ssPoint(3, 4)), nullptr);
    try {
        // FindColumn returns null for a cell that is not a column, while GetColumn throws and
        // names the cell.
        filter.GetColumn(ssPoint(3, 4));
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("le filtre nomme la cellule 3,4 (colonne, ligne), qui n'est pas une colonne "
                                              "du motif"));
    }

    // Nothing for 0; moving with no values rebuilds the columns at the block.
    filter.ShiftRows(0);
    filter.ShiftRows(3);
    EXPECT_EQ(filter.ColumnCount(), 5);
    EXPECT_NE(filter.FindColumn(ssPoint(1, 4)), nullptr);

    filter.GetColumn(ssPoint(1, 5)).AddValue(QStringLiteral("x"), nullptr);
    filter.GetColumn(ssPoint(2, 4)).AddValue(QStringLiteral("y"), nullptr);
    // With values set, only the columns that have some are kept, and they move: A5 goes to A8 and
    // B4 to B7. Two of the five are left.
    filter.ShiftRows(3);
    EXPECT_EQ(filter.ColumnCount(), 2);
    ASSERT_NE(filter.FindColumn(ssPoint(1, 8)), nullptr);
    ASSERT_NE(filter.FindColumn(ssPoint(2, 7)), nullptr);
    // Matching ignores case after the move too, so "X" finds the "x" that was added.
    EXPECT_TRUE(filter.GetColumn(ssPoint(1, 8)).Contains(QStringLiteral("X")));
    EXPECT_TRUE(filter.GetColumn(ssPoint(2, 7)).Contains(QStringLiteral("y")));
    EXPECT_EQ(filter.GetColumn(ssPoint(2, 7)).Owner(), &filter);
    filter.ShiftRows(-3);
    EXPECT_NE(filter.FindColumn(ssPoint(1, 5)), nullptr);
    // Moved off the top of the sheet, a column is dropped rather than wrapped.
    filter.ShiftRows(-6);
    EXPECT_EQ(filter.FindColumn(ssPoint(1, 5 - 6 + 1048575)), nullptr);
}

TEST_F(QstPatternFilter, CopiesOwnTheirValues)
{
    TTestPattern p(sheet, ssRect(1, 1, 2, 1), 1);
    TQstPatternFilter filter(&p);
    filter.InitColumns();
    auto value = TssValue::CreateNumber(3);
    filter.GetColumn(ssPoint(2, 1)).AddValue(QStringLiteral("3"), value.get());
    // The same text added again makes no second entry, and the number given the first time is
    // kept, as the check on the copies shows.
    filter.GetColumn(ssPoint(2, 1)).AddValue(QStringLiteral("3"), nullptr);
    EXPECT_EQ(filter.GetColumn(ssPoint(2, 1)).ValueCount(), 1);
    // Frees the caller's number, so a filter that had only kept the pointer would be caught below.
    value.reset();

    std::unique_ptr<TQstPatternFilter> copy = filter.Clone();
    TQstPatternFilter assigned(&p);
    assigned.Assign(filter);
    // The source is emptied after both copies are made, so anything still shared with it would be
    // lost from them.
    filter.ClearValues();
    for (TQstPatternFilter* f : {copy.get(), &assigned}) {
        EXPECT_EQ(f->Pattern(), &p);
        EXPECT_EQ(f->ColumnCount(), 2);
        const TQstPatternFilterColumn& column = f->GetColumn(ssPoint(2, 1));
        // A copied column must point to the filter that now holds it. Pointing to the source would
        // leave it dangling once the source is gone.
        EXPECT_EQ(column.Owner(), f);
        ASSERT_EQ(column.ValueCount(), 1);
        ASSERT_NE(column.Values()[0]->Value, nullptr);
        EXPECT_EQ(column.Values()[0]->Value->AsNumber(), 3);
    }
}

// A pattern of the document over A`top`:B`top`, `items` items of one row, attached to its sheet.
TQstPatternBuilder* AttachPattern(TQuestionnaire& q, TQstSheet* sheet, int top, int items)
{
    // The model covers the first item and the initial area all of them: top 5 with 2 items gives
    // A5:B5 and A5:B6.
    auto pattern = std::make_unique<TQstPatternBuilder>(&q, sheet);
    pattern->Name = QStringLiteral("P%1").arg(top);
    pattern->Model = ssRect(1, top, 2, top);
    pattern->Initial = ssRect(1, top, 2, top + items - 1);
    pattern->Area = pattern->Initial;
    pattern->FilterAllowed = true;
    // Taken before the move, which hands the pattern to the sheet and leaves the local pointer
    // empty.
    TQstPatternBuilder* attached = pattern.get();
    sheet->AddPattern(std::move(pattern));
    return attached;
}

TEST_F(QstPatternFilter, DocumentPatternsOwnFiltersInAnswerModeThatMoveAndCopy)
{
    TQuestionnaire design(TQuestionnaire::Design);
    auto* designSheet = design.Workbook().AddQstSheet(QStringLiteral("D"));
    // In design mode a pattern has no filter, even with FilterAllowed set, so code that uses
    // Filter() must allow for null.
    EXPECT_EQ(AttachPattern(design, designSheet, 1, 1)->Filter(), nullptr);

    TQstPatternBuilder* upper = AttachPattern(q, sheet, 1, 2);
    TQstPatternBuilder* lower = AttachPattern(q, sheet, 5, 1);
    ASSERT_NE(lower->Filter(), nullptr);
    lower->Filter()->InitColumns();
    lower->Filter()->GetColumn(ssPoint(1, 5)).AddValue(QStringLiteral("x"), nullptr);

    // Three rows added above move the lower pattern from row 5 to 8, and its filter column goes
    // with it. Deleting two moves both back to 6. A column left behind would filter on the wrong
    // cell.
    upper->AppendItems(3);
    EXPECT_EQ(lower->Model.GetTop(), 8);
    EXPECT_NE(lower->Filter()->FindColumn(ssPoint(1, 8)), nullptr);
    upper->DeleteLastItems(2);
    EXPECT_EQ(lower->Model.GetTop(), 6);
    ASSERT_NE(lower->Filter()->FindColumn(ssPoint(1, 6)), nullptr);
    EXPECT_TRUE(lower->Filter()->GetColumn(ssPoint(1, 6)).Contains(QStringLiteral("X")));

    std::unique_ptr<TQstPatternBuilder> copy = lower->Clone(sheet);
    ASSERT_NE(copy->Filter(), nullptr);
    // The cloned filter must refer to the cloned pattern, not to the one it was copied from.
    EXPECT_EQ(copy->Filter()->Pattern(), copy.get());
    EXPECT_TRUE(copy->Filter()->GetColumn(ssPoint(1, 6)).Contains(QStringLiteral("x")));
    EXPECT_EQ(copy->Filter()->GetColumn(ssPoint(1, 6)).Owner(), copy->Filter());

    // The deleted-item entry keeps the cells of the 1-based item it names.
    Input(1, 2, QStringLiteral("second"));
    // The cast picks the filtered-pattern alternative of the cancel object. Item 2 of the upper
    // pattern is A2:B2, so the snapshot holds two cells starting at column 1, row 2.
    q.CancelStack().Push(QStringLiteral("delete"), static_cast<IQstFilteredPattern*>(upper),
                         TQstCancelKind::DeletePatternItem, 2);
    const auto& removed = dynamic_cast<const TCancelDeletePatternInfo&>(*q.CancelStack().Top().Info);
    ASSERT_EQ(removed.Cells->GetCount(), 2);
    EXPECT_EQ(removed.Cells->GetItem(0).GetPoint(), ssPoint(1, 2));
}

TEST_F(QstPatternFilter, AFilterHidingEveryItemIsClearedWithAWarning)
{
    QTemporaryDir dir;
    // The capture starts before the filters are applied, so the one warning expected at the end
    // lands in it.
    TQstLogCapture log(dir.path());
    TQstPatternBuilder* hidingAll = AttachPattern(q, sheet, 1, 2);
    hidingAll->Name = QStringLiteral("Tout");
    TQstPatternBuilder* keeping = AttachPattern(q, sheet, 4, 2);
    Input(1, 1, QStringLiteral("a"));
    Input(1, 4, QStringLiteral("a"));
    for (TQstPatternBuilder* p : {hidingAll, keeping}) {
        p->Filter()->InitColumns();
        // The first pattern accepts only "b" and has none, so it would hide everything. The second
        // accepts the "a" in its first item and hides its empty second one.
        p->Filter()->GetColumn(p->Model.TopLeft).AddValue(p == keeping ? QStringLiteral("a") : QStringLiteral("b"), nullptr);
    }
    ApplyPatternFilters(q.Workbook());
    EXPECT_FALSE(hidingAll->Filter()->GetColumn(ssPoint(1, 1)).HasValues());
    EXPECT_TRUE(keeping->Filter()->GetColumn(ssPoint(1, 4)).HasValues());
    // Header indexes count from 0, so index 4 is row 5, the second item of the pattern at row 4.
    // Rows 1 and 2 show again because their filter was cleared.
    const std::vector<bool> filtered = {false, false, false, false, true};
    for (int row = 0; row < int(filtered.size()); ++row)
        EXPECT_EQ(sheet->RowHeader().IsFilteredOut(row), filtered[size_t(row)]) << row;
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("1 Invalid filter for pattern Tout cleared.")});
}

// The undo stack, with a test's way to move entries to the redo side.
class TTestCancelStack : public TQstCancelStack {
public:
    using TQstCancelStack::TQstCancelStack;
    using TQstCancelStack::MoveTopToRedo;
};

using QstCancelStack = QstPatternFilter;

// The fixture is the filter tests' own under another name, so these tests get the same
// questionnaire, sheet and Input helper but are listed as a separate suite.
TEST_F(QstCancelStack, PushOnlyInAnswerModeAndForgetsRedo)
{
    TQuestionnaire design(TQuestionnaire::Design);
    TssSheet* designSheet = design.Workbook().AddSheet(QStringLiteral("D"));
    TssCell designCell(designSheet, 1, 1);
    design.CancelStack().Push(QStringLiteral("x"), &designCell, TQstCancelKind::Input);
    // A push in design mode is dropped without an error.
    EXPECT_EQ(design.CancelStack().Count(), 0);

    TTestCancelStack stack(&q);
    TssCell cell(sheet, 1, 1);
    for (int i = 0; i < 3; ++i)
        stack.Push(QString::number(i), &cell, TQstCancelKind::Input);
    // Captions 0, 1 and 2 were pushed, so moving two entries leaves "0" to undo and two to redo.
    stack.MoveTopToRedo();
    stack.MoveTopToRedo();
    EXPECT_EQ(stack.Count(), 1);
    EXPECT_EQ(stack.RedoCount(), 2);
    stack.Push(QStringLiteral("new"), &cell, TQstCancelKind::Input);
    // A new edit makes the undone ones impossible to redo, so Push empties the redo side.
    EXPECT_EQ(stack.RedoCount(), 0);
    EXPECT_EQ(stack.Count(), 2);
    EXPECT_EQ(stack.Top().Caption, "new");
    stack.DropLast();
    EXPECT_EQ(stack.Top().Caption, "0");
    stack.DropLast();
    // The stack is already empty here; dropping once more does nothing.
    stack.DropLast();
    EXPECT_EQ(stack.Count(), 0);

    stack.Push(QStringLiteral("a"), &cell, TQstCancelKind::Input);
    stack.MoveTopToRedo();
    q.Modified = false;
    // Clear empties the redo side as well. Its argument decides whether the document is marked as
    // modified.
    stack.Clear(false);
    EXPECT_FALSE(q.Modified);
    EXPECT_EQ(stack.RedoCount(), 0);
    stack.Push(QStringLiteral("a"), &cell, TQstCancelKind::Input);
    stack.Clear(true);
    EXPECT_TRUE(q.Modified);
    EXPECT_EQ(stack.Count(), 0);
    EXPECT_THROW(TQstCancelStack(nullptr), EAssertionFailed);
}

TEST_F(QstCancelStack, EachKindAssertsItsObject)
{
    TTestPattern p(sheet, ssRect(1, 1, 1, 1), 2);
    TssCell cell(sheet, 1, 1);
    TssCellList cells(false);
    cells.Add(&cell);
    TQstPatternSorting sorting(1);
    TssSheetHeader& header = sheet->RowHeader();
    // Pairs each kind with the object type it needs. Pushing a different one must assert, since
    // the snapshot is taken from that object.
    const std::vector<std::pair<TQstCancelKind, TQstCancelObject>> right = {
        {TQstCancelKind::Input, &cell},          {TQstCancelKind::CustomInput, &cell},
        {TQstCancelKind::PatternFilter, &p},     {TQstCancelKind::PatternSorting, &sorting},
        {TQstCancelKind::Headers, &header},      {TQstCancelKind::HeaderItem, &header},
        {TQstCancelKind::InsertPatternItem, &p}, {TQstCancelKind::DeletePatternItem, &p},
        {TQstCancelKind::MultipleInputs, &cells},
    };
    // The typed null cell is the same alternative as a real cell, so the kinds that take a cell
    // have to check for null as well as for the type.
    const std::vector<TQstCancelObject> others = {&cell, &p, &sorting, &header, &cells, static_cast<TssCell*>(nullptr)};
    TQstCancelStack& stack = q.CancelStack();
    for (const auto& [kind, object] : right) {
        SCOPED_TRACE(int(kind));
        for (const TQstCancelObject& other : others) {
            // Skips only a non-null object of the right type. For Input that leaves five to
            // refuse: the pattern, the sorting, the header, the cell list and the null cell.
            if (other.index() == object.index() && std::visit([](auto* o) { return o != nullptr; }, other))
                continue;
            EXPECT_THROW(stack.Push(QStringLiteral("x"), other, kind, 1), EAssertionFailed);
        }
        stack.Push(QStringLiteral("ok"), object, kind, 1);
        EXPECT_EQ(stack.Top().Kind, kind);
    }
    // Nine kinds give nine entries, so the refused pushes left nothing behind.
    EXPECT_EQ(stack.Count(), 9);
    // Items count from 1, so 0 names none and must be refused.
    for (TQstCancelKind kind : {TQstCancelKind::InsertPatternItem, TQstCancelKind::DeletePatternItem})
        EXPECT_THROW(stack.Push(QStringLiteral("x"), &p, kind, 0), EAssertionFailed);
    EXPECT_EQ(stack.Count(), 9);
    // Cleared with the document, entries of every kind are freed without marking.
    q.Modified = false;
    q.Clear();
    EXPECT_EQ(q.CancelStack().Count(), 0);
    EXPECT_FALSE(q.Modified);
}

TEST_F(QstCancelStack, SnapshotsStayAsTaken)
{
    Input(1, 1, QStringLiteral("before"));
    Input(1, 2, QStringLiteral("7"));
    TTestPattern p(sheet, ssRect(1, 1, 1, 1), 2);
    p.OwnFilter = std::make_unique<TQstPatternFilter>(&p);
    p.OwnFilter->InitColumns();
    p.OwnFilter->GetColumn(ssPoint(1, 1)).AddValue(QStringLiteral("before"), nullptr);
    TssSheetHeader& header = sheet->RowHeader();
    header.SetSize(0, 30);
    TssCell cell(sheet, 1, 1);
    TssCellList cells(false);
    cells.Add(&cell);
    TssCell second(sheet, 1, 2);
    cells.Add(&second);
    TQstPatternSorting sorting(5);
    sorting.SortItems().push_back({{1, 2, 3, 4}});
    sorting.Cells().push_back(TssUndoRedoData::FromCells(sheet, &cells));

    TQstCancelStack& stack = q.CancelStack();
    // The order of these pushes fixes the indexes read below: Item(0) is the oldest entry and
    // Item(6) the newest.
    stack.Push(QStringLiteral("input"), &cell, TQstCancelKind::Input);
    stack.Push(QStringLiteral("filter"), &p, TQstCancelKind::PatternFilter);
    stack.Push(QStringLiteral("sort"), &sorting, TQstCancelKind::PatternSorting);
    stack.Push(QStringLiteral("headers"), &header, TQstCancelKind::Headers);
    stack.Push(QStringLiteral("item"), &header, TQstCancelKind::HeaderItem, 0);
    stack.Push(QStringLiteral("delete"), &p, TQstCancelKind::DeletePatternItem, 2);
    stack.Push(QStringLiteral("paste"), &cells, TQstCancelKind::MultipleInputs, 4, 5, 6);
    // Read after the pushes but before the header changes, so it is the value that the HeaderItem
    // entry must still hold.
    const uint32_t word = header.GetItem(0);

    // Everything changes after the entries were made.
    Input(1, 1, QStringLiteral("after"));
    Input(1, 2, QStringLiteral("8"));
    p.OwnFilter->ClearValues();
    // The size goes from 30 to 60, which changes the header word. The entries must keep the old
    // size and the old word.
    header.SetSize(0, 60);
    sorting.SortItems().clear();
    sorting.Cells().clear();

    // A cast to a reference throws if the entry has another type, so a wrong kind of entry fails
    // the test here and is never read as something else.
    const auto& input = dynamic_cast<const TCancelInputInfo&>(*stack.Item(0).Info);
    EXPECT_EQ(input.Text, "before");
    EXPECT_EQ(input.Cell.GetRow(), 1);
    const auto& filter = dynamic_cast<const TCancelPatternFilterInfo&>(*stack.Item(1).Info);
    ASSERT_NE(filter.Filter, nullptr);
    EXPECT_TRUE(filter.Filter->GetColumn(ssPoint(1, 1)).Contains(QStringLiteral("before")));
    const auto& sort = dynamic_cast<const TCancelPatternSortingInfo&>(*stack.Item(2).Info);
    EXPECT_EQ(sort.Sorting->Tag(), 5);
    ASSERT_EQ(sort.Sorting->SortItems().size(), 1u);
    EXPECT_EQ(sort.Sorting->SortItems()[0].Values[3], 4);
    ASSERT_EQ(sort.Sorting->Cells().size(), 1u);
    // The entry's sorting must have copied its cell snapshots too, since the original list was
    // emptied above.
    EXPECT_EQ(sort.Sorting->Cells()[0]->GetCount(), 2);
    const auto& headers = dynamic_cast<const TCancelHeadersInfo&>(*stack.Item(3).Info);
    EXPECT_EQ(headers.Header->GetSize(0), 30);
    const auto& item = dynamic_cast<const TCancelHeadersItemInfo&>(*stack.Item(4).Info);
    EXPECT_EQ(item.Item, word);
    EXPECT_NE(header.GetItem(0), word);
    const auto& removed = dynamic_cast<const TCancelDeletePatternInfo&>(*stack.Item(5).Info);
    EXPECT_EQ(removed.Item, 2);
    ASSERT_EQ(removed.Cells->GetCount(), 1);
    ASSERT_NE(removed.Cells->GetItem(0).GetValue(), nullptr);
    // Item 2 of the pattern is row 2, which held 7 when the entry was made and holds 8 now.
    EXPECT_EQ(removed.Cells->GetItem(0).GetValue()->AsNumber(), 7);
    const auto& paste = dynamic_cast<const TCancelMulitpleInputsInfo&>(*stack.Item(6).Info);
    EXPECT_EQ(paste.Cells.size(), 2u);
    EXPECT_EQ(paste.Third, 6);
    ASSERT_EQ(paste.Snapshot->GetCount(), 2);
    // The second cell of the pasted list is also row 2, so its snapshot must still read 7.
    EXPECT_EQ(paste.Snapshot->GetItem(1).GetValue()->AsNumber(), 7);
    // The document goes with its entries still held (checked under the sanitizers).
}

} // namespace
