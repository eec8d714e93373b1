// In-cell controls: their places inside a cell at a zoom, the parts a point
// falls on, and a drawing of every control at two zooms.

#include "spreadsheet/paint/ssCellControls.h"

#include <QImage>
#include <QPainter>

#include <set>

#include <gtest/gtest.h>

namespace {

class CellControlsTest : public ::testing::Test {
protected:
    void SetUp() override { SetCellButtonWidth(17); }
    void TearDown() override { SetCellButtonWidth(0); }
};

TEST_F(CellControlsTest, DropDownButtonSitsOnTheRightEdge)
{
    struct Case { TRect cell, button; };
    for (const Case& c : {Case{MakeRect(100, 40, 180, 60), MakeRect(164, 40, 181, 61)},
                          Case{MakeRect(0, 5, 10, 25), MakeRect(0, 5, 11, 26)}}) {
        EXPECT_EQ(GetCellButtonRect(c.cell), c.button) << c.cell.Left << "," << c.cell.Right;
    }
}

TEST_F(CellControlsTest, ButtonListFillsColumnsTopToBottom)
{
    const TRect cell = MakeRect(10, 20, 210, 100);
    TssButtonTextLayout layout;
    CalcButtonListLayout(cell, 5, 2, 1.0, layout);
    ASSERT_EQ(layout.size(), 5u);
    // Items 0..2 share the first column, 3 and 4 the second, rows aligned.
    for (int i : {1, 2})
        EXPECT_EQ(layout[size_t(i)].Button.Left, layout[0].Button.Left);
    EXPECT_GT(layout[3].Button.Left, layout[0].Button.Left);
    EXPECT_EQ(layout[4].Button.Left, layout[3].Button.Left);
    EXPECT_EQ(layout[3].Button.Top, layout[0].Button.Top);
    EXPECT_EQ(layout[0].Button, MakeRect(10 + 5, 20 + 20 - 8, 10 + 21, 20 + 20 + 8));
    for (int i : {2, 3, 4})
        EXPECT_EQ(layout[size_t(i)].Caption.Right, cell.Right) << i;
    for (int i : {0, 1})
        EXPECT_LE(layout[size_t(i)].Caption.Right, layout[3].Button.Left) << i;

    struct Case { int count, columns; size_t items; int distinctColumns; };
    for (const Case& c : {Case{0, 2, 0, 0}, Case{2, 3, 2, 2}, Case{3, 0, 3, 1}, Case{3, -4, 3, 1}}) {
        CalcButtonListLayout(cell, c.count, c.columns, 1.0, layout);
        ASSERT_EQ(layout.size(), c.items) << c.count << "/" << c.columns;
        std::set<int> lefts;
        for (const auto& item : layout)
            lefts.insert(item.Button.Left);
        EXPECT_EQ(int(lefts.size()), c.distinctColumns) << c.count << "/" << c.columns;
    }
}

TEST_F(CellControlsTest, CheckBoxBoxAndCaption)
{
    const TRect cell = MakeRect(0, 0, 100, 21);
    TssButtonTextLayout layout;
    struct Case { int alignment; int boxLeft; bool caption; };
    for (const Case& c : {Case{1, 2, true}, Case{3, 100 - 15 - 2, true}, Case{2, (100 - 15) / 2, false}}) {
        CalcCheckBoxLayout(cell, c.alignment, 1.0, layout);
        ASSERT_EQ(layout.size(), 1u);
        EXPECT_EQ(layout[0].Button, MakeRect(c.boxLeft, 3, c.boxLeft + 15, 18)) << c.alignment;
        EXPECT_EQ(layout[0].Caption != TRect{}, c.caption) << c.alignment;
    }
    CalcCheckBoxLayout(cell, 1, 2.0, layout);
    EXPECT_EQ(layout[0].Button.Right - layout[0].Button.Left, 31);
}

TEST_F(CellControlsTest, ScrollBarThumbFollowsThePosition)
{
    const TRect cell = MakeRect(0, 0, 100, 20);
    TssScrollBarLayout bar;
    CalcScrollBarLayout(cell, false, 5, 5, 5, 1.0, bar);
    EXPECT_EQ(bar.FirstArrow, TRect{});
    EXPECT_EQ(bar.Thumb, TRect{});
    // Track 18..83 (65 pixels); a range of 1 counts as two steps.
    CalcScrollBarLayout(cell, false, 0, 1, 0, 1.0, bar);
    EXPECT_EQ(bar.FirstArrow, MakeRect(1, 1, 18, 20));
    EXPECT_EQ(bar.SecondArrow, MakeRect(83, 1, 100, 20));
    EXPECT_EQ(bar.Thumb, MakeRect(18, 1, 18 + 32, 20));
    CalcScrollBarLayout(cell, false, 0, 10, 99, 1.0, bar);
    EXPECT_EQ(bar.Thumb.Right, bar.SecondArrow.Left);
    // A range near the 32-bit limits neither overflows nor leaves the track.
    CalcScrollBarLayout(cell, false, -2000000000, 2000000000, 1000000000, 1.0, bar);
    EXPECT_EQ(bar.Thumb.Left, 18 + (65 - 9) * 3 / 4);
    const TRect tall = MakeRect(0, 0, 20, 200);
    CalcScrollBarLayout(tall, true, 0, 100, 50, 1.0, bar);
    EXPECT_EQ(bar.FirstArrow, MakeRect(0, 1, 20, 18));
    EXPECT_EQ(bar.SecondArrow, MakeRect(0, 183, 20, 200));
    EXPECT_GT(bar.Thumb.Top, bar.FirstArrow.Bottom);

    struct Hit { int x, y, part; };
    CalcScrollBarLayout(cell, false, 0, 1, 0, 1.0, bar);
    for (const Hit& h : {Hit{18, 5, 0}, Hit{19, 5, 1}, Hit{50, 20, 1}, Hit{83, 5, 2}, Hit{100, 20, 2}, Hit{60, 5, -1},
                         Hit{0, 5, -1}}) {
        EXPECT_EQ(HitTestScrollBar(bar, h.x, h.y), h.part) << h.x << "," << h.y;
    }
    TssButtonTextLayout layout;
    CalcButtonListLayout(MakeRect(0, 0, 100, 40), 1, 1, 1.0, layout);
    EXPECT_EQ(HitTestButtonList(layout, layout[0].Button.Right, layout[0].Button.Bottom), 0);
    EXPECT_EQ(HitTestButtonList(layout, 0, 0), -1);
    EXPECT_EQ(HitTestRects({}, 0, 0), -1);
}

// A row of cells from the left at `y`, each with a control: drop-down,
// spin buttons, two option buttons, a check box and a scroll bar; the cells
// framed in light grey when `framed`; the row gives the cells after them.
struct TControlRow {
    QPainter& Painter;
    int Y;
    double Zoom;
    bool Framed;
    int X = 10;
    TRect Next(int width)
    {
        const TRect r = MakeRect(X, Y, X + int(width * Zoom), Y + int(20 * Zoom));
        if (Framed) {
            Painter.setPen(QColor(0xD0, 0xD0, 0xD0));
            Painter.setBrush(Qt::NoBrush);
            Painter.drawRect(QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)));
        }
        X = r.Right + 8;
        return r;
    }
};

