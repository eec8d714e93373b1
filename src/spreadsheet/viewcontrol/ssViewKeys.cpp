#include "spreadsheet/viewcontrol/ssViewKeys.h"

#include "common/base/FloatText.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/calc/numfmt/NumberFormat.h"
#include "spreadsheet/calc/tokenizer/TokenList.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/cells/ssCellList.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <QStringList>

#include <algorithm>
#include <set>

namespace {

bool HasOnly(Qt::KeyboardModifiers mods, Qt::KeyboardModifiers allowed)
{
    return !(mods & ~(allowed | Qt::KeypadModifier));
}

// Relays through the sheet's listener: silent while it is muted.
template <typename F>
void Ask(TssSheet& sheet, F&& call)
{
    if (TssListener* listener = sheet.GetListener())
        listener->Relay(std::forward<F>(call));
    else
        call(sheet.Workbook()->Host());
}

void Notify(TssSheet& sheet)
{
    if (TssListener* listener = sheet.GetListener())
        listener->NotifyCellInput();
}

void Input(TssSheet& sheet, int col, int row, const QString& text)
{
    bool circular = false;
    sheet.SetInput(col + 1, row + 1, text, circular);
}

} // namespace

bool IsKeypadDecimalKey(int key, Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::KeypadModifier) && HasOnly(modifiers, Qt::NoModifier) &&
           (key == Qt::Key_Period || key == Qt::Key_Comma);
}

