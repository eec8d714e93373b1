/*
 * Checks the small records a chart is built from, by feeding them XML or plain values and
 * comparing text, rectangles, numbers or error messages. XML cases go through Parse into a record,
 * and saving cases then write it to a TChartXmlTestWriter, whose text shows both content and
 * element order. Expected failures are compared as English messages through RecordErrorOf, or by
 * exception type. The name test also needs a workbook with a formula engine, since a defined name
 * may have to be computed before it yields a range.
 */
#include "spreadsheet/charts/ssChartRecords.h"

#include "ChartXmlTestWriter.h"
#include "spreadsheet/drawingml/ChartNumeric.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"
#include "common/lang/LanguageManager.h"
#include "common/xml/SAXAttribute.h"
#include "common/xml/SAXElement.h"
#include "support/spreadsheet/TestWorkbook.h"
#include "spreadsheet/model/names/ssDefinedName.h"
#include "spreadsheet/model/workbook/ssWorkbookHost.h"

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TssColorXmlElement> Parse(const QString& xml)
{
    return TssColorXmlElement::Parse(xml.toUtf8());
}

// The message a record raises, in English whatever language a case run
// before left: without a language manager, messages are English.
QString RecordErrorOf(const std::function<void()>& call)
{
    // The member initialiser saves the current manager before the constructor body clears it, so
    // the order of the two is essential. Restoring in the destructor puts the manager back on
    // every way out, including exceptions the handler below does not catch.
    struct TEnglishMessages {
        std::shared_ptr<TLanguageManager> before = Languages();
        TEnglishMessages() { SetLanguages(nullptr); }
        ~TEnglishMessages() { SetLanguages(before); }
    } english;
    try {
        call();
    } catch (const Exception& e) {
        return e.Message();
    }
    // An empty result means that no Exception was raised, so a case expecting a message fails when
    // the call succeeds.
    return QString();
}

class TRenames : public IssCellExportContext {
public:
    QString ExportSheetName(const QString& sheetName) const override
    {
        // The comparison is exact, so "data" would pass through unchanged. The new name contains a
        // space, which forces quotes round it in the exported formula.
        return sheetName == QLatin1String("Data") ? QStringLiteral("Data 2") : sheetName;
    }
};

