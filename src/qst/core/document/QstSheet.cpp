/*
 * Keeps the cells of a questionnaire sheet in step with the components and patterns they point at.
 * The sheet owns its patterns, while a cell info holds plain pointers to a pattern and a
 * component, so code that drops or copies either must also walk the cell infos and correct those
 * pointers. The questionnaire's mode steers much of the rest: design mode frees components along
 * with their cells, and answer mode gives meaning to item numbers. A multi-tab group lays its
 * sheets out item by item, and the two item lookups convert between a sheet's index and its item
 * in opposite directions.
 */
#include "qst/core/document/QstSheet.h"

#include "qst/core/document/QstComponent.h"
#include "qst/core/document/QstMultitab.h"
#include "qst/core/document/QstPattern.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/styles/ssStyleCache.h"
#include "qst/core/document/Questionnaire.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <QSet>

#include <unordered_map>

#include <algorithm>

namespace {
const QString kQstSheetModule = QStringLiteral("Qst/UQst");
}

// A null target leaves the copy on the picture's own sheet. The fields are set directly because
// SetGraphic would clear the encoded bytes and their extension, which the copy must keep for an
// export.
std::shared_ptr<ISheetPicture> TQstPicture::Clone(TssSheet* target) const
{
    auto copy = std::make_shared<TQstPicture>(target ? target : m_sheet);
    copy->m_anchor = m_anchor;
    copy->m_visible = m_visible;
    copy->m_zOrder = m_zOrder;
    copy->m_graphic = m_graphic;
    copy->m_encoded = m_encoded;
    copy->m_extension = m_extension;
    copy->Action = Action;
    copy->Name = Name;
    return copy;
}

TQstSheet::TQstSheet(TssWorkbook* workbook, TQuestionnaire& questionnaire)
    : TssSheet(workbook), m_questionnaire(questionnaire)
{
}

// The mode is read through the questionnaire reference, so the questionnaire must outlive its
// sheets.
TQstSheet::~TQstSheet()
{
    if (m_questionnaire.Mode() == TQuestionnaire::Design)
        RemoveOwnComponents();
}

int TQstSheet::GetTabImageIndex() const
{
    if (m_questionnaire.Mode() != TQuestionnaire::Design)
        return -1;
    if (m_group)
        return m_hidden ? 1 : 0;
    return m_hidden ? 2 : -1;
}

void TQstSheet::RemoveOwnComponents()
{
    // A component shared by many cells is freed once, and the cells keep no
    // pointer to a freed component: one walk finds them and lets go of them.
    QSet<TQstComponentDefinition*> seen;
    // Three cells sharing one component give one entry here and three cleared pointers. Removal
    // waits until the walk has ended, so no component goes while the iteration is open or a cell
    // still points at it.
    std::vector<TQstComponentDefinition*> found;
    TssCustomCellInfoStorage& infos = Cells().CellInfos();
    infos.BeginIterate();
    TssPoint p;
    TssCustomCellInfo* info = nullptr;
    while (infos.HasNext(p, info))
        if (auto* qst = QstCellInfoOf(info); qst && qst->Component()) {
            if (!seen.contains(qst->Component())) {
                seen.insert(qst->Component());
                found.push_back(qst->Component());
            }
            qst->SetComponent(nullptr);
        }
    infos.EndIterate();
    for (TQstComponentDefinition* component : found)
        m_questionnaire.RemoveComponent(component);
}

void TQstSheet::Clear()
{
    // This has to precede the base's Clear, because the components are found through the cell
    // infos. The group, the item and the hidden flag stay as they were.
    if (m_questionnaire.Mode() == TQuestionnaire::Design)
        RemoveOwnComponents();
    m_patterns.clear();
    TssSheet::Clear();
}

ISheetPicturePtr TQstSheet::CreatePicture() { return std::make_shared<TQstPicture>(this); }

TQstSheet* QstSheetOf(TssSheet* sheet) { return dynamic_cast<TQstSheet*>(sheet); }

const TQstSheet* QstSheetOf(const TssSheet* sheet) { return dynamic_cast<const TQstSheet*>(sheet); }

