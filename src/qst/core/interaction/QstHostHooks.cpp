// The questionnaire's answers to the questions the sheet view, its painter
// and the worksheet functions ask of the workbook's host.

#include "qst/core/document/QstWorkbook.h"

#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "qst/core/document/QstCancelStack.h"
#include "qst/core/document/QstCellInfo.h"
#include "qst/core/interaction/QstClipboard.h"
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

bool ValidationInvalid(TssSheet& sheet, int col, int row)
{
    return sheet.ValidationRules().GetTargetState(ssPoint(col, row)) == 1;
}

QString DisplayText(TssSheet& sheet, int col, int row)
{
    uint32_t color = 0;
    QString text;
    TssCell(&sheet, col, row).GetDisplayTextAndColor(color, text);
    return text;
}

// The cell's fixed list, or null (a broken invariant for radio groups, logged and left).
const TssDataSource* FixedList(TssSheet& sheet, int col, int row)
{
    const TssDataSource* source = TssCell(&sheet, col, row).GetDataSource();
    if (source && source->Kind() == TssDataSourceKind::FixedList)
        return source;
    sheet.Workbook()->Log(2, QStringLiteral("%s!%s: choice list without fixed items"), sheet.Name(),
                          TssCell(&sheet, col, row).GetRefText());
    return nullptr;
}

QStringList FixedItems(const TssDataSource& source)
{
    QStringList items;
    for (int i = 0; i < source.GetFixedItemCount(); ++i)
        items << source.GetFixedItemAt(i);
    return items;
}

bool PatternLeavesBlankItemUnmarked(TQstSheet& sheet, int col, int row)
{
    int item = 0;
    const TQstPatternBuilder* pattern = sheet.GetPatternAt(col, row, item);
    return pattern && pattern->AllowEmpty && pattern->IsSingleItemBlank();
}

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
    const auto refuse = [&] {
        questionnaire.Workbook().HideComments();
        WarningBox(message);
        return false;
    };
    const TQstComponentDefinition* component = sheet.GetCellComponent(col, row);
    if (componentCheck && component && !component->ValidateText(text, &sheet, col, row, message))
        return refuse();
    const bool answer = questionnaire.Mode() == TQuestionnaire::Answer;
    int item = 0;
    if (TQstPatternBuilder* pattern = answer ? sheet.GetPatternAt(col, row, item) : nullptr;
        pattern && !pattern->Key().IsEmpty() && !pattern->Key().CheckInput(sheet, col, row, text, message))
        return refuse();
    if (answer) {
        TssCell cell(&sheet, col, row);
        questionnaire.CancelStack().Push(QstInputUndoCaption(col, row, captionText), &cell, TQstCancelKind::Input);
    }
    questionnaire.Modified = true;
    return true;
}

void TQstWorkbookHost::OnGetCellMark(TssSheet* sheet, int col, bool& mark, int row)
{
    if (TQstSheet* qst = QstSheetOf(sheet))
        mark = CellNeedsAttention(*qst, col, row);
}

void TQstWorkbookHost::OnGetButtonText(TssSheet* sheet, int col, int& columnCount, int& itemCount, int row)
{
    TQstSheet* qst = QstSheetOf(sheet);
    const auto* radio = qst ? dynamic_cast<const TQstComponentRadiogroup*>(qst->GetCellComponent(col, row)) : nullptr;
    if (!radio)
        return;
    // A file may give no columns: one column then.
    columnCount = std::max(1, radio->Columns);
    if (const TssDataSource* source = FixedList(*sheet, col, row))
        itemCount = source->GetFixedItemCount();
}

void TQstWorkbookHost::OnGetListItems(TssSheet* sheet, int col, int& selected, QString&, QStringList& captions, int row)
{
    TQstSheet* qst = QstSheetOf(sheet);
    const auto* radio = qst ? dynamic_cast<const TQstComponentRadiogroup*>(qst->GetCellComponent(col, row)) : nullptr;
    if (!radio)
        return;
    const TssDataSource* source = FixedList(*sheet, col, row);
    if (!source)
        return;
    captions = FixedItems(*source);
    selected = int(captions.indexOf(DisplayText(*sheet, col, row)));
}

