/*
 * Builds a dialog around one grid. The constructor makes the tool bar and the grid's host, the
 * derived window fills the bar and creates the grid, and FinishToolBar lays both out. The first
 * show then measures the grid and the bar's row, so MakeGrid and FinishToolBar must have run
 * before it. The destructor leaves the language registration first and saves the grid's layout
 * while the grid still exists.
 */
#include "forms/grid/HxListWindow.h"

#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/support/FormWidgets.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

THxListWindow::THxListWindow(QWidget* owner, int width, int height, TFirstFit fit) : QDialog(owner), m_fit(fit)
{
    resize(ScaleToScreenPPI(width), ScaleToScreenPPI(height));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_bar = new QToolBar(this);
    m_bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_gridHost = new QWidget(this);
}

THxListWindow::~THxListWindow()
{
    if (const auto languages = Languages())
        languages->UnregisterComponent(this);
    if (m_listGrid)
        RunGuarded(this, [this] { m_listGrid->SaveLayout(); });
    m_listGrid.reset();
}

QAction* THxListWindow::AddListAction(std::function<void()> handler)
{
    return AddFormAction(this, std::move(handler), [this] { UpdateActions(); });
}

void THxListWindow::AddCountCombo()
{
    QLabel* countLabel = PlainLabel(m_bar);
    countLabel->setObjectName(QStringLiteral("countLabel"));
    m_countCombo = new QComboBox(m_bar);
    m_countCombo->setEditable(true);
    m_countCombo->setFixedWidth(ScaleToScreenPPI(100));
    m_countCombo->addItems(
        {QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("500"), QStringLiteral("1000")});
    m_countCombo->setCurrentIndex(0);
    m_bar->addWidget(countLabel);
    m_bar->addWidget(m_countCombo);
}

void THxListWindow::FinishToolBar(QAction* close)
{
    m_barRow = ToolBarRowWithClose(m_bar, close);
    m_layout->addWidget(m_barRow);
    m_layout->addWidget(m_gridHost, 1);
}

void THxListWindow::RefreshCountCaption(const TLanguageStrings& caption)
{
    if (auto* label = findChild<QLabel*>(QStringLiteral("countLabel")))
        label->setText(LangText(caption) + QLatin1Char(' '));
}

void THxListWindow::RegisterLanguage()
{
    if (const auto languages = Languages())
        languages->RegisterComponent(this);
    RefreshLanguage();
    UpdateActions();
}

bool THxListWindow::TypedCount(int& count) const
{
    bool number = false;
    // toInt writes 0 on failure, so the caller's count is overwritten in either case: " 200 "
    // gives 200 and true, "abc" gives 0 and false. The range is the caller's to check, since -5 is
    // a number too.
    count = m_countCombo->currentText().trimmed().toInt(&number);
    return number;
}

void THxListWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_fitted)
        return;
    // Set before the fit is run or queued, so a second show cannot start another.
    m_fitted = true;
    if (m_fit == TFirstFit::Now)
        RunGuarded(this, [this] { FitToContents(); });
    else
        QTimer::singleShot(0, this, [this] { RunGuarded(this, [this] { FitToContents(); }); });
}

void THxListWindow::FitToContents()
{
    // The images of the first column count only once the grid shows.
    THxGridView& grid = *m_listGrid;
    grid.ApplyBestFit();
    const QTreeView* view = grid.Grid();
    int columns = 0;
    for (int column = 0; column < grid.View()->ColumnCount(); ++column)
        if (!view->isColumnHidden(column))
            columns += grid.View()->Column(column)->BestFitWidth();
    const int gridWidth = columns + view->width() - view->viewport()->width();
    // Columns of 600 in a view 500 wide with a 480 viewport need 620 for the grid; a window of 520
    // adds its 20 outside the view, which makes 640. The present width is the lower bound here.
    QSize wanted(std::max({width(), m_barRow->sizeHint().width(), gridWidth + width() - view->width()}), height());
    if (const QScreen* shown = screen())
        wanted = wanted.boundedTo(shown->availableGeometry().size() * 9 / 10);
    resize(wanted);
}
