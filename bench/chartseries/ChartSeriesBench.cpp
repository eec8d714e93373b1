// What a chart does before every layout: each of ten series resolves its
// value reference into value copies paired with their cells, skipping
// hidden rows and columns and keeping its minimum and maximum. Nine series
// read A1:A10000 ... I1:I10000, the tenth the whole column J (10,000 used
// rows). The floor reads the same cells' calculated values into a list of
// copies and nothing else. Goal: Prepare at most 2x the floor.
// Run: QT_QPA_PLATFORM=offscreen ./bench_chartseries

#include "support/spreadsheet/TestWorkbook.h"
#include "spreadsheet/model/workbook/ssWorkbookHost.h"
#include "support/spreadsheet/ChartTestGroups.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kRows = 10000;
constexpr int kSeries = 10;

class TBenchHost : public IssWorkbookHost {};

struct TFixture {
    TFixture()
    {
        UseFormulaEngine();
        sheet = workbook.AddSheet(QStringLiteral("Data"));
        for (int c = 1; c <= kSeries; ++c)
            for (int r = 1; r <= kRows; ++r)
                SetNumber(sheet, c, r, c * 0.5 + r % 97);
        chart = std::make_unique<TssChart>(sheet);
        QString series;
        for (int c = 1; c <= kSeries; ++c) {
            const QString column = QString(QChar(u'A' + c - 1));
            const QString ref = c == kSeries ? QStringLiteral("Data!$%1:$%1").arg(column)
                                             : QStringLiteral("Data!$%1$1:$%1$%2").arg(column).arg(kRows);
            series += QStringLiteral("<ser><idx val=\"%1\"/><order val=\"%1\"/><val><numRef><f>%2</f></numRef></val></ser>")
                          .arg(c - 1)
                          .arg(ref);
        }
        plotArea = ReadPlotArea(*chart, QStringLiteral("<plotArea><lineChart>") + series + QStringLiteral("</lineChart></plotArea>"));
    }
    ~TFixture() { chart->SetPlotArea(nullptr); }

    TTestChartFactory factory;
    TBenchHost host;
    TssWorkbook workbook{flEN, &host};
    TssSheet* sheet = nullptr;
    std::unique_ptr<TssChart> chart;
    std::unique_ptr<TssChartPlotArea> plotArea;
};

TFixture& Fixture()
{
    static TFixture fixture;
    return fixture;
}

void BM_PrepareTenSeries(benchmark::State& state)
{
    TssChartGraphic& group = *Fixture().plotArea->Groups().front();
    for (auto _ : state) {
        group.PrepareSeries();
        benchmark::DoNotOptimize(group.VisibleSeries().size());
    }
    state.SetItemsProcessed(state.iterations() * kSeries * kRows);
}
BENCHMARK(BM_PrepareTenSeries)->Unit(benchmark::kMillisecond);

void BM_ReadValuesFloor(benchmark::State& state)
{
    TssSheet* sheet = Fixture().sheet;
    std::vector<TssValue> values;
    for (auto _ : state) {
        for (int c = 1; c <= kSeries; ++c) {
            values.clear();
            values.reserve(kRows);
            for (int r = 1; r <= kRows; ++r)
                values.push_back(*sheet->GetCalculatedValue(c, r));
            benchmark::DoNotOptimize(values.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kSeries * kRows);
}
BENCHMARK(BM_ReadValuesFloor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
