// Series and their data: how references become values, names, formulas,
// automatic colours and markers, and how bad files are met.

#include "support/spreadsheet/ChartTestGroups.h"
#include "ChartXmlTestWriter.h"

#include "common/base/HxException.h"
#include "common/lang/LanguageManager.h"
#include "support/spreadsheet/TestWorkbook.h"
#include "spreadsheet/model/workbook/ssWorkbookHost.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

// GoogleTest finds this overload through the argument's namespace, so it must stand beside QString
// in the global namespace and not in the unnamed one below. Failures then show readable text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

class TSeriesHost : public IssWorkbookHost {};

// Shared ground for the series tests: a workbook with one sheet, "Data", and a chart on it. A test
// fills cells, builds a group from XML through Group, and calls PrepareSeries before it looks at
// values, since loading by itself gives references. Cell coordinates are passed column first, then
// row.
class ChartSeriesTest : public ::testing::Test {
protected:
    ChartSeriesTest()
    {
        UseFormulaEngine();
        data = workbook.AddSheet(QStringLiteral("Data"));
        chart = std::make_unique<TssChart>(data);
    }
    // The plot area is declared after the chart and is therefore destroyed first. Detaching it
    // here keeps the chart from holding a pointer to a destroyed object during its own
    // destruction.
    ~ChartSeriesTest() override { chart->SetPlotArea(nullptr); }

    // Columns A.. hold `rows` rows each: column c, row r holds c * 100 + r.
    void Fill(int cols, int rows)
    {
        for (int c = 1; c <= cols; ++c)
            for (int r = 1; r <= rows; ++r)
                SetNumber(data, c, r, c * 100 + r);
    }
    // Replaces the plot area of an earlier call. References to groups or series obtained before
    // that no longer hold, so a test must finish with one group before it reads the next.
    TssChartPlotArea& Read(const QString& inner)
    {
        plotArea = ReadPlotArea(*chart, QStringLiteral("<plotArea>") + inner + QStringLiteral("</plotArea>"));
        return *plotArea;
    }
    // One group of `kind` holding the given series texts.
    TssChartGraphic& Group(const QString& kind, const QString& series)
    {
        Read(u'<' + kind + u'>' + series + QStringLiteral("</") + kind + u'>');
        return *plotArea->Groups().front();
    }
    // Joins the values with spaces so a whole series can be compared at once. An empty cell shows
    // as "_", which keeps it apart from a series with no values at all, whose result is an empty
    // string.
    static QString Values(TssSeriesDatas& data)
    {
        QStringList list;
        for (int i = 0; i < data.Count(); ++i)
        {
            const TssValue* v = data.GetValue(i);
            list.append(v->IsEmpty() ? QStringLiteral("_") : v->IsNumber() ? QString::number(v->AsNumber()) : v->GetText());
        }
        return list.join(u' ');
    }
    // Returns the message in whatever language is current, without switching to English, and an
    // empty string when nothing is raised.
    static QString ErrorOf(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    }

    // The order of these members matters. The workbook is given the host's address and the chart
    // is built on a sheet of the workbook, so each must be constructed before the one that uses
    // it, and destruction then runs in reverse.
    TTestChartFactory factory;
    TSeriesHost host;
    TssWorkbook workbook{flEN, &host};
    TssSheet* data = nullptr;
    std::unique_ptr<TssChart> chart;
    std::unique_ptr<TssChartPlotArea> plotArea;
};

