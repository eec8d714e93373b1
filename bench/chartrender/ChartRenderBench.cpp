// A 600 x 400 chart repainted onto a 1920 x 1080 canvas while its cache
// bitmap is current (state Drawn, same pixel size): the cost should be the
// copy of the bitmap. The floor is QPainter::drawImage of a bitmap of the same
// size. Goal: at most 1.2x the floor. Run offscreen:
// QT_QPA_PLATFORM=offscreen ./bench_chartrender

#include "spreadsheet/drawingml/Units.h"
#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/paint/charts/ssChartRenderer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

constexpr TRect kRect{200, 150, 800, 550};

QImage Canvas()
{
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

void BM_CachedChart(benchmark::State& state)
{
    TssChart chart(nullptr);
    TssChartRenderer renderer(chart);
    chart.ChartAreaProperties().SetFill(TssSolidFill::CreateFromColor(&chart, RGBToColor(221, 235, 247)));
    QImage canvas = Canvas();
    QPainter painter(&canvas);
    renderer.RenderToCanvas(painter, kRect, 1.0, false);
    for (auto _ : state)
        renderer.RenderToCanvas(painter, kRect, 1.0, false);
    if (renderer.LayoutCount() != 1)
        state.SkipWithError("the chart was laid out again");
}

void BM_DrawImage(benchmark::State& state)
{
    QImage bitmap(kRect.Right - kRect.Left, kRect.Bottom - kRect.Top, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(QColor(221, 235, 247));
    QImage canvas = Canvas();
    QPainter painter(&canvas);
    for (auto _ : state)
        painter.drawImage(QPoint(kRect.Left, kRect.Top), bitmap);
}

BENCHMARK(BM_CachedChart)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawImage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    SetScreenPixelsPerInch(96);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
