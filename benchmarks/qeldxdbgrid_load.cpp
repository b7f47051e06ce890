// The pivot grid over 100,000 and 200,000 rows of 20 result-set columns: a dynamic load (the
// columns rebuilt from names of every kind and an attribute column), a load with a multi-value
// column as well, each from a cached result and from a cursor; regrouping by one and by two
// columns; filling a column's filter drop-down; and, beside them, a QStandardItemModel fill of the
// same cells. Each must grow linearly: the program fails when 200,000 rows take more than 2.2 times
// as long as 100,000, both sizes measured in turns within each repetition, the median of five
// repetitions counting. The load of 100,000 rows may take at most twice the item-model fill, measured
// in turns, with neither shown and with both shown (the grid, a QTreeView over the model), and the
// peak memory of the load of 300,000 rows at most twice the fill's, each measured in a process of
// its own.
#include "BenchmarkSupport.h"
#include "broker/BrokerDataFolder.h"
#include "broker/include/CoQelBroker.h"
#include "broker/include/ServerRow.h"
#include "columns/dbgrid/QelGrComs.h"
#include "columns/pivotgrid/QelDxDBGrid.h"
#include "columns/pivotgrid/QelDxDBGridHooks.h"

#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <malloc.h>
#include <map>
#include <optional>
#include <string>

namespace
{

// 18 dynamic names of every kind, the attributes column and the multi-value column.
const char *const ColumnNames[] = {"MAIN_NAME__T",   "MAIN_REGION__T",   "MAIN_TOWN__T",   "MAIN_CODE_ID",
                                   "MAIN_PIC_IM",    "MAIN_SECRET__H",   "COSTS_PLAN__D",  "COSTS_UNITS__I",
                                   "COSTS_SHARE__P", "COSTS_RATE_P3",    "COSTS_PRICE__M", "DATES_DUE_DA",
                                   "DATES_DAY_DT",   "DATES_MONTH_MM",   "DATES_YEAR_YY",  "DATES_QTR_QQ",
                                   "DATES_TIME_TM",  "MAIN_STATUS_7_DF", "MAIN_ATTS_AT",   "TAGS"};
constexpr int ColumnTotal = int(std::size(ColumnNames));

QString ident(int k, char c)
{
    return QStringLiteral("%1").arg(k, 31, 10, QLatin1Char('0')) + QLatin1Char(c);
}

// The rows of one size, made once: texts drawn from small pools share their storage.
struct Rows {
    QStringList columns;
    QList<RowPtr> rows;
    std::vector<QStringList> cells; // the same texts for the item-model fill

    explicit Rows(int count)
    {
        for (const char *name : ColumnNames)
            columns << QString::fromLatin1(name);
        QStringList regions, towns, attributes, tags, dates;
        for (int i = 0; i < 100; ++i)
            regions << QStringLiteral("Region %1").arg(i);
        for (int i = 0; i < 1000; ++i) // ten towns in each region
            towns << QStringLiteral("Town %1").arg(i);
        for (int k = 0; k < 5; ++k)
            attributes << QStringLiteral(
                              "s\n1\nProject\nColour\n%1Name %2\nred %2\rm\n3\nRisks\nLevel\n%3Risk %2\n%2.5")
                              .arg(ident(k, 'a') + ident(k, 'b') + ident(k, 'c'))
                              .arg(k)
                              .arg(ident(k, 'd') + ident(k, 'e') + ident(k, 'f'));
        for (int k = 0; k < 7; ++k)
            tags << QStringLiteral("t%1;t%2").arg(k).arg((k * 3) % 7);
        for (int d = 1; d <= 28; ++d)
            dates << QStringLiteral("2024-03-%1 10:00:00").arg(d, 2, 10, QLatin1Char('0'));
        rows.reserve(count);
        cells.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            const QStringList values{QStringLiteral("Element %1").arg(i),
                                     regions[(i * 7919) % 100],
                                     towns[(i * 7919) % 100 * 10 + i % 10],
                                     QString::number(i),
                                     QStringLiteral("1"),
                                     QStringLiteral("hidden"),
                                     QString::number((i % 1000) / 8.0),
                                     QString::number(i % 50),
                                     QString::number(i % 10000),
                                     QString::number(i % 333),
                                     QString::number((i * 31) % 100000 / 100.0),
                                     dates[i % 28],
                                     QString::number(1 + i % 28),
                                     QString::number(1 + i % 12),
                                     QStringLiteral("2024"),
                                     QString::number(1 + i % 4),
                                     QStringLiteral("10:00"),
                                     QString::number(i % 3),
                                     attributes[i % 5],
                                     tags[i % 7]};
            auto row = std::make_shared<RowData>();
            row->cols.reserve(ColumnTotal);
            for (int c = 0; c < ColumnTotal; ++c)
                row->cols.append({columns[c], values[c]});
            rows.append(row);
            cells.push_back(values);
        }
    }

