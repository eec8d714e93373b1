/*
 * Checks how the icons and data bars of a cell are numbered, sized, placed and painted. The
 * functions under test are static, so there is no fixture: a test fills a TssMFCCellResult where
 * one is needed, calls the function and compares rectangles or pixels. Numbers, sizes and places
 * are checked from tables of cases, and bars by reading back a small image. The last test paints
 * icons and bars on one sheet for viewing and needs an application object, because it also draws
 * text.
 */
#include "spreadsheet/model/mfc/MFCFixture.h"

#include "spreadsheet/paint/ssMFCRessources.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>

namespace {

TEST(MFCRessourcesTest, PicturesAreNumberedSetAfterSet)
{
    struct Case {
        int set, list, icon, id;
    };
    // A set's pictures follow each other list by list. Set 0 has three icons in three lists, nine
    // numbers, so set 1 starts at 6109; list 1, icon 2 of set 0 is 6100 + 3 + 2 = 6105. With five
    // icons, set 19 reaches 6310 + 2 * 5 + 4 = 6324.
    const Case cases[] = {{0, 0, 0, 6100}, {1, 0, 0, 6109}, {7, 0, 0, 6163}, {8, 0, 0, 6172}, {10, 0, 0, 6196},
                          {13, 0, 0, 6232}, {19, 0, 0, 6310}, {19, 2, 4, 6324}, {0, 1, 2, 6105}, {0, 2, 0, 6106}};
    for (const Case& c : cases)
        EXPECT_EQ(TssMFCRessources::ResourceId(c.set, c.list, c.icon), c.id) << c.set << "/" << c.list << "/" << c.icon;
    int pictures = 0;
    for (int set = 0; set < ssIconSetCount; ++set)
        for (int list = 0; list < 3; ++list)
            for (int icon = 0; icon < IconCountOf(set); ++icon) {
                const QImage* image = TssMFCRessources::GetImage(set, list, icon);
                // Stops the test on a null picture, since the next check reads through the
                // pointer.
                ASSERT_TRUE(image);
                const int sides[3] = {12, 16, 24};
                EXPECT_EQ(image->width(), sides[list]);
                ++pictures;
            }
    // The pictures found must be as many as the numbers in the range, so an icon added to a set
    // has to move the last number too.
    EXPECT_EQ(pictures, TssMFCRessources::LastResourceId - TssMFCRessources::FirstResourceId + 1);
}

TEST(MFCRessourcesTest, IconSizesSnapToThePictureLists)
{
    struct Case {
        int set, icon, textHeight;
        bool exists;
        int size, list;
    };
    // The text height picks the list: 14 gives the 12 pixel pictures, 20 the 16 and 30 the 24. At
    // 8 the icon shrinks to 7, below the smallest picture, and stays with list 0. An icon that
    // does not exist still gets a size and a list; the return value alone tells it apart.
    const Case cases[] = {
        {0, 0, 14, true, 12, 0}, {0, 0, 20, true, 16, 1}, {0, 0, 30, true, 24, 2}, {0, 0, 8, true, 7, 0},
        {0, 3, 14, false, 12, 0}, // "NoIcons" lands past the set's pictures
        {25, 0, 14, false, 12, 0}, {0, -1, 14, false, 12, 0},
    };
    for (const Case& c : cases) {
        // Start values that no case expects of these results, so each one has to be written by the
        // call.
        int h = 0, w = 0, list = -1;
        EXPECT_EQ(TssMFCRessources::GetIconSize(c.set, c.icon, c.textHeight, h, w, list), c.exists) << c.textHeight;
        EXPECT_EQ(h, c.size) << c.textHeight;
        EXPECT_EQ(w, c.size) << c.textHeight;
        EXPECT_EQ(list, c.list) << c.textHeight;
    }
}

TEST(MFCRessourcesTest, IconsArePlacedByTheCellsAlignment)
{
    TssCellStyleRec style;
    struct Case {
        const char* what;
        uint8_t horz, vert;
        bool hide;
        TRect expected;
    };
    // With a text height of 14 the icon is 12 wide and keeps 2 pixels from the edges: left at 10 +
    // 2 = 12, bottom aligned top at 50 - 2 - 12 = 36, centred top at (20 + 50 - 12) / 2 = 29. The
    // horizontal alignment counts once the value is hidden: right gives 110 - 2 - 12 = 96, while a
    // shown value keeps the icon at the left.
    const TRect cell{10, 20, 110, 50};
    const Case cases[] = {
        {"left, centred", haGeneral, vaCenter, false, {12, 29, 24, 41}},
        {"bottom", haGeneral, vaBottom, false, {12, 36, 24, 48}},
        {"top", haGeneral, vaTop, false, {12, 22, 24, 34}},
        {"value hidden, right aligned", haRight, vaTop, true, {96, 22, 108, 34}},
        {"value hidden, centred", haCenter, vaTop, true, {54, 22, 66, 34}},
        {"value shown, right aligned", haRight, vaTop, false, {12, 22, 24, 34}},
    };
    for (const Case& c : cases) {
        style.HorzAlign = c.horz;
        style.VertAlign = c.vert;
        TssMFCCellResult result;
        // The result points at the style and does not own it, so the style lives outside the loop
        // and is changed before each call.
        result.StyleRec = &style;
        result.HasIcon = true;
        result.IconSet = 0;
        result.IconIndex = 1;
        result.HideValue = c.hide;
        TRect icon;
        int textStart = 0;
        TssMFCRessources::GetIconRect(cell, result, icon, false, 14, textStart);
        EXPECT_EQ(icon, c.expected) << c.what << ": " << icon.Left << "," << icon.Top << "," << icon.Right << ","
                                    << icon.Bottom;
        // The 2 pixel gap plus the 12 pixel icon, the same whether or not the value is hidden.
        EXPECT_EQ(textStart, 14) << c.what;
    }
    TssMFCCellResult none;
    none.StyleRec = &style;
    none.HasIcon = true;
    none.IconSet = 0;
    none.IconIndex = 3;
    // Filled beforehand, so the empty rectangle expected below shows that the call clears it when
    // the icon does not exist.
    TRect icon{1, 2, 3, 4};
    int textStart = 0;
    TssMFCRessources::GetIconRect(cell, none, icon, false, 14, textStart);
    EXPECT_EQ(icon, TRect{});
    EXPECT_EQ(textStart, 0);
}

// Columns of row `y` painted in `color`.
std::vector<int> Painted(const QImage& image, int y, QRgb color)
{
    std::vector<int> xs;
    // The top byte is masked off, so alpha plays no part in the match. Going left to right keeps
    // the list sorted, which lets the caller take its ends as the bar's edges.
    for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF))
            xs.push_back(x);
    return xs;
}

