// The canvas wrapper: where text lines land, how fills, edges and marks
// colour the pixels, and that hostile text is laid out in bounded work.

#include "spreadsheet/paint/ssCanvasWrapper.h"
#include "spreadsheet/paint/ssLongLine.h"

#include "support/spreadsheet/GoldenImage.h"

#include <QPaintEngine>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A TssColor holds red in its low byte and blue in its high one, so 0x0000FF is red, not blue as
// in the usual web notation.
constexpr TssColor kRed = 0x0000FF;
constexpr TssColor kGreen = 0x00FF00;
constexpr TssColor kWhite = 0xFFFFFF;

TssColor PixelAt(const QImage& image, int x, int y) { return FromQColor(image.pixelColor(x, y)); }

// The line height is passed in rather than measured, so the expected line positions do not depend
// on the metrics of the font.
TssFontRec FontRecord(int pixelSize, int lineHeight)
{
    TssFontRec rec;
    rec.Handle = hxtest::GoldenFont(pixelSize);
    rec.LineHeight = uint16_t(lineHeight);
    return rec;
}

class CanvasWrapperTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { hxtest::PrepareGoldenPainting(); }
    // The test framework builds a new fixture for each test, so colours, fonts and an attached
    // painter never carry over from one test to the next.
    TssCanvasWrapper canvas;
};

// --- text layout ------------------------------------------------------------

struct SingleLineCase {
    uint8_t horz;
    uint8_t vert;
    int x;
    int y;
};

TEST_F(CanvasWrapperTest, SingleLineAnchorsFollowTheAlignments)
{
    // A 13-px line in a 20-px-high rectangle at (10, 30) - (110, 50).
    const TssFontRec rec = FontRecord(11, 13);
    const TRect rect = MakeRect(10, 30, 110, 50);
    // X is the start, centre or end of the line, by alignment: 10 + 3 = 13, the middle 60, or 110
    // - 3 = 107. Y is its top: 31 is one pixel below the upper edge, 50 - 13 = 37 sits on the
    // lower one, and 34 leaves 4 px above and 3 below. General text, fill and justify start at the
    // left, and vertical justify acts as top for a single line.
    const SingleLineCase cases[] = {
        {haLeft, vaCenter, 13, 34},    {haGeneral, vaTop, 13, 31},  {haCenter, vaCenter, 60, 34},
        {haRight, vaBottom, 107, 37},  {haFill, vaJustify, 13, 31}, {haJustify, vaCenter, 13, 34},
    };
    for (const SingleLineCase& c : cases) {
        TssTextParameters params;
        canvas.LayoutText(QStringLiteral("Text"), rect, true, &rec, params, false, c.vert, c.horz);
        ASSERT_EQ(params.Lines.size(), 1u);
        EXPECT_EQ(params.Lines[0].X, c.x) << int(c.horz) << "/" << int(c.vert);
        EXPECT_EQ(params.Lines[0].Y, c.y) << int(c.horz) << "/" << int(c.vert);
        EXPECT_EQ(params.Lines[0].Text, QStringLiteral("Text"));
    }
}

TEST_F(CanvasWrapperTest, FillAlignmentNumbersAndUnwrappedTextStayOnOneLine)
{
    const TssFontRec rec = FontRecord(11, 13);
    const TRect narrow = MakeRect(0, 0, 20, 200);
    const QString text = QStringLiteral("several words that cannot fit");
    // Each case has one reason not to wrap although the text is far wider than 20 px: fill
    // alignment, a value that is not text, and wrapping switched off.
    struct {
        bool isText;
        bool wrap;
        uint8_t horz;
    } cases[] = {{true, true, haFill}, {false, true, haLeft}, {true, false, haLeft}};
    for (const auto& c : cases) {
        TssTextParameters params;
        canvas.LayoutText(text, narrow, c.isText, &rec, params, c.wrap, vaTop, c.horz);
        ASSERT_EQ(params.Lines.size(), 1u);
        EXPECT_EQ(params.Lines[0].Text, text);
    }
}

TEST_F(CanvasWrapperTest, TwoWordsWrapOneWordPerLineWithTheSpaceDropped)
{
    const TssFontRec rec = FontRecord(13, 15);
    // TextWidth measures with the selected font, so the font has to be chosen before the limit is
    // computed.
    canvas.SelectFontHandle(rec.Handle);
    // Room for the first word, the space and one more letter.
    const int limit = canvas.TextWidth(QStringLiteral("ab c"));
    // The 2 px on top of the limit are what the layout keeps off the rectangle's size, leaving
    // exactly the limit for the text.
    const TRect rect = MakeRect(0, 0, limit + 2, 100);
    // Laid out once with a font record and once without. With none, the canvas uses the font
    // selected above, and the line step becomes the measured height of "Wg" instead of the
    // record's 15.
    for (const TssFontRec* font : {&rec, static_cast<const TssFontRec*>(nullptr)}) {
        TssTextParameters params;
        canvas.LayoutText(QStringLiteral("ab cd"), rect, true, font, params, true, vaTop, haLeft);
        ASSERT_EQ(params.Lines.size(), 2u) << (font ? "record" : "measured");
        EXPECT_EQ(params.Lines[0].Text, QStringLiteral("ab"));
        EXPECT_EQ(params.Lines[1].Text, QStringLiteral("cd"));
        EXPECT_EQ(params.Lines[1].Y - params.Lines[0].Y, font ? 15 : canvas.TextHeight(QStringLiteral("Wg")));
    }
}

// The limit is given as a piece of text and measured at run time, so the expected breaks hold
// whatever the exact glyph widths are.
struct BreakCase {
    const char* text;
    const char* fits; // the longest text the limit holds
    std::vector<QString> lines;
};

TEST_F(CanvasWrapperTest, LinesBreakAtSpacesHyphensAndLineFeeds)
{
    const TssFontRec rec = FontRecord(13, 15);
    canvas.SelectFontHandle(rec.Handle);
    // A hyphen stays at the end of its line: with room for "well-know", the text breaks after
    // "well-". In the fourth case, ten letters with room for four are cut into 4, 4 and 2. A line
    // feed breaks the line even where the rest would fit.
    const BreakCase cases[] = {
        {"well-known fact", "well-know", {"well-", "known", "fact"}},
        {"line one\nline two", "line one line two", {"line one", "line two"}},
        // Spaces that overflow end the line; later lines drop their leading spaces.
        {"  lead   trail  words", "  lead   trail", {"  lead   trail", "words"}},
        // No break opportunity: the line is cut before the first letter that overflows.
        {"oooooooooo", "oooo", {"oooo", "oooo", "oo"}},
        // A single letter too wide for the limit stays on its own line.
        {"WW", "", {"W", "W"}},
    };
    for (const BreakCase& c : cases) {
        const QString fits = QString::fromUtf8(c.fits);
        // One pixel is less than any letter needs. Each line must still take one letter, or
        // wrapping would never get to the end of the text.
        const int limit = fits.isEmpty() ? 1 : canvas.TextWidth(fits);
        TssTextParameters params;
        canvas.WrapLines(QString::fromUtf8(c.text), MakeRect(0, 0, limit + 2, 400), limit, &rec, params);
        std::vector<QString> got;
        for (const TssTextBrick& b : params.Lines)
            got.push_back(b.Text);
        EXPECT_EQ(got, c.lines) << c.text;
    }
}

