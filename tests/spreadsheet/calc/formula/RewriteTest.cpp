/*
 * Checks the operations that change or inspect the references of a compiled formula: copying with
 * an offset, shifting for inserted and deleted rows, renaming sheets and listing precedents. The
 * rewriting tests compile a text, apply an operation and compare the printed result, so parser and
 * printer take part too. The later tests cover ownership: copies must share nothing with their
 * source, and a formula that belongs to a cell must leave the dependency index while its sheet and
 * names can still be read. RecordingDependencies plays that index.
 */
#include "FormulaTestSupport.h"

#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/values/ssValue.h"

#include <algorithm>

namespace {

class RewriteTest : public FormulaFixture {
protected:
    TssSheet* sheet2 = workbook.AddSheet(QStringLiteral("Data"));
};

TEST_F(RewriteTest, CopyingMovesRelativeReferences)
{
    const auto source = Compile(QStringLiteral("=A1+$B$1+A$1+$A1+SUM(B2:C3)+SUM(A:A)+SUM(2:2)"), flEN,
                                SemicolonSettings(), sheet1, 3, 1);
    const TssCell c2(sheet1, 3, 2);
    // The offsets are passed apart from the target cell. The origin moves from C1 to C2 only, yet
    // both offsets are 1, so A1 becomes B2 rather than A2. Coordinates with a dollar sign stay:
    // $A1 becomes $A2 and A$1 becomes B$1.
    std::unique_ptr<TssFormula> copy(source->CreateOffsetCopy(sheet1, 1, c2, 1));
    EXPECT_EQ(copy->OriginPoint(), ssPoint(3, 2));
    EXPECT_EQ(Print(*copy), QStringLiteral("=B2+$B$1+B$1+$A2+SUM(C3:D4)+SUM(B:B)+SUM(3:3)"));
    EXPECT_EQ(Print(*source), QStringLiteral("=A1+$B$1+A$1+$A1+SUM(B2:C3)+SUM(A:A)+SUM(2:2)"));

    const auto up = Compile(QStringLiteral("=A1+$A$1"), flEN, SemicolonSettings(), sheet1, 1, 2);
    // One row up takes A1 to row 0, which turns it into #REF!. The result tells whether this call
    // lost a reference: the zero offset below returns true although #REF! is already in the code.
    EXPECT_FALSE(up->OffsetReferences(sheet1, 0, -1));
    EXPECT_EQ(Print(*up), QStringLiteral("=#REF!+$A$1"));
    EXPECT_TRUE(up->OffsetReferences(sheet1, 0, 0));
}

TEST_F(RewriteTest, CopyingKeepsReferencesToOtherSheets)
{
    const auto f = Compile(QStringLiteral("=A1+Data!A1+Sheet1!A1"));
    // Offsets are column, then row. Given a sheet, only references lying on it move: A1 counts
    // through the formula's origin, Sheet1!A1 by its name. A null sheet moves references whatever
    // sheet they lie on.
    EXPECT_TRUE(f->OffsetReferences(sheet1, 0, 1));
    EXPECT_EQ(Print(*f), QStringLiteral("=A2+Data!A1+Sheet1!A2"));
    EXPECT_TRUE(f->OffsetReferences(nullptr, 1, 0));
    EXPECT_EQ(Print(*f), QStringLiteral("=B2+Data!B1+Sheet1!B2"));
}

TEST_F(RewriteTest, InsertingRowsShiftsReferencesBelow)
{
    const TssRect area = ssRect(1, 5, 4, 5);   // rows at row 5 over columns A to D
    // A range can move by one end: B4:B8 starts above row 5, so only its end goes from 8 to 10 and
    // the range grows. A4:E8 stays because column E lies outside the area and only part of the
    // range would move.
    const struct {
        const char* text;
        const char* after;
    } cases[] = {
        {"=A10", "=A12"},
        {"=A3", "=A3"},
        {"=F10", "=F10"},
        {"=A5", "=A7"},
        {"=$A$10", "=$A$12"},
        {"=SUM(B4:B8)", "=SUM(B4:B10)"},
        {"=SUM(B6:B8)", "=SUM(B8:B10)"},
        {"=SUM(B1:B4)", "=SUM(B1:B4)"},
        {"=SUM(A:A)", "=SUM(A:A)"},
        {"=SUM(A4:E8)", "=SUM(A4:E8)"},
        {"=Data!A10+Sheet1!A10", "=Data!A10+Sheet1!A12"},
    };
    for (const auto& c : cases) {
        const auto f = Compile(QString::fromUtf8(c.text));
        EXPECT_TRUE(f->ShiftReferences(sheet1, sheet1, 2, area)) << c.text;
        EXPECT_EQ(Print(*f), QString::fromUtf8(c.after)) << c.text;
    }
    // A formula on another sheet: its references without sheet name stay.
    const auto other = Compile(QStringLiteral("=A10+Sheet1!A10"), flEN, SemicolonSettings(), sheet2);
    // The first argument is the sheet that plain references lie on, the second the sheet whose
    // rows moved. With sheet2 first, plain A10 means Data!A10 and stays.
    EXPECT_TRUE(other->ShiftReferences(sheet2, sheet1, 2, area));
    EXPECT_EQ(Print(*other), QStringLiteral("=A10+Sheet1!A12"));
    // Pushed past the last row: invalid.
    const auto last = Compile(QStringLiteral("=A1048575"));
    EXPECT_FALSE(last->ShiftReferences(sheet1, sheet1, 1, ssRect(1, 2, 1, 2)));
    EXPECT_EQ(Print(*last), QStringLiteral("=#REF!"));
}

TEST_F(RewriteTest, DeletingRowsNeverMovesReferencesOntoOtherCells)
{
    const TssRect area = ssRect(1, 5, 4, 6);   // rows 5 and 6 removed over columns A to D
    // With a negative shift the area is the deleted block itself. A range survives as long as one
    // of its rows does: B5:B8 loses rows 5 and 6, and rows 7 and 8 become B5:B6; B2:B5 is cut back
    // to B2:B4. In A6+A7 the lost cell makes the result false, but A7 still moves to A5.
    const struct {
        const char* text;
        const char* after;
        bool ok;
    } cases[] = {
        {"=A10", "=A8", true},
        {"=A4", "=A4", true},
        {"=A5", "=#REF!", false},
        {"=A6+A7", "=#REF!+A5", false},
        {"=SUM(B4:B8)", "=SUM(B4:B6)", true},
        {"=SUM(B5:B8)", "=SUM(B5:B6)", true},
        {"=SUM(B2:B5)", "=SUM(B2:B4)", true},
        {"=SUM(B5:B6)", "=SUM(#REF!)", false},
        {"=SUM(A:A)", "=SUM(A:A)", true},
        {"=F5", "=F5", true},
    };
    for (const auto& c : cases) {
        const auto f = Compile(QString::fromUtf8(c.text));
        EXPECT_EQ(f->ShiftReferences(sheet1, sheet1, -2, area), c.ok) << c.text;
        EXPECT_EQ(Print(*f), QString::fromUtf8(c.after)) << c.text;
    }
    const auto f = Compile(QStringLiteral("=A5+A10"));
    // Shifts a copy and leaves the source as it was. The copy has no origin, so it belongs to no
    // cell.
    std::unique_ptr<TssFormula> copy(f->CreateShiftedCopy(sheet1, sheet1, -2, area));
    EXPECT_FALSE(copy->HasOrigin());
    EXPECT_EQ(Print(*copy), QStringLiteral("=#REF!+A8"));
    EXPECT_EQ(Print(*f), QStringLiteral("=A5+A10"));
}

TEST_F(RewriteTest, ReferencesArea)
{
    // True means that a shift at this area concerns the formula, not that a cell inside it is
    // read: A10 lies below row 5 in a covered column and counts. A3 above, F10 to the right and
    // the whole column A:A do not.
    const TssRect area = ssRect(1, 5, 4, 5);
    EXPECT_TRUE(Compile(QStringLiteral("=A10"))->ReferencesArea(sheet1, sheet1, area));
    EXPECT_FALSE(Compile(QStringLiteral("=A3"))->ReferencesArea(sheet1, sheet1, area));
    EXPECT_FALSE(Compile(QStringLiteral("=F10"))->ReferencesArea(sheet1, sheet1, area));
    EXPECT_TRUE(Compile(QStringLiteral("=SUM(B1:B5)"))->ReferencesArea(sheet1, sheet1, area));
    EXPECT_FALSE(Compile(QStringLiteral("=SUM(A:A)"))->ReferencesArea(sheet1, sheet1, area));
    EXPECT_FALSE(Compile(QStringLiteral("=A10"))->ReferencesArea(sheet2, sheet1, area));
    EXPECT_TRUE(Compile(QStringLiteral("=Sheet1!A10"))->ReferencesArea(sheet2, sheet1, area));
    EXPECT_FALSE(Compile(QStringLiteral("=1+"))->ReferencesArea(sheet1, sheet1, area));
}

TEST_F(RewriteTest, RenamingASheet)
{
    const auto f = Compile(QStringLiteral("=Data!A1+data!B2:C3+A1+Other!A1"));
    // Sheet names compare without regard to case. Only written names count: A1 lies on Sheet1
    // through the origin, yet the next check is false.
    EXPECT_TRUE(f->ReferencesSheet(QStringLiteral("DATA")));
    EXPECT_FALSE(f->ReferencesSheet(QStringLiteral("Sheet1")));
    f->RenameSheet(QStringLiteral("Data"), QStringLiteral("My Data"));
    EXPECT_EQ(Print(*f), QStringLiteral("='My Data'!A1+'My Data'!B2:C3+A1+Other!A1"));
    EXPECT_FALSE(f->ReferencesSheet(QStringLiteral("Data")));

    // A sheet-qualified defined name follows when the formula reads a reference name.
    auto name = TssDefinedName::Create();
    name->SetName(QStringLiteral("Total"));
    TSheetDependency ref;
    ref.InitCell(QStringLiteral("Data"), ssPoint(1, 1), true, true);
    name->SetReference(ref);
    workbook.DefinedNames().Add(std::move(name));
    // Data!Total outside the quotes is a name and follows the sheet; the same characters inside
    // the string are data and must stay.
    const auto g = Compile(QStringLiteral("=Total+Data!Total&\"Data!Total\""));
    ASSERT_TRUE(g->UsesNameReference());
    g->RenameSheet(QStringLiteral("data"), QStringLiteral("New Data"));
    EXPECT_EQ(Print(*g), QStringLiteral("=Total+'New Data'!Total&\"Data!Total\""));

    // The edit text a sheet shows, in the workbook's settings.
    g->RenameSheet(QStringLiteral("New Data"), QStringLiteral("Plain"));
    EXPECT_EQ(g->ToTextForWorkbook(), QStringLiteral("=Total+Plain!Total&\"Data!Total\""));
}

TEST_F(RewriteTest, RelativeReferenceTests)
{
    // One relative coordinate is enough for the first flag. $A$1:B2 has it through its second
    // corner, but the fixed first corner keeps the range from being fully relative.
    const struct {
        const char* text;
        bool relative;
        bool fullyRelative;
    } cases[] = {
        {"=$A$1", false, false},
        {"=$A1", true, false},
        {"=A1", true, true},
        {"=$A$1:B2", true, false},
        {"=1", false, false},
        {"=1+", false, false},
    };
    for (const auto& c : cases) {
        const auto f = Compile(QString::fromUtf8(c.text));
        EXPECT_EQ(f->HasRelativeReference(), c.relative) << c.text;
        EXPECT_EQ(f->HasFullyRelativeReference(), c.fullyRelative) << c.text;
    }
}

TEST_F(RewriteTest, ConstantsAndSingleReferences)
{
    const struct {
        const char* text;
        const char* value;   // nullptr: no constant
    } cases[] = {
        {"=5", "5"}, {"=2.5", "2.5"}, {"=\"x\"", "x"}, {"=\"xy\"", "xy"}, {"=\"\"", ""},
        {"=TRUE", "TRUE"}, {"=#N/A", "#N/A"}, {"=A1", nullptr}, {"=1+2", nullptr},
    };
    for (const auto& c : cases) {
        // Null means no constant, which differs from the empty text that ="" yields. 1+2 is not
        // folded into 3, so it gives null too.
        TssValuePtr value(Compile(QString::fromUtf8(c.text))->TryGetConstant());
        ASSERT_EQ(value != nullptr, c.value != nullptr) << c.text;
        if (!value)
            continue;
        QString text;
        if (value->IsError())
            text = GetErrorName(value->GetErrorCode(), flEN);
        else if (value->IsBoolean())
            text = GetBooleanName(value->GetBoolean() != 0, flEN);
        else if (value->IsNumber())
            text = QString::number(value->AsNumber());
        else
            text = value->GetText();
        EXPECT_EQ(text, QString::fromUtf8(c.value)) << c.text;
    }
    TSheetDependency ref;
    EXPECT_TRUE(Compile(QStringLiteral("=Data!$B$2"))->TryGetSingleReference(ref));
    EXPECT_EQ(ref.SheetName, QStringLiteral("Data"));
    EXPECT_EQ(ref.Range.TopLeft, ssPoint(2, 2));
    EXPECT_FALSE(Compile(QStringLiteral("=A1+A1"))->TryGetSingleReference(ref));
    EXPECT_FALSE(Compile(QStringLiteral("=5"))->TryGetSingleReference(ref));
}

TEST_F(RewriteTest, Precedents)
{
    auto has = [](const std::vector<TReference>& refs, const TReference& r) {
        return std::find(refs.begin(), refs.end(), r) != refs.end();
    };
    // The repeated A1 collapses into one entry, and that one drops out because A1:B2 covers it.
    auto refs = Compile(QStringLiteral("=A1+A1+A1:B2"))->GetPrecedents(nullptr);
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0].Range(), ssRect(1, 1, 2, 2));
    EXPECT_EQ(refs[0].Sheet, sheet1);

    refs = Compile(QStringLiteral("=NOW()+C3+Data!A1+Missing!A1+A1:B2"))->GetPrecedents(nullptr);
    // The four are C3, Data!A1, A1:B2 and a volatile entry for NOW(), which comes last. Missing!A1
    // names no sheet of the workbook and adds nothing.
    ASSERT_EQ(refs.size(), 4u);
    TReference c3;
    c3.InitCell(sheet1, ssPoint(3, 3));
    TReference dataA1;
    dataA1.InitCell(sheet2, ssPoint(1, 1));
    EXPECT_TRUE(has(refs, c3));
    EXPECT_TRUE(has(refs, dataA1));
    EXPECT_TRUE(refs.back().IsVolatile());

    // Explicit sheet: references without a sheet name lie on it.
    TssFormula free(&workbook);
    free.Parse(QStringLiteral("=B2"), SemicolonSettings(), flEN);
    // Without an origin there is no sheet for B2 to lie on, so the caller has to pass one.
    EXPECT_THROW(free.GetPrecedents(nullptr), EAssertionFailed);
    refs = free.GetPrecedents(sheet2);
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0].Sheet, sheet2);

    // Reference names count among the precedents.
    auto name = TssDefinedName::Create();
    name->SetName(QStringLiteral("Total"));
    TSheetDependency ref;
    ref.InitRange(QStringLiteral("Data"), ssRect(1, 1, 1, 9), AbsoluteRefFlags);
    name->SetReference(ref);
    workbook.DefinedNames().Add(std::move(name));
    refs = Compile(QStringLiteral("=SUM(Total)+Data!A3"))->GetPrecedents(nullptr);
    // Total stands for Data!A1:A9, which covers Data!A3, so a single range remains.
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0].Sheet, sheet2);
    EXPECT_EQ(refs[0].Range(), ssRect(1, 1, 1, 9));
    EXPECT_TRUE(Compile(QStringLiteral("=1+"))->GetPrecedents(nullptr).empty());

    // A long formula (a sum over many sheets' cells) lists each cell once, in
    // the order first read, however far apart it is read again; a cell inside
    // a range the formula reads still drops out.
    QString text = QStringLiteral("=C1:C5");
    std::vector<TssPoint> order;
    for (int round = 0; round < 3; ++round)
        for (int row = 1; row <= 60; ++row) {
            text += QStringLiteral("+A%1").arg(row);
            if (round == 0)
                order.push_back(ssPoint(1, row));
        }
    text += QStringLiteral("+C3+B7+A1");
    order.push_back(ssPoint(2, 7));
    refs = Compile(text)->GetPrecedents(nullptr);
    // Sixty cells of column A and B7 make 61, and C1:C5 makes 62. The second and third rounds and
    // the final A1 are repeats, and C3 lies inside C1:C5. The range takes index 0, so the cells
    // start at 1.
    ASSERT_EQ(refs.size(), order.size() + 1);
    EXPECT_EQ(refs[0].Range(), ssRect(3, 1, 3, 5));
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_TRUE(refs[i + 1].IsCell()) << i;
        EXPECT_EQ(refs[i + 1].TopLeft, order[i]) << i;
    }
}

