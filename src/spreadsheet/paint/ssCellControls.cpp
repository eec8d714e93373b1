/*
 * Places, hit-tests and draws the buttons, option lists, check boxes and scroll bars that sit
 * inside sheet cells. The layout functions turn a cell rectangle and a zoom into rectangles, and
 * those same rectangles feed both the hit tests and the drawing, so clicks match pixels only while
 * both use one layout. Drawing goes through the widget style when themed controls are wanted and a
 * QApplication exists, otherwise through flat shapes that are copied from stored images where the
 * target allows it. The button width and the image switch are shared by the whole process; scroll
 * bar layouts depend on the width, so they must be computed again after it changes.
 */
#include "spreadsheet/paint/ssCellControls.h"

#include "common/containers/ThreadSpares.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

// Zero means no width has been set and CellButtonWidth asks the style instead.
int g_buttonWidth = 0;

// Halves go to the even neighbour, as the layouts were measured with.
int Round(double v) { return int(std::nearbyint(v)); }

TRect Offset(TRect r, int dx, int dy) { return MakeRect(r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy); }

bool Holds(const TRect& r, int x, int y) { return RectContainsPoint(r, TPoint{x, y}); }

// Treats right and bottom as one past the last pixel, while QRect's corner constructor takes the
// last pixel itself. A rectangle 0..10 becomes 10 pixels, 0 to 9, and equal edges give an empty
// QRect, which the drawing functions test for.
QRect ToQRect(const TRect& r) { return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)); }

// Null when the application object is missing or is not a QApplication, since only that class has
// a widget style. Callers then fall back to the flat look even if themed drawing was requested.
QStyle* Style() { return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style() : nullptr; }

// Our flat look: a light face, a grey frame, a dark mark.
void FlatFrame(QPainter& painter, const QRect& r, bool pressed)
{
    painter.fillRect(r, pressed ? QColor(0xC8, 0xC8, 0xC8) : QColor(0xF0, 0xF0, 0xF0));
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline drawn by drawRect reaches one pixel beyond the rectangle's width and
    // height, so the size is reduced to keep the frame on the outermost pixels of the fill.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
}

