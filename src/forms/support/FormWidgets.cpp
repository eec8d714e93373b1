/*
 * Builds captions, lays out label-and-field rows and puts a close button beside a tool bar. The
 * caption helpers build on one another: the placed one calls the bold one, which calls the plain
 * one, so the plain-text format set there holds for all three. Row measures stay at 96 pixels per
 * inch until the widgets are placed, when each is scaled to the screen.
 */
#include "forms/support/FormWidgets.h"

#include "common/system/ScreenPixelsPerInch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>

QLabel* PlainLabel(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* BoldLabel(QWidget* parent, const QString& text, int pixelSize)
{
    QLabel* label = PlainLabel(parent);
    QFont font = label->font();
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    font.setBold(true);
    label->setFont(font);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAutoFillBackground(false);
    // Text comes after the font because adjustSize measures the label with both.
    label->setText(text);
    label->adjustSize();
    return label;
}

QLabel* BoldLabelAt(QWidget* parent, const QString& text, int left, int top)
{
    QLabel* label = BoldLabel(parent, text);
    label->move(left, top);
    // A child created under a parent already on screen stays hidden until it is shown.
    label->show();
    return label;
}

void MakeButtonFilledField(QLineEdit* edit)
{
    edit->setReadOnly(true);
    QPalette palette = edit->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, palette.color(group, QPalette::Window));
    edit->setPalette(palette);
}

int LayOutFieldRows(TFieldRows rows, int top, const TFieldRowMeasures& measures)
{
    const auto s = [](int v) { return ScaleToScreenPPI(v); };
    const TFieldRowMeasures& m = measures;
    int y = s(top);
    // With no rows, the scaled top is returned as the bottom.
    int bottom = y;
    for (const auto& [label, field] : rows) {
        label->setGeometry(s(m.Left), y + s(m.LabelDrop), s(m.LabelWidth), s(m.LabelHeight));
        field->setGeometry(s(m.Left + m.LabelWidth + m.Gap), y, s(m.FieldWidth), s(m.FieldHeight));
        bottom = y + s(m.FieldHeight);
        // At 96 pixels per inch, with top 10 and the default measures, two rows start at 10 and
        // 40, and the result is 63.
        y += s(m.Pitch);
    }
    return bottom;
}

int LayOutFieldRows(TFieldRows rows, int top, int labelWidth, int fieldWidth)
{
    return LayOutFieldRows(rows, top, TFieldRowMeasures{.LabelWidth = labelWidth, .FieldWidth = fieldWidth});
}

QWidget* ToolBarRowWithClose(QToolBar* bar, QAction* close)
{
    auto* row = new QWidget(bar->parentWidget());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The new row took the bar's parent above; after this call the bar's parent is the row itself,
    // so the order matters.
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
