// Golden images of what the canvas wrapper draws: the fill patterns, the
// border line styles, laid-out text (alignment, wrap, rotation, indent), the
// in-cell controls and marks. Each picture is painted twice: painting must
// repeat to the pixel.

#include "spreadsheet/paint/ssCanvasWrapper.h"

#include "support/spreadsheet/GoldenImage.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace {

// HX_TEST_DATA_DIR has to be a macro holding a string literal, since it is joined to "/goldens" at
// compile time.
const QString kGoldens = QStringLiteral(HX_TEST_DATA_DIR "/goldens");

// Fixes the fonts and colours that a golden picture depends on and offers Check, which paints a
// scene and compares it. The tests only describe the scene.
class CanvasGoldenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hxtest::PrepareGoldenPainting();
        // Glyph shapes come from the installed fonts, so without these the pictures could not
        // match; the test is skipped rather than failed.
        if (!hxtest::LiberationFontsInstalled())
            GTEST_SKIP() << "the Liberation fonts are not installed";
    }

    // Runs paint twice, each time with a new image, painter and canvas, so nothing left over from
    // the first run can reach the second. Only the first image is compared with the golden one.
    void Check(const QString& name, int width, int height, const std::function<void(TssCanvasWrapper&)>& paint)
    {
        auto once = [&] {
            QImage image = hxtest::GoldenCanvas(width, height);
            QPainter painter(&image);
            TssCanvasWrapper canvas;
            // Colours and font are set before Attach; the canvas keeps them and applies them to
            // the painter on attaching.
            canvas.SetHighlightColor(0xD77800);
            canvas.SetWindowColor(0xFFFFFF);
            canvas.SetFaceColor(0xDADADA);
            canvas.SelectFontHandle(hxtest::GoldenFont(13));
            canvas.Attach(&painter);
            paint(canvas);
            // The painter must let go of the image before it is returned, because a local painter
            // would be destroyed only after the return value has been made.
            painter.end();
            return image;
        };
        const QImage first = once();
        // A failed expectation does not stop here, so the golden comparison still runs and reports
        // on its own.
        EXPECT_EQ(first, once()) << name.toStdString() << ": painting is not repeatable";
        EXPECT_TRUE(hxtest::MatchesGolden(first, kGoldens, name));
    }
};

// Builds a font record as the layout expects it, with the rotation in degrees and the style as
// fsBold and fsItalic bits. The line height is measured last, once bold and italic are set, so
// that it belongs to the font really used.
TssFontRec Record(int pixelSize, int rotation = 0, uint8_t style = 0)
{
    TssFontRec rec;
    rec.Handle = hxtest::GoldenFont(pixelSize);
    rec.Handle.setBold(style & fsBold);
    rec.Handle.setItalic(style & fsItalic);
    rec.Rotation = int16_t(rotation);
    rec.LineHeight = uint16_t(QFontMetrics(rec.Handle).height());
    return rec;
}

TEST_F(CanvasGoldenTest, FillPatterns)
{
    // Six across, three down; the last row of cells selected.
    Check(QStringLiteral("fill_patterns"), 6 * 40 + 10, 3 * 30 + 40, [](TssCanvasWrapper& canvas) {
        // Style 17, the last, falls in column 5 of row 2, so its cell starts at x = 5 + 5 * 40 =
        // 205 and y = 5 + 2 * 30 = 65.
        for (uint8_t style = 0; style < 18; ++style) {
            const int x = 5 + (style % 6) * 40;
            const int y = 5 + (style / 6) * 30;
            canvas.FillCell(MakeRect(x, y, x + 35, y + 25), style, false, false, 0x800000, 0xCCFFFF);
        }
        // The first six styles again, at y = 100 below the three rows, this time selected and with
        // automatic colours.
        for (uint8_t style = 0; style < 6; ++style) {
            const int x = 5 + style * 40;
            canvas.FillCell(MakeRect(x, 100, x + 35, 125), style, false, true, ssAutoColor, ssAutoColor);
        }
    });
}

