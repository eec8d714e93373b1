// The slanted sheet tabs: their colours, gradient lines, caption colours,
// margins and spacing, the registration by name, and what a tab looks like.

#include "spreadsheet/paint/ssTabControlPainter.h"

#include "support/spreadsheet/GoldenImage.h"
#include "support/spreadsheet/TabColours.h"

#include <QCommonStyle>
#include <QPainter>
#include <QStyleOptionTab>
#include <QTabBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QColor kFace(0xEF, 0xEF, 0xEF);
const QColor kNavy(0x00, 0x00, 0x80);
const QColor kTabYellow(0xFF, 0xFF, 0x00);

TEST(TabControlPainterRules, TabColourFallsBackAndLightensUnderTheMouse)
{
    const QColor parent(0x40, 0x80, 0xC0);
    struct {
        QColor own;
        bool parentBackground;
        bool selected;
        bool hot;
        QColor expected;
    } cases[] = {
        {kNavy, true, false, false, kNavy},
        {QColor(), true, false, false, kFace},
        {QColor(), false, false, false, parent},
        // Hot and not selected: button face turns silver, others mix with white (truncated).
        {QColor(), true, false, true, QColor(0xC0, 0xC0, 0xC0)},
        {kNavy, true, false, true, QColor(102, 102, 178)},
        {QColor(10, 200, 255), true, false, true, QColor(108, 222, 255)},
        // The selected tab is never lightened.
        {kNavy, true, true, true, kNavy},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TabColor(c.own, c.parentBackground, kFace, parent, c.selected, c.hot).rgb(), c.expected.rgb())
            << c.own.name().toStdString() << " hot " << c.hot << " selected " << c.selected;
    }
}

TEST(TabControlPainterRules, GradientColoursBySelectionHotAndOrientation)
{
    struct {
        bool selected, hot, upsideDown;
        QColor first, second;
    } cases[] = {
        {true, false, false, Qt::white, kNavy},
        {false, false, false, kNavy, kNavy},
        {false, true, false, kNavy, Qt::white},
        {true, false, true, kNavy, Qt::white},
        {false, true, true, Qt::white, kNavy},
    };
    for (const auto& c : cases) {
        const auto [first, second] = TabGradientColors(c.selected, c.hot, kNavy, c.upsideDown);
        EXPECT_EQ(first.rgb(), c.first.rgb());
        EXPECT_EQ(second.rgb(), c.second.rgb());
    }
}

TEST(TabControlPainterRules, BodyLinesHoldTheFirstColourToHalfThenBlend)
{
    // Height 10: h = 5, lines 0..5 the first colour, line 5 + k is first + (second - first) * k / 6.
    const QColor first(0, 0, 0);
    const QColor second(255, 120, 60);
    const std::vector<QColor> lines = TabBodyLines(first, second, 10, kFace);
    ASSERT_EQ(lines.size(), 10u);
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(lines[size_t(i)].rgb(), first.rgb()) << i;
    for (int k = 1; k <= 4; ++k) {
        const QColor expected(255 * k / 6, 120 * k / 6, 60 * k / 6);
        EXPECT_EQ(lines[size_t(5 + k)].rgb(), expected.rgb()) << k;
    }
    // Falling channels truncate towards the first colour's side.
    const std::vector<QColor> down = TabBodyLines(QColor(255, 255, 255), QColor(0, 0, 0), 10, kFace);
    EXPECT_EQ(down[6].rgb(), QColor(213, 213, 213).rgb());
    // Half of 5 is 2.5, which rounds to 2; half of 7 is 3.5, which rounds to 4.
    EXPECT_EQ(TabBodyLines(first, second, 5, kFace)[3].rgb(), QColor(255 / 3, 120 / 3, 60 / 3).rgb());
    EXPECT_EQ(TabBodyLines(first, second, 7, kFace)[4].rgb(), first.rgb());
    EXPECT_EQ(TabBodyLines(first, second, 7, kFace)[5].rgb(), QColor(255 / 5, 120 / 5, 60 / 5).rgb());
    // Flat bodies: equal colours, and white over button face.
    for (const auto& [a, b] : {std::pair{kNavy, kNavy}, std::pair{QColor(Qt::white), kFace}}) {
        for (const QColor& c : TabBodyLines(a, b, 9, kFace))
            EXPECT_EQ(c.rgb(), a.rgb());
    }
}

