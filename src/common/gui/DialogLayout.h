#pragma once
// Layout helpers shared by the program's simple dialogs and lists.

#include <QRect>
#include <QString>

class QAction;
class QPushButton;
class QTreeWidgetItem;
class QWidget;
class TPatchedListView;

// The screen's vertical pixels per inch, read once at start-up from the
// primary screen; dialog measures scale by it (ScaleToScreenPPI).
void InitScreenPixelsPerInch();

// Lays out a dialog made of one content panel and an OK button, with an
// optional Cancel button: placement 0 puts the buttons right of the panel,
// placement 1 below it; any other placement only sets the captions and the
// panel's place and anchors.
void LayoutDialogButtons(QWidget* form, QWidget* panel, QPushButton* okButton, int placement,
                         QPushButton* cancelButton = nullptr);

// Caption := text; hint := the text without a trailing "...".
void SetActionCaptionAndHint(QAction* action, const QString& text);

// The rectangle of sub-item `column` (1 or more) of `item`, in the list's
// viewport coordinates.
void ListViewColumnRect(const TPatchedListView& listView, const QTreeWidgetItem* item, int column, QRect& rect);
