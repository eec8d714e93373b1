// Rewriting a formula's references (copies, row insertion and removal, sheet
// renames) and reading them (precedents, constants, hash, memory size).

#include "spreadsheet/calc/formula/ssFormula.h"

#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/storage/MemorySize.h"
#include "spreadsheet/model/comparison/TextComparison.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/values/ssValue.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <algorithm>
#include <unordered_set>

namespace {

const char* const kFormulaReferencesModule = "Spreadsheet\\UssFormula";

bool WithinColumns(const TssRect& area, const TssRect& r)
{
    return r.GetLeft() >= area.GetLeft() && r.GetRight() <= area.GetRight();
}

// Whether a row change on `changedSheet` concerns a reference of a formula living on `formulaSheet`.
bool OnChangedSheet(const TSheetDependency& ref, const TssSheet* formulaSheet, const TssSheet* changedSheet)
{
    if (!ref.IsValid() || !changedSheet)
        return false;
    if (ref.SheetName.isEmpty())
        return formulaSheet == changedSheet;
    return SameNameText(ref.SheetName, changedSheet->Name());
}

// Rows moved at or below the area's first row; a row inside removed rows
// has no place left: false, and the caller makes the reference invalid.
bool ShiftRow(int& row, int areaTop, int count, bool isBottom)
{
    if (row < areaTop)
        return true;
    if (count >= 0) {
        row += count;
        return true;
    }
    const int removedEnd = areaTop - count - 1;
    if (row > removedEnd) {
        row += count;
        return true;
    }
    // Inside the removed band: a range keeps what is left of it.
    row = isBottom ? areaTop - 1 : areaTop;
    return false;
}

// Shifts one reference; false when it became invalid.
bool ShiftOne(TSheetDependency& ref, int count, const TssRect& area)
{
    const TssRect& r = ref.Range;
    if (r.IsWholeColumns() || !WithinColumns(area, r))
        return true;
    if (r.GetBottom() < area.GetTop())
        return true;
    int top = r.GetTop();
    int bottom = r.GetBottom();
    const bool topKept = ShiftRow(top, area.GetTop(), count, false);
    const bool bottomKept = ShiftRow(bottom, area.GetTop(), count, true);
    const bool gone = ref.IsSingleCell() ? !topKept : (!topKept && !bottomKept) || top > bottom;
    if (gone || !IsValidColRow(r.GetLeft(), top) || !IsValidColRow(r.GetRight(), bottom)) {
        ref.Clear();
        return false;
    }
    ref.Range = ssRect(r.GetLeft(), top, r.GetRight(), bottom);
    return true;
}

bool ReachesArea(const TSheetDependency& ref, const TssRect& area)
{
    const TssRect& r = ref.Range;
    if (r.IsWholeColumns() || !WithinColumns(area, r))
        return false;
    return r.GetBottom() >= area.GetTop();
}

bool AnyRelative(const TssRefFlags& f) { return !f.Col1 || !f.Row1 || !f.Col2 || !f.Row2; }
bool NoneAbsolute(const TssRefFlags& f) { return !f.Col1 && !f.Row1 && !f.Col2 && !f.Row2; }

} // namespace

bool TssFormula::MovesAsShared(const TssSheet* sheet, int colOffset, int rowOffset) const
{
    // A move that only adds up (absolute references never move) stays far
    // from the int range: past the sheet's size the body is rewritten.
    const int64_t cols = int64_t(m_movedCols) + colOffset;
    const int64_t rows = int64_t(m_movedRows) + rowOffset;
    if (std::abs(cols) > 2 * int64_t(ssMaxCol) || std::abs(rows) > 2 * int64_t(ssMaxRow))
        return false;
    const QString sheetName = sheet ? sheet->Name() : QString();
    for (const TSheetDependency& stored : m_body->SheetRefs) {
        if (!stored.IsValid())
            continue;
        // A reference that leaves the sheet, or one that would move
        // otherwise than the shared body's (another sheet's, which stays),
        // needs a body of the formula's own.
        const TSheetDependency now =
            IsMoved() ? OffsetSheetDependency(stored, nullptr, m_movedCols, m_movedRows) : stored;
        const TSheetDependency moved = OffsetSheetDependency(now, sheet ? &sheetName : nullptr, colOffset, rowOffset);
        if (!moved.IsValid() || !moved.Equals(OffsetSheetDependency(stored, nullptr, int(cols), int(rows))))
            return false;
    }
    return true;
}

bool TssFormula::OffsetReferences(const TssSheet* sheet, int colOffset, int rowOffset)
{
    if (colOffset == 0 && rowOffset == 0)
        return true;
    bool result = true;
    if (MovesAsShared(sheet, colOffset, rowOffset)) {
        m_movedCols += colOffset;
        m_movedRows += rowOffset;
    } else {
        const QString sheetName = sheet ? sheet->Name() : QString();
        for (TSheetDependency& ref : OwnBody().SheetRefs) {
            if (!ref.IsValid())
                continue;
            ref = OffsetSheetDependency(ref, sheet ? &sheetName : nullptr, colOffset, rowOffset);
            result = result && ref.IsValid();
        }
    }
    if (TssFormula* expanded = ExpandedFormula(); expanded && !expanded->OffsetReferences(sheet, colOffset, rowOffset))
        result = false;
    return result;
}

