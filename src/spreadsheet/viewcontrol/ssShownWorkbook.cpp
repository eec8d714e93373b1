#include "spreadsheet/viewcontrol/ssShownWorkbook.h"

#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssHostRelay.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/paint/ssCanvasWrapper.h"
#include "spreadsheet/paint/ssTabControlPainter.h"
#include "spreadsheet/viewcontrol/ssSheetView.h"

#include <QColor>
#include <QEvent>
#include <QLabel>
#include <QTabBar>
#include <QVBoxLayout>

#include <vector>

namespace {

const TLanguageStrings kNoVisibleSheet{u"Aucune feuille à afficher : toutes les feuilles sont masquées.",
                                       u"No sheet to show: every sheet is hidden."};
const TLanguageStrings kSheetHidden{u"Cette feuille est masquée.", u"This sheet is hidden."};

// Sets a flag for the life of a scope.
struct TFlagRaised {
    explicit TFlagRaised(bool& flag) : Flag(flag) { Flag = true; }
    ~TFlagRaised() { Flag = false; }
    bool& Flag;
};

// The colour the tab painter fills a tab with: the sheet's own colour (red
// in the low byte), or none for the default colour and the system's colours,
// which leave the painter its default.
QColor TabBarColor(uint32_t color) { return (color >> 24) != 0 ? QColor() : ToQColor(TssColor(color)); }

} // namespace

// A tab bar that keeps each tab's sizes once measured. The bar lays out
// every tab each time one is added, and measured each caption again through
// the style: thousands of sheets took seconds. The shown workbook adds tabs
// at the end, removes the last and renames through it, so the sizes follow
// the tabs; a size holds until its caption, the font or the style changes.
class TssMeasuredTabBar : public TssSlantedTabBar {
public:
    using TssSlantedTabBar::TssSlantedTabBar;
    void AddTab(const QString& caption)
    {
        m_sizes.emplace_back();
        addTab(caption);
    }
    void RemoveLastTab()
    {
        removeTab(count() - 1);
        m_sizes.resize(size_t(count()));
    }
    void SetCaption(int index, const QString& caption)
    {
        if (index >= 0 && size_t(index) < m_sizes.size())
            m_sizes[size_t(index)] = {};
        setTabText(index, caption);
    }

protected:
    QSize tabSizeHint(int index) const override
    {
        // The minimum is the hint of the elided caption, which the bar sets
        // on the tab meanwhile: that one is measured.
        if (m_eliding || !InStep(index))
            return TssSlantedTabBar::tabSizeHint(index);
        QSize& hint = m_sizes[size_t(index)].Hint;
        if (!hint.isValid())
            hint = TssSlantedTabBar::tabSizeHint(index);
        return hint;
    }
    QSize minimumTabSizeHint(int index) const override
    {
        if (m_eliding || !InStep(index))
            return Elided(index);
        QSize& minimum = m_sizes[size_t(index)].Minimum;
        if (!minimum.isValid())
            minimum = Elided(index);
        return minimum;
    }
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            m_sizes.assign(m_sizes.size(), TSizes{});
        TssSlantedTabBar::changeEvent(event);
    }

private:
    struct TSizes {
        QSize Hint, Minimum;
    };
    // Tabs that came another way are measured each time.
    bool InStep(int index) const
    {
        return index >= 0 && size_t(count()) == m_sizes.size() && size_t(index) < m_sizes.size();
    }
    QSize Elided(int index) const
    {
        const bool eliding = m_eliding;
        m_eliding = true;
        const QSize size = QTabBar::minimumTabSizeHint(index);
        m_eliding = eliding;
        return size;
    }

    mutable bool m_eliding = false;
    mutable std::vector<TSizes> m_sizes;
};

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
    m_tabBar = new TssMeasuredTabBar(m_container);
    m_tabStyle = std::make_unique<TssTabControlPainter>();
    m_tabBar->setStyle(m_tabStyle.get());
    m_tabBar->setShape(QTabBar::RoundedSouth);
    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);
    m_tabBar->setFocusPolicy(Qt::NoFocus);
    m_noSheet = new QLabel(m_container);
    m_noSheet->setObjectName(QStringLiteral("lblNoSheet"));
    m_noSheet->setAlignment(Qt::AlignCenter);
    m_noSheet->setWordWrap(true);
    m_noSheet->hide();
    layout->addWidget(m_view, 1);
    layout->addWidget(m_noSheet, 1);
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
    // The sheets already there reach the bar in one pass.
    for (int i = 0; i < m_workbook.GetSheetCount(); ++i) {
        m_tabs.Insert(i, QString());
        m_tabs.Tab(i) = TabOf(i);
    }
    m_workbook.Subscribe(*this);
    SyncTabBar();
}

QTabBar* TssShownWorkbook::TabBar() const { return m_tabBar; }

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
    TFlagRaised syncing(m_syncing);
    // While the sheets are read the bar stays hidden and its tabs wait: they
    // follow the list once the load ends, in one pass, where each sheet added
    // would otherwise walk and lay out every tab before it.
    if (m_workbook.IsLoading()) {
        m_tabBar->setVisible(false);
        return;
    }
    m_tabs.SetSelectedIndex(m_workbook.GetSheetCount() > 0 ? m_workbook.IndexOfSheet(m_workbook.GetActiveSheet()) : -1);
    while (m_tabBar->count() > m_tabs.Count())
        m_tabBar->RemoveLastTab();
    // Qt's tab bar lays out all its tabs at each one added, shown or not (it
    // looks for the tab under the mouse), but passes over hidden tabs. The
    // tabs added while the bar is off screen, thousands at the end of a load,
    // wait hidden and show once all are in: the bar is laid out once when
    // it shows, instead of once a tab over every tab before it.
    const int added = m_tabBar->count();
    const bool batch = !m_tabBar->isVisible() && m_tabs.Count() - added > 1;
    for (int i = 0; i < m_tabs.Count(); ++i) {
        const TssSheetTab& tab = m_tabs.Tab(i);
        if (i >= m_tabBar->count())
            m_tabBar->AddTab(tab.Caption);
        else if (m_tabBar->tabText(i) != tab.Caption)
            m_tabBar->SetCaption(i, tab.Caption);
        m_tabBar->setTabVisible(i, tab.Visible && !(batch && i >= added));
        const QColor color = TabBarColor(tab.Color);
        if (m_tabBar->tabData(i).value<QColor>() != color) {
            m_tabBar->setTabData(i, color);
            m_tabBar->update();
        }
    }
    if (batch)
        for (int i = added; i < m_tabs.Count(); ++i)
            if (m_tabs.Tab(i).Visible)
                m_tabBar->setTabVisible(i, true);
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

void TssShownWorkbook::OnTabColorChanged(int index)
{
    m_tabs.Tab(index).Color = TabOf(index).Color;
    SyncTabBar();
}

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
    // A hidden sheet is never drawn: a line says so in place of the view
    // (the workbook makes a hidden sheet active only when none is visible).
    const bool none = sheet && !sheet->IsVisible();
    if (none)
        m_noSheet->setText(LangText(m_workbook.GetVisibleSheetCount() == 0 ? kNoVisibleSheet : kSheetHidden));
    if (m_view->isHidden() != none)
        m_view->setVisible(!none);
    if (m_noSheet->isHidden() == none)
        m_noSheet->setVisible(none);
    m_sheet = none ? nullptr : sheet;
    m_view->ShowSheet(m_sheet);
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