TEST_F(RewriteTest, CopiesAreEqualAndIndependent)
{
    const auto f = Compile(QStringLiteral("=IF(A1>2.5;\"yes\";Data!B2)"), flEN, SemicolonSettings(), sheet1, 2, 3);
    // The argument is destroyed at the end of this statement, so SetExpandedFormula must keep a
    // copy of its own; a stored pointer would dangle in the checks below.
    f->SetExpandedFormula(Compile(QStringLiteral("=SUM(Data!A1)")).get());
    std::unique_ptr<TssFormula> clone(f->Clone());
    EXPECT_TRUE(clone->Equals(*f));
    EXPECT_EQ(clone->OriginSheet(), sheet1);
    EXPECT_EQ(clone->OriginPoint(), ssPoint(2, 3));
    ASSERT_NE(clone->JumpLists(), nullptr);
    EXPECT_EQ(*clone->JumpLists(), *f->JumpLists());
    ASSERT_NE(clone->ExpandedFormula(), nullptr);
    EXPECT_NE(clone->ExpandedFormula(), f->ExpandedFormula());
    EXPECT_TRUE(clone->ExpandedFormula()->Equals(*f->ExpandedFormula()));
    EXPECT_EQ(clone->Hash(), f->Hash());
    EXPECT_NE(f->Hash(), 0u);
    EXPECT_EQ(Compile(QStringLiteral("=1+"))->Hash(), 0u);

    std::unique_ptr<TssFormula> copy(f->CreateCopy(nullptr, nullptr));
    EXPECT_FALSE(copy->HasOrigin());
    // Renaming reaches into the expanded formula too, and only in the copy.
    copy->RenameSheet(QStringLiteral("Data"), QStringLiteral("X"));
    EXPECT_FALSE(copy->Equals(*f));
    EXPECT_EQ(Print(*f), QStringLiteral("=IF(A1>2.5;\"yes\";Data!B2)"));
    EXPECT_EQ(Print(*copy->ExpandedFormula()), QStringLiteral("=SUM(X!A1)"));
    EXPECT_FALSE(Compile(QStringLiteral("=1+2"))->Equals(*Compile(QStringLiteral("=1+3"))));
    EXPECT_FALSE(Compile(QStringLiteral("=A1"))->Equals(*Compile(QStringLiteral("=$A1"))));

    // An expanded formula must not carry one of its own.
    TssFormula nested(&workbook);
    nested.Parse(QStringLiteral("=1"), SemicolonSettings(), flEN);
    // f already has an expanded formula, so this nests two levels. Setting it is accepted; Clone
    // is what throws.
    nested.SetExpandedFormula(f.get());
    EXPECT_THROW(nested.Clone(), EAssertionFailed);
}

