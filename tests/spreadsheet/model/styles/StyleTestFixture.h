#pragma once
// A style cache of its own, with no workbook around it, over one cell storage
// (of a sheet of a headless workbook, which the storage only names).

#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/storage/ssCellStorage.h"
#include "spreadsheet/model/styles/ssCellStyle.h"
#include "spreadsheet/model/styles/ssStyleCache.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <gtest/gtest.h>

#include <memory>

class StyleFixture : public ::testing::Test {
protected:
    StyleFixture()
    {
        storage = std::make_unique<TssCellStorage>(workbook.AddSheet(QStringLiteral("S")));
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

    TssWorkbook workbook{flEN};
    std::unique_ptr<TssCellStorage> storage;
    std::unique_ptr<TssStyleCache> cache;
};
