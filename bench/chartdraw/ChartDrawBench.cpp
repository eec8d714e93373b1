// A 10,000-point polyline in a 1920 x 1080 image, drawn the way the chart
// shapes draw a series: through the backend one segment at a time, each
// segment asking its line fill for a brush and its line style for a pen
// (straight: DrawLine; smoothed: DrawCurve over all the points, one segment
// at a time). The floor is QPainter drawing the same segments, or the same
// Bézier pieces, with one pen made once. Goal: the backend at most 2x the
// floor. Run offscreen: QT_QPA_PLATFORM=offscreen ./bench_chartdraw

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/drawingml/Units.h"
#include "spreadsheet/paint/charts/ssChartBackend.h"
#include "spreadsheet/paint/charts/ssChartPainterSurface.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kPoints = 10000;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kTension = 0.5;

std::vector<QPointF> Series()
{
    std::vector<QPointF> points;
    points.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const double x = 10 + (kWidth - 20) * double(i) / (kPoints - 1);
        const double y = kHeight / 2.0 + 300 * std::sin(i * 0.013) + 120 * std::sin(i * 0.31);
        points.emplace_back(std::round(x), std::round(y));
    }
    return points;
}

QImage Canvas()
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// The Bézier piece of the cardinal spline from point i to point i + 1.
void CurvePiece(QPainterPath& path, const std::vector<QPointF>& p, int i)
{
    const int n = int(p.size());
    auto at = [&](int k) { return p[std::size_t(std::clamp(k, 0, n - 1))]; };
    const double k = kTension / 3;
    path.moveTo(at(i));
    path.cubicTo(at(i) + (at(i + 1) - at(i - 1)) * k, at(i + 1) - (at(i + 2) - at(i)) * k, at(i + 1));
}

struct TBackendFixture {
    TBackendFixture() : lineFill(TssSolidFill::CreateFromColor(&chart, RGBToColor(68, 114, 196))), line(&chart)
    {
        line.SetWidth(28575);
        line.SetCap(TssLineCap::Round);
    }
    TssChart chart;
    std::unique_ptr<TssShapeFillStyle> lineFill;
    TssShapeLineStyle line;
};

void BM_BackendStraight(benchmark::State& state)
{
    const auto points = Series();
    TBackendFixture f;
    QImage image = Canvas();
    for (auto _ : state) {
        QPainter painter(&image);
        TssChartPainterSurface surface(painter);
        TssChartBackendGdip backend;
        backend.BeginDraw(surface);
        for (int i = 0; i + 1 < kPoints; ++i)
            backend.DrawLine(int(points[i].x()), int(points[i].y()), int(points[i + 1].x()), int(points[i + 1].y()),
                             &f.chart, f.lineFill.get(), &f.line);
        backend.EndDraw();
    }
}

void BM_QPainterStraight(benchmark::State& state)
{
    const auto points = Series();
    QImage image = Canvas();
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(68, 114, 196), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (int i = 0; i + 1 < kPoints; ++i)
            painter.drawLine(points[i], points[i + 1]);
    }
}

void BM_BackendSmoothed(benchmark::State& state)
{
    const auto points = Series();
    TBackendFixture f;
    QImage image = Canvas();
    for (auto _ : state) {
        QPainter painter(&image);
        TssChartPainterSurface surface(painter);
        TssChartBackendGdip backend;
        backend.BeginDraw(surface);
        for (int i = 0; i + 1 < kPoints; ++i)
            backend.DrawCurve(points, i, 1, kTension, &f.chart, f.lineFill.get(), &f.line, QRect(0, 0, kWidth, kHeight));
        backend.EndDraw();
    }
}

void BM_QPainterSmoothed(benchmark::State& state)
{
    const auto points = Series();
    QImage image = Canvas();
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPen pen(QColor(68, 114, 196), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        for (int i = 0; i + 1 < kPoints; ++i) {
            QPainterPath piece;
            CurvePiece(piece, points, i);
            painter.strokePath(piece, pen);
        }
    }
}

BENCHMARK(BM_BackendStraight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterStraight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackendSmoothed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterSmoothed)->Unit(benchmark::kMillisecond);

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
