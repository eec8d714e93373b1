#pragma once
// Small pieces the dialogs of the forms build themselves from.

#include <QString>

#include <initializer_list>
#include <utility>

class QAction;
class QLabel;
class QToolBar;
class QWidget;

// A label that shows its text as typed, never as rich text.
QLabel* PlainLabel(QWidget* parent, const QString& text = {});

// Puts each label left of its field, one row every 30 pixels from `top`, in
// the resource's measures at 96 pixels per inch scaled to the screen; returns
// the bottom of the last field.
int LayOutFieldRows(std::initializer_list<std::pair<QWidget*, QWidget*>> rows, int top, int labelWidth,
                    int fieldWidth);

// The row of a window's tool bar: the bar, and at the row's right end the
// window's close action on a bar of its own, so that however narrow the
// window the close button never folds into the bar's overflow menu. The row
// takes the bar's place in the window's layout.
QWidget* ToolBarRowWithClose(QToolBar* bar, QAction* close);
