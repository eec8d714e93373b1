#pragma once
// What the workbook asks of its sheet view. The view control implements it;
// until a view exists the null view lets the model run headless.

#include <QString>

class TssSheet;
class TssWorkbook;

class IssSheetView {
public:
    virtual ~IssSheetView() = default;

    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    // Shows `sheet` with its first visible cell at its stored scroll position.
    virtual void ShowSheet(TssSheet* sheet) = 0;
    virtual TssSheet* GetSheet() const = 0;
    virtual void Refresh() = 0;
    virtual bool IsEditing() const = 0;
    // Commits a running cell edit; false when the edit was refused.
    virtual bool CommitEdit() = 0;
    // 0-based cell.
    virtual void SelectCell(int col, int row, bool extend) = 0;
    virtual void HideComments() = 0;
    // The tab bar moved to another tab: the view's focus-enter handling.
    virtual void FocusEnter() = 0;
};

class TssNullSheetView : public IssSheetView {
public:
    void BeginUpdate() override { ++m_updateCount; }
    void EndUpdate() override
    {
        if (m_updateCount > 0)
            --m_updateCount;
    }
    void ShowSheet(TssSheet* sheet) override { m_sheet = sheet; }
    TssSheet* GetSheet() const override { return m_sheet; }
    void Refresh() override {}
    bool IsEditing() const override { return false; }
    bool CommitEdit() override { return true; }
    void SelectCell(int, int, bool) override {}
    void HideComments() override {}
    void FocusEnter() override {}
    int UpdateCount() const { return m_updateCount; }

private:
    TssSheet* m_sheet = nullptr;
    int m_updateCount = 0;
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
