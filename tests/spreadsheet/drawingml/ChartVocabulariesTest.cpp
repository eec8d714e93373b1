/*
 * Checks the conversions between DrawingML attribute texts and the enum or integer codes held in
 * memory. Three kinds of parser are told apart: those that fall back to a default, those that
 * raise with the offending name, and the hatch lookup over a table in which two names share a
 * style. The round-trip helper ties each name to its numeric code, so a moved enum value or name
 * table entry fails here. The last test covers the namespace attribute written for a prefix.
 */
#include "spreadsheet/drawingml/ChartVocabularies.h"

#include "TestXmlWriter.h"
#include "common/base/HxException.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Each name in code order must parse to its position and print back unchanged.
template <typename E>
void ExpectRoundTrip(const std::vector<QString>& names, const std::function<E(QStringView)>& parse)
{
    // The position in the list is the expected code, so the lists below must follow the order of
    // the enums; for axis positions l is 0 and b is 3.
    for (std::size_t code = 0; code < names.size(); ++code) {
        SCOPED_TRACE(names[code].toStdString());
        const E e = parse(names[code]);
        EXPECT_EQ(std::size_t(e), code);
        EXPECT_EQ(ToText(E(code)), names[code]);
    }
}

// Runs f and hands back the message of the Exception it raises. Other exception types pass through
// to gtest, and a call that returns normally gives a text that matches none of the expected
// messages.
QString MessageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}

} // namespace

TEST(ChartVocabularies, EveryNameRoundTrips)
{
    // The enum is named in angle brackets because it cannot be deduced from a plain function
    // passed for a std::function parameter.
    ExpectRoundTrip<TssAxisPosition>({"l", "t", "r", "b"}, ParseAxisPosition);
    ExpectRoundTrip<TssMarkerSymbol>({"auto", "circle", "dash", "diamond", "dot", "none", "picture",
                                      "plus", "square", "star", "triangle", "x"},
                                     ParseMarkerSymbol);
    ExpectRoundTrip<TssTileFlip>({"none", "x", "y", "xy"}, ParseTileFlip);
    ExpectRoundTrip<TssPathType>({"circle", "rect", "shape"}, ParsePathType);
    ExpectRoundTrip<TssCompoundLine>({"dbl", "sng", "thickThin", "thinThick", "tri"}, ParseCompoundLine);
    // Here the empty text belongs to the vocabulary with code 0, so it round-trips, unlike the
    // empty label position below.
    ExpectRoundTrip<TssLineCap>({"", "sq", "rnd", "flat"}, ParseLineCap);
    ExpectRoundTrip<TssLineEndType>({"none", "arrow", "diamond", "oval", "stealth", "triangle"},
                                    ParseLineEndType);
    ExpectRoundTrip<TssLineEndSize>({"lg", "med", "sm"}, ParseLineEndSize);
    ExpectRoundTrip<TssPresetDash>({"solid", "dot", "dash", "lgDash", "dashDot", "lgDashDot",
                                    "lgDashDotDot", "sysDash", "sysDot", "sysDashDot", "sysDashDotDot"},
                                   ParsePresetDash);
    // The tick mark parser takes its fallback as a second argument, so a lambda fixes it. With
    // Out, code 3, as the fallback, none, cross and in can reach codes 0 to 2 only by being
    // recognised.
    ExpectRoundTrip<TssTickMark>({"none", "cross", "in", "out"},
                                 [](QStringView n) { return ParseTickMark(n, TssTickMark::Out); });
    ExpectRoundTrip<TssScatterStyle>({"none", "line", "lineMarker", "marker", "smooth", "smoothMarker"},
                                     ParseScatterStyle);
    ExpectRoundTrip<TssRadarStyle>({"standard", "marker", "filled"}, ParseRadarStyle);
    ExpectRoundTrip<TssDisplayBlanksAs>({"zero", "gap", "span"}, ParseDisplayBlanksAs);
    ExpectRoundTrip<TssSplitType>({"auto", "cust", "percent", "pos", "val"}, ParseSplitType);
    ExpectRoundTrip<TssPenAlignment>({"ctr", "in"}, ParsePenAlignment);
    ExpectRoundTrip<TssLabelPosition>({"bestFit", "b", "ctr", "inBase", "inEnd", "l", "outEnd", "r", "t"},
                                      ParseLabelPosition);
    ExpectRoundTrip<TssTickLabelPosition>({"none", "nextTo", "low", "high"}, ParseTickLabelPosition);
    ExpectRoundTrip<TssLegendPosition>({"b", "tr", "l", "r", "t"}, ParseLegendPosition);
    ExpectRoundTrip<TssAnchorType>({"absolute", "oneCell", "twoCell"}, AnchorTypeFromText);
    // The not set value is left out of the list above because its empty text can be printed but
    // not parsed.
    EXPECT_EQ(ToText(TssLabelPosition::NotSet), QString());
}

