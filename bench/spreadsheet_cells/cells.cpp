// One million numeric cells in a sheet's value store: set, read back and
// iterated, with the heap the store holds per cell. The heap is measured with
// large blocks kept in the arena (below) or, with HX_CELLS_DEFAULT_ALLOCATOR=1
// in the environment, with the allocator as the program runs it: run both.

#include "spreadsheet/model/storage/ssValueStorage.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kCols = 100;
constexpr int kRows = 10000;   // 1,000,000 cells: a sheet of 100 columns

// Large blocks (node chunks, bucket arrays) come from the arena too, not
// from mappings of their own: a mapped block aligned on a huge page counts
// its alignment slack, and whether a block is mapped depends on the
// allocator's moving threshold, so the figure would depend on the run. The
// program itself runs with the default allocator: that figure (mappings and
// their slack counted) is the one a user's memory sees.
const bool kArenaOnly =
    !std::getenv("HX_CELLS_DEFAULT_ALLOCATOR") && mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024) == 1;

struct THeap {
    size_t Arena = 0;   // in use in the arena
    size_t Mapped = 0;  // blocks mapped on their own
};

THeap HeapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return {info.uordblks, info.hblkhd};
}

void FillByMove(TssValueStorage& store)
{
    for (int row = 1; row <= kRows; ++row) {
        for (int col = 1; col <= kCols; ++col) {
            TssValue v;
            v.SetNumber(row * 0.5 + col);
            store.SetValue(col, row, std::move(v));
        }
    }
}

// Through the owning-pointer API that cell handles use.
void BM_SetCellsOwnedValues(benchmark::State& state)
{
    for (auto _ : state) {
        auto store = std::make_unique<TssValueStorage>(7);
        for (int row = 1; row <= kRows; ++row) {
            for (int col = 1; col <= kCols; ++col)
                store->SetValue(col, row, TssValue::CreateNumber(row * 0.5 + col));
        }
        benchmark::DoNotOptimize(store->GetCount());
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCols * kRows);
}

void BM_SetCellsInPlace(benchmark::State& state)
{
    double arenaPerCell = 0, mappedPerCell = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const THeap before = HeapInUse();
        state.ResumeTiming();
        auto store = std::make_unique<TssValueStorage>(7);
        FillByMove(*store);
        state.PauseTiming();
        const THeap after = HeapInUse();
        arenaPerCell = (double(after.Arena) - double(before.Arena)) / (kCols * kRows);
        mappedPerCell = (double(after.Mapped) - double(before.Mapped)) / (kCols * kRows);
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCols * kRows);
    state.counters["bytes_per_cell"] = arenaPerCell + mappedPerCell;
    state.counters["mapped_per_cell"] = mappedPerCell;
    state.counters["arena_only"] = kArenaOnly ? 1 : 0;
}

void BM_GetCells(benchmark::State& state)
{
    TssValueStorage store(7);
    FillByMove(store);
    for (auto _ : state) {
        double sum = 0;
        for (int row = 1; row <= kRows; ++row) {
            for (int col = 1; col <= kCols; ++col)
                sum += store.GetValue(col, row)->AsNumber();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCols * kRows);
}

void BM_GetMissingCells(benchmark::State& state)
{
    TssValueStorage store(7);
    FillByMove(store);
    for (auto _ : state) {
        int found = 0;
        for (int row = kRows + 1; row <= 2 * kRows; ++row) {
            for (int col = 1; col <= kCols; ++col)
                found += store.GetValue(col, row) != nullptr;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kCols * kRows);
}

void BM_IterateCells(benchmark::State& state)
{
    TssValueStorage store(7);
    FillByMove(store);
    for (auto _ : state) {
        double sum = 0;
        TssPoint p;
        TssValue* v;
        store.BeginIterate();
        while (store.HasNext(p, v))
            sum += v->AsNumber();
        store.EndIterate();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCols * kRows);
}

} // namespace

BENCHMARK(BM_SetCellsOwnedValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetCellsInPlace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetMissingCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IterateCells)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
