// Fonts at other zooms: one entry per (font, zoom), small text in faces made
// for small sizes, zooms dropped without touching the others.

#include "spreadsheet/drawingml/Units.h"
#include "spreadsheet/model/styles/ssZoomFonts.h"

#include <gtest/gtest.h>

namespace {

// Builds a key font from a size in points, which must fit the 8-bit Size field. Colour and style
// keep their initial values.
TssFontRec Font(const QString& face, int size, int16_t rotation = 0, uint8_t charset = 0)
{
    TssFontRec font;
    font.SetFaceName(face);
    font.Size = int8_t(size);
    font.Rotation = rotation;
    font.Charset = charset;
    return font;
}

// Fixes the resolution at 96 pixels an inch so that the expected pixel sizes hold on any machine.
// The setting lies outside the list, so the former value is put back after each test.
class ZoomFontsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = ScreenPixelsPerInch();
        SetScreenPixelsPerInch(96);
    }
    void TearDown() override { SetScreenPixelsPerInch(saved); }
    int saved = 96;
    TFontPtrZoomBucketList list;
};

TEST_F(ZoomFontsTest, OneEntryPerFontAndZoom)
{
    TssFontRec arial = Font(QStringLiteral("Arial"), 10);
    PssFontRec at100 = list.GetZoomedFont(arial, 100);
    PssFontRec at150 = list.GetZoomedFont(arial, 150);
    EXPECT_NE(at100, at150);
    EXPECT_EQ(list.GetZoomedFont(arial, 150), at150);
    // At 15 points the text needs no substitute face, so the lookup by text ends at the same entry
    // as the lookup by font.
    EXPECT_EQ(list.GetFontForText(QStringLiteral("abc"), arial, 150), at150);
    // 10 points at 150 percent are 15 points, which is 15 * 96 / 72 = 20 pixels; at 100 percent
    // 13.33 pixels round to 13.
    EXPECT_EQ(at150->Size, 15);
    EXPECT_EQ(at150->Handle.pixelSize(), 20);
    EXPECT_EQ(at100->Handle.pixelSize(), 13);
    // Another colour is another key.
    TssFontRec red = arial;
    red.Color = 0xFF;
    EXPECT_NE(list.GetZoomedFont(red, 150), at150);
    // An empty text needs no zoomed entry: the address of the font passed in comes back.
    EXPECT_EQ(list.GetFontForText(QString(), arial, 150), &arial);
}

TEST_F(ZoomFontsTest, SmallTextGetsSmallFaces)
{
    struct Case {
        const char* why;
        QString text;
        TssFontRec font;
        int zoom;
        QString face;    // of the entry
        QString family;  // drawn with
        bool antialiased;
    };
    const QString arial = QStringLiteral("Arial");
    // At 50 percent the 10 points become 5, at 75 percent 7.5. U+0141 lies outside Latin-1, so it
    // asks for the wide face, as rotated text does. At 7.5 points the face is replaced but
    // antialiasing stays on.
    const Case cases[] = {
        {"large enough at 100", QStringLiteral("abc"), Font(arial, 10), 100, arial, arial, true},
        {"Latin-1 text at 50", QStringLiteral("abc"), Font(arial, 10), 50, ssSmallTextFace,
         QStringLiteral("DejaVu Sans"), false},
        {"wide text at 50", QStringLiteral("ab\u0141"), Font(arial, 10), 50, ssSmallWideTextFace,
         QStringLiteral("Liberation Sans"), false},
        {"rotated at 50", QStringLiteral("abc"), Font(arial, 10, 90), 50, ssSmallWideTextFace,
         QStringLiteral("Liberation Sans"), false},
        {"charset 2 never substituted", QStringLiteral("abc"), Font(arial, 10, 0, 2), 50, arial, arial, true},
        {"just under 8 points stays antialiased above 7", QStringLiteral("abc"), Font(arial, 10), 75,
         ssSmallTextFace, QStringLiteral("DejaVu Sans"), true},
    };
    for (const Case& c : cases) {
        TssFontRec font = c.font;
        PssFontRec got = list.GetFontForText(c.text, font, c.zoom);
        EXPECT_EQ(got->GetFaceName(), c.face) << c.why;
        EXPECT_EQ(got->Handle.family(), c.family) << c.why;
        EXPECT_EQ(got->Handle.styleStrategy() != QFont::NoAntialias, c.antialiased) << c.why;
        // Asking again must return the same pointer, so substituted entries are kept like the
        // others.
        EXPECT_EQ(list.GetFontForText(c.text, font, c.zoom), got) << c.why;
    }
}

TEST_F(ZoomFontsTest, RemovingAZoomKeepsTheOthers)
{
    TssFontRec arial = Font(QStringLiteral("Arial"), 10);
    PssFontRec at100 = list.GetZoomedFont(arial, 100);
    list.GetZoomedFont(arial, 150);
    list.GetFontForText(QStringLiteral("x"), arial, 50);
    std::vector<int> zooms;
    list.GetZooms(zooms);
    // Sorted first because the test relies on no particular order from GetZooms.
    std::sort(zooms.begin(), zooms.end());
    EXPECT_EQ(zooms, (std::vector<int>{50, 100, 150}));
    list.RemoveZoom(150);
    list.RemoveZoom(50);
    // The vector still holds three zooms from before, so the result shows that GetZooms replaces
    // its content.
    list.GetZooms(zooms);
    EXPECT_EQ(zooms, (std::vector<int>{100}));
    // Removing other zooms must not move or rebuild this entry, as callers may still hold its
    // pointer.
    EXPECT_EQ(list.GetZoomedFont(arial, 100), at100);
    EXPECT_EQ(at100->Size, 10);
    list.Clear();
    list.GetZooms(zooms);
    EXPECT_TRUE(zooms.empty());
}

} // namespace