void FlatArrow(QPainter& painter, const QRect& r, Qt::ArrowType arrow)
{
    const QPointF c = QRectF(r).center();
    // A quarter of the shorter side, at least 2, so the arrow stays visible on tiny buttons. The
    // triangle is 2s across and s deep: a 16 by 16 button gives s = 4, an arrow 8 wide and 4 high.
    const double s = std::max(2.0, std::min(r.width(), r.height()) / 4.0);
    QPolygonF p;
    switch (arrow) {
    case Qt::UpArrow: p << QPointF(c.x() - s, c.y() + s / 2) << QPointF(c.x() + s, c.y() + s / 2) << QPointF(c.x(), c.y() - s / 2); break;
    case Qt::DownArrow: p << QPointF(c.x() - s, c.y() - s / 2) << QPointF(c.x() + s, c.y() - s / 2) << QPointF(c.x(), c.y() + s / 2); break;
    case Qt::LeftArrow: p << QPointF(c.x() + s / 2, c.y() - s) << QPointF(c.x() + s / 2, c.y() + s) << QPointF(c.x() - s / 2, c.y()); break;
    default: p << QPointF(c.x() - s / 2, c.y() - s) << QPointF(c.x() - s / 2, c.y() + s) << QPointF(c.x() + s / 2, c.y()); break;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPolygon(p);
}

// The flat controls of a sheet are the same few images drawn hundreds of
// times on the same backgrounds. Drawn once per size, state and background
// into an image of the target's format, they are copied from there where the
// target is an image painted at whole-pixel offsets and the control's place
// is of one opaque colour: the pixels are those the drawing in place would
// have made. Elsewhere (printers, scaled painters, patterned backgrounds)
// the shapes are drawn.
enum TCachedKind : uint8_t { ckRadio, ckCheck, ckArrowButton, ckFrame };

// When false, DrawCached refuses every request and the shapes are drawn in place.
bool g_controlImages = true;

// Everything the pixels depend on must be part of the key, otherwise a control would be copied
// with the wrong look. A new input to the flat drawing needs its own bits here.
struct TControlImageKey {
    uint64_t Place;   // background, width, height
    uint64_t Drawing; // kind, state, margin, antialiasing, format
    bool operator==(const TControlImageKey&) const = default;
};

struct TControlImageKeyHash {
    size_t operator()(const TControlImageKey& k) const { return std::hash<uint64_t>()(k.Place * 31 + k.Drawing); }
};

// Each painting thread keeps the images it drew.
using TControlImages = std::unordered_map<TControlImageKey, QImage, TControlImageKeyHash>;

// The target image under `area` (device pixels) when it is of one opaque colour.
bool UniformBackground(const QImage& target, const QRect& area, uint32_t& colour)
{
    // The pixels are read as 32-bit words below, so other depths are refused. An area reaching
    // past the image edge is refused too, which also keeps the scan line reads in bounds.
    if (target.depth() != 32 || !target.rect().contains(area))
        return false;
    colour = reinterpret_cast<const uint32_t*>(target.constScanLine(area.top()))[area.left()];
    // The stored image is laid over the target with source-over, so a translucent background would
    // be blended a second time.
    if (target.hasAlphaChannel() && qAlpha(colour) != 255)
        return false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uint32_t* line = reinterpret_cast<const uint32_t*>(target.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            if (line[x] != colour)
                return false;
    }
    return true;
}

// `margin`: pixels around the rectangle the drawing may reach (an unclipped
// antialiased frame); none keeps the drawing within the rectangle.
template <typename F>
bool DrawCached(QPainter& painter, const QRect& r, uint8_t kind, uint8_t state, int margin, F&& draw)
{
    // Bounds the memory per image and keeps width and height within the 16 bits each has in the
    // key.
    constexpr int kLargest = 256;
    constexpr size_t kMostImages = 512;
    // False from here or any later check means nothing was painted, and the caller has to draw the
    // control itself.
    if (!g_controlImages || r.isEmpty() || r.width() > kLargest || r.height() > kLargest)
        return false;
    QPaintDevice* device = painter.device();
    // Opacity and composition mode are not in the key, so only their default values may use stored
    // images.
    if (!device || device->devType() != QInternal::Image || painter.opacity() != 1
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const auto& target = static_cast<const QImage&>(*device);
    const QTransform& t = painter.worldTransform();
    // Scaling, rotation or a fractional offset would resample the copied image, while the drawing
    // in place would be rasterised afresh. Only a whole-pixel shift gives identical results.
    if (target.devicePixelRatio() != 1 || t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx())
        || t.dy() != std::floor(t.dy()))
        return false;
    const QRect area = r.adjusted(-margin, -margin, margin, margin);
    uint32_t background = 0;
    // The area is in painter coordinates; adding the translation gives the device pixels that are
    // read. The later drawImage uses the untranslated area because the painter applies the shift
    // itself.
    if (!UniformBackground(target, area.translated(int(t.dx()), int(t.dy())), background))
        return false;
    // The painter's antialiasing is part of what the flat drawing inherits.
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    // The fields must not overlap: format takes bits 0 to 7, antialiasing bit 8, margin bits 12 to
    // 15, state bits 16 to 23 and kind the bits from 24. A margin above 15 would spill into the
    // state.
    const TControlImageKey key{uint64_t(background) << 32 | uint64_t(r.width()) << 16 | uint64_t(r.height()),
                               uint64_t(kind) << 24 | uint64_t(state) << 16 | uint64_t(margin) << 12
                                   | uint64_t(antialiased) << 8 | uint64_t(target.format())};
    const TThreadSpares<TControlImages>::TLoan images;
    auto it = images->find(key);
    if (it == images->end()) {
        // A full store is emptied as a whole rather than by age; images still needed are simply
        // drawn again. This happens before the new image is inserted, so the iterator used below
        // stays valid.
        if (images->size() >= kMostImages)
            images->clear();
        QImage image(area.size(), target.format());
        // Antialiased edges blend with what lies beneath them, so the image starts from the
        // target's own background colour.
        image.fill(uint(background));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, antialiased);
        // The control is shifted inwards by the margin. A 17 by 17 button with margin 1 is drawn
        // at (1, 1) in a 19 by 19 image, which is then copied to one pixel left of and above the
        // button.
        draw(p, QRect(QPoint(margin, margin), r.size()));
        // The painter must let go of the image before it is moved into the store.
        p.end();
        it = images->emplace(key, std::move(image)).first;
    }
    painter.drawImage(area.topLeft(), it->second);
    return true;
}