    // A cached result: element 0 is the tree node whose children are the rows.
    Variant cached() const
    {
        std::vector<ServerNodePtr> children;
        children.reserve(size_t(rows.size()));
        for (const RowPtr &row : rows)
            children.push_back(ServerNode::make(row));
        auto head = std::make_shared<RowData>();
        for (const QString &column : columns)
            head->cols.append({column, QString()});
        ServerNodePtr node = ServerNode::make(head);
        node->setChildren(std::move(children));
        VariantArray result;
        result.append(Variant(node));
        return Variant(result);
    }
    Variant cursor() const { return Variant(std::make_shared<RowCursor>(columns, rows)); }
};

const Rows &rowsOf(int count)
{
    static std::map<int, std::unique_ptr<Rows>> made;
    auto &rows = made[count];
    if (!rows)
        rows = std::make_unique<Rows>(count);
    return *rows;
}

// The grid on its data set. Without DynamicColumns its columns are the ones a dynamic load makes
// from the same names, built once, with a multi-value column beside them.
struct Subject {
    TMemoryDataSet data;
    TDataSource source;
    TQelDxDBGrid grid;
    Variant result;

    Subject(const Rows &rows, bool dynamic, bool cache)
    {
        source.SetDataSet(&data);
        grid.SetDataSource(&source);
        grid.QelBroker = 1;
        grid.WithCache = cache;
        grid.OverrideSelect = [this](QObject *, const Variant &, int, int, int, Variant &out) {
            out = result;
        };
        grid.resize(800, 600);
        if (!dynamic) {
            grid.WithCache = false;
            grid.BuildDynamicColumns(rows.cursor());
            grid.WithCache = cache;
            auto *tags = new TQelGridMultyColumn(&grid);
            tags->SetName(QStringLiteral("colTAGS"));
            tags->QelKey = QStringLiteral("TAGS");
            tags->Separator = QStringLiteral(";");
        }
        grid.DynamicColumns = dynamic;
    }
    // The server's answer, made before the load as the broker would hand it over.
    void prepare(const Rows &rows) { result = grid.WithCache ? rows.cached() : rows.cursor(); }
    void load() { grid.LoadGrid(nullptr, false, false); }
    void load(const Rows &rows)
    {
        prepare(rows);
        load();
    }
    int column(const char *name) const { return grid.ColumnByName(QString::fromLatin1(name))->Index(); }
};

constexpr int kSmallRows = 100000, kLargeRows = 200000;
constexpr int kTurnRepetitions = 5;

// Each case's times at both row counts and its growth, one of each per repetition.
struct Growth {
    std::vector<double> small, large, ratios;
};
std::map<std::string, Growth> g_growth;

// One run of a case at a row count: its data made ready untimed, then the timed part, whose seconds
// it returns; a failed check calls state.SkipWithError.
using Turn = std::function<double(benchmark::State &state, int rows)>;

