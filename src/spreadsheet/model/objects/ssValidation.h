#pragma once
// Validation rules of a questionnaire sheet: each rule is a condition, a
// message and the cells to blame when the condition fails. A constraint (the
// rules of one validated cell, or of a block sharing them) is anchored like
// every formula-bearing object; the sheet's table owns the constraints and
// indexes them by blamed cell.

#include "spreadsheet/model/objects/ssBasedObject.h"

#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

struct TssTargetPoint {
    TssPoint Point;
    bool ColAbsolute = false;
    bool RowAbsolute = false;
};

class TssTargetPointList {
public:
    // Pieces separated by ";" (trimmed); pieces that are no cell reference
    // are skipped; a piece naming a sheet stops with false and `error`.
    bool Parse(const QString& text, QString& error);
    // The target moved by the offsets (relative coordinates only); an empty
    // point when it leaves the sheet.
    TssPoint MoveTarget(int index, int colOffset, int rowOffset) const;
    QString ToText(int colOffset, int rowOffset) const;
    bool Contains(const TssPoint& p, int colOffset, int rowOffset) const;
    int Count() const { return int(m_items.size()); }
    const TssTargetPoint& At(int index) const { return m_items.at(size_t(index)); }
    void Add(const TssTargetPoint& target) { m_items.push_back(target); }
    void Clear() { m_items.clear(); }
    size_t Capacity() const { return m_items.capacity(); }
    std::vector<TssTargetPoint>& Items() { return m_items; }
    const std::vector<TssTargetPoint>& Items() const { return m_items; }

private:
    std::vector<TssTargetPoint> m_items;
};

class TssValidationConstraint;

class TssValidationConstraintItem {
public:
    explicit TssValidationConstraintItem(TssValidationConstraint* owner);
    ~TssValidationConstraintItem();
    TssValidationConstraintItem(const TssValidationConstraintItem&) = delete;
    TssValidationConstraintItem& operator=(const TssValidationConstraintItem&) = delete;

    void Clear();
    // Takes the condition and the message (a TssFormula or a TssValue); a
    // targets text that does not parse leaves no targets.
    void Setup(const QString& targets, TssFormula* condition, TssFormula* messageFormula, TssValuePtr messageValue);
    bool SetFromText(const QString& conditionText, const QString& messageText, QString& error,
                     const TssTargetPointList& targets);
    bool IsValid() const { return m_condition && (m_messageFormula || m_messageValue); }

    // 0 holds, 1 fails, 2 the rule is invalid.
    int Check(const TssCell& cell, int colOffset, int rowOffset) const;
    QString GetMessage(const TssCell& cell, int colOffset, int rowOffset) const;
    QString ConditionToText(const TssCell& cell, const TFormatSettings& settings, TssFnctLanguage language) const;
    QString MessageToText(const TssCell& cell, const TFormatSettings& settings, TssFnctLanguage language) const;
    QString TargetsToText(const TssCell& cell) const;
    int64_t GetMemorySize() const;

    TssFormula* Condition() const { return m_condition.get(); }
    const TssTargetPointList& Targets() const { return m_targets; }
    bool MessageIsValue() const { return m_messageValue != nullptr; }
    bool ReferencesArea(TssSheet* sheet, TssSheet* changedSheet, const TssRect& area) const;
    bool ShiftReferences(TssSheet* sheet, TssSheet* changedSheet, int rowCount, const TssRect& area);
    // The rule as written from an anchor `rowOffset` rows lower.
    void MoveRelativeRows(int rowOffset);

private:
    bool OnChangedSheet(TssSheet* changedSheet) const;

    TssValidationConstraint* m_owner;
    std::unique_ptr<TssFormula> m_condition;
    std::unique_ptr<TssFormula> m_messageFormula;
    TssValuePtr m_messageValue;
    TssTargetPointList m_targets;
};

class TssValidationConstraint : public TssBasedObject {
public:
    explicit TssValidationConstraint(const TssCell& anchor);
    ~TssValidationConstraint() override;

    QString ClassName() const override { return QStringLiteral("TssValidationConstraint"); }
    bool ReferencesArea(TssSheet* sheet, TssSheet* changedSheet, const TssRect& area) const override;
    bool ShiftReferences(TssSheet* sheet, TssSheet* changedSheet, int rowCount, const TssRect& area) override;
    int64_t GetMemorySize() const override;
    void RenameSheet(const QString&, const QString&) override {}

    TssValidationConstraintItem* AddEmptyItem();
    bool AddItem(const QString& conditionText, const QString& messageText, QString& error,
                 const TssTargetPointList& targets);
    // The other's rules rewritten as seen from this anchor.
    void CopyFrom(const TssValidationConstraint& other);
    // 0, 1 or 2 as the first rule that does not hold answers (and its index);
    // 0 and -1 when every rule holds; 2 without rules.
    int Check(const TssCell& cell, int& ruleIndex) const;
    int Count() const { return int(m_items.size()); }
    TssValidationConstraintItem& Item(int index) const { return *m_items.at(size_t(index)); }

private:
    void MoveRelativeRows(int rowOffset) override;

    std::vector<std::unique_ptr<TssValidationConstraintItem>> m_items;
};

struct TssValidationConstraintExtensionInfo {
    TssPoint Point;
    TssValidationConstraint* Constraint = nullptr;
};

class TssValidationConstraintTable {
public:
    explicit TssValidationConstraintTable(TssSheet* sheet);
    ~TssValidationConstraintTable();
    TssValidationConstraintTable(const TssValidationConstraintTable&) = delete;
    TssValidationConstraintTable& operator=(const TssValidationConstraintTable&) = delete;

    void Add(std::unique_ptr<TssValidationConstraint> constraint);
    int GetCount() const { return int(m_constraints.size()); }
    TssValidationConstraint* GetItem(int index) const;
    void Clear();
    // Stale after any change of the constraints or of the sheet's validation store.
    void RebuildTargetIndex();
    // 3 when no rule blames the point; otherwise 1 when the first failing
    // validated cell's rule blames it, 0 when that rule does not or all hold.
    int GetTargetState(const TssPoint& p) const;
    // As GetTargetState, with the failing rule's message and its moved targets on 1.
    int GetTargetError(const TssPoint& p, QString& message, std::vector<TssPoint>* points) const;
    // The validated cells listed under a target, in index order.
    const std::vector<TssValidationConstraintExtensionInfo>* IndexEntries(const TssPoint& p) const;

private:
    TssSheet* m_sheet;
    std::vector<std::unique_ptr<TssValidationConstraint>> m_constraints;
    std::unordered_map<TssPoint, std::vector<TssValidationConstraintExtensionInfo>> m_index;
};
