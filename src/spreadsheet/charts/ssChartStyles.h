#pragma once
// The style objects every drawable chart element carries: its area fill, its
// line with the line's own fill, and for texts a font. Each reads and writes
// its DrawingML ("spPr", "txPr" and what they hold); the brushes and pens the
// backend draws with are made from them in paint/charts (`ssChartBrushes.h`).

#include "spreadsheet/drawingml/ChartVocabularies.h"
#include "spreadsheet/drawingml/ssXLColor.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class IssChartXmlWriter;
class TssChart;
class TssColorXmlElement;

// Bounds on values read from files.
inline constexpr std::int32_t MaxLineWidthEmu = 1584 * 12700;         // 1,584 pt
inline constexpr std::int32_t MinFontSize = 100;                      // 1 pt in 1/100 pt
inline constexpr std::int32_t MaxFontSize = 400000;                   // 4,000 pt
// Pictures above this many bytes of decoded pixels are not decoded (logged).
inline constexpr int MaxPictureAllocationMB = 128;
// A picture resolution outside 1..this (dots per inch) is read as 96.
inline constexpr double MaxPictureDpi = 100000;

// Percentages (thousandths of a percent) of a rectangle's width or height.
struct TssRelativeRect {
    std::int32_t L = 0;
    std::int32_t T = 0;
    std::int32_t R = 0;
    std::int32_t B = 0;
    bool IsZero() const { return L == 0 && T == 0 && R == 0 && B == 0; }
    bool operator==(const TssRelativeRect&) const = default;
};

TssRelativeRect ReadRelativeRect(const TssColorXmlElement& element);
void WriteRelativeRect(const TssRelativeRect& rect, IssChartXmlWriter& writer, const QString& elementName);
// Edges L, T, R, B moved inwards by the percentages of the width and height.
QRect InsetByRelativeRect(const QRect& rect, const TssRelativeRect& relative);

// What the backend asks when a line leaves its width or cap unset.
class IDefaultBorderStyleProvider {
public:
    virtual ~IDefaultBorderStyleProvider() = default;
    // Points.
    virtual float GetDefaultBorderWidth() = 0;
    virtual TssLineCap GetDefaultBorderCap() = 0;
};

// What a fill is: each kind is one class below.
enum class TssFillKind : std::uint8_t { None, Solid, Gradient, Pattern, Picture };

class TssShapeFillStyle {
public:
    explicit TssShapeFillStyle(TssChart* chart);
    virtual ~TssShapeFillStyle() = default;
    TssShapeFillStyle(const TssShapeFillStyle&) = delete;
    TssShapeFillStyle& operator=(const TssShapeFillStyle&) = delete;

    TssChart* Chart() const { return m_chart; }
    virtual std::unique_ptr<TssShapeFillStyle> Clone(TssChart* chart) const = 0;
    // The same class; the kinds compare their data too.
    virtual bool Equals(const TssShapeFillStyle* other) const;
    virtual void LoadFromXml(const TssColorXmlElement& element);
    virtual void SaveToXml(IssChartXmlWriter& writer) = 0;
    virtual TssFillKind FillKind() const = 0;
    // True when the fill's brush needs the outline of the primitive being drawn.
    virtual bool NeedsShapePath() const { return false; }
    virtual bool IsTransparent() = 0;

protected:
    TssChart* m_chart;
};

class TssNoFill final : public TssShapeFillStyle {
public:
    using TssShapeFillStyle::TssShapeFillStyle;
    std::unique_ptr<TssShapeFillStyle> Clone(TssChart* chart) const override;
    void SaveToXml(IssChartXmlWriter& writer) override;
    TssFillKind FillKind() const override { return TssFillKind::None; }
    bool IsTransparent() override { return true; }
};

class TssSolidFill final : public TssShapeFillStyle {
public:
    using TssShapeFillStyle::TssShapeFillStyle;
    static std::unique_ptr<TssSolidFill> CreateFromColor(TssChart* chart, TColor color);
    std::unique_ptr<TssShapeFillStyle> Clone(TssChart* chart) const override;
    bool Equals(const TssShapeFillStyle* other) const override;
    void LoadFromXml(const TssColorXmlElement& element) override;
    void SaveToXml(IssChartXmlWriter& writer) override;
    TssFillKind FillKind() const override { return TssFillKind::Solid; }
    bool IsTransparent() override;
    TssXLColor& Color() { return m_color; }

private:
    TssXLColor m_color;
};