// The case at 100,000 and at 200,000 rows in every repetition, each run timed in this thread's
// processor time: 100,000 rows, 200,000, 100,000, 200,000, so that a change of machine load within the
// repetition weighs on both sizes alike and one between repetitions does not show as growth; the
// quicker of each size's two runs counts, since another program's burst only ever adds time. The time
// reported is the larger size's.
// A case whose timed part fills the grid (Heap::Kept) runs on a heap that keeps freed memory, after an
// untimed run at 200,000 rows has faulted in the pages the timed runs reuse: a fresh page's cost
// varies with the host, and the larger size faults twice as many. A case that times a walk over a grid
// loaded untimed (Heap::Trimmed) hands the freed memory back after every run instead, so that each
// grid is laid out in fresh memory in the order it was loaded, as a program's first load is, not
// scattered over the holes the runs before it left.
enum class Heap { Kept, Trimmed };
void inTurns(benchmark::State &state, const char *name, Heap heapUse, const Turn &turn)
{
    std::optional<bench::HeapKept> heap;
    if (heapUse == Heap::Kept) {
        heap.emplace();
        if (!heap->kept()) {
            state.SkipWithError("the heap does not keep freed memory");
            return;
        }
        rowsOf(kSmallRows); // made before the untimed run, so that they take none of the pages it leaves
        turn(state, kLargeRows);
        if (state.error_occurred())
            return;
    }
    Growth &growth = g_growth[name];
    for (auto _ : state) {
        double seconds[2] = {-1, -1}; // small, large
        for (const int rows : {kSmallRows, kLargeRows, kSmallRows, kLargeRows}) {
            const double taken = turn(state, rows);
            if (heapUse == Heap::Trimmed)
                malloc_trim(0);
            if (state.error_occurred())
                return;
            double &quickest = seconds[rows == kLargeRows ? 1 : 0];
            quickest = quickest < 0 ? taken : std::min(quickest, taken);
        }
        state.SetIterationTime(seconds[1]);
        state.counters["small_ms"] = seconds[0] * 1000;
        state.counters["large_ms"] = seconds[1] * 1000;
        state.counters["growth"] = seconds[0] > 0 ? seconds[1] / seconds[0] : 0;
        growth.small.push_back(seconds[0]);
        growth.large.push_back(seconds[1]);
        growth.ratios.push_back(seconds[0] > 0 ? seconds[1] / seconds[0] : 0);
    }
}

// Five repetitions of one run at each size.
void turns(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond)->Repetitions(kTurnRepetitions)->Iterations(1)->UseManualTime();
}

// Reads and writes a buffer larger than the processor's caches, so that the next run finds none of
// its data there, as a user's action after other work does.
void evictCaches()
{
    static std::vector<char> buffer(size_t(256) << 20, 1);
    for (size_t i = 0; i < buffer.size(); i += 64)
        buffer[i] = char(buffer[i] + 1);
    benchmark::DoNotOptimize(buffer.data());
}

// The mean seconds of run, each run on cold caches, repeated until the runs add up to at least
// atLeast seconds: repeated warm, a grid that fits the caches would run faster than one that does
// not, which shows as growth.
template <class Run> double meanOfColdRuns(double atLeast, const Run &run)
{
    double total = 0;
    int runs = 0;
    do {
        evictCaches();
        const double start = bench::ThreadSeconds();
        run();
        total += bench::ThreadSeconds() - start;
        ++runs;
    } while (total < atLeast);
    return total / runs;
}

void load(benchmark::State &state, const char *name, bool dynamic, bool cache)
{
    inTurns(state, name, Heap::Kept, [dynamic, cache](benchmark::State &s, int count) {
        const Rows &rows = rowsOf(count);
        auto subject = std::make_unique<Subject>(rows, dynamic, cache);
        subject->prepare(rows);
        const double start = bench::ThreadSeconds();
        subject->load();
        const double seconds = bench::ThreadSeconds() - start;
        benchmark::DoNotOptimize(subject->data.RecordCount());
        if (subject->data.RecordCount() != rows.rows.size())
            s.SkipWithError("rows missing");
        return seconds;
    });
}

void BM_LoadDynamicCached(benchmark::State &state)
{
    load(state, "BM_LoadDynamicCached", true, true);
}
BENCHMARK(BM_LoadDynamicCached)->Apply(turns);

void BM_LoadDynamicCursor(benchmark::State &state)
{
    load(state, "BM_LoadDynamicCursor", true, false);
}
BENCHMARK(BM_LoadDynamicCursor)->Apply(turns);

