#include "spreadsheet/calc/formula/ssFormulaShare.h"

#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/sheet/ssSheet.h"

#include <QHash>

#include <cstring>

namespace {

// Bodies kept at once: one slot per key, the last body read wins. A sheet
// repeats far fewer relative formulas than this; more distinct ones only
// miss, and the table stays 100 KB however many formulas are read.
constexpr size_t kSlotCount = 4096;

uint64_t Mix(uint64_t hash, uint64_t value)
{
    hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
    return hash;
}

// Which coordinates of a reference move with its formula (as
// OffsetSheetDependency moves them).
bool MovesCols(const TSheetDependency& ref) { return ref.IsCellReference() || !ref.Range.IsWholeRows(); }
bool MovesRows(const TSheetDependency& ref) { return ref.IsCellReference() || !ref.Range.IsWholeColumns(); }

// A key that two formulas that are the same relative formula share, wherever
// each stands: relative coordinates count from the formula's cell.
uint64_t RelativeKey(const TssFormulaBody& body, const TssPoint& origin)
{
    uint64_t hash = Mix(body.Code.size(), body.SheetRefs.size());
    for (const TssCodeWord word : body.Code)
        hash = Mix(hash, word);
    for (const double number : body.Numbers) {
        uint64_t bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        hash = Mix(hash, bits);
    }
    for (const QString& text : body.Strings)
        hash = Mix(hash, qHash(text));
    const int col = origin.GetCol();
    const int row = origin.GetRow();
    for (const TSheetDependency& ref : body.SheetRefs) {
        if (!ref.IsValid()) {
            hash = Mix(hash, 1);
            continue;
        }
        const TssRefFlags& f = ref.Flags;
        const bool cols = MovesCols(ref);
        const bool rows = MovesRows(ref);
        hash = Mix(hash, f.ToWord());
        hash = Mix(hash, qHash(ref.SheetName));
        hash = Mix(hash, uint64_t(int64_t(ref.Range.GetLeft() - (cols && !f.Col1 ? col : 0))));
        hash = Mix(hash, uint64_t(int64_t(ref.Range.GetTop() - (rows && !f.Row1 ? row : 0))));
        hash = Mix(hash, uint64_t(int64_t(ref.Range.GetRight() - (cols && !f.Col2 ? col : 0))));
        hash = Mix(hash, uint64_t(int64_t(ref.Range.GetBottom() - (rows && !f.Row2 ? row : 0))));
    }
    // Every bit of the words down to the few that pick the slot.
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 33;
    hash *= 0xC4CEB9FE1A85EC53ull;
    return hash ^ (hash >> 33);
}

bool SameJumps(const TssFormulaBody& a, const TssFormulaBody& b)
{
    if (!a.JumpLists || !b.JumpLists)
        return !a.JumpLists == !b.JumpLists;
    return *a.JumpLists == *b.JumpLists;
}

// Whether `kept`, read from a formula moved by (cols, rows), is exactly
// `compiled`: the same words, pools and references, sheet names spelt alike.
bool SameMoved(const TssFormulaBody& kept, int cols, int rows, const TssFormulaBody& compiled)
{
    if (kept.Code != compiled.Code || kept.Strings != compiled.Strings ||
        kept.Numbers.size() != compiled.Numbers.size() || kept.SheetRefs.size() != compiled.SheetRefs.size() ||
        !SameJumps(kept, compiled))
        return false;
    if (!kept.Numbers.empty() &&
        std::memcmp(kept.Numbers.data(), compiled.Numbers.data(), kept.Numbers.size() * sizeof(double)) != 0)
        return false;
    for (size_t i = 0; i < kept.SheetRefs.size(); ++i) {
        const TSheetDependency moved = OffsetSheetDependency(kept.SheetRefs[i], nullptr, cols, rows);
        const TSheetDependency& ref = compiled.SheetRefs[i];
        if (moved.IsValid() != ref.IsValid() || moved.SheetName != ref.SheetName || !(moved.Flags == ref.Flags) ||
            moved.Range.TopLeft.Value != ref.Range.TopLeft.Value ||
            moved.Range.BottomRight.Value != ref.Range.BottomRight.Value)
            return false;
    }
    return true;
}

} // namespace

TssFormulaShare::TssFormulaShare() = default;

TssFormulaShare::~TssFormulaShare() = default;

void TssFormulaShare::Clear()
{
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_scratch.reset();
}

std::unique_ptr<TssFormula> TssFormulaShare::Parse(const QString& text, TssSheet& sheet, const TssPoint& point,
                                                   const TFormatSettings& settings, TssFnctLanguage language)
{
    TssWorkbook* workbook = sheet.Workbook();
    // The origin sheet decides how defined names read (the formula's flags).
    if (!m_scratch || m_scratch->Workbook() != workbook)
        m_scratch = std::make_unique<TssFormula>(workbook, &sheet, point);
    m_scratch->MoveToCell(TssCell(&sheet, point.GetCol(), point.GetRow()));
    m_scratch->Parse(text, settings, language);
    if (!m_scratch->IsCompiled())
        return nullptr;
    const TssFormulaBody& compiled = *m_scratch->m_body;
    if (m_slots.empty())
        m_slots.resize(kSlotCount);
    const uint64_t key = RelativeKey(compiled, point);
    TSlot& slot = m_slots[size_t(key % kSlotCount)];
    const int cols = point.GetCol() - slot.Origin.GetCol();
    const int rows = point.GetRow() - slot.Origin.GetRow();
    const uint8_t flags = m_scratch->Flags();
    if (slot.Body && slot.Key == key && SameMoved(*slot.Body, cols, rows, compiled))
        return std::unique_ptr<TssFormula>(new TssFormula(workbook, &sheet, point, slot.Body, cols, rows, flags));
    slot.Body = TssFormulaBodyPtr(new TssFormulaBody(compiled));
    slot.Origin = point;
    slot.Key = key;
    std::unique_ptr<TssFormula> formula(new TssFormula(workbook, &sheet, point, slot.Body, 0, 0, flags));
    return formula;
}