TEST(TabControlPainterRules, CaptionColourFollowsBrightness)
{
    struct {
        bool selected;
        QColor tab;
        QColor expected;
    } cases[] = {
        {false, kNavy, Qt::white},
        {false, kTabYellow, Qt::black},
        {true, kNavy, Qt::black},
        // 0.299 * 128 + 0.587 * 128 + 0.114 * 128 = 128 > 127.5; 127 is not.
        {false, QColor(128, 128, 128), Qt::black},
        {false, QColor(127, 127, 127), Qt::white},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TabCaptionColor(c.selected, c.tab).rgb(), c.expected.rgb()) << c.tab.name().toStdString();
}

TEST(TabControlPainterRules, MarginsAndSpacing)
{
    EXPECT_EQ(TabContentMargins(false, false, false, 4, 12, true), QMargins(14, 0, 14, 0));
    EXPECT_EQ(TabContentMargins(false, true, false, 3, 12, true), QMargins(12, 0, 13, 0));
    EXPECT_EQ(TabContentMargins(false, true, true, 2, 12, false), QMargins(6, 0, 6, 0));
    EXPECT_EQ(TabContentMargins(false, false, true, 3, 12, true), QMargins(13, 0, 12, 0));
    EXPECT_EQ(TabContentMargins(true, true, true, 2, 12, true), QMargins(10, 0, 15, 0));
    EXPECT_EQ(TabSpacing(false, 0, 12), QSize(1, -3));
    EXPECT_EQ(TabSpacing(false, 2, 12), QSize(-12, -3));
    EXPECT_EQ(TabSpacing(false, 1, 12), QSize(-6, -3));
    EXPECT_EQ(TabSpacing(true, 2, 12), QSize(-3, -12));
}

TEST(TabControlPainterRules, RegisteredByNameAndNumber)
{
    UnregisterTabControlPainters();
    EXPECT_EQ(CreateTabControlPainter(QStringLiteral("SpreadSheetSlanted")), nullptr);
    EXPECT_EQ(TabControlPainterNumber(QStringLiteral("SpreadSheetSlanted")), -1);
    RegisterTabControlPainters();
    std::unique_ptr<QStyle> style(CreateTabControlPainter(QStringLiteral("SpreadSheetSlanted")));
    ASSERT_NE(style, nullptr);
    EXPECT_NE(dynamic_cast<TssTabControlPainter*>(style.get()), nullptr);
    EXPECT_EQ(TabControlPainterNumber(QStringLiteral("SpreadSheetSlanted")), 1234);
    EXPECT_EQ(CreateTabControlPainter(QStringLiteral("Other")), nullptr);
    UnregisterTabControlPainters();
}

// --- painting ---------------------------------------------------------------

struct TabSample {
    const char* caption;
    QColor own;
    bool selected;
    bool hot;
};

const QSize kSpacing = TabSpacing(false, TssTabControlPainter::SlantedSides, TssTabControlPainter::SlantWidth);

QImage PaintTabs(const std::vector<TabSample>& tabs, QTabBar::Shape shape = QTabBar::RoundedSouth)
{
    TssTabControlPainter style;
    QImage image = hxtest::GoldenCanvas(110 * int(tabs.size()) + 20, 30, style.ButtonFace());
    QPainter painter(&image);
    painter.setFont(hxtest::GoldenFont(12));
    for (size_t i = 0; i < tabs.size(); ++i) {
        QStyleOptionTab option;
        option.shape = shape;
        // Side by side as the bar lays them out, overlapping by their slants.
        option.rect = QRect(10 + int(i) * (110 + kSpacing.width()), 2, 110, 24);
        option.text = QString::fromUtf8(tabs[i].caption);
        option.state = QStyle::State_Enabled;
        if (tabs[i].selected)
            option.state |= QStyle::State_Selected;
        if (tabs[i].hot)
            option.state |= QStyle::State_MouseOver;
        style.DrawTab(painter, option, tabs[i].own, true, style.ButtonFace());
    }
    painter.end();
    return image;
}