void BM_LoadMultiValueCached(benchmark::State &state)
{
    load(state, "BM_LoadMultiValueCached", false, true);
}
BENCHMARK(BM_LoadMultiValueCached)->Apply(turns);

void BM_LoadMultiValueCursor(benchmark::State &state)
{
    load(state, "BM_LoadMultiValueCursor", false, false);
}
BENCHMARK(BM_LoadMultiValueCursor)->Apply(turns);

void regroup(benchmark::State &state, const char *name, int columns)
{
    inTurns(state, name, Heap::Kept, [columns](benchmark::State &, int count) {
        const Rows &rows = rowsOf(count);
        Subject subject(rows, false, true);
        subject.load(rows);
        auto *region = subject.grid.ColumnLink(subject.column("colMAIN_REGION__T"));
        auto *town = subject.grid.ColumnLink(subject.column("colMAIN_TOWN__T"));
        const double start = bench::ThreadSeconds();
        region->SetGroupIndex(0);
        if (columns > 1)
            town->SetGroupIndex(1);
        subject.grid.ApplyPendingRefresh();
        benchmark::DoNotOptimize(subject.grid.Count());
        return bench::ThreadSeconds() - start;
    });
}

void BM_RegroupByOneColumn(benchmark::State &state)
{
    regroup(state, "BM_RegroupByOneColumn", 1);
}
BENCHMARK(BM_RegroupByOneColumn)->Apply(turns);

void BM_RegroupByTwoColumns(benchmark::State &state)
{
    regroup(state, "BM_RegroupByTwoColumns", 2);
}
BENCHMARK(BM_RegroupByTwoColumns)->Apply(turns);

// A short run: repeated on cold caches for a quarter of a second at each size, the mean counting.
void BM_FillFilterDropDown(benchmark::State &state)
{
    inTurns(state, "BM_FillFilterDropDown", Heap::Trimmed, [](benchmark::State &, int count) {
        const Rows &rows = rowsOf(count);
        Subject subject(rows, false, true);
        subject.load(rows);
        const int town = subject.column("colMAIN_TOWN__T");
        return meanOfColdRuns(0.25, [&subject, town] {
            const TdxFilterValueList list = subject.grid.FilterValues(town);
            benchmark::DoNotOptimize(list.Sorted().size());
        });
    });
}
BENCHMARK(BM_FillFilterDropDown)->Apply(turns);

void fillModel(QStandardItemModel &model, const Rows &rows)
{
    for (const QStringList &values : rows.cells) {
        QList<QStandardItem *> items;
        items.reserve(ColumnTotal);
        for (const QString &value : values)
            items.append(new QStandardItem(value));
        model.appendRow(items);
    }
}

void BM_StandardItemModelFill(benchmark::State &state)
{
    inTurns(state, "BM_StandardItemModelFill", Heap::Kept, [](benchmark::State &, int count) {
        const Rows &rows = rowsOf(count);
        QStandardItemModel model(0, ColumnTotal);
        const double start = bench::ThreadSeconds();
        fillModel(model, rows);
        const double seconds = bench::ThreadSeconds() - start;
        benchmark::DoNotOptimize(model.rowCount());
        model.clear();
        return seconds;
    });
}
BENCHMARK(BM_StandardItemModelFill)->Apply(turns);

// The dynamic load from a cached result and the item-model fill of the same rows and columns take
// turns, each going first every other round, on a tidy heap, timed in this thread's processor time;
// shown (1), the grid and a QTreeView over the model are shown on screen at the same size. The time
// reported is the load's, the counter "ratio" the load's over the fill's (at most 2 wanted at
// 100,000 rows).
std::map<bool, std::vector<double>> g_loadRatios; // shown -> per repetition at 100,000 rows

