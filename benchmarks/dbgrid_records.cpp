// The data-aware grid over a memory data set of 25,000 to 100,000 records: appending them (one by one
// with the grid listening, and inside one controls bracket), showing the grid, sorting by a currency
// column, grouping by a text column of 100 values, and filling a currency column's filter drop-down.
#include "BenchmarkSupport.h"
#include "columns/dbgrid/QelGrComs.h"
#include "platform/dbgrid/TdxDBGrid.h"
#include "platform/treelistcolumns/TdxTreeListColumnClasses.h"

#include <benchmark/benchmark.h>

namespace
{

// Builds a grid over an in-memory data set and times its work on many records. Each benchmark uses
// a Subject, whose constructor opens a three-field data set, adds a column per field and links the
// grid through the data source. The append and show benchmarks build a new Subject each pass with
// the timer stopped, while sorting, grouping and the drop-down reuse one filled Subject. Member
// order matters: the grid is destroyed before the source and data set.
struct Subject {
    TMemoryDataSet data;
    TDataSource source;
    TdxDBGrid grid;
    TQelGridCurrencyColumn *amount = nullptr;
    TQelGridColumn *region = nullptr;

    Subject()
    {
        data.AddField(QStringLiteral("Region"), ftString, 20);
        data.AddField(QStringLiteral("Amount"), ftString, 20);
        data.AddField(QStringLiteral("Name"), ftString, 40);
        data.Open();
        source.SetDataSet(&data);
        // Registration comes before the first CreateColumnOfClass, which picks the class by name.
        // The casts are unchecked, so each name must agree with its cast type.
        RegisterQelGridColumnClasses();
        region = static_cast<TQelGridColumn *>(CreateColumnOfClass(QStringLiteral("TQelGridColumn"), &grid));
        region->FieldName = QStringLiteral("Region");
        amount = static_cast<TQelGridCurrencyColumn *>(
            CreateColumnOfClass(QStringLiteral("TQelGridCurrencyColumn"), &grid));
        amount->FieldName = QStringLiteral("Amount");
        amount->SummaryType = cstSum;
        auto *name =
            static_cast<TQelGridColumn *>(CreateColumnOfClass(QStringLiteral("TQelGridColumn"), &grid));
        name->FieldName = QStringLiteral("Name");
        grid.SetDataSource(&source);
        grid.resize(600, 400);
    }
    void append(int count)
    {
        // The three fields sit at 1, 2 and 3 in the order they were added, not from 0.
        TField *r = data.Fields(1), *a = data.Fields(2), *n = data.Fields(3);
        for (int i = 0; i < count; ++i) {
            data.Append();
            // 7919 leaves 19 modulo 100, which shares no factor with 100, so 100 records in a row
            // get 100 different regions: 0, 19, 38 and so on.
            r->SetAsString(QStringLiteral("Region %1").arg((i * 7919) % 100));
            a->SetAsString(QString::number(double((i * 104729) % 1000003) / 100.0, 'f', 2));
            n->SetAsString(QStringLiteral("Message %1").arg(i));
            data.Post();
        }
    }
    // Appends inside one controls bracket: the grid loads once at the end.
    void appendBracketed(int count)
    {
        data.DisableControls();
        append(count);
        data.EnableControls();
    }
};

// 25,000 to 100,000 records, timed in milliseconds.
void recordCounts(benchmark::internal::Benchmark *b)
{
    // Range takes both ends and the powers of 2 between them, so the counts are 25000, 32768,
    // 65536 and 100000.
    b->RangeMultiplier(2)->Range(25000, 100000)->Unit(benchmark::kMillisecond);
}

void BM_AppendListening(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Subject s;
        state.ResumeTiming();
        s.append(count);
        benchmark::DoNotOptimize(s.grid.Count());
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_AppendListening)->Apply(recordCounts)->Complexity(benchmark::oN);

void BM_AppendInControlsBracket(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Subject s;
        state.ResumeTiming();
        s.appendBracketed(count);
        benchmark::DoNotOptimize(s.grid.Count());
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_AppendInControlsBracket)->Apply(recordCounts)->Complexity(benchmark::oN);

void BM_Show(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Subject s;
        s.appendBracketed(count);
        state.ResumeTiming();
        s.grid.show();
        // Handles the events that show() leaves in the queue, so their work counts in the time.
        QCoreApplication::processEvents();
        s.grid.grab(); // paints the first page
        state.PauseTiming();
        s.grid.hide();
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_Show)->Apply(recordCounts)->Complexity(benchmark::oN);

void BM_SortByCurrency(benchmark::State &state)
{
    const int count = int(state.range(0));
    Subject s;
    s.appendBracketed(count);
    bool down = false;
    for (auto _ : state) {
        // Flipping the direction makes each pass ask for a new order: up, down, up. With a fixed
        // direction, later passes would request the order already set.
        s.amount->SetSorted(down ? csDown : csUp);
        s.grid.RefreshRows();
        down = !down;
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_SortByCurrency)->Apply(recordCounts)->Complexity(benchmark::oNLogN);

void BM_GroupByRegion(benchmark::State &state)
{
    const int count = int(state.range(0));
    Subject s;
    s.appendBracketed(count);
    for (auto _ : state) {
        s.region->SetGroupIndex(0);
        s.grid.ApplyPendingRefresh();
        benchmark::DoNotOptimize(s.grid.Count());
        // Ungroups with the timer stopped, so the next pass starts from a flat grid and has to
        // group again.
        state.PauseTiming();
        s.region->SetGroupIndex(-1);
        s.grid.ApplyPendingRefresh();
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_GroupByRegion)->Apply(recordCounts)->Complexity(benchmark::oNLogN);

void BM_FillCurrencyDropDown(benchmark::State &state)
{
    const int count = int(state.range(0));
    Subject s;
    s.appendBracketed(count);
    for (auto _ : state) {
        // Column 1 is Amount, the second column the constructor creates; another creation order
        // would change what is measured.
        const TdxFilterValueList list = s.grid.FilterValues(1);
        benchmark::DoNotOptimize(list.Sorted().size());
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_FillCurrencyDropDown)->Apply(recordCounts)->Complexity(benchmark::oNLogN);

} // namespace

SORVATH_BENCHMARK_MAIN()
