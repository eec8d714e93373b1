/*
 * Copies the one selected range to the clipboard, passes the paste key on to the host and writes
 * pasted values into cells. ApplyValues drives the paste under the workbook's lock:
 * MarkProtectedValues flags cells a condition may lock or hide, ParseValue turns text into values,
 * and unflagged values go in at once. Flagged ones wait for a recalculation, since a value just
 * pasted can change the condition; ComputeStates then tells which may go in, round after round. A
 * value's Pending flag carries its progress through these steps.
 */
#include "spreadsheet/clipboard/ssClipboardManager.h"

#include "common/base/HxException.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/clipboard/ssClipboardService.h"
#include "spreadsheet/clipboard/ssClipboardStream.h"
#include "spreadsheet/model/conditioning/ssConditioningManager.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssHostRelay.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <algorithm>
#include <unordered_set>

namespace {

const TLanguageStrings MultipleSelectionText{u"Impossible de copier une sélection multiple.",
                                             u"Cannot copy multiple selection."};
const TLanguageStrings HiddenText{u"Edition du composant impossible: cellule masqué par le conditionnement",
                                  u"Cannot edit this component : the cell is masked by a conditionning formula"};
const TLanguageStrings LockedText{u"Edition du composant verrouillée.", u"Component editing locked."};

// Reads the flags ComputeStates left, so it holds only for the last recalculation.
bool Waiting(const TssClipboardValue* v) { return !v->LockedNow && !v->HiddenNow; }

} // namespace

TssClipboardValue::TssClipboardValue(const TssCell& cell, const QString& text) : Text(text), m_cell(cell) {}

void TssClipboardValue::PrepareText()
{
    // Each call on a pending quoted value adds an apostrophe, so this must run once per value: abc
    // becomes 'abc, then ''abc.
    if (Pending && Quote)
        Text = u'\'' + Text;
}

void TssClipboardValue::Apply()
{
    TssSheet* sheet = m_cell.GetSheet();
    if (TssFormula* formula = m_cell.GetFormula()) {
        sheet->Workbook()->DependencyManager().RemoveFormula(formula);
        m_cell.SetFormula(nullptr);
    }
    // ParseValue must have filled Parsed; the move hands it to the cell, so a value can be applied
    // once.
    m_cell.SetValue(std::move(Parsed));
}

bool TssClipboardManager::WriteSelection(TssSheet& sheet, QByteArray& stream)
{
    stream.clear();
    if (sheet.Selection().GetCount() != 1)
        return false;
    stream = WriteClipboardStream(sheet, sheet.Selection().GetItem(0));
    return true;
}

bool TssClipboardManager::CopyToClipboard(TssSheet& sheet)
{
    const int count = sheet.Selection().GetCount();
    if (count > 1)
        WarningBoxLang(MultipleSelectionText);
    if (count != 1)
        return false;
    const TRect& selection = sheet.Selection().GetItem(0);
    ClipboardService().Put(SelectionToText(sheet, selection), ssClipboardMimeType,
                           WriteClipboardStream(sheet, selection));
    return true;
}

bool TssClipboardManager::RequestPaste(TssSheet* sheet)
{
    if (!sheet || m_workbook->IsEditing() || m_workbook->IsLocked() || sheet->Selection().GetCount() != 1)
        return false;
    TssListener* listener = m_workbook->Listener();
    const TRect& selection = sheet->Selection().GetItem(0);
    if (!listener || !sheet->ColHeader().IsVisible(selection.Left) || !sheet->RowHeader().IsVisible(selection.Top))
        return false;
    if (listener->EventsDisabled())
        return false;
    TellHost<IssCellInputHost>(*m_workbook,
                               [&](IssCellInputHost& host) { host.Paste(sheet, HostCell(selection.Left, selection.Top)); });
    return true;
}

void TssClipboardManager::MarkProtectedValues(TssClipboardValueList& values)
{
    std::unordered_set<TssSheet*> sheets;
    TssHeaderConditioningKeySet columns(7, HeaderConditioningKeyComparer());
    TssHeaderConditioningKeySet rows(7, HeaderConditioningKeyComparer());
    // Gathered once for the whole list, so that the values below need only lookups. Without a
    // workbook the sets stay empty, and only the cell's own lock or IsConditioned can flag a
    // value.
    if (m_workbook)
        m_workbook->ConditioningManager().CollectConditionedTargets(sheets, columns, rows);
    for (const auto& value : values) {
        value->PrepareText();
        if (!value->Pending)
            continue;
        const TssCell& cell = value->Cell();
        value->HasLock = cell.GetConditionalLock() != nullptr;
        value->Conditioned = sheets.count(cell.GetSheet()) ||
                             columns.Contains(TssHeaderConditioningKey{cell.GetSheet(), cell.GetCol(), false}) ||
                             rows.Contains(TssHeaderConditioningKey{cell.GetSheet(), cell.GetRow(), true}) ||
                             IsConditioned(cell);
    }
}