TEST(MFCRessourcesTest, DataBarPixels)
{
    // Positions are percentages, and with an area 100 pixels wide one percent is one pixel. End 75
    // paints columns 1 to 75, or 26 to 100 from the right. An axis at 50 takes column 51 for
    // itself: a negative bar to 25 covers 26 to 50, a positive one to 80 covers 52 to 80.
    struct Case {
        const char* what;
        double axis, end;
        bool hasAxis, positive, rightToLeft;
        int first, last; // painted columns of the bar, image coordinates
        int axisAt;      // -1: none
    };
    // The cell is 102 pixels wide: the bar area starts at 1 and is 100 wide.
    const Case cases[] = {
        {"end 75 covers 75 pixels", 0, 75, false, true, false, 1, 75, -1},
        {"right to left", 0, 75, false, true, true, 26, 100, -1},
        {"negative with a middle axis", 50, 25, true, false, false, 26, 50, 51},
        {"positive with a middle axis", 50, 80, true, true, false, 52, 80, 51},
        {"no number is no bar", 0, std::nan(""), false, true, false, -1, -1, -1},
        {"beyond the area is clamped", 0, 250, false, true, false, 1, 100, -1},
    };
    // QRgb has blue in its low byte while BarColor has it in its third, so this and the 0xFF0000
    // below are the same blue.
    const QRgb blue = 0xFF0000FF;
    for (const Case& c : cases) {
        QImage image(102, 20, QImage::Format_RGB32);
        image.fill(Qt::black);
        TssMFCCellResult result;
        result.HasDataBar = true;
        result.DataBar.AxisPosition = c.axis;
        result.DataBar.EndPosition = c.end;
        result.DataBar.HasAxis = c.hasAxis;
        result.DataBar.Positive = c.positive;
        result.DataBar.RightToLeft = c.rightToLeft;
        // A gradient would vary the colour along the bar, and the exact match on one colour would
        // miss columns.
        result.DataBar.Gradient = false;
        result.DataBar.BarColor = 0xFF0000; // blue
        result.DataBar.AxisColor = 0x00FF00;
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter painter(&image);
            TssMFCRessources::DrawDataBar(result, painter, TRect{0, 0, 102, 20});
        }
        const std::vector<int> xs = Painted(image, 10, blue);
        if (c.first < 0) {
            EXPECT_TRUE(xs.empty()) << c.what;
        } else {
            ASSERT_FALSE(xs.empty()) << c.what;
            EXPECT_EQ(xs.front(), c.first) << c.what;
            EXPECT_EQ(xs.back(), c.last) << c.what;
            // As many columns as lie between the two ends means the bar has no gaps.
            EXPECT_EQ(int(xs.size()), c.last - c.first + 1) << c.what;
        }
        bool axis = false;
        // One matching row is enough, so a dashed axis would pass as well. The test on axisAt
        // comes first to keep column -1 from being read.
        for (int y = 0; y < 20; ++y)
            axis = axis || (c.axisAt >= 0 && (image.pixel(c.axisAt, y) & 0xFFFFFF) == 0x00FF00);
        EXPECT_EQ(axis, c.axisAt >= 0) << c.what;
    }
}

