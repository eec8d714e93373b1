/*
 * Turns cell content into QPainter calls: text is measured, wrapped and placed, cells are filled
 * with patterns, and edges, marks and in-cell controls are drawn. Text goes in two steps: a layout
 * method fills a TssTextParameters with lines and their anchor points, and DrawText paints them
 * later with the font stored there. The wrapper remembers font, colours and background mode and
 * passes them on to the painter while one is attached, so state set before Attach is not lost.
 * Pattern brushes and system colours are shared by the wrappers through globals made on first use.
 */
#include "spreadsheet/paint/ssCanvasWrapper.h"

#include "spreadsheet/paint/ssLongLine.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

// A long line is not shaped whole by every draw, for the few pixels of it a
// cell shows: whatever it holds and however it is aligned, the pieces of it
// that reach the clip are drawn (LongLinePieces), measured once for all the
// paints that show it.

// Draws the pieces of `line` (`text` measured) that reach what the clip and
// the device let through, widened by what a glyph's ink may pass its advance,
// each where the whole line puts it, its left end at `left`: the pieces side
// by side in the order they show, each run of them that reads one way in one
// call, in its own direction, but where a new script starts an item of its own.
void DrawLongLineSeen(QPainter& p, const QFontMetrics& fm, const QString& text, const TssLongLine& line, int left,
                      int baseline)
{
    // The painter needs a clip before this is called, as clipBoundingRect gives an empty rectangle
    // without one; DrawText sets it.
    QRectF seen = p.clipBoundingRect();
    // The device's rectangle is mapped back into the painter's own coordinates, so that it can be
    // intersected with the clip under a zoom or an offset.
    if (const QPaintDevice* device = p.device())
        seen &= p.deviceTransform().inverted().mapRect(QRectF(0, 0, device->width(), device->height()));
    const double overhang = std::max(fm.height(), fm.maxWidth());
    // Piece widths add up in 64ths of a pixel from the line's left end, so the visible range is
    // brought to that scale. With the seen area starting at 110, an overhang of 20 and left at 10,
    // from64 is 80 * 64 = 5120.
    const double from64 = (seen.left() - overhang - left) * 64;
    const double to64 = (seen.right() + overhang - left) * 64;
    // The pending run, as the pieces shown first and last in it; first below zero means that no
    // run is open. In a right-to-left run first has the higher index.
    int32_t first = -1;
    int32_t last = -1;
    int64_t runX64 = 0;
    auto drawRun = [&] {
        if (first < 0)
            return;
        // A right-to-left run is gathered from high index to low, so the text range is taken from
        // the lower and the higher of the two: pieces 7, 6, 5 give the text from the start of 5 to
        // the end of 7.
        const int32_t start = line.Start(std::min(first, last));
        const auto end = int32_t(line.Pieces[size_t(std::max(first, last))].End);
        const bool rightToLeft = line.Pieces[size_t(first)].Level & 1;
        // The position keeps its fraction of a pixel, so that runs join without rounding gaps. The
        // direction is forced by the level, as a run cut out of its line could otherwise be laid
        // out by its own characters.
        p.drawText(QPointF(left + double(runX64) / 64, baseline),
                   ShownPart(text, start, end, line.Pieces[size_t(first)].Level, line.Directed),
                   rightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight, 0);
        // Clearing first is enough to close the run, because last is read only while first is set.
        first = -1;
    };
    // The left end of the piece at hand. It moves on over skipped pieces too, or those after them
    // would be drawn too far left.
    int64_t x64 = 0;
    const std::vector<int32_t> shownOrder = line.Shown();
    // Pieces come in the order shown, so their left ends rise and the loop can stop at the first
    // one past the right limit.
    for (size_t k = 0; k < line.Pieces.size() && double(x64) < to64; ++k) {
        // An empty order means that the pieces show in the order of the text.
        const int32_t piece = shownOrder.empty() ? int32_t(k) : shownOrder[k];
        const TssLinePiece& shown = line.Pieces[size_t(piece)];
        const int64_t width64 = line.Width64(piece);
        // A tab takes up width but has nothing to draw, and a piece that ends left of the visible
        // range is skipped. Either one ends the open run, since a run is drawn in one call from a
        // single start.
        if (shown.Tab || double(x64 + width64) <= from64) {
            drawRun();
            x64 += width64;
            continue;
        }
        // Pieces that follow each other in the text, in the direction they read.
        // (and in one item of the whole line's layout: none starts between them).
        const bool rightToLeft = shown.Level & 1;
        // NewItem is asked of whichever piece comes later in the text: the new one when reading
        // left to right, the previous one when reading right to left.
        const bool continues = first >= 0 && shown.Level == line.Pieces[size_t(first)].Level &&
                               piece == last + (rightToLeft ? -1 : 1) &&
                               !line.Pieces[size_t(rightToLeft ? last : piece)].NewItem;
        if (!continues) {
            drawRun();
            first = piece;
            // The start is kept apart, since x64 has moved past the run by the time it is drawn.
            runX64 = x64;
        }
        last = piece;
        x64 += width64;
    }
    drawRun();
}

// One byte is one row of eight pixels, its highest bit leftmost. A clear bit is a pixel of the
// pattern colour and a set bit one of the background, so the first entry paints no pattern pixel.
// The index is the fill style.
constexpr std::array<std::array<uint8_t, 8>, 18> kFillPatterns = {{
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, // solid
    {0xAA, 0x00, 0x55, 0x00, 0xAA, 0x00, 0x55, 0x00}, // darkGray
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, // mediumGray
    {0xFF, 0x55, 0xFF, 0xAA, 0xFF, 0x55, 0xFF, 0xAA}, // lightGray
    {0xFF, 0x77, 0xFF, 0xDD, 0xFF, 0x77, 0xFF, 0xDD}, // gray125
    {0xFF, 0x77, 0xFF, 0xFF, 0xFF, 0xDD, 0xFF, 0xFF}, // gray0625
    {0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF}, // darkHorizontal
    {0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66}, // darkVertical
    {0x33, 0x99, 0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66}, // darkDown
    {0x99, 0x33, 0x66, 0xCC, 0x99, 0x33, 0x66, 0xCC}, // darkUp
    {0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC}, // darkGrid
    {0x11, 0x11, 0x44, 0x44, 0x11, 0x11, 0x44, 0x44}, // darkTrellis
    {0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF}, // lightHorizontal
    {0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77}, // lightVertical
    {0x77, 0xBB, 0xDD, 0xEE, 0x77, 0xBB, 0xDD, 0xEE}, // lightDown
    {0xBB, 0x77, 0xEE, 0xDD, 0xBB, 0x77, 0xEE, 0xDD}, // lightUp
    {0x77, 0x00, 0x77, 0x77, 0x77, 0x00, 0x77, 0x77}, // lightGrid
    {0xAA, 0x77, 0xAA, 0xDD, 0xAA, 0x77, 0xAA, 0xDD}, // lightTrellis
}};

