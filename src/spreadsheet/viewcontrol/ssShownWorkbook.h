#pragma once
// A workbook on screen: the sheet view above the sheet tabs (painted by the
// slanted tab painter), in one container made in `parent`. The shown
// workbook keeps its tab list in step with the workbook from what the
// workbook announces, shows the active sheet, and moves from sheet to sheet:
// a tab click (refused while the workbook is locked or while a cell edit
// keeps its text), the next or previous visible sheet, a right-button
// release on a tab. The workbook owns it (made by TssShownWorkbookFactory);
// freeing it frees the widgets.

#include "common/base/Rect.h"
#include "spreadsheet/model/workbook/IssSheetView.h"
#include "spreadsheet/model/workbook/ssWorkbookObserver.h"
#include "spreadsheet/viewcontrol/ssSheetTabs.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QStyle;
class QTabBar;
class TssMeasuredTabBar;
class TssSheet;
class TssSheetView;
class TssWorkbook;

class TssShownWorkbookFactory : public IssSheetViewFactory {
public:
    explicit TssShownWorkbookFactory(QWidget* parent) : m_parent(parent) {}
    IssSheetView* CreateView(TssWorkbook& workbook) override;

private:
    QPointer<QWidget> m_parent;
};

class TssShownWorkbook : public IssSheetView, private IssWorkbookObserver {
public:
    TssShownWorkbook(TssWorkbook& workbook, QWidget* parent);
    ~TssShownWorkbook() override;

    QWidget* Container() const { return m_container; }
    TssSheetView* View() const { return m_view; }
    QTabBar* TabBar() const;
    const TssSheetTabs& Tabs() const { return m_tabs; }
    // The sheet shown: none before the first show, once its sheet has gone
    // and while the active sheet is hidden (no sheet is visible).
    TssSheet* GetSheet() const { return m_sheet; }

    // Shows the workbook's active sheet, the host's listener muted meanwhile.
    void ShowActiveSheet();
    void Refresh();
    // Activates the next visible sheet after the one shown (+1) or the
    // previous one (-1; of another value only the sign counts), cyclically.
    void ActivateAdjacentSheet(int direction);
    // The right button was released over tab `tabIndex`: its sheet becomes
    // the active one and the host hears of it (`mouse` in the bar's pixels).
    void TabMouseUp(int tabIndex, const TPoint& mouse);
    bool IsEditing() const override;

private:
    void OnSheetAdded(int index) override;
    void OnSheetRemoved(TssSheet& sheet, int index) override;
    void OnSheetsCleared() override;
    void OnSheetRenamed(int index) override;
    void OnSheetVisibilityChanged(int index) override;
    void OnTabColorChanged(int index) override;
    void OnActiveSheetChanged() override;
    void OnShowActiveSheet() override { ShowActiveSheet(); }
    void OnLocked() override;
    void OnUnlocked() override;
    void OnLoadingChanged(bool loading) override;
    void OnSelectCell(int col, int row, bool extend) override;
    void OnHideComments() override;

    TssSheetTab TabOf(int index) const;
    void ShowSheet(TssSheet* sheet);
    // The tab bar follows the tab list, whose selected tab is the active sheet's.
    void SyncTabBar();
    // The tab bar is about to show another sheet: false refuses (the
    // workbook is locked, or the cell being edited keeps its edit).
    bool TabChanging();

    TssWorkbook& m_workbook;
    TssSheetTabs m_tabs;
    TssSheet* m_sheet = nullptr;
    QPointer<QWidget> m_container;
    TssSheetView* m_view = nullptr;
    // Shown in place of the view while the active sheet is hidden.
    QLabel* m_noSheet = nullptr;
    TssMeasuredTabBar* m_tabBar = nullptr;
    std::unique_ptr<QStyle> m_tabStyle;
    bool m_syncing = false;
};
