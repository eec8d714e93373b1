/*
 * Gives each test its own workbook, with borrowed pointers to its sheet and style cache.
 */
#pragma once
// A headless workbook with one sheet.

#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/styles/ssCellStyle.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <gtest/gtest.h>

#include <memory>

class CellFixture : public ::testing::Test {
protected:
    CellFixture()
    {
        sheet = workbook.AddSheet(QStringLiteral("Sheet1"));
        cache = &workbook.StyleCache();
    }

    void Merge(int left, int top, int right, int bottom, bool markCells = true)
    {
        sheet->Cells().MergedCells().Add(ssRect(left, top, right, bottom));
        // A merge is recorded twice, as an area and as a bit on each covered cell; stopping here
        // leaves the bits clear.
        if (!markCells)
            return;
        // Styles are addressed from 0 but areas from 1, hence the - 1.
        for (int c = left; c <= right; ++c)
            for (int r = top; r <= bottom; ++r)
                TssCellStyle(cache, c - 1, r - 1, &sheet->Cells()).SetMerged(true);
    }

    TssWorkbook workbook{flEN};
    TssSheet* sheet = nullptr;
    TssStyleCache* cache = nullptr;
};