TEST_F(ChartSeriesTest, PrepareReducesRangesAndReadsColumnByColumn)
{
    Fill(3, 3);
    const struct {
        const char* ref;
        const char* values;
    } cases[] = {
        {"Data!$A$1:$C$2", "102 202 302"},          // three columns, two rows: the last row
        {"Data!$A$1:$B$3", "101 102 103"},          // two columns, three rows: the first column
        {"Data!$A$1:$B$2", "101 102 201 202"},      // square: all, column by column
        {"Data!$B$2", "202"},
        {"Data!$A:$A", "101 102 103"},              // whole column: the used rows only
        {"Data!$2:$2", "102 202 302"},              // whole row: the used columns only
        {"Missing!$A$1:$A$3", ""},                  // a sheet that does not exist: empty data
    };
    // The shape of the range decides what survives. A1:C2 is wider than high, so it is read along
    // a row, the last one: 102 202 302. A1:B3 is higher than wide and gives its first column. With
    // equal sides nothing is dropped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ref);
        TssChartGraphic& group = Group(QStringLiteral("barChart"),
                                       QStringLiteral("<ser><idx val=\"0\"/><order val=\"0\"/><val><numRef><f>%1</f></numRef></val></ser>")
                                           .arg(QString::fromUtf8(c.ref)));
        group.PrepareSeries();
        TssChartSeries& series = *group.Series().front();
        // Index 1 holds the series' values; index 0 holds its categories.
        EXPECT_EQ(Values(series.GetSeriesValues(1)), QString::fromUtf8(c.values));
        // An empty expected string stands for a series without data. Such a series stays in
        // Series() but is marked hidden and left out of VisibleSeries().
        EXPECT_EQ(series.Hidden(), *c.values == 0);
        EXPECT_EQ(group.VisibleSeries().size(), *c.values == 0 ? 0u : 1u);
    }
}

TEST_F(ChartSeriesTest, HiddenRowsAndColumnsAreSkippedWithPlotVisibleOnly)
{
    Fill(2, 4);
    // Hiding row 2 and column A leaves B1 of the range A1:B2, hence the single value 201. In B1:B4
    // just 202 drops out. With the flag off, the hidden cells are read like the others.
    data->RowHeader().SetVisible(2, false);
    data->ColHeader().SetVisible(1, false);
    for (bool visibleOnly : {true, false}) {
        // The flag is set before the group is read and prepared again, so each round collects its
        // values under the new setting.
        chart->SetPlotVisibleOnly(visibleOnly);
        TssChartGraphic& group = Group(QStringLiteral("lineChart"),
                                       QStringLiteral("<ser><idx val=\"0\"/><order val=\"0\"/><val><numRef><f>Data!$A$1:$B$2</f></numRef></val></ser>"
                                                      "<ser><idx val=\"1\"/><order val=\"1\"/><val><numRef><f>Data!$B$1:$B$4</f></numRef></val></ser>"));
        group.PrepareSeries();
        EXPECT_EQ(Values(group.Series()[0]->GetSeriesValues(1)), visibleOnly ? QStringLiteral("201") : QStringLiteral("101 102 201 202"));
        EXPECT_EQ(Values(group.Series()[1]->GetSeriesValues(1)), visibleOnly ? QStringLiteral("201 203 204") : QStringLiteral("201 202 203 204"));
    }
}