TEST(ChartVocabularies, UnknownNamesGiveTheirDefaults)
{
    // Upper case is as unknown as any other text: names compare case-sensitively.
    const QString unknown = QStringLiteral("Auto");
    EXPECT_EQ(ParseMarkerSymbol(unknown), TssMarkerSymbol::Auto);
    EXPECT_EQ(ParseTileFlip(unknown), TssTileFlip::None);
    EXPECT_EQ(ParseCompoundLine(unknown), TssCompoundLine::Single);
    EXPECT_EQ(ParseCompoundLine(QString()), TssCompoundLine::Single);
    // A line cap tells unknown text from absent text: the first gives Round, the second NotSet,
    // while a compound line gives Single for both.
    EXPECT_EQ(ParseLineCap(unknown), TssLineCap::Round);
    EXPECT_EQ(ParseLineCap(QString()), TssLineCap::NotSet);
    EXPECT_EQ(ParseLineEndType(unknown), TssLineEndType::None);
    EXPECT_EQ(ParseLineEndSize(unknown), TssLineEndSize::Medium);
    // The name dash is known, so getting Solid here shows that the capital alone makes it unknown.
    EXPECT_EQ(ParsePresetDash(QStringLiteral("Dash")), TssPresetDash::Solid);
    // Two different fallbacks show that the result comes from the argument and not from a fixed
    // default.
    EXPECT_EQ(ParseTickMark(unknown, TssTickMark::Cross), TssTickMark::Cross);
    EXPECT_EQ(ParseTickMark(unknown, TssTickMark::In), TssTickMark::In);
    EXPECT_EQ(ParseScatterStyle(unknown), TssScatterStyle::Marker);
    EXPECT_EQ(ParseRadarStyle(unknown), TssRadarStyle::Standard);
    EXPECT_EQ(ParseDisplayBlanksAs(unknown), TssDisplayBlanksAs::Zero);
    EXPECT_EQ(ParseSplitType(unknown), TssSplitType::Auto);
    EXPECT_EQ(ParsePenAlignment(unknown), TssPenAlignment::Center);
    EXPECT_EQ(ParseTickLabelPosition(unknown), TssTickLabelPosition::NextTo);
    EXPECT_EQ(ParseLegendPosition(unknown), TssLegendPosition::Right);
    EXPECT_EQ(AnchorTypeFromText(unknown), TssAnchorType::TwoCell);
}

TEST(ChartVocabularies, StrictParsersRaiseWithTheName)
{
    EXPECT_EQ(MessageOf([] { ParseAxisPosition(u"R"); }), QStringLiteral("invalid axis position: R"));
    EXPECT_EQ(MessageOf([] { ParsePathType(u"Circle"); }), QStringLiteral("Invalid path type: Circle"));
    EXPECT_EQ(MessageOf([] { ParseLabelPosition(u"top"); }),
              QStringLiteral("invalid data label position: top"));
    // The empty entry means "not set" in memory, never a parsed value.
    EXPECT_EQ(MessageOf([] { ParseLabelPosition(u""); }), QStringLiteral("invalid data label position: "));
    EXPECT_EQ(MessageOf([] { ParseHatchStyle(u"grid"); }), QStringLiteral("Invalid hatch style: grid"));
    EXPECT_EQ(MessageOf([] { HatchStyleToName(53); }), QStringLiteral("Hatch Style 53 not found"));
}

TEST(ChartVocabularies, CodeOutsideItsTableIsAnAssertion)
{
    // The four positions have codes 0 to 3, so 4 is the first outside the table.
    EXPECT_THROW(ToText(TssAxisPosition(4)), EAssertionFailed);
    EXPECT_THROW(ToText(TssLegendPosition(200)), EAssertionFailed);
}

TEST(ChartVocabularies, HatchStylesBothWays)
{
    // There are 54 names for the 53 styles 0 to 52, since lgGrid and cross both stand for style 4.
    ASSERT_EQ(HatchPatternTable.size(), 54u);
    for (const THatchPatternEntry& e : HatchPatternTable) {
        SCOPED_TRACE(e.name.toString().toStdString());
        EXPECT_EQ(ParseHatchStyle(e.name), e.style);
        // Going back from style 4 gives cross, so lgGrid can only be checked in the parsing
        // direction.
        if (e.name != u"lgGrid") {
            EXPECT_EQ(HatchStyleToName(e.style), e.name.toString());
        }
    }
    // Spot checks against the backend's published numbering.
    EXPECT_EQ(ParseHatchStyle(u"upDiag"), 2);
    EXPECT_EQ(ParseHatchStyle(u"dnDiag"), 3);
    EXPECT_EQ(ParseHatchStyle(u"ltDnDiag"), 18);
    EXPECT_EQ(ParseHatchStyle(u"dashUpDiag"), 31);
    EXPECT_EQ(ParseHatchStyle(u"solidDmnd"), 52);
    EXPECT_EQ(ParseHatchStyle(u"lgGrid"), 4);
    EXPECT_EQ(HatchStyleToName(4), QStringLiteral("cross"));
    for (int style = 0; style <= 52; ++style)
        EXPECT_NO_THROW(HatchStyleToName(style)) << style;
}

TEST(ChartVocabularies, NamespaceDeclarations)
{
    struct Case {
        const char* prefix;
        const char* expected;
    };
    const Case cases[] = {
        {"c", " xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\""},
        {"a", " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""},
        {"r", " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""},
        {"mc", " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""},
        {"xdr", " xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\""},
        {"x", ""},
        {"C", ""},
    };
    // An unknown prefix, or a known one in capitals, adds no attribute and leaves just the empty
    // element.
    for (const Case& c : cases) {
        TTestXmlWriter w;
        w.StartElement(QStringLiteral("e"));
        WriteXmlnsAttribute(w, QString::fromLatin1(c.prefix));
        w.EndElement();
        EXPECT_EQ(w.Text(), QStringLiteral("<e") + QString::fromLatin1(c.expected) + QStringLiteral("/>"))
            << c.prefix;
    }
}
