// Cell text layout: line positions, wrapping and the bound on measuring.

#include "spreadsheet/paint/ssViewText.h"

#include <gtest/gtest.h>


namespace {

QFont TestFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(13);
    return font;
}

TEST(ViewTextTest, SingleLinePositions)
{
    struct Case {
        uint8_t vert;
        uint8_t horz;
        int x;
        int y;
    } cases[] = {
        {vaCenter, haLeft, 13, 104}, // a 13-px line in 20 px starts 4 px down
        {vaTop, haLeft, 13, 101},
        {vaBottom, haRight, 107, 107},
        {vaCenter, haCenter, 60, 104},
    };
    for (const Case& c : cases) {
        TssViewText out;
        LayoutText(QStringLiteral("ab"), TRect{10, 100, 110, 120}, true, TestFont(), 13, out, false, c.vert, c.horz);
        ASSERT_EQ(out.Lines.size(), 1u);
        EXPECT_EQ(out.Lines[0].X, c.x);
        EXPECT_EQ(out.Lines[0].Y, c.y);
    }
}

TEST(ViewTextTest, WrappedLinesFitTheirWidth)
{
    const QFont font = TestFont();
    const QFontMetrics metrics(font);
    // Two words: the width holds the first, the space and one more letter.
    const int twoWords = metrics.horizontalAdvance(QStringLiteral("ab c")) + 2 + 6;
    TssViewText out;
    LayoutText(QStringLiteral("ab cd"), TRect{0, 0, twoWords, 200}, true, font, 15, out, true, vaTop, haLeft);
    ASSERT_EQ(out.Lines.size(), 2u);
    EXPECT_EQ(out.Lines[0].Text, QStringLiteral("ab"));
    EXPECT_EQ(out.Lines[1].Text, QStringLiteral("cd"));
    // Lines that an estimate alone would let through are measured.
    LayoutText(QStringLiteral("Wrapped text in a taller row of wide WWWW words"), TRect{0, 0, 110, 400}, true, font, 15,
               out, true, vaTop, haLeft);
    ASSERT_GT(out.Lines.size(), 2u);
    for (const TssTextLine& line : out.Lines) {
        if (line.Text.size() > 1) {
            EXPECT_LE(metrics.horizontalAdvance(line.Text), 108) << line.Text.toStdString();
        }
    }
}

TEST(ViewTextTest, LongTextWithoutBreaksStopsAtTheCellBottom)
{
    const QString huge(32767, QChar(u'm'));
    TssViewText out;
    LayoutText(huge, TRect{0, 0, 85, 20}, true, TestFont(), 15, out, true, vaTop, haLeft);
    EXPECT_LE(out.Lines.size(), 3u);
    EXPECT_FALSE(out.Lines.empty());
    EXPECT_LT(out.Lines[0].Text.size(), 20);
}

} // namespace
