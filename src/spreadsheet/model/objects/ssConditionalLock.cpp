/*
 * Holds a cell condition as a kind, an operator and up to two operands, and answers whether a cell
 * meets it. SetupFromText parses the operands; Evaluate checks IsValid, then either takes the
 * first formula's result as a truth or leaves the cell's value to CompareCellValue. Copies adapted
 * to a row shift, an offset or a sheet rename are made by Assign into a fresh object, followed by
 * ForEachFormula, so the source stays as it was. The lock table stores one lock per distinct
 * condition, which relies on GetHashCode and Equals agreeing.
 */
#include "spreadsheet/model/objects/ssConditionalLock.h"

#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"
#include "spreadsheet/calc/evaluator/ssFormulaEvaluator.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/objects/ssUsedItems.h"
#include "spreadsheet/model/storage/MemorySize.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

namespace {

const QString kModule = QStringLiteral("Spreadsheet/UssConditionalFormula");

const TLanguageStrings FormulaWord{u"Formule :", u"Formula:"};
const TLanguageStrings CellValueWords{u"La valeur de la cellule est", u"Cell Value"};
const TLanguageStrings AndWord{u"et", u"and"};
// Indexed by operator code minus 1, so the entries must keep the order of TssConditionOperator:
// coEqual is 3 and takes entry 2, "equal to".
const TLanguageStrings OperatorWords[] = {
    {u"comprise entre", u"between"},
    {u"non comprise entre", u"not between"},
    {u"égale à", u"equal to"},
    {u"différente de", u"not equal to"},
    {u"supérieure à", u"greater than"},
    {u"inférieure à", u"less than"},
    {u"supérieure ou égale à", u"greater than or equal to"},
    {u"inférieure ou égale à", u"less than or equal to"},
};

// The formula is copied for `workbook`, which need not be the one the source was built for. An
// unset operand gives an unset copy.
TssConditionOperand CopyOperand(const TssConditionOperand& source, TssWorkbook* workbook)
{
    TssConditionOperand copy;
    if (source.Formula)
        copy.Formula.reset(source.Formula->CreateCopy(workbook, nullptr));
    else if (source.Value)
        copy.Value = TssValue::Clone(source.Value.get());
    return copy;
}

// Both operands must be of the same sort before their contents are compared, so a formula never
// equals a constant, even with the same result. Two unset operands are equal, which lets Equals
// pass the second operands here unconditionally.
bool OperandsEqual(const TssConditionOperand& a, const TssConditionOperand& b)
{
    if (bool(a.Formula) != bool(b.Formula) || bool(a.Value) != bool(b.Value))
        return false;
    if (a.Formula)
        return a.Formula->Equals(*b.Formula);
    if (a.Value)
        return TssValue::Equals(*a.Value, b.Value.get());
    return true;
}

} // namespace

bool ExpressionIsTrue(const TssValue& value)
{
    if (value.IsBoolean())
        return value.GetBoolean() != 0;
    // Decided before the comparison with 0, so a text such as "1" is false whatever Compare would
    // say.
    if (value.IsString())
        return false;
    TssValue zero;
    zero.SetNumber(0);
    return value.IsComparableWith(zero) && TssValue::Compare(value, zero, false) != 0;
}

// Defaulted here because the header only forward declares TssFormula, and a unique_ptr needs the
// complete type to delete it.
TssConditionOperand::TssConditionOperand() = default;
TssConditionOperand::~TssConditionOperand() = default;
TssConditionOperand::TssConditionOperand(TssConditionOperand&&) noexcept = default;
TssConditionOperand& TssConditionOperand::operator=(TssConditionOperand&&) noexcept = default;

void TssConditionOperand::Clear()
{
    Formula.reset();
    Value.reset();
}

TssConditionalFormula::TssConditionalFormula(TssWorkbook* workbook) : m_workbook(workbook)
{
    HX_ASSERT(workbook != nullptr, kModule, __LINE__);
}

TssConditionalFormula::~TssConditionalFormula() = default;

// Virtual so that the copying methods below, which start from it, give a lock when called on a
// lock.
std::unique_ptr<TssConditionalFormula> TssConditionalFormula::CreateEmpty(TssWorkbook* workbook) const
{
    return std::make_unique<TssConditionalFormula>(workbook);
}

// Empties the operands only; kind and operator keep their values.
void TssConditionalFormula::Clear()
{
    m_first.Clear();
    m_second.Clear();
}

// Takes over the operands without checking that they suit the kind and operator; IsValid tells
// that afterwards.
void TssConditionalFormula::SetOperands(uint8_t kind, uint8_t op, TssConditionOperand first,
                                        TssConditionOperand second)
{
    m_kind = kind;
    m_operator = op;
    m_first = std::move(first);
    m_second = std::move(second);
}