TEST_F(ChartSeriesTest, GeneratedCategoriesAndMissingBubbleSizes)
{
    Fill(3, 3);
    TssChartGraphic& line = Group(QStringLiteral("lineChart"),
                                  QStringLiteral("<ser><idx val=\"0\"/><order val=\"0\"/><val><numRef><f>Data!$A$1:$A$3</f></numRef></val></ser>"));
    line.PrepareSeries();
    TssChartSeries& series = *line.Series().front();
    // Without a category reference the series makes up its own categories, one for each value,
    // counted from 0.
    EXPECT_TRUE(series.GetSeriesValues(0).Generated);
    EXPECT_EQ(Values(series.GetSeriesValues(0)), QStringLiteral("0 1 2"));
    QString text;
    std::uint32_t color = 0;
    // Position 1 holds the generated value 1, and the formatted text adds one to it.
    series.FormatDataValue(series.GetSeriesValues(0), 1, nullptr, text, color, false, false, 0);
    EXPECT_EQ(text, QStringLiteral("2"));   // labels and hints count from 1
    TChartXmlTestWriter writer(TssChartForm::Package);
    series.SaveToXml(writer);
    // Generated categories have no reference behind them, so writing them would add data to the
    // file that was not there when it was read.
    EXPECT_FALSE(writer.Text().contains(QStringLiteral("<cat")));

    TssChartGraphic& bubble = Group(QStringLiteral("bubbleChart"),
                                    QStringLiteral("<ser><idx val=\"0\"/><order val=\"0\"/><xVal><numRef><f>Data!$A$1:$A$3</f></numRef></xVal>"
                                                   "<yVal><numRef><f>Data!$B$1:$B$3</f></numRef></yVal></ser>"));
    bubble.PrepareSeries();
    // A bubble series without sizes cannot be drawn and is hidden, but it still has to save and
    // describe the two references it does have.
    EXPECT_TRUE(bubble.Series().front()->Hidden());
    TChartXmlTestWriter bubbleWriter(TssChartForm::Package);
    bubble.Series().front()->SaveToXml(bubbleWriter);
    // No empty element where the schema wants a reference: the sizes are left out.
    EXPECT_FALSE(bubbleWriter.Text().contains(QStringLiteral("bubbleSize"))) << bubbleWriter.Text().toStdString();
    EXPECT_TRUE(bubbleWriter.Text().contains(QStringLiteral("</yVal></ser>"))) << bubbleWriter.Text().toStdString();
    // The missing name appears as an empty string and the missing sizes as an empty last argument,
    // so the positions of the others do not move. The 1 is order 0 counted from 1.
    EXPECT_EQ(bubble.Series().front()->GetSeriesFormula(), QStringLiteral("=SERIES(\"\",Data!$A$1:$A$3,Data!$B$1:$B$3,1,)"));
    // A bubble series accepts indexes up to 2; 3 is the first one past the end and must raise an
    // error, not read beyond the data.
    EXPECT_EQ(ErrorOf([&] { bubble.Series().front()->GetSeriesValues(3); }),
              QStringLiteral("TssChartSeriesBubble.GetSeriesValues: index(3) out of bounds"));
}

TEST_F(ChartSeriesTest, MinimumAndMaximumKeepToFiniteNumbers)
{
    // The column mixes 4, infinity, -2, NaN and a text, and A6 is never filled. All six cells
    // count as values, but the limits come from 4 and -2 alone; an infinite or NaN limit would
    // make a scale impossible to compute.
    SetNumber(data, 1, 1, 4);
    SetNumber(data, 1, 2, std::numeric_limits<double>::infinity());
    SetNumber(data, 1, 3, -2);
    SetNumber(data, 1, 4, std::numeric_limits<double>::quiet_NaN());
    data->Cells().Values().SetValue(1, 5, TssValue::CreateString(QStringLiteral("text")));
    TssChartGraphic& group = Group(QStringLiteral("barChart"),
                                   QStringLiteral("<ser><idx val=\"0\"/><order val=\"0\"/><val><numRef><f>Data!$A$1:$A$6</f></numRef></val></ser>"));
    group.PrepareSeries();
    TssSeriesDatas& values = group.Series().front()->GetSeriesValues(1);
    EXPECT_EQ(values.Count(), 6);
    EXPECT_FALSE(values.Numeric);
    EXPECT_EQ(values.Minimum, -2);
    EXPECT_EQ(values.Maximum, 4);
}

