// A reply of the table-data command with 10,000 rows of 30 columns (texts,
// decimals, dates, a few NULL cells), decoded and shown to the first paint:
// the table data grid (rows, best fit, NULL marks) against a QTreeView over
// QStandardItemModel filled with the same decoded rows and fitted to its
// contents. The decoding alone is timed beside them. Run offscreen.

#include "forms/compartments/HxViewTableDataForm.h"
#include "hxclient/commands/HxViewTableData.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 30;

// Every tenth column a decimal, every fifteenth a date; the rest texts.
QString ColumnType(int c)
{
    // The two tests cannot both hold, as c % 5 would have to be 4 and 3 at once. Of the 30
    // columns, 4 and 19 are dates, 3, 13 and 23 decimals, and the other 25 texts.
    if (c % 15 == 4)
        return QStringLiteral("System.DateTime");
    if (c % 10 == 3)
        return QStringLiteral("System.Decimal");
    return QStringLiteral("System.String");
}

// Built on the first call and kept, with a fixed seed, so the decoding and both views work on one
// and the same text.
const QString& Payload()
{
    static const QString payload = [] {
        std::mt19937 random(7);
        // The number ahead of the tab is 30000, three times the lines that follow; Decode checks
        // the lines against kRows, not against it.
        QString xml = QStringLiteral("%1\t<root><Table>").arg(kRows * 3);
        for (int c = 0; c < kColumns; ++c)
            xml += QStringLiteral("<Column Name=\"COL_%1\" Type=\"%2\"/>").arg(c).arg(ColumnType(c));
        xml += QStringLiteral("</Table><Lines>");
        for (int r = 0; r < kRows; ++r) {
            xml += QStringLiteral("<L>");
            for (int c = 0; c < kColumns; ++c) {
                if (random() % 50 == 0) {
                    xml += QStringLiteral("<C N=\"1\"/>");
                    continue;
                }
                const QString type = ColumnType(c);
                QString text;
                // Days stop at 28 so that each is valid in every month. Decimals take a comma and
                // two padded digits: 1234 and 7 give 1234,07.
                if (type == QLatin1String("System.DateTime"))
                    text = QStringLiteral("%1/%2/2026 00:00:00").arg(1 + random() % 28, 2, 10, QChar(u'0')).arg(1 + random() % 12, 2, 10, QChar(u'0'));
                else if (type == QLatin1String("System.Decimal"))
                    text = QStringLiteral("%1,%2").arg(random() % 1000000).arg(random() % 100, 2, 10, QChar(u'0'));
                else
                    text = QStringLiteral("Valeur %1-%2").arg(r).arg(random() % 100000);
                xml += QStringLiteral("<C>") + text + QStringLiteral("</C>");
            }
            xml += QStringLiteral("</L>");
        }
        return xml + QStringLiteral("</Lines></root>");
    }();
    return payload;
}

// Stops the process when the line count is not kRows, so that a short or failed decoding is not
// timed as a fast one.
std::unique_ptr<THxViewTableData> Decode()
{
    qint32 total = 0;
    QString error;
    std::unique_ptr<THxViewTableData> data = DecodeTableData(Payload(), total, error);
    if (!data || data->Lines.Count() != kRows)
        qFatal("table data not decoded: %s", qPrintable(error));
    return data;
}

void BM_TableDataDecode(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Decode());
}

// Decoding is inside the timed loop here and in BM_StandardModelShow; taking off
// BM_TableDataDecode leaves about the cost of the display.
void BM_TableDataGridShow(benchmark::State& state)
{
    for (auto _ : state) {
        QWidget owner;
        owner.resize(900, 600);
        THxTableDataGrid grid(&owner);
        owner.show();
        grid.SetData(Decode());
        grid.BuildColumns();
        grid.FillRows(kRows);
        // grab() renders the window and its children at once, so no event loop has to run for the
        // paint.
        benchmark::DoNotOptimize(owner.grab());
    }
}

void BM_StandardModelShow(benchmark::State& state)
{
    for (auto _ : state) {
        QWidget owner;
        owner.resize(900, 600);
        QTreeView view(&owner);
        view.resize(owner.size());
        view.setRootIsDecorated(false);
        view.setUniformRowHeights(false);
        owner.show();
        const std::unique_ptr<THxViewTableData> data = Decode();
        QStandardItemModel model(0, kColumns);
        QStringList captions;
        for (int c = 0; c < data->Columns.Count(); ++c)
            captions << data->Columns.GetItem(c)->Name;
        model.setHorizontalHeaderLabels(captions);
        // Sized before the cells are set, so setItem does not have to grow the model row by row.
        // The model owns the items.
        model.setRowCount(data->Lines.Count());
        for (int r = 0; r < data->Lines.Count(); ++r) {
            const auto& cells = data->Lines.GetItem(r)->Cells;
            for (size_t c = 0; c < cells.size(); ++c)
                model.setItem(r, static_cast<int>(c), new QStandardItem(cells[c].Flag ? QStringLiteral("NULL") : cells[c].Text));
        }
        // Attached only once filled, so the view does not react to each of the 300,000 items.
        view.setModel(&model);
        // Fitted width with a cap: 620 pixels become 500, 180 stay 180.
        for (int c = 0; c < kColumns; ++c) {
            view.resizeColumnToContents(c);
            view.setColumnWidth(c, std::min(view.columnWidth(c), 500));
        }
        benchmark::DoNotOptimize(owner.grab());
    }
}

} // namespace

BENCHMARK(BM_TableDataDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableDataGridShow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandardModelShow)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The platform is chosen when QApplication is constructed, so this has to come before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Builds the text now, or the first benchmark to run would have its making in the timing.
    Payload();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
