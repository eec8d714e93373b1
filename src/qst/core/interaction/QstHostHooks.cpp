// The questionnaire's answers to the questions the sheet view, its painter
// and the worksheet functions ask of the workbook's host.

#include "qst/core/document/QstWorkbook.h"

#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "qst/core/document/QstCancelStack.h"
#include "qst/core/document/QstCellInfo.h"
#include "qst/core/interaction/QstClipboard.h"
#include "spreadsheet/clipboard/ssClipboardService.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/interaction/QstDesktop.h"
#include "qst/core/interaction/QstHyperlink.h"
#include "qst/core/document/QstMultitab.h"
#include "qst/core/document/QstPattern.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstTexts.h"
#include "qst/core/document/Questionnaire.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/objects/ssDataSource.h"
#include "spreadsheet/model/objects/ssValidation.h"

#include <cmath>

namespace {

constexpr TLanguageStrings InvalidFormula{u"Cette formule est invalide.", u"This formula is invalid"};

// Takes 1-based coordinates. Only target state 1 counts as invalid; every other state leaves the
// cell unmarked.
bool ValidationInvalid(TssSheet& sheet, int col, int row)
{
    return sheet.ValidationRules().GetTargetState(ssPoint(col, row)) == 1;
}

// The text as the sheet shows it, number format included; the colour is handed back by the same
// call and dropped here.
QString DisplayText(TssSheet& sheet, int col, int row)
{
    uint32_t color = 0;
    QString text;
    TssCell(&sheet, col, row).GetDisplayTextAndColor(color, text);
    return text;
}

// The cell's fixed list, or null: a radio group without one (told when the
// document was loaded) shows no buttons and accepts no choice.
const TssDataSource* FixedList(TssSheet& sheet, int col, int row)
{
    // A source of another kind yields null just like a missing one, so callers have one case to
    // test.
    const TssDataSource* source = TssCell(&sheet, col, row).GetDataSource();
    return source && source->Kind() == TssDataSourceKind::FixedList ? source : nullptr;
}

QStringList FixedItems(const TssDataSource& source)
{
    QStringList items;
    for (int i = 0; i < source.GetFixedItemCount(); ++i)
        items << source.GetFixedItemAt(i);
    return items;
}

// Excuses an incomplete component where the pattern may stay empty and its one item is blank. A
// failed validation rule is not excused: CellNeedsAttention tests that separately.
bool PatternLeavesBlankItemUnmarked(TQstSheet& sheet, int col, int row)
{
    int item = 0;
    const TQstPatternBuilder* pattern = sheet.GetPatternAt(col, row, item);
    return pattern && pattern->AllowEmpty && pattern->IsSingleItemBlank();
}

// Shared by CellMark and ToolEnabled, so the mark on a cell and the state of the tool button
// cannot disagree.
bool CellNeedsAttention(TQstSheet& sheet, int col, int row)
{
    if (const TQstComponentDefinition* component = sheet.GetCellComponent(col, row);
        component && !component->IsCellComplete(sheet, col, row) && !PatternLeavesBlankItemUnmarked(sheet, col, row))
        return true;
    return ValidationInvalid(sheet, col, row);
}

} // namespace

