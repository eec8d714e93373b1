/*
 * Checks the keyboard side of the sheet view at two levels. The first test feeds plain key
 * contexts to KeyCommandFor and compares commands, with no workbook involved. The others run the
 * functions that carry out such commands on a real workbook wired to the logging host, then check
 * the cell text, the returned result and the exact order of the host's log. View functions take
 * 0-based cells while the host and the sheet's cell calls count from 1, so cell (1, 2) shows up in
 * the log as 2,3.
 */
#include "ViewHostDouble.h"

#include "spreadsheet/calc/numfmt/NumberFormat.h"
#include "spreadsheet/model/objects/ssConditionalLock.h"
#include "spreadsheet/viewcontrol/ssViewKeys.h"

#include <gtest/gtest.h>

namespace {

using K = TssEditorKind;
using C = TssKeyCommand;

TEST(ViewKeyTable, KeysMapToTheirCommandsByCellKindAndSelection)
{
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        const char* text;
        int ranges;
        // In the rows below 0 goes with no ranges, 1 with a single cell, and 2 with a larger
        // selection, be it one range or several. The loop derives SingleCell from the value 1.
        uint8_t selectionKind;
        K kind;
        bool locked;
        bool hasValue;
        C expected;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier, alt = Qt::AltModifier, ctrl = Qt::ControlModifier,
                                shift = Qt::ShiftModifier, keypad = Qt::KeypadModifier;
    // Many rows come in pairs that differ in one input, which shows what decides the command: Esc
    // on a time cell gives TimeToNull without a value and Navigate with one. A locked cell mostly
    // turns its special key into Swallow, so the key does not fall through to moving; F2 on locked
    // images is the exception and gives Edit. When adding a command, add its locked row and its
    // row on a plain text cell too.
    const Case cases[] = {
        {"Alt+Down on a list", Qt::Key_Down, alt, "", 1, 1, K::DropDownList, false, true, C::DropDownEdit},
        {"Alt+Down on a date", Qt::Key_Down, alt, "", 1, 1, K::Date, false, true, C::DropDownEdit},
        {"Alt+Down on text moves", Qt::Key_Down, alt, "", 1, 1, K::Text, false, true, C::Navigate},
        {"Alt+key over a range", Qt::Key_Down, alt, "", 1, 2, K::DropDownList, false, true, C::None},
        {"Ctrl+V", Qt::Key_V, ctrl, "\x16", 1, 1, K::Text, false, true, C::Paste},
        {"Ctrl+V over two ranges", Qt::Key_V, ctrl, "\x16", 2, 2, K::Text, false, true, C::None},
        {"Ctrl+Shift+V", Qt::Key_V, ctrl | shift, "", 1, 1, K::Text, false, true, C::None},
        {"menu key", Qt::Key_Menu, none, "", 1, 1, K::Text, false, true, C::None},
        {"arrow without selection", Qt::Key_Right, none, "", 0, 0, K::Text, false, true, C::None},
        {"Tab without selection", Qt::Key_Tab, none, "\t", 0, 0, K::Text, false, true, C::Tab},
        {"Shift+Tab", Qt::Key_Backtab, shift, "", 1, 1, K::Text, false, true, C::Tab},
        {"F2", Qt::Key_F2, none, "", 1, 1, K::Text, false, true, C::Edit},
        {"F2 on images", Qt::Key_F2, none, "", 1, 1, K::Attachment, false, true, C::ImageClick0},
        {"F2 on locked images edits", Qt::Key_F2, none, "", 1, 1, K::Attachment, true, true, C::Edit},
        {"Shift+F2 moves", Qt::Key_F2, shift, "", 1, 1, K::Text, false, true, C::Navigate},
        {"keypad decimal", Qt::Key_Period, keypad, ".", 1, 1, K::Text, false, true, C::KeypadDecimal},
        {"main period types", Qt::Key_Period, none, ".", 1, 1, K::Text, false, true, C::Navigate},
        {"Delete", Qt::Key_Delete, none, "", 3, 2, K::Text, false, true, C::Delete},
        {"Ctrl+Right", Qt::Key_Right, ctrl, "", 1, 1, K::Text, false, true, C::None},
        {"Ctrl alone", Qt::Key_Control, ctrl, "", 1, 1, K::Text, false, true, C::None},
        {"arrow over two ranges", Qt::Key_Right, none, "", 2, 2, K::Text, false, true, C::None},
        {"Esc on an empty time", Qt::Key_Escape, none, "\x1b", 1, 1, K::Time, false, false, C::TimeToNull},
        {"Esc on a time", Qt::Key_Escape, none, "\x1b", 1, 1, K::Time, false, true, C::Navigate},
        {"Esc on a locked time", Qt::Key_Escape, none, "\x1b", 1, 1, K::Time, true, false, C::Swallow},
        {"Space on options", Qt::Key_Space, none, " ", 1, 1, K::RadioGroup, false, true, C::OptionNext},
        {"Esc on options", Qt::Key_Escape, none, "\x1b", 1, 1, K::RadioGroup, false, true, C::OptionNone},
        {"Space on locked options", Qt::Key_Space, none, " ", 1, 1, K::RadioGroup, true, true, C::Swallow},
        {"Shift+Space on options", Qt::Key_Space, shift, " ", 1, 1, K::RadioGroup, false, true, C::Navigate},
        {"Enter on images", Qt::Key_Return, none, "\r", 1, 1, K::Attachment, false, true, C::ImageClick2},
        {"Enter on locked images", Qt::Key_Return, none, "\r", 1, 1, K::Attachment, true, true, C::Swallow},
        {"Space on a check box", Qt::Key_Space, none, " ", 1, 1, K::CheckBox, false, true, C::CheckToggle},
        {"Space on a locked check box", Qt::Key_Space, none, " ", 1, 1, K::CheckBox, true, true, C::Swallow},
        {"Space on text", Qt::Key_Space, none, " ", 1, 1, K::Text, false, true, C::Navigate},
        {"keypad plus", Qt::Key_Plus, keypad, "+", 1, 1, K::ScrollBar, false, true, C::ScrollPlus},
        {"keypad minus", Qt::Key_Minus, keypad, "-", 1, 1, K::ScrollBar, false, true, C::ScrollMinus},
        {"Shift+= types plus", Qt::Key_Plus, shift, "+", 1, 1, K::ScrollBar, false, true, C::ScrollPlus},
        {"the 6 key typing minus", Qt::Key_Minus, none, "-", 1, 1, K::ScrollBar, false, true, C::ScrollMinus},
        {"= is not plus", Qt::Key_Equal, none, "=", 1, 1, K::ScrollBar, false, true, C::Navigate},
        {"Shift+6 typing 6 is not minus", Qt::Key_6, shift, "6", 1, 1, K::ScrollBar, false, true, C::Navigate},
        {"plus on a locked scroll bar", Qt::Key_Plus, keypad, "+", 1, 1, K::ScrollBar, true, true, C::Swallow},
        {"plus on text", Qt::Key_Plus, keypad, "+", 1, 1, K::Text, false, true, C::Navigate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TssKeyContext context;
        context.Key = c.key;
        context.Modifiers = c.mods;
        // Latin-1 maps each byte to the same code, so control characters such as the one Ctrl+V
        // produces arrive unchanged.
        context.Text = QString::fromLatin1(c.text);
        context.RangeCount = c.ranges;
        context.SelectionKind = c.selectionKind;
        context.SingleCell = c.selectionKind == 1;
        context.Kind = c.kind;
        context.Locked = c.locked;
        context.HasValue = c.hasValue;
        // Compared as ints so that a failure prints the command numbers.
        EXPECT_EQ(int(KeyCommandFor(context)), int(c.expected));
    }
}

// The helpers take 0-based cells like the view functions under test and add 1 for the sheet, so a
// test can use one pair of numbers for both.
class ViewKeysTest : public ::testing::Test {
protected:
    ViewKeysTest() { UseFormulaEngine(); }
    // The new object is handed to the sheet's table and the test keeps no pointer to it. Setting a
    // kind also stretches the area of cell information, which bounds the Tab search.
    void SetKind(int col, int row, K kind) { sheet->Cells().CellInfos().SetCellInfo(col + 1, row + 1, new TKindInfo(kind)); }
    QString Text(int col, int row) const { return sheet->GetCellEditText(col + 1, row + 1); }
    void Put(int col, int row, const QString& text)
    {
        // The sheet reports a circular input through this variable. It is dropped here, so use Put
        // for plain seed values and CommitCellText where the outcome matters.
        bool circular = false;
        sheet->SetInput(col + 1, row + 1, text, circular);
    }

    // The order of these members matters: the workbook takes the addresses of the host and the
    // factory, so both must be built before it and destroyed after it, and the sheet pointer is
    // fetched from the finished workbook.
    TLoggingHost host;
    TssNullSheetViewFactory factory;
    TssWorkbook workbook{flEN, &host, &factory};
    TssSheet* sheet = workbook.GetSheet(0);
};

TEST_F(ViewKeysTest, TabWalksTheInputCellsInReadingOrderAndWraps)
{
    // A 4 x 3 area of cell information; input cells at (1,0), (3,0), (0,2), (2,2).
    SetKind(3, 2, K::Text);
    // The same four cells in the host's 1-based count: {2, 1} is (1,0) and {3, 3} is (2,2).
    // Information set on the single cell (3,2) is enough to make the area 4 columns by 3 rows.
    host.InputCells = {{2, 1}, {4, 1}, {1, 3}, {3, 3}};
    struct Case {
        const char* name;
        TPoint from;
        bool backwards;
        bool includeStart;
        bool found;
        TPoint to;
    };
    const Case cases[] = {
        {"forward on the row", {1, 0}, false, false, true, {3, 0}},
        {"forward to the next row", {3, 0}, false, false, true, {0, 2}},
        {"forward wraps to the top", {2, 2}, false, false, true, {1, 0}},
        {"Shift+Tab from the first wraps to the last", {1, 0}, true, false, true, {2, 2}},
        {"Shift+Tab back over a row", {0, 2}, true, false, true, {3, 0}},
        {"the start itself when asked", {3, 0}, false, true, true, {3, 0}},
        {"from outside the area", {9, 9}, false, false, true, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cell is both input and output: it goes in as the start and comes back as the cell
        // found.
        TPoint cell = c.from;
        EXPECT_EQ(NextInputCell(*sheet, c.backwards, c.includeStart, cell), c.found);
        EXPECT_EQ(cell, c.to);
    }
    // Hidden and thin columns and rows hold no input cell.
    sheet->ColHeader().SetVisible(3, false);
    // Hiding column 3 removes (3,0), and a size of 3 makes row 2 too thin, which removes (0,2) and
    // (2,2). Only (1,0) remains, and it is the start.
    sheet->RowHeader().SetSize(2, 3);
    TPoint cell{1, 0};
    EXPECT_FALSE(NextInputCell(*sheet, false, false, cell)) << "only the start is left";
    // A failed search must leave the cell where it was, since the caller passed in its current
    // position.
    EXPECT_EQ(cell, (TPoint{1, 0}));
    // A size of 4 is just enough for the row to count again. Going backwards from (1,0), the
    // search wraps to the end of the area and meets (2,2) first.
    sheet->RowHeader().SetSize(2, 4);
    EXPECT_TRUE(NextInputCell(*sheet, true, false, cell));
    EXPECT_EQ(cell, (TPoint{2, 2}));
}

TEST_F(ViewKeysTest, ASearchWithOnlyTheStartOrNoAreaFindsNothing)
{
    TPoint cell{0, 0};
    // No kind has been set yet, so the area is empty and there is nothing to walk through.
    EXPECT_FALSE(NextInputCell(*sheet, false, false, cell)) << "no cell information";
    SetKind(2, 2, K::Text);
    // This is the start cell (0,0) itself. With includeStart false, a full turn in either
    // direction comes back to it without a find.
    host.InputCells = {{1, 1}};
    EXPECT_FALSE(NextInputCell(*sheet, false, false, cell));
    EXPECT_EQ(cell, (TPoint{0, 0}));
    EXPECT_FALSE(NextInputCell(*sheet, true, false, cell));
}

TEST_F(ViewKeysTest, ASignOrDigitTypedInAPercentCellGetsItsPercent)
{
    TNumberFormat* percent = workbook.NumberFormatter().RegisterFormat(QStringLiteral("0%"));
    TNumberFormat* general = workbook.NumberFormatter().RegisterFormat(QStringLiteral("0.00"));
    EXPECT_EQ(StartTextOfTyped(QLatin1Char('5'), percent), QStringLiteral("5%"));
    // The sign gets its percent before there is any digit, so typing can go on in front of it: -%
    // becomes -5%.
    EXPECT_EQ(StartTextOfTyped(QLatin1Char('-'), percent), QStringLiteral("-%"));
    // A letter may begin a text or a name, so nothing is appended even under a percent format.
    EXPECT_EQ(StartTextOfTyped(QLatin1Char('a'), percent), QStringLiteral("a"));
    EXPECT_EQ(StartTextOfTyped(QLatin1Char('5'), general), QStringLiteral("5"));
    // A null format is a valid argument and behaves like a format without percent.
    EXPECT_EQ(StartTextOfTyped(QLatin1Char('5'), nullptr), QStringLiteral("5"));
}

TEST_F(ViewKeysTest, ACommitTellsTheHostWhatBecameOfTheText)
{
    host.RefusedTexts = {QStringLiteral("no")};
    host.Rewrites = {{QStringLiteral("abc"), QStringLiteral("ABC")}};
    struct Case {
        const char* name;
        QString typed;
        TssCommitOutcome outcome;
        QString cellAfter;
        QStringList log;
        // Rows that leave this out expect -1, which means no position is known.
        int errorPosition = -1;
    };
    // Only the unchanged text skips ValidateEdit. InputDone ends the unchanged and accepted cases;
    // the others leave the 7 in place and send no InputDone. In =1+] the stray bracket is the
    // fourth character, hence the 4, while =1+*2 fails without a position. =B3+1 is circular
    // because cell (1, 2) is B3 itself: column 1 is B and row 2 is the third row.
    const Case cases[] = {
        {"unchanged", QStringLiteral("7"), TssCommitOutcome::Unchanged, QStringLiteral("7"), {"InputDone"}},
        {"accepted", QStringLiteral("42"), TssCommitOutcome::Accepted, QStringLiteral("42"),
         {"ValidateEdit 42", "InputDone"}},
        {"rewritten by the host", QStringLiteral("abc"), TssCommitOutcome::Accepted, QStringLiteral("ABC"),
         {"ValidateEdit abc", "InputDone"}},
        {"refused", QStringLiteral("no"), TssCommitOutcome::Refused, QStringLiteral("7"), {"ValidateEdit no"}},
        {"invalid formula", QStringLiteral("=1+]"), TssCommitOutcome::FormulaError, QStringLiteral("7"),
         {"ValidateEdit =1+]", "FormulaError 2,3 =1+]"}, 4},
        {"formula that does not compile", QStringLiteral("=1+*2"), TssCommitOutcome::FormulaError,
         QStringLiteral("7"), {"ValidateEdit =1+*2", "FormulaError 2,3 =1+*2"}, -1},
        {"circular", QStringLiteral("=B3+1"), TssCommitOutcome::Rejected, QStringLiteral("7"),
         {"ValidateEdit =B3+1", "InputRefused 2,3 =B3+1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from 7 again, because an accepted case before it has changed the cell.
        Put(1, 2, QStringLiteral("7"));
        // Empties the log after the seeding, so that the comparison below sees the commit alone.
        host.Take();
        const TssCommitResult result = CommitCellText(*sheet, 1, 2, c.typed);
        EXPECT_EQ(int(result.Outcome), int(c.outcome));
        EXPECT_EQ(Text(1, 2), c.cellAfter);
        EXPECT_EQ(host.Take(), c.log);
        EXPECT_EQ(result.ErrorPosition, c.errorPosition);
    }
}

TEST_F(ViewKeysTest, WhileTheListenerIsMutedTheHostIsNotAskedButHearsTheInput)
{
    host.RefusedTexts = {QStringLiteral("no")};
    // The refusal of "no" is set up but must not be reached: with events off the text is accepted
    // with no ValidateEdit in the log, and InputDone still arrives.
    workbook.Listener()->DisableEvents();
    EXPECT_EQ(int(CommitCellText(*sheet, 0, 0, QStringLiteral("no")).Outcome), int(TssCommitOutcome::Accepted));
    EXPECT_EQ(host.Take(), QStringList{"InputDone"});
    workbook.Listener()->EnableEvents();
}

TEST_F(ViewKeysTest, OptionListsCheckBoxesAndScrollBarsTakeTheirKeys)
{
    host.Captions = {QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("blue")};
    // Index 2 is the last of three captions, so the step forward wraps to 0. The cell is still
    // empty here, which shows that the step starts from the host's index and not from the cell
    // text.
    host.SelectedCaption = 2;
    EXPECT_TRUE(StepOptionList(*sheet, 0, 0, true));
    EXPECT_EQ(Text(0, 0), QStringLiteral("red")) << "after the last option: the first";
    EXPECT_EQ(host.Take(), (QStringList{"GetListItems 1,1", "ListItemSelect 1,1 0", "InputDone"}));
    // The double does not follow the cell, so the selection is moved by hand to match red; the
    // next step then goes from 0 to 1, green.
    host.SelectedCaption = 0;
    EXPECT_TRUE(StepOptionList(*sheet, 0, 0, true));
    EXPECT_EQ(Text(0, 0), QStringLiteral("green"));
    host.Take();
    EXPECT_TRUE(StepOptionList(*sheet, 0, 0, false));
    EXPECT_EQ(Text(0, 0), QString()) << "Esc: no option";
    // Clearing takes the same path as choosing: the host is offered index -1, and since that has
    // no caption the cell becomes empty.
    EXPECT_EQ(host.Take(), (QStringList{"GetListItems 1,1", "ListItemSelect 1,1 -1", "InputDone"}));
    host.Captions.clear();
    // The false result tells the caller that the key was not used.
    EXPECT_FALSE(StepOptionList(*sheet, 0, 0, true)) << "no captions: the key moves";

    host.Checked = false;
    ToggleCheckBox(*sheet, 1, 0);
    // The cell holds the workbook's own word for true, so the test asks the workbook for it and
    // does not spell it out.
    EXPECT_EQ(Text(1, 0), workbook.GetBooleanText(true));
    host.Take();
    host.Checked = true;
    ToggleCheckBox(*sheet, 1, 0);
    EXPECT_EQ(Text(1, 0), workbook.GetBooleanText(false));
    // The toggle offers the new state, not the current one: the host reports checked, so the log
    // shows 0.
    EXPECT_EQ(host.Take(), (QStringList{"GetCheckText 2,1", "CheckToggle 2,1 0", "InputDone"}));

    host.NextNumber = 6;
    StepScrollBar(*sheet, 2, 0, true);
    EXPECT_EQ(Text(2, 0), QStringLiteral("6"));
    // The host's reply wins over the offer: the log below shows 5 offered, yet the cell ends up
    // with 4.
    host.NextNumber = 4;
    host.Take();
    StepScrollBar(*sheet, 2, 0, false);
    EXPECT_EQ(Text(2, 0), QStringLiteral("4"));
    EXPECT_EQ(host.Take(), (QStringList{"GetInfoBrick 3,1", "NumberChange 3,1 0 5 part 0", "InputDone"}));
}

TEST_F(ViewKeysTest, DeleteSkipsLockedUneditableAndFilteredCells)
{
    // Gives the nine cells distinct numbers, column times 10 plus row, so a surviving text names
    // its cell: 20 can only come from (2,0).
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            Put(col, row, QStringLiteral("%1").arg(col * 10 + row));
    // A lock whose condition is the constant TRUE, so it holds without depending on other cells.
    // It is placed with 1-based numbers: (2, 1) is the cell (1,0) checked below.
    auto lock = workbook.LockTable().CreateLock();
    QString error;
    lock->SetupFromWorkbookText(error, QStringLiteral("=TRUE"), QString(), 0, ckExpression);
    sheet->Cells().ConditionalLocks().SetConditionalLock(2, 1, workbook.LockTable().Intern(*lock));
    SetKind(2, 0, K::NotEditable);
    sheet->RowHeader().SetFilteredOut(1, true);
    // Both corners belong to the range, so it covers all nine cells, including (2,2).
    sheet->Selection().Add(TRect{0, 0, 2, 2});
    host.Take();
    const std::vector<int> rows = DeleteSelectedCells(*sheet);
    EXPECT_EQ(Text(0, 0), QString());
    EXPECT_EQ(Text(1, 0), QStringLiteral("10")) << "locked";
    EXPECT_EQ(Text(2, 0), QStringLiteral("20")) << "not editable";
    EXPECT_EQ(Text(0, 1), QStringLiteral("1")) << "filtered out";
    EXPECT_EQ(Text(2, 2), QString());
    // Row 0 is listed although two of its three cells were kept, since one was emptied; the
    // filtered row 1 is absent.
    EXPECT_EQ(rows, (std::vector<int>{0, 2}));
    // The host is asked once for the whole selection and told once at the end, not per cell.
    EXPECT_EQ(host.Take(), (QStringList{"DeleteCells", "InputDone"}));

    host.HostDeletes = true;
    // The first deletion emptied this cell, so it needs a text again to show that nothing is
    // removed. The selection still stands from above.
    Put(0, 0, QStringLiteral("x"));
    host.Take();
    EXPECT_TRUE(DeleteSelectedCells(*sheet).empty());
    EXPECT_EQ(Text(0, 0), QStringLiteral("x")) << "the host deletes";
    // InputDone is sent even when the host takes over and no rows are returned.
    EXPECT_EQ(host.Take(), (QStringList{"DeleteCells", "InputDone"}));
}

} // namespace
