/*
 * Builds, copies, clears and frees compiled formulas. Parse feeds text through the tokenizer to
 * Compile, while Emit and the Add functions write code words and the constant pools those words
 * index. Copies within one workbook share a body and carry only a move in columns and rows. Code
 * that adds to a body therefore goes through OwnBody, which first splits it off and applies the
 * move, and SheetRef applies the same move on the fly for reading. A cell's formula ends in
 * DisposeFormula, which takes it out of the dependency index before deleting it.
 */
#include "spreadsheet/calc/formula/ssFormula.h"

#include "common/base/HxFormat.h"
#include "common/containers/ThreadSpares.h"
#include "spreadsheet/calc/tokenizer/TokenList.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <algorithm>

namespace {

const char* const kModule = "Spreadsheet\\UssFormula";

// Gives the index of an equal entry, or appends the item. The search comes before the limit test,
// so a full pool still serves entries it already holds; with the default limit the last index is
// 2047, the largest 11-bit operand.
template <typename T, typename Same>
int PoolIndex(std::vector<T>& pool, const T& item, Same same, const char* what, int limit = ssMaxPoolSize)
{
    for (size_t i = 0; i < pool.size(); ++i) {
        if (same(pool[i], item))
            return int(i);
    }
    if (int(pool.size()) >= limit)
        throw EFormulaLimit(Format("The formula holds more than %d different %s", int64_t(limit), what));
    pool.push_back(item);
    return int(pool.size()) - 1;
}

} // namespace

// Packs the opcode into the top 5 bits and the operand into the low 11: ocNumber (1) with operand
// 3 gives 1 * 2048 + 3 = 2051.
TssCodeWord MakeCodeWord(TssOpcode opcode, int operand)
{
    HX_ASSERT(operand >= 0 && operand <= ssMaxOperand && uint8_t(opcode) <= ocUnion, kModule, __LINE__);
    return TssCodeWord((unsigned(opcode) << ssOpcodeShift) | unsigned(operand));
}

// Owners is left out on purpose: it starts at 0 in the copy, and the TssFormulaBodyPtr that takes
// the copy raises it to 1.
TssFormulaBody::TssFormulaBody(const TssFormulaBody& other)
    : Code(other.Code), Numbers(other.Numbers), Strings(other.Strings), SheetRefs(other.SheetRefs)
{
    if (other.JumpLists)
        JumpLists = std::make_unique<std::vector<TssJumpList>>(*other.JumpLists);
}

TssFormula::TssFormula(TssWorkbook* workbook) : m_workbook(workbook), m_body(new TssFormulaBody)
{
    HX_ASSERT(workbook != nullptr, kModule, __LINE__);
}

TssFormula::TssFormula(TssWorkbook* workbook, TssSheet* originSheet, const TssPoint& originPoint)
    : TssFormula(workbook)
{
    m_originSheet = originSheet;
    if (originSheet)
        m_originPoint = originPoint;
}

// Adopts an existing body without allocating an empty one. The formula counts as compiled at once,
// so the body must already hold a finished program.
TssFormula::TssFormula(TssWorkbook* workbook, TssSheet* originSheet, const TssPoint& originPoint,
                       TssFormulaBodyPtr body, int movedCols, int movedRows, uint8_t flags)
    : m_workbook(workbook), m_originSheet(originSheet), m_body(std::move(body)), m_originPoint(originPoint),
      m_movedCols(movedCols), m_movedRows(movedRows), m_compiled(true), m_flags(flags)
{
    HX_ASSERT(workbook != nullptr && originSheet != nullptr && m_body, kModule, __LINE__);
}

TssFormula::~TssFormula() = default;

TssFormula::TExtras& TssFormula::Extras()
{
    if (!m_extras)
        m_extras = std::make_unique<TExtras>();
    return *m_extras;
}

const QString& TssFormula::LimitError() const
{
    static const QString none;
    return m_extras ? m_extras->LimitError : none;
}

// Clearing the group of a formula without extras allocates nothing.
void TssFormula::SetMultiTabGroup(TssMultiTabGroup* group)
{
    if (group || m_extras)
        Extras().MultiTabGroup = group;
}

TssFormula* TssFormula::Create(TssWorkbook* workbook, const TssCell* cell)
{
    if (!cell)
        return new TssFormula(workbook);
    return new TssFormula(workbook, cell->GetSheet(), cell->GetPoint());
}

void TssFormula::Parse(const QString& text, const TFormatSettings& settings, TssFnctLanguage language)
{
    // Typing and loading parse formula after formula: the token list of the
    // last parse on this thread keeps its capacity for the next.
    const TThreadSpares<TTokenList>::TLoan tokens;
    // Empties the token list even when Tokenize or Compile throws. Declared after the loan, it is
    // destroyed first, so the list is already empty when it goes back to the thread's spares.
    struct TClear {
        TTokenList& tokens;
        ~TClear() { tokens.Clear(); }
    } clear{*tokens};
    tokens->Tokenize(text, settings);
    Compile(&*tokens, language);
}