// The one road of an input: the component's check (editor texts only), the
// pattern key's check, then, in answer mode, the undo entry; a refusal is
// shown and changes nothing.
static bool AcceptInput(TQstSheet& sheet, int col, int row, const QString& text, bool componentCheck,
                        const QString& captionText)
{
    TQuestionnaire& questionnaire = sheet.Questionnaire();
    QString message;
    // Captures `message` by reference, so the check that fails must have filled it before this
    // runs. It returns false so that a caller can leave with `return refuse()`.
    const auto refuse = [&] {
        questionnaire.Workbook().HideComments();
        WarningBox(message);
        return false;
    };
    const TQstComponentDefinition* component = sheet.GetCellComponent(col, row);
    // Skipped for list choices and check boxes, whose text comes from the fixed list or the
    // workbook's boolean wording rather than from typing.
    if (componentCheck && component && !component->ValidateText(text, &sheet, col, row, message))
        return refuse();
    const bool answer = questionnaire.Mode() == TQuestionnaire::Answer;
    int item = 0;
    // Outside answer mode the pattern stays null, so its key is not consulted; a pattern with an
    // empty key has nothing to check either.
    if (TQstPatternBuilder* pattern = answer ? sheet.GetPatternAt(col, row, item) : nullptr;
        pattern && !pattern->Key().IsEmpty() && !pattern->Key().CheckInput(sheet, col, row, text, message))
        return refuse();
    // Comes after both checks, so a refused input leaves no undo entry, and before the value is
    // stored, so the cell still has its old content when the entry is pushed. This function never
    // writes the cell: the callers only return a verdict.
    if (answer) {
        TssCell cell(&sheet, col, row);
        questionnaire.CancelStack().Push(QstInputUndoCaption(col, row, captionText), &cell, TQstCancelKind::Input);
    }
    questionnaire.Modified = true;
    return true;
}

// A sheet that is not a questionnaire sheet is never marked.
bool TQstWorkbookHost::CellMark(TssSheet* sheet, const TssPoint& cell)
{
    TQstSheet* qst = QstSheetOf(sheet);
    return qst && CellNeedsAttention(*qst, cell.GetCol(), cell.GetRow());
}

std::optional<TssButtonText> TQstWorkbookHost::ButtonText(TssSheet* sheet, const TssPoint& cell)
{
    // No value means that the cell is not a radio group. A radio group without a fixed list still
    // gets an answer, with its columns set and Items left at its initial value.
    const int col = cell.GetCol(), row = cell.GetRow();
    TQstSheet* qst = QstSheetOf(sheet);
    const auto* radio = qst ? dynamic_cast<const TQstComponentRadiogroup*>(qst->GetCellComponent(col, row)) : nullptr;
    if (!radio)
        return std::nullopt;
    TssButtonText text;
    // A file may give no columns: one column then.
    text.Columns = std::max(1, radio->Columns);
    if (const TssDataSource* source = FixedList(*sheet, col, row))
        text.Items = source->GetFixedItemCount();
    return text;
}

std::optional<TssListItems> TQstWorkbookHost::ListItems(TssSheet* sheet, const TssPoint& cell)
{
    const int col = cell.GetCol(), row = cell.GetRow();
    TQstSheet* qst = QstSheetOf(sheet);
    const auto* radio = qst ? dynamic_cast<const TQstComponentRadiogroup*>(qst->GetCellComponent(col, row)) : nullptr;
    if (!radio)
        return std::nullopt;
    const TssDataSource* source = FixedList(*sheet, col, row);
    if (!source)
        return std::nullopt;
    TssListItems items;
    items.Captions = FixedItems(*source);
    // The selection is found by comparing captions with the displayed text, case included, and the
    // first of equal captions wins. With captions "Yes" and "No", a cell showing "No" gives 1 and
    // one showing "no" gives -1, nothing selected.
    items.Selected = int(items.Captions.indexOf(DisplayText(*sheet, col, row)));
    return items;
}

std::optional<TssScrollValues> TQstWorkbookHost::ScrollValues(TssSheet* sheet, const TssPoint& cell)
{
    const int col = cell.GetCol(), row = cell.GetRow();
    TQstSheet* qst = QstSheetOf(sheet);
    const auto* bar = qst ? dynamic_cast<const TQstComponentScrollBar*>(qst->GetCellComponent(col, row)) : nullptr;
    if (!bar)
        return std::nullopt;
    // Filled by position, with Max ahead of Min; keep this order in step with the fields of
    // TssScrollValues.
    return TssScrollValues{bar->GetPosition(*sheet, col, row), bar->Max, bar->Min, bar->Direction == 1};
}

