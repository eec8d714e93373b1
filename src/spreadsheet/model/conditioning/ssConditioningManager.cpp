/*
 * Decides which columns, rows and sheets are hidden by conditionings. The manager reads the
 * conditioning stores of the sheets into a table keyed by hidden header item, and a dependency
 * index files the formulas from that table under the references they read. An update first brings
 * both in line with the stores, then evaluates either the whole table or the conditionings reached
 * from the changed cells, and sets the header flags. Sheet conditionings bypass the table and are
 * evaluated straight from the stores. Table and index hold plain pointers into those stores, so
 * they must be made again once a conditioning changes.
 */
#include "spreadsheet/model/conditioning/ssConditioningManager.h"

#include "common/base/HxException.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/dependencies/QuadTree.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <algorithm>
#include <climits>

namespace {

const QString kConditioningManagerModule = QStringLiteral("Spreadsheet/UssConditioningManager");

constexpr int32_t kIndexLevel = 12;
constexpr int32_t kKeyLevel = 7;
// Log levels of the workbook host.
constexpr int kLogWarning = 1;

class THeaderKeyComparer final : public IEqualityComparer<TssHeaderConditioningKey> {
public:
    bool Equals(const TssHeaderConditioningKey& a, const TssHeaderConditioningKey& b) const override
    {
        return a == b;
    }
    uint32_t GetHashCode(const TssHeaderConditioningKey& key) const override { return key.Hash(); }
};

// A separate vector, so callers loop over a fixed list of sheets rather than over the workbook's
// live numbering.
std::vector<TssSheet*> SheetsOf(TssWorkbook* workbook)
{
    std::vector<TssSheet*> sheets;
    for (int i = 0; i < workbook->GetSheetCount(); ++i)
        sheets.push_back(workbook->GetSheet(i));
    return sheets;
}

} // namespace

// One shared instance, created on first use, gives every key table and key set the same equality
// and hash.
IEqualityComparerPtr<TssHeaderConditioningKey> HeaderConditioningKeyComparer()
{
    static const IEqualityComparerPtr<TssHeaderConditioningKey> comparer = std::make_shared<THeaderKeyComparer>();
    return comparer;
}

// TssHeaderCondDependencyManager ---------------------------------------------

TssHeaderCondDependencyManager::TssHeaderCondDependencyManager(TssConditioningManager* manager)
    : m_manager(manager), m_dictionary(manager->Workbook(), kIndexLevel)
{
}

TssHeaderCondDependencyManager::~TssHeaderCondDependencyManager() = default;

void TssHeaderCondDependencyManager::Clear()
{
    m_dictionary.Clear();
    m_owners.clear();
}

// Reads the manager's key table, which must therefore be filled before this is called.
void TssHeaderCondDependencyManager::Rebuild()
{
    Clear();
    m_manager->ForEachKey([this](const TssHeaderConditioningKey&, const TssHeaderConditioningRefs& list) {
        for (TssHeaderConditioning* c : list)
            Add(c);
    });
}

// The formula is filed once per precedent, so a formula reading A1 and B1 stands in two lists. The
// conditioning must outlive its entry, as only its address is kept.
void TssHeaderCondDependencyManager::Add(TssHeaderConditioning* conditioning)
{
    HX_ASSERT(conditioning && conditioning->IsValid(), kConditioningManagerModule, __LINE__);
    TssFormula* formula = conditioning->Formula();
    m_owners[formula] = conditioning;
    for (const TReference& key : formula->GetPrecedents(conditioning->Sheet()))
        m_dictionary.FindOrAdd(key).Add(formula);
}