TEST(TabControlPainterPaint, SelectedWhiteTabIsFlatAndCaptionsFollowTheirTab)
{
    hxtest::PrepareGoldenPainting();
    const QImage image = PaintTabs({{"White", Qt::white, true, false}, {"Navy", kNavy, false, false}});
    // Inside the selected white tab every body line is white (no gradient).
    for (int y = 4; y < 24; ++y)
        EXPECT_EQ(image.pixelColor(30, y).rgb(), QColor(Qt::white).rgb()) << y;
    // Captions: light pixels on the dark navy tab, dark ones on the yellow tab.
    const QImage more = PaintTabs({{"Navy", kNavy, false, false}, {"Yellow", kTabYellow, false, false}});
    auto count = [&](int left, int right, auto pred) {
        int n = 0;
        for (int y = 4; y < 24; ++y) {
            for (int x = left; x < right; ++x)
                n += pred(qGray(more.pixel(x, y))) ? 1 : 0;
        }
        return n;
    };
    EXPECT_GT(count(30, 100, [](int g) { return g > 200; }), 10);
    EXPECT_GT(count(134, 204, [](int g) { return g < 60; }), 10);
}

TEST(TabControlPainterPaint, HotButtonFaceTabTurnsSilverAndEndsInWhite)
{
    hxtest::PrepareGoldenPainting();
    const QImage image = PaintTabs({{"", QColor(), false, true}}, QTabBar::RoundedNorth);
    // North tabs hang from the bottom; the body runs from silver at the top to white at the bottom.
    EXPECT_EQ(image.pixelColor(60, 4).rgb(), QColor(0xC0, 0xC0, 0xC0).rgb());
    EXPECT_EQ(image.pixelColor(60, 14).rgb(), QColor(0xC0, 0xC0, 0xC0).rgb());
    EXPECT_GT(image.pixelColor(60, 20).red(), 0xC0);
    EXPECT_GT(image.pixelColor(60, 25).red(), image.pixelColor(60, 20).red());
}

TEST(TabControlPainterPaint, GoldenTabs)
{
    hxtest::PrepareGoldenPainting();
    if (!hxtest::LiberationFontsInstalled())
        GTEST_SKIP() << "the Liberation fonts are not installed";
    const std::vector<TabSample> tabs = {
        {"Selected", QColor(), true, false},     {"Hot", QColor(), false, true},
        {"Plain", QColor(), false, false},       {"Navy", kNavy, false, false},
        {"Yellow", kTabYellow, false, false},       {"Navy hot", kNavy, false, true},
        {"A caption far too long to fit", QColor(0x20, 0x90, 0x40), false, false},
    };
    const QImage first = PaintTabs(tabs);
    const QImage second = PaintTabs(tabs);
    EXPECT_EQ(first, second) << "painting is not repeatable";
    EXPECT_TRUE(hxtest::MatchesGolden(first, QStringLiteral(HX_TEST_DATA_DIR "/goldens"), QStringLiteral("tabs_south")));
    EXPECT_TRUE(hxtest::MatchesGolden(PaintTabs(tabs, QTabBar::RoundedNorth), QStringLiteral(HX_TEST_DATA_DIR "/goldens"),
                                      QStringLiteral("tabs_north")));
}

} // namespace