std::optional<TssCheckText> TQstWorkbookHost::CheckText(TssSheet* sheet, const TssPoint& cell)
{
    const int col = cell.GetCol(), row = cell.GetRow();
    TQstSheet* qst = QstSheetOf(sheet);
    const auto* box = qst ? dynamic_cast<const TQstComponentCheckBox*>(qst->GetCellComponent(col, row)) : nullptr;
    if (!box)
        return std::nullopt;
    const TssValue* value = sheet->GetValue(col, row);
    // A true boolean or a non-zero number is checked, so 1 is checked and 0 is not. An empty cell
    // or a text value, whatever it says, is unchecked.
    const bool checked = value
                         && ((value->Kind() == TssValueKind::Boolean && value->GetBoolean())
                             || (value->Kind() == TssValueKind::Number && value->AsNumber() != 0));
    return TssCheckText{checked, box->Title};
}

TssVerdict<QString> TQstWorkbookHost::ValidateEdit(TssSheet* sheet, const QString& text)
{
    // Starts as accepted with the text unchanged, which is the answer for a sheet without
    // questionnaire rules or without an active cell.
    TssVerdict<QString> verdict{true, text};
    TQstSheet* qst = QstSheetOf(sheet);
    if (!qst)
        return verdict;
    const TPoint active = sheet->Selection().GetActiveCell();
    if (active.X < 0 || active.Y < 0)
        return verdict;
    // The call names no cell, so the active one is taken, and its 0-based position is shifted to
    // the 1-based one used by the sheet: X 0, Y 4 becomes column 1, row 5. The typed text also
    // serves as the undo caption.
    verdict.Accepted = AcceptInput(*qst, active.X + 1, active.Y + 1, text, true, verdict.Value);
    return verdict;
}

TssVerdict<int> TQstWorkbookHost::ListItemSelect(TssSheet* sheet, const TssPoint& cell, int index)
{
    const int col = cell.GetCol(), row = cell.GetRow();
    TQstSheet* qst = QstSheetOf(sheet);
    // Outside answer mode the choice passes at once: no key check, no undo entry, and Modified is
    // left alone.
    if (!qst || m_questionnaire.Mode() != TQuestionnaire::Answer)
        return {true, index};
    const TssDataSource* source = FixedList(*sheet, col, row);
    if (!source)
        return {false, index};
    // An index outside the list, such as -1, becomes an empty text. That text still goes through
    // the pattern key's check, because emptying a cell can matter to the key as much as filling
    // it.
    QString text = index >= 0 && index < source->GetFixedItemCount() ? source->GetFixedItemAt(index) : QString();
    return {AcceptInput(*qst, col, row, text, false, text), index};
}

TssVerdict<bool> TQstWorkbookHost::CheckToggle(TssSheet* sheet, const TssPoint& cell, bool state)
{
    TQstSheet* qst = QstSheetOf(sheet);
    if (!qst || m_questionnaire.Mode() != TQuestionnaire::Answer)
        return {true, state};
    // The key check and the undo caption need the state as text, so it is taken in the workbook's
    // own wording. The verdict carries the boolean itself.
    QString text = m_questionnaire.Workbook().GetBooleanText(state);
    return {AcceptInput(*qst, cell.GetCol(), cell.GetRow(), text, false, text), state};
}

