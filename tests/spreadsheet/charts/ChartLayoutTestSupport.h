/*
 * Carries a test from cell values and XML text to recorded shapes or written XML. SetColumn fills
 * the sheet, Series, BarChart and Axes compose the text, Read loads it into a new plot area, and
 * Lay runs the layout into the sink. SetColumn comes before the text is composed, because the
 * series formulas take their last row from the longest column so far. Read and ReadWritten replace
 * the plot area and Lay resets the sink, so references and pointers from an earlier round must not
 * be used after them.
 */
#pragma once
// A workbook with a data sheet and a chart whose plot area is read from XML
// with the real chart groups, laid out on a fixed plot rectangle into a
// recording shape sink: what the bar and axis tests look at.

#include "ChartXmlLint.h"
#include "ChartXmlTestWriter.h"

#include "common/base/HxException.h"
#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/charts/ssChartShapeSink.h"
#include "spreadsheet/charts/ssChartTexts.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"
#include "support/spreadsheet/TestWorkbook.h"
#include "spreadsheet/model/workbook/ssWorkbookHost.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <map>

// Bars, bar labels and axis lines as the model hands them over; other shapes are left out.
struct TRecordingSink final : IssChartShapeSink {
    // The series is borrowed from the plot area, so a record is good only as long as that plot
    // area. Points count from 0.
    struct TBar {
        TssChartSeries* Series;
        int Point;
        TRect Rect;
    };
    // Keeps the fallback position handed over by the layout; the position set in the label itself
    // is not recorded here.
    struct TLabel {
        QString Text;
        TRect Bar;
        TssLabelPosition Fallback;
    };
    struct TLine {
        IDefaultBorderStyleProvider* Provider;
        QPoint From;
        QPoint To;
        bool Radar;
        TssShapeProperties* Properties;
    };
    int AddBar(TssChartSeries* series, int point, const TRect& rect, bool /*ofPie*/) override
    {
        Bars.push_back({series, point, rect});
        // The handle is the bar's index in Bars, so a share can be matched to its bar directly.
        return int(Bars.size()) - 1;
    }
    int AddPie(TssChartSeries* series, int point, const TRect& ellipse, const TRect& brush, double start,
               double sweep) override
    {
        Pies.push_back({series, point, ellipse, brush, start, sweep});
        return Handle();
    }
    int AddDoughnut(TssChartSeries* series, int point, const TRect& hole, const TRect& outer, double start,
                    double sweep) override
    {
        // The hole arrives before the outer square but is stored after it, in the order of TPie.
        // Both are TRect, so the compiler would not notice a swap.
        Pies.push_back({series, point, outer, hole, start, sweep});
        return Handle();
    }
    int AddTangentLine(TssChartSeries*, int, int x1, int y1, int x2, int y2) override
    {
        Connectors.push_back({QPoint(x1, y1), QPoint(x2, y2)});
        // A negative handle means that the shape has none, and SetShare passes over it.
        return -1;
    }
    int AddPolyline(TssChartSeries*, int, const std::vector<QPoint>& points, const std::vector<int>&, bool) override
    {
        Polylines.push_back(points);
        return Handle();
    }
    int AddPolygon(TssChartSeries*, int, const std::vector<QPoint>&) override { return -1; }
    int AddBubble(TssChartSeries*, int, int, int, int, bool, bool) override { return -1; }
    int AddMarker(TssChartSeries*, int, int, int) override { return -1; }
    void SetShare(int shape, double percentage, double /*value*/) override
    {
        // Shapes that returned -1 get no entry; a second share for the same handle replaces the
        // first.
        if (shape >= 0)
            Shares[shape] = percentage;
    }
    void AddVerticalLine(TssChartGraphic*, const TssVecticalLineF&, TssShapeProperties*) override {}
    void AddAxisLine(bool radar, const QPoint& from, const QPoint& to, TssShapeProperties* line,
                     IDefaultBorderStyleProvider* provider) override
    {
        Lines.push_back({provider, from, to, radar, line});
    }
    // No text is measured here, so the layout gets an empty rectangle back from each of the text
    // calls.
    QRectF AddText(const TssChartTextShape&) override { return QRectF(); }
    QRectF AddTextAtBar(const TssChartTextShape& label, const TRect& bar, const QSizeF& /*limit*/, bool /*horizontal*/,
                        TssLabelPosition fallback) override
    {
        Labels.push_back({label.Text, bar, fallback});
        return QRectF();
    }
    QRectF AddTextAtPoint(const TssChartTextShape& label, const QPointF& point, const QSizeF& limit,
                          TssLabelPosition fallback, double) override
    {
        // Manual records just whether the label came with a layout of its own, not what that
        // layout says.
        PointLabels.push_back({label.Text, point, limit, label.Position, fallback, label.Layout != nullptr});
        return QRectF();
    }
    // A text placed at a point: where, within which size, and how the record asks to be placed there.
    struct TPointLabel {
        QString Text;
        QPointF Point;
        QSizeF Limit;
        TssLabelPosition Position;
        TssLabelPosition Fallback;
        bool Manual;
    };
    std::vector<TPointLabel> PointLabels;
    // A slice or ring segment: `Ellipse` the whole circle (a ring's outer
    // square), `Brush` the slice's box (a ring's hole).
    struct TPie {
        TssChartSeries* Series;
        int Point;
        TRect Ellipse;
        TRect Brush;
        double Start;
        double Sweep;
    };
    struct TConnector {
        QPoint From;
        QPoint To;
    };
    // Slices, segments and radius lines share the handles their shares are kept under.
    int Handle() { return 1000 + m_handles++; }
    std::vector<TPie> Pies;
    std::vector<TConnector> Connectors;
    std::vector<std::vector<QPoint>> Polylines;
    std::map<int, double> Shares;
    int m_handles = 0;
    std::vector<TBar> Bars;
    std::vector<TLabel> Labels;
    std::vector<TLine> Lines;
};