namespace {

// Each tab reaches over the next by half the slant (12 pixels) on each of its
// two slanted sides: 12 pixels, as drawn. Along the side the tabs hang from, a
// tab shows its whole width when it is selected (over its neighbours) and up
// to where the next one starts when that one lies over it; the last tab shows
// whole. Whichever side the bar lies on. Under another style the tabs lie
// side by side.
TEST(TabControlPainterPaint, TheBarsTabsOverlapByHalfTheirSlantOnEachSide)
{
    hxtest::PrepareGoldenPainting();
    constexpr int kOverlap = 12 / 2 * 2;
    const std::vector<QColor> colours = {QColor(0xFF, 0, 0), QColor(0, 0xFF, 0), QColor(0, 0, 0xFF)};
    TssTabControlPainter style;
    for (const QTabBar::Shape shape : {QTabBar::RoundedSouth, QTabBar::RoundedNorth, QTabBar::RoundedWest}) {
        SCOPED_TRACE(shape);
        const bool vertical = shape == QTabBar::RoundedWest;
        TssSlantedTabBar bar;
        bar.setStyle(&style);
        bar.setShape(shape);
        bar.setExpanding(false);
        bar.setFont(hxtest::GoldenFont(12));
        for (const char* name : {"Sheet1", "Budget", "A longer caption"}) {
            const int index = bar.addTab(QString::fromLatin1(name));
            bar.setTabData(index, colours[size_t(index)]);
        }
        bar.resize(bar.sizeHint());
        // The pixels along the side the tabs hang from: the top of tabs below
        // their pages, the bottom of tabs above, the right of tabs on the left.
        auto baseLine = [&](int selected) {
            bar.setCurrentIndex(selected);
            QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            bar.render(&image);
            std::vector<int> shown;
            const int length = vertical ? image.height() : image.width();
            for (int along = 0; along < length; ++along) {
                const QPoint at = vertical ? QPoint(image.width() - 1, along)
                                           : QPoint(along, shape == QTabBar::RoundedSouth ? 0 : image.height() - 1);
                // White: the selected tab's gradient, on no other tab.
                const QColor pixel = image.pixelColor(at);
                shown.push_back(pixel.rgb() == QColor(Qt::white).rgb() ? selected : hxtest::TabShowing(pixel, colours));
            }
            return shown;
        };
        auto shownOf = [](const std::vector<int>& line, int tab) {
            return int(std::count(line.begin(), line.end(), tab));
        };
        const std::vector<int> lastOnTop = baseLine(2);
        const std::vector<int> firstOnTop = baseLine(0);
        const std::vector<int> middleOnTop = baseLine(1);
        // (To a pixel: the outline, a pixel wide, falls on one side or the other of its corner.)
        EXPECT_NEAR(shownOf(firstOnTop, 0) - shownOf(middleOnTop, 0), kOverlap, 1);
        EXPECT_NEAR(shownOf(middleOnTop, 1) - shownOf(lastOnTop, 1), kOverlap, 1);
        // The last tab drawn whole: over its neighbour as wide as on top of it, and inside the bar.
        EXPECT_EQ(shownOf(lastOnTop, 2), shownOf(firstOnTop, 2));
        const auto lastShown = std::find(lastOnTop.rbegin(), lastOnTop.rend(), 2);
        EXPECT_GE(lastShown - lastOnTop.rbegin(), 1) << "the last tab's outline inside the bar";

        QCommonStyle other;
        bar.setStyle(&other);
        bar.resize(bar.sizeHint());
        EXPECT_EQ(bar.TabShape(0), bar.tabRect(0));
        EXPECT_EQ(bar.TabShape(1).left(), vertical ? 0 : bar.tabRect(0).right() + 1);
    }
}

// A real tab bar under the style: colours from the tab data, the selected tab
// flat white. With HX_SHOT_DIR set the bar is also saved there for a look.
TEST(TabControlPainterPaint, TabBarWidgetPaintsThroughTheStyle)
{
    hxtest::PrepareGoldenPainting();
    TssTabControlPainter style;
    TssSlantedTabBar bar;
    bar.setStyle(&style);
    bar.setShape(QTabBar::RoundedSouth);
    bar.setExpanding(false);
    bar.setFont(hxtest::GoldenFont(12));
    for (const auto& [name, colour] : {std::pair{"Sheet1", QColor()}, std::pair{"Budget", kNavy},
                                       std::pair{"Notes", kTabYellow}, std::pair{"Totals", QColor(0x20, 0x90, 0x40)}}) {
        const int index = bar.addTab(QString::fromUtf8(name));
        if (colour.isValid())
            bar.setTabData(index, colour);
    }
    bar.setCurrentIndex(0);
    bar.resize(bar.sizeHint());
    QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(style.ButtonFace());
    bar.render(&image);
    if (const char* dir = std::getenv("HX_SHOT_DIR"))
        image.save(QString::fromLocal8Bit(dir) + QStringLiteral("/tab_bar.png"));
    int navy = 0, yellow = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            navy += image.pixelColor(x, y).rgb() == kNavy.rgb();
            yellow += image.pixelColor(x, y).rgb() == kTabYellow.rgb();
        }
    }
    EXPECT_GT(navy, 100);
    EXPECT_GT(yellow, 100);
    // The selected tab lies over its neighbour where their slants overlap.
    const QRect selected = bar.tabRect(0);
    EXPECT_NE(image.pixelColor(selected.right() + 3, selected.top() + 2).rgb(), kNavy.rgb());
    // Tabs are wider than their captions by the slant margins.
    QFontMetrics fm(bar.font());
    EXPECT_GE(bar.TabShape(1).width(), fm.horizontalAdvance(QStringLiteral("Budget")) + 2 * TssTabControlPainter::SlantWidth);
}

} // namespace