// One repeat of each dash, a character per pixel. Here a '1' is a painted pixel, the opposite
// sense to the bits of kFillPatterns. The repeats differ in length, from 8 to 24 pixels, and the
// last two are the paired rows of lsSlantDashDot.
constexpr std::array<const char*, 10> kDashPatterns = {
    "11111111", "00000000", "11101110", "11001100", "10101010", "111111111000", "111111111000111000",
    "111000111000111111111000", "011111111111011111", "111111111100111100",
};

// Leads from a line style to its index in kDashPatterns: style 3 gives 2, the pattern "11101110".
// DrawEdge handles the double and slanted styles itself, as one pattern cannot show them.
constexpr std::array<int, 15> kLineStyleDash = {0, 0, 0, 2, 3, 0, 0, 4, 5, 6, 6, 7, 7, 8, 1};

// Painter brushes made from the tables: the pixels painted in the foreground
// colour are set, the others stay transparent, so that a fill is "background
// first, then this brush", and a transparent fill is the brush alone.
struct TDrawingResources {
    // Indexed by fill style. The array sizes here must follow those of the tables, since the
    // constructor loops over the tables and writes here by the same index.
    std::array<QBrush, 18> Fills;
    // The same dashes twice, both indexed by pattern: Horizontal repeats along x, Vertical along
    // y.
    std::array<QBrush, 10> Horizontal;
    std::array<QBrush, 10> Vertical;

    TDrawingResources()
    {
        for (size_t s = 0; s < kFillPatterns.size(); ++s) {
            QImage image(8, 8, QImage::Format_MonoLSB);
            // QBitmap takes white as a clear pixel and black as a set one, so index 1 is what the
            // brush paints.
            image.setColorCount(2);
            image.setColor(0, qRgb(255, 255, 255));
            image.setColor(1, qRgb(0, 0, 0));
            for (int y = 0; y < 8; ++y) {
                // Bit 7 goes to x = 0, and the bit is turned round: 0xAA starts with a set bit, so
                // pixel 0 stays transparent and pixel 1 is painted.
                for (int x = 0; x < 8; ++x)
                    image.setPixel(x, y, (kFillPatterns[s][size_t(y)] >> (7 - x)) & 1 ? 0 : 1);
            }
            // Black is a placeholder: FillMonoPattern gives a copy of the brush its real colour.
            Fills[s] = QBrush(Qt::black, QBitmap::fromImage(image));
        }
        for (size_t p = 0; p < kDashPatterns.size(); ++p) {
            const QByteArray bits(kDashPatterns[p]);
            const int n = int(bits.size());
            // The tile is one repeat long and eight pixels thick; v is h with its axes swapped.
            QImage h(n, 8, QImage::Format_MonoLSB);
            QImage v(8, n, QImage::Format_MonoLSB);
            for (QImage* image : {&h, &v}) {
                image->setColorCount(2);
                image->setColor(0, qRgb(255, 255, 255));
                image->setColor(1, qRgb(0, 0, 0));
            }
            for (int i = 0; i < n; ++i) {
                const int on = bits[i] == '1' ? 1 : 0;
                // The dash is repeated across the whole thickness, so an edge shows it the same
                // whichever row or column of the tile it falls on.
                for (int k = 0; k < 8; ++k) {
                    h.setPixel(i, k, on);
                    v.setPixel(k, i, on);
                }
            }
            Horizontal[p] = QBrush(Qt::black, QBitmap::fromImage(h));
            Vertical[p] = QBrush(Qt::black, QBitmap::fromImage(v));
        }
    }
};

// Shared by every wrapper; made with the first one that draws, freed with
// the last one (GUI thread only).
int g_wrapperCount = 0;
std::unique_ptr<TDrawingResources> g_resources;

// Built on first use rather than at start-up, because QBitmap needs a running QGuiApplication. The
// reference holds until the last wrapper is destroyed.
const TDrawingResources& Resources()
{
    if (!g_resources)
        g_resources = std::make_unique<TDrawingResources>();
    return *g_resources;
}

// Stays filled when the wrappers are gone, unlike the brushes; CacheSystemColors replaces it.
std::optional<TssSystemColors> g_systemColors;

// Right and Bottom belong to the rectangle, as in QRect's two-point constructor: Left 10 and Right
// 19 make it 10 pixels wide.
QRect Inclusive(const TRect& r) { return QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)); }

// A solid fill is painted in the background colour, not in the pattern colour, so it needs no
// brush.
bool IsAllBackground(uint8_t fillStyle) { return fillStyle == fsSolid; }

uint8_t Channel(TssColor c, int shift) { return uint8_t((c >> shift) & 0xFF); }

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3.
int RoundInt(double v) { return int(std::lround(v)); }

} // namespace

// Call it again after a palette change to refresh the colours. Wrappers made earlier keep the
// window, button and highlight colours that their constructor copied.
void CacheSystemColors()
{
    TssSystemColors c;
    QPalette palette;
    // The application's palette is read only when there is a GUI application; otherwise a default
    // QPalette supplies the colours.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        palette = QGuiApplication::palette();
    c.White = Qt::white;
    c.Black = Qt::black;
    // The active group is read throughout, so the colours do not depend on which window has the
    // focus.
    c.ButtonFace = palette.color(QPalette::Active, QPalette::Button);
    c.ButtonShadow = palette.color(QPalette::Active, QPalette::Mid);
    c.ButtonHighlight = palette.color(QPalette::Active, QPalette::Light);
    c.Highlight = palette.color(QPalette::Active, QPalette::Highlight);
    c.Window = palette.color(QPalette::Active, QPalette::Base);
    c.WindowText = palette.color(QPalette::Active, QPalette::Text);
    g_systemColors = c;
}

// Fills the cache on the first call. A refresh assigns into the same object, so a reference held
// meanwhile shows the new colours.
const TssSystemColors& SystemColors()
{
    if (!g_systemColors)
        CacheSystemColors();
    return *g_systemColors;
}

// Red is in the lowest byte: 0x0000FF is pure red. Markers such as ssAutoColor are not recognised
// here and must be resolved first.
QColor ToQColor(TssColor color) { return QColor(Channel(color, 0), Channel(color, 8), Channel(color, 16)); }

// The alpha of the colour is lost.
TssColor FromQColor(const QColor& color)
{
    return TssColor(color.red()) | (TssColor(color.green()) << 8) | (TssColor(color.blue()) << 16);
}

// Mixes channel by channel, 92 parts of the highlight to 163 of the colour. The weights add up to
// 255, so a colour mixed with itself stays as it is; a highlight channel of 0 over 255 gives 163.
TssColor BlendColor(TssColor highlight, TssColor color)
{
    TssColor result = 0;
    for (int shift : {0, 8, 16}) {
        const int h = Channel(highlight, shift);
        const int c = Channel(color, shift);
        result |= TssColor(RoundInt((h * 92 + c * 163) / 255.0)) << shift;
    }
    return result;
}

