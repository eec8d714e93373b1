// 20,000 history-like rows (id, action, type, state, start, end, user)
// loaded into a list and sorted by start date: the list component against a
// QTreeView over QStandardItemModel and QSortFilterProxyModel with the same
// rows. Grouping by one column is timed beside them. Run offscreen.

#include "common/text/FormatDateTime.h"
#include "forms/grid/HxGridView.h"

#include <QApplication>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Times loading and sorting the same generated rows in two list widgets, and grouping them in the
// first. Rows() makes the data once and main() calls it before the benchmarks start, so generation
// is not timed. Each iteration then builds its widgets anew, fills them, sorts or groups, and
// destroys them, all within the measured time. THistoryGrid and the standard model use the same
// column order, which the sort and group indexes depend on.
constexpr int kRows = 20000;

struct TRow {
    int Id;
    QString Action;
    QString Type;
    QString State;
    TDateTime Start;
    TDateTime End;
    QString User;
};

const std::vector<TRow>& Rows()
{
    static const std::vector<TRow> rows = [] {
        // The fixed seed gives the same rows in each run, so results can be compared between runs.
        std::mt19937 random(42);
        const QStringList types{"Lancement", "Relance", "Cloture", "Integration", "Restitution", "SQL"};
        const QStringList states{"Termine", "En cours", "Erreur", "Annule"};
        std::vector<TRow> out;
        for (int i = 0; i < kRows; ++i) {
            // A date is a count of days whose fraction is the time of day: a second draw of 43200
            // adds 0.5, which is noon. Starts fall on days 44000 to 45999, at whole seconds.
            const TDateTime start = 44000 + static_cast<double>(random() % 2000) + (random() % 86400) / 86400.0;
            // The end lies 0 to 3599 seconds after the start, so no row lasts a full hour.
            out.push_back({i + 1, QStringLiteral("Action %1").arg(random() % 500), types[random() % types.size()],
                           states[random() % states.size()], start, start + (random() % 3600) / 86400.0,
                           QStringLiteral("user%1").arg(random() % 40)});
        }
        return out;
    }();
    return rows;
}

class THistoryGrid : public THxGridView {
public:
    explicit THistoryGrid(QWidget* owner) : THxGridView(owner)
    {
        // The order of these calls fixes the column numbers, 0 for Id to 6 for User. Load() writes
        // by these numbers, and the benchmarks sort on 4 (Start) and group on 2 (Type).
        AddColumn(QStringLiteral("Id"), QStringLiteral("Integer"));
        AddColumn(QStringLiteral("Action"), QStringLiteral("String"));
        AddColumn(QStringLiteral("Type"), QStringLiteral("String"));
        AddColumn(QStringLiteral("State"), QStringLiteral("String"));
        AddColumn(QStringLiteral("Start"), QStringLiteral("DateTime"));
        AddColumn(QStringLiteral("End"), QStringLiteral("DateTime"));
        AddColumn(QStringLiteral("User"), QStringLiteral("String"));
    }
    // As the lists fill their rows: dates through DateTimeToVariant.
    void Load()
    {
        // The 140,000 SetValue() calls run between BeginUpdate() and EndUpdate(), which treats
        // them as one change; the record count is set first so that the rows exist.
        View()->BeginUpdate();
        View()->SetRecordCount(kRows);
        for (int r = 0; r < kRows; ++r) {
            const TRow& row = Rows()[static_cast<size_t>(r)];
            View()->SetValue(r, 0, row.Id);
            View()->SetValue(r, 1, row.Action);
            View()->SetValue(r, 2, row.Type);
            View()->SetValue(r, 3, row.State);
            View()->SetValue(r, 4, DateTimeToVariant(row.Start));
            View()->SetValue(r, 5, DateTimeToVariant(row.End));
            View()->SetValue(r, 6, row.User);
        }
        View()->EndUpdate();
    }
};

void BM_HxGridLoadSort(benchmark::State& state)
{
    for (auto _ : state) {
        QWidget owner;
        THistoryGrid grid(&owner);
        grid.Load();
        grid.SetSortOrder(4, soAscending);
        benchmark::DoNotOptimize(grid.View()->rowCount());
    }
}

void BM_HxGridLoadGroup(benchmark::State& state)
{
    for (auto _ : state) {
        QWidget owner;
        THistoryGrid grid(&owner);
        grid.Load();
        // Type has six different texts, so the rows fall into at most six groups.
        grid.GroupByColumn(2);
        benchmark::DoNotOptimize(grid.View()->rowCount());
    }
}

void BM_StandardModelLoadSort(benchmark::State& state)
{
    for (auto _ : state) {
        QWidget owner;
        // The view is a child of a widget on the stack. Declared after its owner, it is destroyed
        // first and leaves the owner's child list, so it is not deleted twice.
        QTreeView view(&owner);
        QStandardItemModel model(0, 7);
        // Filled before the proxy and the view see it: each item set under an
        // attached proxy costs a signal round.
        model.setRowCount(kRows);
        for (int r = 0; r < kRows; ++r) {
            const TRow& row = Rows()[static_cast<size_t>(r)];
            // The model takes ownership of the items passed to setItem(), so nothing here deletes
            // them.
            model.setItem(r, 0, new QStandardItem(QString::number(row.Id)));
            model.setItem(r, 1, new QStandardItem(row.Action));
            model.setItem(r, 2, new QStandardItem(row.Type));
            model.setItem(r, 3, new QStandardItem(row.State));
            auto* start = new QStandardItem;
            // Stored as a date value rather than as text: the proxy sorts on the display role by
            // default, and dates in it compare by time.
            start->setData(DateTimeToQDateTime(row.Start), Qt::DisplayRole);
            model.setItem(r, 4, start);
            auto* end = new QStandardItem;
            end->setData(DateTimeToQDateTime(row.End), Qt::DisplayRole);
            model.setItem(r, 5, end);
            model.setItem(r, 6, new QStandardItem(row.User));
        }
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        view.setModel(&proxy);
        // The sort comes after the view is attached, so the time includes the view's response to
        // the new order.
        proxy.sort(4, Qt::AscendingOrder);
        benchmark::DoNotOptimize(proxy.rowCount());
    }
}

} // namespace

BENCHMARK(BM_HxGridLoadSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandardModelLoadSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HxGridLoadGroup)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Qt reads this variable when the application object is constructed, so it must be set before
    // the next line.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Rows();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
