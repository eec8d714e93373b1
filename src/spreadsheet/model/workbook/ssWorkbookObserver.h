#pragma once
// What a workbook announces about its sheets to whoever presents them (the
// view control subscribes). The workbook keeps the model's state alone: the
// sheet order, names, visibility, tab colours and which sheet is active; a
// subscriber keeps its own picture (tabs, the sheet it shows) in step from
// these announcements. An announcement comes once the model's state is
// settled; an index is the sheet's position at that moment.

class TssSheet;

class IssWorkbookObserver {
public:
    virtual ~IssWorkbookObserver() = default;

    // The sheet list.
    virtual void OnSheetAdded(int /*index*/) {}
    // `sheet` has left the list from `index`; it lives until the call returns.
    virtual void OnSheetRemoved(TssSheet& /*sheet*/, int /*index*/) {}
    // Every sheet is about to be freed.
    virtual void OnSheetsCleared() {}
    virtual void OnSheetRenamed(int /*index*/) {}
    virtual void OnSheetVisibilityChanged(int /*index*/) {}
    virtual void OnTabColorChanged(int /*index*/) {}

    // Another sheet is the active one (TssWorkbook::ActivateSheet, ActivateTab).
    virtual void OnActiveSheetChanged() {}
    // What the active sheet shows changed (hidden rows, the header colour, the
    // formula language, a hidden sheet): it is shown again.
    virtual void OnShowActiveSheet() {}

    // The workbook's brackets: locked (nothing is drawn until the last
    // unlock) and loading.
    virtual void OnLocked() {}
    virtual void OnUnlocked() {}
    virtual void OnLoadingChanged(bool /*loading*/) {}

    // What the host asks of the view through the workbook: select a 0-based
    // cell of the active sheet, hide the comment windows.
    virtual void OnSelectCell(int /*col*/, int /*row*/, bool /*extend*/) {}
    virtual void OnHideComments() {}
};