bool TssConditionalFormula::ParseOperand(const QString& text, const TFormatSettings& settings,
                                         TssFnctLanguage language, TssConditionOperand& operand,
                                         QString& error) const
{
    QString input = text;
    // Depends on m_kind, so the kind has to be stored before any operand is parsed.
    const uint8_t options = m_kind == ckCellValue ? ssParseSignedConstant : 0;
    TssCellInput parsed = m_workbook->ParseInput(input, language, options, AllowsSheetReferences(), error, &settings);
    // The operand takes ownership of the parsed formula. A null pointer also drops any formula it
    // held before.
    operand.Formula.reset(parsed.Formula);
    operand.Value = std::move(parsed.Value);
    return operand.IsSet();
}

// An empty first text leaves both operands unset and returns false with `error` empty. The second
// text is read only for the two range operators, and only once the first has parsed, so a message
// about the first is not overwritten.
bool TssConditionalFormula::SetupFromText(const TFormatSettings& settings, TssFnctLanguage language, QString& error,
                                          const QString& firstText, const QString& secondText, uint8_t op,
                                          uint8_t kind)
{
    Clear();
    // Set before parsing: ParseOperand reads the kind, and IsRangeOperator reads both to decide
    // whether a second operand is wanted.
    m_kind = kind;
    m_operator = op;
    error.clear();
    if (!firstText.isEmpty() && ParseOperand(firstText, settings, language, m_first, error) && IsRangeOperator())
        ParseOperand(secondText, settings, language, m_second, error);
    return IsValid();
}

bool TssConditionalFormula::SetupFromWorkbookText(QString& error, const QString& firstText,
                                                  const QString& secondText, uint8_t op, uint8_t kind)
{
    return SetupFromText(m_workbook->FormatSettings(), m_workbook->GetFormulaLanguage(), error, firstText,
                         secondText, op, kind);
}

// Operands are replaced by copies made for this object's own workbook, so no formula is shared and
// either condition can be changed without touching the other.
void TssConditionalFormula::Assign(const TssConditionalFormula& source)
{
    m_kind = source.m_kind;
    m_operator = source.m_operator;
    m_first = CopyOperand(source.m_first, m_workbook);
    m_second = CopyOperand(source.m_second, m_workbook);
}

bool TssConditionalFormula::IsValid() const
{
    // An expression needs a formula; a lone constant is not enough, and a second operand makes it
    // invalid.
    if (m_kind == ckExpression)
        return m_first.Formula && !m_second.IsSet();
    // A leftover second operand does not invalidate a plain comparison, though Equals still takes
    // it into account.
    return m_first.IsSet() && (!IsRangeOperator() || m_second.IsSet());
}

// The second formula counts only while the operator uses it.
bool TssConditionalFormula::HasValidFormula() const
{
    if (m_first.Formula && m_first.Formula->IsCompiled())
        return true;
    return IsRangeOperator() && m_second.Formula && m_second.Formula->IsCompiled();
}

// The operator matters for cell-value conditions only. An invalid condition equals nothing, not
// even itself.
bool TssConditionalFormula::Equals(const TssConditionalFormula& other) const
{
    if (m_kind != other.m_kind || (m_kind == ckCellValue && m_operator != other.m_operator))
        return false;
    if (!IsValid() || !other.IsValid() || m_second.IsSet() != other.m_second.IsSet())
        return false;
    return OperandsEqual(m_first, other.m_first) && OperandsEqual(m_second, other.m_second);
}

// Equal conditions must give the same number, so the operator is left out for expressions, where
// Equals ignores it. Constants are not hashed either: "equal to 5" and "equal to 6" both give 2 +
// 3 * 4 + 8 = 22, and Equals tells them apart.
uint32_t TssConditionalFormula::GetHashCode() const
{
    uint32_t hash = m_kind + 1u;
    if (m_kind == ckCellValue)
        hash += m_operator * 4u + 8u;
    if (m_first.Formula && m_first.Formula->IsCompiled())
        hash += m_first.Formula->Hash();
    if (IsRangeOperator() && m_second.Formula && m_second.Formula->IsCompiled())
        hash += m_second.Formula->Hash();
    return hash;
}

// The visitor gets modifiable formulas although the method is const, since a const unique_ptr
// still points to a non-const object. The body lives in this source file, so callers have to be
// here too.
template <typename F>
void TssConditionalFormula::ForEachFormula(F&& visit) const
{
    if (m_first.Formula)
        visit(*m_first.Formula);
    if (IsRangeOperator() && m_second.Formula)
        visit(*m_second.Formula);
}