TEST_F(ChartSeriesTest, NamesAndFormulasInBothLanguages)
{
    data->Cells().Values().SetValue(1, 1, TssValue::CreateString(QStringLiteral("Sales")));
    // The year is stored as text, so the name in the third series is a plain join of two strings.
    data->Cells().Values().SetValue(2, 1, TssValue::CreateString(QStringLiteral("2024")));
    // The four series cover the sources of a name: literal text with quotes in it, no name at all,
    // a range of two cells joined by a space, and a reference to an empty cell.
    TssChartGraphic& group = Group(
        QStringLiteral("barChart"),
        QStringLiteral("<ser><idx val=\"0\"/><order val=\"0\"/><tx><v>Say \"hi\"</v></tx></ser>"
                       "<ser><idx val=\"1\"/><order val=\"1\"/></ser>"
                       "<ser><idx val=\"2\"/><order val=\"2\"/><tx><strRef><f>Data!$A$1:$B$1</f></strRef></tx></ser>"
                       "<ser><idx val=\"3\"/><order val=\"3\"/><tx><strRef><f>Data!$F$9</f></strRef></tx></ser>"));
    group.PrepareSeries();
    const auto& s = group.Series();
    // The language manager is global and may not exist yet, depending on which tests ran before.
    // One created here stays in place afterwards.
    if (!Languages())
        SetLanguages(std::make_shared<TLanguageManager>());
    // The series were prepared once, before the loop, so the word for "Series" must be looked up
    // at the time of the call. English comes last and is the language left behind for later tests,
    // whose expected messages are English.
    for (const auto& [language, word] : {std::pair{lgFrench, QStringLiteral("Série")}, std::pair{lgEnglish, QStringLiteral("Series")}}) {
        Languages()->SetLanguage(language);
        EXPECT_EQ(s[0]->GetSeriesName(false), QStringLiteral("Say \"hi\""));
        // The long name puts quotes round the text without doubling those inside it. The formula
        // further down does double them, as a string in a formula requires.
        EXPECT_EQ(s[0]->GetSeriesName(true), word + QStringLiteral(" \"Say \"hi\"\""));
        // An unnamed series takes its number from its position counted from 1, so the second
        // series is "Series2", with no space or quotes.
        EXPECT_EQ(s[1]->GetSeriesName(true), word + QStringLiteral("2"));
        EXPECT_EQ(s[2]->GetSeriesName(false), QStringLiteral("Sales 2024"));
        EXPECT_EQ(s[2]->GetSeriesName(true), word + QStringLiteral(" \"Sales 2024\""));
        EXPECT_EQ(s[3]->GetSeriesName(false), QString());   // one empty cell: its empty text
    }
    // Missing categories and values leave their places empty between the commas, so the order
    // stays the fourth argument.
    EXPECT_EQ(s[0]->GetSeriesFormula(), QStringLiteral("=SERIES(\"Say \"\"hi\"\"\",,,1)"));
    EXPECT_EQ(s[2]->GetSeriesFormula(), QStringLiteral("=SERIES(Data!$A$1:$B$1,,,3)"));
}