bool TssFormula::ShiftReferences(const TssSheet* formulaSheet, const TssSheet* changedSheet, int rowCount,
                                 const TssRect& area)
{
    bool result = true;
    // Only a formula that reads the rows that move needs a body of its own.
    const auto reaches = [&](int i) {
        const TSheetDependency ref = SheetRef(i);
        return OnChangedSheet(ref, formulaSheet, changedSheet) && ReachesArea(ref, area);
    };
    bool touched = false;
    for (int i = 0; rowCount != 0 && !touched && i < SheetRefCount(); ++i)
        touched = reaches(i);
    if (touched) {
        for (TSheetDependency& ref : OwnBody().SheetRefs) {
            if (OnChangedSheet(ref, formulaSheet, changedSheet) && !ShiftOne(ref, rowCount, area))
                result = false;
        }
    }
    if (TssFormula* expanded = ExpandedFormula();
        expanded && !expanded->ShiftReferences(formulaSheet, changedSheet, rowCount, area))
        result = false;
    return result;
}

bool TssFormula::ReferencesArea(const TssSheet* formulaSheet, const TssSheet* changedSheet,
                                const TssRect& area) const
{
    if (!m_compiled)
        return false;
    for (int i = 0; i < SheetRefCount(); ++i) {
        const TSheetDependency ref = SheetRef(i);
        if (OnChangedSheet(ref, formulaSheet, changedSheet) && ReachesArea(ref, area))
            return true;
    }
    return false;
}

// Moves keep each reference's sheet name, flags and validity: what only
// these tell is read from the shared body.
bool TssFormula::ReferencesSheet(const QString& name) const
{
    const std::vector<TSheetDependency>& refs = m_body->SheetRefs;
    return std::any_of(refs.begin(), refs.end(), [&](const TSheetDependency& ref) {
        return !ref.SheetName.isEmpty() && SameNameText(ref.SheetName, name);
    });
}

void TssFormula::RenameSheet(const QString& oldName, const QString& newName)
{
    if (!m_compiled)
        return;
    if (TssFormula* expanded = ExpandedFormula())
        expanded->RenameSheet(oldName, newName);
    if (!ReferencesSheet(oldName) && !(m_flags & ffNameReference))
        return;
    TssFormulaBody& body = OwnBody();
    for (TSheetDependency& ref : body.SheetRefs) {
        if (!ref.SheetName.isEmpty() && SameNameText(ref.SheetName, oldName))
            ref.SheetName = newName;
    }
    if (!(m_flags & ffNameReference))
        return;
    for (TssCodeWord& word : body.Code) {
        if (CodeOpcode(word) != ocName)
            continue;
        const QString& text = body.Strings[size_t(CodeOperand(word))];
        QString sheetName;
        int bang = -1;
        if (!ExtractSheetName(text, sheetName, bang) || bang < 0 || !SameNameText(sheetName, oldName))
            continue;
        const QString renamed = QuoteSheetName(newName) + u'!' + text.mid(bang + 1);
        // The pool entry may also be a string literal's: the name gets its own entry.
        try {
            word = MakeCodeWord(ocName, AddString(renamed));
        } catch (const EFormulaLimit&) {
            // A full pool keeps the old text; the name then no longer resolves (#NAME?).
        }
    }
}

bool TssFormula::HasRelativeReference() const
{
    if (!m_compiled)
        return false;
    const std::vector<TSheetDependency>& refs = m_body->SheetRefs;
    return std::any_of(refs.begin(), refs.end(),
                       [](const TSheetDependency& ref) { return ref.IsValid() && AnyRelative(ref.Flags); });
}

bool TssFormula::HasFullyRelativeReference() const
{
    if (!m_compiled)
        return false;
    const std::vector<TSheetDependency>& refs = m_body->SheetRefs;
    return std::any_of(refs.begin(), refs.end(),
                       [](const TSheetDependency& ref) { return ref.IsValid() && NoneAbsolute(ref.Flags); });
}

TssValuePtr TssFormula::TryGetConstant() const
{
    const std::vector<TssCodeWord>& code = m_body->Code;
    if (code.size() != 1)
        return nullptr;
    const int operand = CodeOperand(code[0]);
    switch (CodeOpcode(code[0])) {
    case ocString: return TssValue::CreateString(m_body->Strings.at(size_t(operand)));
    case ocNumber: return TssValue::CreateNumber(m_body->Numbers.at(size_t(operand)));
    case ocEmptyString: return TssValue::CreateString(QString());
    case ocChar: return TssValue::CreateString(QString(QChar(char16_t(operand))));
    case ocBoolean: return TssValue::CreateBoolean(operand != 0);
    case ocSmallInt: return TssValue::CreateNumber(double(operand));
    case ocError: return TssValue::CreateError(uint8_t(operand));
    case ocMissingArg: return TssValue::Create();
    default: return nullptr;
    }
}