TEST_F(CanvasWrapperTest, WrappedLinesAreAlignedVerticallyInTheFreeRoom)
{
    const TssFontRec rec = FontRecord(13, 10);
    canvas.SelectFontHandle(rec.Handle);
    // The limit holds just one "word", so the text gives three lines for each alignment.
    const int limit = canvas.TextWidth(QStringLiteral("word"));
    // Three lines of 10 px in 62 px: the room is 60, 30 px free.
    const TRect rect = MakeRect(0, 100, limit + 2, 162);
    // Centred lines start at 100 + 30 / 2 = 115. At the bottom the block ends on the edge, 162 -
    // 30 = 132. Justified, the 30 free pixels are shared between the two gaps, 15 each, so the
    // lines step by 25: 100, 125, 150.
    struct {
        uint8_t vert;
        std::array<int, 3> y;
    } cases[] = {
        {vaTop, {100, 110, 120}},
        {vaCenter, {115, 125, 135}},
        {vaBottom, {132, 142, 152}},
        {vaJustify, {100, 125, 150}},
    };
    for (const auto& c : cases) {
        TssTextParameters params;
        canvas.LayoutText(QStringLiteral("word word word"), rect, true, &rec, params, true, c.vert, haLeft);
        ASSERT_EQ(params.Lines.size(), 3u);
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(params.Lines[k].Y, c.y[k]) << int(c.vert) << " line " << k;
    }
}

TEST_F(CanvasWrapperTest, RotatedLinesAreAnchoredAtTheirBottomLeftCorner)
{
    const TRect rect = MakeRect(0, 0, 100, 200);
    // The line is 40 px long and 12 high, and 3 px are kept free at the edges. The point returned
    // is where the line begins: for 90 degrees the lower right corner of its upright box, for -90
    // the upper left one. Centred at 90 degrees this gives X = 44 + 12 = 56 and Y = 80 + 40 = 120.
    struct {
        int angle;
        uint8_t horz;
        uint8_t vert;
        TPoint expected;
    } cases[] = {
        // Turned up: the line stands 40 px tall and 12 px wide, its foot at the bottom-left.
        {90, haLeft, vaTop, {3 + 12, 3 + 40}},
        {90, haRight, vaBottom, {100 - 3, 197}},
        {90, haCenter, vaCenter, {(100 - 12) / 2 + 12, (200 - 40) / 2 + 40}},
        // Turned down: the foot is at the top right of the line's box.
        {-90, haLeft, vaTop, {3, 3}},
        {-90, haRight, vaBottom, {100 - 3 - 12, 197 - 40}},
    };
    for (const auto& c : cases) {
        const TPoint p = TssCanvasWrapper::PlaceRotatedLine(rect, 40, 12, c.angle, c.horz, c.vert);
        EXPECT_EQ(p.X, c.expected.X) << c.angle << " " << int(c.horz);
        EXPECT_EQ(p.Y, c.expected.Y) << c.angle << " " << int(c.vert);
    }
}

TEST_F(CanvasWrapperTest, WrappedRotatedLinesStayParallelOneLineHeightApart)
{
    TssFontRec rec = FontRecord(12, 14);
    // The rotation travels in the record only; the font handle itself stays upright, so measuring
    // it below gives the unrotated length.
    rec.Rotation = 90;
    canvas.SelectFontHandle(rec.Handle);
    const int limit = canvas.TextWidth(QStringLiteral("alpha"));
    // Text turned by 90 degrees runs along the height, so it is the height that limits a line
    // here, while the width of 200 leaves room for three lines side by side.
    const TRect rect = MakeRect(0, 0, 200, limit + 2);
    TssTextParameters params;
    canvas.LayoutText(QStringLiteral("alpha beta alpha"), rect, true, &rec, params, true, vaBottom, haLeft);
    ASSERT_EQ(params.Lines.size(), 3u);
    EXPECT_EQ(params.Angle, 90);
    for (size_t k = 1; k < 3; ++k)
        EXPECT_EQ(params.Lines[k].X - params.Lines[k - 1].X, 14);
    // X is the right side of an upright line, which therefore covers X - 14 to X; both ends have
    // to stay inside the rectangle.
    for (const TssTextBrick& b : params.Lines) {
        EXPECT_GE(b.X - 14, rect.Left);
        EXPECT_LE(b.X, rect.Right);
    }
}

TEST_F(CanvasWrapperTest, HeaderTextIsCentredOnOneLine)
{
    canvas.SelectFontHandle(hxtest::GoldenFont(12));
    const int h = canvas.TextHeight(QStringLiteral("12"));
    TssTextParameters params;
    canvas.LayoutHeaderText(QStringLiteral("12"), MakeRect(0, 0, 40, 21), true, params);
    ASSERT_EQ(params.Lines.size(), 1u);
    EXPECT_EQ(params.Lines[0].X, 20);
    EXPECT_EQ(params.Lines[0].Y, (21 - h) / 2);
    // The same params are used again, so the layout must replace the earlier line rather than add
    // one: Lines[0] has to show the new position. With false the text sits at the bottom, 21 - h.
    canvas.LayoutHeaderText(QStringLiteral("12"), MakeRect(0, 0, 40, 21), false, params);
    EXPECT_EQ(params.Lines[0].Y, 21 - h);
}

// --- drawing text -----------------------------------------------------------

// Columns that hold a pixel darker than mid-grey, within rows [top, bottom).
std::pair<int, int> InkSpan(const QImage& image, int top, int bottom)
{
    // Both stay at -1 when the rows hold no ink, which no comparison with a real position will
    // accept.
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = top; y < bottom; ++y) {
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0)
                    first = x;
                last = x;
                // One dark pixel is enough for the column to count, so the rest of its rows can be
                // skipped.
                break;
            }
        }
    }
    return {first, last};
}

// The pixels darker than mid-grey.
int InkCount(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) < 128;
    return count;
}

TEST_F(CanvasWrapperTest, JustifiedLinesFillTheWidthButTheLastStaysLeft)
{
    const TssFontRec rec = FontRecord(14, 17);
    QImage image = hxtest::GoldenCanvas(300, 80);
    QPainter painter(&image);
    canvas.Attach(&painter);
    const TRect rect = MakeRect(0, 0, 200, 80);
    TssTextParameters params;
    params.TextColor = ssAutoColor;
    canvas.LayoutText(QStringLiteral("one two three four five six seven eight"), rect, true, &rec, params, true,
                      vaTop, haJustify);
    // At least one line must be stretched and one must be the last, or the checks below would pass
    // without testing anything.
    ASSERT_GE(params.Lines.size(), 2u);
    // Lines are stretched to the width of the rectangle they are drawn in.
    canvas.DrawText(rect, params);
    painter.end();
    const int right = params.Lines[0].X + RectWidth(rect) - 2;
    // Stops before the last line, which is not stretched.
    for (size_t k = 0; k + 1 < params.Lines.size(); ++k) {
        // The band is 17 px high, the line height of the record, so the ink of the neighbouring
        // lines stays out of it.
        const auto [first, last] = InkSpan(image, params.Lines[k].Y, params.Lines[k].Y + 17);
        EXPECT_LE(first, params.Lines[k].X + 2) << k;
        EXPECT_NEAR(last, right, 2) << "line " << k << " ends at " << last;
    }
    const TssTextBrick& tail = params.Lines.back();
    canvas.SelectFontHandle(rec.Handle);
    // The last line has to end where its natural width puts it, and more than 10 px short of the
    // right edge, which shows that it was not stretched.
    const auto [first, last] = InkSpan(image, tail.Y, tail.Y + 17);
    EXPECT_NEAR(last, tail.X + canvas.TextWidth(tail.Text), 2);
    EXPECT_LT(last, right - 10);
}

