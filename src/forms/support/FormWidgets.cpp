#include "forms/support/FormWidgets.h"

#include "common/system/ScreenPixelsPerInch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>

QLabel* PlainLabel(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

int LayOutFieldRows(std::initializer_list<std::pair<QWidget*, QWidget*>> rows, int top, int labelWidth,
                    int fieldWidth)
{
    const auto s = [](int v) { return ScaleToScreenPPI(v); };
    int y = s(top);
    int bottom = y;
    for (const auto& [label, field] : rows) {
        // Lowered to the field's text line, and no lower than the field's bottom.
        label->setGeometry(0, y + s(3), s(labelWidth), s(20));
        field->setGeometry(s(labelWidth + 6), y, s(fieldWidth), s(23));
        bottom = y + s(23);
        y += s(30);
    }
    return bottom;
}

QWidget* ToolBarRowWithClose(QToolBar* bar, QAction* close)
{
    auto* row = new QWidget(bar->parentWidget());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bar->setParent(row);
    layout->addWidget(bar, 1);
    auto* closing = new QToolBar(row);
    closing->setToolButtonStyle(bar->toolButtonStyle());
    closing->setMovable(false);
    closing->addSeparator();
    closing->addAction(close);
    layout->addWidget(closing);
    return row;
}