bool TssFormula::TryGetSingleReference(TSheetDependency& ref) const
{
    if (m_body->Code.size() != 1 || m_body->SheetRefs.size() != 1)
        return false;
    ref = SheetRef(0);
    return true;
}

std::vector<TReference> TssFormula::GetPrecedents(TssSheet* sheet) const
{
    std::vector<TReference> result;
    GetPrecedents(sheet, result);
    return result;
}

void TssFormula::GetPrecedents(TssSheet* sheet, std::vector<TReference>& result) const
{
    if (!sheet)
        sheet = m_originSheet;
    HX_ASSERT(sheet != nullptr, kFormulaReferencesModule, __LINE__);
    result.clear();
    if (!m_compiled)
        return;
    // Every recalculation asks each formula for its precedents (twice): the
    // common formula reads its own list without copying it, and a moved one
    // moves each reference as it reads it.
    bool anyRange = false;
    // A formula over thousands of sheets (a sum over a group's items) keeps
    // its references in a set once the list is long: a look along the list
    // for each made that formula's precedents grow with the square.
    constexpr size_t kListedLimit = 32;
    struct THash {
        size_t operator()(const TReference& ref) const { return ref.Hash(); }
    };
    std::unordered_set<TReference, THash> seen;
    const auto add = [&](const TSheetDependency& dep) {
        if (!dep.IsValid())
            return;
        TssSheet* target = dep.SheetName.isEmpty() ? sheet : m_workbook->FindSheet(dep.SheetName);
        if (!target)
            return;
        TReference ref;
        ref.Init(target, dep.Range);
        if (result.size() < kListedLimit) {
            if (std::find(result.begin(), result.end(), ref) != result.end())
                return;
        } else {
            if (seen.empty())
                seen.insert(result.begin(), result.end());
            if (!seen.insert(ref).second)
                return;
        }
        result.push_back(ref);
        anyRange = anyRange || ref.IsRange();
    };
    for (const TSheetDependency& dep : m_body->SheetRefs) {
        if (IsMoved())
            add(OffsetSheetDependency(dep, nullptr, m_movedCols, m_movedRows));
        else
            add(dep);
    }
    if (m_flags & ffNameReference) {
        for (const TssCodeWord word : m_body->Code) {
            if (CodeOpcode(word) != ocName)
                continue;
            const TssDefinedName* name =
                m_workbook->FindDefinedName(m_body->Strings[size_t(CodeOperand(word))], sheet);
            if (name && name->IsReference())
                add(name->Reference());
        }
    }
    // A cell inside a range the formula also reads adds nothing to what it depends on.
    // Each range, in its order, drops the last such cell; the ranges stay in
    // place (only cells go), so they are walked where they stand, with no
    // list of them to allocate for each of a million formulas.
    if (anyRange) {
        for (size_t r = 0; r < result.size(); ++r) {
            if (!result[r].IsRange())
                continue;
            const TReference range = result[r];
            for (size_t k = result.size(); k-- > 0;) {
                if (result[k].IsCell() && result[k].Sheet == range.Sheet && range.Range().Contains(result[k].TopLeft)) {
                    result.erase(result.begin() + std::ptrdiff_t(k));
                    if (k < r)
                        --r;
                    break;
                }
            }
        }
    }
    if (m_flags & ffVolatile)
        result.push_back(TReference{});
}

uint32_t TssFormula::Hash() const
{
    if (!m_compiled)
        return 0;
    uint32_t hash = 0;
    for (int i = 0; i < SheetRefCount(); ++i) {
        const TSheetDependency ref = SheetRef(i);
        if (ref.IsValid())
            hash += ref.IsSingleCell() ? ref.Range.TopLeft.Hash() : ref.Range.Hash();
    }
    for (const TssCodeWord word : m_body->Code)
        hash += word;
    hash += uint32_t(m_body->Numbers.size()) * 1024u;
    hash += uint32_t(m_body->Strings.size()) * 1048576u;
    return hash;
}

int64_t TssFormulaBody::GetMemorySize() const
{
    int64_t size = 2 * int64_t(Code.size());
    size += 16 * int64_t(SheetRefs.size()) + 8;
    for (const TSheetDependency& ref : SheetRefs)
        size += StringMemorySize(ref.SheetName);
    if (!Numbers.empty())
        size += 8 + 8 * int64_t(Numbers.size());
    if (!Strings.empty()) {
        size += 8;
        for (const QString& text : Strings)
            size += StringMemorySize(text);
    }
    if (JumpLists) {
        size += 4 * int64_t(JumpLists->size());
        for (const TssJumpList& list : *JumpLists)
            size += 4 * int64_t(list.size()) + InstanceMemorySize(sizeof(TssJumpList));
    }
    return size;
}

int64_t TssFormula::GetMemorySize() const
{
    // A shared body counts once over the formulas that share it.
    return InstanceMemorySize(sizeof(TssFormula)) + m_body->GetMemorySize() / std::max<int64_t>(1, m_body.use_count());
}
