#include "spreadsheet/model/dependencies/ssDependencyManager.h"

#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/dependencies/QuadTree.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int32_t kInitialLevel = 12;

std::vector<TReference> FormulaPrecedents(TssFormula* formula) { return formula->GetPrecedents(nullptr); }

TssDependencyManager::TPrecedents g_precedents = FormulaPrecedents;

TReference VolatileMark() { return TReference{}; }

} // namespace

TssDependencyManager::TssDependencyManager(TssWorkbook* workbook)
    : m_workbook(workbook), m_dictionary(workbook, kInitialLevel)
{
}

TssDependencyManager::~TssDependencyManager() = default;

void TssDependencyManager::SetPrecedentsSource(TPrecedents source)
{
    g_precedents = source ? source : FormulaPrecedents;
}

void TssDependencyManager::Clear() { m_dictionary.Clear(); }

void TssDependencyManager::AddFormula(TssFormula* formula)
{
    if (!formula)
        return;
    for (const TReference& key : g_precedents(formula))
        m_dictionary.FindOrAdd(key).Add(formula);
}

void TssDependencyManager::RemoveFormula(TssFormula* formula)
{
    if (!formula)
        return;
    for (const TReference& key : g_precedents(formula)) {
        TDichotomicList* list = m_dictionary.Find(key);
        if (!list)
            continue;
        list->Remove(formula);
        if (list->Count() == 0)
            m_dictionary.Remove(key);
    }
}

void TssDependencyManager::Rebuild()
{
    Clear();
    for (int i = 0; i < m_workbook->GetSheetCount(); ++i) {
        TssFormulaStorage& store = m_workbook->GetSheet(i)->Cells().Formulas();
        std::vector<TssFormula*> formulas;
        store.BeginIterate();
        TssPoint p;
        TssFormula* f = nullptr;
        while (store.HasNext(p, f))
            formulas.push_back(f);
        store.EndIterate();
        for (TssFormula* formula : formulas)
            AddFormula(formula);
    }
}

void TssDependencyManager::GetAffectedKeys(const std::vector<TReference>& refs, std::vector<TReference>& keys) const
{
    keys.clear();
    keys.push_back(VolatileMark());
    if (refs.empty())
        return;
    int minCol = INT_MAX;
    int maxCol = -1;
    int minRow = INT_MAX;
    int maxRow = -1;
    for (const TReference& ref : refs) {
        if (m_dictionary.Find(ref))
            keys.push_back(ref);
        minCol = std::min(minCol, ref.TopLeft.GetCol());
        maxCol = std::max(maxCol, ref.TopLeft.GetCol());
        minRow = std::min(minRow, ref.TopLeft.GetRow());
        maxRow = std::max(maxRow, ref.TopLeft.GetRow());
    }
    const std::vector<TReference>& ranges = m_dictionary.RangeKeys();
    if (ranges.empty())
        return;
    TQuadTree tree(minCol, minRow, maxCol - minCol + 1, maxRow - minRow + 1);
    for (const TReference& ref : refs)
        tree.InsertReference(ref);
    std::vector<TReference> found;
    for (const TReference& key : ranges) {
        const TssRect r = key.Range();
        tree.Query(r.GetLeft(), r.GetTop(), r.ColCount(), r.RowCount(), key.Sheet, found);
        if (!found.empty())
            keys.push_back(key);
    }
}

void TssDependencyManager::GetDependents(const std::vector<TReference>& refs, std::vector<TssFormula*>& dependents,
                                         bool clearOutput)
{
    if (clearOutput)
        dependents.clear();
    std::vector<TReference> keys;
    GetAffectedKeys(refs, keys);
    for (const TReference& key : keys)
        if (const TDichotomicList* list = m_dictionary.Find(key))
            dependents.insert(dependents.end(), list->Items().begin(), list->Items().end());
}

void TssDependencyManager::GetCellDependents(TssSheet* sheet, const TssPoint& p, std::vector<TssFormula*>& dependents,
                                             bool clearOutput)
{
    TReference ref;
    ref.InitCell(sheet, p);
    GetDependents({ref}, dependents, clearOutput);
}

void TssDependencyManager::GetCellDependents(const TssCell& cell, std::vector<TssFormula*>& dependents,
                                             bool clearOutput)
{
    GetCellDependents(cell.GetSheet(), cell.GetPoint(), dependents, clearOutput);
}

bool TssDependencyManager::HasSeveralDependents(const TReference& ref)
{
    const TDichotomicList* list = m_dictionary.Find(ref);
    return list && list->Count() > 1;
}

int32_t TssDependencyManager::GetMemorySize(int64_t& listBytes) const
{
    const int64_t own = (int64_t(sizeof(*this)) + 4 + 7) / 8 * 8;
    const int64_t total = own + m_dictionary.GetMemorySize(listBytes);
    return int32_t(std::min<int64_t>(total, INT32_MAX));
}
