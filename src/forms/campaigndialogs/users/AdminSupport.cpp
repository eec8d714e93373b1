/*
 * Widens a window until its list's visible columns fit at their best widths, within the limits of
 * its screen.
 */
#include "forms/campaigndialogs/users/AdminSupport.h"

#include <QScreen>
#include <QTreeView>

#include <algorithm>

void FitListWindow(QWidget& window, THxGridView& grid, const QWidget& barRow)
{
    // The images of the first column count only once the grid shows.
    grid.ApplyBestFit();
    const QTreeView* view = grid.Grid();
    int columns = 0;
    for (int column = 0; column < grid.View()->ColumnCount(); ++column)
        if (!view->isColumnHidden(column))
            columns += grid.View()->Column(column)->BestFitWidth();
    // Adds what frame and scroll bar take from the viewport.
    const int gridWidth = columns + view->width() - view->viewport()->width();
    // The window never narrows here; only the screen cap below can shrink it, height included:
    // 1000 available pixels allow 900.
    QSize wanted(std::max({window.width(), barRow.sizeHint().width(), gridWidth + window.width() - view->width()}),
                 window.height());
    if (const QScreen* shown = window.screen())
        wanted = wanted.boundedTo(shown->availableGeometry().size() * 9 / 10);
    window.resize(wanted);
}