TssVerdict<double> TQstWorkbookHost::NumberChange(TssSheet* sheet, const TssPoint& cell, double value, bool dragging,
                                                  int part)
{
    const int col = cell.GetCol(), row = cell.GetRow();
    TQstSheet* qst = QstSheetOf(sheet);
    const auto* bar = qst ? dynamic_cast<const TQstComponentScrollBar*>(qst->GetCellComponent(col, row)) : nullptr;
    if (!bar)
        return {false, value};
    const TssValue* stored = sheet->GetValue(col, row);
    // Converting a double that does not fit the integer type is undefined, so the value is bounded
    // first: 1e300 becomes 2000000000, and infinity or NaN becomes 0. The fraction is cut off, so
    // 7.9 becomes 7. The bar's own range is applied afterwards by Clamp.
    const int64_t requested = std::isfinite(value) ? int64_t(std::clamp(value, -2e9, 2e9)) : 0;
    const int current = stored ? stored->GetInt32() : bar->Clamp(requested);
    // A drag goes to the requested position; any other action ignores the requested number and
    // moves from the current position by the bar part used.
    const int target = dragging ? bar->Clamp(requested) : bar->Step(current, part);
    // A move that ends where it began is turned down here, before the undo entry and the Modified
    // flag, so pushing against the end of a bar does not fill the undo stack.
    if (target == current)
        return {false, value};
    const bool answer = m_questionnaire.Mode() == TQuestionnaire::Answer;
    if (answer) {
        QString message;
        int item = 0;
        // The key is checked against the target position, the number that would be stored, not the
        // raw value the view asked for.
        if (TQstPatternBuilder* pattern = qst->GetPatternAt(col, row, item);
            pattern && !pattern->Key().IsEmpty()
            && !pattern->Key().CheckInput(*qst, col, row, QString::number(target), message)) {
            m_questionnaire.Workbook().HideComments();
            WarningBox(message);
            return {false, value};
        }
        // Pushed only once the key has accepted the target, while the cell still holds its old
        // value.
        TssCell undone(qst, col, row);
        m_questionnaire.CancelStack().Push(QstInputUndoCaption(col, row, QString::number(current)), &undone,
                                           TQstCancelKind::Input);
    }
    m_questionnaire.Modified = true;
    // The verdict carries the corrected position, which can differ from the value passed in, so
    // the caller must use this one.
    return {true, double(target)};
}

bool TQstWorkbookHost::ToolEnabled(TssSheet* sheet)
{
    TQstSheet* qst = QstSheetOf(sheet);
    if (!qst || !ToolButtonHooks || m_questionnaire.Mode() != TQuestionnaire::Answer)
        return false;
    const TPoint active = sheet->Selection().GetActiveCell();
    // The active cell is 0-based and negative when there is none; the sheet's lookups are 1-based,
    // hence the added 1. A selection of several cells disables the tool even if one of them needs
    // attention.
    return sheet->Selection().IsSingleCell() && active.X >= 0 && CellNeedsAttention(*qst, active.X + 1, active.Y + 1);
}

bool TQstWorkbookHost::AltToolEnabled(TssSheet* sheet)
{
    TQstSheet* qst = QstSheetOf(sheet);
    if (!qst || !ToolButtonHooks || m_questionnaire.Mode() != TQuestionnaire::Answer)
        return false;
    const TPoint active = sheet->Selection().GetActiveCell();
    // GetPatternAt needs somewhere to put the item number, but only the pattern matters here: the
    // tool is enabled when lines can be added or deleted.
    int item = 0;
    const TQstPatternBuilder* pattern =
        sheet->Selection().IsSingleCell() && active.X >= 0 ? qst->GetPatternAt(active.X + 1, active.Y + 1, item) : nullptr;
    return pattern && (pattern->AddLine || pattern->DelLine);
}

bool TQstWorkbookHost::CellClick(TssSheet* sheet, const TssPoint& cell)
{
    const int col = cell.GetCol(), row = cell.GetRow();
    TQstSheet* qst = QstSheetOf(sheet);
    if (!qst || m_questionnaire.Mode() != TQuestionnaire::Answer)
        return false;
    // Following the link does not change the result: false is returned on every path, so the view
    // is not told that the click was used up.
    if (const TQstComponentDefinition* component = qst->GetCellComponent(col, row); component && component->IsHyperlink())
        FollowHyperlink(*qst, col, row);
    return false;
}

void TQstWorkbookHost::FormulaError(TssSheet*, const TssPoint&, const QString&)
{
    ErrorBoxLang(InvalidFormula);
    // ValidateEdit pushes the undo entry when it accepts the text, before the formula is found to
    // be invalid. That newest entry is dropped again, or the respondent would have an undo step
    // for an input that never took effect. The count guards against an empty stack.
    if (m_questionnaire.Mode() == TQuestionnaire::Answer && m_questionnaire.CancelStack().Count() > 0)
        m_questionnaire.CancelStack().DropLast();
}

