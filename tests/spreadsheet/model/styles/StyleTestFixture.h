#pragma once
// A style cache over one sheet's cell storage, with no workbook around it.

#include "spreadsheet/model/ssCellStorage.h"
#include "spreadsheet/model/styles/ssCellStyle.h"
#include "spreadsheet/model/styles/ssStyleCache.h"

#include <gtest/gtest.h>

#include <memory>

class StyleFixture : public ::testing::Test {
protected:
    StyleFixture()
    {
        // The storage only keeps the sheet pointer; these tests never reach a sheet.
        storage = std::make_unique<TssCellStorage>(reinterpret_cast<TssSheet*>(&sheetStandIn));
        cache = std::make_unique<TssStyleCache>(nullptr, [this] { return TssCellStorageList{storage.get()}; });
    }
    ~StyleFixture() override
    {
        storage->Clear();
        cache.reset();
    }

    // Stored record of a cell (1-based), null when it stores none.
    PssCellStyleRec Stored(int col, int row) const { return storage->Styles().GetStyleRec(col, row); }
    // An editor on a 1-based cell.
    std::unique_ptr<TssCellStyle> Editor(int col, int row)
    {
        return std::make_unique<TssCellStyle>(cache.get(), col - 1, row - 1, storage.get());
    }

    int sheetStandIn = 0;
    std::unique_ptr<TssCellStorage> storage;
    std::unique_ptr<TssStyleCache> cache;
};
