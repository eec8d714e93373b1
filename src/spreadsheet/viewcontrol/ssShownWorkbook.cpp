#include "spreadsheet/viewcontrol/ssShownWorkbook.h"

#include "common/gui/GuiErrorGuard.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssHostRelay.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/paint/ssTabControlPainter.h"
#include "spreadsheet/viewcontrol/ssSheetView.h"

#include <QTabBar>
#include <QVBoxLayout>

namespace {

// Sets a flag for the life of a scope.
struct TFlagScope {
    explicit TFlagScope(bool& flag) : Flag(flag) { Flag = true; }
    ~TFlagScope() { Flag = false; }
    bool& Flag;
};

} // namespace

IssSheetView* TssShownWorkbookFactory::CreateView(TssWorkbook& workbook)
{
    return new TssShownWorkbook(workbook, m_parent);
}

TssShownWorkbook::TssShownWorkbook(TssWorkbook& workbook, QWidget* parent) : m_workbook(workbook)
{
    m_container = new QWidget(parent);
    auto* layout = new QVBoxLayout(m_container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new TssSheetView(workbook, m_container);
    m_tabBar = new QTabBar(m_container);
    m_tabStyle = std::make_unique<TssTabControlPainter>();
    m_tabBar->setStyle(m_tabStyle.get());
    m_tabBar->setShape(QTabBar::RoundedSouth);
    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);
    m_tabBar->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_tabBar, 0, Qt::AlignLeft);
    if (parent && !parent->layout()) {
        auto* fill = new QVBoxLayout(parent);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(m_container);
    }
    // The tab the user picks activates its sheet, which tells the host once.
    GuardedConnect(m_tabBar, &QTabBar::currentChanged, m_container.data(), [this](int index) {
        if (m_syncing || index < 0)
            return;
        if (!TabChanging()) {
            SyncTabBar();
            return;
        }
        m_workbook.ActivateTab(index);
    });
    for (int i = 0; i < m_workbook.GetSheetCount(); ++i)
        OnSheetAdded(i);
    m_workbook.Subscribe(*this);
    SyncTabBar();
}

TssShownWorkbook::~TssShownWorkbook()
{
    m_workbook.Unsubscribe(*this);
    delete m_container.data();
}

TssSheetTab TssShownWorkbook::TabOf(int index) const
{
    const TssSheet& sheet = *m_workbook.GetSheet(index);
    return TssSheetTab{TssSheetTabs::CaptionOf(sheet.Name()), sheet.IsVisible(), sheet.GetTabColor()};
}

void TssShownWorkbook::SyncTabBar()
{
    if (!m_tabBar)
        return;
    TFlagScope syncing(m_syncing);
    m_tabs.SetSelectedIndex(m_workbook.GetSheetCount() > 0 ? m_workbook.IndexOfSheet(m_workbook.GetActiveSheet()) : -1);
    while (m_tabBar->count() > m_tabs.Count())
        m_tabBar->removeTab(m_tabBar->count() - 1);
    for (int i = 0; i < m_tabs.Count(); ++i) {
        const TssSheetTab& tab = m_tabs.Tab(i);
        if (i >= m_tabBar->count())
            m_tabBar->addTab(tab.Caption);
        else if (m_tabBar->tabText(i) != tab.Caption)
            m_tabBar->setTabText(i, tab.Caption);
        m_tabBar->setTabVisible(i, tab.Visible);
    }
    m_tabBar->setVisible(m_tabs.BarVisible);
    if (m_tabs.SelectedIndex() >= 0)
        m_tabBar->setCurrentIndex(m_tabs.SelectedIndex());
}

// What the workbook announces -------------------------------------------------

void TssShownWorkbook::OnSheetAdded(int index)
{
    m_tabs.Insert(index, QString());
    m_tabs.Tab(index) = TabOf(index);
    SyncTabBar();
}

void TssShownWorkbook::OnSheetRemoved(TssSheet& sheet, int index)
{
    m_tabs.Delete(index);
    if (m_sheet != &sheet) {
        SyncTabBar();
        return;
    }
    // The view lets go of the sheet before it is freed and shows the sheet
    // now active.
    ShowSheet(nullptr);
    ShowActiveSheet();
}

void TssShownWorkbook::OnSheetsCleared()
{
    m_tabs.Clear();
    ShowSheet(nullptr);
}

void TssShownWorkbook::OnSheetRenamed(int index)
{
    m_tabs.Tab(index).Caption = TabOf(index).Caption;
    SyncTabBar();
}

void TssShownWorkbook::OnSheetVisibilityChanged(int index)
{
    m_tabs.Tab(index).Visible = TabOf(index).Visible;
    SyncTabBar();
}

void TssShownWorkbook::OnTabColorChanged(int index) { m_tabs.Tab(index).Color = TabOf(index).Color; }

void TssShownWorkbook::OnActiveSheetChanged()
{
    m_view->setFocus(Qt::OtherFocusReason);
    ShowActiveSheet();
}

void TssShownWorkbook::OnLocked() { m_view->BeginUpdate(); }
void TssShownWorkbook::OnUnlocked() { m_view->EndUpdate(); }

void TssShownWorkbook::OnLoadingChanged(bool loading)
{
    // The bar is hidden while the sheets are read.
    m_tabs.BarVisible = !loading;
    if (loading)
        SyncTabBar();
    else
        Refresh();
}

void TssShownWorkbook::OnSelectCell(int col, int row, bool extend) { m_view->SelectCell(col, row, extend); }
void TssShownWorkbook::OnHideComments() { m_view->HideCommentWindows(); }

// Showing and moving ----------------------------------------------------------

void TssShownWorkbook::ShowSheet(TssSheet* sheet)
{
    m_sheet = sheet;
    m_view->ShowSheet(sheet);
    SyncTabBar();
}

void TssShownWorkbook::ShowActiveSheet()
{
    if (m_workbook.GetSheetCount() == 0)
        return;
    TssListener& listener = *m_workbook.Listener();
    listener.DisableEvents();
    try {
        ShowSheet(m_workbook.GetActiveSheet());
    } catch (...) {
        listener.EnableEvents();
        throw;
    }
    listener.EnableEvents();
    Refresh();
}

void TssShownWorkbook::Refresh()
{
    SyncTabBar();
    m_view->Refresh();
}

void TssShownWorkbook::ActivateAdjacentSheet(int direction)
{
    if (TssSheet* next = m_workbook.AdjacentVisibleSheet(m_sheet, direction))
        m_workbook.ActivateSheet(next);
}

bool TssShownWorkbook::IsEditing() const { return m_view->IsEditing(); }

bool TssShownWorkbook::TabChanging()
{
    if (m_workbook.IsLocked())
        return false;
    if (IsEditing())
        return m_view->EndEdit();
    return true;
}

void TssShownWorkbook::TabMouseUp(int tabIndex, const TPoint& mouse)
{
    if (tabIndex < 0 || tabIndex >= m_workbook.GetSheetCount())
        return;
    m_workbook.ActivateTab(tabIndex);
    TssSheet* sheet = m_workbook.GetSheet(tabIndex);
    TellHost<IssSheetViewWidgetHost>(
        m_workbook, [&](IssSheetViewWidgetHost& widgets) { widgets.OnTabMouseUp(m_workbook, sheet, mouse); });
}
