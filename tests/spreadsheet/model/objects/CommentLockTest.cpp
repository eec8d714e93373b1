/*
 * Tests comments and conditional locks, two kinds of object that a workbook keeps in shared tables
 * while cells hold plain pointers to them. Interning returns one table-owned instance for equal
 * content, cells are then pointed at it, and a sweep or purge frees what no cell uses any more.
 * Conditions are set up from workbook text and evaluated for a given cell, and a cell counts as
 * locked while its condition holds. Because instances are shared, a sheet rename gives the cell a
 * different lock instance.
 */
#include "ObjectsFixture.h"

#include "spreadsheet/model/objects/ssComment.h"
#include "spreadsheet/model/objects/ssConditionalLock.h"

namespace {

using CommentTableTest = ObjectsTest;
using ConditionalLockTest = ObjectsTest;

// Builds a separate object on each call, so two equal results can intern to one pointer only if
// the table compares content, not addresses.
TssComment Comment(const char* text, uint32_t fill = TssComment::DefaultFillColor)
{
    TssComment comment;
    comment.Content = QByteArray(text);
    comment.Box = TRect{0, 0, 120, 60};
    comment.FillColor = fill;
    return comment;
}

TEST_F(CommentTableTest, EqualCommentsShareOneInstance)
{
    TssCommentTable& table = workbook.CommentTable();
    auto given = std::make_unique<TssComment>(Comment("{\\rtf1 note}"));
    // The original is destroyed below before the interned one is read, so a table that merely kept
    // the address passed in would be caught.
    TssComment* first = table.Intern(*given);
    EXPECT_NE(first, given.get());
    given.reset(); // the table holds its own copy
    EXPECT_EQ(first->Content, QByteArray("{\\rtf1 note}"));
    // The fill colour is part of what makes comments equal: the same text in another colour is a
    // second instance.
    TssComment* yellow = table.Intern(Comment("{\\rtf1 note}", 0x00FFFF));
    EXPECT_NE(yellow, first);
    EXPECT_EQ(table.Intern(Comment("{\\rtf1 note}")), first);
    TssComment moved = Comment("{\\rtf1 note}");
    moved.Insets = TRect{4, 1, 3, 1};
    EXPECT_FALSE(moved.HasDefaultInsets());
    EXPECT_NE(table.Intern(moved), first);
    // Three distinct comments remain from five calls: the plain one, the coloured one and the one
    // with other insets. The repeated plain one added nothing.
    EXPECT_EQ(table.GetCount(), 3);
}

TEST_F(CommentTableTest, SweepFreesTheCommentsNoCellUses)
{
    TssCommentTable& table = workbook.CommentTable();
    TssComment* kept = table.Intern(Comment("kept"));
    TssComment* dropped = table.Intern(Comment("dropped"));
    TssComment* detached = table.Intern(Comment("on a removed sheet"));
    sheet->Cells().Comments().SetComment(1, 1, kept);
    sheet->Cells().Comments().SetComment(2, 2, kept);
    sheet->Cells().Comments().SetComment(3, 3, dropped);
    data->Cells().Comments().SetComment(1, 1, detached);
    // With Keep the removed sheet still counts as a user of its comments, so the comment there has
    // to survive the sweep.
    workbook.RemoveSheet(data, TssRemoveSheetMode::Keep);
    // Kept is set in two cells but counted once, next to dropped and detached.
    EXPECT_EQ(table.GetUsedComments().size(), 3u);
    // Clearing the cell doesn't free the comment by itself; the sweep does, leaving kept and
    // detached.
    sheet->Cells().Comments().SetComment(3, 3, nullptr);
    workbook.SweepSharedTables();
    EXPECT_EQ(table.GetCount(), 2);
    std::vector<TssComment*> all = table.GetComments();
    // dropped points to freed memory by now. It is compared as an address and must not be
    // dereferenced.
    EXPECT_EQ(std::count(all.begin(), all.end(), dropped), 0);
    EXPECT_EQ(table.Intern(Comment("kept")), kept);
}

// Conditional formulas and locks ------------------------------------------------

TEST_F(ConditionalLockTest, CellValueConditionsCompareTheCell)
{
    SetNumber(sheet, 1, 1, 5);
    SetText(sheet, 1, 2, QStringLiteral("text"));
    sheet->Cells().Values().SetValue(1, 3, TssValue::CreateError(errDiv0));
    // The neighbouring operand 4006381333931 differs by one in thirteen digits. A comparison with
    // relative tolerance would call the two equal, and the equal and greater cases below would
    // then flip.
    SetNumber(sheet, 1, 4, 4006381333932);  // an identifier: no tolerance with its neighbours
    struct Case {
        uint8_t op;
        const char* first;
        const char* second;
        int row;
        bool expected;
    };
    // Row 1 holds 5, row 2 text, row 3 an error and row 4 the long number. Bounds may come in
    // either order: 10 and 1 still enclose 5. Operands appear both bare and with an equals sign,
    // and both spellings must compare alike. The error cell fails even the negative operators, so
    // "not between" is not simply the opposite of "between".
    const Case cases[] = {
        {coBetween, "10", "1", 1, true},      // reversed bounds
        {coBetween, "=1", "=4", 1, false},
        {coNotBetween, "1", "10", 3, false},  // an error cell is never outside
        {coNotBetween, "6", "10", 1, true},
        {coEqual, "=5", "", 1, true},
        {coEqual, "5", "", 2, false},
        {coNotEqual, "5", "", 3, false},
        {coGreater, "=-1", "", 1, true},
        {coLessOrEqual, "=A1", "", 1, true},
        {coEqual, "4006381333931", "", 4, false},
        {coEqual, "=4006381333932", "", 4, true},
        {coGreater, "4006381333931", "", 4, true},
        {coBetween, "4006381333933", "4006381333940", 4, false},
    };
    for (const Case& c : cases) {
        TssConditionalFormula condition(&workbook);
        QString error;
        ASSERT_TRUE(condition.SetupFromWorkbookText(error, QString::fromLatin1(c.first), QString::fromLatin1(c.second),
                                                    c.op, ckCellValue))
            << c.first << error.toStdString();
        EXPECT_EQ(condition.Evaluate(Cell(1, c.row), 0, 0), c.expected) << int(c.op) << " " << c.first;
    }
}

TEST_F(ConditionalLockTest, ExpressionsAreTrueOnlyForTrueOrNonZero)
{
    SetText(sheet, 2, 1, QStringLiteral("text"));
    struct Case {
        const char* formula;
        bool expected;
    };
    // B9 is empty, B1 holds text and 1/0 is an error; each gives false instead of failing the
    // evaluation. The text "1" is false too, as it isn't converted to a number.
    for (const Case& c : {Case{"=0", false}, Case{"=B9", false}, Case{"=B1", false}, Case{"=1/0", false},
                          Case{"=2", true}, Case{"=TRUE", true}, Case{"=\"1\"", false}}) {
        TssConditionalLock lock(&workbook);
        QString error;
        ASSERT_TRUE(lock.SetupFromWorkbookText(error, QString::fromLatin1(c.formula), QString(), 0, ckExpression));
        EXPECT_EQ(lock.Evaluate(Cell(1, 1), 0, 0), c.expected) << c.formula;
    }
}

TEST_F(ConditionalLockTest, SheetNamesAreRefusedInFormatConditionsOnly)
{
    QString error;
    TssConditionalFormula condition(&workbook);
    // The same text is accepted by the lock below, so the refusal belongs to format conditions and
    // not to the parser.
    EXPECT_FALSE(condition.SetupFromWorkbookText(error, QStringLiteral("=Data!A1>0"), QString(), 0, ckExpression));
    EXPECT_EQ(error, QStringLiteral("This formula makes explicit reference to a sheet name."));
    TssConditionalLock lock(&workbook);
    EXPECT_TRUE(lock.SetupFromWorkbookText(error, QStringLiteral("=Data!A1>0"), QString(), 0, ckExpression));
    // Allowing sheet names doesn't relax the syntax check. The error string is reused from the
    // first call, so the comparison also shows that it is overwritten.
    EXPECT_FALSE(lock.SetupFromWorkbookText(error, QStringLiteral("=SUM("), QString(), 0, ckExpression));
    EXPECT_EQ(error, QStringLiteral("This formula is invalid"));
}

TEST_F(ConditionalLockTest, DescriptionsNameTheOperatorAndOperands)
{
    struct Case {
        uint8_t kind;
        uint8_t op;
        const char* first;
        const char* second;
        const char* description;
    };
    // A constant written as a formula loses its equals sign, "=-3" giving "-3", while a reference
    // such as "=B2" keeps it.
    const Case cases[] = {
        {ckExpression, 0, "=A1>0", "", "Formula: =A1>0"},
        {ckCellValue, coBetween, "1", "=B2", "Cell Value between 1 and =B2"},
        {ckCellValue, coGreaterOrEqual, "=-3", "", "Cell Value greater than or equal to -3"},
    };
    for (const Case& c : cases) {
        TssConditionalFormula condition(&workbook);
        QString error;
        condition.SetupFromWorkbookText(error, QString::fromLatin1(c.first), QString::fromLatin1(c.second), c.op, c.kind);
        EXPECT_EQ(condition.GetDescription(), QString::fromLatin1(c.description));
    }
}

// The result of the setup is deliberately left unchecked, so a text that can't be parsed still
// yields a lock object, which the interning test needs to see refused.
std::unique_ptr<TssConditionalLock> MakeLock(TssWorkbook& workbook, const QString& text)
{
    auto lock = workbook.LockTable().CreateLock();
    QString error;
    lock->SetupFromWorkbookText(error, text, QString(), 0, ckExpression);
    return lock;
}

TEST_F(ConditionalLockTest, EqualLocksInternToOneAndUnusedOnesArePurged)
{
    TssConditionalLockTable& table = workbook.LockTable();
    // The lock passed in is a temporary that dies at the end of the statement; the returned
    // pointer stays usable because the table holds its own instance.
    TssConditionalLock* first = table.Intern(*MakeLock(workbook, QStringLiteral("=A1>0")));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(table.Intern(*MakeLock(workbook, QStringLiteral("=A1>0"))), first);
    EXPECT_EQ(table.Count(), 1);
    // An invalid lock gives null and leaves the table as it was, so callers have to check the
    // result before setting it on a cell.
    EXPECT_EQ(table.Intern(*MakeLock(workbook, QStringLiteral("=SUM("))), nullptr);
    EXPECT_EQ(table.Count(), 1);
    TssConditionalLock* other = table.Intern(*MakeLock(workbook, QStringLiteral("=B1")));
    sheet->Cells().ConditionalLocks().SetConditionalLock(2, 2, first);
    sheet->Cells().ConditionalLocks().SetConditionalLock(2, 3, other);
    // Setting and then clearing the lock leaves it in the table without a user. The purge frees
    // it, so other must not be used afterwards, while first stays because B2 still points to it.
    sheet->Cells().ConditionalLocks().SetConditionalLock(2, 3, nullptr);
    table.PurgeUnused();
    EXPECT_EQ(table.Count(), 1);
    EXPECT_EQ(table.GetAllLocks().front(), first);
}

// A cell-value lock that compares the cell with constants is a lock as good
// as one with formulas: it interns (equal ones to one), and it locks its cell
// while the cell holds the value. Refused, a document naming it failed to open.
TEST_F(ConditionalLockTest, LocksComparingWithConstantsIntern)
{
    TssConditionalLockTable& table = workbook.LockTable();
    const auto make = [&](const char* first, const char* second, uint8_t op) {
        auto lock = table.CreateLock();
        QString error;
        EXPECT_TRUE(lock->SetupFromWorkbookText(error, QString::fromLatin1(first), QString::fromLatin1(second), op,
                                                ckCellValue))
            << error.toStdString();
        return lock;
    };
    TssConditionalLock* locked = table.Intern(*make("7", "", coEqual));
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(table.Intern(*make("7", "", coEqual)), locked);
    EXPECT_NE(table.Intern(*make("1", "5", coBetween)), nullptr);
    sheet->Cells().ConditionalLocks().SetConditionalLock(2, 1, locked);
    // The cell B1 is still empty here, and empty does not equal 7; entering 7 below locks it
    // without the lock being set again.
    EXPECT_FALSE(sheet->IsConditionallyLocked(2, 1));
    SetNumber(sheet, 2, 1, 7);
    EXPECT_TRUE(sheet->IsConditionallyLocked(2, 1));
}

TEST_F(ConditionalLockTest, CellsAreLockedWhileTheirConditionHolds)
{
    TssConditionalLock* lock = workbook.LockTable().Intern(*MakeLock(workbook, QStringLiteral("=A1>0")));
    sheet->Cells().ConditionalLocks().SetConditionalLock(2, 1, lock);
    // A1 is empty at first, so A1>0 is false. The change to 3 is seen at the next query, with no
    // step in between to refresh the state. C1 carries no lock and stays free.
    EXPECT_FALSE(sheet->IsConditionallyLocked(2, 1));
    SetNumber(sheet, 1, 1, 3);
    EXPECT_TRUE(sheet->IsConditionallyLocked(2, 1));
    EXPECT_FALSE(sheet->IsConditionallyLocked(3, 1));
}

TEST_F(ConditionalLockTest, RenamingASheetMovesCellsToARenamedLock)
{
    TssConditionalLock* lock = workbook.LockTable().Intern(*MakeLock(workbook, QStringLiteral("=Data!A1>0")));
    TssConditionalLock* plain = workbook.LockTable().Intern(*MakeLock(workbook, QStringLiteral("=A1>0")));
    sheet->Cells().ConditionalLocks().SetConditionalLock(1, 1, lock);
    sheet->Cells().ConditionalLocks().SetConditionalLock(1, 2, plain);
    SetNumber(data, 1, 1, 1);
    // Two calls are needed: the first renames the sheet itself, the second rewrites the references
    // that still name it Data.
    workbook.SetSheetName(data, QStringLiteral("Info"));
    workbook.RenameSheetReferences(QStringLiteral("Data"), QStringLiteral("Info"));
    TssConditionalLock* renamed = sheet->Cells().ConditionalLocks().GetConditionalLock(1, 1);
    ASSERT_NE(renamed, nullptr);
    // The cell is moved to another instance, so pointers to a lock fetched before a rename have to
    // be fetched again. The lock without a sheet name keeps its instance.
    EXPECT_NE(renamed, lock);
    EXPECT_EQ(renamed->GetOperandText(false, workbook.FormatSettings(), flEN), QStringLiteral("=Info!A1>0"));
    EXPECT_EQ(sheet->Cells().ConditionalLocks().GetConditionalLock(1, 2), plain);
    // A1 of the renamed sheet holds 1, so the lock can hold only if the rewritten reference still
    // finds that sheet.
    EXPECT_TRUE(sheet->IsConditionallyLocked(1, 1));
}

} // namespace