void TQstWorkbookHost::OnInputDone(TssWorkbook&) { QstDesktop().NotifyMainWindow(0x403, 0); }

// Turns a list name into the one-column range that a pattern component fills over all the
// pattern's items. The steps are to settle the pattern's name, find the pattern, then find the
// component's cell in its model.
TSheetDependency TQstWorkbookHost::NamedList(TssSheet* sheet, const QString& listName)
{
    TSheetDependency range;
    // The cleared range is the answer to every failure below, so callers must expect a range that
    // refers to nothing.
    range.Clear();
    TQstSheet* qst = QstSheetOf(sheet);
    if (!qst || m_questionnaire.Mode() != TQuestionnaire::Answer)
        return range;
    TssWorkbook& workbook = m_questionnaire.Workbook();
    QString patternName, componentName;
    // A name in two parts gives pattern and component directly. Otherwise the whole name is the
    // component's, and the index tells which patterns contain it.
    if (!QstSplitAtQuestionMark(listName, patternName, componentName) || patternName.isEmpty()) {
        patternName.clear();
        componentName = listName;
        const QSet<QString> patterns = m_questionnaire.PatternNameIndex().value(componentName);
        // If "Total" occurs in two patterns, nothing here can choose between them, so the name is
        // logged and left unresolved instead of picking one arbitrarily.
        if (patterns.size() > 1) {
            workbook.Log(4, QStringLiteral("OnDataSourceAskQst: skipping source \"%s\" from \"%s\": ambiguous name "
                                           "should have pattern name"),
                         listName, sheet->Name());
            return range;
        }
        // With no indexed pattern the name stays empty, and the search below then matches only
        // patterns that have no name.
        if (patterns.size() == 1)
            patternName = *patterns.begin();
    }
    // All sheets are searched because multitab copies repeat a pattern under the same name.
    // Pattern names are compared without regard to case, unlike the component names further down.
    std::vector<TQstPatternBuilder*> found;
    for (int i = 0; i < workbook.GetSheetCount(); ++i)
        if (TQstSheet* s = QstSheetOf(workbook.GetSheet(i)))
            for (int p = 0; p < s->GetPatternCount(); ++p)
                if (s->GetPattern(p)->Name.compare(patternName, Qt::CaseInsensitive) == 0)
                    found.push_back(s->GetPattern(p));
    if (found.empty()) {
        workbook.Log(4, QStringLiteral("OnDataSourceAskQst: no pattern named \"%s\" found for \"%s\""), patternName,
                     listName);
        return range;
    }
    TQstPatternBuilder* pattern = found.front();
    // Among several copies, the right one is on the sheet with the same group and item text as the
    // asking sheet, so a list on one tab draws on that tab's own data. A single match is taken
    // whatever sheet it is on.
    if (found.size() > 1) {
        pattern = nullptr;
        for (TQstPatternBuilder* p : found)
            if (p->Sheet()->Group() == qst->Group() && p->Sheet()->GetItemText() == qst->GetItemText()) {
                pattern = p;
                break;
            }
        if (!pattern) {
            workbook.Log(4, QStringLiteral("OnDataSourceAskQst: cannot found multitab-pattern \"%s\" for header \"%s\" "
                                           "and item=\"%s\""),
                         patternName, listName, qst->GetItemText());
            return range;
        }
    }
    TQstSheet* owner = pattern->Sheet();
    const TssRect model = pattern->Model;
    // Columns are walked first, then rows, so if the component occurs more than once in the model,
    // the leftmost cell wins, and the topmost within that column.
    for (int c = model.GetLeft(); c <= model.GetRight(); ++c)
        for (int r = model.GetTop(); r <= model.GetBottom(); ++r) {
            TssRect merged;
            // Cells covered by a merged area are passed over except its top-left one, so the range
            // starts at the cell that holds the value.
            if (owner->Cells().MergedCells().FindRectContaining(ssPoint(c, r), merged)
                && (merged.GetLeft() != c || merged.GetTop() != r))
                continue;
            const TQstComponentDefinition* component = owner->GetCellComponent(c, r);
            if (!component || component->Name() != componentName)
                continue;
            // The range runs on through all items: from row 5, with 3 items of height 2, it ends
            // at 5 + 3 * 2 - 1 = 10. Every row of each item is included, not only the component's.
            // The 64-bit product cannot overflow before it is capped at the last sheet row.
            const int64_t bottom = int64_t(r) + int64_t(pattern->GetItemCount()) * pattern->ItemHeight() - 1;
            range.InitRange(owner->Name(), ssRect(c, r, c, int(std::min<int64_t>(bottom, ssMaxRow))), TssRefFlags());
            return range;
        }
    return range;
}