// The base copies the cells first, and the pattern pointers are corrected afterwards. The group is
// shared with the source, not cloned, and component pointers are left as the base copied them.
void TQstSheet::Assign(TssSheet& source, const std::vector<TssSheet*>* sheets)
{
    TssSheet::Assign(source, sheets);
    if (auto* qst = QstSheetOf(&source)) {
        m_group = qst->m_group;
        m_hidden = qst->m_hidden;
        Printable = qst->Printable;
        ViewH = qst->ViewH;
    }
    // The item is not inherited, even from a sheet that has one; SetItem gives the copy its own.
    // The master name is taken from any kind of source sheet.
    m_itemText.clear();
    m_itemIndex = -1;
    m_masterName = source.Name();
    m_patterns.clear();
    auto* qst = QstSheetOf(&source);
    if (!qst)
        return;
    // The copied cells point at the source's patterns until they get the clones.
    std::unordered_map<const TQstPatternBuilder*, TQstPatternBuilder*> clones;
    // The map goes from each source pattern's address to its clone, which is what the walk below
    // needs to translate the copied pointers.
    for (const auto& pattern : qst->m_patterns) {
        m_patterns.push_back(pattern->Clone(this));
        clones[pattern.get()] = m_patterns.back().get();
    }
    TssCustomCellInfoStorage& infos = Cells().CellInfos();
    infos.BeginIterate();
    TssPoint p;
    TssCustomCellInfo* info = nullptr;
    while (infos.HasNext(p, info))
        if (auto* cell = QstCellInfoOf(info); cell && cell->Pattern()) {
            const auto it = clones.find(cell->Pattern());
            // Every pattern a cell names must be in the source sheet's own list; otherwise there
            // is no clone to point at.
            HX_ASSERT(it != clones.end(), kQstSheetModule, __LINE__);
            cell->SetPattern(it->second);
        }
    infos.EndIterate();
}

void TQstSheet::AddPattern(std::unique_ptr<TQstPatternBuilder> pattern)
{
    // The plain pointer is taken before the move, which leaves the parameter empty.
    TQstPatternBuilder* added = pattern.get();
    m_patterns.push_back(std::move(pattern));
    for (const TssPoint& p : added->GetModelCells()) {
        TssQstCellInfo* info = GetCellInfo(p.GetCol(), p.GetRow());
        // A model cell without an info gets one, so that there is somewhere to record the pattern.
        // A cell already marked by another pattern passes to the one added last.
        if (!info) {
            info = new TssQstCellInfo;
            SetCellInfo(p.GetCol(), p.GetRow(), info);
        }
        info->SetPattern(added);
    }
}

TQstPatternBuilder* TQstSheet::GetPatternAt(int col, int row, int& item) const
{
    item = 0;
    // Patterns are tried in the order they were added, so the first one wins if two areas hold the
    // cell.
    for (const auto& pattern : m_patterns)
        if (pattern->Area.Contains(col, row)) {
            item = pattern->GetItemNumber(row);
            return pattern.get();
        }
    return nullptr;
}

TRect TQstSheet::GetPrintRect() const
{
    TRect rect = const_cast<TQstSheet*>(this)->PrintArea().GetRect();
    // Without a print area there is nothing to extend: the patterns' tails do not create one.
    if (rect == TRect{})
        return rect;
    // A negative tail leaves the area alone. Pattern areas count rows from 1 and the print area
    // from 0, hence the -1: an area ending at row 20 with a tail of 3 gives 20 - 1 + 3 = 22, which
    // is row 23. The result stops at the sheet's last row and never shrinks the print area.
    for (const auto& pattern : m_patterns)
        if (pattern->PrintTail >= 0)
            rect.Bottom = std::max(rect.Bottom, std::min(ssMaxRow - 1, pattern->Area.GetBottom() - 1 + pattern->PrintTail));
    // A tail may end inside a merged area: the printout takes it whole.
    return const_cast<TQstSheet*>(this)->Cells().MergedCells().ExpandToMerges(rect);
}

int TQstSheet::GetPatternNumber(int col, int row) const
{
    // Stays 0 outside answer mode, as it does for a cell outside every pattern.
    int item = 0;
    if (m_questionnaire.Mode() == TQuestionnaire::Answer)
        GetPatternAt(col, row, item);
    return item;
}

