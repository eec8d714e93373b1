/*
 * Translates DrawingML attribute names to the program's enum codes and hatch style numbers, and
 * back. For the enums, a name's index in its table is the code: the Parse functions search the
 * table and the ToText overloads index it, so one table serves both directions. Parsers differ on
 * an unknown name: some fall back to a default, others raise. Hatch styles carry explicit numbers
 * and use two hash maps built on first use, because two names share one style. The last function
 * writes the namespace declaration for a known prefix.
 */
#include "spreadsheet/drawingml/ChartVocabularies.h"

#include "common/base/HxException.h"
#include "common/lang/EngineText.h"
#include "common/base/HxFormat.h"
#include "spreadsheet/drawingml/ChartXmlWriter.h"

#include <QHash>
#include <array>
#include <optional>

namespace {

// Both language texts need their single %s, which ParseHatchStyle fills with the rejected name.
const TLanguageStrings kInvalidHatch{u"motif de hachures \"%s\" inconnu", u"Invalid hatch style: %s"};

const QString kModule = QStringLiteral("Spreadsheet\\UssChartUtils");

template <std::size_t N>
using NameTable = std::array<QStringView, N>;

// The order of each table must match the numeric values of the enum it is used with, as no code is
// stored beside the name. Here "r" at index 2 parses to code 2, and code 2 is written as "r";
// inserting a name before it would shift both directions.
const NameTable<4> kAxisPositions = {u"l", u"t", u"r", u"b"};
const NameTable<12> kMarkerSymbols = {u"auto", u"circle", u"dash", u"diamond", u"dot", u"none",
                                      u"picture", u"plus", u"square", u"star", u"triangle", u"x"};
const NameTable<4> kTileFlips = {u"none", u"x", u"y", u"xy"};
const NameTable<3> kPathTypes = {u"circle", u"rect", u"shape"};
const NameTable<5> kCompoundLines = {u"dbl", u"sng", u"thickThin", u"thinThick", u"tri"};
// The empty first entry is a real code: an empty name parses to code 0, and code 0 is written as
// an empty string. An unlisted name takes the fallback of ParseLineCap instead.
const NameTable<4> kLineCaps = {u"", u"sq", u"rnd", u"flat"};
const NameTable<6> kLineEndTypes = {u"none", u"arrow", u"diamond", u"oval", u"stealth", u"triangle"};
const NameTable<3> kLineEndSizes = {u"lg", u"med", u"sm"};
const NameTable<11> kPresetDashes = {u"solid", u"dot", u"dash", u"lgDash", u"dashDot", u"lgDashDot",
                                     u"lgDashDotDot", u"sysDash", u"sysDot", u"sysDashDot",
                                     u"sysDashDotDot"};
const NameTable<4> kTickMarks = {u"none", u"cross", u"in", u"out"};
const NameTable<6> kScatterStyles = {u"none", u"line", u"lineMarker", u"marker", u"smooth",
                                     u"smoothMarker"};
const NameTable<3> kRadarStyles = {u"standard", u"marker", u"filled"};
const NameTable<3> kDisplayBlanksAs = {u"zero", u"gap", u"span"};
const NameTable<5> kSplitTypes = {u"auto", u"cust", u"percent", u"pos", u"val"};
const NameTable<2> kPenAlignments = {u"ctr", u"in"};
// The empty name at index 9 serves writing only: ToText turns code 9 into an empty string, while
// ParseLabelPosition refuses the empty name and so never answers 9.
const NameTable<10> kLabelPositions = {u"bestFit", u"b", u"ctr", u"inBase", u"inEnd",
                                       u"l", u"outEnd", u"r", u"t", u""};
const NameTable<4> kTickLabelPositions = {u"none", u"nextTo", u"low", u"high"};
const NameTable<5> kLegendPositions = {u"b", u"tr", u"l", u"r", u"t"};
const NameTable<3> kAnchorTypes = {u"absolute", u"oneCell", u"twoCell"};

// Linear search for an exact, case-sensitive match: "lgDash" is found at index 3 of kPresetDashes,
// "LGDASH" is not found. The first match wins, so a repeated name would make its later code
// unreachable by parsing.
template <std::size_t N>
std::optional<std::size_t> FindName(const NameTable<N>& table, QStringView name)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (table[i] == name)
            return i;
    }
    return std::nullopt;
}