void BM_LoadBesideModelFill(benchmark::State &state)
{
    const Rows &rows = rowsOf(int(state.range(0)));
    const bool shown = state.range(1) != 0;
    double load = 0, fill = 0;
    bool loadFirst = true;
    for (auto _ : state) {
        double loaded = 0, filled = 0;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == loadFirst) {
                auto subject = std::make_unique<Subject>(rows, true, true);
                subject->prepare(rows);
                if (shown)
                    bench::ShowLaidOut(subject->grid, 800, 600);
                const double start = bench::ThreadSeconds();
                subject->load();
                if (shown)
                    bench::Settle();
                loaded = bench::ThreadSeconds() - start;
                if (subject->data.RecordCount() != rows.rows.size() ||
                    subject->grid.Count() != rows.rows.size())
                    state.SkipWithError("rows missing");
            } else {
                QStandardItemModel model(0, ColumnTotal);
                std::unique_ptr<QTreeView> view;
                if (shown) {
                    view = std::make_unique<QTreeView>();
                    view->setUniformRowHeights(true);
                    view->setModel(&model);
                    bench::ShowLaidOut(*view, 800, 600);
                }
                const double start = bench::ThreadSeconds();
                fillModel(model, rows);
                if (shown)
                    bench::Settle();
                filled = bench::ThreadSeconds() - start;
                if (model.rowCount() != rows.rows.size())
                    state.SkipWithError("rows missing");
            }
            malloc_trim(0);
        }
        loadFirst = !loadFirst;
        state.SetIterationTime(loaded);
        load += loaded;
        fill += filled;
    }
    const double n = double(std::max<qint64>(1, state.iterations()));
    state.counters["load_ms"] = load * 1000 / n;
    state.counters["model_ms"] = fill * 1000 / n;
    state.counters["ratio"] = fill > 0 ? load / fill : 0;
    if (state.range(0) == 100000)
        g_loadRatios[shown].push_back(fill > 0 ? load / fill : 0);
}
BENCHMARK(BM_LoadBesideModelFill)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->ArgNames({"rows", "shown"})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->Iterations(1)
    ->UseManualTime();

// ---------------------------------------------------------------- memory

constexpr int kMemoryRows = 300000;

// One side in a process of its own: the rows and the server's answer made, then the grid's load
// (side 0) or the item-model fill (side 1); prints the growth of the peak resident set over the
// process before the load and the rows loaded. Returns the process's exit code.
int memoryChild(int side, int count)
{
    const Rows &rows = rowsOf(count);
    std::unique_ptr<Subject> subject;
    QStandardItemModel model(0, ColumnTotal);
    if (side == 0) {
        subject = std::make_unique<Subject>(rows, true, true);
        subject->prepare(rows);
    }
    bench::Settle();
    malloc_trim(0);
    const qint64 before = bench::StatusBytes("VmRSS");
    if (!bench::ResetPeakMemory())
        return 2;
    if (subject)
        subject->load();
    else
        fillModel(model, rows);
    bench::Settle();
    const qint64 peak = bench::StatusBytes("VmHWM");
    std::printf("%lld %lld\n", static_cast<long long>(peak - before),
                static_cast<long long>(subject ? subject->data.RecordCount() : model.rowCount()));
    std::fflush(stdout);
    std::_Exit(before < 0 || peak < 0 ? 2 : 0); // the teardown is not measured
}

// The peak memory of the load and of the fill at 300,000 rows, each in its process, in turns.
std::vector<double> g_memoryRatios, g_gridBytes, g_modelBytes;

