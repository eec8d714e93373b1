// The legend laid out and drawn with the chart: its items gathered from the
// groups (series order, reversed when stacked, one per category when the
// colours vary), the box it takes from the plot's room, a grid when the items
// do not fit in one row, entries that change nothing of what is shown, and
// keys drawn by the kind of series (boxes, markers, lines with markers).

#include "spreadsheet/paint/charts/ssChartRenderer.h"
#include "spreadsheet/paint/charts/ssChartRecordingSurface.h"

#include "common/lang/LanguageManager.h"
#include "spreadsheet/charts/ssChartLegend.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/charts/ssChartSeries.h"
#include "spreadsheet/drawingml/Units.h"
#include "support/spreadsheet/TestWorkbook.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "support/spreadsheet/ChartRecordingForward.h"
#include "support/spreadsheet/ChartTestGroups.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A group of the line kind that shows markers, with a coloured line: its
// keys are lines with the marker in their middle, whatever group answers so.
class TMarkedLineGroup final : public TssChartGraphic {
public:
    using TssChartGraphic::TssChartGraphic;
    QString GetElementName() const override { return QStringLiteral("lineChart"); }
    // Category and value series, matching the cat and val elements that LegendSeries writes.
    std::unique_ptr<TssChartSeries> CreateSeries() override { return std::make_unique<TssChartSeriesCatVal>(this); }
    std::uint8_t SeriesElements() const override { return SeriesMarker | SeriesSmooth; }
    bool IsLineKind() const override { return true; }
    bool ShowsMarkers() const override { return true; }
    // The series the key test writes carry a marker but no line properties, so a colour for their
    // lines has to come from a default such as this one.
    std::unique_ptr<TssShapeFillStyle> GetDefaultSeriesLineFill(const TssChartSeries& series, int point) override
    {
        return TssSolidFill::CreateFromColor(Chart(), series.GetAutoColor(point));
    }
    // Returns the same class, so a group created from this one keeps the line kind, the markers
    // and the line fill overridden here.
    std::unique_ptr<TssChartGraphic> CreateEmpty(TssChartPlotArea* plotArea) const override
    {
        return std::make_unique<TMarkedLineGroup>(plotArea);
    }
};

// One series of the Data sheet, its name in row 1 and its values in rows 2 to 4 of its own column,
// with the categories shared from column A. For k = 1 the name is Data!$C$1 and the values are
// Data!$C$2:$C$4. The extra XML goes between the name and the categories, where the schema expects
// a marker. It is substituted last, so a percent sign in it is not taken for a placeholder.
QString LegendSeries(int k, const QString& extra = QString())
{
    // k = 0 gives column B and k = 4 gives F, the last column the fixture fills; a larger k would
    // point at cells without data.
    const QChar column(QLatin1Char(char('B' + k)));
    return QStringLiteral("<c:ser><c:idx val=\"%1\"/><c:order val=\"%1\"/><c:tx><c:strRef><c:f>Data!$%2$1</c:f>"
                          "</c:strRef></c:tx>%3<c:cat><c:strRef><c:f>Data!$A$2:$A$4</c:f></c:strRef></c:cat>"
                          "<c:val><c:numRef><c:f>Data!$%2$2:$%2$4</c:f></c:numRef></c:val></c:ser>")
        .arg(k)
        .arg(column)
        .arg(extra);
}

// Goes inside a group, after its series; the ids must match those of the axes in kAxisElements.
const QString kAxes = QStringLiteral(
    "<c:axId val=\"1\"/><c:axId val=\"2\"/>");
// Goes after the closed group, inside the plot area. The two axes name each other as the crossing
// axis, so an id changed here must change in the other axis and in kAxes as well.
const QString kAxisElements = QStringLiteral(
    "<c:catAx><c:axId val=\"1\"/><c:delete val=\"0\"/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
    "<c:valAx><c:axId val=\"2\"/><c:delete val=\"0\"/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>");

// Wraps a plot and a legend into a whole chart part. The automatic title is switched off so that a
// chart with a single series does not give up room to one.
// LegendWithItsOwnLayoutStandsWhereTheLayoutSays replaces the exact text of the plot area's
// opening tag and empty layout, so a change to that text must be made there too, or the
// replacement silently finds nothing.
QString Part(const QString& plot, const QString& legend)
{
    return QStringLiteral("<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
                          "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart>"
                          "<c:autoTitleDeleted val=\"1\"/><c:plotArea><c:layout/>%1</c:plotArea>%2</c:chart>"
                          "</c:chartSpace>")
        .arg(plot, legend);
}