// A line drawn through the canvas in `clip`, beside the same line drawn
// whole with the painter, clipped alike, where its alignment puts it: `x` is
// its start, its end (right) or its centre (centred).
std::pair<QImage, QImage> DrawnAndWhole(TssCanvasWrapper& canvas, const QFont& font, const QString& text, uint8_t align,
                                        int x, const TRect& clip, int width,
                                        Qt::LayoutDirection direction = Qt::LayoutDirectionAuto)
{
    TssTextParameters params;
    params.Font = font;
    params.HorzAlign = align;
    // The line is put in by hand, so only the drawing is tested: no layout has moved or split it.
    // Its top is at 2.
    params.Lines = {TssTextBrick{x, 2, text}};
    QImage drawn = hxtest::GoldenCanvas(width, 20);
    {
        QPainter painter(&drawn);
        painter.setLayoutDirection(direction);
        canvas.Attach(&painter);
        canvas.DrawText(clip, params);
        // The canvas has to drop the painter before the painter goes out of scope. The scope also
        // ends the painting before the image is used.
        canvas.Attach(nullptr);
    }
    QImage whole = hxtest::GoldenCanvas(width, 20);
    {
        QPainter painter(&whole);
        painter.setLayoutDirection(direction);
        painter.setFont(font);
        // Built from two corner points, a QRect includes both, which matches the inclusive TRect
        // the canvas clips to.
        painter.setClipRect(QRect(QPoint(clip.Left, clip.Top), QPoint(clip.Right, clip.Bottom)));
        const QFontMetrics metrics(font);
        const int w = metrics.horizontalAdvance(text);
        const int start = align == haRight ? x - w : align == haCenter ? x - w / 2 : x;
        // drawText takes the baseline, whereas the canvas takes the top of the line, hence the
        // added ascent.
        painter.drawText(QPoint(start, 2 + metrics.ascent()), text);
    }
    return {drawn, whole};
}

// The ink of `drawn` spans the columns of `whole`'s to a pixel, in as many pixels but a few.
void ExpectInkWithinAPixel(const QImage& drawn, const QImage& whole)
{
    const auto [first, last] = InkSpan(drawn, 0, drawn.height());
    const auto [wholeFirst, wholeLast] = InkSpan(whole, 0, whole.height());
    EXPECT_NEAR(first, wholeFirst, 1);
    EXPECT_NEAR(last, wholeLast, 1);
    // Allows 5 percent more or less ink, because glyphs moved by a fraction of a pixel are
    // smoothed differently.
    EXPECT_NEAR(double(InkCount(drawn)), double(InkCount(whole)), InkCount(whole) * 0.05);
}

// A line of thousands of characters shows in its cell as the whole line
// would, drawn from its start (left) or its end (right), though only the part
// that reaches the clip is shaped; one holding a right-to-left letter too.
// A centred one is measured in pieces and drawn by the pieces the clip shows,
// wherever the clip falls on it and whether it is wider than the cell or not.
TEST_F(CanvasWrapperTest, ALongLineShowsAsTheWholeLineWould)
{
    const TssFontRec rec = FontRecord(12, 14);
    // The phrase has 14 characters, so the line has 9,800. It mixes kerning pairs (AV, To) with a
    // possible ligature (fi), which would show at a badly chosen cut.
    const QString latin = QStringLiteral("Wave AV To fi ").repeated(700);
    // A single Hebrew letter in the middle of 6,000 Latin characters makes the line one of mixed
    // direction.
    const QString mixed = latin.left(3000) + QStringLiteral("\u05D0") + latin.left(3000);
    // Each repetition takes three UTF-16 units, one for the letter and two for the emoji, so cuts
    // at a fixed distance may fall inside a pair.
    const QString astral = QStringLiteral("a\U0001F600").repeated(255) + latin;
    const TRect clip = MakeRect(20, 0, 219, 19);
    for (const QString& text : {latin, mixed, astral})
        for (const uint8_t align : {uint8_t(haLeft), uint8_t(haRight), uint8_t(haGeneral)}) {
            SCOPED_TRACE(std::to_string(text.size()) + " characters, alignment " + std::to_string(align));
            // The anchor lies inside the clip, which covers 20 to 219: near its left edge for
            // lines drawn from their start, near its right edge for those drawn from their end.
            const auto [drawn, whole] = DrawnAndWhole(canvas, rec.Handle, text, align, align == haRight ? 200 : 30, clip, 240);
            if (align != haRight) {
                // Drawn from the same start, the glyphs have the same positions, so nothing short
                // of equal images will do.
                EXPECT_EQ(drawn, whole);
                continue;
            }
            // From its end, the glyphs lie where the whole line puts them but
            // for the rounding of its width: a pixel at most.
            ExpectInkWithinAPixel(drawn, whole);
        }

    // Without spaces, with pairs that kern (AV, To, Vo) or join (fi), a
    // combining accent after every vowel, or a character of two UTF-16 units
    // every other one, the pieces' cuts fall where they change nothing.
    const QString joined = QStringLiteral("Vo\u0301Te\u0301AVfia").repeated(1100);
    const QFontMetrics metrics(rec.Handle);
    // Gives the centre that makes a line begin at start, the inverse of x - w / 2 in
    // DrawnAndWhole; endAt does the same for the end. Together they move the clip to either end of
    // the line.
    auto startAt = [&](const QString& text, int start) { return start + metrics.horizontalAdvance(text) / 2; };
    auto endAt = [&](const QString& text, int end) { return end - metrics.horizontalAdvance(text) / 2; };
    const struct {
        const char* name;
        QString text;
        int centre;
        TRect clip;
        int width;
    } centred[] = {
        {"its start", latin, startAt(latin, 30), clip, 240},
        {"its middle", latin, 120, clip, 240},
        {"its end", latin, endAt(latin, 200), clip, 240},
        {"the start of one without spaces", joined, startAt(joined, 30), clip, 240},
        {"the middle of one without spaces", joined, 120, clip, 240},
        {"the end of one without spaces", joined, endAt(joined, 200), clip, 240},
        {"the middle of one with emoji", astral, startAt(astral, 30) - 900, clip, 240},
        {"a line narrower than its cell", latin.left(300), 1200, MakeRect(0, 0, 2399, 19), 2400},
        {"a line with a right-to-left letter", mixed, 120, clip, 240},
    };
    for (const auto& c : centred) {
        SCOPED_TRACE(std::string("centred, the clip on ") + c.name);
        const auto [drawn, whole] = DrawnAndWhole(canvas, rec.Handle, c.text, haCenter, c.centre, c.clip, c.width);
        // Two blank images would also be equal, so the reference must show some ink first.
        ASSERT_GT(InkCount(whole), 100);
        // Qt shapes a line of more than 4,096 characters in parts, losing the
        // kerning where they meet: the pieces keep every pair, and may make
        // the line narrower by a few pixels, which moves it by one at most.
        const int width = LineWidth(rec.Handle, c.text);
        const int wholeWidth = metrics.horizontalAdvance(c.text);
        EXPECT_NEAR(width, wholeWidth, 3);
        // With equal widths the centred line starts at the same pixel and the images must match
        // exactly. With a difference of up to 3 px the start moves by 3 / 2 = 1 px at most, and
        // only the looser comparison makes sense.
        if (width == wholeWidth) {
            EXPECT_EQ(drawn, whole);
            continue;
        }
        ExpectInkWithinAPixel(drawn, whole);
    }
}

