#pragma once
// Small pieces the dialogs of the forms build themselves from.

#include "common/gui/GuiErrorGuard.h"

#include <QAction>
#include <QString>
#include <QWidget>

#include <initializer_list>
#include <utility>

class QLabel;
class QLineEdit;
class QToolBar;
class QWidget;

// A label that shows its text as typed, never as rich text.
QLabel* PlainLabel(QWidget* parent, const QString& text = {});
// The same in bold on a transparent background, sized to its text: the
// captions over fields and panels. A `pixelSize` above 0 sets the font's
// height in pixels.
QLabel* BoldLabel(QWidget* parent, const QString& text, int pixelSize = 0);
// A bold caption placed at (left, top) and shown, for a panel filled while
// it is on screen.
QLabel* BoldLabelAt(QWidget* parent, const QString& text, int left, int top);

// A field filled only by its button (a file chosen in a dialog): read-only,
// and drawn on the window's colour so that it does not invite typing.
void MakeButtonFilledField(QLineEdit* edit);

// Where the rows of labelled fields stand, in the resource's measures at 96
// pixels per inch: each label from `Left`, lowered by `LabelDrop` to its
// field's text line, the field `Gap` pixels right of the label, a row every
// `Pitch` pixels.
struct TFieldRowMeasures {
    int LabelWidth = 0;
    int FieldWidth = 0;
    int Left = 0;
    int Gap = 6;
    int LabelDrop = 3;
    int LabelHeight = 20;
    int FieldHeight = 23;
    int Pitch = 30;
};

using TFieldRows = std::initializer_list<std::pair<QWidget*, QWidget*>>;

// Puts each label left of its field, the first row at `top` (at 96 pixels per
// inch), scaled to the screen; returns the bottom of the last field.
int LayOutFieldRows(TFieldRows rows, int top, const TFieldRowMeasures& measures);
// The same with the other measures as they stand above.
int LayOutFieldRows(TFieldRows rows, int top, int labelWidth, int fieldWidth);

// The row of a window's tool bar: the bar, and at the row's right end the
// window's close action on a bar of its own, so that however narrow the
// window the close button never folds into the bar's overflow menu. The row
// takes the bar's place in the window's layout.
QWidget* ToolBarRowWithClose(QToolBar* bar, QAction* close);

// An action of `form` (its shortcut works while the form has the focus) that
// runs `handler`, then `after` (the form's update of its actions' states).
template <typename FHandler, typename FAfter>
QAction* AddFormAction(QWidget* form, FHandler handler, FAfter after)
{
    auto* action = new QAction(form);
    form->addAction(action);
    GuardedConnect(action, &QAction::triggered, form, [handler, after] {
        handler();
        after();
    });
    return action;
}
