#pragma once
// Small pieces the dialogs of the forms build themselves from.

#include <QString>

#include <initializer_list>
#include <utility>

class QLabel;
class QWidget;

// A label that shows its text as typed, never as rich text.
QLabel* PlainLabel(QWidget* parent, const QString& text = {});

// Puts each label left of its field, one row every 30 pixels from `top`, in
// the resource's measures at 96 pixels per inch scaled to the screen; returns
// the bottom of the last field.
int LayOutFieldRows(std::initializer_list<std::pair<QWidget*, QWidget*>> rows, int top, int labelWidth,
                    int fieldWidth);