TEST_F(ChartSeriesTest, AutomaticColoursAndMarkersStayInsideTheirTables)
{
    Fill(1, 3);
    QString series;
    // Eight series go two past the six accents, which is enough to make the colour choice start
    // over.
    for (int i = 0; i < 8; ++i)
        series += QStringLiteral("<ser><idx val=\"%1\"/><order val=\"%1\"/><val><numRef><f>Data!$A$1:$A$3</f></numRef></val></ser>").arg(i);
    TssChartGraphic& group = Group(QStringLiteral("lineChart"), series);
    group.PrepareSeries();
    const auto& s = group.Series();
    // Style 2: the six accents, then the first accents again, lighter (step 1 of span 1).
    std::vector<TColor> colors;
    for (int i = 0; i < 8; ++i)
        colors.push_back(s[std::size_t(i)]->GetAutoColor(0));
    // Compares each pair among the first six once. The two repeats are checked separately against
    // the accent they reuse, since they must differ from it in brightness.
    for (int i = 0; i < 6; ++i)
        for (int j = i + 1; j < 6; ++j)
            EXPECT_NE(colors[std::size_t(i)], colors[std::size_t(j)]) << i << " " << j;
    EXPECT_NE(colors[6], colors[0]);
    EXPECT_NE(colors[7], colors[1]);
    // The unmodified theme colour is the reference value: with x at about 0.47 - 0.7 = -0.23, the
    // first series must come out different from it.
    const TColor accent = workbook.GetThemeColor(4)->GetColor();
    EXPECT_NE(colors[0], accent);   // darkened: x = 1/3 * 1.4 - 0.7 < 0
    EXPECT_EQ(s[0]->GetMarkerSymbol(0, false), TssMarkerSymbol::Diamond);
    EXPECT_EQ(s[7]->GetMarkerSymbol(0, false), TssMarkerSymbol::Dot);

    // Negative indexes read the tables at a non-negative position.
    TssChartGraphic& negative = Group(QStringLiteral("pieChart"),
                                      QStringLiteral("<varyColors val=\"1\"/><ser><idx val=\"-7\"/><order val=\"0\"/><val><numRef><f>Data!$A$1:$A$3</f></numRef></val></ser>"));
    // A C++ remainder keeps the sign of a negative dividend, so -7 % 6 is -1 and would point
    // before the start of a table. The negative series index and the negative points below
    // exercise that case.
    negative.PrepareSeries();
    TssChartSeries& pie = *negative.Series().front();
    EXPECT_EQ(pie.GetMarkerSymbol(-1, false), TssMarkerSymbol::Dash);
    // The style is changed without preparing the series again, so the colour has to follow the
    // chart's current style on each call. The test demands that some colour is found, not a
    // particular one, even for the negative style.
    for (int style : {1, 2, 3, 9, -5})
        for (int point : {-1, -13, 0, 5}) {
            chart->SetStyle(style);
            EXPECT_NE(pie.GetAutoColor(point), ssColorNone);
        }
}

TEST_F(ChartSeriesTest, PointsMarkersAndStyles)
{
    Fill(1, 3);
    TssChartGraphic& group = Group(
        QStringLiteral("pieChart"),
        QStringLiteral("<ser><idx val=\"0\"/><order val=\"0\"/><explosion val=\"500\"/>"
                       "<dPt><idx val=\"1\"/><explosion val=\"25\"/><spPr><a:solidFill xmlns:a=\"a\"><a:srgbClr val=\"FF0000\"/></a:solidFill></spPr></dPt>"
                       "<dPt><idx val=\"2\"/><marker/></dPt>"
                       "<marker><symbol val=\"square\"/><size val=\"500\"/></marker>"
                       "<val><numRef><f>Data!$A$1:$A$3</f></numRef></val></ser>"));
    group.PrepareSeries();
    TssChartSeries& s = *group.Series().front();
    // The series value of 500 is capped at 400 and applies to point 0, which has no entry of its
    // own. Point 1 overrides it with 25.
    EXPECT_EQ(s.GetExplosion(0), 400);
    EXPECT_EQ(s.GetExplosion(1), 25);
    EXPECT_EQ(s.GetDataPoint(2)->Marker(), nullptr);   // an empty marker element gives none
    EXPECT_EQ(s.Marker()->Size(), TssMarker::MaxSize);
    // Point 1 has its own entry but no marker in it, so the symbol falls back to the series
    // marker.
    EXPECT_EQ(s.GetMarkerSymbol(1, false), TssMarkerSymbol::Square);
    TssResolvedStyles style;
    s.GetPointStyle(1, style, false);
    // Fill may point at an object that belongs to the data point, in which case OwnedFill stays
    // null. The point defines no line, so that part is created for the caller and held in
    // OwnedLine.
    EXPECT_EQ(style.Fill, s.GetDataPoint(1)->GetFill());
    EXPECT_EQ(style.OwnedFill, nullptr);
    ASSERT_NE(style.OwnedLine, nullptr);
    // With true the point's own fill is not lent out as it is; the result carries a fill of its
    // own in OwnedFill.
    s.GetPointStyle(1, style, true);
    ASSERT_NE(style.OwnedFill, nullptr);
    // Releasing also clears the plain Fill pointer, which could otherwise still refer to the fill
    // that was just given up.
    TssChartSeries::ReleaseStyle(style);
    EXPECT_EQ(style.Fill, nullptr);
    s.GetMarkerStyle(0, style, false);
    EXPECT_EQ(style.Line->Width(), 9525);
    TssChartSeries::ReleaseStyle(style);
    EXPECT_GT(s.GetMarkerRadius(0), 0);
}

