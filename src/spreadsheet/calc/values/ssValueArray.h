#pragma once
// The values of one referenced rectangle, read on first access, and the
// value manager's cache of them for ranges that several formulas read.

#include "spreadsheet/model/Reference.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class TssValue;

struct TReferenceHasher {
    size_t operator()(const TReference& ref) const { return ref.Hash(); }
};

class TssValueArray {
public:
    explicit TssValueArray(const TReference& ref);

    const TReference& Reference() const { return m_ref; }
    const TssRect& Rect() const { return m_rect; }
    int Count() const { return int(m_values.size()); }
    // Column-major: index = column offset x row count + row offset. Never null.
    const TssValue* GetValue(int index);
    bool Cached = false;

private:
    TReference m_ref;
    TssRect m_rect;
    std::vector<const TssValue*> m_values;
};

class TCacheValueArrayDictionary {
public:
    TssValueArray* Find(const TReference& ref) const;
    // Takes ownership.
    void Add(TssValueArray* array);
    int Count() const { return int(m_items.size()); }
    void Clear() { m_items.clear(); }

private:
    std::unordered_map<TReference, std::unique_ptr<TssValueArray>, TReferenceHasher> m_items;
};