bool IsCopyKey(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    if (text.size() == 1 && text.at(0).unicode() == 3)
        return true;
    return key == Qt::Key_C && (modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

int ScrollStepOfKey(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return 0;
    if (text == QLatin1String("+") || (key == Qt::Key_Plus && text.isEmpty()))
        return 1;
    if (text == QLatin1String("-") || (key == Qt::Key_Minus && text.isEmpty()))
        return -1;
    return 0;
}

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
    if (c.Key == Qt::Key_V && mods == Qt::ControlModifier && c.RangeCount == 1)
        return TssKeyCommand::Paste;
    if (c.Key == Qt::Key_Menu || (alt && c.SelectionKind == 2))
        return TssKeyCommand::None;
    const bool tab = c.Key == Qt::Key_Tab || c.Key == Qt::Key_Backtab;
    if (!tab && c.RangeCount == 0)
        return TssKeyCommand::None;
    if (c.Key == Qt::Key_F2 && !shift && !ctrl) {
        if (c.SingleCell && c.Kind == TssEditorKind::Attachment && !c.Locked)
            return TssKeyCommand::ImageClick0;
        return TssKeyCommand::Edit;
    }
    if (tab)
        return TssKeyCommand::Tab;
    if (IsKeypadDecimalKey(c.Key, c.Modifiers))
        return TssKeyCommand::KeypadDecimal;
    if (c.Key == Qt::Key_Delete && mods == Qt::NoModifier)
        return TssKeyCommand::Delete;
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
    if (widgetCell && c.Kind == TssEditorKind::ScrollBar) {
        if (const int step = ScrollStepOfKey(c.Key, c.Modifiers, c.Text)) {
            if (c.Locked)
                return TssKeyCommand::Swallow;
            return step > 0 ? TssKeyCommand::ScrollPlus : TssKeyCommand::ScrollMinus;
        }
    }
    return TssKeyCommand::Navigate;
}

bool NextInputCell(TssSheet& sheet, bool backwards, bool includeStart, TPoint& cell)
{
    IssWorkbookHost& host = sheet.Workbook()->Host();
    if (includeStart && host.IsInputCell(&sheet, cell.X + 1, cell.Y + 1))
        return true;
    const int cols = sheet.Cells().CellInfos().GetMaxCol();
    const int rows = sheet.Cells().CellInfos().GetMaxRow();
    if (cols <= 0 || rows <= 0)
        return false;
    const TssSheetHeader& colHeader = sheet.ColHeader();
    const TssSheetHeader& rowHeader = sheet.RowHeader();
    auto usable = [&](int col, int row) {
        return colHeader.IsVisible(col) && rowHeader.IsVisible(row) && colHeader.GetScaledSize(col) > 3 &&
               rowHeader.GetScaledSize(row) > 3 && host.IsInputCell(&sheet, col + 1, row + 1);
    };
    // A start outside the area enters it at its edge.
    TPoint p{std::clamp(cell.X, -1, cols), std::clamp(cell.Y, 0, rows - 1)};
    const long long steps = (long long)cols * rows + 1;
    for (long long i = 0; i < steps; ++i) {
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
    if (signOrDigit && format && format->GetValueKind() == 2)
        text += QLatin1Char('%');
    return text;
}

TssCommitResult CommitCellText(TssSheet& sheet, int col, int row, const QString& typed)
{
    TssCommitResult result;
    result.Text = typed;
    const QString old = sheet.GetCellEditText(col + 1, row + 1);
    if (typed == old) {
        Notify(sheet);
        return result;
    }
    bool accepted = true;
    Ask(sheet, [&](IssWorkbookHost& host) { host.OnValidateEdit(&sheet, result.Text, accepted); });
    if (!accepted) {
        result.Outcome = TssCommitOutcome::Refused;
        return result;
    }
    bool circular = false;
    sheet.SetInput(col + 1, row + 1, result.Text, circular);
    const TssFormula* formula = sheet.Cells().Formulas().GetFormula(col + 1, row + 1);
    if (formula && !formula->IsCompiled()) {
        result.Outcome = TssCommitOutcome::FormulaError;
        result.ErrorPosition = FormulaErrorPosition(sheet.Workbook()->FormatSettings(), result.Text);
        Input(sheet, col, row, old);
        Ask(sheet, [&](IssWorkbookHost& host) { host.OnFormulaError(&sheet, col + 1, result.Text, row + 1); });
        return result;
    }
    if (circular) {
        result.Outcome = TssCommitOutcome::Rejected;
        Input(sheet, col, row, old);
        Ask(sheet, [&](IssWorkbookHost& host) { host.OnInputRefused(&sheet, col + 1, result.Text, row + 1); });
        return result;
    }
    result.Outcome = TssCommitOutcome::Accepted;
    Notify(sheet);
    return result;
}

bool StepOptionList(TssSheet& sheet, int col, int row, bool next)
{
    int selected = -1;
    QString extra;
    QStringList captions;
    Ask(sheet, [&](IssWorkbookHost& host) { host.OnGetListItems(&sheet, col + 1, selected, extra, captions, row + 1); });
    if (captions.isEmpty())
        return false;
    int index = -1;
    if (next)
        index = (selected < 0 || selected + 1 >= captions.size()) ? 0 : selected + 1;
    bool accepted = true;
    Ask(sheet, [&](IssWorkbookHost& host) { host.OnListItemSelect(&sheet, col + 1, accepted, index, row + 1); });
    if (accepted)
        Input(sheet, col, row, index >= 0 && index < captions.size() ? captions.at(index) : QString());
    Notify(sheet);
    return true;
}

void ToggleCheckBox(TssSheet& sheet, int col, int row)
{
    bool checked = false;
    QString caption;
    Ask(sheet, [&](IssWorkbookHost& host) { host.OnGetCheckText(&sheet, col + 1, checked, caption, row + 1); });
    bool state = !checked;
    bool accepted = true;
    Ask(sheet, [&](IssWorkbookHost& host) { host.OnCheckToggle(&sheet, col + 1, accepted, state, row + 1); });
    if (accepted)
        Input(sheet, col, row, sheet.Workbook()->GetBooleanText(state));
    Notify(sheet);
}

void StepScrollBar(TssSheet& sheet, int col, int row, bool plus)
{
    int position = 0, maximum = 0, minimum = 0;
    bool vertical = false;
    Ask(sheet, [&](IssWorkbookHost& host) {
        host.OnGetInfoBrick(&sheet, col + 1, position, maximum, minimum, vertical, row + 1);
    });
    double value = position;
    bool accepted = true;
    Ask(sheet, [&](IssWorkbookHost& host) {
        host.OnNumberChange(&sheet, col + 1, accepted, false, value, plus ? 2 : 0, row + 1);
    });
    if (accepted)
        Input(sheet, col, row, FloatToStr(value, sheet.Workbook()->FormatSettings()));
    Notify(sheet);
}

std::vector<int> DeleteSelectedCells(TssSheet& sheet)
{
    bool handled = false;
    Ask(sheet, [&](IssWorkbookHost& host) { handled = host.OnDeleteCells(&sheet); });
    if (handled) {
        Notify(sheet);
        return {};
    }
    TssCellList cells;
    int firstCol = -1, firstRow = -1;
    sheet.Selection().GetCells(cells, firstCol, firstRow);
    std::vector<TssPoint> cleared;
    std::set<int> rows;
    for (TssCell* cell : cells) {
        const int col = cell->GetCol(), row = cell->GetRow();
        if (sheet.IsConditionallyLocked(col, row) || sheet.IsCellEditable(col, row) == TssEditorKind::NotEditable ||
            sheet.RowHeader().IsFilteredOut(row - 1))
            continue;
        cleared.push_back(cell->GetPoint());
        rows.insert(row - 1);
    }
    sheet.ClearInputs(cleared, true);
    Notify(sheet);
    return {rows.begin(), rows.end()};
}