// These errors must surface while the XML is read, before PrepareSeries is called. A failed read
// throws before the fixture's plot area is assigned, so the next case does not start from a
// half-built one.
TEST_F(ChartSeriesTest, BadSeriesEndTheLoad)
{
    const struct {
        const char* xml;
        const char* message;
    } cases[] = {
        {"<ser><val><numRef/></val></ser>", "missing formula node"},
        {"<ser><val><numLit/></val></ser>", "missing dependency"},
        {"<ser><val><numRef><f>Nowhere</f></numRef></val></ser>", "invalid dependency: Nowhere"},
        {"<ser><dPt><idx val=\"1\"/></dPt><dPt><idx val=\"1\"/></dPt></ser>", "TCustomDictionary.Duplicate value"},
        {"<ser><idx val=\"x\"/></ser>", "invalid value \"x\" of attribute val"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        const QString xml = QString::fromUtf8(c.xml);
        const QString message = ErrorOf([&] { Group(QStringLiteral("barChart"), xml); });
        // The text is searched for rather than compared whole, so a message may carry more around
        // it. An empty message, meaning nothing was raised, fails here.
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << message.toStdString();
    }
}

TEST_F(ChartSeriesTest, BubbleRowShiftsAndClonesKeepEveryReference)
{
    TssChartGraphic& group = Group(
        QStringLiteral("bubbleChart"),
        QStringLiteral("<ser><idx val=\"0\"/><order val=\"0\"/><xVal><numRef><f>Data!$A$1:$A$3</f></numRef></xVal>"
                       "<yVal><numRef><f>Data!$B$1:$B$3</f></numRef></yVal><bubbleSize><numRef><f>Data!$C$10:$C$12</f></numRef></bubbleSize>"
                       "<extLst><ext><datalabelsRange><f>Data!$D$1:$D$3</f></datalabelsRange></ext></extLst></ser>"));
    // The series is not prepared in this test: shifting, cloning and the formula work on the
    // references alone, not on cell values.
    TssChartSeries& s = *group.Series().front();
    // The rectangle covers row 8 across all columns and marks where rows are moved. References
    // further down, such as C10:C12, are affected although they lie outside the rectangle itself.
    TssRect below;
    below.TopLeft = ssPoint(1, 8);
    below.BottomRight = ssPoint(ssMaxCol, 8);
    EXPECT_TRUE(s.IsAffectedByRowShift(data, below));   // only the bubble sizes lie below row 8
    EXPECT_TRUE(s.IsComplete());
    // The copy is compared before the shift, while both still hold the same references. The label
    // range does not appear in the series formula, so it needs a check of its own.
    auto copy = s.Clone(&group);
    EXPECT_EQ(copy->LabelRangeReference().ToString(), QStringLiteral("Data!$D$1:$D$3"));
    EXPECT_EQ(copy->GetSeriesFormula(), s.GetSeriesFormula());
    s.ShiftRows(data, below, 2);
    // Moving by 2 turns C10:C12 into C12:C14, while the references to rows 1 to 3 lie above row 8
    // and keep their place.
    EXPECT_EQ(s.GetSeriesFormula(), QStringLiteral("=SERIES(\"\",Data!$A$1:$A$3,Data!$B$1:$B$3,1,Data!$C$12:$C$14)"));
}

} // namespace