// A style past the table gets the last pattern instead of reading outside it.
const std::array<uint8_t, 8>& FillPatternRows(uint8_t fillStyle)
{
    return kFillPatterns[std::min<size_t>(fillStyle, kFillPatterns.size() - 1)];
}

// A style past the table takes the last entry, which leads to the pattern without a painted pixel.
int LineStyleDashPattern(uint8_t lineStyle) { return kLineStyleDash[std::min<size_t>(lineStyle, 14)]; }

const char* DashPatternText(int pattern) { return kDashPatterns[size_t(std::clamp(pattern, 0, 9))]; }

// ---------------------------------------------------------------------------

TssCanvasWrapper::TssCanvasWrapper()
{
    // Counts this wrapper as a user of the shared brushes; they are not built until something asks
    // for them.
    ++g_wrapperCount;
    const TssSystemColors& sys = SystemColors();
    // The highlight comes before the automatic colours, because their selected variants are
    // blended with it.
    m_highlight = FromQColor(sys.Highlight);
    m_autoColors[ssAutoText] = ssBlack;
    m_autoBlended[ssAutoText] = Blend(ssBlack);
    SetAutoColor(FromQColor(sys.Window), ssAutoBackground);
    SetAutoColor(FromQColor(sys.ButtonFace), ssAutoGrid);
}

TssCanvasWrapper::~TssCanvasWrapper()
{
    // Frees the brushes with the last wrapper. One made later builds them again when it needs
    // them.
    if (--g_wrapperCount == 0)
        g_resources.reset();
}

// The painter is borrowed, not owned: the caller keeps it alive until Detach. Font, colours and
// background mode set beforehand take effect on it now.
void TssCanvasWrapper::Attach(QPainter* painter)
{
    m_painter = painter;
    ApplyState();
}

// Drops the font and its metrics but keeps the colours and the background mode, which the next
// Attach applies again.
void TssCanvasWrapper::Detach()
{
    m_painter = nullptr;
    m_font = QFont();
    m_metrics.reset();
}

// The text colour goes into the pen, as QPainter draws text with it.
void TssCanvasWrapper::ApplyState()
{
    if (!m_painter)
        return;
    m_painter->setFont(m_font);
    m_painter->setPen(ToQColor(m_textColor));
    m_painter->setBackground(ToQColor(m_bkColor));
    m_painter->setBackgroundMode(m_opaque ? Qt::OpaqueMode : Qt::TransparentMode);
}

void TssCanvasWrapper::SelectFontHandle(const QFont& font, bool check)
{
    // With check set, an equal font is skipped so that its metrics survive. The test compares with
    // m_font and not with the painter's font, so a font that QPainter::restore has undone goes
    // unnoticed here.
    if (check && m_metrics && font == m_font)
        return;
    m_font = font;
    // The old metrics belong to the old font; Metrics() makes new ones at the next measurement.
    m_metrics.reset();
    if (m_painter)
        m_painter->setFont(m_font);
}

void TssCanvasWrapper::SelectFont(const TssFontRec& font)
{
    SelectFontHandle(font.Handle, true);
    SetTextColor(font.Color);
}

void TssCanvasWrapper::SetBkColor(TssColor color)
{
    // Remembered without a painter too, so that ApplyState can pass it on at the next Attach.
    m_bkColor = color;
    if (m_painter)
        m_painter->setBackground(ToQColor(color));
}

void TssCanvasWrapper::SetBkColorAuto(TssColor color, bool selected, int autoIndex)
{
    SetBkColor(ResolveColor(color, selected, autoIndex));
}

void TssCanvasWrapper::SetTextColor(TssColor color)
{
    m_textColor = color;
    if (m_painter)
        m_painter->setPen(ToQColor(color));
}

void TssCanvasWrapper::SetTextColorAuto(TssColor color, bool selected, int autoIndex)
{
    SetTextColor(ResolveColor(color, selected, autoIndex));
}

void TssCanvasWrapper::SetBkMode(bool opaque)
{
    m_opaque = opaque;
    if (m_painter)
        m_painter->setBackgroundMode(opaque ? Qt::OpaqueMode : Qt::TransparentMode);
}

void TssCanvasWrapper::SetAutoColor(TssColor color, int index)
{
    // An index out of range is ignored here, whereas AutoColor clamps it on reading.
    if (index < 0 || index > 2)
        return;
    m_autoColors[size_t(index)] = color;
    // The selected variant is worked out now and kept beside the plain one, so the two must change
    // together.
    m_autoBlended[size_t(index)] = Blend(color);
}

void TssCanvasWrapper::SetHighlightColor(TssColor color)
{
    m_highlight = color;
    // The stored blends were made with the old highlight and would be stale.
    for (size_t i = 0; i < m_autoColors.size(); ++i)
        m_autoBlended[i] = Blend(m_autoColors[i]);
}

TssColor TssCanvasWrapper::AutoColor(int index, bool selected) const
{
    const size_t i = size_t(std::clamp(index, 0, 2));
    return selected ? m_autoBlended[i] : m_autoColors[i];
}

// Turns a cell's colour into the one to paint. The automatic marker takes the prepared colour at
// autoIndex, already blended for a selected cell; an ordinary colour is blended here when
// selected.
TssColor TssCanvasWrapper::ResolveColor(TssColor color, bool selected, int autoIndex) const
{
    if (color == ssAutoColor)
        return AutoColor(autoIndex, selected);
    return selected ? Blend(color) : color;
}

// ---------------------------------------------------------------------------
// Measuring

const QFontMetrics& TssCanvasWrapper::Metrics() const
{
    // Made from the font alone, so text can be measured and laid out with no painter attached.
    // SelectFontHandle may discard the object, so select the font before taking the reference.
    if (!m_metrics)
        m_metrics.emplace(m_font);
    return *m_metrics;
}

QSize TssCanvasWrapper::TextExtent(const QString& text) const
{
    return QSize(TextWidth(text), TextHeight(text));
}

int TssCanvasWrapper::TextWidth(const QString& text) const
{
    return text.isEmpty() ? 0 : Metrics().horizontalAdvance(text);
}

// The height is that of the font, whatever the text, and an empty text has it too.
int TssCanvasWrapper::TextHeight(const QString&) const { return Metrics().height(); }

// ---------------------------------------------------------------------------
// Text layout