struct TssGradientFillStop {
    TssXLColor Color;
    std::int32_t Position = 0;
};

class TssGradientFill final : public TssShapeFillStyle {
public:
    enum Kind : std::uint8_t { None, Linear, Path };
    using TssShapeFillStyle::TssShapeFillStyle;
    std::unique_ptr<TssShapeFillStyle> Clone(TssChart* chart) const override;
    bool Equals(const TssShapeFillStyle* other) const override;
    void LoadFromXml(const TssColorXmlElement& element) override;
    void SaveToXml(IssChartXmlWriter& writer) override;
    TssFillKind FillKind() const override { return TssFillKind::Gradient; }
    bool NeedsShapePath() const override { return m_kind == Path && m_pathType == TssPathType::Shape; }
    bool IsTransparent() override { return false; }

    std::vector<TssGradientFillStop>& Stops() { return m_stops; }
    Kind GradientKind() const { return m_kind; }
    std::int32_t Angle() const { return m_angle; }
    bool Scaled() const { return m_scaled; }
    TssPathType PathType() const { return m_pathType; }
    TssTileFlip Flip() const { return m_flip; }
    const TssRelativeRect& TileRect() const { return m_tileRect; }

private:
    std::vector<TssGradientFillStop> m_stops;
    Kind m_kind = None;
    std::int32_t m_angle = 0;
    bool m_scaled = false;
    TssPathType m_pathType = TssPathType::Circle;
    TssRelativeRect m_fillToRect;
    TssRelativeRect m_tileRect;
    TssTileFlip m_flip = TssTileFlip::None;
};

class TssPatternFill final : public TssShapeFillStyle {
public:
    using TssShapeFillStyle::TssShapeFillStyle;
    std::unique_ptr<TssShapeFillStyle> Clone(TssChart* chart) const override;
    bool Equals(const TssShapeFillStyle* other) const override;
    void LoadFromXml(const TssColorXmlElement& element) override;
    void SaveToXml(IssChartXmlWriter& writer) override;
    TssFillKind FillKind() const override { return TssFillKind::Pattern; }
    bool IsTransparent() override { return false; }

    int HatchStyle() const { return m_hatchStyle; }
    void SetHatchStyle(int style) { m_hatchStyle = style; }
    TssXLColor& Foreground() { return m_foreground; }
    TssXLColor& Background() { return m_background; }

private:
    int m_hatchStyle = 0;
    TssXLColor m_foreground;
    TssXLColor m_background;
};

class TssBlipFill final : public TssShapeFillStyle {
public:
    using TssShapeFillStyle::TssShapeFillStyle;
    std::unique_ptr<TssShapeFillStyle> Clone(TssChart* chart) const override;
    bool Equals(const TssShapeFillStyle* other) const override;
    void LoadFromXml(const TssColorXmlElement& element) override;
    void SaveToXml(IssChartXmlWriter& writer) override;
    TssFillKind FillKind() const override { return TssFillKind::Picture; }
    bool NeedsShapePath() const override { return m_stretch; }
    bool IsTransparent() override { return false; }

    // Takes the encoded picture and decodes it (no image when it cannot be
    // decoded); `decoded`, when not null, is its image already decoded.
    void SetPicture(const QByteArray& picture, const QImage& decoded = QImage());
    const QByteArray& Picture() const { return m_picture; }
    const QImage& Image() const { return m_image; }
    double DpiX() const { return m_dpiX; }
    double DpiY() const { return m_dpiY; }
    const QString& Target() const { return m_target; }
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool stretch) { m_stretch = stretch; }
    std::int32_t AlphaAmount() const { return m_alphaAmount; }
    void SetAlphaAmount(std::int32_t amount) { m_alphaAmount = amount; }
    void SetTile(std::int32_t sx, std::int32_t sy, std::int32_t tx, std::int32_t ty, TssTileFlip flip);
    // The tile's scale (percentages) and offset (EMU); 0 for unset.
    std::int32_t TileSx() const { return m_tileSx; }
    std::int32_t TileSy() const { return m_tileSy; }
    std::int32_t TileTx() const { return m_tileTx; }
    std::int32_t TileTy() const { return m_tileTy; }
    TssTileFlip Flip() const { return m_flip; }
    const TssRelativeRect& FillRect() const { return m_fillRect; }
    // The picture's size in screen pixels at the chart's zoom.
    int GetScaledWidth() const;
    int GetScaledHeight() const;