class TChartLayoutTest : public ::testing::Test {
protected:
    // Adds nothing to the interface's own behaviour; it is there because the workbook is built
    // with a host.
    class TNullHost : public IssWorkbookHost {};

    TChartLayoutTest()
    {
        // The formula engine and the chart graphics are set up before the sheet and the chart are
        // made.
        UseFormulaEngine();
        InstallChartGraphics();
        data = workbook.AddSheet(QStringLiteral("Data"));
        chart = std::make_unique<TssChart>(data);
    }
    ~TChartLayoutTest() override
    {
        // The chart is detached first so that it does not keep a pointer to a destroyed plot area,
        // and the plot area goes before the graphics are removed.
        chart->SetPlotArea(nullptr);
        plotArea.reset();
        RemoveChartGraphics();
    }

    // Values of column `col` from row 2 on; series k reads column 2 + k.
    void SetColumn(int col, std::initializer_list<double> values)
    {
        int row = 2;
        for (double v : values)
            SetNumber(data, col, row++, v);
        // The count only grows, so a shorter column set later does not shorten the ranges, and
        // cells left from a longer one stay filled.
        rows = std::max(rows, int(values.size()));
    }
    QString Series(int k, const QString& inner = QString()) const
    {
        // One letter is enough for k from 0 to 24, columns B to Z.
        const QChar column(QLatin1Char(char('B' + k)));
        // With k = 1 and four rows the formula is Data!$C$2:$C$5, since the values start in row 2.
        // The arguments are filled in one after another, so inner must not contain a percent sign
        // followed by a digit.
        return QStringLiteral("<ser><idx val=\"%1\"/><order val=\"%1\"/>%2<val><numRef><f>Data!$%3$2:$%3$%4</f>"
                              "</numRef></val></ser>")
            .arg(k)
            .arg(inner)
            .arg(column)
            .arg(rows + 1);
    }
    QString BarChart(const QString& extra, int seriesCount, const QString& seriesInner = QString(),
                     const char* firstAxis = "1", const char* secondAxis = "2") const
    {
        // The extra text is joined on and not passed through arg, so values such as 50% are left
        // untouched.
        QString xml = QStringLiteral("<barChart>") + extra;
        for (int k = 0; k < seriesCount; ++k)
            xml += Series(k, seriesInner);
        // The default ids match those in Axes. Passing them the other way round makes the value
        // axis the group's first axis.
        return xml + QStringLiteral("<axId val=\"%1\"/><axId val=\"%2\"/></barChart>")
                         .arg(QLatin1String(firstAxis), QLatin1String(secondAxis));
    }
    static QString Axes(const char* between = "between", const QString& categoryExtra = QString(),
                        const QString& valueExtra = QString())
    {
        // The category axis comes first, so tests find it at index 0 and the value axis at index
        // 1. This form of arg fills all places in one pass, so markers inside the extra texts are
        // not replaced.
        return QStringLiteral("<catAx><axId val=\"1\"/><delete val=\"0\"/><axPos val=\"b\"/>%1<crossAx val=\"2\"/></catAx>"
                              "<valAx><axId val=\"2\"/><delete val=\"0\"/><axPos val=\"l\"/>%2<crossAx val=\"1\"/>"
                              "<crossBetween val=\"%3\"/></valAx>")
            .arg(categoryExtra, valueExtra, QLatin1String(between));
    }

