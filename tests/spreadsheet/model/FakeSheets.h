/*
 * Passes a FakeSheet's address off as a TssSheet pointer, so that stores and lookups taking a
 * sheet can run without a real one. InstallFakeSheetHooks registers callbacks that cast the
 * pointer back and answer from the fields. The hooks are global, so a test installs them before
 * use and resets them afterwards.
 */
#pragma once
// Stand-ins for sheets behind the model hooks: a name, a used area and values.

#include "spreadsheet/model/ModelHooks.h"
#include "spreadsheet/model/ssValue.h"

#include <map>

struct FakeSheet {
    QString name;
    int lastCol = 0;
    int lastRow = 0;
    std::map<uint32_t, TssValue> values;
    TssValue empty;

    FakeSheet() = default;
    FakeSheet(QString sheetName, int col, int row) : name(std::move(sheetName)), lastCol(col), lastRow(row) {}

    // Only the address is meaningful: the pointer may go to the hooks, but nothing may use it as a
    // real TssSheet.
    TssSheet* AsSheet() { return reinterpret_cast<TssSheet*>(this); }
    static FakeSheet* From(const TssSheet* s) { return reinterpret_cast<FakeSheet*>(const_cast<TssSheet*>(s)); }

    // Leaves lastCol and lastRow alone; a test that needs them sets them itself.
    void SetNumber(int col, int row, double x) { values[ssPoint(col, row).Value].SetNumber(x); }
};

// A style record stand-in: the hooks only pass its address around.
struct FakeStyleRecs {
    static inline int defaultRec = 0;
    static inline int addRefs = 0;
};

inline void InstallFakeSheetHooks()
{
    TssModelHooks hooks;
    hooks.SheetName = [](const TssSheet* s) { return FakeSheet::From(s)->name; };
    hooks.LastDataCol = [](const TssSheet* s) { return FakeSheet::From(s)->lastCol; };
    hooks.LastDataRow = [](const TssSheet* s) { return FakeSheet::From(s)->lastRow; };
    hooks.CalculatedValue = [](TssSheet* s, int col, int row) -> const TssValue* {
        FakeSheet* sheet = FakeSheet::From(s);
        auto it = sheet->values.find(ssPoint(col, row).Value);
        // A cell without an entry yields the sheet's own empty value, so the result is never null.
        return it == sheet->values.end() ? &sheet->empty : &it->second;
    };
    hooks.DefaultStyleRec = [](const TssSheet*) {
        return reinterpret_cast<TssCellStyleRec*>(&FakeStyleRecs::defaultRec);
    };
    hooks.AddStyleRecRef = [](TssCellStyleRec*) { ++FakeStyleRecs::addRefs; };
    SetModelHooks(hooks);
}