void FlatArrowButton(QPainter& painter, const QRect& r, Qt::ArrowType arrow, bool pressed)
{
    // The state packs the arrow direction above the pressed bit, so each direction has separate
    // images for up and down. Margin 1 leaves room for an antialiased frame that bleeds past the
    // rectangle.
    if (DrawCached(painter, r, ckArrowButton, uint8_t(int(arrow) << 1 | int(pressed)), 1, [&](QPainter& p, const QRect& at) {
            FlatFrame(p, at, pressed);
            FlatArrow(p, at, arrow);
        }))
        return;
    FlatFrame(painter, r, pressed);
    FlatArrow(painter, r, arrow);
}

void ArrowButton(QPainter& painter, const TRect& rect, Qt::ArrowType arrow, bool pressed, bool themed)
{
    const QRect r = ToQRect(rect);
    if (r.isEmpty())
        return;
    QStyle* style = themed ? Style() : nullptr;
    if (style) {
        QStyleOptionButton button;
        button.rect = r;
        button.state = QStyle::State_Enabled | (pressed ? QStyle::State_Sunken : QStyle::State_Raised);
        style->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &painter);
        QStyleOption option;
        // The arrow is inset by 2 pixels so that it stays clear of the bevel drawn beneath it.
        option.rect = r.adjusted(2, 2, -2, -2);
        option.state = QStyle::State_Enabled;
        const QStyle::PrimitiveElement element = arrow == Qt::UpArrow     ? QStyle::PE_IndicatorArrowUp
                                                 : arrow == Qt::DownArrow ? QStyle::PE_IndicatorArrowDown
                                                 : arrow == Qt::LeftArrow ? QStyle::PE_IndicatorArrowLeft
                                                                          : QStyle::PE_IndicatorArrowRight;
        style->drawPrimitive(element, &option, &painter);
        return;
    }
    FlatArrowButton(painter, r, arrow, pressed);
}

// Clipping narrowed to the rectangle, and given back afterwards.
class TClipTo {
public:
    TClipTo(QPainter& painter, const TRect& rect) : m_painter(painter)
    {
        m_painter.save();
        m_painter.setClipRect(ToQRect(rect), Qt::IntersectClip);
    }
    ~TClipTo() { m_painter.restore(); }

private:
    QPainter& m_painter;
};

} // namespace

// A width set by SetCellButtonWidth wins, then the style's scroll bar extent, then 17 when there
// is no widget style.
int CellButtonWidth()
{
    if (g_buttonWidth > 0)
        return g_buttonWidth;
    QStyle* style = Style();
    return style ? style->pixelMetric(QStyle::PM_ScrollBarExtent) : 17;
}

// Zero or a negative width removes the override.
void SetCellButtonWidth(int width) { g_buttonWidth = width > 0 ? width : 0; }

void SetCellControlImages(bool enabled) { g_controlImages = enabled; }

// Takes a cell whose right and bottom are its last pixels and returns a rectangle whose edges lie
// one past them. With cell.Right = 99 and width 17 the button runs from 83 to 100, covering pixels
// 83 to 99. The left edge is limited at 0, not at the cell, so a narrow cell gets a button that
// starts before it.
TRect GetCellButtonRect(const TRect& cell)
{
    return MakeRect(std::max(cell.Right - CellButtonWidth() + 1, 0), cell.Top, cell.Right + 1, cell.Bottom + 1);
}