TssValuePtr TssConditionalFormula::OperandValue(const TssConditionOperand& operand, const TssCell& cell,
                                                int colOffset, int rowOffset) const
{
    // The evaluator takes the row offset before the column offset, the reverse of the order used
    // by this class.
    if (operand.Formula)
        return TssFormulaEvaluator::Evaluate(*operand.Formula, &cell, false, rowOffset, colOffset);
    // Constants ignore the offsets and are cloned, so the caller owns the result either way; an
    // unset operand becomes a newly created value.
    return operand.Value ? TssValue::Clone(operand.Value.get()) : TssValue::Create();
}

// Values that cannot be compared make the condition false whatever the operator, "not equal to"
// and "not between" included.
bool TssConditionalFormula::CompareCellValue(const TssCell& cell, int colOffset, int rowOffset) const
{
    TssValuePtr a = OperandValue(m_first, cell, colOffset, rowOffset);
    const TssValue* stored = cell.GetValue();
    // A cell that stores no value takes part as a newly created value instead of being skipped.
    TssValuePtr c = stored ? TssValue::Clone(stored) : TssValue::Create();
    const uint8_t texts = cell.GetWorkbook()->TextComparisonMode();
    if (IsRangeOperator()) {
        TssValuePtr b = OperandValue(m_second, cell, colOffset, rowOffset);
        if (!c->IsComparableWith(*a) || !c->IsComparableWith(*b))
            return false;
        // The bounds may be given in either order: with 10 and 5 the first is larger, so low is 5,
        // high is 10 and a cell holding 7 lies inside. Bounds that cannot be compared with each
        // other keep the order given.
        const bool reversed = a->IsComparableWith(*b) && TssValue::Compare(*a, *b, false, texts) > 0;
        const TssValue& low = reversed ? *b : *a;
        const TssValue& high = reversed ? *a : *b;
        // Both ends belong to the range, so with 5 and 10 a cell holding 10 is inside.
        const bool inside =
            TssValue::Compare(low, *c, false, texts) <= 0 && TssValue::Compare(*c, high, false, texts) <= 0;
        return m_operator == coBetween ? inside : !inside;
    }
    if (!c->IsComparableWith(*a))
        return false;
    // The cell's value is on the left: 7 against an operand of 5 gives a positive result, which
    // meets coGreater.
    const int r = TssValue::Compare(*c, *a, false, texts);
    switch (m_operator) {
    case coEqual: return r == 0;
    case coNotEqual: return r != 0;
    case coGreater: return r > 0;
    case coLess: return r < 0;
    case coGreaterOrEqual: return r >= 0;
    case coLessOrEqual: return r <= 0;
    default: return false;
    }
}

// An invalid condition is never met, and neither is an expression whose evaluation yields no
// value.
bool TssConditionalFormula::Evaluate(const TssCell& cell, int colOffset, int rowOffset) const
{
    if (!IsValid())
        return false;
    HX_ASSERT(cell.GetSheet() != nullptr, kModule, __LINE__);
    if (m_kind == ckExpression) {
        TssValuePtr result = OperandValue(m_first, cell, colOffset, rowOffset);
        return result && ExpressionIsTrue(*result);
    }
    return CompareCellValue(cell, colOffset, rowOffset);
}

bool TssConditionalFormula::ReferencesArea(const TssSheet* sheet, const TssSheet* changedSheet,
                                           const TssRect& area) const
{
    if (!HasValidFormula())
        return false;
    bool found = false;
    // Once one formula has matched, the other is no longer asked.
    ForEachFormula([&](TssFormula& f) { found = found || f.ReferencesArea(sheet, changedSheet, area); });
    return found;
}

// Changes the formulas in place. A lock held in the table is hashed by its formulas, so use
// CreateShiftedCopy for it and intern the result.
void TssConditionalFormula::ShiftReferences(const TssSheet* sheet, const TssSheet* changedSheet, int rowCount,
                                            const TssRect& area)
{
    ForEachFormula([&](TssFormula& f) {
        f.ShiftReferences(sheet, changedSheet, rowCount, area);
    });
}

std::unique_ptr<TssConditionalFormula> TssConditionalFormula::CreateShiftedCopy(const TssSheet* sheet,
                                                                                const TssSheet* changedSheet,
                                                                                int rowCount,
                                                                                const TssRect& area) const
{
    auto copy = CreateEmpty(m_workbook);
    copy->Assign(*this);
    copy->ShiftReferences(sheet, changedSheet, rowCount, area);
    return copy;
}

// Moves the references of the copy for good, unlike the offsets given to Evaluate, which apply to
// that one evaluation.
std::unique_ptr<TssConditionalFormula> TssConditionalFormula::CreateOffsetCopy(const TssSheet* sheet, int colOffset,
                                                                               int rowOffset) const
{
    auto copy = CreateEmpty(m_workbook);
    copy->Assign(*this);
    copy->ForEachFormula(
        [&](TssFormula& f) { f.OffsetReferences(sheet, colOffset, rowOffset); });
    return copy;
}

