#pragma once
// Bold captions placed at fixed positions in the campaign dialogs' panels.

#include "common/lang/LanguageStrings.h"

#include <QString>

class QLabel;
class QWidget;

// A new bold, transparent label owned by `parent`, at (left, top), showing
// `caption` as plain text.
QLabel* CreateBoldLabel(QWidget* parent, const QString& caption, int left, int top);
// The same with the current language's text of the record.
QLabel* CreateBoldLabelText(QWidget* parent, const TLanguageStrings& text, int left, int top);