void TQstWorkbookHost::OnGetInfoBrick(TssSheet* sheet, int col, int& position, int& maximum, int& minimum,
                                      bool& vertical, int row)
{
    TQstSheet* qst = QstSheetOf(sheet);
    const auto* bar = qst ? dynamic_cast<const TQstComponentScrollBar*>(qst->GetCellComponent(col, row)) : nullptr;
    if (!bar)
        return;
    minimum = bar->Min;
    maximum = bar->Max;
    vertical = bar->Direction == 1;
    position = bar->GetPosition(*sheet, col, row);
}

void TQstWorkbookHost::OnGetCheckText(TssSheet* sheet, int col, bool& checked, QString& caption, int row)
{
    TQstSheet* qst = QstSheetOf(sheet);
    const auto* box = qst ? dynamic_cast<const TQstComponentCheckBox*>(qst->GetCellComponent(col, row)) : nullptr;
    if (!box)
        return;
    caption = box->Title;
    const TssValue* value = sheet->GetValue(col, row);
    checked = value
              && ((value->Kind() == TssValueKind::Boolean && value->GetBoolean())
                  || (value->Kind() == TssValueKind::Number && value->AsNumber() != 0));
}

void TQstWorkbookHost::OnValidateEdit(TssSheet* sheet, QString& text, bool& accepted)
{
    TQstSheet* qst = QstSheetOf(sheet);
    if (!qst || !accepted)
        return;
    const TPoint active = sheet->Selection().GetActiveCell();
    if (active.X < 0 || active.Y < 0)
        return;
    accepted = AcceptInput(*qst, active.X + 1, active.Y + 1, text, true, text);
}

void TQstWorkbookHost::OnListItemSelect(TssSheet* sheet, int col, bool& accepted, int& index, int row)
{
    TQstSheet* qst = QstSheetOf(sheet);
    if (!qst || !accepted || m_questionnaire.Mode() != TQuestionnaire::Answer)
        return;
    const TssDataSource* source = FixedList(*sheet, col, row);
    if (!source) {
        accepted = false;
        return;
    }
    const QString text = index >= 0 && index < source->GetFixedItemCount() ? source->GetFixedItemAt(index) : QString();
    accepted = AcceptInput(*qst, col, row, text, false, text);
}

void TQstWorkbookHost::OnCheckToggle(TssSheet* sheet, int col, bool& accepted, bool& state, int row)
{
    TQstSheet* qst = QstSheetOf(sheet);
    if (!qst || !accepted || m_questionnaire.Mode() != TQuestionnaire::Answer)
        return;
    const QString text = m_questionnaire.Workbook().GetBooleanText(state);
    accepted = AcceptInput(*qst, col, row, text, false, text);
}

void TQstWorkbookHost::OnNumberChange(TssSheet* sheet, int col, bool& accepted, bool dragging, double& value,
                                      int part, int row)
{
    if (!accepted)
        return;
    accepted = false;
    TQstSheet* qst = QstSheetOf(sheet);
    const auto* bar = qst ? dynamic_cast<const TQstComponentScrollBar*>(qst->GetCellComponent(col, row)) : nullptr;
    if (!bar)
        return;
    const TssValue* stored = sheet->GetValue(col, row);
    const int64_t requested = std::isfinite(value) ? int64_t(std::clamp(value, -2e9, 2e9)) : 0;
    const int current = stored ? stored->GetInt32() : bar->Clamp(requested);
    const int target = dragging ? bar->Clamp(requested) : bar->Step(current, part);
    if (target == current)
        return;
    const bool answer = m_questionnaire.Mode() == TQuestionnaire::Answer;
    if (answer) {
        QString message;
        int item = 0;
        if (TQstPatternBuilder* pattern = qst->GetPatternAt(col, row, item);
            pattern && !pattern->Key().IsEmpty()
            && !pattern->Key().CheckInput(*qst, col, row, QString::number(target), message)) {
            m_questionnaire.Workbook().HideComments();
            WarningBox(message);
            return;
        }
        TssCell cell(qst, col, row);
        m_questionnaire.CancelStack().Push(QstInputUndoCaption(col, row, QString::number(current)), &cell,
                                           TQstCancelKind::Input);
    }
    value = target;
    accepted = true;
    m_questionnaire.Modified = true;
}

void TQstWorkbookHost::OnGetCellHint(TssSheet*, int, QString& hint, int) { hint.clear(); }

void TQstWorkbookHost::OnGetToolEnabled(TssSheet* sheet, bool& enabled)
{
    TQstSheet* qst = QstSheetOf(sheet);
    if (!qst || !ToolButtonHooks || m_questionnaire.Mode() != TQuestionnaire::Answer)
        return;
    const TPoint active = sheet->Selection().GetActiveCell();
    enabled = sheet->Selection().IsSingleCell() && active.X >= 0 && CellNeedsAttention(*qst, active.X + 1, active.Y + 1);
}