// Builds a bar group with its axes. The same extra XML is put into each series, and up to five
// series have data behind them. A direction of "col" gives upright columns, "bar" horizontal bars.
QString BarPlot(const char* grouping, int series, const QString& seriesExtra = QString(), const char* direction = "col")
{
    QString xml = QStringLiteral("<c:barChart><c:barDir val=\"%1\"/><c:grouping val=\"%2\"/>")
                      .arg(QLatin1String(direction), QLatin1String(grouping));
    for (int k = 0; k < series; ++k)
        xml += LegendSeries(k, seriesExtra);
    return xml + kAxes + QStringLiteral("</c:barChart>") + kAxisElements;
}

// A pie has no axes, so neither kAxes nor kAxisElements is added. Its single series takes its name
// from B1 and its three categories from A2:A4.
QString PiePlot()
{
    return QStringLiteral("<c:pieChart><c:varyColors val=\"1\"/>") + LegendSeries(0) + QStringLiteral("</c:pieChart>");
}

class ChartLegendDrawTest : public TRecordedChartTest {
protected:
    // Fills the cells the formulas of LegendSeries refer to. Cells are addressed column first,
    // then row: names go to B1:F1, categories Q1 to Q3 to A2:A4 and numbers to B2:F4. The number
    // is 10 + 3k + r, so North holds 10, 11, 12 and Centre 22, 23, 24, and no value occurs twice.
    ChartLegendDrawTest()
    {
        const char* names[] = {"North", "South", "East", "West", "Centre"};
        for (int k = 0; k < 5; ++k) {
            data->Cells().Values().SetValue(2 + k, 1, TssValue::CreateString(QLatin1String(names[k])));
            for (int r = 0; r < 3; ++r)
                SetNumber(data, 2 + k, 2 + r, 10 + 3 * k + r);
        }
        for (int r = 0; r < 3; ++r)
            data->Cells().Values().SetValue(1, 2 + r, TssValue::CreateString(QStringLiteral("Q%1").arg(r + 1)));
    }

    // The caller must keep the returned chart for as long as it uses references to the legend, the
    // plot area or the records taken from it.
    std::unique_ptr<TRecordedChart> Draw(const QString& plot, const QString& legend, int width = 400,
                                         int height = 300)
    {
        return DrawPart(Part(plot, legend), width, height);
    }
    // Reads the items as the layout gathered them, whether or not they were painted; DrawnTexts
    // reads what reached the surface. Comparing both separates a wrong order from a missing
    // drawing.
    static QStringList Texts(const TssLegend& legend)
    {
        QStringList texts;
        for (const TssLegendItem& item : legend.Items())
            texts << item.Text;
        return texts;
    }
    // The strings the surface drew inside the legend's box, in drawing order.
    static QStringList DrawnTexts(const TRecordedChart& chart)
    {
        const TRect& box = chart.Legend()->Box();
        const QRectF area(box.Left, box.Top, box.Right - box.Left, box.Bottom - box.Top);
        QStringList texts;
        // Just the top left corner has to lie in the box, so a text running past the right edge
        // still counts, while axis labels starting outside it are dropped.
        for (const TssChartRecord& r : chart.surface.Records())
            if (r.kind == TssChartRecord::Text && area.contains(r.Figure.Rect.topLeft()))
                texts << r.String;
        return texts;
    }
    // Filled figures whose rectangle lies inside the legend's box (the keys), by operation.
    static std::vector<const TssChartRecord*> Keys(const TRecordedChart& chart)
    {
        const TRect& box = chart.Legend()->Box();
        // One pixel wider and higher than the box, so that a key touching its right or bottom edge
        // is still found.
        const QRectF area(box.Left, box.Top, box.Right - box.Left + 1, box.Bottom - box.Top + 1);
        // The pointers refer to the chart's own records and are valid only while the chart lives
        // and its surface is not drawn on again.
        std::vector<const TssChartRecord*> keys;
        for (const TssChartRecord& r : chart.surface.Records()) {
            const QRectF bounds = r.Figure.Path.boundingRect();
            // A fill covering the legend itself would also lie inside the area; the width limit
            // keeps out fills of 40 pixels or more. Records without a path have an empty
            // rectangle, which QRectF never reports as contained.
            if (r.kind == TssChartRecord::Fill && area.contains(bounds) && bounds.width() < 40)
                keys.push_back(&r);
        }
        return keys;
    }

};