QString TssCanvasWrapper::BreakLine(const QString& text, qsizetype& pos, int limit, bool firstLine,
                                    const TssFontRec* font)
{
    // Takes one line from the text at pos and moves pos to where the next begins. It gathers
    // characters until a newline, the end of the text or a width over the limit, then goes back to
    // the last break that fits, or cuts the word when there is none.
    const qsizetype n = text.size();
    // Spaces left over at a break do not indent the next line, while the first line keeps its
    // leading ones.
    if (!firstLine) {
        while (pos < n && text[pos] == u' ')
            ++pos;
    }
    const qsizetype start = pos;
    // Must come before Metrics(), or the line would be measured in the font of before.
    if (font)
        SelectFontHandle(font->Handle, true);
    const QFontMetrics& fm = Metrics();
    // At least 1, or the estimate below would not grow and the limit would not be noticed.
    const int widest = std::max(1, fm.maxWidth());
    std::vector<qsizetype> breaks; // positions after a break opportunity
    // Leading spaces of the first line give no break, as a cut there would leave an empty line
    // before the first word.
    bool hasNonSpace = false;
    // The longest prefix measured so far and its width, known to fit the limit.
    qsizetype measuredCount = 0;
    int measuredWidth = 0;
    // Returns the text up to end without its trailing spaces and sets pos to next. The two differ
    // at a newline, which belongs to neither line. If stepping back from a split character would
    // leave the line empty, the cut goes after it instead, so that pos still moves on.
    auto finish = [&](qsizetype end, qsizetype next) {
        // A cut never parts the two halves of a character beyond the BMP.
        if (end == next && end > start && end < n && text[end].isLowSurrogate() && text[end - 1].isHighSurrogate())
            next = end = (end - 1 > start ? end - 1 : end + 1);
        pos = next;
        qsizetype e = end;
        while (e > start && text[e - 1] == u' ')
            --e;
        return text.mid(start, e - start);
    };
    for (qsizetype i = start; i < n; ++i) {
        const QChar c = text[i];
        // The newline is consumed here, so "a\n\nb" gives "a", an empty line and "b", while "a\n"
        // gives just "a".
        if (c == u'\n')
            return finish(i, i + 1);
        const qsizetype count = i - start + 1;
        // A break lies after the hyphen or space, so the hyphen stays on its line and finish drops
        // the space.
        if (c == u'-' || (c == u' ' && (!firstLine || hasNonSpace)))
            breaks.push_back(i + 1);
        // The estimate is an upper bound (the widest glyph per character not
        // yet measured), so a line never overflows unmeasured while a long
        // run costs a measurement only every few characters near the limit.
        const bool mustMeasure = int64_t(measuredWidth) + int64_t(count - measuredCount) * widest > limit;
        // With limit 100 and widest 12, eight characters pass unmeasured (96) and the ninth (108)
        // is measured. If those nine take 54, the next measurement comes at the thirteenth, where
        // 54 + 4 * 12 passes 100.
        if (mustMeasure) {
            const int w = fm.horizontalAdvance(text.mid(start, count));
            if (w > limit) {
                // The prefix that still fits, found by halving so that a long
                // run without a break costs a few measurements.
                qsizetype lo = measuredCount, hi = count - 1;
                // The prefix of lo characters fits and no answer lies above hi. The middle is
                // rounded up, so that lo = mid makes progress when the two are neighbours.
                while (lo < hi) {
                    const qsizetype mid = (lo + hi + 1) / 2;
                    if (fm.horizontalAdvance(text.mid(start, mid)) <= limit)
                        lo = mid;
                    else
                        hi = mid - 1;
                }
                const qsizetype fits = start + lo;
                // The last break that still fits; a later one was noted
                // before the width was known. Spaces past the limit do not
                // count, as they are not kept at the end of a line.
                qsizetype spacesEnd = fits;
                while (spacesEnd < n && text[spacesEnd] == u' ')
                    ++spacesEnd;
                // The breaks were added in rising order, so they can be searched by halving. In
                // "ab cd ef" with room for "ab cd", fits is 5 and spacesEnd 6, so the break at 6
                // is taken and the next line starts with "ef".
                const auto fitting = std::upper_bound(breaks.begin(), breaks.end(), spacesEnd);
                if (fitting != breaks.begin())
                    return finish(*(fitting - 1), *(fitting - 1));
                if (lo == 0)
                    return finish(i + 1, i + 1); // one character too wide stays on its own line
                // With no break to go back to, the word itself is cut where the limit falls.
                return finish(fits, fits);
            }
            measuredCount = count;
            measuredWidth = w;
        }
        if (c != u' ')
            hasNonSpace = true;
    }
    return finish(n, n);
}

void TssCanvasWrapper::WrapLines(const QString& text, const TRect& rect, int limit, const TssFontRec* font,
                                 TssTextParameters& params)
{
    // Stacks the wrapped lines from the top, then shifts them for the vertical alignment. X is an
    // anchor and not always the left edge: for centred text it is the middle, for right-aligned
    // text the right end, and DrawText takes off the width.
    params.Lines.clear();
    const int lineHeight = font ? int(font->LineHeight) : TextHeight(QStringLiteral("Wg"));
    int x = rect.Left + 3;
    if (params.HorzAlign == haCenter)
        x = (rect.Left + rect.Right) / 2;
    else if (params.HorzAlign == haRight)
        x = rect.Right - 3;
    qsizetype pos = 0;
    bool first = true;
    while (pos < text.size()) {
        const qsizetype before = pos;
        QString line = BreakLine(text, pos, limit, first, font);
        first = false;
        if (pos == before)
            break; // nothing consumed: never loop forever
        // The number of lines stored so far gives the row of this one.
        const int y = rect.Top + lineHeight * int(params.Lines.size());
        params.Lines.push_back({x, y, std::move(line)});
    }
    const int count = int(params.Lines.size());
    const int total = count * lineHeight;
    const int room = RectHeight(rect) - 2;
    // Text taller than the room stays at the top whatever its alignment, so that its beginning
    // shows.
    if (params.VertAlign == vaTop || count == 0 || total >= room)
        return;
    const int free = room - total;
    for (int k = 0; k < count; ++k) {
        TssTextBrick& b = params.Lines[size_t(k)];
        switch (params.VertAlign) {
        case vaCenter:
            b.Y += free / 2;
            break;
        case vaBottom:
            // Counted up from the bottom: with Bottom 100, a line height of 15 and two lines, they
            // start at 70 and 85.
            b.Y = rect.Bottom - lineHeight * (count - k);
            break;
        case vaJustify:
            // The free height is shared between the gaps: 10 pixels over four lines give 3 a gap,
            // so the lines move by 0, 3, 6 and 9. A single line stays at the top.
            if (count >= 2)
                b.Y += RoundInt(double(free) / (count - 1)) * k;
            break;
        default:
            break;
        }
    }
}

