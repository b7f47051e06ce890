// The column filter over a 100,000-row tree: refreshing from the cache of the last server answer
// under three criteria of 50 values each, beside the same refresh without criteria, for a flat tree
// and for 1,000 parents of 100 rows; and filling the drop-down over 100,000 rows with 10,000
// distinct texts. Every family must grow linearly (its 25,000- and 100,000-row trees measured back to
// back in each round, the median of the rounds' growths), and the filtered refresh may take at most 1.5
// times the unfiltered one and at most 1.5 times the unfiltered refresh of an answer that holds just
// the passing rows (equal work), each measured back to back on two trees in each round (the median of
// the rounds' ratios over every repetition): the program checks these after the run and fails otherwise.
#include "BenchmarkSupport.h"
#include "columns/typed/QelColumns.h"
#include "treelist/QelTreeList.h"
#include "treelist/filter/QelTreeFilter.h"
#include "treelist/filter/QelTreeFilterPopupListBox.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace
{

const char *const Keys[] = {"C1", "C2", "C3", "C4"};

// The cell texts of row i: the first three columns take 60 texts each, the fourth 10,000.
QString cell(int column, int i)
{
    switch (column) {
    case 0:
        return QStringLiteral("A%1").arg(i % 60);
    case 1:
        return QStringLiteral("B%1").arg((i / 60) % 60);
    case 2:
        return QStringLiteral("C%1").arg((i / 7) % 60);
    default:
        return QStringLiteral("Text %1").arg(i % 10000);
    }
}

bool passes(int i)
{
    return i % 60 < 50 && (i / 60) % 60 < 50 && (i / 7) % 60 < 50;
}

ServerNodePtr row(int i, int type, int children)
{
    auto data = std::make_shared<RowData>();
    data->set(QStringLiteral("ELEMENT_ID"), QString::number(i));
    data->set(QStringLiteral("ELEMENT_NAME"), QStringLiteral("Element %1").arg(i));
    data->set(QStringLiteral("TYPE_ID"), QString::number(type));
    data->set(QStringLiteral("CHILD_COUNT"), QString::number(children));
    for (int c = 0; c < 4; ++c)
        data->set(QString::fromLatin1(Keys[c]), cell(c, i));
    return ServerNode::make(data);
}

// The broker's data after a select: its root node holds the answer.
class CacheBroker : public DispatchObject
{
public:
    explicit CacheBroker(ServerNodePtr root) : m_root(std::move(root)) {}
    Variant invoke(const QString &member, DispatchKind, VariantArray &) override
    {
        if (member == QLatin1String("getData"))
            return Variant(shared_from_this());
        if (member == QLatin1String("getRootNode"))
            return Variant(m_root);
        return Variant::null();
    }

private:
    ServerNodePtr m_root;
};

// count rows: flat below the hidden root, or parents of 100 rows each. Expected rows under the
// criteria are counted alongside (a parent that fails takes its rows with it).
struct Answer {
    ServerNodePtr root;
    int rows = 0;
    int passing = 0;
};

// onlyPassing: the answer holds just the rows that pass the criteria (with the same texts), the work
// of a load that was handed the filtered rows.
Answer answer(int count, bool nested, bool onlyPassing = false)
{
    Answer a;
    std::vector<ServerNodePtr> top;
    int next = 0, made = 0;
    if (!nested) {
        for (; next < count; ++next) {
            a.passing += passes(next);
            if (!onlyPassing || passes(next)) {
                top.push_back(row(next, pmeRESOURCE, 0));
                ++made;
            }
        }
    } else {
        for (int p = 0; p < count / 100; ++p) {
            const int parentId = next++;
            std::vector<ServerNodePtr> children;
            int passingChildren = 0;
            for (int c = 0; c < 99; ++c, ++next) {
                if (!onlyPassing || passes(next))
                    children.push_back(row(next, pmeRESOURCE, 0));
                passingChildren += passes(next);
            }
            const int childCount = int(children.size());
            ServerNodePtr parent = row(parentId, pmeORGANIZATION, childCount);
            parent->setChildren(std::move(children));
            if (passes(parentId))
                a.passing += 1 + passingChildren;
            if (!onlyPassing || passes(parentId)) {
                top.push_back(parent);
                made += 1 + childCount;
            }
        }
    }
    a.rows = made;
    ServerNodePtr root = row(-1, pmeCUSTOM, int(top.size()));
    root->setChildren(std::move(top));
    a.root = root;
    return a;
}

struct FilterTree {
    TQelTreeList tree;
    explicit FilterTree(const Answer &a)
    {
        tree.SetQelBroker(pebFINSYS_EMPLOYEE_FILTER);
        tree.BestFitAfterLoad = false;
        tree.UseSecurity = false;
        for (const char *key : Keys) {
            auto *column = new QelTreelistColumn(&tree);
            column->QelKey = QString::fromLatin1(key);
            column->setObjectName(QStringLiteral("col") + column->QelKey);
            column->SetDisableFilter(false);
        }
        tree.Filter.SetActive(true);
        tree.SetBroker(Variant(std::make_shared<CacheBroker>(a.root)));
        tree.LoadFromCache = true;
    }
    void addCriteria()
    {
        for (int c = 0; c < 3; ++c) {
            QStringList values;
            for (int v = 0; v < 50; ++v)
                values << QString(QChar(u'A' + c)) + QString::number(v);
            tree.FilterValues.Add(QString::fromLatin1(Keys[c]), values.join(QStringLiteral(" or ")), values,
                                  c, QStringLiteral("col") + QString::fromLatin1(Keys[c]));
        }
    }
};

void BM_Refresh(benchmark::State &state, bool nested, bool filtered)
{
    const Answer a = answer(int(state.range(0)), nested);
    FilterTree t(a);
    if (filtered)
        t.addCriteria();
    for (auto _ : state) {
        t.tree.RefreshFromCache();
        state.PauseTiming();
        const int expected = filtered ? a.passing : a.rows;
        if (t.tree.AbsoluteCount() != expected) {
            state.SkipWithError("the refresh did not build the expected rows");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["rows"] = double(t.tree.AbsoluteCount());
}

// "shape/rows" -> the filtered refresh's time over the unfiltered one's, one a repetition.
std::map<std::string, std::vector<double>> g_filterRatios;

// "shape/rows" -> the filtered refresh's time over the unfiltered refresh of an answer that holds
// just the passing rows (the same rows built), one a repetition.
std::map<std::string, std::vector<double>> g_equalWorkRatios;

// The refresh of the filtered answer with the criteria and of the plain answer without them, in turns,
// each going first every other round; both row counts are checked every round. The ratio goes into
// `ratios` under "shape/rows", the plain side's time into the counter `plainCounter`.
void compareRefreshes(benchmark::State &state, bool nested, const Answer &plainAnswer,
                      const Answer &filteredAnswer, int plainRows, const char *plainCounter,
                      std::map<std::string, std::vector<double>> &ratios)
{
    FilterTree plain(plainAnswer), filtered(filteredAnswer);
    filtered.addCriteria();
    double plainTime = 0, filteredTime = 0;
    bool filteredFirst = false;
    std::vector<double> roundRatios;
    for (auto _ : state) {
        double round[2] = {0, 0}; // plain, filtered
        for (int turn = 0; turn < 2; ++turn) {
            const bool filter = (turn == 0) == filteredFirst;
            FilterTree &t = filter ? filtered : plain;
            const double start = bench::ThreadSeconds();
            t.tree.RefreshFromCache();
            round[filter ? 1 : 0] = bench::ThreadSeconds() - start;
        }
        plainTime += round[0];
        filteredTime += round[1];
        if (round[0] > 0)
            roundRatios.push_back(round[1] / round[0]);
        filteredFirst = !filteredFirst;
        if (plain.tree.AbsoluteCount() != plainRows ||
            filtered.tree.AbsoluteCount() != filteredAnswer.passing) {
            state.SkipWithError("the refresh did not build the expected rows");
            break;
        }
    }
    if (plainTime <= 0 || state.error_occurred())
        return;
    const double ratio = filteredTime / plainTime;
    state.counters["ratio"] = ratio;
    state.counters["filtered_ms"] = filteredTime * 1000 / double(state.iterations());
    state.counters[plainCounter] = plainTime * 1000 / double(state.iterations());
    // Each round's two refreshes ran back to back, so a slow stretch of the machine falls on both: the goal
    // is the median of these paired ratios over every round of every repetition.
    std::vector<double> &paired =
        ratios[std::string(nested ? "nested" : "flat") + "/" + std::to_string(state.range(0))];
    paired.insert(paired.end(), roundRatios.begin(), roundRatios.end());
}

// The refresh with and without the criteria, on two trees over the same answer.
void BM_RefreshFilteredOverUnfiltered(benchmark::State &state, bool nested)
{
    const Answer a = answer(int(state.range(0)), nested);
    compareRefreshes(state, nested, a, a, a.rows, "unfiltered_ms", g_filterRatios);
}

// The filtered refresh and the unfiltered refresh of the passing rows alone.
void BM_RefreshFilteredOverEqualWork(benchmark::State &state, bool nested)
{
    const Answer a = answer(int(state.range(0)), nested);
    const Answer passing = answer(int(state.range(0)), nested, true);
    compareRefreshes(state, nested, passing, a, a.passing, "passing_only_ms", g_equalWorkRatios);
}

void BM_FillDropDown(benchmark::State &state)
{
    const Answer a = answer(int(state.range(0)), false);
    FilterTree t(a);
    t.tree.RefreshFromCache();
    for (auto _ : state) {
        t.tree.FillFilterList(3, false);
        // "(All)" and the distinct texts.
        if (t.tree.FilterDropDown->count() != 1 + std::min(int(state.range(0)), 10000)) {
            state.SkipWithError("the drop-down does not list the distinct texts");
            break;
        }
    }
}

// "name" -> the seconds per call at the small and at the large size, one each a repetition.
struct GrowthTimes {
    std::vector<double> small, large;
    std::vector<double> growths; // each round's per-row growth, its two sizes run back to back
};
std::map<std::string, GrowthTimes> g_growthTimes;

const int GrowthSmall = 25000, GrowthLarge = 100000;

// What one family does to a tree in a round: a refresh from the cache (with or without the criteria)
// or the filling of the drop-down; false when the rows or the list are not what they should be.
struct GrowthSide {
    Answer answer;
    FilterTree tree;
    GrowthSide(int rows, bool nested, bool filtered) : answer(::answer(rows, nested)), tree(answer)
    {
        if (filtered)
            tree.addCriteria();
    }
};

// A family's two sizes on two trees, in turns, each going first every other round, so that a slow
// stretch of the machine falls on both.
void BM_Growth(benchmark::State &state, const std::string &name, bool nested, bool filtered, bool dropDown)
{
    GrowthSide small(GrowthSmall, nested, filtered), large(GrowthLarge, nested, filtered);
    if (dropDown) {
        small.tree.tree.RefreshFromCache();
        large.tree.tree.RefreshFromCache();
    }
    const auto run = [&](GrowthSide &side, int rows) {
        if (dropDown) {
            side.tree.tree.FillFilterList(3, false);
            return side.tree.tree.FilterDropDown->count() == 1 + std::min(rows, 10000);
        }
        side.tree.tree.RefreshFromCache();
        return side.tree.tree.AbsoluteCount() == (filtered ? side.answer.passing : side.answer.rows);
    };
    double smallTime = 0, largeTime = 0;
    bool largeFirst = false;
    GrowthTimes &times = g_growthTimes[name];
    for (auto _ : state) {
        double round[2] = {0, 0}; // small, large
        for (int turn = 0; turn < 2; ++turn) {
            const bool isLarge = (turn == 0) == largeFirst;
            const double start = bench::ThreadSeconds();
            const bool right = run(isLarge ? large : small, isLarge ? GrowthLarge : GrowthSmall);
            round[isLarge ? 1 : 0] = bench::ThreadSeconds() - start;
            if (!right) {
                state.SkipWithError("the refresh did not build the expected rows");
                return;
            }
        }
        smallTime += round[0];
        largeTime += round[1];
        if (round[0] > 0)
            times.growths.push_back((round[1] / GrowthLarge) / (round[0] / GrowthSmall));
        largeFirst = !largeFirst;
    }
    const double rounds = double(state.iterations());
    state.counters["small_ms"] = smallTime * 1000 / rounds;
    state.counters["large_ms"] = largeTime * 1000 / rounds;
    times.small.push_back(smallTime / rounds);
    times.large.push_back(largeTime / rounds);
}

// Notes whether any run failed, for the checks after the run.
class CheckingReporter : public benchmark::ConsoleReporter
{
public:
    CheckingReporter() : ConsoleReporter(OO_Tabular) {}
    bool errors = false;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            errors = errors || run.error_occurred;
        ConsoleReporter::ReportRuns(runs);
    }
};

const int Sizes[] = {25000, 50000, 100000};

} // namespace

int main(int argc, char **argv)
{
    bench::OffscreenApp app(argc, argv);
    for (const bool nested : {false, true})
        for (const bool filtered : {false, true}) {
            const std::string name = std::string("Refresh/") + (nested ? "nested" : "flat") + "/" +
                                     (filtered ? "filtered" : "unfiltered");
            auto *b = benchmark::RegisterBenchmark(name.c_str(), BM_Refresh, nested, filtered);
            for (int n : Sizes)
                b->Arg(n);
            b->Unit(benchmark::kMillisecond)->Repetitions(5);
        }
    for (const bool nested : {false, true}) {
        const std::string name = std::string("RefreshFilteredOverUnfiltered/") + (nested ? "nested" : "flat");
        auto *b = benchmark::RegisterBenchmark(name.c_str(), BM_RefreshFilteredOverUnfiltered, nested);
        for (int n : Sizes)
            b->Arg(n);
        // A fixed round count, so that every repetition adds as many paired ratios.
        b->Unit(benchmark::kMillisecond)->Iterations(8)->Repetitions(5);
    }
    for (const bool nested : {false, true}) {
        const std::string name = std::string("RefreshFilteredOverEqualWork/") + (nested ? "nested" : "flat");
        auto *b = benchmark::RegisterBenchmark(name.c_str(), BM_RefreshFilteredOverEqualWork, nested);
        for (int n : Sizes)
            b->Arg(n);
        b->Unit(benchmark::kMillisecond)->Iterations(8)->Repetitions(5);
    }
    auto *fill = benchmark::RegisterBenchmark("FillDropDown", BM_FillDropDown);
    for (int n : Sizes)
        fill->Arg(n);
    fill->Unit(benchmark::kMillisecond)->Repetitions(5);
    struct Family {
        const char *name;
        bool nested, filtered, dropDown;
    };
    const Family families[] = {{"Refresh/flat/unfiltered", false, false, false},
                               {"Refresh/flat/filtered", false, true, false},
                               {"Refresh/nested/unfiltered", true, false, false},
                               {"Refresh/nested/filtered", true, true, false},
                               {"FillDropDown", false, false, true}};
    for (const Family &f : families) {
        const std::string name = std::string("Growth/") + f.name;
        // A fixed round count, so that every repetition adds one time per size.
        benchmark::RegisterBenchmark(name.c_str(), BM_Growth, std::string(f.name), f.nested, f.filtered,
                                     f.dropDown)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(4)
            ->Repetitions(5);
    }

    CheckingReporter reporter;
    app.RunBenchmarks(&reporter);

    std::cout.flush(); // the reporter writes through the stream, the checks below through stdio
    bool ok = !reporter.errors;
    // Each shape's worst median ratio over the sizes, beside its goal.
    const auto worst = [&](const std::map<std::string, std::vector<double>> &ratios, const char *shape,
                           const char *measure) {
        double highest = -1;
        for (int n : Sizes) {
            const auto found = ratios.find(std::string(shape) + "/" + std::to_string(n));
            if (found == ratios.end())
                continue; // not run (benchmark filter)
            const double ratio = bench::Median(found->second);
            std::printf("%s, %d rows: %s %.2f (median of %zu paired rounds, at most 1.5)\n", shape, n,
                        measure, ratio, found->second.size());
            highest = std::max(highest, ratio);
        }
        if (highest < 0)
            return;
        const std::string line = std::string(measure) + ", " + shape + " (worst of 25k/50k/100k)";
        ok = bench::ReportGoal(line.c_str(), highest, 2, "at most 1.5", highest <= 1.5) && ok;
    };
    for (const char *shape : {"flat", "nested"}) {
        worst(g_filterRatios, shape, "filtered over unfiltered refresh");
        worst(g_equalWorkRatios, shape, "filtered refresh over passing rows' refresh");
    }
    // Linear: the time per row at 100,000 rows stays within 1.5 times that at 25,000, from the sizes
    // measured in turns (the median per size).
    for (const char *name : {"Refresh/flat/unfiltered", "Refresh/flat/filtered", "Refresh/nested/unfiltered",
                             "Refresh/nested/filtered", "FillDropDown"}) {
        const auto found = g_growthTimes.find(name);
        if (found == g_growthTimes.end() || found->second.small.empty())
            continue; // not run (benchmark filter)
        const double small = bench::Median(found->second.small), large = bench::Median(found->second.large);
        if (small <= 0 || large <= 0)
            continue;
        const double growth = bench::Median(found->second.growths);
        std::printf(
            "%s: %.1f ms at %d rows, %.1f ms at %d rows in turns (median of %zu), per-row growth %.2f "
            "(median of %zu rounds)\n",
            name, small * 1000, GrowthSmall, large * 1000, GrowthLarge, found->second.small.size(), growth,
            found->second.growths.size());
        const std::string line = std::string(name) + " per-row growth 25k to 100k";
        ok = bench::ReportGoal(line.c_str(), growth, 2, "at most 1.5", growth <= 1.5) && ok;
    }
    return app.Finish(ok ? 0 : 1);
}
