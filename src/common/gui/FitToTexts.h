#pragma once
// Room for the texts a window shows, measured in the font in force rather
// than fixed in pixels, so that no translation ends cut in a list column or
// folded into a tool bar's overflow menu.

#include <QSize>
#include <QStringList>

class QComboBox;
class QToolBar;
class QTreeView;
class QWidget;

// The width column `column` of `view` needs to show its caption and the text
// of every row whole.
int ColumnTextsWidth(const QTreeView& view, int column);
// Widens each shown column of `view` that is narrower than its texts; wider
// columns keep their width.
void WidenColumnsToTexts(QTreeView& view);
// The width `combo` needs to show each of `texts` whole, with room for the
// entries' images when `withImages`.
int ComboBoxWidthFor(const QComboBox& combo, const QStringList& texts, bool withImages = false);
// `design` widened to what the window's layout asks for: its tool bars with
// every button, its fields at their least width.
QSize WidenedToLayout(const QWidget& window, QSize design);
// `size` cut to the room for windows on the screen `window` opens on, its
// title bar left out: a window wider or taller than its screen hides the
// commands at its far edge.
QSize BoundedToScreen(const QWidget& window, QSize size);
// Makes a main window's tool bar give up the rows its overflow button opened,
// and the button itself, as soon as the window gives it room for every
// button: Qt keeps both until the pointer leaves the bar, and an animated
// window keeps the button for good, an empty "››". The window must not
// animate its bars (QMainWindow::setAnimated(false)).
void CollapseOverflowWhenRoom(QToolBar& bar);
