/*
 * Turns a key press into a command, and carries out the commands that change cells. The key table
 * reads only the context it is given and touches no sheet, so the caller runs the command it
 * answers. The functions that write take 0-based cells, put a proposal to the host, store the text
 * the verdict leads to and then notify the sheet's listener. Committing an edit goes further: it
 * stores the text first, looks at what the sheet made of it, and writes the old text back when the
 * formula fails.
 */
#include "spreadsheet/viewcontrol/ssViewKeys.h"

#include "common/base/FloatText.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/calc/numfmt/NumberFormat.h"
#include "spreadsheet/calc/tokenizer/TokenList.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/cells/ssCellList.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssHostRelay.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <QStringList>

#include <algorithm>
#include <set>

namespace {

// Qt marks keys of the numeric pad with a modifier bit of its own, which is no held key, so it is
// let through whatever `allowed` says.
bool HasOnly(Qt::KeyboardModifiers mods, Qt::KeyboardModifiers allowed)
{
    return !(mods & ~(allowed | Qt::KeypadModifier));
}

// The sheet's workbook's host, silent while muted (ssHostRelay.h).
template <typename T, typename F>
T AskInput(TssSheet& sheet, T proposal, F&& question)
{
    return AskHost<IssCellInputHost>(*sheet.Workbook(), proposal, std::forward<F>(question));
}
template <typename T, typename F>
T AskContent(TssSheet& sheet, T fallback, F&& question)
{
    return AskHost<IssCellContentHost>(*sheet.Workbook(), fallback, std::forward<F>(question));
}
template <typename F>
void TellInput(TssSheet& sheet, F&& tell)
{
    TellHost<IssCellInputHost>(*sheet.Workbook(), std::forward<F>(tell));
}

void Notify(TssSheet& sheet)
{
    if (TssListener* listener = sheet.GetListener())
        listener->NotifyCellInput();
}

// Drops the sheet's answer about a circular reference; CommitCellText needs that answer and calls
// SetInput itself for the new text.
void Input(TssSheet& sheet, int col, int row, const QString& text)
{
    bool circular = false;
    sheet.SetInput(col + 1, row + 1, text, circular);
}

} // namespace

bool IsKeypadDecimalKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Both keys count because the pad's decimal key gives a period or a comma depending on the
    // keyboard layout.
    return (modifiers & Qt::KeypadModifier) && HasOnly(modifiers, Qt::NoModifier) &&
           (key == Qt::Key_Period || key == Qt::Key_Comma);
}

