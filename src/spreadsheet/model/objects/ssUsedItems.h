#pragma once
// The shared items that the cells of a workbook point at through one kind of
// store: its sheets in tab order, then the removed sheets it keeps.

#include "spreadsheet/model/objects/ssInternTable.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

template <typename T, typename Store>
std::vector<T*> CollectUsedItems(const TssWorkbook& workbook, Store& (TssCellStorage::*storeOf)())
{
    std::vector<T*> used;
    auto collect = [&](TssSheet* sheet) {
        Store& store = (sheet->Cells().*storeOf)();
        store.BeginIterate();
        TssPoint p;
        T* item = nullptr;
        while (store.HasNext(p, item))
            used.push_back(item);
        store.EndIterate();
    };
    for (int i = 0; i < workbook.GetSheetCount(); ++i)
        collect(workbook.GetSheet(i));
    for (const auto& sheet : workbook.DetachedSheets())
        collect(sheet.get());
    SortUnique(used);
    return used;
}