TEST(ChartDependency, ReadsWritesAndNamesReferences)
{
    // The saved formula and the displayed text are separate columns because they differ for a
    // workbook-level name: "[0]!Sales" keeps its prefix in the file but shows as "Sales". Relative
    // input such as A1 comes out absolute in both.
    const struct {
        const char* formula;
        const char* written;
        const char* text;
        bool name;
    } cases[] = {
        {"Data!A1", "Data!$A$1", "Data!$A$1", false},
        {"Data!$B$2:$C$9", "Data!$B$2:$C$9", "Data!$B$2:$C$9", false},
        {"'My data'!A:B", "'My data'!$A:$B", "'My data'!$A:$B", false},
        {"Data!3:4", "Data!$3:$4", "Data!$3:$4", false},
        {"[0]!Sales", "[0]!Sales", "Sales", true},
        {"Data!Sales", "Data!Sales", "Data!Sales", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        TssChartDependency dep;
        dep.ReadFormula(*Parse(QStringLiteral("<numRef><f>%1</f></numRef>").arg(QString::fromUtf8(c.formula))));
        EXPECT_EQ(dep.IsNameForm(), c.name);
        EXPECT_TRUE(dep.IsSet());
        EXPECT_EQ(dep.ToString(), QString::fromUtf8(c.text));
        TChartXmlTestWriter writer;
        // The input was a numRef, yet a strRef without a cache is expected: the element written
        // follows the arguments of this call, not the element that was read.
        dep.SaveToXml(writer, false, nullptr, nullptr);
        EXPECT_EQ(writer.Text(), QStringLiteral("<strRef><f>%1</f></strRef>").arg(QString::fromUtf8(c.written)));
    }
    // A bare name is refused because it lacks the "sheet!" or "[0]!" part. The second name has a
    // sheet but starts with a digit and contains a space.
    for (const auto& [xml, message] : {std::pair{"<strRef><f>Sales</f></strRef>", "invalid dependency: Sales"},
                                       std::pair{"<strRef><f>Data!1bad name</f></strRef>", "invalid dependency: Data!1bad name"},
                                       std::pair{"<strRef/>", "missing formula node"}}) {
        TssChartDependency dep;
        const QString text = QString::fromUtf8(xml);
        EXPECT_EQ(RecordErrorOf([&dep, &text] { dep.ReadFormula(*Parse(text)); }), QString::fromUtf8(message));
    }
    TssChartDependency none;
    EXPECT_EQ(RecordErrorOf([&] { none.ReadDataSource(*Parse(QStringLiteral("<cat><numLit/></cat>"))); }),
              QStringLiteral("missing dependency"));
    // The multi-level reference comes first but is passed over, so the result is B1 from the
    // strRef, not A1. The same object is used again after its failed read above.
    none.ReadDataSource(*Parse(QStringLiteral("<cat><multiLvlStrRef><f>Data!A1</f></multiLvlStrRef><strRef><f>Data!B1</f></strRef></cat>")));
    EXPECT_EQ(none.ToString(), QStringLiteral("Data!$B$1"));
}

TEST(ChartDependency, RenamesAndExportNames)
{
    TssChartDependency range;
    range.ReadFormula(*Parse(QStringLiteral("<numRef><f>data!A1:A3</f></numRef>")));
    // The formula says "data" and the rename asks for "DATA", so sheet names must match without
    // regard to case. The stored name becomes "Data", which the exact comparison in TRenames needs
    // for the export below.
    range.RenameSheet(QStringLiteral("DATA"), QStringLiteral("Data"));
    EXPECT_EQ(range.ToString(), QStringLiteral("Data!$A$1:$A$3"));
    TRenames renames;
    TChartXmlTestWriter writer;
    const QString val = QStringLiteral("val");
    range.SaveToXml(writer, true, &val, &renames);
    EXPECT_EQ(writer.Text(), QStringLiteral("<numRef><f>'Data 2'!$A$1:$A$3</f><numCache/></numRef>"));
    TssChartDependency workbookName;
    workbookName.SetName(QStringLiteral("Sales"), QString());
    // A workbook-level name has an empty sheet part. Renaming from an empty name must not match
    // it, or the name would turn into "X!Sales".
    workbookName.RenameSheet(QString(), QStringLiteral("X"));
    EXPECT_EQ(workbookName.ToString(), QStringLiteral("Sales"));
    TssChartDependency sheetName;
    sheetName.SetName(QStringLiteral("Sales"), QStringLiteral("data"));
    sheetName.RenameSheet(QStringLiteral("Data"), QStringLiteral("Main"));
    EXPECT_EQ(sheetName.ToString(), QStringLiteral("Main!Sales"));
    // A dependency in name form reports true even with a null sheet, so this path must not use the
    // sheet pointer.
    EXPECT_TRUE(sheetName.ShiftRows(nullptr, TssRect{}, 3));
}

class TRecordsHost : public IssWorkbookHost {};

TEST(ChartDependency, ToSheetDependencyEvaluatesNames)
{
    UseFormulaEngine();
    TRecordsHost host;
    // The workbook holds on to nothing older than itself: the host is declared first because its
    // address is passed here, and so it is also destroyed last.
    TssWorkbook workbook{flEN, &host};
    TssSheet* data = workbook.AddSheet(QStringLiteral("Data"));
    auto define = [&workbook](const QString& name, const QString& text) {
        TSAXElement element(QStringLiteral("definedName"));
        element.AddAttribute(new TSAXAttribute(QStringLiteral("name"), name));
        element.SetText(text);
        workbook.DefinedNames().Add(TssDefinedName::LoadFromXml(&workbook, element, nullptr));
    };
    define(QStringLiteral("Plain"), QStringLiteral("Data!$B$2:$B$5"));
    // From A1 one row down and one column right is B2; three rows high and one column wide gives
    // B2:B4.
    define(QStringLiteral("Computed"), QStringLiteral("OFFSET(Data!$A$1,1,1,3,1)"));
    define(QStringLiteral("Constant"), QStringLiteral("42"));
    // "Constant" evaluates to a number and "Missing" is not defined. Neither gives a range, and
    // both must end as an empty reference rather than an error.
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {{"Plain", "Data!$B$2:$B$5"}, {"Computed", "Data!$B$2:$B$4"}, {"Constant", ""}, {"Missing", ""}};
    for (const auto& c : cases) {
        TssChartDependency dep;
        dep.SetName(QString::fromUtf8(c.name), QString());
        TSheetDependency ref;
        dep.ToSheetDependency(data, ref);
        // A second dependency turns the resolved reference back into text, so the result can be
        // compared with the table.
        TssChartDependency shown;
        shown.SetReference(ref);
        EXPECT_EQ(shown.ToString(), QString::fromUtf8(c.expected)) << c.name;
    }
    TssChartDependency name;
    name.SetName(QStringLiteral("Plain"), QString());
    TSheetDependency ref;
    EXPECT_THROW(name.ToSheetDependency(nullptr, ref), EAssertionFailed);
}

TEST(ChartAxisScaling, ReadsAndWritesWithPercentAxes)
{
    TssAxisScaling scaling;
    scaling.LoadFromXml(*Parse(QStringLiteral(R"(<scaling><orientation val="maxMin"/><min val="20"/><max val="1.5e2"/></scaling>)")));
    TChartXmlTestWriter writer;
    // With true the bounds are written as fractions of 100: 150 becomes 1.5 and 20 becomes 0.2.
    // The maximum is written before the minimum although it was read after it.
    scaling.SaveToXml(writer, true);
    EXPECT_EQ(writer.Text(), QStringLiteral(R"(<scaling><orientation val="maxMin"/><max val="1.5"/><min val="0.2"/></scaling>)"));
    EXPECT_EQ(RecordErrorOf([&] { scaling.LoadFromXml(*Parse(QStringLiteral(R"(<scaling><logBase val="10"/></scaling>)"))); }),
              QStringLiteral("log scale not supported"));
    // The log base is stored before the error is raised, so the record still shows it after the
    // failed load.
    EXPECT_TRUE(scaling.LogBaseSet);
    EXPECT_EQ(scaling.LogBase, 10);
}

// Bounds no scale can reach count as not given, so the automatic scale takes over;
// texts that are no finite number at all stop the reading with a clear message.
TEST(ChartAxisScaling, UnreachableBoundsCountAsNotGiven)
{
    // 1e400 is well-formed text but overflows a double, so it is refused like NaN and INF.
    for (const char* bad : {"NaN", "INF", "1e400"}) {
        TssAxisScaling scaling;
        EXPECT_TRUE(RecordErrorOf([&] {
            scaling.LoadFromXml(*Parse(QStringLiteral(R"(<scaling><min val="%1"/></scaling>)").arg(QLatin1String(bad))));
        }) == QStringLiteral("invalid value \"%1\" of attribute val").arg(QLatin1String(bad))) << bad;
    }
    // The magnitude decides, whatever the sign, and 1e300 itself is already out. The pair at the
    // end of the test stays inside: -9e299 is just below the limit, and a tiny 1e-300 is an
    // ordinary bound.
    for (const char* bad : {"1e300", "-1e300", "1.5e305", "-1e308"}) {
        TssAxisScaling scaling;
        scaling.LoadFromXml(*Parse(QStringLiteral(R"(<scaling><min val="%1"/><max val="%1"/></scaling>)").arg(QLatin1String(bad))));
        EXPECT_FALSE(scaling.MinimumSet) << bad;
        EXPECT_FALSE(scaling.MaximumSet) << bad;
        EXPECT_EQ(scaling.Minimum, 0) << bad;
        EXPECT_EQ(scaling.Maximum, 0) << bad;
    }
    TssAxisScaling scaling;
    scaling.LoadFromXml(*Parse(QStringLiteral(R"(<scaling><min val="-9e299"/><max val="1e-300"/></scaling>)")));
    EXPECT_TRUE(scaling.MinimumSet);
    EXPECT_TRUE(scaling.MaximumSet);
}

TEST(ChartManualLayout, ReadsWritesAndPlaces)
{
    TssManualLayout layout;
    layout.LoadFromXml(*Parse(QStringLiteral(
        R"(<manualLayout><layoutTarget val="inner"/><xMode val="factor"/><wMode val="edge"/><x val="0.1"/><y val="0.25"/><w val="0.5"/><h val="0.5"/></manualLayout>)")));
    // An explicit "factor" reads as not set, which is why xMode is gone from the saved text while
    // wMode "edge" stays.
    EXPECT_FALSE(layout.Get(TssManualLayout::X).ModeSet);
    TChartXmlTestWriter writer;
    layout.SaveToXml(writer);
    EXPECT_EQ(writer.Text(), QStringLiteral(
        R"(<layout><manualLayout><layoutTarget val="inner"/><wMode val="edge"/><x val="0.1"/><y val="0.25"/><w val="0.5"/><h val="0.5"/></manualLayout></layout>)"));
    const TRect outer{10, 20, 210, 120};
    // The outer rectangle is 200 wide and 100 high, so the fractions give x 20, y 25, width 100
    // and height 50. The outer offset is not added here, and the last two fields hold sizes rather
    // than edges.
    EXPECT_EQ(layout.ScaleTo(outer), (TRect{20, 25, 100, 50}));
    // The edge width is measured from the outer rectangle's left (10), not from 0.
    EXPECT_EQ(layout.PlotRect(outer), (TRect{30, 45, 110, 95}));
    // Here the width counts from the placed left edge, 30 + 100 = 130, and the height from the
    // placed top, 85 + 50 = 135, even though wMode is "edge".
    EXPECT_EQ(layout.PlaceElement(outer, TRect{50, 60, 40, 80}), (TRect{30, 85, 130, 135}));
    // An infinite width cannot become an integer coordinate, so it must raise an error instead of
    // reaching a cast.
    layout.SetValue(TssManualLayout::W, std::numeric_limits<double>::infinity());
    EXPECT_THROW(layout.PlotRect(outer), EChartNumberError);
}

TEST(ChartNumeric, CheckedRoundingAndDivision)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, while truncation goes
    // towards zero. The last row is the largest value that fits 32 bits.
    const struct {
        double x;
        std::int32_t round, trunc;
    } ok[] = {{2.5, 2, 2}, {3.5, 4, 3}, {-2.5, -2, -2}, {-3.7, -4, -3}, {2147483647.0, 2147483647, 2147483647}};
    for (const auto& c : ok) {
        EXPECT_EQ(ChartRound(c.x), c.round) << c.x;
        EXPECT_EQ(ChartTrunc(c.x), c.trunc) << c.x;
    }
    // 2147483648 and -2147483649 are the first whole numbers outside the 32-bit range on either
    // side.
    for (double bad : {nan, inf, -inf, 2147483648.0, -2147483649.0, 1e300}) {
        EXPECT_THROW(ChartRound(bad), EChartNumberError) << bad;
        EXPECT_THROW(ChartTrunc(bad), EChartNumberError) << bad;
        EXPECT_THROW(ChartFloatToInt(bad), EChartNumberError) << bad;
    }
    EXPECT_EQ(ChartDiv(7, -2), -3);
    EXPECT_EQ(ChartMod(-7, 2), -1);
    EXPECT_THROW(ChartDiv(1, 0), EChartNumberError);
    EXPECT_THROW(ChartMod(1, 0), EChartNumberError);
    // This quotient does not fit 64 bits, and plain C++ division would be undefined. The next case
    // divides without trouble, but 2^40 is too large for the 32-bit result.
    EXPECT_THROW(ChartDiv(std::numeric_limits<std::int64_t>::min(), -1), EChartNumberError);
    EXPECT_THROW(ChartDiv(std::int64_t(1) << 40, 1), EChartNumberError);
    // The remainder is mathematically 0, but the plain % operator is undefined for this pair, so
    // it needs its own handling.
    EXPECT_EQ(ChartMod(std::numeric_limits<std::int64_t>::min(), -1), 0);
    EXPECT_THROW(ChartFinite(nan), EChartNumberError);
}

TEST(ChartVerticalLine, CompleteWhenNoValueIsUnset)
{
    TssVecticalLineF line;
    EXPECT_FALSE(line.IsComplete());
    line = {1, 2, 3};
    EXPECT_TRUE(line.IsComplete());
    // -1e300 in one field marks it as unset, and a single such field makes the line incomplete.
    line.Y2 = -1e300;
    EXPECT_FALSE(line.IsComplete());
}

} // namespace