// What a painter is asked to draw: the characters of each text item.
class TTextCountingEngine : public QPaintEngine {
public:
    // Claims all features, so that the painter hands its work straight to this engine instead of
    // emulating what is not supported.
    TTextCountingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    // Must return true, or the painter would not become active and no text would arrive.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { Drawn += item.text().size(); }
    Type type() const override { return QPaintEngine::User; }
    // A running total in UTF-16 units. Text drawn twice counts twice, and nothing resets it, so
    // each measurement uses a new device.
    qsizetype Drawn = 0;
};

class TTextCountingDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &Engine; }
    // Mutable because paintEngine() is const yet has to return a pointer through which the painter
    // changes the engine.
    mutable TTextCountingEngine Engine;

protected:
    // Describes a surface of 240 by 20 at 96 dpi, the size of most images the long lines are drawn
    // on, so that the clip falls on the same characters.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 240;
        case PdmHeight:
            return 20;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatioScaled:
            // Qt divides this value by the same scale to get the device pixel ratio, so the scale
            // itself means a ratio of 1. The default of 1 below would give a ratio close to 0.
            return int(devicePixelRatioFScale());
        default:
            return 1;
        }
    }
};

// A centred line of 9,800 characters in a cell of 200 pixels is drawn by the
// few pieces the cell shows, not shaped whole for the glyphs of a few words;
// one holding a right-to-left letter too.
TEST_F(CanvasWrapperTest, ACentredLongLineIsDrawnByThePiecesTheClipShows)
{
    const TssFontRec rec = FontRecord(12, 14);
    const QString latin = QStringLiteral("Wave AV To fi ").repeated(700);
    const QString mixed = latin.left(3000) + QStringLiteral("\u05D0") + latin.left(3000);
    // Both lines may draw 500 characters at most, out of 9,800 and 6,001, so shaping the whole
    // line cannot pass.
    const struct {
        QString text;
        qsizetype atMost;
    } cases[] = {{latin, 500}, {mixed, 500}};
    for (const auto& c : cases) {
        TTextCountingDevice device;
        {
            QPainter painter(&device);
            canvas.Attach(&painter);
            TssTextParameters params;
            params.Font = rec.Handle;
            params.HorzAlign = haCenter;
            // X = 120 is the middle of the cell, so the clip shows the middle of the line and both
            // its ends lie far outside.
            params.Lines = {TssTextBrick{120, 2, c.text}};
            canvas.DrawText(MakeRect(20, 0, 219, 19), params);
            canvas.Attach(nullptr);
        }
        // Without this, a canvas that drew nothing at all would meet the upper limit.
        EXPECT_GT(device.Engine.Drawn, 0);
        EXPECT_LE(device.Engine.Drawn, c.atMost) << c.text.size() << " characters";
    }
}

// The characters the canvas asks a painter to draw for `text` in a cell of
// 200 pixels, aligned so and placed at `x`.
qsizetype CharactersDrawn(TssCanvasWrapper& canvas, const QFont& font, const QString& text, uint8_t align, int x)
{
    // The painter here keeps its default layout direction, so the count holds only for cases that
    // do not set one.
    TTextCountingDevice device;
    {
        QPainter painter(&device);
        canvas.Attach(&painter);
        TssTextParameters params;
        params.Font = font;
        params.HorzAlign = align;
        // The same position and clip as in DrawnAndWhole, so the count belongs to the picture
        // compared there.
        params.Lines = {TssTextBrick{x, 2, text}};
        canvas.DrawText(MakeRect(20, 0, 219, 19), params);
        canvas.Attach(nullptr);
    }
    return device.Engine.Drawn;
}

// A long line drawn in a cell of 200 pixels, aligned so and placed at `x`.
struct TLongLineCase {
    // Shown in failure messages and also used to name the saved pictures.
    const char* name;
    QString text;
    uint8_t align;
    int x;
    // Auto lets Qt choose the paragraph's direction from the text; another value is set on both
    // painters and overrides that.
    Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
};

// `c` shows as the whole line would, pixel for pixel (saved to HX_SHOT_DIR
// when not), and is drawn by the few pieces the cell shows. (Lines under
// 4,096 characters: past that Qt itself shapes a line in parts, which breaks
// the joining of an Arabic word where the parts meet.)
void ExpectShownAsTheWholeLine(TssCanvasWrapper& canvas, const QFont& font, const TLongLineCase& c)
{
    SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.text.size()) + " characters");
    // Fatal checks on the test data: the line has to be short enough for Qt to shape it as a
    // whole, and longer than ssFirstLineStretch, or it would not count as a long line.
    ASSERT_LT(c.text.size(), 4096);
    ASSERT_GT(c.text.size(), ssFirstLineStretch);
    const auto [drawn, whole] = DrawnAndWhole(canvas, font, c.text, c.align, c.x, MakeRect(20, 0, 219, 19), 240, c.direction);
    ASSERT_GT(InkCount(whole), 100);
    EXPECT_EQ(drawn, whole);
    if (drawn != whole && std::getenv("HX_SHOT_DIR")) {
        // Spaces and commas in the case name become underscores to make a simple file name.
        const QString name = QString::fromLatin1(c.name).replace(u' ', u'_').replace(u',', u'_');
        drawn.save(QString::fromLocal8Bit(std::getenv("HX_SHOT_DIR")) + u'/' + name + QStringLiteral("-drawn.png"));
        whole.save(QString::fromLocal8Bit(std::getenv("HX_SHOT_DIR")) + u'/' + name + QStringLiteral("-whole.png"));
    }
    // CharactersDrawn sets no direction on its painter, so a case with a direction of its own
    // would be counted for a different picture.
    if (c.direction == Qt::LayoutDirectionAuto)
        EXPECT_LE(CharactersDrawn(canvas, font, c.text, c.align, c.x), 600) << "of " << c.text.size();
}