TPoint TssCanvasWrapper::PlaceRotatedLine(const TRect& rect, int cx, int cy, int angle, uint8_t horzAlign,
                                          uint8_t vertAlign)
{
    // Finds the point DrawText rotates a line about, the left end of its bottom edge. For a line
    // cx wide and cy high, m and n are the height's extent along x and the width's along y, w and
    // h what remains on their own axes. At 90 degrees with cx 40 and cy 12, m is 12, n is 40, and
    // w and h are 0.
    const double a = angle * std::numbers::pi / 180.0;
    const double s = std::sin(a);
    const double c = std::cos(a);
    const int m = std::abs(RoundInt(cy * s));
    const int n = std::abs(RoundInt(cx * s));
    const int w = RoundInt(cx * c);
    const int h = RoundInt(cy * c);
    // Text turned up reaches left of the point by its height and above it by its width, so the
    // point moves right by m and down by n. Text turned down reaches right and below, so m and n
    // are taken off at the right and bottom edges instead.
    const bool positive = angle > 0;
    TPoint p;
    switch (horzAlign) {
    case haCenter:
        p.X = rect.Left + (RectWidth(rect) - w - m) / 2 + (positive ? m : 0);
        break;
    case haRight:
        p.X = rect.Right - w - 3 - (positive ? 0 : m);
        break;
    default:
        p.X = rect.Left + 3 + (positive ? m : 0);
        break;
    }
    switch (vertAlign) {
    case vaCenter:
        p.Y = rect.Top + (RectHeight(rect) - h - n) / 2 + h + (positive ? n : 0);
        break;
    case vaBottom:
        p.Y = rect.Bottom - 3 - (positive ? 0 : n);
        break;
    default:
        p.Y = rect.Top + 3 + h + (positive ? n : 0);
        break;
    }
    return p;
}

void TssCanvasWrapper::LayoutText(const QString& text, const TRect& rect, bool isText, const TssFontRec* zoomedFont,
                                  TssTextParameters& params, bool wrap, uint8_t vertAlign, uint8_t horzAlign)
{
    // Fills params for DrawText. Upright wrapped text goes through WrapLines, an upright single
    // line is placed here, and turned text is broken into lines first, each placed by
    // PlaceRotatedLine.
    params.Lines.clear();
    params.HorzAlign = horzAlign;
    params.VertAlign = vertAlign;
    params.Wrap = wrap;
    params.Angle = zoomedFont ? zoomedFont->Rotation : 0;
    if (zoomedFont)
        SelectFontHandle(zoomedFont->Handle, true);
    // Stored with the lines, so that DrawText uses the font they were measured in even if another
    // was selected meanwhile.
    params.Font = m_font;
    // Fill alignment, cells without wrapping and values that are not text stay on one line,
    // newlines included.
    const bool oneLine = horzAlign == haFill || !wrap || !isText;

    if (params.Angle == 0) {
        if (!oneLine) {
            WrapLines(text, rect, RectWidth(rect) - 2, zoomedFont, params);
            return;
        }
        int x = rect.Left + 3;
        if (horzAlign == haCenter)
            x = (rect.Left + rect.Right) / 2;
        else if (horzAlign == haRight)
            x = rect.Right - 3;
        const int lineHeight = zoomedFont ? int(zoomedFont->LineHeight) : TextHeight(text);
        int y = rect.Top + 1;
        if (vertAlign == vaCenter)
            y = (rect.Bottom + rect.Top - lineHeight + 1) / 2;
        else if (vertAlign == vaBottom)
            y = rect.Bottom - lineHeight;
        params.Lines.push_back({x, y, text});
        return;
    }

    const int angle = params.Angle;
    const double sine = std::sin(angle * std::numbers::pi / 180.0);
    std::vector<QString> lines;
    if (!oneLine) {
        // Vertical text runs along the rectangle's height, so that limits it; other angles are
        // limited by the width.
        const int limit = (angle == 90 || angle == -90) ? RectHeight(rect) - 2 : RectWidth(rect) - 2;
        qsizetype pos = 0;
        bool first = true;
        while (pos < text.size()) {
            const qsizetype before = pos;
            lines.push_back(BreakLine(text, pos, limit, first, zoomedFont));
            first = false;
            if (pos == before)
                break;
        }
    } else {
        lines.push_back(text);
    }
    const int lineHeight = zoomedFont ? int(zoomedFont->LineHeight) : TextHeight(text);
    // With a line height of 15 the step below is 30 at 30 degrees and 15 at 90.
    const int count = int(lines.size());
    // Lines stay parallel, one line height apart: along x that is the line
    // height over the sine. The next line lies right of the previous one for
    // text turned up, left of it for text turned down.
    const int step = count > 1 ? std::abs(RoundInt(lineHeight / sine)) : 0;
    const int dir = angle > 0 ? 1 : -1;
    // The shift of the first line that puts the whole block where the alignment wants it. Three
    // lines turned up with step 20 lie at -20, 0, 20 when centred, at 0, 20, 40 from the left and
    // at -40, -20, 0 from the right.
    int first = 0;
    if (horzAlign == haCenter)
        first = -dir * (count - 1) * step / 2;
    else if (horzAlign == haRight)
        first = dir > 0 ? -(count - 1) * step : 0;
    else
        first = dir > 0 ? 0 : (count - 1) * step;
    // Slanted lines share the first one's Y, because the step along x keeps them one line height
    // apart only at equal Y. Vertical lines keep their own, so each is aligned by its own length.
    int sharedY = 0;
    for (int k = 0; k < count; ++k) {
        const QString& line = lines[size_t(k)];
        const TPoint p = PlaceRotatedLine(rect, TextWidth(line), lineHeight, angle, horzAlign, vertAlign);
        if (k == 0)
            sharedY = p.Y;
        const bool vertical = angle == 90 || angle == -90;
        params.Lines.push_back({p.X + first + dir * k * step, vertical ? p.Y : sharedY, line});
    }
}

void TssCanvasWrapper::LayoutHeaderText(const QString& text, const TRect& rect, bool verticallyCentered,
                                        TssTextParameters& params)
{
    // Uses the font in force, so select the header's font first. The text stays on one line,
    // centred across, and DrawText clips what does not fit.
    params.Lines.clear();
    params.HorzAlign = haCenter;
    params.VertAlign = verticallyCentered ? vaCenter : vaBottom;
    params.Angle = 0;
    params.Wrap = false;
    params.Font = m_font;
    const int height = TextHeight(text);
    const int y = verticallyCentered ? (rect.Top + rect.Bottom - height) / 2 : rect.Bottom - height;
    params.Lines.push_back({(rect.Left + rect.Right) / 2, y, text});
}

// ---------------------------------------------------------------------------
// Drawing text

void TssCanvasWrapper::ApplyTextColor(const TssTextParameters& params)
{
    // Without a colour of its own the text keeps the one set last, by SelectFont for example.
    if (params.TextColor == ssNoTextColor)
        return;
    const TssColor c = TssColor(params.TextColor);
    SetTextColor(c == ssAutoColor ? m_autoColors[ssAutoText] : c);
}

