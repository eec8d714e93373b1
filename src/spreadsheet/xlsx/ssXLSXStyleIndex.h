#pragma once
// The cell formats of the styles part: each cell's key (number format, style
// record, quote prefix, locked) and the cellXfs number the styles part gives
// it. Format 0 is the default key; the others follow in the order the
// exported sheets first ask for them.

#include "spreadsheet/model/geometry/ssPoint.h"
#include "spreadsheet/model/storage/ssCellStorage.h"

#include <QScopeGuard>

#include <map>
#include <tuple>
#include <vector>

class TNumberFormat;
class TssSheet;
class TssWorkbook;
struct TssCellStyleRec;

// Calls `visit` for each cell whose style is not `defaultRec`, then for each
// cell with a number format of its own (a cell may come twice), in storage order.
template <typename F>
void ForEachFormattedCell(TssCellStorage& cells, const TssCellStyleRec* defaultRec, F visit)
{
    // `visit` may stop the walk (an export cancelled): the stores are let go
    // on every way out.
    {
        cells.BeginIterateStyles();
        const auto ended = qScopeGuard([&cells] { cells.EndIterateStyles(); });
        TssPoint p;
        TssCellStyleRec* rec = nullptr;
        while (cells.NextStyle(p, rec))
            if (rec != defaultRec)
                visit(p);
    }
    cells.NumberFormats().BeginIterate();
    const auto ended = qScopeGuard([&cells] { cells.NumberFormats().EndIterate(); });
    TssPoint p;
    TNumberFormat* f = nullptr;
    while (cells.NumberFormats().HasNext(p, f))
        visit(p);
}

struct TssXLSXStyleKey {
    const TNumberFormat* format = nullptr;
    const TssCellStyleRec* rec = nullptr;
    bool quotePrefix = false;
    bool locked = true;
    auto Tie() const { return std::tie(format, rec, quotePrefix, locked); }
    bool operator<(const TssXLSXStyleKey& o) const { return Tie() < o.Tie(); }
    bool operator==(const TssXLSXStyleKey& o) const { return Tie() == o.Tie(); }
};

class TssXLSXProgressTicker;

class TssXLSXStyleIndex {
public:
    TssXLSXStyleIndex() = default;
    // `ticker` (optional) hears each formatted cell looked at.
    TssXLSXStyleIndex(TssWorkbook& workbook, const std::vector<TssSheet*>& sheets,
                      TssXLSXProgressTicker* ticker = nullptr);

    static TssXLSXStyleKey KeyOf(TssWorkbook& workbook, TssSheet& sheet, const TssPoint& p);
    // The cellXfs number of `key`; -1 when no exported cell asked for it.
    int IndexOf(const TssXLSXStyleKey& key) const;
    const TssXLSXStyleKey& DefaultKey() const { return m_defaultKey; }
    // The keys of cellXfs 1, 2, ...
    const std::vector<TssXLSXStyleKey>& Keys() const { return m_keys; }

private:
    TssXLSXStyleKey m_defaultKey;
    std::map<TssXLSXStyleKey, int> m_cellXfs;
    std::vector<TssXLSXStyleKey> m_keys;
};

// The cell formats of one sheet's cells, asked for cell by cell as the
// worksheet writes them: runs of cells share one key, so the last answer is kept.
class TssXLSXStyleLookup {
public:
    TssXLSXStyleLookup(const TssXLSXStyleIndex& index, TssWorkbook& workbook, TssSheet& sheet)
        : m_index(index), m_workbook(workbook), m_sheet(sheet)
    {
    }
    // The cellXfs number of the cell; -1 when no exported cell asked for its key.
    int IndexOf(const TssPoint& p);

private:
    const TssXLSXStyleIndex& m_index;
    TssWorkbook& m_workbook;
    TssSheet& m_sheet;
    TssXLSXStyleKey m_lastKey;
    int m_lastIndex = -1;
};
