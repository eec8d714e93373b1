#pragma once
// The values of one referenced rectangle, read on first access, and the
// value manager's cache of them for ranges that several formulas read.

#include "common/containers/BulkMemory.h"
#include "spreadsheet/calc/values/EvaluationCache.h"
#include "spreadsheet/model/references/Reference.h"
#include "spreadsheet/model/values/ssValue.h"

#include <cstdint>
#include <memory>
#include <vector>

struct TReferenceHasher {
    size_t operator()(const TReference& ref) const { return ref.Hash(); }
};

class TssValueArray {
public:
    explicit TssValueArray(const TReference& ref);

    const TReference& Reference() const { return m_ref; }
    const TssRect& Rect() const { return m_rect; }
    int Count() const { return m_count; }
    // Column-major: index = column offset x row count + row offset. Never
    // null; valid as long as the array.
    const TssValue* GetValue(int index);
    // The leading rows and columns of the rectangle that may hold a value:
    // the cells past them lie below or right of every formula and value of
    // the sheet, are empty and take no slot (a range to the sheet's last row
    // costs the cells it holds).
    int DataRows() const { return m_dataRows; }
    int DataCols() const { return m_dataCols; }
    bool Cached = false;
    // What a reader built over these values to search them faster (the
    // lookup functions' sorted keys); it lives and dies with the array.
    std::shared_ptr<void> SearchIndex;

private:
    TReference m_ref;
    TssRect m_rect;
    int m_count = 0;
    int m_dataRows = 0;
    int m_dataCols = 0;
    // Copies, not the cells' own values: a formula's value object is replaced
    // each time the formula is evaluated, and a formula inside the range it
    // reads is evaluated again while it is read, so a kept pointer to it
    // would outlive its value.
    HxBulkMemory::TBulkVector<TssValue> m_values;
    std::vector<bool> m_read;
};

// The values of a range lent to one reader: the value manager's cached
// array, or, for a range no other formula reads, one of the reader's own that
// goes with the lease.
class TssValueArrayLease {
public:
    explicit TssValueArrayLease(TssValueArray* cached) : m_array(cached) {}
    explicit TssValueArrayLease(std::unique_ptr<TssValueArray> own) : m_own(std::move(own)), m_array(m_own.get()) {}

    TssValueArray* get() const { return m_array; }
    TssValueArray* operator->() const { return m_array; }
    TssValueArray& operator*() const { return *m_array; }

private:
    std::unique_ptr<TssValueArray> m_own;
    TssValueArray* m_array;
};

class TCacheValueArrayDictionary : public TEvaluationCache<TReference, TssValueArray, TReferenceHasher> {};