TEST_F(CanvasGoldenTest, BorderLineStyles)
{
    // Each style as a 3-px band: horizontal on the left, vertical on the right.
    Check(QStringLiteral("border_styles"), 330, 15 * 12 + 10, [](TssCanvasWrapper& canvas) {
        for (uint8_t style = 0; style < 15; ++style) {
            const int y = 5 + style * 12;
            // The caller chooses the thickness, since DrawEdge fills the rectangles it is given: 2
            // px for the medium styles and the slanted one, 3 for thick, 1 for the rest. A double
            // line is passed as three rectangles of 1 px instead.
            const int width = style == lsMedium || style == lsMediumDashed || style == lsMediumDashDot ||
                                      style == lsMediumDashDotDot || style == lsSlantDashDot
                                  ? 2
                                  : style == lsThick ? 3 : 1;
            // A tinted band behind the line makes its gaps and its background colour visible.
            canvas.FillRect(MakeRect(5, y - 2, 150, y + 5), 0xE0F0FF);
            if (style == lsDouble) {
                const std::array<TRect, 3> lines = {MakeRect(10, y, 145, y), MakeRect(10, y + 1, 145, y + 1),
                                                    MakeRect(10, y + 2, 145, y + 2)};
                canvas.DrawEdge(lines, false, false, 0x000080, 0xE0F0FF, TssEdgeOrientation::Horizontal, style);
            } else {
                // Right and Bottom belong to the rectangle, hence the -1: a thick line at y = 5
                // covers rows 5 to 7.
                const TRect line = MakeRect(10, y, 145, y + width - 1);
                canvas.DrawEdge({&line, 1}, false, false, 0x000080, 0xE0F0FF, TssEdgeOrientation::Horizontal,
                                style);
            }
            // The vertical lines stand 10 px apart; the last, style 14, is at x = 310 and fits the
            // picture's 330 px. They use automatic colours, and the single ones are drawn as
            // selected.
            const int x = 170 + style * 10;
            const TRect vertical = MakeRect(x, 5, x + (style == lsDouble ? 0 : width - 1), 180);
            if (style == lsDouble) {
                const std::array<TRect, 3> lines = {MakeRect(x, 5, x, 180), MakeRect(x + 1, 5, x + 1, 180),
                                                    MakeRect(x + 2, 5, x + 2, 180)};
                canvas.DrawEdge(lines, false, false, ssAutoColor, ssAutoColor, TssEdgeOrientation::Vertical, style);
            } else {
                canvas.DrawEdge({&vertical, 1}, false, true, ssAutoColor, ssAutoColor, TssEdgeOrientation::Vertical,
                                style);
            }
        }
    });
}

TEST_F(CanvasGoldenTest, TextAlignmentWrapRotationAndIndent)
{
    Check(QStringLiteral("text_layout"), 520, 240, [](TssCanvasWrapper& canvas) {
        struct Cell {
            TRect rect;
            const char* text;
            int rotation;
            uint8_t horz, vert;
            bool wrap;
            int indent; // pixels taken off the left of the text rectangle
            uint8_t style;
        };
        const Cell cells[] = {
            {MakeRect(5, 5, 125, 25), "General left", 0, haGeneral, vaBottom, false, 0, 0},
            {MakeRect(5, 30, 125, 50), "Centred", 0, haCenter, vaCenter, false, 0, fsBold},
            {MakeRect(5, 55, 125, 75), "Right", 0, haRight, vaTop, false, 0, fsItalic},
            {MakeRect(5, 80, 125, 100), "Indented twice", 0, haLeft, vaCenter, false, 18, 0},
            {MakeRect(130, 5, 250, 100), "Wrapped text in a narrow cell, centred both ways", 0, haCenter, vaCenter,
             true, 0, 0},
            {MakeRect(255, 5, 375, 100), "Justified text spread over the whole width of its cell", 0, haJustify,
             vaJustify, true, 0, 0},
            {MakeRect(380, 5, 420, 235), "Up ninety", 90, haCenter, vaBottom, false, 0, 0},
            {MakeRect(425, 5, 465, 235), "Down ninety", -90, haLeft, vaTop, false, 0, 0},
            {MakeRect(5, 110, 185, 235), "Forty-five degrees", 45, haLeft, vaBottom, false, 0, 0},
            {MakeRect(190, 110, 375, 235), "Wrapped at thirty degrees up, over two lines", 30, haCenter, vaCenter, true, 0, 0},
            {MakeRect(470, 5, 515, 235), "Two lines turned up in a narrow column of the sheet", 90, haLeft, vaBottom, true, 0, 0},
        };
        for (const Cell& c : cells) {
            canvas.FrameRect(c.rect, 0xC0C0C0, false);
            const TssFontRec rec = Record(13, c.rotation, c.style);
            TRect textRect = c.rect;
            // The indent narrows only the rectangle of the text; the frame above shows the whole
            // cell. For "Indented twice" the left edge moves from 5 to 23.
            textRect.Left += c.indent;
            TssTextParameters params;
            params.TextColor = ssAutoColor;
            // LayoutText takes the vertical alignment before the horizontal one, the reverse of
            // the order in Cell. Both are uint8_t, so swapping them would still compile.
            canvas.LayoutText(QString::fromUtf8(c.text), textRect, true, &rec, params, c.wrap, c.vert, c.horz);
            // Needs the same rectangle as the layout, because justified lines are stretched to the
            // width of the one they are drawn in.
            canvas.DrawText(textRect, params);
        }
    });
}