QString TssConditionalFormula::GetOperandText(bool second, const TFormatSettings& settings,
                                              TssFnctLanguage language) const
{
    const TssConditionOperand& operand = second ? m_second : m_first;
    QString text;
    if (operand.Formula)
        text = operand.Formula->ToText(settings, language, nullptr, nullptr, 0, 0, true);
    else if (operand.Value)
        TssValueManager::ValueToTextWithSettings(*operand.Value, settings, language, text);
    return text;
}

// Gives for instance "Cell Value between 1 and 5", in the workbook's formula language for the
// operands.
QString TssConditionalFormula::GetDescription() const
{
    const TFormatSettings& settings = m_workbook->FormatSettings();
    const TssFnctLanguage language = m_workbook->GetFormulaLanguage();
    const QString first = GetOperandText(false, settings, language);
    if (m_kind == ckExpression)
        return Format("%s %s", LangText(FormulaWord), first);
    // An operator code outside 1 to 8 gives an empty word instead of reading past the table.
    const QString op = m_operator >= 1 && m_operator <= 8 ? LangText(OperatorWords[m_operator - 1]) : QString();
    if (IsRangeOperator())
        return Format("%s %s %s %s %s", LangText(CellValueWords), op, first, LangText(AndWord),
                      GetOperandText(true, settings, language));
    return Format("%s %s %s", LangText(CellValueWords), op, first);
}

// Both operands are counted when set, even if the operator does not use the second.
int64_t TssConditionalFormula::GetMemorySize() const
{
    int64_t size = InstanceMemorySize(sizeof(*this));
    for (const TssConditionOperand* operand : {&m_first, &m_second}) {
        if (operand->Formula)
            size += operand->Formula->GetMemorySize();
        else if (operand->Value)
            size += TssValue::ObjectMemorySize();
    }
    return size;
}

// Locks -----------------------------------------------------------------------

TssConditionalLock::TssConditionalLock(TssWorkbook* workbook) : TssConditionalFormula(workbook)
{
    // Starts as an expression without a formula, so IsValid is false and Intern refuses the lock
    // until it has been set up.
    SetOperands(ckExpression, coBetween, {}, {});
}

std::unique_ptr<TssConditionalFormula> TssConditionalLock::CreateEmpty(TssWorkbook* workbook) const
{
    return std::make_unique<TssConditionalLock>(workbook);
}

std::unique_ptr<TssConditionalLock> TssConditionalLock::CreateRenamedCopy(const QString& oldName,
                                                                          const QString& newName) const
{
    // Built directly as a lock because CreateEmpty returns the base type.
    auto copy = std::make_unique<TssConditionalLock>(Workbook());
    copy->Assign(*this);
    copy->ForEachFormula([&](TssFormula& f) { f.RenameSheet(oldName, newName); });
    return copy;
}

// The set finds equal locks through GetHashCode and Equals, so a stored lock must not change its
// condition while it is in there.
TssConditionalLockTable::TssConditionalLockTable(TssWorkbook* workbook)
    : m_workbook(workbook),
      m_set([](const TssConditionalLock& lock) { return lock.GetHashCode(); },
            [](const TssConditionalLock& a, const TssConditionalLock& b) { return a.Equals(b); })
{
    HX_ASSERT(workbook != nullptr, kModule, __LINE__);
}

std::unique_ptr<TssConditionalLock> TssConditionalLockTable::CreateLock() const
{
    return std::make_unique<TssConditionalLock>(m_workbook);
}

TssConditionalLock* TssConditionalLockTable::Intern(const TssConditionalLock& lock)
{
    // A cell-value lock may compare with constants alone ("locked once it
    // holds 0"); only a formula operand that did not compile spoils a lock.
    const auto compiled = [](const TssConditionOperand& operand) {
        return !operand.Formula || operand.Formula->IsCompiled();
    };
    // IsValid comes first and guarantees the operands that are needed, so an operand without a
    // formula is a constant at this point.
    if (!lock.IsValid() || !compiled(lock.First()) || (lock.IsRangeOperator() && !compiled(lock.Second())))
        return nullptr;
    // The stored copy is made for the table's own workbook, so its formulas do not depend on the
    // lifetime of `lock`.
    return m_set.Intern(lock, [this, &lock] {
        auto copy = CreateLock();
        copy->Assign(lock);
        return copy;
    });
}

std::vector<TssConditionalLock*> TssConditionalLockTable::GetUsedLocks() const
{
    return CollectUsedItems<TssConditionalLock>(*m_workbook, &TssCellStorage::ConditionalLocks);
}

// What stays is decided by the locks the workbook's cell storage holds at this moment, so store an
// interned lock in its cell before purging.
void TssConditionalLockTable::PurgeUnused()
{
    m_set.RemoveUnused(GetUsedLocks(), QStringLiteral("Internal error: Lock not in table"));
}