// Pasted data holds values only: a text that would compile as a formula
// stays the text it is, it never runs.
void TssClipboardManager::ParseValue(TssClipboardValue& value) const
{
    TssCellInput input = value.Cell().ParseInput(value.Text);
    if (input.Formula) {
        // Nothing takes over the parsed formula, so it is disposed here; a pasted =1+2 becomes
        // that string, not 3.
        DisposeFormula(input.Formula);
        value.Parsed = TssValue::CreateString(value.Text);
    } else {
        value.Parsed = std::move(input.Value);
    }
}

void TssClipboardManager::ComputeStates(std::vector<TssClipboardValue*>& held) const
{
    for (TssClipboardValue* value : held) {
        const TssCell& cell = value->Cell();
        value->LockedNow = cell.GetSheet()->IsConditionallyLocked(cell.GetCol(), cell.GetRow());
        value->HiddenNow = cell.GetSheet()->IsHiddenByCondition(cell.GetCol(), cell.GetRow());
    }
}

int TssClipboardManager::ApplyValues(TssClipboardValueList& values, bool recalculate)
{
    m_workbook->Lock();
    bool heldBack = false;
    try {
        MarkProtectedValues(values);
        // Backwards, because erase moves the later values down, and those have been visited
        // already.
        for (auto i = values.size(); i-- > 0;) {
            TssClipboardValue& value = *values[i];
            if (!value.Pending)
                continue;
            ParseValue(value);
            const TssValue* current = value.Cell().GetValue();
            // A cell with a formula does not count as unchanged: one computing 5 still loses its
            // formula to a pasted 5. An empty value over an empty cell does count.
            const bool unchanged = !value.Cell().GetFormula() &&
                                   ((!value.Parsed && !current) ||
                                    (value.Parsed && TssValue::Equals(*value.Parsed, current)));
            if (unchanged && !value.ApplyWhenUnchanged())
                values.erase(values.begin() + std::ptrdiff_t(i));
        }
        int notApplied = 0;
        std::vector<TssClipboardValue*> held;
        // A value no longer pending here was refused before this call. A flagged one is held even
        // if its cell is open now, since a value written in this pass may close it.
        for (const auto& value : values) {
            if (!value->Pending)
                ++notApplied;
            else if (value->HasLock || value->Conditioned)
                held.push_back(value.get());
            else {
                value->Apply();
                value->Pending = false;
                m_workbook->AddPendingCell(value->Cell().GetSheet(), value->Cell().GetPoint());
            }
        }
        heldBack = !held.empty();
        // With nothing held the caller chooses whether to recalculate; held values need it in any
        // case.
        if (!heldBack) {
            m_workbook->Unlock(recalculate ? TssRecalcMode::Pending : TssRecalcMode::None);
            return notApplied;
        }
        // Unlocking recalculates the cells just written, so that the states read next reflect
        // them.
        m_workbook->Unlock(TssRecalcMode::Pending);
        m_workbook->Lock();
        ComputeStates(held);
        // Each round applies at least one value and takes it off the list, so the loop ends. Say A
        // opens B while C stays locked: round one writes A, the recalculation opens B, round two
        // writes B, and C is left for the refusals below.
        while (std::any_of(held.begin(), held.end(), Waiting)) {
            for (auto i = held.size(); i-- > 0;) {
                if (!Waiting(held[i]))
                    continue;
                held[i]->Apply();
                held[i]->Pending = false;
                m_workbook->AddPendingCell(held[i]->Cell().GetSheet(), held[i]->Cell().GetPoint());
                held.erase(held.begin() + std::ptrdiff_t(i));
            }
            m_workbook->Unlock(TssRecalcMode::Pending);
            m_workbook->Lock();
            ComputeStates(held);
        }
        for (TssClipboardValue* value : held) {
            value->Pending = false;
            // Hidden wins when a cell is both hidden and locked.
            value->Message = LangText(value->HiddenNow ? HiddenText : LockedText);
            ++notApplied;
        }
        m_workbook->Unlock(TssRecalcMode::None);
        return notApplied;
    } catch (...) {
        // Nothing is rolled back: values applied before the exception stay in their cells.
        m_workbook->Unlock(TssRecalcMode::None);
        throw;
    }
}
