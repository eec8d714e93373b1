#pragma once
// The one drawing object the sheet layout measures with and the sheet painter
// (and printing) draws through. It wraps a QPainter that it does not own,
// keeps the current font and colours so that repeated selections cost
// nothing, lays cell text out into positioned lines, and draws fills in the
// 18 cell patterns, border edges in the 15 line styles, the in-cell controls
// and the corner marks. Measuring goes through QFontMetrics of the current
// font, so the layout works while no painter is attached.
//
// Every rectangle handed in is inclusive: its right column and bottom row are
// painted too.

#include "common/base/Rect.h"
#include "spreadsheet/paint/ssCellControls.h"
#include "spreadsheet/model/styles/ssStyleTypes.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QStringList>

#include <QSize>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class QPainter;

// One laid-out line: its anchor point and its text. For unrotated text y is
// the top of the line and x its left edge, centre or right edge by the
// horizontal alignment; for rotated text (x, y) is the bottom-left corner of
// the line before rotation.
struct TssTextBrick {
    int X = 0;
    int Y = 0;
    QString Text;
};
using TWordExtents = std::vector<TssTextBrick>;

// No text colour of its own: the current one stays.
inline constexpr int32_t ssNoTextColor = -1;

struct TssTextParameters {
    uint8_t HorzAlign = haGeneral; // TssHorzTextAlign
    uint8_t VertAlign = vaTop;     // TssVertTextAlign
    int32_t Angle = 0;             // degrees, counter-clockwise
    int32_t TextColor = ssNoTextColor; // automatic allowed
    QFont Font;
    TWordExtents Lines;
    bool Wrap = false;
};

enum class TssEdgeOrientation : uint8_t { Horizontal, Vertical };

// The automatic colours by index.
enum : int { ssAutoBackground = 0, ssAutoText = 1, ssAutoGrid = 2 };

// The screen colours the header frames and outline buttons use.
struct TssSystemColors {
    QColor White;
    QColor Black;
    QColor ButtonFace;
    QColor ButtonShadow;
    QColor ButtonHighlight;
    QColor Highlight;
    QColor Window;
    QColor WindowText;
};
// Read from the application palette once; CacheSystemColors reads it again.
const TssSystemColors& SystemColors();
void CacheSystemColors();

// Colours of the model (red in the low byte) and of the painter.
QColor ToQColor(TssColor color);
TssColor FromQColor(const QColor& color);

// Each channel round((h * 92 + c * 163) / 255).
TssColor BlendColor(TssColor highlight, TssColor color);

// The rows of a fill pattern, top to bottom, bit 7 the leftmost pixel; 1 bits
// show the fill colour, 0 bits the pattern colour.
const std::array<uint8_t, 8>& FillPatternRows(uint8_t fillStyle);
// The dash pattern index a line style draws with.
int LineStyleDashPattern(uint8_t lineStyle);
// "1" the line colour, "0" the background colour.
const char* DashPatternText(int pattern);

class TssCanvasWrapper {
public:
    TssCanvasWrapper();
    ~TssCanvasWrapper();
    TssCanvasWrapper(const TssCanvasWrapper&) = delete;
    TssCanvasWrapper& operator=(const TssCanvasWrapper&) = delete;

    // The current font and colours are applied to the painter at once.
    void Attach(QPainter* painter);
    void Detach();
    QPainter* Painter() const { return m_painter; }

    // With `check`, a font equal to the current one is not selected again.
    void SelectFontHandle(const QFont& font, bool check = true);
    // The entry's font and its colour as the text colour.
    void SelectFont(const TssFontRec& font);
    const QFont& CurrentFont() const { return m_font; }

    void SetBkColor(TssColor color);
    void SetBkColorAuto(TssColor color, bool selected, int autoIndex);
    void SetTextColor(TssColor color);
    void SetTextColorAuto(TssColor color, bool selected, int autoIndex);
    // true: the background of text and patterns is painted.
    void SetBkMode(bool opaque);
    TssColor BkColor() const { return m_bkColor; }
    TssColor TextColor() const { return m_textColor; }

    // Stores an automatic colour and its twin blended with the highlight.
    void SetAutoColor(TssColor color, int index);
    void SetWindowColor(TssColor color) { SetAutoColor(color, ssAutoBackground); }
    void SetFaceColor(TssColor color) { SetAutoColor(color, ssAutoGrid); }
    // The blended twins follow the new highlight.
    void SetHighlightColor(TssColor color);
    TssColor HighlightColor() const { return m_highlight; }
    TssColor GetGridColor() const { return m_autoColors[ssAutoGrid]; }
    TssColor AutoColor(int index, bool selected) const;
    // An automatic colour resolves to the automatic colour `autoIndex`; a
    // selected colour is blended with the highlight.
    TssColor ResolveColor(TssColor color, bool selected, int autoIndex) const;
    TssColor Blend(TssColor color) const { return BlendColor(m_highlight, color); }