// For attributes where an unknown name must not stop the reading. The caller cannot tell a
// fallback from a name that was really present.
template <typename E, std::size_t N>
E ParseOr(const NameTable<N>& table, QStringView name, E fallback)
{
    auto i = FindName(table, name);
    return i ? E(*i) : fallback;
}

// For attributes without an acceptable default. `message` needs one %s for the name and is decoded
// as Latin-1.
template <typename E, std::size_t N>
E ParseOrRaise(const NameTable<N>& table, QStringView name, const char* message)
{
    auto i = FindName(table, name);
    if (!i)
        throw Exception(Format(QString::fromLatin1(message), name.toString()));
    return E(*i);
}

// A stored code comes from parsing or from the program itself; one outside
// its table is a broken invariant.
template <typename E, std::size_t N>
QString NameOf(const NameTable<N>& table, E code)
{
    const auto i = std::size_t(code);
    // The index is checked before the table is read, since std::array's operator[] does no bounds
    // check of its own.
    HX_ASSERT(i < N, kModule, __LINE__);
    return table[i].toString();
}

} // namespace

// Each overload ties an enum type to its table, so a new enum needs the same table here and in its
// parser; pairing it with another table would still compile and give wrong names.
QString ToText(TssAxisPosition v) { return NameOf(kAxisPositions, v); }
QString ToText(TssMarkerSymbol v) { return NameOf(kMarkerSymbols, v); }
QString ToText(TssTileFlip v) { return NameOf(kTileFlips, v); }
QString ToText(TssPathType v) { return NameOf(kPathTypes, v); }
QString ToText(TssCompoundLine v) { return NameOf(kCompoundLines, v); }
QString ToText(TssLineCap v) { return NameOf(kLineCaps, v); }
QString ToText(TssLineEndType v) { return NameOf(kLineEndTypes, v); }
QString ToText(TssLineEndSize v) { return NameOf(kLineEndSizes, v); }
QString ToText(TssPresetDash v) { return NameOf(kPresetDashes, v); }
QString ToText(TssTickMark v) { return NameOf(kTickMarks, v); }
QString ToText(TssScatterStyle v) { return NameOf(kScatterStyles, v); }
QString ToText(TssRadarStyle v) { return NameOf(kRadarStyles, v); }
QString ToText(TssDisplayBlanksAs v) { return NameOf(kDisplayBlanksAs, v); }
QString ToText(TssSplitType v) { return NameOf(kSplitTypes, v); }
QString ToText(TssPenAlignment v) { return NameOf(kPenAlignments, v); }
QString ToText(TssLabelPosition v) { return NameOf(kLabelPositions, v); }
QString ToText(TssTickLabelPosition v) { return NameOf(kTickLabelPositions, v); }
QString ToText(TssLegendPosition v) { return NameOf(kLegendPositions, v); }
QString ToText(TssAnchorType v) { return NameOf(kAnchorTypes, v); }

// Raises on an unknown or empty name; there is no default side for an axis.
TssAxisPosition ParseAxisPosition(QStringView name)
{
    return ParseOrRaise<TssAxisPosition>(kAxisPositions, name, "invalid axis position: %s");
}

TssMarkerSymbol ParseMarkerSymbol(QStringView name)
{
    return ParseOr(kMarkerSymbols, name, TssMarkerSymbol::Auto);
}

TssTileFlip ParseTileFlip(QStringView name)
{
    return ParseOr(kTileFlips, name, TssTileFlip::None);
}

TssPathType ParsePathType(QStringView name)
{
    return ParseOrRaise<TssPathType>(kPathTypes, name, "Invalid path type: %s");
}