// A long line in which letters read right to left, alone or among others,
// with numbers, brackets, marks, white space at its end or TABs, shows as the
// whole line would, pixel for pixel, whatever its alignment, wherever the
// clip falls on it and whichever way its paragraph reads: its pieces drawn
// each in its own direction, in the order the whole line shows them, a TAB
// reaching the whole line's stop. And it is drawn by the few pieces the cell
// shows, not shaped whole.
TEST_F(CanvasWrapperTest, ALongLineOfAnyDirectionShowsAsTheWholeLineWould)
{
    const TssFontRec rec = FontRecord(12, 14);
    const QFont& font = rec.Handle;
    // The phrase has 30 characters and so makes 3,000. The repeat counts of these lines are chosen
    // to stay under the 4,096 that ExpectShownAsTheWholeLine accepts; the next one reaches 41 * 90
    // = 3,690.
    const QString arabic = QStringLiteral(u"\u0627\u0644\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645 "
                                          u"\u0645\u0631\u062D\u0628\u0627 \u0643\u062A\u0627\u0628 \u0645\u062F\u0631\u0633\u0629 ")
                               .repeated(100);
    // Numbers read left to right even among Arabic words, brackets are mirrored, and signs such as
    // the colon take their direction from their neighbours. A piece shaped without its
    // surroundings could get each of these wrong.
    const QString numbered = QStringLiteral(u"\u0643\u062A\u0627\u0628 \u0661\u0662\u0663 (\u0645\u062F\u0631\u0633\u0629) "
                                            u"2024-12 \u0628\u064A\u062A: 3.5%! \u0634\u0645\u0633\u064C ")
                                 .repeated(90);
    // There are no spaces at all, so the line has to be cut inside a run of letters.
    const QString hebrew = QStringLiteral(u"\u05E9\u05DC\u05D5\u05DD\u05E2\u05D5\u05DC\u05DD\u05E1\u05E4\u05E8\u05D1\u05D9\u05EA").repeated(200);
    const QString mixed = QStringLiteral(u"\u0627\u0644\u0633\u0644\u0627\u0645 lorem \u0639\u0644\u064A\u0643\u0645 ipsum 42 "
                                         u"dolor (\u0645\u0631\u062D\u0628\u0627 sit) amet, AV To fi. ")
                              .repeated(60);
    // The first strong letter decides the direction of a paragraph in automatic mode, so one Latin
    // word makes the whole line read left to right although nearly all of it is Arabic.
    const QString latinFirst = QStringLiteral("Total: ") + arabic.left(3000);
    // Each letter is followed by three combining marks, and a cut between a letter and its marks
    // would draw the marks on their own. The line has 5 * 4 * 180 = 3,600 characters.
    const QString marked = QStringLiteral(u"a\u0301\u0308\u0323V\u0301\u0308\u0323o\u0301\u0308\u0323f\u0301\u0308\u0323i\u0301\u0308\u0323").repeated(180);
    // Spaces at the end of a line take the direction of the paragraph, so in a right-to-left one
    // they show at the left end and shift the visible letters.
    const QString trailing = arabic.left(3000) + QStringLiteral("   ");
    // The width of a TAB depends on where it begins in the line, so a piece holding one cannot be
    // measured by itself.
    const QString tabbed = QStringLiteral("Wave\tAV To fi ").repeated(250);
    const QString arabicTabbed = QStringLiteral(u"\u0643\u062A\u0627\u0628 \u0645\u062F\u0631\u0633\u0629\t").repeated(250);
    const QFontMetrics metrics(font);
    // As in the earlier long-line test: the centre for which the line starts at the given pixel,
    // and below it the one for which it ends there.
    auto startAt = [&](const QString& text, int start) { return start + metrics.horizontalAdvance(text) / 2; };
    auto endAt = [&](const QString& text, int end) { return end - metrics.horizontalAdvance(text) / 2; };
    // Anchors 30, 120 and 200 all lie inside the clip of 20 to 219, so what is seen is the left
    // end, the middle or the right end of a line thousands of pixels long.
    const TLongLineCase cases[] = {
        {"Arabic, centred on its start", arabic, haCenter, startAt(arabic, 30)},
        {"Arabic, centred on its middle", arabic, haCenter, 120},
        {"Arabic, centred on its end", arabic, haCenter, endAt(arabic, 200)},
        {"Arabic, left", arabic, haLeft, 30},
        {"Arabic, right", arabic, haRight, 200},
        {"Arabic in a paragraph read left to right, left", arabic, haLeft, 30, Qt::LeftToRight},
        {"Arabic in a paragraph read left to right, right", arabic, haRight, 200, Qt::LeftToRight},
        {"Arabic with numbers and brackets, centred", numbered, haCenter, 120},
        {"Arabic with numbers and brackets, left", numbered, haLeft, 30},
        {"Arabic with numbers and brackets, right", numbered, haRight, 200},
        {"Hebrew without spaces, centred", hebrew, haCenter, 120},
        {"Hebrew without spaces, left", hebrew, haLeft, 30},
        {"Arabic and Latin, centred", mixed, haCenter, 120},
        {"Arabic and Latin, left", mixed, haLeft, 30},
        {"Arabic and Latin, right", mixed, haRight, 200},
        {"Arabic and Latin read left to right, centred", mixed, haCenter, 120, Qt::LeftToRight},
        {"Arabic after a Latin word, left", latinFirst, haLeft, 30},
        {"Arabic after a Latin word, right", latinFirst, haRight, 200},
        {"three marks on every letter, centred", marked, haCenter, 120},
        {"three marks on every letter, its end", marked, haCenter, endAt(marked, 200)},
        {"Arabic ending in spaces, left", trailing, haLeft, 30},
        {"Arabic ending in spaces, right", trailing, haRight, 200},
        {"TABs, centred", tabbed, haCenter, 120},
        {"TABs, centred on its end", tabbed, haCenter, endAt(tabbed, 200)},
        {"TABs, right", tabbed, haRight, 200},
        {"Arabic with TABs, centred", arabicTabbed, haCenter, 120},
        {"Arabic with TABs, left", arabicTabbed, haLeft, 30},
    };
    for (const TLongLineCase& c : cases)
        ExpectShownAsTheWholeLine(canvas, font, c);
    // The width the layout centres a line by is the whole line's.
    for (const QString& text : {arabic, numbered, hebrew, mixed, marked, tabbed, arabicTabbed})
        EXPECT_EQ(LineWidth(font, text), metrics.horizontalAdvance(text)) << text.size() << " characters";
}

