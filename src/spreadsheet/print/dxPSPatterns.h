#pragma once
// The edge patterns a report cell's sides are drawn with and the fill patterns
// its background is drawn with. A pattern is a class: each one has a single
// instance that answers the class-level queries (thickness, weight, double
// line), and cells keep a pointer to it.

#include <QBrush>
#include <QColor>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>

class QPainter;

class TdxPSEdgePattern {
public:
    virtual ~TdxPSEdgePattern() = default;
    virtual QString ClassName() const = 0;
    // Line units across the line.
    virtual int Thickness() const { return 1; }
    // Which edge wins where edges of different patterns meet.
    virtual int Weight() const { return 10 * Thickness(); }
    // A double line (drawn as two lines with the background between them).
    virtual bool IsDoubleLine() const { return false; }
    // Dash pattern along the line, "1" line colour, "0" background; empty: solid.
    virtual const char* Dashes() const { return ""; }

    // Fills `polygon` (a side's rectangle, its corners possibly moved) with
    // the pattern; `vertical` tells the direction of the side.
    void Fill(QPainter& painter, const QPolygonF& polygon, const QColor& color, const QColor& background,
              bool vertical, double unit) const;
};

#define HX_EDGE_PATTERN(Name, Base, Body)                                                                       \
    class Name : public Base {                                                                                 \
    public:                                                                                                    \
        static const Name& Instance()                                                                          \
        {                                                                                                      \
            static const Name instance;                                                                        \
            return instance;                                                                                   \
        }                                                                                                      \
        QString ClassName() const override { return QStringLiteral(#Name); }                                   \
        Body                                                                                                   \
    };

HX_EDGE_PATTERN(TdxPSSolidEdgePattern, TdxPSEdgePattern, )
HX_EDGE_PATTERN(TdxPSMediumSolidEdgePattern, TdxPSSolidEdgePattern, int Thickness() const override { return 2; })
HX_EDGE_PATTERN(TdxPSThickSolidEdgePattern, TdxPSSolidEdgePattern, int Thickness() const override { return 3; })
HX_EDGE_PATTERN(TdxPSDoubleLineSolidEdgePattern, TdxPSSolidEdgePattern,
                int Thickness() const override { return 3; } bool IsDoubleLine() const override { return true; }
                int Weight() const override { return 5; })
HX_EDGE_PATTERN(TdxPSHairEdgePattern, TdxPSEdgePattern, const char* Dashes() const override { return "10"; }
                int Weight() const override { return 1; })
HX_EDGE_PATTERN(TdxPSDottedEdgePattern, TdxPSEdgePattern, const char* Dashes() const override { return "1100"; }
                int Weight() const override { return 2; })
HX_EDGE_PATTERN(TdxPSDashedEdgePattern, TdxPSEdgePattern,
                const char* Dashes() const override { return "111000"; } int Weight() const override { return 3; })
HX_EDGE_PATTERN(TdxPSDashDotEdgePattern, TdxPSEdgePattern,
                const char* Dashes() const override { return "111111111000111000"; }
                int Weight() const override { return 4; })
HX_EDGE_PATTERN(TdxPSDashDotDotEdgePattern, TdxPSEdgePattern,
                const char* Dashes() const override { return "111000111000111111111000"; }
                int Weight() const override { return 4; })
HX_EDGE_PATTERN(TdxPSMediumDashedEdgePattern, TdxPSDashedEdgePattern, int Thickness() const override { return 2; }
                const char* Dashes() const override { return "111111111000"; })
HX_EDGE_PATTERN(TdxPSMediumDashDotEdgePattern, TdxPSDashDotEdgePattern,
                int Thickness() const override { return 2; })
HX_EDGE_PATTERN(TdxPSMediumDashDotDotEdgePattern, TdxPSDashDotDotEdgePattern,
                int Thickness() const override { return 2; })
HX_EDGE_PATTERN(TdxPSSlantedDashDotEdgePattern, TdxPSEdgePattern, int Thickness() const override { return 2; }
                const char* Dashes() const override { return "011111111111011111"; })

#undef HX_EDGE_PATTERN

// The edge pattern of a cell style's line style (0 to 14).
const TdxPSEdgePattern& EdgePatternOfLineStyle(int lineStyle);

// A fill pattern: an 8 x 8 bitmap whose set bits show the background colour
// and clear bits the pattern colour (bit 7 the leftmost pixel).
class TdxPSFillPattern {
public:
    virtual ~TdxPSFillPattern() = default;
    virtual QString ClassName() const = 0;
    virtual std::array<uint8_t, 8> Rows() const = 0;
    // The printing system draws a pattern of its own class over a prepared
    // background; ours are complete brushes, as the solid one is.
    virtual bool RequiresBackground() const { return false; }
    bool IsSolid() const;
    QBrush Brush(const QColor& patternColor, const QColor& background) const;
};

// The fill pattern of a cell style's fill style (0 solid to 17); an unknown
// style gives the solid pattern.
const TdxPSFillPattern& FillPatternOfStyle(int fillStyle);
// The registered fill-pattern classes in registration order (the solid one first).
int FillPatternCount();