// "dbl" gives code 0 and "sng" code 1; an empty or unknown name gives Single, because the table
// has no empty entry.
TssCompoundLine ParseCompoundLine(QStringView name)
{
    return ParseOr(kCompoundLines, name, TssCompoundLine::Single);
}

TssLineCap ParseLineCap(QStringView name)
{
    // The empty name is in the table: "not set".
    return ParseOr(kLineCaps, name, TssLineCap::Round);
}

TssLineEndType ParseLineEndType(QStringView name)
{
    return ParseOr(kLineEndTypes, name, TssLineEndType::None);
}

TssLineEndSize ParseLineEndSize(QStringView name)
{
    return ParseOr(kLineEndSizes, name, TssLineEndSize::Medium);
}

TssPresetDash ParsePresetDash(QStringView name)
{
    return ParseOr(kPresetDashes, name, TssPresetDash::Solid);
}

// The fallback comes from the caller, unlike in the other parsers. It covers only an empty or
// unknown name: "none" is in the table and gives code 0 whatever the default is.
TssTickMark ParseTickMark(QStringView name, TssTickMark defaultValue)
{
    return ParseOr(kTickMarks, name, defaultValue);
}

// The fallback is Marker, not the code of "none", so an unknown style differs from an explicit
// "none".
TssScatterStyle ParseScatterStyle(QStringView name)
{
    return ParseOr(kScatterStyles, name, TssScatterStyle::Marker);
}

TssRadarStyle ParseRadarStyle(QStringView name)
{
    return ParseOr(kRadarStyles, name, TssRadarStyle::Standard);
}

TssDisplayBlanksAs ParseDisplayBlanksAs(QStringView name)
{
    return ParseOr(kDisplayBlanksAs, name, TssDisplayBlanksAs::Zero);
}

TssSplitType ParseSplitType(QStringView name)
{
    return ParseOr(kSplitTypes, name, TssSplitType::Auto);
}

TssPenAlignment ParsePenAlignment(QStringView name)
{
    return ParseOr(kPenAlignments, name, TssPenAlignment::Center);
}

TssLabelPosition ParseLabelPosition(QStringView name)
{
    // The empty entry of the table means "not set" in memory; as a value read
    // from a document it is as invalid as any unknown name.
    if (name.isEmpty())
        throw Exception(Format(QStringLiteral("invalid data label position: %s"), QString()));
    // With the empty name refused above, a match lies in 0 to 8: "ctr" gives 2 and "t" gives 8.
    return ParseOrRaise<TssLabelPosition>(kLabelPositions, name, "invalid data label position: %s");
}

TssTickLabelPosition ParseTickLabelPosition(QStringView name)
{
    return ParseOr(kTickLabelPositions, name, TssTickLabelPosition::NextTo);
}

// A name valid for another attribute is still unknown here: "ctr" is a label position but not a
// legend position, so it gives Right.
TssLegendPosition ParseLegendPosition(QStringView name)
{
    return ParseOr(kLegendPositions, name, TssLegendPosition::Right);
}

TssAnchorType AnchorTypeFromText(QStringView name)
{
    return ParseOr(kAnchorTypes, name, TssAnchorType::TwoCell);
}

