// LoadTree over a server answer of up to 100,000 nodes (organisations with resources below them),
// with typed columns and a catalogue: the time must grow linearly with the node count.
#include "BenchmarkSupport.h"
#include "treelist/QelTreeList.h"

#include <benchmark/benchmark.h>

namespace
{

// children only fills the CHILD_COUNT text; no child nodes are attached here, so the caller must
// pass the number it later hands to setChildren.
ServerNodePtr serverNode(const QString &id, int type, int children)
{
    auto row = std::make_shared<RowData>();
    row->set(QStringLiteral("ELEMENT_ID"), id);
    row->set(QStringLiteral("ELEMENT_NAME"), QStringLiteral("Element ") + id);
    row->set(QStringLiteral("TYPE_ID"), QString::number(type));
    row->set(QStringLiteral("CHILD_COUNT"), QString::number(children));
    row->set(QStringLiteral("MINUTE_PER_DAY"), QStringLiteral("480"));
    return ServerNode::make(row);
}

// A root whose children are count / 100 organisations, each with 99 resources.
ServerNodePtr answer(int count)
{
    std::vector<ServerNodePtr> orgs;
    // Each organisation stands for 100 nodes, itself and its 99 resources: a count of 1,000 gives
    // 10 organisations and 1,000 nodes, plus the root. A count below 100 still gives one
    // organisation.
    const int organisations = std::max(1, count / 100);
    for (int o = 0; o < organisations; ++o) {
        std::vector<ServerNodePtr> resources;
        for (int r = 0; r < 99; ++r)
            resources.push_back(serverNode(QStringLiteral("%1-%2").arg(o).arg(r), pmeRESOURCE, 0));
        ServerNodePtr org = serverNode(QString::number(o), pmeORGANIZATION, 99);
        org->setChildren(std::move(resources));
        orgs.push_back(org);
    }
    ServerNodePtr root = serverNode(QStringLiteral("root"), pmeCUSTOM, organisations);
    root->setChildren(std::move(orgs));
    return root;
}

void BM_LoadTreeFromServerAnswer(benchmark::State &state)
{
    const int count = int(state.range(0));
    // Built once, outside the timed loop, so that making the answer does not count as load time.
    const Variant tree(answer(count));
    // Each list keeps a pointer to the catalogue, which therefore has to outlive the loop.
    TQelDDButtons catalogue;
    catalogue.LoadButtons({{"Organisation", pmeORGANIZATION, 1, false, true, {pmeRESOURCE}},
                           {"Resource", pmeRESOURCE, 2, true}});
    for (auto _ : state) {
        TQelTreeList list;
        list.SetQelBroker(pebFINSYS_EMPLOYEE_FILTER);
        list.QelDDButtonComponent = &catalogue;
        list.BestFitAfterLoad = false;
        for (const char *key : {"ELEMENT_NAME", "ELEMENT_ID"})
            list.CreateColumn()->setProperty("QelKey", key);
        // Answers the select with the prepared tree, so that no server's time enters the
        // measurement.
        list.OverrideSelect = [&](QObject *, const Variant &, int, int, int, Variant &out) { out = tree; };
        list.LoadTree(nullptr, true);
        benchmark::DoNotOptimize(list.AbsoluteCount());
        state.PauseTiming();
        // Freeing the nodes is kept off the clock; setting up the list and destroying the emptied
        // one are still timed.
        list.ClearNodes();
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}
// Runs 1,000, 10,000 and 100,000; Complexity() fits a growth curve to their times using the count
// given to SetComplexityN.
BENCHMARK(BM_LoadTreeFromServerAnswer)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

} // namespace

SORVATH_BENCHMARK_MAIN()
