// The legend's XML with its entries, and the arrangement of measured items
// inside the legend box (one row, or a grid when they do not fit).

#include "ChartXmlTestWriter.h"

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartLegend.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"
#include "support/spreadsheet/TestWorkbook.h"
#include "spreadsheet/model/workbook/ssWorkbookHost.h"

#include "common/base/HxException.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ChartLegendTest : public ::testing::Test {
protected:
    class TNullHost : public IssWorkbookHost {};

    ChartLegendTest()
    {
        data = workbook.AddSheet(QStringLiteral("Data"));
        chart = std::make_unique<TssChart>(data);
    }
    std::unique_ptr<TssLegend> Read(const QString& inner)
    {
        auto legend = std::make_unique<TssLegend>(chart.get());
        legend->LoadFromXml(*TssColorXmlElement::Parse(
            (QStringLiteral("<legend>") + inner + QStringLiteral("</legend>")).toUtf8()));
        return legend;
    }
    static QString Write(const TssLegend& legend, bool xlsx = false)
    {
        TChartXmlTestWriter writer(xlsx);
        legend.SaveToXml(writer);
        return writer.Text();
    }

    TNullHost host;
    TssWorkbook workbook{flEN, &host};
    TssSheet* data = nullptr;
    std::unique_ptr<TssChart> chart;
};

TEST_F(ChartLegendTest, ReadsAndWritesItsEntries)
{
    const auto legend = Read(QStringLiteral("<legendPos val=\"r\"/><legendEntry><idx val=\"2\"/><delete val=\"1\"/>"
                                            "</legendEntry><legendEntry><idx val=\"0\"/><delete val=\"0\"/></legendEntry>"
                                            "<overlay val=\"0\"/>"));
    EXPECT_EQ(legend->Position(), TssLegendPosition::Right);
    ASSERT_EQ(legend->Entries().size(), 2u);
    EXPECT_TRUE(legend->Entries().at(2)->Deleted());
    // Written back in index order; "delete" only for the deleted entry.
    const QString expected = QStringLiteral("<legend><legendPos val=\"r\"/><overlay val=\"0\"/>"
                                            "<legendEntry><idx val=\"0\"/></legendEntry>"
                                            "<legendEntry><idx val=\"2\"/><delete val=\"1\"/></legendEntry></legend>");
    EXPECT_EQ(Write(*legend), expected);
    EXPECT_EQ(Write(*legend->Clone(chart.get())), expected);
    // The XLSX form in the schema's sequence: the entries before the overlay.
    EXPECT_EQ(Write(*legend, true), QStringLiteral("<legend><legendPos val=\"r\"/>"
                                             "<legendEntry><idx val=\"0\"/></legendEntry>"
                                             "<legendEntry><idx val=\"2\"/><delete val=\"1\"/></legendEntry>"
                                             "<overlay val=\"0\"/></legend>"));

    // No position: the legend stands at the bottom; overlay without a value is on; unknown names go right.
    EXPECT_EQ(Read(QString())->Position(), TssLegendPosition::Bottom);
    EXPECT_TRUE(Read(QStringLiteral("<overlay/>"))->Overlay());
    EXPECT_EQ(Read(QStringLiteral("<legendPos val=\"middle\"/>"))->Position(), TssLegendPosition::Right);
}

TEST_F(ChartLegendTest, BrokenEntriesFailTheReading)
{
    auto errorOf = [&](const char* inner) {
        try {
            Read(QString::fromLatin1(inner));
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    };
    EXPECT_TRUE(errorOf("<legendEntry><idx val=\"1\"/></legendEntry><legendEntry><idx val=\"1\"/></legendEntry>")
                    .contains(QStringLiteral("Duplicate value")));
    EXPECT_TRUE(errorOf("<legendEntry><delete val=\"1\"/></legendEntry>").startsWith(QStringLiteral("Echec de l'assertion")));
    EXPECT_THROW({ TssLegend legend(nullptr); }, Exception);
}

TEST_F(ChartLegendTest, FontsWithoutASizeAreTenPoints)
{
    // The legend's own font and the one its entries share.
    const auto own = Read(QStringLiteral("<txPr><bodyPr/><p><pPr><defRPr b=\"1\"/></pPr></p></txPr>"));
    ASSERT_NE(own->Font(), nullptr);
    EXPECT_DOUBLE_EQ(own->Font()->GetSizeInPoints(), 10);
    const auto shared = Read(QStringLiteral("<legendEntry><idx val=\"0\"/><txPr><bodyPr/><p><pPr><defRPr i=\"1\"/>"
                                            "</pPr></p></txPr></legendEntry>"));
    ASSERT_NE(shared->Font(), nullptr);
    EXPECT_DOUBLE_EQ(shared->Font()->GetSizeInPoints(), 10);
    EXPECT_DOUBLE_EQ(shared->Entries().at(0)->Font()->GetSizeInPoints(), 10);
}

std::vector<TssLegendItem> Items(const std::vector<double>& widths, double height)
{
    std::vector<TssLegendItem> items;
    for (double w : widths) {
        TssLegendItem item;
        item.Box = QRectF(0, 0, w, height);
        items.push_back(std::move(item));
    }
    return items;
}

TEST_F(ChartLegendTest, ItemsInOneRowOrInAGrid)
{
    // Fitting: one row, equal gaps, centred vertically.
    auto row = Items({20, 30}, 10);
    ArrangeLegendItems(row, QRectF(0, 0, 110, 30), TssLegendMeasure{30, 10, 50}, false);
    EXPECT_EQ(row[0].Box, QRectF(20, 10, 20, 10));
    EXPECT_EQ(row[1].Box, QRectF(60, 10, 30, 10));

    // Five items 30 wide in 100: three columns, two rows, gaps of 2.5.
    auto grid = Items({30, 30, 30, 30, 30}, 10);
    ArrangeLegendItems(grid, QRectF(0, 0, 100, 50), TssLegendMeasure{30, 10, 150}, false);
    EXPECT_EQ(grid[0].Box, QRectF(2.5, 10, 30, 10));
    EXPECT_EQ(grid[2].Box, QRectF(67.5, 10, 30, 10));
    EXPECT_EQ(grid[3].Box, QRectF(2.5, 30, 30, 10));
}

TEST_F(ChartLegendTest, ColumnsAndRowsNeverDivideByZero)
{
    struct Case {
        double room, maxWidth, height, maxHeight;
        int columns, rows;
    };
    const Case cases[] = {
        {100, 0.5, 100, 0.5, 100, 1},  // items under a pixel wide and high
        {100, 0, 100, 0, 100, 1},
        {10, 40, 0, 10, 1, 1},         // wider than the room, no height left
        {100, 30, 10, 20, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxWidth);
        const int columns = LegendColumns(c.room, c.maxWidth);
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(LegendRows(3, columns, c.height, c.maxHeight, true), c.rows);
    }
    // A legend box without width still places its items somewhere finite.
    auto items = Items({0.4, 0.4, 0.4}, 0.4);
    ArrangeLegendItems(items, QRectF(5, 5, 0, 0), TssLegendMeasure{0.4, 0.4, 1.2}, false);
    for (const auto& item : items) {
        EXPECT_TRUE(std::isfinite(item.Box.left()) && std::isfinite(item.Box.top()));
    }
}

} // namespace