    TssChartPlotArea& Read(const QString& inner)
    {
        // The chart lets go of the old plot area before the assignment destroys it, and is given
        // the new one before loading starts.
        chart->SetPlotArea(nullptr);
        plotArea = std::make_unique<TssChartPlotArea>(chart.get());
        chart->SetPlotArea(plotArea.get());
        plotArea->LoadFromXml(*TssColorXmlElement::Parse((QStringLiteral("<plotArea>") + inner +
                                                           QStringLiteral("</plotArea>"))
                                                              .toUtf8()));
        return *plotArea;
    }
    QString Write(bool xlsx)
    {
        TChartXmlTestWriter writer(xlsx);
        if (xlsx)
            writer.SwitchPrefix(QStringLiteral("c"));
        plotArea->SaveToXml(writer);
        return writer.Text();
    }
    void ReadWritten(const QString& fragment)
    {
        // Kept in a local so that the tree lives until the plot area has been loaded from it.
        const auto document = TssColorXmlElement::Parse(ChartFragmentDocument(fragment).toUtf8());
        chart->SetPlotArea(nullptr);
        plotArea = std::make_unique<TssChartPlotArea>(chart.get());
        chart->SetPlotArea(plotArea.get());
        // The fragment has to contain the plotArea element itself, as Write produces it, whereas
        // Read adds that element around its text.
        plotArea->LoadFromXml(*document->FindChild(QStringLiteral("plotArea")));
    }
    void ExpectSchemaOrder(const QString& fragment)
    {
        QTemporaryDir dir;
        // A failed ASSERT leaves just this helper; the calling test is marked as failed but goes
        // on.
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("plotArea.xml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ChartFragmentDocument(fragment).toUtf8());
        file.close();
        ExpectLintedChartXml(path, true);
    }
    template <class T>
    T& Only()
    {
        // Needs at least one group. A first group of another type throws std::bad_cast, which
        // fails the test.
        return dynamic_cast<T&>(*plotArea->Groups().front());
    }
    // The round trip through both forms writes the same again, and a clone of the
    // first group writes what the original wrote in the own form.
    void ExpectRoundTrip()
    {
        const QString xlsx = Write(true);
        const QString own = Write(false);
        ExpectSchemaOrder(xlsx);
        for (const QString& form : {xlsx, own}) {
            ReadWritten(form);
            EXPECT_EQ(Write(true), xlsx);
            EXPECT_EQ(Write(false), own);
        }
        // The plot area was last read from the own form here, so the clone is also taken from a
        // group that has been through a round trip.
        auto copy = plotArea->Groups().front()->Clone(plotArea.get());
        TChartXmlTestWriter writer;
        copy->SaveToXml(writer);
        // The clone writes one group while own holds the whole plot area, so its text is looked
        // for inside and not compared as a whole.
        EXPECT_TRUE(own.contains(writer.Text())) << qPrintable(writer.Text());
    }

    // Ranges, cross values, every axis on `plot`, then the groups' shapes.
    TRecordingSink& Lay(const TRect& plot = TRect{0, 0, 1000, 1000})
    {
        // A fresh sink empties the lists and restarts the handles. The returned reference is to
        // this same member, so a later call changes what an earlier reference shows.
        sink = TRecordingSink();
        // All groups are prepared before the ranges are computed, since groups can share an axis
        // whose range has to cover all of them.
        for (const auto& group : plotArea->Groups())
            group->PrepareSeries();
        plotArea->ComputeAxisRanges();
        plotArea->PlotRect = plot;
        // QRectF takes a width and a height where TRect holds edges, hence the differences. Shapes
        // are built last because they turn values into pixels through the axes.
        for (const auto& axis : plotArea->Axes())
            axis->SetPixelRange(QRectF(plot.Left, plot.Top, plot.Right - plot.Left, plot.Bottom - plot.Top));
        for (const auto& group : plotArea->Groups())
            group->BuildShapes(sink);
        return sink;
    }

    static QString ErrorOf(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    }

    // Members are destroyed from the bottom up: the chart goes before the workbook that holds its
    // sheet, and the workbook before its host.
    TNullHost host;
    TssWorkbook workbook{flEN, &host};
    TssSheet* data = nullptr;
    std::unique_ptr<TssChart> chart;
    std::unique_ptr<TssChartPlotArea> plotArea;
    TRecordingSink sink;
    // Length of the longest column set so far; the formulas end at row rows + 1.
    int rows = 0;
};
