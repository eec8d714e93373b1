/*
 * Starts a QGuiApplication so that a screen exists, then checks that the font entries of a fresh
 * style cache carry sizes and widths measured on it.
 */
#include "spreadsheet/model/styles/ssFontHandles.h"
#include "spreadsheet/model/styles/ssStyleCache.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

// Runs last in its own scope: the other tests of this program see no screen.
TEST(FontScreenTest, EntriesAreMeasuredOnTheScreen)
{
    // QGuiApplication keeps referring to argc and argv while it lives, so they are static rather
    // than temporaries.
    static int argc = 1;
    static char name[] = "spreadsheet_styles_tests";
    static char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    ASSERT_TRUE(ScreenAvailable());

    TssStyleCache cache(nullptr);
    const TssFontRec& font = *cache.GetDefaultRec()->Font;
    EXPECT_GT(font.LineHeight, 0);
    EXPECT_GT(font.ZeroWidth, 0);
    EXPECT_EQ(font.HashesWidth, QFontMetrics(font.Handle).horizontalAdvance(QStringLiteral("##")));
    // Adding 36, half of 72, rounds points to the nearest pixel: at 96 pixels an inch (960 + 36) /
    // 72 gives 13.
    EXPECT_EQ(font.Handle.pixelSize(), (10 * ScreenPixelsPerInch() + 36) / 72);

    const QFontMetrics metrics(font.Handle);
    int widest = 0;
    for (char c = '0'; c <= '9'; ++c)
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(c)));
    EXPECT_EQ(cache.GetMaxDigitWidth(), widest);

    const TssFontRec* bold = cache.FindOrAddFont(QStringLiteral("Default"), fsBold | fsItalic, 0, 0, 5, 1);
    EXPECT_EQ(bold->Handle.family(), QStringLiteral("Arial"));
    EXPECT_TRUE(bold->Handle.bold());
    EXPECT_TRUE(bold->Handle.italic());
    EXPECT_EQ(CreateFontHandle(*bold, 5, true).styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);
}

} // namespace
