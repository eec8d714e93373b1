#pragma once
// The filter of a pattern: for chosen cells of the pattern's block, the
// display texts that keep an item visible. An item stays visible only when
// each of those cells, in that item, shows one of the accepted texts (case
// aside). Also the sort record kept so a sort of a pattern can be recorded.

#include "spreadsheet/model/geometry/ssPoint.h"
#include "spreadsheet/model/geometry/ssRect.h"
#include "spreadsheet/model/selection/ssUndoRedoData.h"
#include "spreadsheet/model/values/ssValue.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class TNumberFormat;
class TQstReader;
class TSAXElement;
class TssSheet;
class TssWorkbook;
class TQstPatternFilter;

// What the filter and the undo stack ask of a pattern; the pattern builder
// answers it. The block is the first occurrence (1-based), the items follow
// it one block height apart.
class IQstFilteredPattern {
public:
    virtual ~IQstFilteredPattern() = default;
    virtual TssSheet* FilterSheet() const = 0;
    virtual TssRect FilterBlock() const = 0;
    virtual int GetItemCount() const = 0;
    // The pattern's "filter" switch.
    virtual bool AllowsFilter() const = 0;
    virtual QString FilterName() const = 0;
    // Null outside answer mode.
    virtual TQstPatternFilter* Filter() const = 0;
    // The cells of the 1-based item.
    virtual std::unique_ptr<TssUndoRedoData> CreateItemSnapshot(int item) const = 0;
};

// A fixed-size bit array that counts its set bits.
class TBooleanArray {
public:
    // A negative size is a broken invariant.
    TBooleanArray(int size, bool allSet);
    int Size() const { return m_size; }
    int SetCount() const { return m_setCount; }
    // False outside [0, size).
    bool Get(int index) const;
    void Clear(int index);
    void Set(int index);

private:
    std::vector<uint32_t> m_words;
    int m_size;
    int m_setCount = 0;
};

// One accepted value: the text it was shown as, its own copy of the value
// and the number format it was shown with (the workbook's, not owned).
struct TFilterValue {
    QString Text;
    TssValuePtr Value;
    TNumberFormat* Format = nullptr;
};

class TQstPatternFilterColumn {
public:
    TQstPatternFilterColumn(TQstPatternFilter* filter, const TssPoint& position)
        : m_filter(filter), m_position(position) {}

    const TssPoint& Position() const { return m_position; }
    TQstPatternFilter* Owner() const { return m_filter; }
    bool HasValues() const { return !m_values.empty(); }
    int ValueCount() const { return int(m_values.size()); }
    bool Contains(const QString& text) const { return m_values.count(text.toCaseFolded()) != 0; }
    // A copy of the value is kept; a text already present (case aside) is left as it is.
    void AddValue(const QString& text, const TssValue* value, TNumberFormat* format = nullptr);
    void ClearValues() { m_values.clear(); }
    // A copy with its own values, for `filter` at `position`.
    std::unique_ptr<TQstPatternFilterColumn> Clone(TQstPatternFilter* filter, const TssPoint& position) const;
    // The accepted values in the order of their folded texts.
    std::vector<const TFilterValue*> Values() const;

private:
    TQstPatternFilter* m_filter;
    TssPoint m_position;
    std::map<QString, TFilterValue> m_values;
};

class TQstPatternFilter {
public:
    // A missing pattern is a broken invariant.
    explicit TQstPatternFilter(IQstFilteredPattern* pattern);

    IQstFilteredPattern* Pattern() const { return m_pattern; }
    int ColumnCount() const { return int(m_columns.size()); }
    // Null when the cell is not a column.
    TQstPatternFilterColumn* FindColumn(const TssPoint& position) const;
    // Raises ".GetValue: key not found" when the cell is not a column.
    TQstPatternFilterColumn& GetColumn(const TssPoint& position) const;
    [[noreturn]] static void ThrowColumnMissing(int col, int row);

    // One empty column per cell of the block that no merged area covers.
    void InitColumns();
    // The "filter" element of the pattern's filter part: the columns by
    // their "c" and "r", each child an accepted value ("f" its number format,
    // "v" the value) under the text it shows. English boolean and error names
    // become those of the language the sheet is shown in. Defined with the
    // readers (io/QstPatternFilterReader.cpp).
    void LoadFromXml(TQstReader& reader, const TSAXElement& element);
    // One bit per item, set for the visible ones; the caller owns it.
    std::unique_ptr<TBooleanArray> ComputeVisibleItems() const;
    // True when filtering is off or some item stays visible.
    bool Apply();
    void ClearValues();
    void Assign(const TQstPatternFilter& other);
    std::unique_ptr<TQstPatternFilter> Clone() const;
    // The pattern moved by `offset` rows: the columns holding values move with it.
    void ShiftRows(int offset);

    // Writes the items' flags to the row header when `visible` has one bit per item.
    void WriteToHeader(const TBooleanArray& visible);

private:
    IQstFilteredPattern* m_pattern;
    std::map<uint32_t, std::unique_ptr<TQstPatternFilterColumn>> m_columns;
};

// After an archive is read in answer mode: every pattern's filter is applied;
// one that would leave no item visible is cleared, applied again and logged.
void ApplyPatternFilters(TssWorkbook& workbook);

// One sort key of a recorded pattern sort.
struct TQstPatternSortingSortItem {
    int32_t Values[4] = {0, 0, 0, 0};
};

// A recorded sort of a pattern: only copied, never replayed.
class TQstPatternSorting {
public:
    explicit TQstPatternSorting(int tag) : m_tag(tag) {}
    ~TQstPatternSorting();
    int Tag() const { return m_tag; }
    std::vector<std::unique_ptr<TssUndoRedoData>>& Cells() { return m_cells; }
    std::vector<TQstPatternSortingSortItem>& SortItems() { return m_sortItems; }
    const std::vector<std::unique_ptr<TssUndoRedoData>>& Cells() const { return m_cells; }
    const std::vector<TQstPatternSortingSortItem>& SortItems() const { return m_sortItems; }
    std::unique_ptr<TQstPatternSorting> Clone() const;

private:
    int m_tag;
    std::vector<std::unique_ptr<TssUndoRedoData>> m_cells;
    std::vector<TQstPatternSortingSortItem> m_sortItems;
};
