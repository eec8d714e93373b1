#pragma once
// What the workbook asks of the view that shows it: whether a cell is being
// edited (the clipboard and the host's commands wait for the edit). The view
// control implements it and hears the rest through IssWorkbookObserver; the
// null view lets a shown workbook run without widgets.

class TssWorkbook;

class IssSheetView {
public:
    virtual ~IssSheetView() = default;
    virtual bool IsEditing() const = 0;
};

class TssNullSheetView : public IssSheetView {
public:
    bool IsEditing() const override { return false; }
};

// Creates the view of a shown workbook; the workbook owns the result.
class IssSheetViewFactory {
public:
    virtual ~IssSheetViewFactory() = default;
    virtual IssSheetView* CreateView(TssWorkbook& workbook) = 0;
};

class TssNullSheetViewFactory : public IssSheetViewFactory {
public:
    IssSheetView* CreateView(TssWorkbook&) override { return new TssNullSheetView; }
};