// Styles are stored explicitly, so rows may be reordered without changing a number. Styles 0 to 52
// appear once each, and the last row adds "lgGrid" as a second name for 4. A further alias would
// also have to be left out of both reverse maps, here and in TChartPatternVocabulary, which skip
// only "lgGrid" by name.
const std::array<THatchPatternEntry, HatchPatternCount> HatchPatternTable = {{
    {u"horz", 0},        {u"vert", 1},        {u"upDiag", 2},      {u"dnDiag", 3},
    {u"cross", 4},       {u"diagCross", 5},   {u"pct5", 6},        {u"pct10", 7},
    {u"pct20", 8},       {u"pct25", 9},       {u"pct30", 10},      {u"pct40", 11},
    {u"pct50", 12},      {u"pct60", 13},      {u"pct70", 14},      {u"pct75", 15},
    {u"pct80", 16},      {u"pct90", 17},      {u"ltDnDiag", 18},   {u"ltUpDiag", 19},
    {u"dkDnDiag", 20},   {u"dkUpDiag", 21},   {u"wdDnDiag", 22},   {u"wdUpDiag", 23},
    {u"ltVert", 24},     {u"ltHorz", 25},     {u"narVert", 26},    {u"narHorz", 27},
    {u"dkVert", 28},     {u"dkHorz", 29},     {u"dashDnDiag", 30}, {u"dashUpDiag", 31},
    {u"dashHorz", 32},   {u"dashVert", 33},   {u"smConfetti", 34}, {u"lgConfetti", 35},
    {u"zigZag", 36},     {u"wave", 37},       {u"diagBrick", 38},  {u"horzBrick", 39},
    {u"weave", 40},      {u"plaid", 41},      {u"divot", 42},      {u"dotGrid", 43},
    {u"dotDmnd", 44},    {u"shingle", 45},    {u"trellis", 46},    {u"sphere", 47},
    {u"smGrid", 48},     {u"smCheck", 49},    {u"lgCheck", 50},    {u"openDmnd", 51},
    {u"solidDmnd", 52},  {u"lgGrid", 4},
}};

namespace {

// Built on the first call and kept until the program ends; a function-local static is initialized
// once even when threads race. It does not depend on TChartPatternVocabulary::Initialize having
// run.
const QHash<QString, int>& HatchNameMap()
{
    static const QHash<QString, int> map = [] {
        QHash<QString, int> m;
        for (const THatchPatternEntry& e : HatchPatternTable)
            m.insert(e.name.toString(), e.style);
        return m;
    }();
    return map;
}

// Built from the name map, leaving out "lgGrid" so that style 4 names "cross".
const QHash<int, QString>& HatchStyleMap()
{
    static const QHash<int, QString> map = [] {
        QHash<int, QString> m;
        // QHash::insert replaces the value of an existing key, so without this test the later
        // "lgGrid" row would overwrite "cross" for style 4.
        for (const THatchPatternEntry& e : HatchPatternTable) {
            if (e.name != u"lgGrid")
                m.insert(e.style, e.name.toString());
        }
        return m;
    }();
    return map;
}

} // namespace

// Accepts both names of a shared style: "cross" and "lgGrid" each give 4. An unknown or empty name
// raises, with no default pattern.
int ParseHatchStyle(QStringView name)
{
    const auto& map = HatchNameMap();
    auto it = map.constFind(name.toString());
    // The name may be of any length, so the message quotes at most its first 40 characters.
    if (it == map.constEnd())
        throw Exception(EngineTextFmt(kInvalidHatch, name.left(40).toString()));
    return *it;
}

// The inverse of ParseHatchStyle except for the alias: "lgGrid" parses to 4 and comes back as
// "cross". A number outside 0 to 52 raises.
QString HatchStyleToName(int style)
{
    const auto& map = HatchStyleMap();
    auto it = map.constFind(style);
    if (it == map.constEnd())
        throw Exception(Format(QStringLiteral("Hatch Style %d not found"), style));
    return *it;
}

// Adds one attribute for a known prefix: "c" gives xmlns:c with the chart namespace. For any other
// prefix nothing is written and nothing is raised, so a caller using a new prefix must first add
// it to this table.
void WriteXmlnsAttribute(IChartXmlWriter& writer, const QString& prefix)
{
    static const std::array<std::pair<QStringView, QStringView>, 5> kNamespaces = {{
        {u"c", u"http://schemas.openxmlformats.org/drawingml/2006/chart"},
        {u"a", u"http://schemas.openxmlformats.org/drawingml/2006/main"},
        {u"r", u"http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
        {u"mc", u"http://schemas.openxmlformats.org/markup-compatibility/2006"},
        {u"xdr", u"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"},
    }};
    for (const auto& [p, uri] : kNamespaces) {
        if (p == prefix) {
            writer.AddAttribute(QStringLiteral("xmlns:") + prefix, uri.toString());
            return;
        }
    }
}