void TQstWorkbookHost::OnGetAltToolEnabled(TssSheet* sheet, bool& enabled)
{
    TQstSheet* qst = QstSheetOf(sheet);
    if (!qst || !ToolButtonHooks || m_questionnaire.Mode() != TQuestionnaire::Answer)
        return;
    const TPoint active = sheet->Selection().GetActiveCell();
    int item = 0;
    const TQstPatternBuilder* pattern =
        sheet->Selection().IsSingleCell() && active.X >= 0 ? qst->GetPatternAt(active.X + 1, active.Y + 1, item) : nullptr;
    enabled = pattern && (pattern->AddLine || pattern->DelLine);
}

void TQstWorkbookHost::OnCellClick(TssSheet* sheet, int col, bool&, int row)
{
    TQstSheet* qst = QstSheetOf(sheet);
    if (!qst || m_questionnaire.Mode() != TQuestionnaire::Answer)
        return;
    if (const TQstComponentDefinition* component = qst->GetCellComponent(col, row); component && component->IsHyperlink())
        FollowHyperlink(*qst, col, row);
}

void TQstWorkbookHost::OnFormulaError(TssSheet*, int, const QString&, int)
{
    ErrorBoxLang(InvalidFormula);
    if (m_questionnaire.Mode() == TQuestionnaire::Answer && m_questionnaire.CancelStack().Count() > 0)
        m_questionnaire.CancelStack().DropLast();
}

void TQstWorkbookHost::OnInputDone(TssWorkbook&) { QstDesktop().NotifyMainWindow(0x403, 0); }

void TQstWorkbookHost::OnResolveNamedList(TssSheet* sheet, const QString& listName, TSheetDependency& range)
{
    range.Clear();
    TQstSheet* qst = QstSheetOf(sheet);
    if (!qst || m_questionnaire.Mode() != TQuestionnaire::Answer)
        return;
    TssWorkbook& workbook = m_questionnaire.Workbook();
    QString patternName, componentName;
    if (!QstSplitAtQuestionMark(listName, patternName, componentName) || patternName.isEmpty()) {
        patternName.clear();
        componentName = listName;
        const QSet<QString> patterns = m_questionnaire.PatternNameIndex().value(componentName);
        if (patterns.size() > 1) {
            workbook.Log(4, QStringLiteral("OnDataSourceAskQst: skipping source \"%s\" from \"%s\": ambiguous name "
                                           "should have pattern name"),
                         listName, sheet->Name());
            return;
        }
        if (patterns.size() == 1)
            patternName = *patterns.begin();
    }
    std::vector<TQstPatternBuilder*> found;
    for (int i = 0; i < workbook.GetSheetCount(); ++i)
        if (TQstSheet* s = QstSheetOf(workbook.GetSheet(i)))
            for (int p = 0; p < s->GetPatternCount(); ++p)
                if (s->GetPattern(p)->Name.compare(patternName, Qt::CaseInsensitive) == 0)
                    found.push_back(s->GetPattern(p));
    if (found.empty()) {
        workbook.Log(4, QStringLiteral("OnDataSourceAskQst: no pattern named \"%s\" found for \"%s\""), patternName,
                     listName);
        return;
    }
    TQstPatternBuilder* pattern = found.front();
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
            return;
        }
    }
    TQstSheet* owner = pattern->Sheet();
    const TssRect model = pattern->Model;
    for (int c = model.GetLeft(); c <= model.GetRight(); ++c)
        for (int r = model.GetTop(); r <= model.GetBottom(); ++r) {
            TssRect merged;
            if (owner->Cells().MergedCells().FindRectContaining(ssPoint(c, r), merged)
                && (merged.GetLeft() != c || merged.GetTop() != r))
                continue;
            const TQstComponentDefinition* component = owner->GetCellComponent(c, r);
            if (!component || component->Name() != componentName)
                continue;
            const int64_t bottom = int64_t(r) + int64_t(pattern->GetItemCount()) * pattern->ItemHeight() - 1;
            range.InitRange(owner->Name(), ssRect(c, r, c, int(std::min<int64_t>(bottom, ssMaxRow))), TssRefFlags());
            return;
        }
}