// Spreads the items over a grid, filled top to bottom and then column by column. Five items in two
// columns make three rows: items 0 to 2 stand in the first column, 3 and 4 in the second. A count
// below 1 leaves the layout empty, so no hit test can match.
void CalcButtonListLayout(const TRect& cell, int count, int columns, double zoom, TssButtonTextLayout& layout)
{
    layout.clear();
    if (count < 1)
        return;
    layout.resize(size_t(count));
    const int gap = Round(5 * zoom);
    const int half = Round(8 * zoom);
    // Between 1 and count, which keeps the divisions by n below valid and avoids more columns than
    // items.
    const int n = std::min(std::max(columns, 1), count);
    const int k = (count + n - 1) / n;
    // Row centres lie at c, 2c and so on, leaving equal space above the first and below the last.
    // A height of 80 with three rows gives centres at 20, 40 and 60.
    const double c = double(cell.Bottom - cell.Top) / (k + 1);
    // Captions reach half a row up and down, but never less than the button does. In tight rows
    // neighbouring rectangles therefore overlap, and HitTestButtonList settles on the lower index.
    const int d = std::max(Round(c / 2), half);
    // Distance between button centres of adjacent columns. Width 113, zoom 1 and two columns give
    // (113 - 5 - 8) / 2 = 50, with centres at 13 and 63.
    const double g = double(cell.Right - cell.Left - gap - half) / n;
    double hx = gap + half;
    const int e = Round(c);
    int index = 0;
    for (int col = 0; col < n && index < count; ++col, hx += g) {
        double y = c;
        for (int row = 0; row < k && index < count; ++row, y += c, ++index) {
            const int o = Round(y);
            TssButtonTextLayoutItem& item = layout[size_t(index)];
            item.Button = MakeRect(Round(hx) - half, o - half, Round(hx) + half, o + half);
            if (o - half < e - half)
                item.Button.Top = e - half, item.Button.Bottom = e + half;
            // Begins one zoomed pixel after its button and ends one before the next column's
            // button. With centres 13 and 63 and zoom 1 the buttons span 5..21 and 55..71, and the
            // first caption 22..54.
            item.Caption = MakeRect(Round(zoom + half + hx), o - d, Round(g + hx - half - zoom), o + d);
            if (o - d < e - d)
                item.Caption.Top = e - d, item.Caption.Bottom = e + d;
            // Rounding is done relative to the cell and the origin added last, so a layout keeps
            // its exact shape wherever the cell is scrolled.
            item.Button = Offset(item.Button, cell.Left, cell.Top);
            item.Caption = Offset(item.Caption, cell.Left, cell.Top);
        }
    }
    for (int i = std::max(0, count - k); i < count; ++i)
        layout[size_t(i)].Caption.Right = cell.Right;
}

// Alignment 1 puts the box at the left with the caption after it, 3 puts it at the right with the
// caption before it, and any other value centres the box and leaves the caption empty. In a cell
// 100 wide at zoom 1 the box is 15 wide: alignment 1 gives box 2..17 and caption 19..100,
// alignment 3 gives box 83..98 and caption 2..83.
void CalcCheckBoxLayout(const TRect& cell, int alignment, double zoom, TssButtonTextLayout& layout)
{
    layout.assign(1, {});
    const int w = std::max(0, cell.Right - cell.Left);
    const int h = std::max(0, cell.Bottom - cell.Top);
    const int s = Round(16 * zoom) - 1;
    const int gap = Round(2 * zoom);
    TRect caption = MakeRect(0, 0, w - s - 2 * gap, h - 1);
    const int top = (h - s) / 2;
    int left;
    if (alignment == 1) {
        left = gap;
        caption = Offset(caption, 2 * gap + s, 0);
    } else if (alignment == 3) {
        left = w - s - gap;
        caption = Offset(caption, gap, 0);
    } else {
        left = (w - s) / 2;
        caption = TRect{};
    }
    layout[0].Button = Offset(MakeRect(left, top, left + s, top + s), cell.Left, cell.Top);
    layout[0].Caption = alignment == 1 || alignment == 3 ? Offset(caption, cell.Left, cell.Top) : TRect{};
}

