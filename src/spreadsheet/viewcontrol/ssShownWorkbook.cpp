#include "spreadsheet/viewcontrol/ssSheetView.h"

#include "common/gui/GuiErrorGuard.h"
#include "spreadsheet/model/workbook/ssHostRelay.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/paint/ssTabControlPainter.h"

#include <QTabBar>
#include <QVBoxLayout>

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
    GuardedConnect(m_tabBar, &QTabBar::currentChanged, m_container.data(), [this](int index) {
        if (m_syncing || index < 0)
            return;
        if (!TabChanging()) {
            SyncTabs();
            return;
        }
        m_workbook.ActivateTab(index);
        m_workbook.ActiveSheetChanged();
    });
}

TssShownWorkbook::~TssShownWorkbook()
{
    delete m_container.data();
}

void TssShownWorkbook::SyncTabs()
{
    TssSheetTabs* tabs = m_workbook.Tabs();
    if (!tabs || !m_tabBar)
        return;
    m_syncing = true;
    struct TEnd {
        bool& Flag;
        ~TEnd() { Flag = false; }
    } end{m_syncing};
    while (m_tabBar->count() > tabs->Count())
        m_tabBar->removeTab(m_tabBar->count() - 1);
    for (int i = 0; i < tabs->Count(); ++i) {
        const TssSheetTab& tab = tabs->Tab(i);
        if (i >= m_tabBar->count())
            m_tabBar->addTab(tab.Caption);
        else if (m_tabBar->tabText(i) != tab.Caption)
            m_tabBar->setTabText(i, tab.Caption);
        m_tabBar->setTabVisible(i, tab.Visible);
    }
    m_tabBar->setVisible(tabs->BarVisible);
    if (tabs->SelectedIndex() >= 0)
        m_tabBar->setCurrentIndex(tabs->SelectedIndex());
}

void TssShownWorkbook::BeginUpdate() { m_view->BeginUpdate(); }
void TssShownWorkbook::EndUpdate() { m_view->EndUpdate(); }

void TssShownWorkbook::ShowSheet(TssSheet* sheet)
{
    m_sheet = sheet;
    m_view->ShowSheet(sheet);
    SyncTabs();
}

void TssShownWorkbook::Refresh()
{
    SyncTabs();
    m_view->Refresh();
}

bool TssShownWorkbook::IsEditing() const { return m_view->IsEditing(); }
bool TssShownWorkbook::CommitEdit() { return m_view->EndEdit(); }
void TssShownWorkbook::SelectCell(int col, int row, bool extend) { m_view->SelectCell(col, row, extend); }
void TssShownWorkbook::HideComments() { m_view->HideCommentWindows(); }
void TssShownWorkbook::FocusEnter() { m_view->setFocus(Qt::OtherFocusReason); }

bool TssShownWorkbook::TabChanging()
{
    if (m_workbook.IsLocked())
        return false;
    if (IsEditing())
        return CommitEdit();
    return true;
}

void TssShownWorkbook::TabMouseUp(int tabIndex, const TPoint& mouse)
{
    if (tabIndex < 0 || tabIndex >= m_workbook.GetSheetCount())
        return;
    m_workbook.ActivateTab(tabIndex);
    TssSheet* sheet = m_workbook.GetSheet(tabIndex);
    if (m_workbook.Listener())
        TellHost<IssSheetViewWidgetHost>(
            m_workbook, [&](IssSheetViewWidgetHost& widgets) { widgets.OnTabMouseUp(m_workbook, sheet, mouse); });
}