int TQstSheet::GetItemNumber() const
{
    if (m_questionnaire.Mode() != TQuestionnaire::Answer || !m_group || m_group->Masters().empty())
        return -1;
    const int first = m_group->GetFirstSheetIndex();
    // Each item takes one consecutive sheet per master. With the group's first sheet at index 2
    // and three masters, the sheet at index 7 gives (7 - 2) / 3 + 1 = 2, the second item.
    return (Workbook()->IndexOfSheet(this) - first) / int(m_group->Masters().size()) + 1;
}

bool TQstSheet::GetSheetNameOfItem(int item, const QString& groupName, QString& sheetName, int masterIndex) const
{
    if (m_questionnaire.Mode() != TQuestionnaire::Answer)
        return false;
    // A given name must match a group. Without a name, the questionnaire's only group is taken,
    // and when there are several or none, this sheet's own.
    TQstMultitabGroup* group = nullptr;
    if (!groupName.isEmpty())
        group = m_questionnaire.FindMultitabGroup(groupName);
    else if (m_questionnaire.GetMultitabGroupCount() == 1)
        group = m_questionnaire.GetMultitabGroup(0);
    else
        group = m_group;
    // The check on the master index also refuses a group without masters.
    if (!group || item < 1 || masterIndex < 0 || masterIndex >= int(group->Masters().size()))
        return false;
    // The reverse of GetItemNumber: item 2 and master 2 of three, from first sheet 2, give 2 + 1 *
    // 3 + 2 = 7. The 64-bit arithmetic keeps a huge item number from overflowing before the bound
    // is checked.
    const int64_t index = int64_t(group->GetFirstSheetIndex()) + int64_t(item - 1) * int64_t(group->Masters().size()) +
                          masterIndex;
    if (group->GetFirstSheetIndex() < 0 || index >= Workbook()->GetSheetCount())
        return false;
    sheetName = Workbook()->GetSheet(int(index))->Name();
    return true;
}

TssQstCellInfo* TQstSheet::GetCellInfo(int col, int row) const
{
    return QstCellInfoOf(const_cast<TQstSheet*>(this)->Cells().CellInfos().GetCellInfo(col, row));
}

void TQstSheet::SetCellInfo(int col, int row, TssQstCellInfo* info) { Cells().CellInfos().SetCellInfo(col, row, info); }

TQstComponentDefinition* TQstSheet::GetCellComponent(int col, int row) const
{
    const TssQstCellInfo* info = GetCellInfo(col, row);
    return info ? info->Component() : nullptr;
}

void TQstSheet::SetItem(const QString& text, int index)
{
    HX_ASSERT(Workbook()->IsLoading(), kQstSheetModule, __LINE__);
    if (!m_group)
        return;
    m_itemText = text;
    m_itemIndex = index;
    // The group's item cell shows the item's name, unless the design put a
    // formula there: the sheet's formulas then read the item, not the master's text.
    if (TssPoint cell; m_group->GetItemCell(*this, cell) && !Cells().Formulas().GetItemAt(cell))
        Cells().Values().SetValueAt(cell, TssValue::CreateString(text));
}

void TQstSheet::SetHidden(bool hidden)
{
    // Outside answer mode only the flag changes, and clearing it does not bring back a sheet
    // already hidden.
    m_hidden = hidden;
    if (hidden && m_questionnaire.Mode() == TQuestionnaire::Answer)
        Hide(0);
}

// The default style counts as no style; it is recognised by being the very record the workbook's
// style cache holds as its default.
bool TQstSheet::IsFreeForGroupName(int col, int row) const
{
    const TssCell cell(const_cast<TQstSheet*>(this), col, row);
    const TssCellStyleRec* style = cell.GetStyleRec();
    return !GetCellComponent(col, row) && !cell.GetValue() && !cell.GetComment() && !cell.GetNumberFormat() &&
           !cell.GetMFCRules() && !cell.GetConditionalLock() &&
           (!style || style == Workbook()->StyleCache().GetDefaultRec());
}