void TssCanvasWrapper::DrawText(const TRect& clip, const TssTextParameters& params)
{
    // Paints the lines that a layout method left in params. Upright lines take one of three ways:
    // stretched for justified text, in pieces when long, otherwise as a whole.
    if (!m_painter || params.Lines.empty())
        return;
    // Font and colour are selected before save(), so that the restore at the end does not take
    // them back from the painter while the wrapper still counts them as set.
    SelectFontHandle(params.Font, true);
    ApplyTextColor(params);
    QPainter& p = *m_painter;
    p.save();
    // Intersecting keeps a clip the caller has already set.
    p.setClipRect(Inclusive(clip), Qt::IntersectClip);
    p.setPen(ToQColor(m_textColor));
    p.setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics& fm = Metrics();
    const int ascent = fm.ascent();
    const int descent = fm.descent();
    const int justifyWidth = RectWidth(clip) - 2;
    for (size_t i = 0; i < params.Lines.size(); ++i) {
        const TssTextBrick& line = params.Lines[i];
        if (line.Text.isEmpty())
            continue;
        if (params.Angle != 0) {
            p.save();
            // QPainter turns clockwise for positive angles, so the sign is changed. Drawing at
            // -descent puts the line's bottom edge on the point found by PlaceRotatedLine, which
            // has already applied the alignment.
            p.translate(line.X, line.Y);
            p.rotate(-params.Angle);
            p.drawText(QPointF(0, -descent), line.Text);
            p.restore();
            continue;
        }
        // Lines wholly above or below the clip are not shaped at all: a long
        // wrapped text costs only its visible lines.
        if (line.Y > clip.Bottom || line.Y + fm.height() < clip.Top)
            continue;
        const bool last = i + 1 == params.Lines.size();
        if (params.HorzAlign == haJustify && !last && justifyWidth > 0) {
            // A paragraph's last line is never stretched, so the line is laid
            // out with a word after it too long to join it, which is not drawn.
            const int tailLength = justifyWidth / std::max(1, fm.horizontalAdvance(u'W')) + 2;
            // With a width of 100 and a W of 12, the tail has 100 / 12 + 2 = 10 letters, 120
            // pixels that cannot fit on the line.
            QTextLayout layout(line.Text + u' ' + QString(tailLength, u'W'), params.Font);
            QTextOption option(Qt::AlignJustify);
            option.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            QTextLine tl = layout.createLine();
            if (tl.isValid()) {
                tl.setLineWidth(justifyWidth);
                tl.setPosition(QPointF(0, 0));
            }
            layout.endLayout();
            // The length counts the space after the text, so this holds when the break fell just
            // before the tail. Otherwise the line is drawn unstretched below.
            if (tl.isValid() && tl.textLength() == line.Text.size() + 1) {
                tl.draw(&p, QPointF(line.X, line.Y));
                continue;
            }
        }
        // Lines are stored by their top edge, while drawText wants the baseline.
        const int baseline = line.Y + ascent;
        const uint8_t align = params.HorzAlign;
        // Where this gives no pieces, the line is drawn whole below.
        if (const auto pieces = LongLinePieces(m_font, line.Text, p.layoutDirection())) {
            const int width = pieces->Width();
            const int left = align == haCenter ? line.X - width / 2 : align == haRight ? line.X - width : line.X;
            DrawLongLineSeen(p, fm, line.Text, *pieces, left, baseline);
            continue;
        }
        // The width stays 0 for left alignment, so that line.X - width below serves both left and
        // right, and no measurement is spent on it.
        const int width = align == haCenter || align == haRight ? fm.horizontalAdvance(line.Text) : 0;
        p.drawText(QPoint(align == haCenter ? line.X - width / 2 : line.X - width, baseline), line.Text);
    }
    p.restore();
}

void TssCanvasWrapper::DrawCenteredText(const QString& text, const TRect& rect)
{
    if (!m_painter || text.isEmpty())
        return;
    QPainter& p = *m_painter;
    const QFontMetrics& fm = Metrics();
    const int height = fm.height();
    const int w = fm.horizontalAdvance(text);
    const int x = (rect.Left + rect.Right) / 2 - w / 2;
    // The bottom of a text box centred in height: for 0 to 20 and a height of 14 it is 17, so the
    // text spans 3 to 17. The baseline lies a descent above it.
    const int bottom = (rect.Top + rect.Bottom + height) / 2;
    p.save();
    p.setClipRect(Inclusive(rect), Qt::IntersectClip);
    p.setPen(ToQColor(m_textColor));
    p.setBackgroundMode(Qt::TransparentMode);
    p.drawText(QPoint(x, bottom - fm.descent()), text);
    p.restore();
}

// ---------------------------------------------------------------------------
// Fills and shapes

void TssCanvasWrapper::FillRect(const TRect& rect, const QBrush& brush)
{
    if (m_painter)
        m_painter->fillRect(Inclusive(rect), brush);
}

void TssCanvasWrapper::FillRect(const TRect& rect, TssColor color)
{
    if (m_painter)
        m_painter->fillRect(Inclusive(rect), ToQColor(color));
}

void TssCanvasWrapper::FillMonoPattern(const QRect& r, const QBrush& pattern, const QColor& fore,
                                       const std::optional<QColor>& back)
{
    // Paints the background first if one is given, then the pattern's set pixels over it. Without
    // a background, what lies between those pixels stays visible.
    if (!m_painter || r.isEmpty())
        return;
    if (back)
        m_painter->fillRect(r, *back);
    // A copy, since the brush passed in is usually one of the shared ones and must keep its
    // colour.
    QBrush brush(pattern);
    brush.setColor(fore);
    // The pattern's other pixels stay as they are: the background was
    // painted above, or a picture shows through.
    const Qt::BGMode mode = m_painter->backgroundMode();
    // In opaque mode Qt would fill the pattern's clear pixels with the painter's background
    // colour.
    m_painter->setBackgroundMode(Qt::TransparentMode);
    m_painter->fillRect(r, brush);
    m_painter->setBackgroundMode(mode);
}

void TssCanvasWrapper::FillPatternRect(const TRect& rect, uint8_t fillStyle, TssColor patternColor,
                                       TssColor backColor)
{
    if (!m_painter)
        return;
    // An automatic background takes the wrapper's automatic colour, an automatic pattern colour is
    // black.
    const TssColor back = backColor == ssAutoColor ? m_autoColors[ssAutoBackground] : backColor;
    const TssColor fore = patternColor == ssAutoColor ? ssBlack : patternColor;
    // Both colours stay in force after the call, so later text without a colour of its own comes
    // out in the pattern colour.
    SetBkColor(back);
    SetTextColor(fore);
    const QRect r = Inclusive(rect);
    if (IsAllBackground(fillStyle)) {
        m_painter->fillRect(r, ToQColor(back));
        return;
    }
    FillMonoPattern(r, Resources().Fills[std::min<size_t>(fillStyle, 17)], ToQColor(fore), ToQColor(back));
}