bool IsCopyKey(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    if (text.size() == 1 && text.at(0).unicode() == 3)
        return true;
    // The modifiers must match exactly, so Ctrl+Shift+C does not pass this test.
    return key == Qt::Key_C && (modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

int ScrollStepOfKey(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // Shift is let through because many layouts need it to type a plus.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return 0;
    // The key code counts only when the event carries no text; otherwise the typed character
    // decides.
    if (text == QLatin1String("+") || (key == Qt::Key_Plus && text.isEmpty()))
        return 1;
    if (text == QLatin1String("-") || (key == Qt::Key_Minus && text.isEmpty()))
        return -1;
    return 0;
}

// The first match wins, so the order of the tests is part of the table. The early tests pick out
// the chords and keys that the general exits further down would turn into None.
TssKeyCommand KeyCommandFor(const TssKeyContext& c)
{
    const Qt::KeyboardModifiers mods = c.Modifiers & ~Qt::KeypadModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool widgetCell = c.RangeCount == 1 && !ctrl;

    if (c.Key == Qt::Key_Down && mods == Qt::AltModifier && c.SingleCell &&
        (c.Kind == TssEditorKind::DropDownList || c.Kind == TssEditorKind::Date))
        return TssKeyCommand::DropDownEdit;
    // Has to come before the exit for Ctrl below, which would answer None.
    if (c.Key == Qt::Key_V && mods == Qt::ControlModifier && c.RangeCount == 1)
        return TssKeyCommand::Paste;
    // Stands after the Alt+Down test, so a drop-down still opens whatever the selection kind.
    if (c.Key == Qt::Key_Menu || (alt && c.SelectionKind == 2))
        return TssKeyCommand::None;
    const bool tab = c.Key == Qt::Key_Tab || c.Key == Qt::Key_Backtab;
    // Tab alone goes on without a selected range; the tests after this one can count on at least
    // one.
    if (!tab && c.RangeCount == 0)
        return TssKeyCommand::None;
    // A locked attachment cell does not get the image command and falls back to Edit.
    if (c.Key == Qt::Key_F2 && !shift && !ctrl) {
        if (c.SingleCell && c.Kind == TssEditorKind::Attachment && !c.Locked)
            return TssKeyCommand::ImageClick0;
        return TssKeyCommand::Edit;
    }
    // Answered before the exit for Ctrl and multiple ranges, so Tab also moves with either of
    // them.
    if (tab)
        return TssKeyCommand::Tab;
    if (IsKeypadDecimalKey(c.Key, c.Modifiers))
        return TssKeyCommand::KeypadDecimal;
    // Works on several ranges too, being tested before the exit below. With Shift held it is no
    // deletion and ends as Navigate when one range is selected.
    if (c.Key == Qt::Key_Delete && mods == Qt::NoModifier)
        return TssKeyCommand::Delete;
    // Past this point exactly one range is selected and Ctrl is not held. The range may still span
    // several cells: the widget keys go by the kind of its top-left cell.
    if (ctrl || c.Key == Qt::Key_Control || c.RangeCount > 1)
        return TssKeyCommand::None;

    if (widgetCell && mods == Qt::NoModifier) {
        const bool enter = c.Key == Qt::Key_Return || c.Key == Qt::Key_Enter;
        switch (c.Kind) {
        case TssEditorKind::Time:
            if (c.Key == Qt::Key_Escape) {
                if (c.Locked)
                    return TssKeyCommand::Swallow;
                if (!c.HasValue)
                    return TssKeyCommand::TimeToNull;
            }
            break;
        case TssEditorKind::RadioGroup:
            if (c.Key == Qt::Key_Space || c.Key == Qt::Key_Escape) {
                if (c.Locked)
                    return TssKeyCommand::Swallow;
                return c.Key == Qt::Key_Space ? TssKeyCommand::OptionNext : TssKeyCommand::OptionNone;
            }
            break;
        case TssEditorKind::Attachment:
            if (enter)
                return c.Locked ? TssKeyCommand::Swallow : TssKeyCommand::ImageClick2;
            break;
        case TssEditorKind::CheckBox:
            if (c.Key == Qt::Key_Space)
                return c.Locked ? TssKeyCommand::Swallow : TssKeyCommand::CheckToggle;
            break;
        default:
            break;
        }
    }
    // Kept out of the switch, which demands no modifiers at all, because a plus may need Shift.
    if (widgetCell && c.Kind == TssEditorKind::ScrollBar) {
        if (const int step = ScrollStepOfKey(c.Key, c.Modifiers, c.Text)) {
            if (c.Locked)
                return TssKeyCommand::Swallow;
            return step > 0 ? TssKeyCommand::ScrollPlus : TssKeyCommand::ScrollMinus;
        }
    }
    return TssKeyCommand::Navigate;
}

// Walks the area one cell at a time from the start and stops at the first usable input cell. When
// it answers false, `cell` is unchanged. Without a host no cell counts as an input cell.
bool NextInputCell(TssSheet& sheet, bool backwards, bool includeStart, TPoint& cell)
{
    IssCellInputHost* host = sheet.Workbook()->Host().CellInput();
    auto input = [&](int col, int row) { return host && host->IsInputCell(&sheet, HostCell(col, row)); };
    // The start is taken on the host's word alone; visibility and size are checked only for cells
    // reached by walking.
    if (includeStart && input(cell.X, cell.Y))
        return true;
    const int cols = sheet.Cells().CellInfos().GetMaxCol();
    const int rows = sheet.Cells().CellInfos().GetMaxRow();
    if (cols <= 0 || rows <= 0)
        return false;
    const TssSheetHeader& colHeader = sheet.ColHeader();
    const TssSheetHeader& rowHeader = sheet.RowHeader();
    // Columns and rows that are hidden, or whose scaled size is 3 or less, are passed over so that
    // Tab does not land where nothing can be seen.
    auto usable = [&](int col, int row) {
        return colHeader.IsVisible(col) && rowHeader.IsVisible(row) && colHeader.GetScaledSize(col) > 3 &&
               rowHeader.GetScaledSize(row) > 3 && input(col, row);
    };
    // A start outside the area enters it at its edge.
    TPoint p{std::clamp(cell.X, -1, cols), std::clamp(cell.Y, 0, rows - 1)};
    // Enough for a full round with one to spare: 3 columns by 2 rows give 7 steps, and the sixth
    // is already back at a start inside the area. The product is widened first so that a large
    // area does not overflow an int.
    const long long steps = (long long)cols * rows + 1;
    for (long long i = 0; i < steps; ++i) {
        // With 3 columns and 2 rows, forwards from (2,0) leads to (0,1) and from (2,1) to (0,0);
        // backwards from (0,0) leads to (2,1).
        if (backwards) {
            if (--p.X < 0) {
                p.X = cols - 1;
                if (--p.Y < 0)
                    p.Y = rows - 1;
            }
        } else if (++p.X >= cols) {
            p.X = 0;
            if (++p.Y >= rows)
                p.Y = 0;
        }
        if (usable(p.X, p.Y)) {
            // The round came back to the start, so it is the only usable input cell and there is
            // nowhere to move.
            if (p == cell)
                return false;
            cell = p;
            return true;
        }
    }
    return false;
}

QString StartTextOfTyped(QChar typed, const TNumberFormat* format)
{
    QString text(typed);
    const bool signOrDigit = typed == QLatin1Char('+') || typed == QLatin1Char('-') ||
                             (typed >= QLatin1Char('0') && typed <= QLatin1Char('9'));
    // Typing 5 starts the edit with "5%", while "=" or a letter stays as typed, and so does
    // everything when there is no format.
    if (signOrDigit && format && format->GetValueKind() == 2)
        text += QLatin1Char('%');
    return text;
}

TssCommitResult CommitCellText(TssSheet& sheet, int col, int row, const QString& typed)
{
    TssCommitResult result;
    result.Text = typed;
    const QString old = sheet.GetCellEditText(col + 1, row + 1);
    // An unchanged text is neither validated nor stored again, but the listener still hears that
    // the input ended.
    if (typed == old) {
        Notify(sheet);
        return result;
    }
    const TssVerdict<QString> verdict = AskInput(sheet, TssVerdict<QString>{true, result.Text},
                                                 [&](IssCellInputHost& host) { return host.ValidateEdit(&sheet, result.Text); });
    // The host may have altered the text, so its version is the one stored and reported, even in a
    // refused result.
    result.Text = verdict.Value;
    if (!verdict.Accepted) {
        result.Outcome = TssCommitOutcome::Refused;
        return result;
    }
    // Whether the formula compiles or is circular is known only once the text is in the sheet, so
    // it is stored first and undone on failure.
    bool circular = false;
    sheet.SetInput(col + 1, row + 1, result.Text, circular);
    const TssFormula* formula = sheet.Cells().Formulas().GetFormula(col + 1, row + 1);
    if (formula && !formula->IsCompiled()) {
        result.Outcome = TssCommitOutcome::FormulaError;
        result.ErrorPosition = FormulaErrorPosition(sheet.Workbook()->FormatSettings(), result.Text);
        // The old text goes back before the host is told, so a host that reads the cell during the
        // call finds its former content.
        Input(sheet, col, row, old);
        TellInput(sheet, [&](IssCellInputHost& host) { host.FormulaError(&sheet, HostCell(col, row), result.Text); });
        return result;
    }
    if (circular) {
        result.Outcome = TssCommitOutcome::Rejected;
        Input(sheet, col, row, old);
        TellInput(sheet, [&](IssCellInputHost& host) { host.InputRefused(&sheet, HostCell(col, row), result.Text); });
        return result;
    }
    result.Outcome = TssCommitOutcome::Accepted;
    Notify(sheet);
    return result;
}

bool StepOptionList(TssSheet& sheet, int col, int row, bool next)
{
    const TssPoint at = HostCell(col, row);
    const TssListItems items =
        AskContent(sheet, TssListItems{}, [&](IssCellContentHost& host) { return host.ListItems(&sheet, at); });
    const QStringList& captions = items.Captions;
    if (captions.isEmpty())
        return false;
    const int selected = items.Selected;
    int proposed = -1;
    // Wraps at the end: of three captions, 0 leads to 1, 2 leads back to 0, and no selection leads
    // to 0. Without `next` the proposal stays -1, which means no option.
    if (next)
        proposed = (selected < 0 || selected + 1 >= captions.size()) ? 0 : selected + 1;
    const TssVerdict<int> verdict = AskInput(sheet, TssVerdict<int>{true, proposed}, [&](IssCellInputHost& host) {
        return host.ListItemSelect(&sheet, at, proposed);
    });
    const int index = verdict.Value;
    // The host may answer another index than the one proposed; any index outside the captions
    // empties the cell.
    if (verdict.Accepted)
        Input(sheet, col, row, index >= 0 && index < captions.size() ? captions.at(index) : QString());
    Notify(sheet);
    // A refused step still consumes the key, so it does not go on to navigation.
    return true;
}

void ToggleCheckBox(TssSheet& sheet, int col, int row)
{
    const TssPoint at = HostCell(col, row);
    const TssCheckText check =
        AskContent(sheet, TssCheckText{}, [&](IssCellContentHost& host) { return host.CheckText(&sheet, at); });
    const TssVerdict<bool> verdict = AskInput(sheet, TssVerdict<bool>{true, !check.Checked}, [&](IssCellInputHost& host) {
        return host.CheckToggle(&sheet, at, !check.Checked);
    });
    // The host's value is written, not the proposed one, so a host can accept the key and still
    // set the state itself.
    if (verdict.Accepted)
        Input(sheet, col, row, sheet.Workbook()->GetBooleanText(verdict.Value));
    Notify(sheet);
}

void StepScrollBar(TssSheet& sheet, int col, int row, bool plus)
{
    const TssPoint at = HostCell(col, row);
    const double position =
        AskContent(sheet, TssScrollValues{0, 0, 0, false}, [&](IssCellContentHost& host) {
            return host.ScrollValues(&sheet, at);
        }).Position;
    // The current position is sent unstepped along with the direction, 2 for plus and 0 for minus;
    // the number written is the one in the verdict.
    const TssVerdict<double> verdict = AskInput(sheet, TssVerdict<double>{true, position}, [&](IssCellInputHost& host) {
        return host.NumberChange(&sheet, at, position, false, plus ? 2 : 0);
    });
    if (verdict.Accepted)
        Input(sheet, col, row, FloatToStr(verdict.Value, sheet.Workbook()->FormatSettings()));
    Notify(sheet);
}

std::vector<int> DeleteSelectedCells(TssSheet& sheet)
{
    // True means the host has done the deleting itself. No rows are reported then, as nothing is
    // cleared here.
    if (AskInput(sheet, false, [&](IssCellInputHost& host) { return host.DeleteCells(&sheet); })) {
        Notify(sheet);
        return {};
    }
    TssCellList cells;
    int firstCol = -1, firstRow = -1;
    sheet.Selection().GetCells(cells, firstCol, firstRow);
    std::vector<TssPoint> cleared;
    // A set, so a row with several cleared cells is answered once and the rows come out ascending.
    std::set<int> rows;
    for (TssCell* cell : cells) {
        const int col = cell->GetCol(), row = cell->GetRow();
        // Cells carry 1-based positions but the row header counts from 0, hence `row - 1`:
        // clearing two cells in row 3 answers the single row 2.
        if (sheet.IsConditionallyLocked(col, row) || sheet.IsCellEditable(col, row) == TssEditorKind::NotEditable ||
            sheet.RowHeader().IsFilteredOut(row - 1))
            continue;
        cleared.push_back(cell->GetPoint());
        rows.insert(row - 1);
    }
    // The cells are collected first and cleared in one call, so the selection's list is not walked
    // while the sheet changes.
    sheet.ClearInputs(cleared, true);
    Notify(sheet);
    return {rows.begin(), rows.end()};
}
