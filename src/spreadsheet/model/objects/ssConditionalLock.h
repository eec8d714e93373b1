#pragma once
// A condition evaluated for a cell: the cell's value compared with one or two
// operands, or a formula taken as true or false. Conditional formats own one
// per classic rule; a conditional lock is the same condition deciding whether
// a cell may be edited. Equal locks are shared through the workbook's table.

#include "common/base/FormatSettings.h"
#include "spreadsheet/calc/localised_words/ssFnctNames.h"
#include "spreadsheet/model/geometry/ssRect.h"
#include "spreadsheet/model/objects/ssInternTable.h"
#include "spreadsheet/model/values/ssValue.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TssCell;
class TssFormula;
class TssSheet;
class TssWorkbook;

// A condition's result as a truth: booleans as themselves, texts false,
// anything else comparable with 0 true when it differs from it.
bool ExpressionIsTrue(const TssValue& value);

enum TssConditionKind : uint8_t { ckCellValue = 1, ckExpression = 2 };
enum TssConditionOperator : uint8_t {
    coBetween = 1,
    coNotBetween = 2,
    coEqual = 3,
    coNotEqual = 4,
    coGreater = 5,
    coLess = 6,
    coGreaterOrEqual = 7,
    coLessOrEqual = 8,
};

// One operand: a compiled formula, a constant, or nothing.
struct TssConditionOperand {
    std::unique_ptr<TssFormula> Formula;
    TssValuePtr Value;
    TssConditionOperand();
    ~TssConditionOperand();
    TssConditionOperand(TssConditionOperand&&) noexcept;
    TssConditionOperand& operator=(TssConditionOperand&&) noexcept;
    bool IsSet() const { return Formula || Value; }
    void Clear();
};

class TssConditionalFormula {
public:
    explicit TssConditionalFormula(TssWorkbook* workbook);
    virtual ~TssConditionalFormula();
    TssConditionalFormula(const TssConditionalFormula&) = delete;
    TssConditionalFormula& operator=(const TssConditionalFormula&) = delete;

    virtual QString ClassName() const { return QStringLiteral("TssConditionalFormula"); }
    virtual bool AllowsSheetReferences() const { return false; }
    // A new empty condition of the same class for `workbook`.
    virtual std::unique_ptr<TssConditionalFormula> CreateEmpty(TssWorkbook* workbook) const;

    TssWorkbook* Workbook() const { return m_workbook; }
    uint8_t Kind() const { return m_kind; }
    uint8_t Operator() const { return m_operator; }
    bool IsRangeOperator() const { return m_kind == ckCellValue && (m_operator == coBetween || m_operator == coNotBetween); }
    const TssConditionOperand& First() const { return m_first; }
    const TssConditionOperand& Second() const { return m_second; }

    void Clear();
    void SetOperands(uint8_t kind, uint8_t op, TssConditionOperand first, TssConditionOperand second);
    bool SetupFromText(const TFormatSettings& settings, TssFnctLanguage language, QString& error,
                       const QString& firstText, const QString& secondText, uint8_t op, uint8_t kind);
    bool SetupFromWorkbookText(QString& error, const QString& firstText, const QString& secondText, uint8_t op,
                               uint8_t kind);
    void Assign(const TssConditionalFormula& source);

    bool IsValid() const;
    bool HasValidFormula() const;
    bool Equals(const TssConditionalFormula& other) const;
    uint32_t GetHashCode() const;

    bool Evaluate(const TssCell& cell, int colOffset, int rowOffset) const;
    bool ReferencesArea(const TssSheet* sheet, const TssSheet* changedSheet, const TssRect& area) const;
    void ShiftReferences(const TssSheet* sheet, const TssSheet* changedSheet, int rowCount, const TssRect& area);
    std::unique_ptr<TssConditionalFormula> CreateShiftedCopy(const TssSheet* sheet, const TssSheet* changedSheet,
                                                             int rowCount, const TssRect& area) const;
    std::unique_ptr<TssConditionalFormula> CreateOffsetCopy(const TssSheet* sheet, int colOffset,
                                                            int rowOffset) const;
    // Empty for none, a constant's text, "=" and a formula's text.
    QString GetOperandText(bool second, const TFormatSettings& settings, TssFnctLanguage language) const;
    QString GetDescription() const;
    int64_t GetMemorySize() const;

protected:
    // Every formula operand (the second only with a range operator).
    template <typename F>
    void ForEachFormula(F&& visit) const;

private:
    bool ParseOperand(const QString& text, const TFormatSettings& settings, TssFnctLanguage language,
                      TssConditionOperand& operand, QString& error) const;
    TssValuePtr OperandValue(const TssConditionOperand& operand, const TssCell& cell, int colOffset,
                             int rowOffset) const;
    bool CompareCellValue(const TssCell& cell, int colOffset, int rowOffset) const;

    TssWorkbook* m_workbook;
    TssConditionOperand m_first;
    TssConditionOperand m_second;
    uint8_t m_kind = ckCellValue;
    uint8_t m_operator = coBetween;
};

class TssConditionalLock : public TssConditionalFormula {
public:
    explicit TssConditionalLock(TssWorkbook* workbook);
    QString ClassName() const override { return QStringLiteral("TssConditionalLock"); }
    bool AllowsSheetReferences() const override { return true; }
    std::unique_ptr<TssConditionalFormula> CreateEmpty(TssWorkbook* workbook) const override;
    // A copy whose formulas name `newName` where they named `oldName`.
    std::unique_ptr<TssConditionalLock> CreateRenamedCopy(const QString& oldName, const QString& newName) const;
};

class TssConditionalLockTable {
public:
    explicit TssConditionalLockTable(TssWorkbook* workbook);
    std::unique_ptr<TssConditionalLock> CreateLock() const;
    // The stored lock equal to `lock`, a copy stored when none; none for an
    // invalid lock. The caller keeps `lock`.
    TssConditionalLock* Intern(const TssConditionalLock& lock);
    void Clear() { m_set.Clear(); }
    int Count() const { return m_set.Count(); }
    std::vector<TssConditionalLock*> GetAllLocks() const { return m_set.GetAll(); }
    std::vector<TssConditionalLock*> GetUsedLocks() const;
    void PurgeUnused();

private:
    TssWorkbook* m_workbook;
    TssInternTable<TssConditionalLock> m_set;
};