private:
    void DecodePicture();

    QByteArray m_picture;
    QImage m_image;
    std::int32_t m_tileSx = 0;
    std::int32_t m_tileSy = 0;
    std::int32_t m_tileTx = 0;
    std::int32_t m_tileTy = 0;
    QString m_target;
    TssTileFlip m_flip = TssTileFlip::None;
    double m_dpiX = 96;
    double m_dpiY = 96;
    std::int32_t m_alphaAmount = 0;
    TssRelativeRect m_fillRect;
    bool m_stretch = false;
};

// The fill of a fill element ("noFill", "solidFill", "gradFill", "pattFill",
// "blipFill"); null for any other element.
std::unique_ptr<TssShapeFillStyle> ReadFillElement(TssChart* chart, const TssColorXmlElement& element);
// Tile = 0, TileFlipX, TileFlipY, TileFlipXY.
int FlipToWrapMode(TssTileFlip flip);

struct TssLineEnd {
    TssLineEndType Type = TssLineEndType::None;
    TssLineEndSize Length = TssLineEndSize::Medium;
    TssLineEndSize Width = TssLineEndSize::Medium;
    bool operator==(const TssLineEnd&) const = default;
};
// 5 "lg", 3 "med", 2 "sm".
int LineEndSizeFactor(TssLineEndSize size);

class TssShapeLineStyle {
public:
    enum Join : std::uint8_t { JoinNotSet, JoinMiter, JoinRound, JoinBevel };
    explicit TssShapeLineStyle(TssChart* chart);
    std::unique_ptr<TssShapeLineStyle> Clone(TssChart* chart) const;
    bool Equals(const TssShapeLineStyle* other) const;
    void LoadFromXml(const TssColorXmlElement& element);
    // The content of the open "ln" element, with the line's fill when given.
    void SaveToXml(IssChartXmlWriter& writer, TssShapeFillStyle* lineFill);

    TssChart* Chart() const { return m_chart; }
    std::int32_t Width() const { return m_width; }
    void SetWidth(std::int32_t emu) { m_width = emu; }
    TssCompoundLine Compound() const { return m_compound; }
    void SetCompound(TssCompoundLine compound) { m_compound = compound; }
    TssLineCap Cap() const { return m_cap; }
    void SetCap(TssLineCap cap) { m_cap = cap; }
    Join LineJoin() const { return m_join; }
    std::int32_t MiterLimit() const { return m_miterLimit; }
    const TssLineEnd* HeadEnd() const { return m_headEnd.get(); }
    const TssLineEnd* TailEnd() const { return m_tailEnd.get(); }
    void SetHeadEnd(const TssLineEnd& end) { m_headEnd = std::make_unique<TssLineEnd>(end); }
    void SetTailEnd(const TssLineEnd& end) { m_tailEnd = std::make_unique<TssLineEnd>(end); }
    TssPresetDash Dash() const { return m_dash; }
    void SetDash(TssPresetDash dash) { m_dash = dash; }
    TssPenAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TssPenAlignment alignment) { m_alignment = alignment; }

private:
    TssChart* m_chart;
    std::int32_t m_width = 0;
    TssCompoundLine m_compound = TssCompoundLine::Single;
    TssLineCap m_cap = TssLineCap::NotSet;
    Join m_join = JoinNotSet;
    std::int32_t m_miterLimit = 0;
    std::unique_ptr<TssLineEnd> m_headEnd;
    std::unique_ptr<TssLineEnd> m_tailEnd;
    TssPresetDash m_dash = TssPresetDash::Solid;
    TssPenAlignment m_alignment = TssPenAlignment::Center;
};

class TssShapeProperties {
public:
    explicit TssShapeProperties(TssChart* chart);
    ~TssShapeProperties();

    TssChart* Chart() const { return m_chart; }
    TssShapeFillStyle* Fill() const { return m_fill.get(); }
    TssShapeFillStyle* LineFill() const { return m_lineFill.get(); }
    TssShapeLineStyle* Line() const { return m_line.get(); }
    void SetFill(std::unique_ptr<TssShapeFillStyle> fill) { m_fill = std::move(fill); }
    void SetLineFill(std::unique_ptr<TssShapeFillStyle> fill) { m_lineFill = std::move(fill); }
    void SetLine(std::unique_ptr<TssShapeLineStyle> line) { m_line = std::move(line); }
    bool FillDefaulted() const { return m_fillDefaulted; }
    bool LineFillDefaulted() const { return m_lineFillDefaulted; }
    bool LineDefaulted() const { return m_lineDefaulted; }

