#pragma once
// The per-attribute stores of a sheet's cells. Stores of shared items
// (styles, number formats, locks, comments, validation rules, data sources,
// hyperlinks) only point at them; stores of formulas, cell information,
// conditions and conditional-format rule lists own their items.

#include "spreadsheet/model/storage/ssCustomCellInfo.h"
#include "spreadsheet/model/storage/ssItemStorage.h"

#include <vector>

class TssSheet;
class TssFormula;
class TNumberFormat;
class TssConditionalLock;
class TssComment;
class TssValidationConstraint;
class TssDataSource;
class TssHyperlink;
class TssConditioningList;
class TssMFCRule;
struct TssCellStyleRec;

// The conditional-format rules covering one cell, by ascending priority; the
// rules belong to their formats, the list to the rule store.
using TssMFCRuleList = std::vector<TssMFCRule*>;

class TssFormulaStorage : public TssItemStorage<TssFormula> {
public:
    explicit TssFormulaStorage(int growthLevel);
    QString ClassName() const override { return QStringLiteral("TssFormulaStorage"); }
    // A cell of a column without formulas (what most reads of plain values
    // meet) is answered from the count of its column, without a look-up in
    // the map, whose buckets grow with the formulas.
    TssFormula* GetFormula(int col, int row) const { return MayHaveEntriesInColumn(col) ? GetItem(col, row) : nullptr; }
    TssFormula* GetItemAt(const TssPoint& p) const
    {
        return MayHaveEntriesInColumn(p.GetCol()) ? TssItemStorage::GetItemAt(p) : nullptr;
    }
    void SetFormula(int col, int row, TssFormula* formula) { SetItem(col, row, formula); }
    // Each formula copied for the destination sheet's workbook, anchored on the same cell.
    void Assign(TssFormulaStorage& source, TssSheet* destSheet);
};

class TssStylePtrStorage : public TssItemStorage<TssCellStyleRec> {
public:
    explicit TssStylePtrStorage(int growthLevel) : TssItemStorage(growthLevel, nullptr) {}
    QString ClassName() const override { return QStringLiteral("TssStylePtrStorage"); }
    TssCellStyleRec* GetStyleRec(int col, int row) const { return GetItem(col, row); }
    void SetStyleRec(int col, int row, TssCellStyleRec* rec) { SetItem(col, row, rec); }
    // Pointers copied; each copied record's reference count raised by one.
    void Assign(TssStylePtrStorage& source);
};

class TssNumberFormatStorage : public TssItemStorage<TNumberFormat> {
public:
    explicit TssNumberFormatStorage(int growthLevel) : TssItemStorage(growthLevel, nullptr) {}
    QString ClassName() const override { return QStringLiteral("TssNumberFormatStorage"); }
    TNumberFormat* GetNumberFormat(int col, int row) const { return GetItem(col, row); }
    void SetNumberFormat(int col, int row, TNumberFormat* format) { SetItem(col, row, format); }
    void Assign(TssNumberFormatStorage& source);
};

class TssConditionalLockStorage : public TssItemStorage<TssConditionalLock> {
public:
    explicit TssConditionalLockStorage(int growthLevel) : TssItemStorage(growthLevel, nullptr) {}
    QString ClassName() const override { return QStringLiteral("TssConditionalLockStorage"); }
    TssConditionalLock* GetConditionalLock(int col, int row) const { return GetItem(col, row); }
    void SetConditionalLock(int col, int row, TssConditionalLock* lock) { SetItem(col, row, lock); }
    void Assign(TssConditionalLockStorage& source);
};

class TssCommentStorage : public TssItemStorage<TssComment> {
public:
    explicit TssCommentStorage(int growthLevel) : TssItemStorage(growthLevel, nullptr) {}
    QString ClassName() const override { return QStringLiteral("TssCommentStorage"); }
    TssComment* GetComment(int col, int row) const { return GetItem(col, row); }
    void SetComment(int col, int row, TssComment* comment) { SetItem(col, row, comment); }
    void Assign(TssCommentStorage& source);
};

class TssValidationConstraintStorage : public TssItemStorage<TssValidationConstraint> {
public:
    explicit TssValidationConstraintStorage(int growthLevel) : TssItemStorage(growthLevel, nullptr) {}
    QString ClassName() const override { return QStringLiteral("TssValidationConstraintStorage"); }
    TssValidationConstraint* GetValidationConstraint(int col, int row) const { return GetItem(col, row); }
    void SetValidationConstraint(int col, int row, TssValidationConstraint* rule) { SetItem(col, row, rule); }
};

class TssDataSourceStorage : public TssItemStorage<TssDataSource> {
public:
    explicit TssDataSourceStorage(int growthLevel) : TssItemStorage(growthLevel, nullptr) {}
    QString ClassName() const override { return QStringLiteral("TssDataSourceStorage"); }
    TssDataSource* GetDataSource(int col, int row) const { return GetItem(col, row); }
    void SetDataSource(int col, int row, TssDataSource* source) { SetItem(col, row, source); }
};

class TssHyperlinkStorage : public TssItemStorage<TssHyperlink> {
public:
    explicit TssHyperlinkStorage(int growthLevel) : TssItemStorage(growthLevel, nullptr) {}
    QString ClassName() const override { return QStringLiteral("TssHyperlinkStorage"); }
    TssHyperlink* GetHyperlink(int col, int row) const { return GetItem(col, row); }
    void SetHyperlink(int col, int row, TssHyperlink* link) { SetItem(col, row, link); }
};

class TssCustomCellInfoStorage : public TssItemStorage<TssCustomCellInfo> {
public:
    explicit TssCustomCellInfoStorage(int growthLevel)
        : TssItemStorage(growthLevel, &DeleteStoredItem<TssCustomCellInfo>)
    {
    }
    QString ClassName() const override { return QStringLiteral("TssCustomCellInfoStorage"); }
    TssCustomCellInfo* GetCellInfo(int col, int row) const { return GetItem(col, row); }
    void SetCellInfo(int col, int row, TssCustomCellInfo* info) { SetItem(col, row, info); }
    // Each info cloned with its attached data.
    void Assign(TssCustomCellInfoStorage& source);
};

class TssConditioningStorage : public TssItemStorage<TssConditioningList> {
public:
    explicit TssConditioningStorage(int growthLevel);
    QString ClassName() const override { return QStringLiteral("TssConditioningStorage"); }
    TssConditioningList* GetConditionings(int col, int row) const { return GetItem(col, row); }
    void SetConditionings(int col, int row, TssConditioningList* list) { SetItem(col, row, list); }
    // A new list per cell, each condition copied for the same cell of the destination sheet.
    void Assign(TssConditioningStorage& source, TssSheet* destSheet);
};

class TssMFCRulesStorage : public TssItemStorage<TssMFCRuleList> {
public:
    explicit TssMFCRulesStorage(int growthLevel) : TssItemStorage(growthLevel, &DeleteStoredItem<TssMFCRuleList>) {}
    QString ClassName() const override { return QStringLiteral("TssMFCRulesStorage"); }
    TssMFCRuleList* GetMFCRules(int col, int row) const { return GetItem(col, row); }
    void SetMFCRules(int col, int row, TssMFCRuleList* rules) { SetItem(col, row, rules); }
};
