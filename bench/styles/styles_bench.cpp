// Styling a million cells with sixteen distinct looks: the cache must keep one
// record per look, and a commit must stay one hash lookup.

#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/storage/ssCellStorage.h"
#include "spreadsheet/model/styles/ssCellStyle.h"
#include "spreadsheet/model/styles/ssStyleCache.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>

namespace {

// Times a million single-cell style commits through short-lived editors that share one cell
// storage and one style cache. The first benchmark builds both afresh for each iteration and also
// measures heap growth and the record count; the second keeps them across iterations and changes
// an indent on cells that already have a style.
constexpr int kCols = 1000;
constexpr int kRows = 1000;
constexpr int kLooks = 16;

// Counts bytes in malloc's arena blocks; blocks it maps separately are reported in another field.
size_t HeapInUse() { return mallinfo2().uordblks; }

void StyleMillionCells(benchmark::State& state)
{
    TssWorkbook workbook(flEN);
    TssSheet* sheet = workbook.AddSheet(QStringLiteral("S"));
    for (auto _ : state) {
        state.PauseTiming();
        // Taken before the storage and the cache exist, so the growth covers both.
        const size_t before = HeapInUse();
        auto storage = std::make_unique<TssCellStorage>(sheet);
        auto cache = std::make_unique<TssStyleCache>(nullptr, [&] { return TssCellStorageList{storage.get()}; });
        state.ResumeTiming();

        for (int col = 0; col < kCols; ++col)
            for (int row = 0; row < kRows; ++row) {
                TssCellStyle editor(cache.get(), col, row, storage.get());
                // Neighbours down a column never share a look: column 3, row 15 gives 18 % 16 = 2,
                // hence colour 0x303030.
                const int look = (col + row) % kLooks;
                editor.GetBrush()->SetBrush(fsSolid, TssColor(0x101010 * (look + 1)), ssAutoColor);
            }

        state.PauseTiming();
        const size_t after = HeapInUse();
        state.counters["records"] = double(cache->GetStyleCount());
        state.counters["styled_cells"] = double(storage->Styles().GetCount());
        state.counters["heap_MB"] = double(after - before) / (1024.0 * 1024.0);
        state.counters["bytes_per_cell"] = double(after - before) / double(kCols * kRows);
        // Seventeen records are expected, one beyond the sixteen looks. A mismatch marks the run
        // as failed, yet the teardown below still runs.
        if (cache->GetStyleCount() != kLooks + 1)
            state.SkipWithError("one record per distinct look expected");
        // Cleared while the cache still lives; the cache then goes before the storage that its
        // callback points to.
        storage->Clear();
        cache.reset();
        storage.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kCols) * kRows);
}

// The same cells restyled: every commit finds its record already interned.
void RestyleMillionCells(benchmark::State& state)
{
    TssWorkbook workbook(flEN);
    // Declared before the cache, so it is destroyed after it.
    auto storage = std::make_unique<TssCellStorage>(workbook.AddSheet(QStringLiteral("S")));
    auto cache = std::make_unique<TssStyleCache>(nullptr, [&] { return TssCellStorageList{storage.get()}; });
    int pass = 0;
    for (auto _ : state) {
        ++pass;
        for (int col = 0; col < kCols; ++col)
            for (int row = 0; row < kRows; ++row) {
                TssCellStyle editor(cache.get(), col, row, storage.get());
                // The pass shifts every indent by one: cell 0,0 gets 1, then 2, then 3, so no pass
                // repeats a cell's previous value.
                editor.SetIndent(uint8_t((col + row + pass) % kLooks));
            }
    }
    state.counters["records"] = double(cache->GetStyleCount());
    state.SetItemsProcessed(state.iterations() * int64_t(kCols) * kRows);
    storage->Clear();
}

} // namespace

BENCHMARK(StyleMillionCells)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RestyleMillionCells)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