void TssCanvasWrapper::FillCell(const TRect& rect, uint8_t fillStyle, bool overPicture, bool selected,
                                TssColor patternColor, TssColor fillColor)
{
    if (!m_painter)
        return;
    // The selection is blended into both colours before painting, so no second pass over the cell
    // is needed.
    const TssColor back = ResolveColor(fillColor, selected, ssAutoBackground);
    const TssColor fore = patternColor == ssAutoColor ? (selected ? Blend(ssBlack) : ssBlack)
                                                      : (selected ? Blend(patternColor) : patternColor);
    SetBkColor(back);
    SetTextColor(fore);
    const QRect r = Inclusive(rect);
    // A cell with a fill colour of its own covers the picture. With the automatic one nothing is
    // painted for a solid fill, and just the pattern's pixels for another.
    if (overPicture && fillColor == ssAutoColor) {
        // The picture shows through: only the pattern's own pixels are drawn.
        if (!IsAllBackground(fillStyle))
            FillMonoPattern(r, Resources().Fills[std::min<size_t>(fillStyle, 17)], ToQColor(fore), std::nullopt);
        return;
    }
    if (IsAllBackground(fillStyle)) {
        m_painter->fillRect(r, ToQColor(back));
        return;
    }
    FillMonoPattern(r, Resources().Fills[std::min<size_t>(fillStyle, 17)], ToQColor(fore), ToQColor(back));
}

void TssCanvasWrapper::FrameRect(const TRect& rect, TssColor color, bool selected)
{
    if (!m_painter)
        return;
    const QColor c = ToQColor(selected ? Blend(color) : color);
    const QRect r = Inclusive(rect);
    if (r.isEmpty())
        return;
    // Four strips one pixel wide, inside the rectangle, as QRect's bottom and right are its last
    // row and column. Unlike a pen, they do not depend on line caps or antialiasing.
    m_painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
    m_painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
    m_painter->fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
    m_painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
}

void TssCanvasWrapper::InvertRect(const TRect& rect)
{
    if (!m_painter)
        return;
    const QRect r = Inclusive(rect);
    if (r.isEmpty())
        return;
    m_painter->save();
    // XOR with white flips each colour bit, so a second call on the same rectangle brings the old
    // pixels back: 0x30 becomes 0xCF, then 0x30 again. The paint engine must support raster
    // operations.
    m_painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    m_painter->fillRect(r, Qt::white);
    m_painter->restore();
}

void TssCanvasWrapper::Line(const TPoint& from, const TPoint& to, TssColor color, Qt::PenStyle style)
{
    if (!m_painter)
        return;
    SetBkColor(m_autoColors[ssAutoBackground]);
    // A pen of width 0 is cosmetic: one device pixel wide whatever the painter's scale.
    QPen pen(ToQColor(color), 0, style, Qt::FlatCap);
    m_painter->save();
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->setPen(pen);
    m_painter->drawLine(QPoint(from.X, from.Y), QPoint(to.X, to.Y));
    m_painter->restore();
}

void TssCanvasWrapper::Polygon(std::span<const TPoint> points, TssColor color)
{
    // Fewer than three points enclose no area.
    if (!m_painter || points.size() < 3)
        return;
    QPolygon polygon;
    for (const TPoint& pt : points)
        polygon << QPoint(pt.X, pt.Y);
    m_painter->save();
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    // Without a pen the outline does not widen the figure.
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(ToQColor(color));
    m_painter->drawPolygon(polygon);
    m_painter->restore();
}

void TssCanvasWrapper::ExcludeClip(const TRect& rect)
{
    if (!m_painter)
        return;
    // With no clip set, the painter's window is the area to cut from. The result replaces the clip
    // and nothing is saved here, so the exclusion lasts until the caller restores the painter or
    // sets another clip.
    QRegion region = m_painter->hasClipping() ? m_painter->clipRegion() : QRegion(m_painter->window());
    m_painter->setClipRegion(region.subtracted(QRegion(Inclusive(rect))));
}

void TssCanvasWrapper::DrawPatternTransparent(const QRect& r, const QBrush& pattern, TssColor lineColor)
{
    FillMonoPattern(r, pattern, ToQColor(lineColor == ssAutoColor ? ssBlack : lineColor), std::nullopt);
}

void TssCanvasWrapper::DrawEdge(std::span<const TRect> lines, bool overPicture, bool selected, TssColor edgeColor,
                                TssColor fillColor, TssEdgeOrientation orientation, uint8_t lineStyle)
{
    // Draws one cell edge from its rectangles. Most styles use the first alone and lsDouble takes
    // three when given; styles from lsNone on draw nothing.
    if (!m_painter || lines.empty() || lineStyle >= lsNone)
        return;
    TssColor fore;
    TssColor back;
    // The default style is the grid line: it takes the automatic grid colour and ignores
    // edgeColor. For the others an automatic edge has the system's text colour.
    if (lineStyle != lsDefault) {
        fore = edgeColor == ssAutoColor ? FromQColor(SystemColors().WindowText) : edgeColor;
        if (selected)
            fore = Blend(fore);
        back = ResolveColor(fillColor, selected, ssAutoBackground);
    } else {
        fore = AutoColor(ssAutoGrid, selected);
        back = ResolveColor(fillColor, selected, ssAutoBackground);
    }
    SetTextColor(fore);
    SetBkColor(back);
    // Over a picture in a cell without its own fill, the gaps of a dashed or double edge must let
    // the picture show. Thin, medium and thick edges have no gaps and are left out.
    const bool transparent = overPicture && fillColor == ssAutoColor && lineStyle != lsThin &&
                             lineStyle != lsMedium && lineStyle != lsThick;
    const TDrawingResources& res = Resources();
    const bool horizontal = orientation == TssEdgeOrientation::Horizontal;
    const auto& brushes = horizontal ? res.Horizontal : res.Vertical;
    const TssColor transparentColor = lineStyle == lsDefault ? fore : edgeColor;
    auto paint = [&](const QRect& r, int dash) {
        if (transparent)
            DrawPatternTransparent(r, brushes[size_t(dash)], transparentColor);
        else
            FillMonoPattern(r, brushes[size_t(dash)], ToQColor(fore), ToQColor(back));
    };

    switch (lineStyle) {
    case lsDefault:
    case lsThin:
        if (transparent)
            DrawPatternTransparent(Inclusive(lines[0]), brushes[0], transparentColor);
        else
            m_painter->fillRect(Inclusive(lines[0]), ToQColor(fore));
        return;
    case lsDouble: {
        std::array<QRect, 3> rs;
        if (lines.size() >= 3) {
            for (size_t i = 0; i < 3; ++i)
                rs[i] = Inclusive(lines[i]);
        } else {
            // With fewer than three rectangles, the lines are the first one moved by 0, 1 and 2
            // pixels, down or to the right.
            const QRect base = Inclusive(lines[0]);
            for (int i = 0; i < 3; ++i)
                rs[size_t(i)] = horizontal ? base.translated(0, i) : base.translated(i, 0);
        }
        paint(rs[0], 0);
        // Pattern 1 has no painted pixel, so the middle line shows the cell's background, or is
        // left untouched over a picture.
        paint(rs[1], 1);
        paint(rs[2], 0);
        return;
    }
    case lsSlantDashDot: {
        const QRect r = Inclusive(lines[0]);
        // The edge is two one-pixel lines side by side, with patterns 8 and 9. Both repeat after
        // 18 pixels, so the slant between them holds along the whole edge.
        const QRect first = horizontal ? QRect(r.left(), r.top(), r.width(), 1) : QRect(r.left(), r.top(), 1, r.height());
        const QRect second = horizontal ? first.translated(0, 1) : first.translated(1, 0);
        paint(first, 8);
        paint(second, 9);
        return;
    }
    default:
        paint(Inclusive(lines[0]), LineStyleDashPattern(lineStyle));
        return;
    }
}

