// Filling a TQelTreeList with nodes that carry node data and rights, and freeing them again node by
// node through the deletion step and all at once: each must grow linearly with the node count.
#include "BenchmarkSupport.h"
#include "treelist/QelTreeList.h"

#include <benchmark/benchmark.h>

namespace
{

// Column 0 must exist before the call, because SetStrings writes the name into it; both benchmarks
// call CreateColumn first. One BeginUpdate/EndUpdate pair spans the whole batch of top-level
// nodes.
void fill(TQelTreeList &tree, int count)
{
    tree.BeginUpdate();
    for (int i = 0; i < count; ++i) {
        TdxTreeListNode *node = tree.Add();
        TQelNodeData *data = GetNodeData(node);
        data->Uid = QString::number(i);
        data->Name = QStringLiteral("Element ") + data->Uid;
        data->ElementType = pmeRESOURCE;
        data->MinutesPerDay = QStringLiteral("480");
        data->Security = TSecurityObject::Create();
        node->SetStrings(0, data->Name);
    }
    tree.EndUpdate();
}

void BM_QelTreeListLoad(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        TQelTreeList tree;
        tree.CreateColumn();
        fill(tree, count);
        // Clearing runs with the clock stopped, so the timed part is construction, the column and
        // the fill, and the destructor at the end of the body finds no nodes left.
        state.PauseTiming();
        tree.ClearNodes();
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}

void BM_QelTreeListDeleteEachNode(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TQelTreeList tree;
        tree.CreateColumn();
        fill(tree, count);
        int freed = 0;
        // The handler refers to freed, which is destroyed before tree because it is declared
        // later. The loop below empties the tree while the counter is still alive.
        tree.SetOnFreeNodeObject([&freed](QObject *) { ++freed; });
        state.ResumeTiming();
        // Taking the last node each time means no later sibling has to move up.
        while (tree.Count() > 0)
            tree.DeleteNode(tree.Items(tree.Count() - 1));
        benchmark::DoNotOptimize(freed);
    }
    state.SetComplexityN(count);
}

} // namespace

BENCHMARK(BM_QelTreeListLoad)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_QelTreeListDeleteEachNode)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

SORVATH_BENCHMARK_MAIN()