TEST_F(RewriteTest, MemorySizeCountsPools)
{
    // The three formulas have the same shape, so the fixed part of the size cancels out. The 2
    // sits in its code word, while 2.5 and A1 each need a pool entry of 16 bytes.
    const auto plain = Compile(QStringLiteral("=1+2"));
    const auto withNumber = Compile(QStringLiteral("=1+2.5"));
    EXPECT_EQ(withNumber->GetMemorySize() - plain->GetMemorySize(), 16);
    const auto withRef = Compile(QStringLiteral("=1+A1"));
    EXPECT_EQ(withRef->GetMemorySize() - plain->GetMemorySize(), 16);
}

// Like the real index, it looks the formula's keys up again on removal.
class RecordingDependencies : public TssNullDependencyManager {
public:
    // Reads the formula during its removal, so its code, sheet and names must still be alive at
    // this call.
    void RemoveFormula(TssFormula* formula) override
    {
        removed.push_back(formula);
        keysSeen += formula->GetPrecedents(nullptr).size();
    }
    // The default of 1 makes the index look filled, so removals are reported; the last test sets 0
    // to play an emptied index.
    int32_t GetEntryCount() const override { return entries; }
    // Compare these by address only: the formulas may already be freed, so they must not be
    // dereferenced.
    std::vector<TssFormula*> removed;
    size_t keysSeen = 0;
    int32_t entries = 1;
};