// Cell keys are found by direct lookup. For range keys the search is reversed: the changed
// references go into a quad tree and each range key held is tested against it.
void TssHeaderCondDependencyManager::GetDependents(const std::vector<TReference>& refs,
                                                   TssHeaderConditioningRefs& output) const
{
    // The empty reference is the key of the volatile mark, so volatile formulas are looked up even
    // when nothing in refs matches.
    std::vector<TReference> keys{TReference{}};
    int minCol = INT_MAX, maxCol = -1, minRow = INT_MAX, maxRow = -1;
    for (const TReference& ref : refs) {
        if (ref.IsCell() && m_dictionary.Find(ref))
            keys.push_back(ref);
        minCol = std::min(minCol, ref.TopLeft.GetCol());
        maxCol = std::max(maxCol, ref.TopLeft.GetCol());
        minRow = std::min(minRow, ref.TopLeft.GetRow());
        maxRow = std::max(maxRow, ref.TopLeft.GetRow());
    }
    if (!refs.empty() && !m_dictionary.RangeKeys().empty()) {
        // The tree covers just the box around the top-left cells: with changes in columns 2 and 5,
        // minCol is 2 and the width is 5 - 2 + 1 = 4.
        TQuadTree tree(minCol, minRow, maxCol - minCol + 1, maxRow - minRow + 1);
        for (const TReference& ref : refs)
            tree.InsertReference(ref);
        std::vector<TReference> inside;
        for (const TReference& key : m_dictionary.RangeKeys()) {
            const TssRect r = key.Range();
            tree.Query(r.GetLeft(), r.GetTop(), r.ColCount(), r.RowCount(), key.Sheet, inside);
            if (!inside.empty())
                keys.push_back(key);
        }
    }
    for (const TReference& key : keys) {
        const TDichotomicList* list = m_dictionary.Find(key);
        if (!list)
            continue;
        // A formula filed under several matching keys is met once per key, so its conditioning can
        // be appended repeatedly.
        for (TssFormula* formula : list->Items()) {
            const auto owner = m_owners.find(formula);
            if (owner != m_owners.end())
                output.push_back(owner->second);
        }
    }
}

// TssConditioningManager -----------------------------------------------------

TssConditioningManager::TssConditioningManager(TssWorkbook* workbook)
    : m_workbook(workbook), m_index(this), m_keys(kKeyLevel, HeaderConditioningKeyComparer())
{
}

TssConditioningManager::~TssConditioningManager() = default;

bool TssConditioningManager::IsActive() const { return m_workbook->ConditioningsActive; }

void TssConditioningManager::Clear()
{
    m_index.Clear();
    m_keys.Clear();
    m_builtGeneration = 0;
}

// Copies the entries so that the table's iteration is closed before a caller acts on them. The
// lists themselves are shared, not copied: a change made through an entry shows in the table.
std::vector<std::pair<TssHeaderConditioningKey, TssConditioningManager::TKeyList>>
TssConditioningManager::KeyEntries()
{
    std::vector<std::pair<TssHeaderConditioningKey, TKeyList>> entries;
    entries.reserve(size_t(m_keys.Count()));
    m_keys.BeginIterate();
    TssHeaderConditioningKey key;
    TKeyList list;
    while (m_keys.Next(key, list))
        entries.emplace_back(key, list);
    m_keys.EndIterate();
    return entries;
}

// The returned pointer stays good only while the table holds the list; Clear and Rebuild drop it.
TssHeaderConditioningRefs* TssConditioningManager::FindKey(const TssHeaderConditioningKey& key) const
{
    TKeyList list;
    return m_keys.TryGetValue(key, list) ? list.get() : nullptr;
}

void TssConditioningManager::Rebuild()
{
    // Every recalculation of a workbook without active conditionings passes
    // here: an empty table is left as it is.
    if (!IsActive() && m_keys.Count() == 0 && m_index.KeyCount() == 0) {
        // Recording the generation and the inactive state here keeps EnsureCurrent from asking for
        // another rebuild until one of them changes.
        m_builtGeneration = ConditioningsGeneration();
        m_builtActive = false;
        return;
    }
    m_index.Clear();
    m_keys.Clear();
    // Taken before the stores are read, so a change made during the scan leaves the numbers
    // different and leads to another rebuild.
    m_builtGeneration = ConditioningsGeneration();
    m_builtActive = IsActive();
    if (m_builtActive) {
        for (TssSheet* sheet : SheetsOf(m_workbook)) {
            ForEachConditioning(*sheet, [&](const TssPoint& p, TssConditioning* c) {
                auto* header = dynamic_cast<TssHeaderConditioning*>(c);
                if (!header)
                    return;
                // A document may hold a target or formula that cannot work: it
                // hides nothing, and the rest of the workbook still does.
                if (!header->IsValid()) {
                    m_workbook->Log(kLogWarning,
                                    QStringLiteral("Invalid row or column conditioning at %1!%2 (target %3) ignored")
                                        .arg(sheet->Name(), PointToRefStr(p, false, false),
                                             header->GetTargetText()));
                    return;
                }
                const TssHeaderConditioningKey key = header->Key();
                TKeyList list;
                // Conditionings with the same target share one list. Since the table and this
                // variable point to the same vector, the push below needs no second store.
                if (!m_keys.TryGetValue(key, list)) {
                    list = std::make_shared<TssHeaderConditioningRefs>();
                    m_keys.Add(key, list);
                }
                list->push_back(header);
            });
        }
    }
    // Must come after the table is filled, because the index is built from it. With inactive
    // conditionings the table is empty here, and so is the index.
    m_index.Rebuild();
}