void BM_PeakMemoryBesideModelFill(benchmark::State &state)
{
    double grid = 0, model = 0;
    int round = 0;
    for (auto _ : state) {
        double bytes[2] = {};
        for (int k = 0; k < 2; ++k) {
            const int side = (k + round) % 2;
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--memory-child=%1,%2").arg(side).arg(kMemoryRows)});
            if (!child.waitForFinished(600000) || child.exitCode() != 0) {
                state.SkipWithError("a measuring process failed");
                return;
            }
            const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
            if (figures.size() != 2 || figures[1].toInt() != kMemoryRows) {
                state.SkipWithError("a measuring process did not load every row");
                return;
            }
            bytes[side] = figures[0].toDouble();
        }
        ++round;
        grid += bytes[0];
        model += bytes[1];
        g_gridBytes.push_back(bytes[0]);
        g_modelBytes.push_back(bytes[1]);
        if (bytes[1] > 0)
            g_memoryRatios.push_back(bytes[0] / bytes[1]);
    }
    const double n = double(std::max<qint64>(1, state.iterations()));
    state.counters["grid_MB"] = grid / n / 1e6;
    state.counters["model_MB"] = model / n / 1e6;
    state.counters["ratio"] = model > 0 ? grid / model : 0;
}
BENCHMARK(BM_PeakMemoryBesideModelFill)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// Prints each case's median processor times at both sizes, its growth (the median of its
// repetitions' growths) and its time beside the item-model fill's; worst: the largest growth of the
// cases. False when one grows faster than linearly or has fewer than five growths.
bool linearGrowth(double &worst)
{
    const auto baseline = g_growth.find("BM_StandardItemModelFill");
    const double model = baseline == g_growth.end() ? 0 : bench::Median(baseline->second.small);
    bool linear = true;
    worst = 0;
    std::printf("\n%-26s %12s %12s %8s %10s\n", "benchmark", "100k rows", "200k rows", "growth", "vs model");
    for (const auto &[name, growth] : g_growth) {
        if (growth.ratios.empty())
            continue;
        const double small = bench::Median(growth.small), large = bench::Median(growth.large);
        const double ratio = bench::Median(growth.ratios);
        // The item-model fill is the yardstick, not a subject of the check.
        const bool reference = name == "BM_StandardItemModelFill";
        const bool enough = growth.ratios.size() >= size_t(kTurnRepetitions);
        const bool ok = reference || (enough && ratio <= 2.2);
        if (!reference)
            worst = std::max(worst, ratio);
        linear = linear && ok;
        std::printf("%-26s %9.1f ms %9.1f ms %7.2fx %9.2fx %s\n", name.c_str(), small * 1000, large * 1000,
                    ratio, model > 0 ? small / model : 0,
                    reference ? "(reference)"
                    : !enough ? "FEWER THAN 5 TURNS"
                    : ok      ? ""
                              : "NOT LINEAR");
    }
    return linear;
}

} // namespace

int main(int argc, char **argv)
{
    bench::OffscreenApp app(argc, argv);
    const QString childFlag = QStringLiteral("--memory-child=");
    QTemporaryDir dir;
    const TBrokerDataFolderScope folder(dir.path());
    CoQelBroker::ResetComponent();
    RegisterQelGridColumnClasses();
    TQelDxDBGridHooks untraced = DxDBGridHooks();
    untraced.Trace = nullptr;
    const TQelDxDBGridHooksScope quiet(std::move(untraced));
    if (argc == 2 && QString::fromLocal8Bit(argv[1]).startsWith(childFlag)) {
        const QStringList args = QString::fromLocal8Bit(argv[1]).mid(childFlag.size()).split(u',');
        return args.size() == 2 ? memoryChild(args[0].toInt(), args[1].toInt()) : 2;
    }
    app.RunBenchmarks();
    double worstGrowth = 0;
    const bool linear = linearGrowth(worstGrowth);
    bool goals = true;
    for (const bool shown : {false, true}) {
        const auto found = g_loadRatios.find(shown);
        if (found == g_loadRatios.end())
            continue; // not run
        const double ratio = bench::Median(found->second);
        goals = bench::ReportGoal(shown ? "pivot load 100k over item-model fill, shown"
                                        : "pivot load 100k over item-model fill, unshown",
                                  ratio, 2, "at most 2", ratio <= 2) &&
                goals;
    }
    if (!g_memoryRatios.empty()) {
        const double ratio = bench::Median(g_memoryRatios);
        std::printf("\npeak memory of 300k rows: pivot load %.0f MB, item-model fill %.0f MB\n",
                    bench::Median(g_gridBytes) / 1e6, bench::Median(g_modelBytes) / 1e6);
        goals = bench::ReportGoal("pivot load 300k peak memory over item-model fill's", ratio, 2, "at most 2",
                                  ratio <= 2) &&
                goals;
    }
    goals =
        bench::ReportGoal("pivot load growth 100k to 200k (worst)", worstGrowth, 2, "at most 2.2", linear) &&
        goals;
    CoQelBroker::ResetComponent();
    return app.Finish(goals ? 0 : 1);
}