    void Clear();
    void Assign(const TssShapeProperties* source);
    std::unique_ptr<TssShapeProperties> Clone(TssChart* chart) const;
    // The "spPr" element.
    void LoadFromXml(const TssColorXmlElement& element);
    // Nothing when every member is absent or defaulted.
    void SaveToXml(IssChartXmlWriter& writer);
    // Fills in what is missing (ssColorNone gives no fill); `lineWidth` in points.
    void ApplyDefaults(TColor fillColor, TColor lineColor, float lineWidth);

private:
    TssChart* m_chart;
    std::unique_ptr<TssShapeFillStyle> m_fill;
    std::unique_ptr<TssShapeFillStyle> m_lineFill;
    std::unique_ptr<TssShapeLineStyle> m_line;
    bool m_fillDefaulted = false;
    bool m_lineFillDefaulted = false;
    bool m_lineDefaulted = false;
};

class TssObjectWithShapeProperties {
public:
    virtual ~TssObjectWithShapeProperties();
    TssShapeProperties* ShapeProperties() const { return m_shapeProperties.get(); }
    void SetShapeProperties(std::unique_ptr<TssShapeProperties> properties);
    TssShapeFillStyle* GetFill() const { return m_shapeProperties ? m_shapeProperties->Fill() : nullptr; }
    TssShapeFillStyle* GetLineFill() const { return m_shapeProperties ? m_shapeProperties->LineFill() : nullptr; }
    TssShapeLineStyle* GetLine() const { return m_shapeProperties ? m_shapeProperties->Line() : nullptr; }

private:
    std::unique_ptr<TssShapeProperties> m_shapeProperties;
};

// The styles a series hands to the shape of one data point: its own, or
// copies made for the point, which the record then owns.
struct TssResolvedStyles {
    TssShapeFillStyle* Fill = nullptr;
    TssShapeFillStyle* LineFill = nullptr;
    TssShapeLineStyle* Line = nullptr;
    std::unique_ptr<TssShapeFillStyle> OwnedFill;
    std::unique_ptr<TssShapeFillStyle> OwnedLineFill;
    std::unique_ptr<TssShapeLineStyle> OwnedLine;
};
// Empties the record, freeing what it owns.
void ClearResolvedStyles(TssResolvedStyles& styles);

// Bits of TssChartFont::Style().
enum TssChartFontStyle : std::uint8_t { FontBold = 1, FontItalic = 2, FontUnderline = 4, FontStrikeOut = 8 };

class TssChartFont {
public:
    // Hundredths of a point.
    explicit TssChartFont(std::int32_t defaultSize);

    void Reset();
    void Assign(const TssChartFont& source);
    std::unique_ptr<TssChartFont> Clone() const;
    bool Equals(TssChartFont* other);

    const QString& Typeface() const { return m_typeface; }
    void SetTypeface(const QString& typeface) { m_typeface = typeface; }
    std::uint8_t Charset() const { return m_charset; }
    std::uint8_t PitchFamily() const { return m_pitchFamily; }
    TssXLColor& Color() { return m_color; }
    std::uint8_t Style() const { return m_style; }
    void SetStyle(std::uint8_t style) { m_style = style; }
    std::int32_t DefaultSize() const { return m_defaultSize; }
    std::int32_t Size() const { return m_size; }
    void SetSize(std::int32_t size) { m_size = size; }
    bool HasRotation() const { return m_hasRotation; }
    std::int32_t Rotation() const { return m_rotation; }
    double GetSizeInPoints() const { return m_size / 100.0; }

    static bool HasTextProperties(const TssColorXmlElement& txPr);
    void LoadFromTxPr(const TssColorXmlElement& txPr, IssThemeColorSource* themeColors);
    void SaveToTxPr(IssChartXmlWriter& writer);
    bool LoadRunProperties(const TssColorXmlElement& element, IssThemeColorSource* themeColors);
    void SaveRunProperties(IssChartXmlWriter& writer);

    // Pixel size from points x the screen's pixels per inch / 72 x zoom.
    QFont CreateFont(double zoom) const;

private:
    QString m_typeface;
    std::uint8_t m_charset = 0;
    std::uint8_t m_pitchFamily = 0;
    TssXLColor m_color;
    std::uint8_t m_style = 0;
    std::int32_t m_defaultSize;
    std::int32_t m_size;
    bool m_hasRotation = false;
    std::int32_t m_rotation = 0;
};
