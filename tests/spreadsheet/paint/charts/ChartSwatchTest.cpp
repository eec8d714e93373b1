// A fixture chart as a new user's sheet would hold it: its series, their
// label texts and automatic colours printed, and the colours drawn as
// swatches (series fill, then marker) through the chart backend. The
// picture goes to the test's working folder ("chart_swatches.png") to be
// looked at; the pixels are checked against the colours.

#include "common/lang/LanguageManager.h"
#include "support/spreadsheet/TestWorkbook.h"
#include "spreadsheet/model/workbook/ssWorkbookHost.h"
#include "spreadsheet/paint/charts/ssChartBackend.h"
#include "spreadsheet/paint/charts/ssChartPainterSurface.h"
#include "support/spreadsheet/ChartTestGroups.h"

#include <QImage>
#include <QPainter>

#include <cstdio>

#include <gtest/gtest.h>

namespace {

// Builds a sheet with eight named columns of figures, reads a line chart with one series per
// column, and prints each series' name, formula, first label, automatic colour and marker. The
// same loop draws the first point's fill as a square and its marker below, and the finished image
// is saved and sampled. The expected colours come from the series themselves, so the check is that
// the colour reported and the colour painted agree.
class TSwatchHost : public IssWorkbookHost {};

TEST(ChartSwatches, FixtureSeriesLabelsAndAutomaticColours)
{
    UseFormulaEngine();
    if (!Languages())
        SetLanguages(std::make_shared<TLanguageManager>());
    Languages()->SetLanguage(lgEnglish);
    TTestChartFactory factory;
    TSwatchHost host;
    TssWorkbook workbook{flEN, &host};
    TssSheet* data = workbook.AddSheet(QStringLiteral("Data"));
    const char* regions[] = {"North", "South", "East", "West", "Centre", "Coast", "Hills", "Isles"};
    for (int c = 0; c < 8; ++c) {
        data->Cells().Values().SetValue(c + 2, 1, TssValue::CreateString(QString::fromUtf8(regions[c])));
        // Columns B to I, rows 2 to 5: the first holds 12 to 15, the second 22 to 25, so a label
        // tells which cell it came from.
        for (int r = 2; r <= 5; ++r)
            SetNumber(data, c + 2, r, (c + 1) * 10 + r);
    }
    for (int r = 2; r <= 5; ++r)
        data->Cells().Values().SetValue(1, r, TssValue::CreateString(QStringLiteral("Q%1").arg(r - 1)));
    TssChart chart(data);
    QString series;
    for (int c = 0; c < 8; ++c) {
        // Turns the counter into the column letter, 0 into B and 7 into I, matching the c + 2 used
        // for the cells.
        const QChar col(u'B' + c);
        series += QStringLiteral("<ser><idx val=\"%1\"/><order val=\"%1\"/><tx><strRef><f>Data!$%2$1</f></strRef></tx>"
                                 "<cat><strRef><f>Data!$A$2:$A$5</f></strRef></cat><val><numRef><f>Data!$%2$2:$%2$5</f></numRef></val></ser>")
                      .arg(c)
                      .arg(col);
    }
    auto plotArea = ReadPlotArea(chart, QStringLiteral("<plotArea><lineChart>") + series +
                                            QStringLiteral("<dLbls><showVal val=\"1\"/><showCatName val=\"1\"/></dLbls></lineChart></plotArea>"));
    TssChartGraphic& group = *plotArea->Groups().front();
    group.PrepareSeries();
    // Stops the test here if a series is lacking, because the loops below index all eight.
    ASSERT_EQ(group.VisibleSeries().size(), 8u);

    QImage image(8 * 60 + 10, 150, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        TssChartPainterSurface surface(painter);
        TssChartBackendGdip backend;
        backend.BeginDraw(surface);
        for (int i = 0; i < 8; ++i) {
            TssChartSeries& s = *group.Series()[std::size_t(i)];
            const auto label = s.BuildLabelShape(0, false, false, 0, 0);
            std::printf("%-8s %s  label \"%s\"  colour #%06X  marker %s\n", qPrintable(s.GetSeriesName(false)),
                        qPrintable(s.GetSeriesFormula()), label ? qPrintable(label->Text) : "",
                        unsigned(s.GetAutoColor(0)), qPrintable(ToText(s.GetMarkerSymbol(0, false))));
            TssResolvedStyles style;
            s.GetPointStyle(0, style, false);
            // Squares 50 pixels wide, one each 60 pixels; 35 + i * 60 is the middle of each and
            // also the centre of its marker.
            const TRect box{10 + i * 60, 10, 60 + i * 60, 60};
            backend.DrawRectangle(box, &group, style.Fill, style.LineFill, style.Line, false);
            // Reuses the record that held the fill of the square, so the square has to be drawn
            // before this call.
            s.GetMarkerStyle(0, style, false);
            backend.DrawMarker(s.GetMarkerSymbol(0, false), 35 + i * 60, 100, 12, &group, style.Fill, style.LineFill,
                               style.Line, true, true);
            // Released only after the marker is drawn, which still reads the fill and line from
            // it.
            TssChartSeries::ReleaseStyle(style);
        }
        // The drawing is ended first, then the block closes the painter, and only then is the
        // image saved and read.
        backend.EndDraw();
    }
    image.save(QStringLiteral("chart_swatches.png"));
    for (int i = 0; i < 8; ++i) {
        const TColor color = group.Series()[std::size_t(i)]->GetAutoColor(0);
        // TColor is 0x00BBGGRR.
        const QRgb pixel = image.pixel(35 + i * 60, 35);
        EXPECT_EQ(qRed(pixel), int(color & 0xFF)) << i;
        EXPECT_EQ(qGreen(pixel), int((color >> 8) & 0xFF)) << i;
        EXPECT_EQ(qBlue(pixel), int((color >> 16) & 0xFF)) << i;
    }
    // The plot area is declared after the chart and so destroyed before it; detaching it keeps the
    // chart from referring to it afterwards.
    chart.SetPlotArea(nullptr);
}

} // namespace
