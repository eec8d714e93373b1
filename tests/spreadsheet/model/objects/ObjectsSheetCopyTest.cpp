/*
 * Checks that CopySheet gives a sheet that depends on nothing in its source. SourceBook fills a
 * sheet with a link, data source, validation rule, comment and lock. Each test copies it, destroys
 * the source sheet and only then runs the same checks on the copy. The table counts afterwards
 * show whether comments and locks were shared or duplicated.
 */
#include "ObjectsFixture.h"

#include "spreadsheet/model/objects/ssComment.h"
#include "spreadsheet/model/objects/ssConditionalLock.h"

namespace {

// A source sheet carrying one object of each kind, in a workbook of its own
// so that a test can free it before reading the copy.
struct SourceBook {
    SourceBook()
    {
        UseFormulaEngine();
        sheet = workbook->AddSheet(QStringLiteral("Src"));
        for (int row = 1; row <= 4; ++row)
            SetNumber(sheet, 1, row, row);
        TssCellStorage& cells = sheet->Cells();
        // The link names its own sheet explicitly, so the copy has to rewrite "Src!A1" to
        // "Copy!A1" and not just carry the text over.
        auto link = std::make_unique<TssHyperlink>(TssCell(sheet, 2, 1));
        link->SetFormulaText(QStringLiteral("=Src!A1"), workbook->FormatSettings(), flEN);
        cells.Hyperlinks().SetHyperlink(2, 1, sheet->AddHyperlink(std::move(link)));
        TssDataSource* source = sheet->AddDataSource(
            TssDataSource::CreateRange(TssCell(sheet, 3, 1), QString(), ssRect(1, 1, 1, 4), TssRefFlags{}));
        // One source serves C1 and C2, so the copy can be checked for keeping that sharing.
        cells.DataSources().SetDataSource(3, 1, source);
        cells.DataSources().SetDataSource(3, 2, source);
        auto rule = std::make_unique<TssValidationConstraint>(TssCell(sheet, 1, 1));
        QString error;
        TssTargetPointList targets;
        // A1 is relative and follows the cell being checked, while $E$1 is the same cell for every
        // row. That makes E1 the place to ask about errors from any row.
        targets.Parse(QStringLiteral("A1;$E$1"), error);
        rule->AddItem(QStringLiteral("=A1<3"), QStringLiteral("too big"), error, targets);
        // The cells hold plain pointers, so they are set before the move below hands the rule to
        // the sheet; afterwards the local pointer is empty.
        for (int row = 1; row <= 4; ++row)
            cells.ValidationConstraints().SetValidationConstraint(1, row, rule.get());
        sheet->ValidationRules().Add(std::move(rule));
        TssComment comment;
        comment.Content = QByteArray("{\\rtf1 hello}");
        cells.Comments().SetComment(4, 4, workbook->CommentTable().Intern(comment));
        auto lock = workbook->LockTable().CreateLock();
        lock->SetupFromWorkbookText(error, QStringLiteral("=A2>1"), QString(), 0, ckExpression);
        cells.ConditionalLocks().SetConditionalLock(4, 1, workbook->LockTable().Intern(*lock));
    }
    std::unique_ptr<TssWorkbook> workbook = std::make_unique<TssWorkbook>(flEN);
    TssSheet* sheet = nullptr;
};

// The copy named "Copy" works on its own: its objects point into its own sheet and workbook.
void ExpectWorkingCopy(TssSheet* copy)
{
    TssWorkbook* wb = copy->Workbook();
    TssCellStorage& cells = copy->Cells();
    TssHyperlink* link = cells.Hyperlinks().GetHyperlink(2, 1);
    // A failed ASSERT leaves just this function; the calling test goes on to its own checks.
    ASSERT_NE(link, nullptr);
    ASSERT_EQ(copy->Hyperlinks().size(), 1u);
    EXPECT_EQ(link, copy->Hyperlinks().front().get());
    EXPECT_EQ(link->Anchor().GetSheet(), copy);
    EXPECT_EQ(link->ToText(TssCell(copy, 2, 1)), QStringLiteral("Copy!A1"));
    EXPECT_EQ(link->Evaluate(TssCell(copy, 2, 1))->AsNumber(), 1);

    TssDataSource* source = cells.DataSources().GetDataSource(3, 2);
    ASSERT_NE(source, nullptr);
    // Both cells must point to one copied source, not to a copy each.
    EXPECT_EQ(source, cells.DataSources().GetDataSource(3, 1));
    EXPECT_EQ(source->Anchor().GetSheet(), copy);
    QStringList items;
    EXPECT_TRUE(source->AssignItems(TssCell(copy, 3, 2), items, 0));
    // C2 lies one row below the anchor, so A1:A4 is read as A2:A5. The blank A5 gives no item.
    EXPECT_EQ(items, (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));

    ASSERT_EQ(copy->ValidationRules().GetCount(), 1);
    EXPECT_EQ(cells.ValidationConstraints().GetValidationConstraint(1, 3), copy->ValidationRules().GetItem(0));
    QString message;
    // The rule wants values below 3. Rows 3 and 4 hold 3 and 4 and break it, and their message is
    // reported at E1 through the absolute target.
    EXPECT_EQ(copy->ValidationRules().GetTargetError(ssPoint(5, 1), message, nullptr), 1);
    EXPECT_EQ(message, QStringLiteral("too big"));

    TssComment* comment = cells.Comments().GetComment(4, 4);
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->Content, QByteArray("{\\rtf1 hello}"));
    std::vector<TssComment*> comments = wb->CommentTable().GetComments();
    // Finding the comment in the table of the copy's workbook shows that the cell doesn't point
    // into the table of the source.
    EXPECT_NE(std::find(comments.begin(), comments.end(), comment), comments.end());

    TssConditionalLock* lock = cells.ConditionalLocks().GetConditionalLock(4, 1);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->Workbook(), wb);
    EXPECT_TRUE(copy->IsConditionallyLocked(4, 1));
}

TEST(ObjectsSheetCopyTest, CopyIntoAnotherWorkbookOutlivesTheSource)
{
    SourceBook from;
    TssWorkbook to(flEN);
    TssSheet* copy = to.CopySheet(*from.sheet, QStringLiteral("Copy"));
    // Frees the whole source book before the checks, so a pointer left behind in the copy would
    // lead to destroyed objects. from.sheet is dangling from here on.
    from.workbook.reset();
    ExpectWorkingCopy(copy);
    EXPECT_EQ(to.CommentTable().GetCount(), 1);
    EXPECT_EQ(to.LockTable().Count(), 1);
}

TEST(ObjectsSheetCopyTest, CopyWithinTheWorkbookSharesCommentsAndLocks)
{
    SourceBook book;
    TssSheet* copy = book.workbook->CopySheet(*book.sheet, QStringLiteral("Copy"));
    book.workbook->RemoveSheet(book.sheet, TssRemoveSheetMode::Delete);
    ExpectWorkingCopy(copy);
    // One comment and one lock: the copy reused the instances in the tables, and these survive the
    // deletion of the sheet they were first set on.
    EXPECT_EQ(book.workbook->CommentTable().GetCount(), 1);
    EXPECT_EQ(book.workbook->LockTable().Count(), 1);
}

} // namespace