void TQstWorkbookHost::OnGetAxis(TssSheet* sheet, int groupOffset, bool& found, bool wantValue, int itemOffset,
                                 QString& axisValue, QString& axisName)
{
    TQstSheet* qst = QstSheetOf(sheet);
    found = false;
    if (!qst || (groupOffset != 0 && itemOffset != 0) || !qst->Group())
        return;
    TQstMultitabGroup* group = qst->Group();
    if (groupOffset != 0) {
        int index = -1;
        for (int i = 0; i < m_questionnaire.GetMultitabGroupCount(); ++i)
            if (m_questionnaire.GetMultitabGroup(i) == group)
                index = i;
        const int64_t wanted = int64_t(index) + groupOffset;
        if (index < 0 || wanted < 0 || wanted >= m_questionnaire.GetMultitabGroupCount())
            return;
        group = m_questionnaire.GetMultitabGroup(int(wanted));
    }
    axisName = group->Name;
    found = true;
    if (!wantValue)
        return;
    TssWorkbook& workbook = m_questionnaire.Workbook();
    std::vector<TQstSheet*> sheets;
    int position = -1;
    for (int i = 0; i < workbook.GetSheetCount(); ++i)
        if (TQstSheet* s = QstSheetOf(workbook.GetSheet(i)); s && s->Group() == group) {
            if (s == qst)
                position = int(sheets.size());
            sheets.push_back(s);
        }
    const int masters = std::max<int>(1, int(group->Masters().size()));
    const int64_t wanted = int64_t(position) + int64_t(itemOffset) * masters;
    found = false;
    if (sheets.size() % size_t(masters) != 0 || position < 0 || wanted < 0 || wanted >= int64_t(sheets.size())) {
        if (sheets.size() % size_t(masters) != 0)
            workbook.Log(2, QStringLiteral("Internal error: (Sheets.Count mod Group.FMasters.Count) <> 0"));
        return;
    }
    axisValue = sheets.at(size_t(wanted))->GetItemText();
    found = true;
}

void TQstWorkbookHost::OnGetAxisSheetName(TssSheet* sheet, const QString& groupName, bool& found, int occurrence,
                                          const QString& axisValue, QString& sheetName)
{
    TQstSheet* qst = QstSheetOf(sheet);
    found = false;
    if (!qst)
        return;
    TQstMultitabGroup* group = !groupName.isEmpty()                            ? m_questionnaire.FindMultitabGroup(groupName)
                               : m_questionnaire.GetMultitabGroupCount() == 1 ? m_questionnaire.GetMultitabGroup(0)
                                                                               : qst->Group();
    if (!group || occurrence < 0)
        return;
    TssWorkbook& workbook = m_questionnaire.Workbook();
    int seen = 0;
    for (int i = 0; i < workbook.GetSheetCount(); ++i)
        if (TQstSheet* s = QstSheetOf(workbook.GetSheet(i)); s && s->Group() == group && s->GetItemText() == axisValue)
            if (seen++ == occurrence) {
                sheetName = s->Name();
                found = true;
                return;
            }
}

void TQstWorkbookHost::OnGetAttachmentSize(TssSheet* sheet, const TssPoint& cell, int64_t& size)
{
    TQstSheet* qst = QstSheetOf(sheet);
    const TssQstCellInfo* info = qst ? qst->GetCellInfo(cell.GetCol(), cell.GetRow()) : nullptr;
    size = info ? info->Content().size() : -1;
}

void TQstWorkbookHost::OnGetCellHashInfo(TssSheet* sheet, const TssPoint& cell, QByteArray& stream)
{
    TQstSheet* qst = QstSheetOf(sheet);
    if (const TssQstCellInfo* info = qst ? qst->GetCellInfo(cell.GetCol(), cell.GetRow()) : nullptr;
        info && !info->HasNoContent())
        stream = info->Content();
}

bool TQstWorkbookHost::OnDeleteCells(TssSheet* sheet)
{
    if (!sheet || m_questionnaire.Mode() != TQuestionnaire::Answer)
        return false;
    TssQstClipboardManager(&m_questionnaire.Workbook()).ClearSelection(*sheet);
    return true;
}

void TQstWorkbookHost::OnActiveSheetChanged(TssSheet*, bool flag) { QstDesktop().NotifyMainWindow(0x401, flag ? 1 : 0); }

void TQstWorkbookHost::OnBeforeEdit(TssSheet*, int, int) { QstDesktop().NotifyMainWindow(0x402, 0); }