// Comparing generations alone would miss the workbook's conditionings being switched on or off,
// hence the second test.
void TssConditioningManager::EnsureCurrent()
{
    if (m_builtGeneration != ConditioningsGeneration() || m_builtActive != IsActive())
        Rebuild();
}

// An empty list counts like a null one: an empty formulas vector with a null changed runs the full
// update.
void TssConditioningManager::Update(const std::vector<TssFormula*>* formulas, const std::vector<TReference>* changed)
{
    if (!IsActive())
        return;
    EnsureCurrent();
    const bool incremental = (formulas && !formulas->empty()) || (changed && !changed->empty());
    if (incremental)
        IncrementalUpdate(formulas, changed);
    else
        FullUpdate();
}

// Key indexes are 1-based and header positions 0-based, so column 3 is flagged at position 2. The
// flag is written only when it differs.
void TssConditioningManager::SetHeaderFlag(const TssHeaderConditioningKey& key, bool hidden)
{
    TssSheetHeader& header = key.Row ? key.Sheet->RowHeader() : key.Sheet->ColHeader();
    if (hidden != header.IsHiddenByCondition(key.Index - 1))
        header.SetConditionHidden(key.Index - 1, hidden);
}

void TssConditioningManager::FullUpdate()
{
    m_index.Rebuild();
    std::unordered_set<TssSheet*> cleared;
    for (const auto& [key, list] : KeyEntries()) {
        // Flags are cleared at the first key of each sheet only. Clearing at every key would wipe
        // results already set: with keys for column 2 and row 5, handling row 5 would show column
        // 2 again.
        if (cleared.insert(key.Sheet).second) {
            key.Sheet->ColHeader().ClearConditionHidden();
            key.Sheet->RowHeader().ClearConditionHidden();
        }
        bool hidden = false;
        for (TssHeaderConditioning* c : *list) {
            HX_ASSERT(c->IsValid(), kConditioningManagerModule, __LINE__);
            // Reset first, so that an Evaluate that throws leaves the conditioning marked as not
            // evaluated instead of with an old result.
            c->State = ssCondNotEvaluated;
            if (c->Evaluate()) {
                c->State = ssCondTrue;
                hidden = true;
                break;
            }
            c->State = ssCondFalse;
        }
        SetHeaderFlag(key, hidden);
    }
}