TEST_F(CanvasGoldenTest, ControlsAndMarks)
{
    // The button width is set through a free function, not on the canvas, so it outlives the
    // picture. It is put back to 0 at the end so that later tests do not inherit it.
    SetCellButtonWidth(17);
    Check(QStringLiteral("controls_marks"), 420, 90, [](TssCanvasWrapper& canvas) {
        const TRect combo = MakeRect(5, 5, 105, 25);
        canvas.FrameRect(combo, 0xC0C0C0, false);
        canvas.DrawComboButton(combo);
        const TRect spin = MakeRect(110, 5, 210, 25);
        canvas.FrameRect(spin, 0xC0C0C0, false);
        canvas.DrawSpinButton(spin);

        TssTextParameters params;
        params.Font = hxtest::GoldenFont(12);
        params.TextColor = 0x800000;
        const TRect options = MakeRect(5, 30, 205, 85);
        TssButtonTextLayout layout;
        // The layout is worked out for a rectangle 2 px inside the frame, and for four options,
        // which matches the four captions drawn with it.
        CalcButtonListLayout(MakeRect(7, 32, 203, 83), 4, 2, 1.0, layout);
        canvas.DrawOptionList(options, layout, params, 2, {QStringLiteral("One"), QStringLiteral("Two"),
                                                           QStringLiteral("Three"), QStringLiteral("Four")});
        const TRect check = MakeRect(215, 5, 315, 25);
        TssButtonTextLayout box;
        CalcCheckBoxLayout(MakeRect(217, 7, 313, 23), 1, 1.0, box);
        canvas.DrawCheckBox(check, box, params, QStringLiteral("Checked"), true);
        const TRect bar = MakeRect(215, 30, 315, 50);
        TssScrollBarLayout scroll;
        // The layout is calculated for the same bar rectangle and the same orientation flag that
        // DrawScrollBar receives afterwards.
        CalcScrollBarLayout(bar, false, 0, 10, 4, 1.0, scroll);
        canvas.DrawScrollBar(bar, false, 1, scroll);

        const TRect marked = MakeRect(320, 5, 415, 40);
        canvas.FrameRect(marked, 0xC0C0C0, false);
        canvas.DrawCommentMark(marked, marked.Right, 0x0000FF, marked.Top + 1);
        canvas.DrawHostMark(marked, marked.Right, 0x00A000, marked.Bottom);
        canvas.DrawValidationMark(marked, marked.Left + 1, 0xFF0000, marked.Top + 1);
        // A cell only a few pixels wide, narrower than the marks are in an ordinary cell, so they
        // have to shrink to fit.
        const TRect narrow = MakeRect(320, 50, 323, 85);
        canvas.FrameRect(narrow, 0xC0C0C0, false);
        canvas.DrawCommentMark(narrow, narrow.Right, 0x0000FF, narrow.Top + 1);
        canvas.DrawValidationMark(narrow, narrow.Left, 0xFF0000, narrow.Bottom - 4);
        // Inverts a patch of bare canvas, clear of the marks, so the result depends on the
        // background alone.
        canvas.InvertRect(MakeRect(340, 50, 400, 85));
    });
    SetCellButtonWidth(0);
}

} // namespace