// A long line holding explicit direction controls (embeddings, overrides,
// isolates, their ends, paragraph separators), alone or every few words,
// among Latin or Arabic words, shows as the whole line would, pixel for
// pixel, whatever its alignment and wherever the clip falls on it; and it is
// drawn by the few pieces the cell shows, not shaped whole at every paint.
TEST_F(CanvasWrapperTest, ALongLineWithDirectionControlsShowsAsTheWholeLineWould)
{
    const TssFontRec rec = FontRecord(12, 14);
    const QFont& font = rec.Handle;
    const QString arabicWord = QStringLiteral(u"\u0627\u0644\u0633\u0644\u0627\u0645");
    const QString latin = QStringLiteral("lorem ipsum dolor sit amet AV To fi ");
    // Each control around a few words, and what it holds read both ways.
    auto around = [&](char16_t open, char16_t close) {
        // The control is used twice: first around Latin, Arabic, a number and a bracket that is
        // never closed, then around Arabic and a short Latin word. With 75 characters a round, 30
        // rounds make 2,250.
        return (QChar(open) + QStringLiteral("Wave ") + arabicWord + QStringLiteral(" 42 (To") + QChar(close) + u' ' + latin +
                QChar(open) + arabicWord + QStringLiteral(" fi") + QChar(close) + QStringLiteral(" dolor "))
            .repeated(30);
    };
    // Mixes embeddings, overrides and isolates in both directions, so the state at any cut depends
    // on which of them are open there.
    const QString embedded = QStringLiteral(u"\u202B\u0627\u0644\u0633\u0644\u0627\u0645 lorem\u202C ipsum \u202Edolor sit\u202C "
                                            u"\u2067\u0645\u0631\u062D\u0628\u0627 amet\u2069 \u2068\u0643\u062A\u0627\u0628 42\u2069 "
                                            u"\u202Aconsectetur \u0628\u064A\u062A\u202C \u202Delit\u202C ")
                                 .repeated(25);
    const QString controlledLatin =
        QStringLiteral(u"\u202Alorem\u202C \u2066ipsum\u2069 \u202Ddolor\u202C \u2068sit\u2069 amet AV ").repeated(40);
    // U+2029 begins a new paragraph for the bidirectional algorithm, so direction is worked out
    // afresh after each one, while the text is still drawn as a single line.
    const QString paragraphs = QStringLiteral(u"lorem ipsum dolor sit\u2029amet \u0627\u0644\u0633\u0644\u0627\u0645 To fi\u2029").repeated(50);
    const QString arabicThenLatin = QStringLiteral(u"lorem \u0627\u0644\u0633\u0644\u0627\u0645 To fi ").repeated(50);
    const QString latinParagraphs = QStringLiteral(u"lorem ipsum dolor sit\u2029amet consectetur AV fi\u2029").repeated(50);
    // The isolate opens at the first character and closes after 1,440 others, so a piece from the
    // middle holds neither end and has to learn of the isolate some other way.
    const QString isolatedStart = QStringLiteral(u"\u2068") + latin.repeated(40) + QStringLiteral(u"\u2069");
    // The closing controls have nothing to close. They must be passed over without upsetting the
    // direction of what follows.
    const QString unmatched = QStringLiteral(u"\u202C\u2069 lorem \u0627\u0644\u0633\u0644\u0627\u0645 ipsum\u2069 ").repeated(60);
    // Past the deepest embedding the algorithm keeps (125).
    const QString deep = QString(130, QChar(0x202B)) + latin.repeated(20) + arabicWord.repeated(100);
    // Half a surrogate pair on its own is not valid text, but a cell may hold it. It must neither
    // stop the cutting into pieces nor be joined to the Arabic letter after it.
    const QString loneHalf = (QStringLiteral(u"lorem ") + QChar(0xD83D) + arabicWord + QStringLiteral(" ipsum ")).repeated(100);
    const QFontMetrics metrics(font);
    auto endAt = [&](const QString& text, int end) { return end - metrics.horizontalAdvance(text) / 2; };
    const TLongLineCase cases[] = {
        {"LRE, centred", around(0x202A, 0x202C), haCenter, 120},
        {"RLE, centred", around(0x202B, 0x202C), haCenter, 120},
        {"LRO, left", around(0x202D, 0x202C), haLeft, 30},
        {"RLO, centred", around(0x202E, 0x202C), haCenter, 120},
        {"RLO, right", around(0x202E, 0x202C), haRight, 200},
        {"LRI, left", around(0x2066, 0x2069), haLeft, 30},
        {"RLI, centred", around(0x2067, 0x2069), haCenter, 120},
        {"FSI, centred on its end", around(0x2068, 0x2069), haCenter, endAt(around(0x2068, 0x2069), 200)},
        {"RLI, in a paragraph read right to left", around(0x2067, 0x2069), haCenter, 120, Qt::RightToLeft},
        {"PDF and PDI without their openings, centred", unmatched, haCenter, 120},
        {"embeddings, overrides and isolates every few words, centred", embedded, haCenter, 120},
        {"embeddings, overrides and isolates every few words, left", embedded, haLeft, 30},
        {"embeddings, overrides and isolates every few words, right", embedded, haRight, 200},
        {"controls around Latin words, centred", controlledLatin, haCenter, 120},
        {"controls around Latin words, left", controlledLatin, haLeft, 30},
        {"a space after an Arabic word before a Latin letter it would kern with", arabicThenLatin, haLeft, 30},
        {"a paragraph separator every 4 words, centred", paragraphs, haCenter, 120},
        {"a paragraph separator every 4 words, left", paragraphs, haLeft, 30},
        {"a paragraph separator every 4 Latin words, right", latinParagraphs, haRight, 200},
        {"one isolate pair at the start of a Latin line, left", isolatedStart, haLeft, 30},
        {"one isolate pair at the start of a Latin line, centred", isolatedStart, haCenter, 120},
        {"embeddings deeper than the algorithm keeps, centred", deep, haCenter, 120},
        {"a lone high surrogate before Arabic letters, centred", loneHalf, haCenter, 120},
    };
    for (const TLongLineCase& c : cases) {
        ExpectShownAsTheWholeLine(canvas, font, c);
        // The limit on drawn characters is not checked for cases with a set direction, so this
        // asks directly whether the line was divided into pieces.
        EXPECT_NE(LongLinePieces(font, c.text, c.direction), nullptr) << c.name;
    }
}

// --- fills ------------------------------------------------------------------