void TssFormula::ClearCode()
{
    m_movedCols = 0;
    m_movedRows = 0;
    // A shared body still serves other formulas, so it is left alone and replaced; a body held
    // only here is emptied in place.
    if (m_body.use_count() != 1) {
        m_body = TssFormulaBodyPtr(new TssFormulaBody);
        return;
    }
    m_body->Code.clear();
    m_body->Numbers.clear();
    m_body->Strings.clear();
    m_body->SheetRefs.clear();
    m_body->JumpLists.reset();
}

// Call this before any change to the code or pools. The split must come before the move is
// applied, or the other holders would see their references shift.
TssFormulaBody& TssFormula::OwnBody()
{
    if (m_body.use_count() != 1)
        m_body = TssFormulaBodyPtr(new TssFormulaBody(*m_body));
    if (IsMoved()) {
        for (TSheetDependency& ref : m_body->SheetRefs)
            ref = OffsetSheetDependency(ref, nullptr, m_movedCols, m_movedRows);
        // The move now stands in the references themselves; left in place, it would be applied a
        // second time by SheetRef. For a copy moved two rows down, a relative A1 in the body
        // becomes A3 here, with a move of 0.
        m_movedCols = 0;
        m_movedRows = 0;
    }
    return *m_body;
}

TSheetDependency TssFormula::SheetRef(int index) const
{
    const TSheetDependency& ref = m_body->SheetRefs.at(size_t(index));
    return IsMoved() ? OffsetSheetDependency(ref, nullptr, m_movedCols, m_movedRows) : ref;
}

// Drops code, flags, calculation state and extras, but keeps the workbook and the origin, so the
// formula can be compiled again for the same cell.
void TssFormula::Reset()
{
    ClearCode();
    m_flags = 0;
    m_compiled = false;
    m_calcState = ssCalcUpToDate;
    m_reentryCount = 0;
    m_extras.reset();
}

void TssFormula::MoveToCell(const TssCell& cell)
{
    HX_ASSERT(HasOrigin(), kModule, __LINE__);
    m_originSheet = cell.GetSheet();
    m_originPoint = cell.GetPoint();
}

// Each list starts with the position of its call's ocFunction word, which serves as the search
// key.
const TssJumpList* TssFormula::FindJumpList(int functionPos) const
{
    if (!m_body->JumpLists)
        return nullptr;
    for (const TssJumpList& list : *m_body->JumpLists) {
        if (!list.empty() && list.front() == functionPos)
            return &list;
    }
    return nullptr;
}

void TssFormula::SetExpandedFormula(const TssFormula* formula)
{
    if (!formula) {
        if (m_extras)
            m_extras->Expanded.reset();
        return;
    }
    // The copy is made before reset frees the previous expansion.
    Extras().Expanded.reset(formula->CreateCopy(m_workbook, nullptr));
}

// Compares programs and pools entry by entry, so equal constants pooled in a different order make
// formulas unequal. Origin, flags and calculation state play no part.
bool TssFormula::Equals(const TssFormula& other) const
{
    const TssFormulaBody& mine = *m_body;
    const TssFormulaBody& theirs = *other.m_body;
    if (mine.Code != theirs.Code || mine.Numbers.size() != theirs.Numbers.size() || mine.Strings != theirs.Strings ||
        mine.SheetRefs.size() != theirs.SheetRefs.size())
        return false;
    for (size_t i = 0; i < mine.Numbers.size(); ++i) {
        if (!(mine.Numbers[i] == theirs.Numbers[i]))
            return false;
    }
    // Read through SheetRef, because two formulas on one body can have moved by different amounts
    // and so refer to different cells.
    for (int i = 0; i < SheetRefCount(); ++i) {
        if (!SheetRef(i).Equals(other.SheetRef(i)))
            return false;
    }
    return true;
}

// Returns the position of the word that carries the opcode, also when the operand takes a second
// word. The limits are tested before anything is pushed, so a refused call leaves no half-written
// instruction.
int TssFormula::Emit(TssOpcode opcode, int operand)
{
    std::vector<TssCodeWord>& code = OwnBody().Code;
    if (int(code.size()) >= ssMaxCodeWords)
        throw EFormulaLimit(Format("The formula is too long: more than %d code words", ssMaxCodeWords));
    if (opcode == ocCall && operand > ssMaxExtendedOperand)
        throw EFormulaLimit(Format("A function call has more than %d arguments", ssMaxExtendedOperand));
    // Operand 2047 itself marks an extended operand, so it too needs the second word. A cell
    // reference to pool entry 3000 becomes the word (ocCellRef, 2047) followed by 3000.
    if (MayExtendOperand(opcode) && operand >= ssExtendedOperand) {
        HX_ASSERT(operand <= ssMaxExtendedOperand, kModule, __LINE__);
        if (int(code.size()) + 1 >= ssMaxCodeWords)
            throw EFormulaLimit(Format("The formula is too long: more than %d code words", ssMaxCodeWords));
        code.push_back(MakeCodeWord(opcode, ssExtendedOperand));
        code.push_back(TssCodeWord(operand));
        return int(code.size()) - 2;
    }
    code.push_back(MakeCodeWord(opcode, operand));
    return int(code.size()) - 1;
}

