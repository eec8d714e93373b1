#pragma once
// DrawingML enumerations of the chart model. In memory each is an 8-bit code,
// the position of its name in a fixed table; ToText gives the name a writer
// emits, the Parse functions turn a name back into its code. Names compare
// case-sensitively. Some orders differ from the standard's (axis and legend
// positions): stored codes depend on them.

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>

class IChartXmlWriter;

enum class TssAxisPosition : std::uint8_t { Left, Top, Right, Bottom };
enum class TssMarkerSymbol : std::uint8_t {
    Auto, Circle, Dash, Diamond, Dot, None, Picture, Plus, Square, Star, Triangle, X
};
enum class TssTileFlip : std::uint8_t { None, X, Y, XY };
enum class TssPathType : std::uint8_t { Circle, Rect, Shape };
enum class TssCompoundLine : std::uint8_t { Double, Single, ThickThin, ThinThick, Triple };
enum class TssLineCap : std::uint8_t { NotSet, Square, Round, Flat };
enum class TssLineEndType : std::uint8_t { None, Arrow, Diamond, Oval, Stealth, Triangle };
enum class TssLineEndSize : std::uint8_t { Large, Medium, Small };
enum class TssPresetDash : std::uint8_t {
    Solid, Dot, Dash, LargeDash, DashDot, LargeDashDot, LargeDashDotDot,
    SysDash, SysDot, SysDashDot, SysDashDotDot
};
enum class TssTickMark : std::uint8_t { None, Cross, In, Out };
enum class TssScatterStyle : std::uint8_t { None, Line, LineMarker, Marker, Smooth, SmoothMarker };
enum class TssRadarStyle : std::uint8_t { Standard, Marker, Filled };
enum class TssDisplayBlanksAs : std::uint8_t { Zero, Gap, Span };
enum class TssSplitType : std::uint8_t { Auto, Custom, Percent, Position, Value };
enum class TssPenAlignment : std::uint8_t { Center, Inset };
// NotSet (the empty name) is never produced by parsing.
enum class TssLabelPosition : std::uint8_t {
    BestFit, Bottom, Center, InBase, InEnd, Left, OutEnd, Right, Top, NotSet
};
enum class TssTickLabelPosition : std::uint8_t { None, NextTo, Low, High };
enum class TssLegendPosition : std::uint8_t { Bottom, TopRight, Left, Right, Top };
enum class TssAnchorType : std::uint8_t { Absolute, OneCell, TwoCell };

// Names, by code. A code outside its table raises the assertion exception.
QString ToText(TssAxisPosition v);
QString ToText(TssMarkerSymbol v);
QString ToText(TssTileFlip v);
QString ToText(TssPathType v);
QString ToText(TssCompoundLine v);
QString ToText(TssLineCap v);
QString ToText(TssLineEndType v);
QString ToText(TssLineEndSize v);
QString ToText(TssPresetDash v);
QString ToText(TssTickMark v);
QString ToText(TssScatterStyle v);
QString ToText(TssRadarStyle v);
QString ToText(TssDisplayBlanksAs v);
QString ToText(TssSplitType v);
QString ToText(TssPenAlignment v);
QString ToText(TssLabelPosition v);
QString ToText(TssTickLabelPosition v);
QString ToText(TssLegendPosition v);
QString ToText(TssAnchorType v);

// Raises "invalid axis position: %s".
TssAxisPosition ParseAxisPosition(QStringView name);
TssMarkerSymbol ParseMarkerSymbol(QStringView name);            // default Auto
TssTileFlip ParseTileFlip(QStringView name);                    // default None
// Raises "Invalid path type: %s".
TssPathType ParsePathType(QStringView name);
TssCompoundLine ParseCompoundLine(QStringView name);            // default Single (also when empty)
TssLineCap ParseLineCap(QStringView name);                      // empty NotSet, unknown Round
TssLineEndType ParseLineEndType(QStringView name);              // default None
TssLineEndSize ParseLineEndSize(QStringView name);              // default Medium
TssPresetDash ParsePresetDash(QStringView name);                // default Solid
TssTickMark ParseTickMark(QStringView name, TssTickMark defaultValue);
TssScatterStyle ParseScatterStyle(QStringView name);            // default Marker
TssRadarStyle ParseRadarStyle(QStringView name);                // default Standard
TssDisplayBlanksAs ParseDisplayBlanksAs(QStringView name);      // default Zero
TssSplitType ParseSplitType(QStringView name);                  // default Auto
TssPenAlignment ParsePenAlignment(QStringView name);            // default Center
// Raises "invalid data label position: %s", also for the empty name.
TssLabelPosition ParseLabelPosition(QStringView name);
TssTickLabelPosition ParseTickLabelPosition(QStringView name);  // default NextTo
TssLegendPosition ParseLegendPosition(QStringView name);        // default Right
// "absolute", "oneCell", "twoCell"; any other text gives TwoCell.
TssAnchorType AnchorTypeFromText(QStringView name);

// Hatch styles: DrawingML preset pattern names to the hatch style numbers of
// the drawing backend (horizontal 0 ... solid diamond 52). "lgGrid" shares
// style 4 with "cross"; style 4 names "cross".
struct THatchPatternEntry {
    QStringView name;
    int style;
};
inline constexpr std::size_t HatchPatternCount = 54;
// In insertion order: "horz" 0 ... "solidDmnd" 52, then "lgGrid" 4.
extern const std::array<THatchPatternEntry, HatchPatternCount> HatchPatternTable;

// Raises "Invalid hatch style: %s".
int ParseHatchStyle(QStringView name);
// Raises "Hatch Style %d not found".
QString HatchStyleToName(int style);

// Writes the namespace declaration "xmlns:<prefix>" for "c", "a", "r", "mc"
// and "xdr" on the element being written; any other prefix writes nothing.
void WriteXmlnsAttribute(IChartXmlWriter& writer, const QString& prefix);
