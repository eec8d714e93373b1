// libFuzzer target: a whole chart part read from its text, written in the
// questionnaire's own form and in the XLSX form, each read back, and drawn at
// a small size through the cache bitmap. Nothing may crash, hang or leak;
// refusals are the program's exceptions (the chart's reader would drop it).

#include "spreadsheet/charts/ChartXmlTestWriter.h"
#include "spreadsheet/charts/ssChartBar.h"
#include "spreadsheet/charts/ssChartPartWriter.h"
#include "spreadsheet/charts/ssChartPictureWriter.h"
#include "spreadsheet/charts/ssChartLine.h"
#include "spreadsheet/charts/ssChartRadar.h"
#include "spreadsheet/charts/ssChartScatter.h"
#include "common/base/HxException.h"
#include "spreadsheet/drawingml/ChartPatternVocabulary.h"
#include "support/spreadsheet/TestWorkbook.h"
#include "spreadsheet/model/workbook/ssWorkbookHost.h"
#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/paint/charts/ssChartRenderer.h"
#include "support/spreadsheet/ChartTestGroups.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

class TFuzzHost : public IssWorkbookHost {};

// The package side of an XLSX save: pictures dropped.
class TFuzzPictures final : public IssChartPictureWriter {
public:
    QString AddPicture(const QByteArray& /*picture*/, const QString& /*extension*/, const QImage& /*decoded*/) override
    {
        return QStringLiteral("rId1");
    }
};

// Numbers and Booleans only: the leak check cannot follow a live workbook's text payloads.
TssSheet* DataSheet()
{
    static TFuzzHost host;
    static TssWorkbook workbook{(UseFormulaEngine(), flEN), &host};
    static TssSheet* sheet = [] {
        TssSheet* data = workbook.AddSheet(QStringLiteral("Data"));
        for (int r = 1; r <= 6; ++r) {
            SetNumber(data, 2, r, r * 1.5 - 4);
            data->Cells().Values().SetValue(1, r, TssValue::CreateBoolean(r % 2 == 0));
        }
        return data;
    }();
    return sheet;
}

// Every kind of shape the groups add, from the series' points, so that the
// layout, the drawing and the hints meet the part's series and labels.
void BuildEveryShape(TTestChartGroup& group, IssChartShapeSink& sink)
{
    const TRect plot = group.PlotArea()->PlotRect;
    const int w = std::max(1, plot.Right - plot.Left);
    const int h = std::max(1, plot.Bottom - plot.Top);
    for (TssChartSeries* series : group.VisibleSeries()) {
        TssSeriesDatas& values = series->GetSeriesValues(1);
        const int n = std::min(values.Count(), 20);
        std::vector<QPoint> points;
        std::vector<int> indexes;
        for (int p = 0; p < n; ++p) {
            double v = 0;
            const TssValue* value = values.GetValue(p);
            if (!value || !group.GetNumericValue(*value, v) || !std::isfinite(v))
                v = 0;
            const int x = plot.Left + w * p / std::max(1, n);
            const int y = plot.Bottom - int(h * std::clamp(v / 10.0, -1.0, 1.0));
            const TRect bar{x, y, x + w / std::max(1, 2 * n), plot.Bottom};
            const int shape = sink.AddBar(series, p, bar, p % 2 == 1);
            sink.SetShare(shape, v, v);
            sink.AddPie(series, p, plot, plot, p, 0.5);
            sink.AddDoughnut(series, p, TRect{plot.Left + 2, plot.Top + 2, plot.Right - 2, plot.Bottom - 2}, plot, p,
                             0.5);
            sink.AddBubble(series, p, x, y, 3, v < 0, p % 3 == 0);
            sink.AddMarker(series, p, x, y);
            points.emplace_back(x, y);
            indexes.push_back(p);
            if (std::optional<TssChartTextShape> label = series->BuildLabelShape(p, false, true, v, 0))
                sink.AddTextAtBar(*label, bar, QSizeF(w, h), false, TssLabelPosition::OutEnd);
        }
        sink.AddPolyline(series, 0, points, indexes, true);
        sink.AddPolygon(series, 0, points);
    }
}

void Fuzz(const QByteArray& part)
{
    TssChart chart(DataSheet());
    chart.SetLogSink([](int, const QString&) {});
    chart.LoadFromXmlText(part);
    for (bool xlsx : {false, true}) {
        TChartXmlTestWriter writer(xlsx);
        chart.SaveToXml(writer);
        TssChart again(DataSheet());
        again.SetLogSink([](int, const QString&) {});
        again.LoadFromXmlText(writer.Text().toUtf8());
    }
    // The package save on a stream, through the program's own XML writer.
    TFuzzPictures pictures;
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    WriteChartPart(chart, stream, {TssChartForm::Package, &pictures, nullptr});
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::blue);
    QPainter painter(&image);
    chart.Renderer()->RenderToCanvas(painter, TRect{2, 2, 38, 28}, 1.0, false);
    chart.Renderer()->RenderToCanvas(painter, TRect{2, 2, 38, 28}, 1.0, true);
    QString hint;
    chart.Hints()->GetHintText(10, 10, hint);
}

template <class TGroup>
void RegisterRealGroup(const char* element)
{
    ChartGraphics()->Register(QString::fromLatin1(element), [](TssChartPlotArea* plotArea) {
        return std::make_unique<TGroup>(plotArea);
    });
}

} // namespace

// Everything made once is made before the first input, so that the leak
// check after each input sees only what that input left.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    TChartPatternVocabulary::Initialize();
    static TTestChartFactory groups;
    TTestChartGroup::BuildHook = BuildEveryShape;
    // Bars are a real group: their scales, labels and layout are what the bar seeds reach.
    ChartGraphics()->Register(QStringLiteral("barChart"), [](TssChartPlotArea* plotArea) {
        return std::make_unique<TssBarChart>(plotArea);
    });
    // So are the line, area, scatter, bubble and radar groups their seeds are written for.
    RegisterRealGroup<TssLineChart>("lineChart");
    RegisterRealGroup<TssAreaChart>("areaChart");
    RegisterRealGroup<TssScatterChart>("scatterChart");
    RegisterRealGroup<TssBubbleChart>("bubbleChart");
    RegisterRealGroup<TssRadarChart>("radarChart");
    static int argc = 1;
    static char name[] = "chart_part_fuzz";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    (void)application;
    (void)DataSheet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    try {
        Fuzz(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const Exception&) {
        // Refused input: the chart's reader would drop the chart with this message.
    }
    return 0;
}
