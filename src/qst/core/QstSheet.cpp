/*
 * Extends the spreadsheet's sheet with what a questionnaire needs: cell infos that link cells to
 * components, a multi-tab group, a hidden flag and the text and index of a repeated item. The
 * components are removed through the questionnaire, which the sheet holds by reference and which
 * must therefore outlive it. The questionnaire's mode decides much of the behaviour: in design
 * mode, clearing or destroying a sheet also removes the components its cells use. For an export,
 * the sheet walks the same cell infos to give its cells defined names.
 */
#include "qst/core/QstSheet.h"

#include "qst/core/QstComponent.h"
#include "qst/core/Questionnaire.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/xlsx/ssXLSXExportInfos.h"

#include <QSet>

#include <algorithm>

namespace {
const QString kModule = QStringLiteral("Qst/UQst");
}

// The copy belongs to `target`, or to this picture's own sheet when `target` is null. It is only
// returned, not added to a sheet here.
std::shared_ptr<ISheetPicture> TQstPicture::Clone(TssSheet* target) const
{
    auto copy = std::make_shared<TQstPicture>(target ? target : m_sheet);
    copy->m_anchor = m_anchor;
    copy->m_visible = m_visible;
    copy->m_zOrder = m_zOrder;
    copy->m_graphic = m_graphic;
    copy->Action = Action;
    return copy;
}

TQstSheet::TQstSheet(TssWorkbook* workbook, TQuestionnaire& questionnaire)
    : TssSheet(workbook), m_questionnaire(questionnaire)
{
}

// Has to happen in this destructor: the cell infos belong to the base part, which is still whole
// here and is destroyed afterwards.
TQstSheet::~TQstSheet()
{
    if (m_questionnaire.Mode() == TQuestionnaire::Design)
        RemoveOwnComponents();
}

// Tab images serve design mode only, and -1 means none. A sheet of a group has an image in either
// state, 0 shown and 1 hidden; a sheet outside a group has one, 2, only when hidden.
int TQstSheet::GetTabImageIndex() const
{
    if (m_questionnaire.Mode() != TQuestionnaire::Design)
        return -1;
    if (m_group)
        return m_hidden ? 1 : 0;
    return m_hidden ? 2 : -1;
}

// Works in two phases, so that no component is removed while the cell infos are being iterated:
// one walk collects the distinct components, then each component gets a walk of its own that
// detaches its cells before it is removed. Three components thus take four walks.
void TQstSheet::RemoveOwnComponents()
{
    // A component shared by many cells is freed once.
    QSet<TQstComponentDefinition*> seen;
    std::vector<TQstComponentDefinition*> found;
    TssCustomCellInfoStorage& infos = Cells().CellInfos();
    infos.BeginIterate();
    TssPoint p;
    TssCustomCellInfo* info = nullptr;
    while (infos.HasNext(p, info))
        if (auto* qst = dynamic_cast<TssQstCellInfo*>(info); qst && qst->Component())
            if (!seen.contains(qst->Component())) {
                seen.insert(qst->Component());
                found.push_back(qst->Component());
            }
    infos.EndIterate();
    for (TQstComponentDefinition* component : found) {
        // The cells keep no pointer to a freed component.
        infos.BeginIterate();
        while (infos.HasNext(p, info))
            if (auto* qst = dynamic_cast<TssQstCellInfo*>(info); qst && qst->Component() == component)
                qst->SetComponent(nullptr);
        infos.EndIterate();
        m_questionnaire.RemoveComponent(component);
    }
}

void TQstSheet::Clear()
{
    // Must come before the base's Clear, as the components are found through the cell infos.
    if (m_questionnaire.Mode() == TQuestionnaire::Design)
        RemoveOwnComponents();
    TssSheet::Clear();
}

ISheetPicturePtr TQstSheet::CreatePicture() { return std::make_shared<TQstPicture>(this); }