TEST_F(ChartLegendDrawTest, RightLegendListsSeriesOneUnderTheOtherAndTakesItsRoom)
{
    const auto chart = Draw(BarPlot("clustered", 3),
                            QStringLiteral("<c:legend><c:legendPos val=\"r\"/><c:overlay val=\"0\"/></c:legend>"));
    const TssLegend& legend = *chart->Legend();
    EXPECT_EQ(Texts(legend), QStringList({"North", "South", "East"}));
    EXPECT_EQ(DrawnTexts(*chart), QStringList({"North", "South", "East"}));
    const TRect& box = legend.Box();
    const auto& items = legend.Items();
    double widest = 0;
    for (const TssLegendItem& item : items)
        widest = std::max(widest, item.Box.width());
    // As wide as the widest item plus twice the spacing, at the right, vertically centred.
    const TRect& plot = chart->PlotArea()->PlotRect;
    const TRect& inner = chart->PlotArea()->InnerRect;
    EXPECT_EQ(box.Right, inner.Right);
    // The box has integer edges while the item widths are fractional, hence the tolerance of one
    // pixel.
    EXPECT_NEAR(box.Right - box.Left, widest + 2 * legend.Spacing(), 1);
    EXPECT_NEAR((box.Top + box.Bottom) / 2.0, (inner.Top + inner.Bottom) / 2.0, 1);
    // With overlay 0 the plot must end before the legend begins; the overlaid case at the end of
    // this test checks the opposite.
    EXPECT_LT(plot.Right, box.Left);
    for (size_t i = 1; i < items.size(); ++i) {
        EXPECT_DOUBLE_EQ(items[i].Box.left(), items[0].Box.left());
        EXPECT_GT(items[i].Box.top(), items[i - 1].Box.top());
    }
    // Square keys of the marker key size, filled with each series' colour, left of the texts.
    const auto keys = Keys(*chart);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0]->Figure.Operation, QStringLiteral("FillRectangle"));
    EXPECT_NEAR(keys[0]->Figure.Path.boundingRect().width(), legend.MarkerKeySize(), 1);
    EXPECT_NE(keys[0]->Brush.Brush.color(), keys[1]->Brush.Brush.color());

    // "tr" stands and takes its room as "r" does.
    const auto topRight = Draw(BarPlot("clustered", 3),
                               QStringLiteral("<c:legend><c:legendPos val=\"tr\"/><c:overlay val=\"0\"/></c:legend>"));
    EXPECT_EQ(topRight->Legend()->Box(), box);
    EXPECT_EQ(topRight->PlotArea()->PlotRect, plot);

    // An overlaid legend leaves the plot its room.
    const auto overlaid = Draw(BarPlot("clustered", 3),
                               QStringLiteral("<c:legend><c:legendPos val=\"r\"/><c:overlay val=\"1\"/></c:legend>"));
    // The plot's right edge lies beyond the legend's left one, so the two share the same room.
    EXPECT_GT(overlaid->PlotArea()->PlotRect.Right, overlaid->Legend()->Box().Left);
}

