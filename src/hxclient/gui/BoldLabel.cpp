/*
 * Creates bold captions as child labels, from plain or translated text.
 */
#include "hxclient/gui/BoldLabel.h"

#include "common/lang/LanguageManager.h"

#include <QLabel>

QLabel* CreateBoldLabel(QWidget* parent, const QString& caption, int left, int top)
{
    auto* label = new QLabel(parent);
    // Markup characters in a caption appear literally.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setText(caption);
    label->setAutoFillBackground(false);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->move(left, top);
    // Needs the final font and text, which determine the size.
    label->adjustSize();
    // A child added to an already visible parent stays hidden until shown.
    label->show();
    return label;
}

QLabel* CreateBoldLabelText(QWidget* parent, const TLanguageStrings& text, int left, int top)
{
    return CreateBoldLabel(parent, LangText(text), left, top);
}