// The group, the hidden flag and Printable are taken over only from another questionnaire sheet; a
// plain source leaves them as they were. The item text and index are reset in both cases, since
// they belong to one repetition, and the source's name is kept as the master name.
void TQstSheet::Assign(TssSheet& source, const std::vector<TssSheet*>* sheets)
{
    TssSheet::Assign(source, sheets);
    if (auto* qst = dynamic_cast<TQstSheet*>(&source)) {
        m_group = qst->m_group;
        m_hidden = qst->m_hidden;
        Printable = qst->Printable;
    }
    m_itemText.clear();
    m_itemIndex = -1;
    m_masterName = source.Name();
}

int TQstSheet::GetPatternNumber(int, int) const
{
    // The item number of the pattern holding the cell; sheets hold no patterns yet.
    return 0;
}

int TQstSheet::GetItemNumber() const
{
    // Repetitions exist only for sheets of a multi-tab group, in answer mode.
    return -1;
}

bool TQstSheet::GetSheetNameOfItem(int, const QString&, QString&, int) const
{
    // Without a group there is no repetition to name.
    return false;
}

// Null both for a cell without info and for an info of another class.
TssQstCellInfo* TQstSheet::GetCellInfo(int col, int row) const
{
    return dynamic_cast<TssQstCellInfo*>(const_cast<TQstSheet*>(this)->Cells().CellInfos().GetCellInfo(col, row));
}

void TQstSheet::SetCellInfo(int col, int row, TssQstCellInfo* info) { Cells().CellInfos().SetCellInfo(col, row, info); }

TQstComponentDefinition* TQstSheet::GetCellComponent(int col, int row) const
{
    const TssQstCellInfo* info = GetCellInfo(col, row);
    return info ? info->Component() : nullptr;
}

// Valid only while the workbook is loading. The group must be set before, because a sheet without
// one ignores the call.
void TQstSheet::SetItem(const QString& text, int index)
{
    HX_ASSERT(Workbook()->IsLoading(), kModule, __LINE__);
    if (!m_group)
        return;
    m_itemText = text;
    m_itemIndex = index;
}

// Design mode only records the flag, so the designer can still reach the sheet; answer mode really
// hides it.
void TQstSheet::SetHidden(bool hidden)
{
    m_hidden = hidden;
    if (hidden && m_questionnaire.Mode() == TQuestionnaire::Answer)
        Hide(0);
}

void TQstSheet::FillExportInfos(TssXSLXQstExportInfos& infos)
{
    TssCustomCellInfoStorage& store = Cells().CellInfos();
    std::vector<std::pair<TssPoint, TQstComponentDefinition*>> cells;
    store.BeginIterate();
    TssPoint p;
    TssCustomCellInfo* info = nullptr;
    while (store.HasNext(p, info))
        if (auto* qst = dynamic_cast<TssQstCellInfo*>(info); qst && qst->Component())
            cells.emplace_back(p, qst->Component());
    store.EndIterate();
    // The store's order is its hash order: names are given row by row so that
    // the first cell of a shared component keeps its name.
    std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
        // Rows first, then columns: B1 comes before A2.
        return a.first.GetRow() != b.first.GetRow() ? a.first.GetRow() < b.first.GetRow() : a.first.GetCol() < b.first.GetCol();
    });
    for (const auto& [cell, component] : cells) {
        if (component->IsControl() || component->IsHyperlink())
            continue;
        TssXLSXDefinedNameInfo name;
        name.scopeSheet = this;
        name.cell = cell;
        name.name = component->Name();
        // Sheets of a group get names local to the sheet, so the same name can be claimed once on
        // each of them; any other name is claimed with a null scope, for the whole workbook.
        name.local = m_group != nullptr;
        name.reportInvalid = true;
        // For a component shared by B2 and D5, B2 claims the name; D5 is then refused, logged and
        // skipped, and the export goes on.
        if (!m_questionnaire.ClaimExportName(name.name, name.local ? this : nullptr)) {
            Workbook()->Log(1, QStringLiteral("Export name \"%s\" already given; not put at %s!%s"), name.name, Name(),
                            CellRefToStr(cell.GetCol(), cell.GetRow(), false, false));
            continue;
        }
        infos.ExtraDefinedNames.push_back(std::move(name));
    }
}