void TssConditioningManager::IncrementalUpdate(const std::vector<TssFormula*>* formulas,
                                               const std::vector<TReference>* changed)
{
    // The destructor runs AfterUpdate on every way out, including an exception from an evaluation
    // below.
    struct TAfter {
        TssConditioningManager& manager;
        ~TAfter() { manager.AfterUpdate(); }
    } after{*this};
    std::vector<TReference> refs;
    if (formulas)
        for (const TssFormula* f : *formulas) {
            // Without an origin there is no cell whose value could have changed, so nothing can be
            // looked up for it.
            if (!f->HasOrigin())
                continue;
            TReference ref;
            ref.InitCell(f->OriginSheet(), f->OriginPoint());
            refs.push_back(ref);
        }
    if (changed)
        for (const TReference& cell : *changed) {
            // Reduced to the top-left cell, since the index looks up only single cells directly.
            TReference ref;
            ref.InitCell(cell.Sheet, cell.TopLeft);
            refs.push_back(ref);
        }
    TssHeaderConditioningRefs dependents;
    m_index.GetDependents(refs, dependents);
    TssHeaderConditioningKeySet keys(kKeyLevel, HeaderConditioningKeyComparer());
    std::vector<TssHeaderConditioningKey> order;
    // All dependents are evaluated before any flag is decided, so the second loop sees their new
    // states. The set removes repeated keys, while the vector keeps them in order of first
    // appearance.
    for (TssHeaderConditioning* c : dependents) {
        const TssHeaderConditioningKey key = c->Key();
        if (!keys.Contains(key)) {
            keys.AddOrGet(key);
            order.push_back(key);
        }
        c->State = c->Evaluate() ? ssCondTrue : ssCondFalse;
    }
    // The whole list is consulted, not just the dependents: if one of two conditionings on a
    // column turns false while the other is still true, the column stays hidden.
    for (const TssHeaderConditioningKey& key : order) {
        TssHeaderConditioningRefs* list = FindKey(key);
        if (!list)
            throw Exception(QStringLiteral("Internal error: cannot find cond for key"));
        bool hidden = false;
        for (TssHeaderConditioning* c : *list) {
            if (c->State == ssCondNotEvaluated)
                c->State = c->Evaluate() ? ssCondTrue : ssCondFalse;
            if (c->State == ssCondTrue) {
                hidden = true;
                break;
            }
        }
        SetHeaderFlag(key, hidden);
    }
}

void TssConditioningManager::AfterUpdate()
{
    try {
        for (TssSheet* sheet : SheetsOf(m_workbook))
            for (const ISheetChartPtr& chart : sheet->Charts())
                chart->Invalidate();
        m_workbook->ShowActiveSheet();
    } catch (...) {
        // Runs while a failure may be leaving: it must not raise a second one.
    }
}

// One valid conditioning that is true is enough. Validity is tested before evaluating, as
// GetSheetConditionings does not filter.
bool TssConditioningManager::IsSheetConditioned(TssSheet* sheet) const
{
    HX_ASSERT(sheet != nullptr, kConditioningManagerModule, __LINE__);
    std::vector<TssSheetConditioning*> list;
    GetSheetConditionings(sheet, list);
    for (TssSheetConditioning* c : list)
        if (c->IsValid() && c->Evaluate())
            return true;
    return false;
}

void TssConditioningManager::GetSheetConditionings(TssSheet* sheet, std::vector<TssSheetConditioning*>& list) const
{
    list.clear();
    ForEachConditioning(*sheet, [&](const TssPoint&, TssConditioning* c) {
        if (auto* s = dynamic_cast<TssSheetConditioning*>(c))
            list.push_back(s);
    });
}

void TssConditioningManager::UpdateSheetVisibility()
{
    if (!IsActive())
        return;
    for (TssSheet* sheet : SheetsOf(m_workbook)) {
        const uint8_t visibility = sheet->GetVisibility();
        // Only the condition bit is set or removed; the other visibility bits are kept, so a sheet
        // hidden for another reason stays so.
        const uint8_t wanted = IsSheetConditioned(sheet) ? uint8_t(visibility | ssHiddenByCondition)
                                                         : uint8_t(visibility & ~ssHiddenByCondition);
        m_workbook->SetSheetVisibility(sheet, wanted);
    }
    m_workbook->ShowActiveSheet();
}

// Reads the stores rather than the key table, so it works whether or not conditionings are active.
// Nothing is evaluated: a sheet is listed for merely holding a sheet conditioning, while header
// conditionings must be valid for their key to be used.
void TssConditioningManager::CollectConditionedTargets(std::unordered_set<TssSheet*>& sheets,
                                                       TssHeaderConditioningKeySet& columns,
                                                       TssHeaderConditioningKeySet& rows) const
{
    sheets.clear();
    columns.Clear();
    rows.Clear();
    for (TssSheet* sheet : SheetsOf(m_workbook)) {
        ForEachConditioning(*sheet, [&](const TssPoint&, TssConditioning* c) {
            if (dynamic_cast<TssSheetConditioning*>(c)) {
                sheets.insert(sheet);
            } else if (auto* h = dynamic_cast<TssHeaderConditioning*>(c); h && h->IsValid()) {
                const TssHeaderConditioningKey key = h->Key();
                (key.Row ? rows : columns).AddOrGet(key);
            }
        });
    }
}
