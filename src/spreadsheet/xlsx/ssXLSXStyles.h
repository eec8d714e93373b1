#pragma once
// The writer's style tables: each cell's key (number format, style record,
// quote prefix, locked) to its cellXfs index, and the de-duplicated fonts,
// fills, borders and number formats those entries point at.

#include "spreadsheet/xlsx/ssXLSXWriter.h"

#include <map>
#include <tuple>

struct TssXLSXWriter::TStyleKey {
    const TNumberFormat* format = nullptr;
    const TssCellStyleRec* rec = nullptr;
    bool quotePrefix = false;
    bool locked = true;
    auto Tie() const { return std::tie(format, rec, quotePrefix, locked); }
    bool operator<(const TStyleKey& o) const { return Tie() < o.Tie(); }
};

struct TssXLSXWriter::TStyleTables {
    std::map<TStyleKey, int> cellXfs;
    // The key of the previous lookup: runs of cells share one style.
    TStyleKey lastKey;
    int lastIndex = -1;
};