int TssFormula::AddNumber(double value)
{
    return PoolIndex(OwnBody().Numbers, value, [](double a, double b) { return a == b; }, "numbers");
}

int TssFormula::AddString(const QString& text)
{
    return PoolIndex(
        OwnBody().Strings, text, [](const QString& a, const QString& b) { return a == b; }, "texts and names");
}

int TssFormula::AddSheetRef(const TSheetDependency& ref)
{
    return PoolIndex(
        OwnBody().SheetRefs, ref, [](const TSheetDependency& a, const TSheetDependency& b) { return a.Equals(b); },
        "references", ssMaxReferencePoolSize);
}

// Meant for a newly made formula, as Clone and CreateCopy use it. Calculation state and the limit
// error are not carried over.
void TssFormula::CopyContentFrom(const TssFormula& source)
{
    m_compiled = source.m_compiled;
    m_flags = source.m_flags;
    // Within one workbook the body is shared until either copy rewrites it;
    // another workbook, which may work on another thread, gets its own.
    if (m_workbook == source.m_workbook) {
        m_body = source.m_body;
        m_movedCols = source.m_movedCols;
        m_movedRows = source.m_movedRows;
    } else {
        m_body = TssFormulaBodyPtr(new TssFormulaBody(*source.m_body));
        // Stores the references as the source reads them, since the new formula's own move stays
        // 0.
        for (int i = 0; source.IsMoved() && i < source.SheetRefCount(); ++i)
            m_body->SheetRefs[size_t(i)] = source.SheetRef(i);
    }
    SetMultiTabGroup(source.MultiTabGroup());
    if (const TssFormula* expanded = source.ExpandedFormula()) {
        // An expansion has none of its own, which keeps the copying below to one further level.
        HX_ASSERT(!expanded->ExpandedFormula(), kModule, __LINE__);
        Extras().Expanded.reset(expanded->CreateCopy(m_workbook, nullptr));
    }
}

TssFormula* TssFormula::Clone() const
{
    auto copy = std::make_unique<TssFormula>(m_workbook, m_originSheet, m_originPoint);
    copy->CopyContentFrom(*this);
    return copy.release();
}

TssFormula* TssFormula::CreateCopy(TssWorkbook* workbook, const TssCell* cell) const
{
    TssWorkbook* target = workbook ? workbook : m_workbook;
    // A copy for a cell starts on this body, which CopyContentFrom keeps or
    // replaces: a pattern's lines make no empty body each only to drop it.
    std::unique_ptr<TssFormula> copy(cell && cell->GetSheet()
                                         ? new TssFormula(target, cell->GetSheet(), cell->GetPoint(), m_body, 0, 0, 0)
                                         : Create(target, cell));
    copy->CopyContentFrom(*this);
    return copy.release();
}

TssFormula* TssFormula::CreateOffsetCopy(const TssSheet* sheet, int colOffset, const TssCell& cell,
                                         int rowOffset) const
{
    // The unique_ptr frees the copy if rewriting its references throws. The result of
    // OffsetReferences is not passed on, so the caller gets a copy even when a reference fell off
    // the sheet.
    std::unique_ptr<TssFormula> copy(CreateCopy(nullptr, &cell));
    copy->OffsetReferences(sheet, colOffset, rowOffset);
    return copy.release();
}

TssFormula* TssFormula::CreateShiftedCopy(const TssSheet* formulaSheet, const TssSheet* changedSheet, int rowCount,
                                          const TssRect& area) const
{
    std::unique_ptr<TssFormula> copy(CreateCopy(nullptr, nullptr));
    copy->ShiftReferences(formulaSheet, changedSheet, rowCount, area);
    return copy.release();
}

QString TssFormula::ToTextForWorkbook() const
{
    return ToText(m_workbook->FormatSettings(), m_workbook->GetFormulaLanguage(), nullptr, nullptr, 0, 0, true);
}

// ---- cell formulas ----

void DisposeFormula(TssFormula* formula)
{
    if (!formula)
        return;
    // Only formulas of cells are indexed. A sheet that has left the workbook
    // took its formulas out of the index before going, and an empty index
    // (a workbook being cleared or freed) has nothing to forget: in both cases
    // the sheet may be half destroyed, so it must not be read again.
    TssWorkbook* workbook = formula->Workbook();
    TssSheet* sheet = formula->OriginSheet();
    IDependencyManager& index = workbook->DependencyManager();
    // The entry must go before the delete, or the index would keep a pointer to a freed formula.
    if (sheet && workbook->IndexOfSheet(sheet) >= 0 && index.GetEntryCount() > 0)
        index.RemoveFormula(formula);
    delete formula;
}

TssFormula* CopyFormulaToCell(const TssFormula& formula, TssSheet* destSheet, int col, int row)
{
    if (!destSheet)
        return formula.CreateCopy(nullptr, nullptr);
    // A temporary cell that only lends its sheet and point as the copy's origin. The destination's
    // workbook decides whether the body is shared or duplicated.
    const TssCell cell(destSheet, col, row);
    return formula.CreateCopy(destSheet->Workbook(), &cell);
}