TEST_F(RewriteTest, FreeingAFormulaLeavesTheDependencyIndexFirst)
{
    auto manager = std::make_shared<RecordingDependencies>();
    workbook.SetDependencyManager(manager);
    const TssCell cell(sheet1, 2, 2);
    TssFormula* f = TssFormula::Create(&workbook, &cell);
    f->Parse(QStringLiteral("=A1"), SemicolonSettings(), flEN);
    EXPECT_EQ(f->OriginSheet(), sheet1);
    EXPECT_EQ(f->OriginPoint(), ssPoint(2, 2));
    f->SetCalcState(ssCalcPending);
    EXPECT_EQ(f->CalcState(), ssCalcPending);

    TssCell(sheet1, 2, 2).SetFormula(f);
    // The copy takes its origin from the target, D5 on Data, but is not put into that cell. The
    // origin is enough for DisposeFormula to report it to the index.
    TssFormula* copied = CopyFormulaToCell(*f, sheet2, 4, 5);
    EXPECT_EQ(copied->OriginSheet(), sheet2);
    EXPECT_EQ(copied->OriginPoint(), ssPoint(4, 5));
    EXPECT_TRUE(copied->Equals(*f));
    DisposeFormula(copied);
    // Clearing the cell disposes of the formula it held, so f must not be used afterwards; below
    // only its address is compared.
    TssCell(sheet1, 2, 2).SetFormula(nullptr);
    ASSERT_EQ(manager->removed.size(), 2u);
    EXPECT_EQ(manager->removed[0], copied);
    EXPECT_EQ(manager->removed[1], f);
    // Formulas without a cell are never indexed.
    DisposeFormula(new TssFormula(&workbook));
    DisposeFormula(nullptr);
    EXPECT_EQ(manager->removed.size(), 2u);
}

} // namespace