    // Measuring with the current font.
    QSize TextExtent(const QString& text) const;
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;
    const QFontMetrics& Metrics() const;

    // Lays `text` out into `params.Lines` inside `rect`. `zoomedFont` gives the
    // font, its line height and its rotation; without it the current font is
    // used and lines are measured.
    void LayoutText(const QString& text, const TRect& rect, bool isText, const TssFontRec* zoomedFont,
                    TssTextParameters& params, bool wrap, uint8_t vertAlign, uint8_t horzAlign);
    void LayoutHeaderText(const QString& text, const TRect& rect, bool verticallyCentered, TssTextParameters& params);
    // Cuts the line that starts at `pos` (0-based) of `text` to `limit`
    // pixels; `pos` moves past the line and its break.
    QString BreakLine(const QString& text, qsizetype& pos, int limit, bool firstLine, const TssFontRec* font);
    void WrapLines(const QString& text, const TRect& rect, int limit, const TssFontRec* font,
                   TssTextParameters& params);
    // The anchor of a line of extent (cx, cy) turned by `angle` in `rect`.
    static TPoint PlaceRotatedLine(const TRect& rect, int cx, int cy, int angle, uint8_t horzAlign,
                                   uint8_t vertAlign);

    void DrawText(const TRect& clip, const TssTextParameters& params);
    void DrawCenteredText(const QString& text, const TRect& rect);

    void FillRect(const TRect& rect, const QBrush& brush);
    void FillRect(const TRect& rect, TssColor color);
    void FillPatternRect(const TRect& rect, uint8_t fillStyle, TssColor patternColor, TssColor backColor);
    void FillCell(const TRect& rect, uint8_t fillStyle, bool overPicture, bool selected, TssColor patternColor,
                  TssColor fillColor);
    void FrameRect(const TRect& rect, TssColor color, bool selected);
    // Inverts the pixels of the back buffer the painter draws on.
    void InvertRect(const TRect& rect);
    void Line(const TPoint& from, const TPoint& to, TssColor color, Qt::PenStyle style = Qt::SolidLine);
    void Polygon(std::span<const TPoint> points, TssColor color);
    // Removes the rectangle from the painter's clipping.
    void ExcludeClip(const TRect& rect);
    // `lines` holds one rectangle, or three for a double line (line,
    // background, line).
    void DrawEdge(std::span<const TRect> lines, bool overPicture, bool selected, TssColor edgeColor,
                  TssColor fillColor, TssEdgeOrientation orientation, uint8_t lineStyle);

    // In-cell controls; each keeps the painter's clipping as it found it.
    void DrawComboButton(const TRect& cell);
    void DrawSpinButton(const TRect& cell);
    void DrawOptionList(const TRect& cell, const TssButtonTextLayout& layout, const TssTextParameters& params,
                        int selectedIndex, const QStringList& captions);
    void DrawCheckBox(const TRect& cell, const TssButtonTextLayout& layout, const TssTextParameters& params,
                      const QString& caption, bool checked);
    void DrawScrollBar(const TRect& cell, bool vertical, uint32_t pressed, const TssScrollBarLayout& layout);

    // Corner triangles: comment top-right, host bottom-right, validation
    // top-left, their side the rectangle's width capped at 5 (host 6).
    void DrawCommentMark(const TRect& rect, int x, TssColor color, int y);
    void DrawHostMark(const TRect& rect, int x, TssColor color, int y);
    void DrawValidationMark(const TRect& rect, int x, TssColor color, int y);

    // The in-cell controls are drawn through the widget style when true.
    void SetThemedControls(bool themed) { m_themed = themed; }

private:
    void ApplyState();
    // The parameters' colour, an automatic one resolving to black; none keeps the current.
    void ApplyTextColor(const TssTextParameters& params);
    void FillMonoPattern(const QRect& r, const QBrush& pattern, const QColor& fore, const std::optional<QColor>& back);
    void DrawPatternTransparent(const QRect& r, const QBrush& pattern, TssColor lineColor);
    void DrawButtonCaption(const TRect& caption, const TssTextParameters& params, const QString& text);
    // Rows of d, d - 1, ... 1 pixels from the corner (x, y) in the directions.
    void DrawCornerTriangle(int x, int y, int d, int dx, int dy, TssColor color);

    QPainter* m_painter = nullptr;
    TssColor m_bkColor = 0xFFFFFF;
    TssColor m_textColor = ssBlack;
    TssColor m_highlight = 0;
    std::array<TssColor, 3> m_autoColors{};
    std::array<TssColor, 3> m_autoBlended{};
    QFont m_font;
    mutable std::optional<QFontMetrics> m_metrics;
    bool m_opaque = true;
    bool m_themed = false;
};
