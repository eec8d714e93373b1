// The small pieces the forms' dialogs are built from: plain and bold labels,
// rows of labelled fields.

#include "forms/support/FormWidgets.h"

#include "common/lang/LanguageManager.h"
#include "common/system/ScreenPixelsPerInch.h"

#include <QLabel>
#include <QLineEdit>

#include <functional>

#include <gtest/gtest.h>

namespace {

// The string holds markup on purpose. Left to guess its format, a QLabel would take it for rich
// text, and text() returns the raw string in either case, so the textFormat checks are what prove
// the tags are displayed as typed.
TEST(FormWidgets, LabelsShowTheirTextAsTyped)
{
    QWidget parent;
    const QString rich = QStringLiteral("<b>not rich</b>");
    QLabel* plain = PlainLabel(&parent, rich);
    EXPECT_EQ(plain->parent(), &parent);
    EXPECT_EQ(plain->textFormat(), Qt::PlainText);
    EXPECT_EQ(plain->text(), rich);
    EXPECT_FALSE(plain->font().bold());

    QLabel* bold = BoldLabel(&parent, rich);
    EXPECT_EQ(bold->parent(), &parent);
    EXPECT_EQ(bold->textFormat(), Qt::PlainText);
    EXPECT_TRUE(bold->font().bold());
    EXPECT_FALSE(bold->autoFillBackground());
    EXPECT_TRUE(bold->testAttribute(Qt::WA_TranslucentBackground));
    // No layout places the label here, so it has to come already sized to its bold text.
    EXPECT_EQ(bold->size(), bold->sizeHint());

    QLabel* small = BoldLabel(&parent, rich, 11);
    EXPECT_EQ(small->font().pixelSize(), 11);
    EXPECT_TRUE(small->font().bold());
}

TEST(FormWidgets, BoldCaptionAtThePosition)
{
    // LangText picks its string by the current language, so a manager is installed and set to
    // English first; the last line takes it out again.
    SetLanguages(std::make_shared<TLanguageManager>());
    Languages()->SetLanguage(lgEnglish);
    QWidget parent;
    QLabel* label = BoldLabelAt(&parent, QStringLiteral("<b>not rich</b>"), 12, 34);
    EXPECT_EQ(label->parent(), &parent);
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->pos(), QPoint(12, 34));
    EXPECT_FALSE(label->autoFillBackground());
    // The parent is never shown, so isVisible would be false whatever the label does; isHidden
    // tells whether the label itself was left hidden.
    EXPECT_FALSE(label->isHidden());

    static const TLanguageStrings kCaption = {u"Modèle", u"Model"};
    QLabel* text = BoldLabelAt(&parent, LangText(kCaption), 1, 2);
    EXPECT_EQ(text->text(), QStringLiteral("Model"));
    EXPECT_TRUE(text->font().bold());
    SetLanguages(nullptr);
}

TEST(FormWidgets, FieldRowsFollowTheirMeasuresScaledToTheScreen)
{
    // Rectangles are x, y, width, height in screen pixels, and bottom is the lower edge of the
    // last row, without a further pitch. In the default case at 96 the label stands at 44 + 3 =
    // 47, the next field at 44 + 30 = 74, and the bottom is 74 + 23 = 97. At 144 halves round up:
    // 47 becomes 70.5, so 71.
    struct Case {
        int ppi;
        QRect firstLabel, firstField, secondLabel, secondField;
        int bottom;
    };
    using TLayOut = std::function<int(TFieldRows)>;
    const auto check = [](const Case& c, const TLayOut& layOut) {
        SCOPED_TRACE(c.ppi);
        TScreenMetrics::SetPixelsPerInch(c.ppi);
        QWidget parent;
        QLabel* first = PlainLabel(&parent);
        auto* firstField = new QLineEdit(&parent);
        QLabel* second = PlainLabel(&parent);
        auto* secondField = new QLineEdit(&parent);
        EXPECT_EQ(layOut({{first, firstField}, {second, secondField}}), c.bottom);
        EXPECT_EQ(first->geometry(), c.firstLabel);
        EXPECT_EQ(firstField->geometry(), c.firstField);
        EXPECT_EQ(second->geometry(), c.secondLabel);
        EXPECT_EQ(secondField->geometry(), c.secondField);
        // The resolution is shared by the whole program, so it goes back to 96 for the next case
        // and the tests after it.
        TScreenMetrics::SetPixelsPerInch(96);
    };
    // Every measure but the widths as they stand by default: labels lowered by
    // 3 to their fields' text line, a row every 30.
    for (const Case& c : {Case{96, {0, 47, 90, 20}, {96, 44, 220, 23}, {0, 77, 90, 20}, {96, 74, 220, 23}, 97},
                          Case{144, {0, 71, 135, 30}, {144, 66, 330, 35}, {0, 116, 135, 30}, {144, 111, 330, 35}, 146}})
        check(c, [](TFieldRows rows) { return LayOutFieldRows(rows, 44, 90, 220); });
    // Each measure given: rows from 48, each field right against its label,
    // both 21 high, a row every 28.
    const TFieldRowMeasures measures{.LabelWidth = 100, .FieldWidth = 200, .Left = 48, .Gap = 0, .LabelDrop = 0,
                                     .LabelHeight = 21, .FieldHeight = 21, .Pitch = 28};
    // The gap of 0 puts the field at 48 + 100 = 148, and the bottom is 100 + 28 + 21 = 149. At 144
    // the height 31.5 becomes 32, so the bottom is 192 + 32 = 224.
    for (const Case& c : {Case{96, {48, 100, 100, 21}, {148, 100, 200, 21}, {48, 128, 100, 21}, {148, 128, 200, 21}, 149},
                          Case{144, {72, 150, 150, 32}, {222, 150, 300, 32}, {72, 192, 150, 32}, {222, 192, 300, 32}, 224}})
        check(c, [&](TFieldRows rows) { return LayOutFieldRows(rows, 100, measures); });
}

} // namespace