std::optional<TssAxisItem> TQstWorkbookHost::Axis(TssSheet* sheet, int groupOffset, bool wantValue, int itemOffset)
{
    TQstSheet* qst = QstSheetOf(sheet);
    // The two offsets exclude each other: a call may move to another group or to another item, not
    // both.
    if (!qst || (groupOffset != 0 && itemOffset != 0) || !qst->Group())
        return std::nullopt;
    TQstMultitabGroup* group = qst->Group();
    if (groupOffset != 0) {
        int index = -1;
        for (int i = 0; i < m_questionnaire.GetMultitabGroupCount(); ++i)
            if (m_questionnaire.GetMultitabGroup(i) == group)
                index = i;
        // Groups count in the questionnaire's order. From group 1, an offset of -1 gives group 0,
        // while -2 falls outside and gives no answer. The sum is 64-bit so that a huge offset
        // cannot wrap back into range.
        const int64_t wanted = int64_t(index) + groupOffset;
        if (index < 0 || wanted < 0 || wanted >= m_questionnaire.GetMultitabGroupCount())
            return std::nullopt;
        group = m_questionnaire.GetMultitabGroup(int(wanted));
    }
    TssAxisItem item;
    item.Name = group->Name;
    if (!wantValue)
        return item;
    TssWorkbook& workbook = m_questionnaire.Workbook();
    std::vector<TQstSheet*> sheets;
    // Stays -1 when the asking sheet does not belong to the group, as after a group offset; then
    // there is a name to give but no value.
    int position = -1;
    for (int i = 0; i < workbook.GetSheetCount(); ++i)
        if (TQstSheet* s = QstSheetOf(workbook.GetSheet(i)); s && s->Group() == group) {
            if (s == qst)
                position = int(sheets.size());
            sheets.push_back(s);
        }
    // Each item takes one sheet per master, so neighbouring items are that many sheets apart. With
    // 2 masters and 6 sheets, position 1 and item offset 1 lead to position 3, the same master for
    // the next item. The minimum of 1 prevents a division by zero for a group without masters.
    const int masters = std::max<int>(1, int(group->Masters().size()));
    const int64_t wanted = int64_t(position) + int64_t(itemOffset) * masters;
    // The stride only works if the group's sheets form whole sets of masters. A remainder is
    // logged as an internal error and no value is given, since the computed position could belong
    // to the wrong item.
    if (sheets.size() % size_t(masters) != 0 || position < 0 || wanted < 0 || wanted >= int64_t(sheets.size())) {
        if (sheets.size() % size_t(masters) != 0)
            workbook.Log(2, QStringLiteral("Internal error: (Sheets.Count mod Group.FMasters.Count) <> 0"));
        return std::nullopt;
    }
    item.Value = sheets.at(size_t(wanted))->GetItemText();
    return item;
}