// All the icon sets at their three sizes and a few bars, for the eye: written
// when HX_MFC_SHOTS names a folder.
TEST(MFCRessourcesTest, SampleSheet)
{
    // Text needs the font database, which needs the application.
    static int argc = 1;
    static char name[] = "spreadsheet_mfc_tests";
    static char* argv[] = {name, nullptr};
    // The application keeps referring to argc and argv for as long as it lives, so all of them are
    // static. An instance that already exists is used as it is, as Qt allows just one.
    static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
    QImage image(560, 20 * 32 + 140, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(QFont(QStringLiteral("Sans"), 8));
        for (int set = 0; set < ssIconSetCount; ++set) {
            const int y = 8 + set * 32;
            painter.setPen(Qt::black);
            painter.drawText(4, y + 16, QString::fromLatin1(IconSetInfo(set).Name));
            int x = 130;
            for (int list = 0; list < 3; ++list) {
                for (int icon = 0; icon < IconCountOf(set); ++icon) {
                    const QImage* picture = TssMFCRessources::GetImage(set, list, icon);
                    // Centres the picture in a band 24 high, the largest size: one of 12 moves
                    // down by 6.
                    painter.drawImage(x, y + (24 - picture->height()) / 2, *picture);
                    x += picture->width() + 3;
                }
                x += 14;
            }
        }
        // Each row holds the axis, the end, and 1 for a positive bar or 0 for a negative one; an
        // axis above 0 also turns the axis line on.
        const double ends[][3] = {{0, 75, 1}, {0, 30, 1}, {50, 25, 0}, {50, 90, 1}, {36.67, 10, 0}};
        for (int i = 0; i < 5; ++i) {
            TssMFCCellResult result;
            result.HasDataBar = true;
            result.DataBar.AxisPosition = ends[i][0];
            result.DataBar.EndPosition = ends[i][1];
            result.DataBar.Positive = ends[i][2] > 0;
            result.DataBar.HasAxis = ends[i][0] > 0;
            result.DataBar.BarColor = ends[i][2] > 0 ? 0xC68E63 : 0x0000FF;
            result.DataBar.Border = i == 1;
            result.DataBar.BorderColor = 0x804000;
            const int y = 20 * 32 + 10 + i * 25;
            painter.setPen(QColor(220, 220, 220));
            // A one pixel pen makes this outline cover 151 by 23 pixels, exactly the rectangle
            // handed to DrawDataBar, whose right and bottom are exclusive.
            painter.drawRect(130, y, 150, 22);
            TssMFCRessources::DrawDataBar(result, painter, TRect{130, y, 281, y + 23});
        }
    }
    const QByteArray dir = qgetenv("HX_MFC_SHOTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        EXPECT_TRUE(image.save(QString::fromLocal8Bit(dir) + QStringLiteral("/mfc-icons-and-bars.png")));
    }
}

} // namespace