TControlRow DrawControlRow(QPainter& painter, int y, double zoom, bool themed, bool framed)
{
    TControlRow row{painter, y, zoom, framed};
    SetCellButtonWidth(int(17 * zoom));
    DrawComboButton(painter, GetCellButtonRect(row.Next(60)), themed);
    const TRect spin = row.Next(40);
    DrawSpinButtons(painter, MakeRect(spin.Right - int(17 * zoom), spin.Top, spin.Right, spin.Bottom), themed);
    TssButtonTextLayout layout;
    CalcButtonListLayout(row.Next(90), 2, 2, zoom, layout);
    DrawRadioButton(painter, layout[0].Button, true, themed);
    DrawRadioButton(painter, layout[1].Button, false, themed);
    CalcCheckBoxLayout(row.Next(40), 1, zoom, layout);
    DrawCheckBox(painter, layout[0].Button, true, themed);
    SetCellButtonWidth(17);
    TssScrollBarLayout bar;
    CalcScrollBarLayout(row.Next(100), false, 0, 10, 4, zoom, bar);
    DrawScrollBarButtons(painter, false, 0x1, bar, themed);
    return row;
}

// Every control at zoom 100 and 200, themed and flat, in one picture; with
// HX_CELL_CONTROLS_PNG set it is saved there to be looked at.
TEST_F(CellControlsTest, ControlsAreDrawnAtTwoZooms)
{
    QImage image(760, 260, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    int y = 10;
    for (double zoom : {1.0, 2.0}) {
        for (bool themed : {true, false}) {
            DrawControlRow(painter, y, zoom, themed, true);
            y += int(20 * zoom) + 12;
        }
    }
    painter.end();
    if (const QByteArray path = qgetenv("HX_CELL_CONTROLS_PNG"); !path.isEmpty())
        image.save(QString::fromLocal8Bit(path));
    // The combo button's arrow is dark at the button's middle, themed or not.
    int dark = 0;
    for (int py = 0; py < image.height(); ++py)
        for (int px = 0; px < image.width(); ++px)
            dark += qGray(image.pixel(px, py)) < 80;
    EXPECT_GT(dark, 100);
}

// Flat controls painted on an image are copied from images drawn once per
// size and state; they must look exactly as the shapes drawn in place, on any
// background, with the painter's antialiasing on or off.
TEST_F(CellControlsTest, FlatControlsCopiedFromTheirImagesLookAsDrawnInPlace)
{
    const auto scene = [](QPainter& painter) {
        int y = 4;
        for (double zoom : {1.0, 1.5, 2.0}) {
            for (bool antialiased : {false, true}) {
                painter.setRenderHint(QPainter::Antialiasing, antialiased);
                TControlRow row = DrawControlRow(painter, y, zoom, false, false);
                TssButtonTextLayout layout;
                CalcCheckBoxLayout(row.Next(60), 3, zoom, layout);
                DrawCheckBox(painter, layout[0].Button, false, false);
                for (const auto& [vertical, pressed, position] :
                     {std::tuple{false, 0x10000u, 10}, std::tuple{true, 0u, 0}}) {
                    TssScrollBarLayout bar;
                    CalcScrollBarLayout(row.Next(vertical ? 20 : 100), vertical, 0, 10, position, zoom, bar);
                    DrawScrollBarButtons(painter, vertical, pressed, bar, false);
                }
                y += int(20 * zoom) + 6;
            }
        }
    };
    // A background that is neither white nor the controls' face, with
    // stripes under some controls (those are drawn in place), on both kinds
    // of image a view paints on.
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
    SCOPED_TRACE(int(format));
    const auto background = [format] {
        QImage image(1200, 260, format);
        image.fill(QColor(0xFF, 0xF4, 0xC0));
        QPainter painter(&image);
        for (int x = 0; x < image.width(); x += 140)
            painter.fillRect(x, 0, 3, image.height(), QColor(0x30, 0x90, 0x30));
        return image;
    };
    QImage copied = background();
    {
        QPainter painter(&copied);
        scene(painter);
    }
    QImage again = background();
    {
        QPainter painter(&again);
        scene(painter); // from the images made the first time
    }
    QImage drawn = background();
    SetCellControlImages(false);
    {
        QPainter painter(&drawn);
        scene(painter);
    }
    SetCellControlImages(true);
    EXPECT_EQ(copied, again);
    int differing = 0, largest = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb a = copied.pixel(x, y), b = drawn.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            differing += d > 0;
            largest = std::max(largest, d);
        }
    if (const QByteArray path = qgetenv("HX_CELL_CONTROLS_PNG"); !path.isEmpty()) {
        copied.save(QString::fromLocal8Bit(path + "-copied.png"));
        drawn.save(QString::fromLocal8Bit(path + "-drawn.png"));
    }
    EXPECT_EQ(differing, 0) << "largest difference " << largest;
    }
}

} // namespace