TEST_F(CanvasWrapperTest, EveryFillPatternShowsItsRowsInTwoColours)
{
    for (uint8_t style = 0; style < 18; ++style) {
        // 16 by 16 pixels hold the 8 by 8 pattern twice in each direction, which shows that it
        // repeats and not just that it starts well.
        QImage image = hxtest::GoldenCanvas(16, 16);
        QPainter painter(&image);
        canvas.Attach(&painter);
        canvas.FillPatternRect(MakeRect(0, 0, 15, 15), style, kRed, kGreen);
        painter.end();
        const auto& rows = FillPatternRows(style);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // Each row of the pattern is a byte with its leftmost pixel in the highest bit,
                // and a set bit means the background colour. For x = 9 the column is 1, so bit 6
                // decides.
                const bool background = (rows[size_t(y % 8)] >> (7 - x % 8)) & 1;
                ASSERT_EQ(PixelAt(image, x, y), background ? kGreen : kRed)
                    << FillStyleName(style).toStdString() << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(CanvasWrapperTest, CellFillOverAPictureKeepsThePictureWhereNothingIsFilled)
{
    // The red canvas plays the part of the picture. In fsDarkGray pixel (0, 0) is background and
    // (1, 0) belongs to the pattern, so the two columns show what becomes of each. With an
    // automatic fill the background is left alone, and the pattern's own automatic colour is
    // black.
    struct {
        uint8_t style;
        TssColor fill;
        TssColor atOrigin; // pixel (0, 0)
        TssColor atOne;    // pixel (1, 0)
    } cases[] = {
        {fsSolid, ssAutoColor, kRed, kRed},        // the picture stays
        {fsSolid, kGreen, kGreen, kGreen},         // an explicit fill hides it
        {fsDarkGray, ssAutoColor, kRed, ssBlack},  // only the pattern's own pixels
        {fsDarkGray, kGreen, kGreen, ssBlack},
    };
    for (const auto& c : cases) {
        QImage image = hxtest::GoldenCanvas(8, 8, ToQColor(kRed));
        QPainter painter(&image);
        canvas.Attach(&painter);
        // The first flag says that there is a picture under the cell; the second, for a selected
        // cell, is off.
        canvas.FillCell(MakeRect(0, 0, 7, 7), c.style, true, false, ssAutoColor, c.fill);
        painter.end();
        EXPECT_EQ(PixelAt(image, 0, 0), c.atOrigin) << int(c.style) << " " << c.fill;
        EXPECT_EQ(PixelAt(image, 1, 0), c.atOne) << int(c.style) << " " << c.fill;
    }
}

TEST_F(CanvasWrapperTest, SelectedCellsAreBlendedWithTheHighlight)
{
    canvas.SetHighlightColor(0xFF0000); // blue
    // In each channel the first colour weighs 92 of 255, about 36 percent, and the second the
    // remaining 163. Blue over white keeps 92 + 163 = 255 in blue and 163 (0xA3) in the others;
    // red over black leaves 92 (0x5C).
    EXPECT_EQ(BlendColor(0xFF0000, 0xFFFFFF), 0xFFA3A3u);
    EXPECT_EQ(BlendColor(0x0000FF, 0x000000), 0x00005Cu);
    QImage image = hxtest::GoldenCanvas(4, 4);
    QPainter painter(&image);
    canvas.Attach(&painter);
    canvas.FillCell(MakeRect(0, 0, 3, 3), fsSolid, false, true, ssAutoColor, kWhite);
    painter.end();
    EXPECT_EQ(PixelAt(image, 2, 2), 0xFFA3A3u);
    // An automatic text colour is black, and in a selected cell it is blended with the highlight
    // just as the fill is.
    EXPECT_EQ(canvas.ResolveColor(ssAutoColor, true, ssAutoText), BlendColor(0xFF0000, ssBlack));
}

TEST_F(CanvasWrapperTest, InvertRectInvertsTheBackBufferInclusively)
{
    QImage image = hxtest::GoldenCanvas(6, 6, ToQColor(0x336699));
    QPainter painter(&image);
    canvas.Attach(&painter);
    canvas.InvertRect(MakeRect(1, 1, 3, 3));
    painter.end();
    // Each channel becomes 255 minus itself: 0xFFFFFF - 0x336699 = 0xCC9966.
    EXPECT_EQ(PixelAt(image, 1, 1), 0xCC9966u);
    // Pixel (3, 3) is the corner named by Right and Bottom, and it is inverted too; (4, 4) is the
    // first one outside.
    EXPECT_EQ(PixelAt(image, 3, 3), 0xCC9966u);
    EXPECT_EQ(PixelAt(image, 4, 4), 0x336699u);
    EXPECT_EQ(PixelAt(image, 0, 0), 0x336699u);
}

TEST_F(CanvasWrapperTest, ExcludedRectanglesAreNotPainted)
{
    QImage image = hxtest::GoldenCanvas(10, 10);
    QPainter painter(&image);
    canvas.Attach(&painter);
    // Has to come before the fill, as it affects only what is painted later. The excluded
    // rectangle includes its right and bottom edges: (4, 4) stays white and (5, 5) is red.
    canvas.ExcludeClip(MakeRect(2, 2, 4, 4));
    canvas.FillRect(MakeRect(0, 0, 9, 9), kRed);
    painter.end();
    EXPECT_EQ(PixelAt(image, 2, 2), kWhite);
    EXPECT_EQ(PixelAt(image, 4, 4), kWhite);
    EXPECT_EQ(PixelAt(image, 5, 5), kRed);
    EXPECT_EQ(PixelAt(image, 9, 9), kRed);
}

// --- edges ------------------------------------------------------------------

TEST_F(CanvasWrapperTest, DoubleBorderIsThreePixelsWithTheBackgroundInTheMiddle)
{
    for (TssEdgeOrientation o : {TssEdgeOrientation::Horizontal, TssEdgeOrientation::Vertical}) {
        const bool h = o == TssEdgeOrientation::Horizontal;
        QImage image = hxtest::GoldenCanvas(20, 20);
        QPainter painter(&image);
        canvas.Attach(&painter);
        // The order matters: the outer two rectangles get the line's colour and the middle one the
        // background.
        const std::array<TRect, 3> lines = {
            h ? MakeRect(2, 10, 17, 10) : MakeRect(10, 2, 10, 17),
            h ? MakeRect(2, 11, 17, 11) : MakeRect(11, 2, 11, 17),
            h ? MakeRect(2, 12, 17, 12) : MakeRect(12, 2, 12, 17),
        };
        canvas.DrawEdge(lines, false, false, kRed, kGreen, o, lsDouble);
        painter.end();
        // Swaps the coordinates for the vertical case, so that one set of checks serves both
        // orientations.
        auto at = [&](int along, int across) { return h ? PixelAt(image, along, across) : PixelAt(image, across, along); };
        // Both ends, 2 and 17, and a point in the middle. Rows 9 and 13 next to the border must
        // stay white, which shows that it is no wider than three pixels.
        for (int along : {2, 9, 17}) {
            EXPECT_EQ(at(along, 9), kWhite);
            EXPECT_EQ(at(along, 10), kRed);
            EXPECT_EQ(at(along, 11), kGreen);
            EXPECT_EQ(at(along, 12), kRed);
            EXPECT_EQ(at(along, 13), kWhite);
        }
    }
}

TEST_F(CanvasWrapperTest, DashedStylesRepeatTheirPatternAlongTheLine)
{
    // In a pattern, 1 is a pixel of the line's colour and 0 one of the background colour. The
    // length of the string is the period, from 8 px for the thin styles to 24 for lsDashDotDot.
    struct {
        uint8_t style;
        const char* pattern;
    } cases[] = {
        {lsThin, "11111111"},         {lsDashed, "11101110"},       {lsDotted, "11001100"},
        {lsHair, "10101010"},         {lsMediumDashed, "111111111000"}, {lsDashDot, "111111111000111000"},
        {lsDashDotDot, "111000111000111111111000"},
    };
    for (const auto& c : cases) {
        const QByteArray bits(c.pattern);
        const int n = int(bits.size());
        // Two periods wide, so that the second one checks the repetition.
        QImage image = hxtest::GoldenCanvas(2 * n, 4);
        QPainter painter(&image);
        canvas.Attach(&painter);
        const TRect line = MakeRect(0, 1, 2 * n - 1, 1);
        // The line is 1 px thick for lsMediumDashed too, because the rectangle sets the thickness
        // and the style only the dashes.
        canvas.DrawEdge({&line, 1}, false, false, kRed, kGreen, TssEdgeOrientation::Horizontal, c.style);
        painter.end();
        for (int x = 0; x < 2 * n; ++x)
            ASSERT_EQ(PixelAt(image, x, 1), bits[x % n] == '1' ? kRed : kGreen) << c.pattern << " at " << x;
        // The rows just above and below the line must stay untouched.
        EXPECT_EQ(PixelAt(image, 0, 0), kWhite);
        EXPECT_EQ(PixelAt(image, 0, 2), kWhite);
    }
}

TEST_F(CanvasWrapperTest, EdgesOverAPictureDrawOnlyTheirLinePixels)
{
    QImage image = hxtest::GoldenCanvas(16, 4, ToQColor(kGreen));
    QPainter painter(&image);
    canvas.Attach(&painter);
    const TRect line = MakeRect(0, 1, 15, 1);
    // With the picture flag set the gaps between dashes are left alone, where the previous test
    // had them filled with the background colour. The automatic line colour is black.
    canvas.DrawEdge({&line, 1}, true, false, ssAutoColor, ssAutoColor, TssEdgeOrientation::Horizontal, lsDashed);
    painter.end();
    const QByteArray bits("11101110");
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(PixelAt(image, x, 1), bits[x % 8] == '1' ? ssBlack : kGreen) << x;
}

TEST_F(CanvasWrapperTest, NoneAndGridLines)
{
    QImage image = hxtest::GoldenCanvas(8, 8);
    QPainter painter(&image);
    canvas.Attach(&painter);
    canvas.SetFaceColor(0x808080);
    const TRect line = MakeRect(0, 1, 7, 1);
    canvas.DrawEdge({&line, 1}, false, false, kRed, kGreen, TssEdgeOrientation::Horizontal, lsNone);
    // Read while the painter is still active, before the grid line is drawn, so that the white
    // pixel can only be the work of lsNone.
    EXPECT_EQ(image.pixelColor(0, 1), QColor(Qt::white));
    const TRect grid = MakeRect(0, 3, 7, 3);
    // lsDefault is the grid line: it takes the face colour set above and ignores the red and green
    // passed in.
    canvas.DrawEdge({&grid, 1}, false, false, kRed, kGreen, TssEdgeOrientation::Horizontal, lsDefault);
    painter.end();
    EXPECT_EQ(PixelAt(image, 0, 3), 0x808080u);
    EXPECT_EQ(PixelAt(image, 7, 3), 0x808080u);
    EXPECT_EQ(PixelAt(image, 0, 1), kWhite);
}

// --- marks ------------------------------------------------------------------

int PaintedWidthOfRow(const QImage& image, int y)
{
    // Counts pure red pixels only, so the marks have to be drawn in kRed.
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        count += PixelAt(image, x, y) == kRed ? 1 : 0;
    return count;
}

TEST_F(CanvasWrapperTest, CornerMarksOfNarrowCellsAreAsWideAsTheCell)
{
    // Full marks are 5, 6 and 5 px wide. A cell 3 px wide cuts all three down to 3, and one of no
    // width gets no mark at all.
    struct {
        int cellWidth;
        int comment, host, validation;
    } cases[] = {{3, 3, 3, 3}, {0, 0, 0, 0}, {20, 5, 6, 5}};
    for (const auto& c : cases) {
        const TRect cell = MakeRect(10, 10, 10 + c.cellWidth, 30);
        // Draws one mark on a new image and measures the given row, so that marks never add up.
        // The row is where the mark is widest: the top row for comment and validation marks, and
        // the one just above Bottom for the host's.
        auto paint = [&](auto draw, int row) {
            QImage image = hxtest::GoldenCanvas(40, 40);
            QPainter painter(&image);
            canvas.Attach(&painter);
            draw(image);
            painter.end();
            return PaintedWidthOfRow(image, row);
        };
        EXPECT_EQ(paint([&](QImage&) { canvas.DrawCommentMark(cell, cell.Right, kRed, cell.Top); }, cell.Top),
                  c.comment) << c.cellWidth;
        EXPECT_EQ(paint([&](QImage&) { canvas.DrawHostMark(cell, cell.Right, kRed, cell.Bottom); }, cell.Bottom - 1),
                  c.host) << c.cellWidth;
        EXPECT_EQ(paint([&](QImage&) { canvas.DrawValidationMark(cell, cell.Left, kRed, cell.Top); }, cell.Top),
                  c.validation) << c.cellWidth;
    }
}

// --- state ------------------------------------------------------------------

TEST_F(CanvasWrapperTest, AttachingAppliesTheKeptFontAndColours)
{
    const QFont font = hxtest::GoldenFont(17);
    // Set with no painter attached: the canvas has to remember these three and hand them over in
    // Attach.
    canvas.SelectFontHandle(font);
    canvas.SetTextColor(kRed);
    canvas.SetBkColor(kGreen);
    QImage image = hxtest::GoldenCanvas(4, 4);
    QPainter painter(&image);
    canvas.Attach(&painter);
    EXPECT_EQ(painter.font().pixelSize(), 17);
    EXPECT_EQ(FromQColor(painter.pen().color()), kRed);
    EXPECT_EQ(FromQColor(painter.background().color()), kGreen);
    painter.end();
    // Ending the painter does not release it from the canvas, which keeps its pointer until
    // Detach.
    canvas.Detach();
    EXPECT_EQ(canvas.Painter(), nullptr);
    // Measuring still works without a painter.
    canvas.SelectFontHandle(font);
    EXPECT_GT(canvas.TextWidth(QStringLiteral("abc")), 0);
}

// --- hostile text -----------------------------------------------------------

TEST_F(CanvasWrapperTest, HostileTextIsLaidOutAndDrawnWithoutLosingCharacters)
{
    const TssFontRec rec = FontRecord(11, 13);
    TssFontRec missing = rec;
    // No such font is installed, so Qt puts another in its place, and the layout must work with
    // whatever metrics that one has.
    missing.Handle = QFont(QStringLiteral("No Such Face HX 42"));
    missing.Handle.setPixelSize(11);
    // One unbroken run without a space or hyphen, so every line break has to be a cut between
    // letters.
    const QString longRun(32767, QChar(u'W'));
    // Both characters lie outside the Basic Multilingual Plane, so each takes two UTF-16 units
    // that must not be separated.
    const QString nonBmp = QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9D\x84\x9E").repeated(200);
    const QString rtl = QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D ").repeated(50);
    // Mixes a plain line feed, a carriage return with a line feed, and empty lines.
    const QString breaks = QStringLiteral("a\nb\r\n\n").repeated(1000);
    struct {
        const char* name;
        QString text;
        const TssFontRec* font;
    } cases[] = {
        {"long run", longRun, &rec},
        {"long run without record", longRun.left(4000), nullptr},
        {"non-BMP", nonBmp, &rec},
        {"right-to-left", rtl, &rec},
        {"line breaks", breaks, &rec},
        {"missing face", longRun, &missing},
    };
    QImage image = hxtest::GoldenCanvas(200, 100);
    QPainter painter(&image);
    canvas.Attach(&painter);
    for (const auto& c : cases) {
        // At width 2 nothing is left for text after the 2 px the layout keeps, so each character
        // is too wide; 9 px is narrow as well, and 150 is an ordinary cell.
        for (int width : {2, 9, 150}) {
            TssTextParameters params;
            canvas.LayoutText(c.text, MakeRect(0, 0, width, 100), true, c.font, params, true, vaCenter, haLeft);
            QString joined;
            for (const TssTextBrick& b : params.Lines) {
                joined += b.Text;
                for (qsizetype i = 0; i < b.Text.size(); ++i) {
                    const QChar ch = b.Text[i];
                    // A high surrogate must be followed by its low half in the same line, and
                    // below a low one preceded by its high half; together these show that no line
                    // break fell inside a pair.
                    if (ch.isHighSurrogate())
                        ASSERT_TRUE(i + 1 < b.Text.size() && b.Text[i + 1].isLowSurrogate()) << c.name;
                    if (ch.isLowSurrogate())
                        ASSERT_TRUE(i > 0 && b.Text[i - 1].isHighSurrogate()) << c.name;
                }
            }
            // Only line feeds and spaces may vanish at a break. Spaces are taken out of both
            // strings because some are kept and some dropped; carriage returns are not removed, so
            // they must still be in the lines.
            QString expected = c.text;
            expected.remove(u'\n').remove(u' ');
            joined.remove(u' ');
            EXPECT_EQ(joined, expected) << c.name << " width " << width;
            // Nothing is compared here: the drawing only has to cope with whatever lines the
            // layout made.
            canvas.DrawText(MakeRect(0, 0, 199, 99), params);
        }
        // The same text again unwrapped, as one long line aligned to the right, which goes through
        // the drawing of long lines instead of the wrapping.
        TssTextParameters single;
        canvas.LayoutText(c.text, MakeRect(0, 0, 150, 20), true, c.font, single, false, vaCenter, haRight);
        canvas.DrawText(MakeRect(0, 0, 150, 20), single);
    }
    painter.end();
}

} // namespace