// All rectangles stay empty when there is no range to scroll. When the arrows leave no track
// between them, only the thumb stays empty.
void CalcScrollBarLayout(const TRect& cell, bool vertical, int minimum, int maximum, int position, double zoom,
                         TssScrollBarLayout& layout)
{
    layout = TssScrollBarLayout{};
    if (minimum >= maximum)
        return;
    position = std::clamp(position, minimum, maximum);
    // Widened first, since the difference of two ints can exceed an int.
    const int64_t range = int64_t(maximum) - minimum;
    // A range of 1 would make the thumb as long as the track and leave it nowhere to move;
    // counting two steps makes it half the track.
    const int64_t steps = range == 1 ? 2 : range;
    const int a = Round(zoom * CellButtonWidth());
    const int minLength = Round(zoom * CellButtonWidth() / 2);
    const TRect& r = cell;
    if (vertical) {
        layout.FirstArrow = MakeRect(r.Left, r.Top + 1, r.Right, r.Top + 1 + a);
        layout.SecondArrow = MakeRect(r.Left, r.Bottom - a, r.Right, r.Bottom);
    } else {
        layout.FirstArrow = MakeRect(r.Left + 1, r.Top + 1, r.Left + 1 + a, r.Bottom);
        layout.SecondArrow = MakeRect(r.Right - a, r.Top + 1, r.Right, r.Bottom);
    }
    const int trackStart = vertical ? layout.FirstArrow.Bottom : layout.FirstArrow.Right;
    const int trackEnd = vertical ? layout.SecondArrow.Top : layout.SecondArrow.Left;
    if (trackStart >= trackEnd)
        return;
    const int track = trackEnd - trackStart;
    const int t = std::max(Round(double(track) / double(steps)), minLength);
    int start;
    if (position == minimum)
        start = trackStart;
    else if (position == maximum)
        start = trackEnd - t;
    else
        start = trackStart + int((int64_t(track) - t) * (int64_t(position) - minimum) / range);
    if (vertical)
        layout.Thumb = MakeRect(r.Left, start, r.Right, start + t);
    else
        layout.Thumb = MakeRect(start, r.Top + 1, start + t, r.Bottom);
}

// The caption counts as part of its item, so clicking the text works like clicking the button.
// Returns -1 when nothing is hit.
int HitTestButtonList(const TssButtonTextLayout& layout, int x, int y)
{
    for (size_t i = 0; i < layout.size(); ++i) {
        if (Holds(layout[i].Button, x, y) || Holds(layout[i].Caption, x, y))
            return int(i);
    }
    return -1;
}

// 0 is the first arrow, 1 the thumb, 2 the second arrow and -1 the bare track or outside. The
// order of the list defines these numbers.
int HitTestScrollBar(const TssScrollBarLayout& layout, int x, int y)
{
    return HitTestRects({layout.FirstArrow, layout.Thumb, layout.SecondArrow}, x, y);
}

int HitTestRects(const std::vector<TRect>& rects, int x, int y)
{
    for (size_t i = 0; i < rects.size(); ++i) {
        if (Holds(rects[i], x, y))
            return int(i);
    }
    return -1;
}

void DrawComboButton(QPainter& painter, const TRect& rect, bool themed)
{
    TClipTo clip(painter, rect);
    ArrowButton(painter, rect, Qt::DownArrow, false, themed);
}

void DrawSpinButtons(QPainter& painter, const TRect& rect, bool themed)
{
    TClipTo clip(painter, rect);
    // The row at split belongs to neither button and separates them. A height of 21 from top 0
    // gives split 10: rows 0 to 9 for the upper button, 11 to 20 for the lower.
    const int split = rect.Top + (rect.Bottom - rect.Top - 1) / 2;
    ArrowButton(painter, MakeRect(rect.Left, rect.Top, rect.Right, split), Qt::UpArrow, false, themed);
    ArrowButton(painter, MakeRect(rect.Left, split + 1, rect.Right, rect.Bottom), Qt::DownArrow, false, themed);
}

