// Filling, expanding, sorting and scrolling the tree list with 100,000 nodes, beside a QTreeWidget.
#include "treelist/TdxTreeList.h"
#include "treelist/TdxTreeListView.h"

#include <QApplication>
#include <QScrollBar>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

void fillTree(TdxTreeList &tree, int tops, int children)
{
    tree.BeginUpdate();
    for (int i = 0; i < tops; ++i) {
        TdxTreeListNode *top = tree.Add();
        top->SetStrings(0, QString::number((i * 7919) % tops));
        for (int j = 0; j < children; ++j)
            top->AddChild()->SetStrings(0, QString::number(j));
    }
    tree.EndUpdate();
}

void fillWidget(QTreeWidget &tree, int tops, int children)
{
    QList<QTreeWidgetItem *> items;
    items.reserve(tops);
    for (int i = 0; i < tops; ++i) {
        auto *top = new QTreeWidgetItem(QStringList{QString::number((i * 7919) % tops)});
        for (int j = 0; j < children; ++j)
            top->addChild(new QTreeWidgetItem(QStringList{QString::number(j)}));
        items.push_back(top);
    }
    tree.addTopLevelItems(items);
}

void BM_TreeListFill(benchmark::State &state)
{
    const int tops = int(state.range(0)), children = int(state.range(1));
    for (auto _ : state) {
        TdxTreeList tree;
        tree.CreateColumn();
        tree.resize(400, 600);
        tree.show();
        fillTree(tree, tops, children);
        QCoreApplication::processEvents();
        state.PauseTiming();
        tree.ClearNodes();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0) * std::max<int64_t>(1, state.range(1)));
}

void BM_QTreeWidgetFill(benchmark::State &state)
{
    const int tops = int(state.range(0)), children = int(state.range(1));
    for (auto _ : state) {
        QTreeWidget tree;
        tree.resize(400, 600);
        tree.show();
        fillWidget(tree, tops, children);
        QCoreApplication::processEvents();
        state.PauseTiming();
        tree.clear();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0) * std::max<int64_t>(1, state.range(1)));
}

void BM_TreeListExpandSortScroll(benchmark::State &state)
{
    TdxTreeList tree;
    tree.CreateColumn();
    tree.resize(400, 600);
    tree.show();
    fillTree(tree, 1000, 100);
    for (auto _ : state) {
        tree.FullExpand();
        tree.SortNodes(0, false);
        QScrollBar *bar = tree.View()->verticalScrollBar();
        for (int v = 0; v <= bar->maximum(); v += std::max(1, bar->maximum() / 50)) {
            tree.SetTopIndex(v);
            tree.View()->viewport()->repaint();
        }
        tree.FullCollapse();
    }
}

void BM_QTreeWidgetExpandSortScroll(benchmark::State &state)
{
    QTreeWidget tree;
    tree.resize(400, 600);
    tree.show();
    fillWidget(tree, 1000, 100);
    for (auto _ : state) {
        tree.expandAll();
        tree.sortItems(0, Qt::AscendingOrder);
        QScrollBar *bar = tree.verticalScrollBar();
        for (int v = 0; v <= bar->maximum(); v += std::max(1, bar->maximum() / 50)) {
            bar->setValue(v);
            tree.viewport()->repaint();
        }
        tree.collapseAll();
    }
}

} // namespace

BENCHMARK(BM_TreeListFill)->Args({100000, 0})->Args({1000, 100})->Args({25000, 0})->Args({50000, 0})
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_QTreeWidgetFill)->Args({100000, 0})->Args({1000, 100})->Args({25000, 0})->Args({50000, 0})
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_TreeListExpandSortScroll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QTreeWidgetExpandSortScroll)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