std::optional<QString> TQstWorkbookHost::AxisSheetName(TssSheet* sheet, const QString& groupName, int occurrence,
                                                       const QString& axisValue)
{
    TQstSheet* qst = QstSheetOf(sheet);
    if (!qst)
        return std::nullopt;
    // A given name decides, and an unknown one finds nothing. Without a name, the questionnaire's
    // only group is used even if the asking sheet is outside it; with several groups, or none, the
    // sheet's own counts.
    TQstMultitabGroup* group = !groupName.isEmpty()                            ? m_questionnaire.FindMultitabGroup(groupName)
                               : m_questionnaire.GetMultitabGroupCount() == 1 ? m_questionnaire.GetMultitabGroup(0)
                                                                               : qst->Group();
    if (!group || occurrence < 0)
        return std::nullopt;
    TssWorkbook& workbook = m_questionnaire.Workbook();
    // Occurrences count from 0 in workbook order: when two sheets share the item text, 0 gives the
    // first, 1 the second and 2 no name.
    int seen = 0;
    for (int i = 0; i < workbook.GetSheetCount(); ++i)
        if (TQstSheet* s = QstSheetOf(workbook.GetSheet(i)); s && s->Group() == group && s->GetItemText() == axisValue)
            if (seen++ == occurrence)
                return s->Name();
    return std::nullopt;
}

int64_t TQstWorkbookHost::AttachmentSize(TssSheet* sheet, const TssPoint& cell)
{
    TQstSheet* qst = QstSheetOf(sheet);
    const TssQstCellInfo* info = qst ? qst->GetCellInfo(cell.GetCol(), cell.GetRow()) : nullptr;
    // -1 means that the cell has no info at all, while 0 means there is info with empty content.
    return info ? int64_t(info->Content().size()) : -1;
}

QByteArray TQstWorkbookHost::CellHashInfo(TssSheet* sheet, const TssPoint& cell, QByteArray stream)
{
    TQstSheet* qst = QstSheetOf(sheet);
    // The attached file's bytes replace the caller's stream, so replacing the file changes the
    // result even if the cell shows the same name. Without content the stream goes back untouched.
    if (const TssQstCellInfo* info = qst ? qst->GetCellInfo(cell.GetCol(), cell.GetRow()) : nullptr;
        info && !info->HasNoContent())
        return info->Content();
    return stream;
}

bool TQstWorkbookHost::DeleteCells(TssSheet* sheet)
{
    if (!sheet || m_questionnaire.Mode() != TQuestionnaire::Answer)
        return false;
    // The result is not passed on: in answer mode the command counts as dealt with even when there
    // was nothing to clear.
    TssQstClipboardManager(&m_questionnaire.Workbook()).ClearSelection(*sheet);
    return true;
}

bool TQstWorkbookHost::Paste(TssSheet* sheet, const TssPoint& cell)
{
    if (!sheet || m_questionnaire.Mode() != TQuestionnaire::Answer)
        return false;
    QStringList refusals;
    const TssPasteResult result = TssQstClipboardManager(&m_questionnaire.Workbook())
                                      .PasteText(*sheet, cell.GetCol(), cell.GetRow(), ClipboardService().Text(), refusals);
    // A paste the respondent gave up is no failure and is not logged; other refusals go to the log
    // with the target cell's reference.
    if (result != TssPasteResult::peOk && result != TssPasteResult::peCancel)
        m_questionnaire.Workbook().Log(2, QStringLiteral("%s!%s: paste refused (%s)"), sheet->Name(),
                                       TssCell(sheet, cell.GetCol(), cell.GetRow()).GetRefText(), PasteResultName(result));
    // Tested apart from the result, because a paste can succeed as a whole while single cells
    // refuse their values. The messages are shown together in one box.
    if (!refusals.isEmpty()) {
        m_questionnaire.Workbook().HideComments();
        WarningBox(refusals.join(u'\r'));
    }
    return true;
}

void TQstWorkbookHost::OnActiveSheetChanged(TssSheet*, bool flag) { QstDesktop().NotifyMainWindow(0x401, flag ? 1 : 0); }

void TQstWorkbookHost::BeforeEdit(TssSheet*, const TssPoint&) { QstDesktop().NotifyMainWindow(0x402, 0); }
