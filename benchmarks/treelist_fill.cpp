// Filling, expanding all, sorting and scrolling 1,000 x 100 nodes in the tree-list base, in TQelTreeList as
// the pages use it (infinite scrolling on) and in a QTreeWidget. Every view is shown offscreen at the same
// size and laid out before it is measured, and each phase does the same work in all three.
#include "QelTreeList.h"
#include "treelist/TdxTreeList.h"
#include "treelist/TdxTreeListView.h"

#include <QApplication>
#include <QScrollBar>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace
{

constexpr int kScrollSteps = 51;

// The top rows a scroll pass visits: 51 steps from the first row to the last page.
std::vector<int> scrollStops(int maximum)
{
    std::vector<int> stops;
    const int step = std::max(1, maximum / (kScrollSteps - 1));
    for (int v = 0; v <= maximum && int(stops.size()) < kScrollSteps; v += step)
        stops.push_back(v);
    return stops;
}

template <class Tree> struct TreeListSubject {
    Tree tree;
    TreeListSubject()
    {
        tree.CreateColumn();
        tree.resize(400, 600);
        tree.show();
        QCoreApplication::processEvents();
    }
    void fill(int tops, int children)
    {
        tree.BeginUpdate();
        for (int i = 0; i < tops; ++i) {
            TdxTreeListNode *top = tree.Add();
            top->SetStrings(0, QString::number((i * 7919) % tops));
            for (int j = 0; j < children; ++j)
                top->AddChild()->SetStrings(0, QString::number((j * 37) % std::max(1, children)));
        }
        tree.EndUpdate();
    }
    void clear() { tree.ClearNodes(); }
    void expandAll() { tree.FullExpand(); }
    void collapseAll() { tree.FullCollapse(); }
    // Every level, as QTreeWidget::sortItems does.
    void sort(bool descending) { tree.TCustomdxTreeList::SortNodeChildren(nullptr, 0, descending); }
    int rows() const { return tree.RowCount(); }
    QScrollBar *bar() { return tree.View()->verticalScrollBar(); }
    void scrollTo(int top) { tree.SetTopIndex(top); }
    int top() const { return tree.TopIndex(); }
    QWidget *viewport() { return tree.View()->viewport(); }
};

using BaseTree = TreeListSubject<TdxTreeList>;
using QelTree = TreeListSubject<TQelTreeList>; // infinite scrolling on, as its constructor leaves it

struct WidgetTree {
    QTreeWidget tree;
    WidgetTree()
    {
        tree.resize(400, 600);
        tree.show();
        QCoreApplication::processEvents();
    }
    void fill(int tops, int children)
    {
        QList<QTreeWidgetItem *> items;
        items.reserve(tops);
        for (int i = 0; i < tops; ++i) {
            auto *top = new QTreeWidgetItem(QStringList{QString::number((i * 7919) % tops)});
            for (int j = 0; j < children; ++j)
                top->addChild(
                    new QTreeWidgetItem(QStringList{QString::number((j * 37) % std::max(1, children))}));
            items.push_back(top);
        }
        tree.addTopLevelItems(items);
    }
    void clear() { tree.clear(); }
    void expandAll() { tree.expandAll(); }
    void collapseAll() { tree.collapseAll(); }
    void sort(bool descending) { tree.sortItems(0, descending ? Qt::DescendingOrder : Qt::AscendingOrder); }
    int rows() const
    {
        int n = 0;
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(&tree)); *it; ++it) {
            bool shown = true;
            for (QTreeWidgetItem *p = (*it)->parent(); p && shown; p = p->parent())
                shown = p->isExpanded();
            n += shown ? 1 : 0;
        }
        return n;
    }
    QScrollBar *bar() { return tree.verticalScrollBar(); }
    void scrollTo(int top) { tree.verticalScrollBar()->setValue(top); }
    int top() const { return tree.verticalScrollBar()->value(); }
    QWidget *viewport() { return tree.viewport(); }
};

void settle()
{
    QCoreApplication::processEvents();
}

template <class Subject> void BM_Fill(benchmark::State &state)
{
    const int tops = int(state.range(0)), children = int(state.range(1));
    Subject s;
    for (auto _ : state) {
        s.fill(tops, children);
        settle();
        state.PauseTiming();
        s.clear();
        settle();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * tops * (children + 1));
}

template <class Subject> void BM_ExpandAll(benchmark::State &state)
{
    Subject s;
    s.fill(1000, 100);
    settle();
    for (auto _ : state) {
        s.expandAll();
        settle();
        state.PauseTiming();
        if (s.rows() != 101000) {
            state.SkipWithError("expand all did not show every row");
            break;
        }
        s.collapseAll();
        settle();
        state.ResumeTiming();
    }
}

template <class Subject> void BM_CollapseAll(benchmark::State &state)
{
    Subject s;
    s.fill(1000, 100);
    settle();
    for (auto _ : state) {
        state.PauseTiming();
        s.expandAll();
        settle();
        state.ResumeTiming();
        s.collapseAll();
        settle();
        state.PauseTiming();
        if (s.rows() != 1000) {
            state.SkipWithError("collapse all left rows open");
            break;
        }
        state.ResumeTiming();
    }
}

template <class Subject> void BM_Sort(benchmark::State &state)
{
    Subject s;
    s.fill(1000, 100);
    s.expandAll();
    settle();
    bool descending = false;
    for (auto _ : state) {
        s.sort(descending = !descending);
        settle();
    }
}

template <class Subject> void BM_Scroll(benchmark::State &state)
{
    Subject s;
    s.fill(1000, 100);
    s.expandAll();
    settle();
    const std::vector<int> stops = scrollStops(s.bar()->maximum());
    if (int(stops.size()) != kScrollSteps) {
        state.SkipWithError("the view is not laid out: fewer scroll steps than the other views");
        return;
    }
    for (auto _ : state) {
        int reached = 0;
        for (int top : stops) {
            s.scrollTo(top);
            s.viewport()->repaint();
            reached += s.top() == top ? 1 : 0;
        }
        if (reached != kScrollSteps) {
            state.SkipWithError("a scroll step did not reach its row");
            break;
        }
        s.scrollTo(0);
    }
    state.counters["steps"] = double(stops.size());
}

} // namespace

#define TREE_BENCHMARKS(Subject)                                                                             \
    BENCHMARK_TEMPLATE(BM_Fill, Subject)                                                                     \
        ->Args({1000, 100})                                                                                  \
        ->Args({100000, 0})                                                                                  \
        ->Unit(benchmark::kMillisecond);                                                                     \
    BENCHMARK_TEMPLATE(BM_ExpandAll, Subject)->Unit(benchmark::kMillisecond);                                \
    BENCHMARK_TEMPLATE(BM_CollapseAll, Subject)->Unit(benchmark::kMillisecond);                              \
    BENCHMARK_TEMPLATE(BM_Sort, Subject)->Unit(benchmark::kMillisecond);                                     \
    BENCHMARK_TEMPLATE(BM_Scroll, Subject)->Unit(benchmark::kMillisecond)

TREE_BENCHMARKS(WidgetTree);
TREE_BENCHMARKS(BaseTree);
TREE_BENCHMARKS(QelTree);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