namespace {

// Formulas reading a sheet-scoped reference name look at their sheet's
// names when their keys are computed: a dying sheet must not be read.
void FillFormulas(TssWorkbook& workbook, TssSheet* sheet)
{
    auto name = TssDefinedName::Create();
    name->SetName(QStringLiteral("Total"));
    TSheetDependency ref;
    ref.InitCell(QStringLiteral("Second"), ssPoint(1, 1), true, true);
    name->SetReference(ref);
    // Added before the formulas are parsed, so that Total is already a reference name when
    // UsesNameReference is checked.
    sheet->DefinedNames().Add(std::move(name));
    for (int row = 1; row <= 3; ++row) {
        const TssCell cell(sheet, 2, row);
        TssFormula* f = TssFormula::Create(&workbook, &cell);
        f->Parse(QStringLiteral("=Total+Second!A1+A1"), SemicolonSettings(), flEN);
        // A failure here leaves only this helper, not the test that called it.
        ASSERT_TRUE(f->UsesNameReference());
        TssCell(sheet, 2, row).SetFormula(f);
    }
}

TEST(FormulaLifetimeTest, RemovedSheetsAndEmptiedIndexesAreNotReadAgain)
{
    // Declared outside the block so that it outlives the workbook and can be checked after its
    // destruction.
    auto manager = std::make_shared<RecordingDependencies>();
    {
        TssWorkbook workbook(flEN);
        workbook.SetDependencyManager(manager);
        TssSheet* first = workbook.AddSheet(QStringLiteral("First"));
        TssSheet* second = workbook.AddSheet(QStringLiteral("Second"));
        FillFormulas(workbook, first);
        FillFormulas(workbook, second);
        // The workbook takes the sheet's formulas out itself, once each.
        // (Locked: no evaluator is installed to recalculate afterwards.)
        workbook.Lock();
        workbook.RemoveSheet(first, TssRemoveSheetMode::Delete);
        EXPECT_EQ(manager->removed.size(), 3u);
        // A workbook going away empties its index first.
        manager->entries = 0;
    }
    // The three formulas on Second died with the workbook and were not reported, because the index
    // already claimed to be empty.
    EXPECT_EQ(manager->removed.size(), 3u);
}

} // namespace
