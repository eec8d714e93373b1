#include "forms/support/FormWidgets.h"

#include "common/system/ScreenPixelsPerInch.h"

#include <QLabel>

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