static void FlatIndicator(QPainter& painter, const QRect& r, bool checked, bool radio)
{
    painter.setRenderHint(QPainter::Antialiasing, radio);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.setBrush(Qt::white);
    // Half a pixel inwards puts the one-pixel outline on pixel centres, so it stays inside the
    // rectangle. DrawIndicator relies on that when it asks for no margin.
    const QRectF box = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    radio ? painter.drawEllipse(box) : painter.drawRect(box);
    if (!checked)
        return;
    painter.setBrush(Qt::black);
    // The pen also thickens the radio dot. At 16 pixels the pen is 2 wide and the ellipse radius
    // 15 / 5 = 3, so the dot reaches 4 pixels from the centre.
    painter.setPen(QPen(Qt::black, std::max(1.0, r.width() / 8.0)));
    if (radio) {
        painter.drawEllipse(box.center(), box.width() / 5, box.height() / 5);
    } else {
        const QPointF a(box.left() + box.width() * 0.2, box.top() + box.height() * 0.5);
        const QPointF b(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
        const QPointF c(box.left() + box.width() * 0.8, box.top() + box.height() * 0.28);
        painter.drawPolyline(QPolygonF() << a << b << c);
    }
}

static void DrawIndicator(QPainter& painter, const TRect& rect, bool checked, bool themed, bool radio)
{
    const QRect r = ToQRect(rect);
    QStyle* style = themed ? Style() : nullptr;
    // The indicator sets its own antialiasing: the painter's is no part of it.
    if (!style && !r.isEmpty()) {
        const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
        // Forced to one value so that the key does not split identical indicators into two images.
        // The painter's own setting is put back before any drawing in place, whose later change
        // TClipTo undoes.
        painter.setRenderHint(QPainter::Antialiasing, false);
        const bool copied = DrawCached(painter, r, radio ? ckRadio : ckCheck, uint8_t(checked), 0,
                                       [&](QPainter& p, const QRect& at) { FlatIndicator(p, at, checked, radio); });
        painter.setRenderHint(QPainter::Antialiasing, antialiased);
        if (copied)
            return;
    }
    TClipTo clip(painter, rect);
    if (style) {
        QStyleOptionButton option;
        option.rect = r;
        option.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, &option,
                             &painter);
        return;
    }
    FlatIndicator(painter, r, checked, radio);
}

void DrawRadioButton(QPainter& painter, const TRect& rect, bool checked, bool themed)
{
    DrawIndicator(painter, rect, checked, themed, true);
}

void DrawCheckBox(QPainter& painter, const TRect& rect, bool checked, bool themed)
{
    DrawIndicator(painter, rect, checked, themed, false);
}

// The low byte of `pressed` belongs to the first arrow and bits 16 to 23 to the second; any
// nonzero value there shows it pressed, as 0x10000 does for the second. Empty rectangles are
// skipped, so a layout without a range draws nothing.
void DrawScrollBarButtons(QPainter& painter, bool vertical, uint32_t pressed, const TssScrollBarLayout& layout,
                          bool themed)
{
    ArrowButton(painter, layout.SecondArrow, vertical ? Qt::DownArrow : Qt::RightArrow, (pressed >> 16) & 0xFF,
                themed);
    ArrowButton(painter, layout.FirstArrow, vertical ? Qt::UpArrow : Qt::LeftArrow, pressed & 0xFF, themed);
    const QRect thumb = ToQRect(layout.Thumb);
    if (thumb.isEmpty())
        return;
    if (QStyle* style = themed ? Style() : nullptr) {
        QStyleOptionButton option;
        option.rect = thumb;
        option.state = QStyle::State_Enabled | QStyle::State_Raised;
        style->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter);
    } else if (!DrawCached(painter, thumb, ckFrame, 0, 1, [](QPainter& p, const QRect& at) { FlatFrame(p, at, false); })) {
        FlatFrame(painter, thumb, false);
    }
}