// ---------------------------------------------------------------------------
// In-cell controls and marks

namespace {
// Saves the painter and narrows its clip for one scope. The destructor restores it on an early
// return too.
class TPainterState {
public:
    TPainterState(QPainter& painter, const QRect& clip) : m_painter(painter)
    {
        m_painter.save();
        m_painter.setClipRect(clip, Qt::IntersectClip);
    }
    ~TPainterState() { m_painter.restore(); }
    // A copy would restore a second time and undo a state saved by someone else.
    TPainterState(const TPainterState&) = delete;
    TPainterState& operator=(const TPainterState&) = delete;

private:
    QPainter& m_painter;
};
} // namespace

void TssCanvasWrapper::DrawComboButton(const TRect& cell)
{
    if (!m_painter)
        return;
    // Keeps the button inside its cell, and pen, brush or hints changed while drawing it end with
    // this scope.
    TPainterState state(*m_painter, Inclusive(cell));
    ::DrawComboButton(*m_painter, GetCellButtonRect(cell), m_themed);
}

void TssCanvasWrapper::DrawSpinButton(const TRect& cell)
{
    if (!m_painter)
        return;
    TPainterState state(*m_painter, Inclusive(cell));
    ::DrawSpinButtons(*m_painter, GetCellButtonRect(cell), m_themed);
}

void TssCanvasWrapper::DrawButtonCaption(const TRect& caption, const TssTextParameters& params, const QString& text)
{
    // Needs an attached painter; the option list and the check box test for one before they call.
    if (text.isEmpty())
        return;
    SelectFontHandle(params.Font, true);
    ApplyTextColor(params);
    const QFontMetrics& fm = Metrics();
    const int y = (caption.Top + caption.Bottom - fm.height() + 1) / 2;
    m_painter->save();
    m_painter->setClipRect(Inclusive(caption), Qt::IntersectClip);
    m_painter->setPen(ToQColor(m_textColor));
    m_painter->setBackgroundMode(Qt::TransparentMode);
    m_painter->drawText(QPoint(caption.Left, y + fm.ascent()), text);
    m_painter->restore();
}

void TssCanvasWrapper::DrawOptionList(const TRect& cell, const TssButtonTextLayout& layout,
                                      const TssTextParameters& params, int selectedIndex, const QStringList& captions)
{
    if (!m_painter)
        return;
    const TRect inner = MakeRect(cell.Left + 2, cell.Top + 2, cell.Right - 2, cell.Bottom - 2);
    // Each button must have its caption, so lists of different length draw nothing, as does a cell
    // with no room inside a margin of 2 pixels.
    if (RectWidth(inner) <= 0 || RectHeight(inner) <= 0 || captions.isEmpty() ||
        qsizetype(layout.size()) != captions.size())
        return;
    // Selected before the painter's state is saved: selected inside it, the
    // font would be undone on the painter by the restore but kept here as the
    // one in force, and the next text in it drawn in the font of before.
    SelectFontHandle(params.Font, true);
    TPainterState state(*m_painter, Inclusive(cell));
    for (size_t i = 0; i < layout.size(); ++i) {
        {
            // A state of its own for the button, so that nothing it sets on the painter reaches
            // the caption.
            TPainterState button(*m_painter, Inclusive(cell));
            ::DrawRadioButton(*m_painter, layout[i].Button, int(i) == selectedIndex, m_themed);
        }
        DrawButtonCaption(layout[i].Caption, params, captions[qsizetype(i)]);
    }
}

void TssCanvasWrapper::DrawCheckBox(const TRect& cell, const TssButtonTextLayout& layout,
                                    const TssTextParameters& params, const QString& caption, bool checked)
{
    // The layout must hold exactly one entry, the box with its caption.
    if (!m_painter || layout.size() != 1)
        return;
    // As for an option list: the caption's font outside the saved state.
    SelectFontHandle(params.Font, true);
    TPainterState state(*m_painter, Inclusive(cell));
    {
        TPainterState box(*m_painter, Inclusive(cell));
        ::DrawCheckBox(*m_painter, layout[0].Button, checked, m_themed);
    }
    DrawButtonCaption(layout[0].Caption, params, caption);
}

void TssCanvasWrapper::DrawScrollBar(const TRect& cell, bool vertical, uint32_t pressed,
                                     const TssScrollBarLayout& layout)
{
    if (!m_painter)
        return;
    TPainterState state(*m_painter, Inclusive(cell));
    ::DrawScrollBarButtons(*m_painter, vertical, pressed, layout, m_themed);
}

// The marks are filled row by row so that each is exactly d pixels across at
// its corner, whatever the rasteriser does with a triangle's edges.
void TssCanvasWrapper::DrawCornerTriangle(int x, int y, int d, int dx, int dy, TssColor color)
{
    // Draws a right triangle with its corner at x, y; the signs of dx and dy say to which side it
    // extends.
    if (!m_painter || d <= 0)
        return;
    const QColor c = ToQColor(color);
    for (int i = 0; i < d; ++i) {
        // Rows shorten by one pixel away from the corner. Leftwards or upwards, x and y themselves
        // are outside: with x 10, y 0, d 3 and the signs -1 and 1, the rows cover 7 to 9, 8 to 9,
        // and 9.
        const int row = dy > 0 ? y + i : y - 1 - i;
        const int length = d - i;
        const int left = dx > 0 ? x : x - length;
        m_painter->fillRect(QRect(left, row, length, 1), c);
    }
}

void TssCanvasWrapper::DrawCommentMark(const TRect& rect, int x, TssColor color, int y)
{
    // Fills the top right corner, x being just past its last pixel. A rectangle under 5 wide gets
    // a smaller mark, and an empty one none.
    DrawCornerTriangle(x, y, std::min(RectWidth(rect), 5), -1, 1, color);
}

void TssCanvasWrapper::DrawHostMark(const TRect& rect, int x, TssColor color, int y)
{
    // Grows left and up, so x and y lie just outside the bottom right corner.
    DrawCornerTriangle(x, y, std::min(RectWidth(rect), 6), -1, -1, color);
}

void TssCanvasWrapper::DrawValidationMark(const TRect& rect, int x, TssColor color, int y)
{
    // Grows right and down from the top left corner, so a comment mark in the same cell starts
    // from the opposite side.
    DrawCornerTriangle(x, y, std::min(RectWidth(rect), 5), 1, 1, color);
}