TEST_F(ChartLegendDrawTest, ItemsFollowTheSeriesOrderAsTheyStand)
{
    // The order turns round when exactly one of two things holds: the series are stacked, or the
    // bars are horizontal. Stacked columns pile the first series at the bottom, so a list read
    // from the top starts with the last, East. For stacked bars the two reversals cancel out and
    // North comes first again.
    struct Case {
        const char* name;
        const char* grouping;
        const char* direction;
        QStringList texts;
    };
    const Case cases[] = {
        {"clustered columns", "clustered", "col", {"North", "South", "East"}},
        {"stacked columns", "stacked", "col", {"East", "South", "North"}},
        {"percent columns", "percentStacked", "col", {"East", "South", "North"}},
        {"clustered bars", "clustered", "bar", {"East", "South", "North"}},
        {"stacked bars", "stacked", "bar", {"North", "South", "East"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto chart = Draw(BarPlot(c.grouping, 3, QString(), c.direction),
                                QStringLiteral("<c:legend><c:legendPos val=\"r\"/></c:legend>"));
        // The gathered order and the painted order are checked separately, since a legend could
        // gather its items correctly and still draw them in another order.
        EXPECT_EQ(Texts(*chart->Legend()), c.texts);
        EXPECT_EQ(DrawnTexts(*chart), c.texts);
    }
}

TEST_F(ChartLegendDrawTest, PieShowsOneItemPerCategory)
{
    const auto chart = Draw(PiePlot(), QStringLiteral("<c:legend><c:legendPos val=\"r\"/></c:legend>"));
    // The texts come from the category cells, not from the series name North, because the colours
    // vary by point.
    EXPECT_EQ(Texts(*chart->Legend()), QStringList({"Q1", "Q2", "Q3"}));
    const auto keys = Keys(*chart);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_NE(keys[0]->Brush.Brush.color(), keys[1]->Brush.Brush.color());
    EXPECT_NE(keys[1]->Brush.Brush.color(), keys[2]->Brush.Brush.color());
    // The square plot stands centred in what the legend left.
    const TRect& plot = chart->PlotArea()->PlotRect;
    EXPECT_EQ(plot.Right - plot.Left, plot.Bottom - plot.Top);
    EXPECT_LT(plot.Right, chart->Legend()->Box().Left);
}

TEST_F(ChartLegendDrawTest, BottomLegendMakesAGridWhenTheItemsDoNotFitInOneRow)
{
    // No overlay element is given, yet the plot is expected below to end above the legend.
    const QString legend = QStringLiteral("<c:legend><c:legendPos val=\"b\"/></c:legend>");
    // Wide: one row, centred, at the bottom.
    const auto wide = Draw(BarPlot("clustered", 5), legend, 600, 300);
    const auto& row = wide->Legend()->Items();
    ASSERT_EQ(row.size(), 5u);
    for (const TssLegendItem& item : row)
        EXPECT_DOUBLE_EQ(item.Box.top(), row[0].Box.top());
    EXPECT_EQ(wide->Legend()->Box().Bottom, wide->PlotArea()->InnerRect.Bottom);
    EXPECT_LT(wide->PlotArea()->PlotRect.Bottom, wide->Legend()->Box().Top);

    // Narrow: as many columns as whole item widths fit, rows below one another.
    const auto narrow = Draw(BarPlot("clustered", 5), legend, 170, 300);
    const TssLegend& grid = *narrow->Legend();
    const auto& items = grid.Items();
    ASSERT_EQ(items.size(), 5u);
    double widest = 0;
    for (const TssLegendItem& item : items)
        widest = std::max(widest, item.Box.width());
    const TRect& inner = narrow->PlotArea()->InnerRect;
    // Repeats the column count expected of the layout: the widest item is cut to whole pixels,
    // then the quotient is cut to a whole number. An inner width of 150 and a widest item of 60.7
    // would give 150 / 60 = 2.5, so 2 columns.
    const int columns = std::max(1, int((inner.Right - inner.Left) / std::trunc(widest)));
    // With five columns the items would fit in one row and items[columns] below would read past
    // the last of them.
    ASSERT_LT(columns, 5);
    // Needs at least two columns at this chart width; with one, the second item would already
    // stand in the next row.
    EXPECT_DOUBLE_EQ(items[1].Box.top(), items[0].Box.top());
    // The item at index columns is the first of the second row: lower than the first item, but
    // with the same left edge.
    EXPECT_GT(items[size_t(columns)].Box.top(), items[0].Box.top());
    EXPECT_DOUBLE_EQ(items[size_t(columns)].Box.left(), items[0].Box.left());
    // The legend may take at most half the inner height, with one pixel allowed for rounding.
    EXPECT_LE(grid.Box().Bottom - grid.Box().Top, (inner.Bottom - inner.Top) / 2 + 1);
}

TEST_F(ChartLegendDrawTest, LegendWithItsOwnLayoutStandsWhereTheLayoutSays)
{
    // 5 % and 10 % of the chart from its left and top edges, 30 % wide and 25 % high: (20, 30)-(140, 105).
    const QString legend = QStringLiteral(
        "<c:legend><c:legendPos val=\"r\"/><c:layout><c:manualLayout><c:xMode val=\"edge\"/><c:yMode val=\"edge\"/>"
        "<c:x val=\"0.05\"/><c:y val=\"0.1\"/><c:w val=\"0.3\"/><c:h val=\"0.25\"/></c:manualLayout></c:layout>"
        "<c:overlay val=\"0\"/></c:legend>");
    // Holds for a chart of 400 by 300 pixels: left 0.05 * 400 = 20, top 0.1 * 300 = 30, right 20 +
    // 0.3 * 400 = 140, bottom 30 + 0.25 * 300 = 105.
    const TRect expected{20, 30, 140, 105};
    struct Case {
        const char* name;
        QString plotLayout;
    };
    // The second plot starts at 0.55 * 400 = 220 and 0.45 * 300 = 135, clear of the legend's box.
    // The legend has to stand in the same place whether the plot is arranged around it or fixed by
    // its own layout.
    const Case cases[] = {
        {"plot laid out automatically", QString()},
        {"plot with its own layout",
         QStringLiteral("<c:layout><c:manualLayout><c:layoutTarget val=\"inner\"/><c:xMode val=\"edge\"/>"
                        "<c:yMode val=\"edge\"/><c:x val=\"0.55\"/><c:y val=\"0.45\"/><c:w val=\"0.4\"/>"
                        "<c:h val=\"0.45\"/></c:manualLayout></c:layout>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString part = Part(BarPlot("clustered", 3), legend);
        // An empty plotLayout keeps the empty layout element that Part writes, which leaves the
        // plot to the automatic layout.
        if (!c.plotLayout.isEmpty())
            part.replace(QStringLiteral("<c:plotArea><c:layout/>"), QStringLiteral("<c:plotArea>") + c.plotLayout);
        const auto chart = DrawPart(part);
        const TssLegend& drawn = *chart->Legend();
        EXPECT_EQ(drawn.Box(), expected);
        EXPECT_EQ(DrawnTexts(*chart), QStringList({"North", "South", "East"}));
        // Every item is arranged inside the box.
        const QRectF area(expected.Left, expected.Top, expected.Right - expected.Left, expected.Bottom - expected.Top);
        for (const TssLegendItem& item : drawn.Items())
            EXPECT_TRUE(area.contains(item.Box)) << item.Text.toStdString();
    }
}

TEST_F(ChartLegendDrawTest, DeletedEntryIsWrittenBackAndStillShown)
{
    const auto chart = Draw(BarPlot("clustered", 3),
                            QStringLiteral("<c:legend><c:legendPos val=\"r\"/><c:legendEntry><c:idx val=\"1\"/>"
                                           "<c:delete val=\"1\"/></c:legendEntry></c:legend>"));
    EXPECT_EQ(DrawnTexts(*chart), QStringList({"North", "South", "East"}));
    // The entries are looked up by their idx, not by position: there is one entry, and it is found
    // under 1.
    ASSERT_EQ(chart->Legend()->Entries().size(), 1u);
    EXPECT_TRUE(chart->Legend()->Entries().at(1)->Deleted());
}

TEST_F(ChartLegendDrawTest, WithoutPositionTheLegendStandsAtTheBottom)
{
    const auto chart = Draw(BarPlot("clustered", 2), QStringLiteral("<c:legend/>"));
    EXPECT_EQ(chart->Legend()->Box().Bottom, chart->PlotArea()->InnerRect.Bottom);
    // Without series there are no items: no box, no room taken.
    const auto empty = Draw(QStringLiteral("<c:barChart><c:barDir val=\"col\"/>") + kAxes +
                                QStringLiteral("</c:barChart>") + kAxisElements,
                            QStringLiteral("<c:legend><c:legendPos val=\"r\"/></c:legend>"));
    const TRect& box = empty->Legend()->Box();
    // A box of zero width shows that the legend was laid out to nothing even though its XML asks
    // for a place at the right.
    EXPECT_EQ(box.Right - box.Left, 0);
    EXPECT_TRUE(empty->Legend()->Items().empty());
}

TEST_F(ChartLegendDrawTest, KeysAreDrawnByTheKindOfSeries)
{
    // A bar series with its own marker: the marker stands in the key's place.
    const auto marked = Draw(BarPlot("clustered", 1,
                                     QStringLiteral("<c:marker><c:symbol val=\"diamond\"/><c:size val=\"7\"/>"
                                                    "</c:marker>")),
                             QStringLiteral("<c:legend><c:legendPos val=\"r\"/></c:legend>"));
    ASSERT_EQ(marked->Legend()->Items().size(), 1u);
    EXPECT_EQ(marked->Legend()->Items()[0].Marker, TssMarkerSymbol::Diamond);
    const auto keys = Keys(*marked);
    // A single fill means that the marker replaces the square key instead of being drawn on top of
    // it.
    ASSERT_EQ(keys.size(), 1u);
    // The diamond is filled as a polygon, whereas the plain square keys of the other bar legends
    // are filled as rectangles.
    EXPECT_EQ(keys[0]->Figure.Operation, QStringLiteral("FillPolygon"));

    // A group of the line kind: 28-pixel lines with the marker in their middle.
    ChartGraphics()->Register(QStringLiteral("lineChart"), [](TssChartPlotArea* plotArea) {
        return std::make_unique<TMarkedLineGroup>(plotArea);
    });
    // The group has to be registered before this XML is drawn, so that the lineChart element
    // becomes a TMarkedLineGroup.
    QString line = QStringLiteral("<c:lineChart><c:grouping val=\"standard\"/>");
    for (int k = 0; k < 2; ++k)
        line += LegendSeries(k, QStringLiteral("<c:marker><c:symbol val=\"square\"/></c:marker>"));
    line += kAxes + QStringLiteral("</c:lineChart>") + kAxisElements;
    const auto lines = Draw(line, QStringLiteral("<c:legend><c:legendPos val=\"r\"/></c:legend>"));
    const TssLegend& legend = *lines->Legend();
    EXPECT_TRUE(legend.HasLineKeys());
    EXPECT_DOUBLE_EQ(legend.KeySize().width(), 28);
    const TRect& box = legend.Box();
    int strokes = 0;
    int squares = 0;
    for (const TssChartRecord& r : lines->surface.Records()) {
        const QRectF bounds = r.Figure.Path.boundingRect();
        // The edges are compared by hand because a horizontal line has a rectangle of zero height,
        // which QRectF::contains rejects. That is also why Keys could not be used for the lines.
        if (bounds.left() < box.Left || bounds.right() > box.Right + 1 || bounds.top() < box.Top ||
            bounds.bottom() > box.Bottom + 1)
            continue;
        // The width, rounded to whole pixels, tells key lines from other strokes inside the box,
        // such as a border.
        if (r.kind == TssChartRecord::Stroke && r.Figure.Operation == QStringLiteral("DrawLine") &&
            std::lround(bounds.width()) == 28) {
            ++strokes;
            EXPECT_EQ(bounds.height(), 0);
        }
        // Matching the marker key size picks out the square markers and passes over a wider fill
        // behind the items.
        if (r.kind == TssChartRecord::Fill && r.Figure.Operation == QStringLiteral("FillRectangle") &&
            std::lround(bounds.width()) == std::lround(legend.MarkerKeySize()))
            ++squares;
    }
    // Two series, so one line and one square marker for each.
    EXPECT_EQ(strokes, 2);
    EXPECT_EQ(squares, 2);
    // Takes back the registration made above. The EXPECT checks in between carry on after a
    // failure; an ASSERT there would return from the test before reaching this line and leave the
    // group registered.
    ChartGraphics()->Unregister(QStringLiteral("lineChart"));
}

TEST_F(ChartLegendDrawTest, SeriesNamesFollowTheLanguage)
{
    // LegendSeries without names are numbered in the interface's language.
    const QString unnamed = QStringLiteral(
        "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:ser><c:idx val=\"0\"/>"
        "<c:order val=\"0\"/><c:val><c:numRef><c:f>Data!$B$2:$B$4</c:f></c:numRef></c:val></c:ser>") +
                            kAxes + QStringLiteral("</c:barChart>") + kAxisElements;
    const QString legend = QStringLiteral("<c:legend><c:legendPos val=\"r\"/></c:legend>");
    // The series has idx 0 but is shown as number 1. The temporary chart lives until the end of
    // the expression, which is enough because DrawnTexts returns copies of the strings.
    EXPECT_EQ(DrawnTexts(*Draw(unnamed, legend)), QStringList({"Series1"}));
    // Set before the second drawing, which builds a new chart from the same XML, so the language
    // is the one thing that differs between the two results.
    Languages()->SetLanguage(lgFrench);
    EXPECT_EQ(DrawnTexts(*Draw(unnamed, legend)), QStringList({QStringLiteral("Série1")}));
}

} // namespace
