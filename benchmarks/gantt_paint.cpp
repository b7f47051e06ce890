// One screen of a Gantt schedule: the whole shown tree list painted on an image, 10,000 to 100,000
// rows at two links per row (fixed seed, partners within 300 rows, some groups collapsed). Only the
// visible rows' links are routed, plus the out-of-view ends of the lines that cross the screen.
#include "BenchmarkSupport.h"
#include "columns/gantt/GanttColumn.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "treelist/QelTreeList.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace
{

struct Schedule {
    TQelTreeList tree;
    TQelGanttColumn *gantt;
    std::vector<TGanttDataElement *> records;

    explicit Schedule(int rows)
    {
        tree.CreateColumn()->Caption = "Name";
        gantt = new TQelGanttColumn(&tree);
        gantt->Loaded();
        gantt->SetWidth(600);
        gantt->WithDependency = true;
        gantt->SetHeaderStart(GanttDateOf(QDate(2024, 1, 1)));
        QRandomGenerator random(42);
        const TDateTime base = GanttDateOf(QDate(2024, 1, 1));
        std::vector<TdxTreeListNode *> groups;
        {
            TTreeListUpdateLock lock(tree);
            TdxTreeListNode *group = nullptr;
            for (int i = 0; i < rows; ++i) {
                TdxTreeListNode *node = i % 10 == 0 ? tree.Add() : tree.AddChild(group);
                if (i % 10 == 0)
                    group = node, groups.push_back(node);
                node->SetStrings(0, QString::number(i));
                GetNodeData(node)->ElementType = pmeTASK;
                TGanttDataElement *r = gantt->GetDataElement(node);
                r->ElementType = pmeTASK;
                r->PlannedStart = base + random.bounded(300);
                r->PlannedFinish = r->PlannedStart + 1 + random.bounded(30);
                r->HasPlanned = true;
                records.push_back(r);
            }
            for (int i = 0; i < 2 * rows; ++i) {
                const int a = random.bounded(rows);
                const int b = std::clamp(a + random.bounded(-300, 301), 0, rows - 1);
                if (a != b)
                    gantt->AddLink(records[size_t(a)], records[size_t(b)], random.bounded(4));
            }
        }
        for (size_t g = 0; g < groups.size(); ++g)
            if (g % 7 != 0) // every seventh group stays collapsed
                tree.ExpandNode(groups[g]);
        bench::ShowLaidOut(tree, 800, 40 * 18 + 60); // laid out before the first paint
        tree.SetTopIndex(tree.RowCount() / 2);
    }

    // Paints the whole tree list as the screen shows it (headers, every column of every row on
    // screen, the Gantt cells with their links); returns the rows whose name cell was painted.
    int paintScreen(QImage &image)
    {
        int painted = 0;
        tree.OnCustomDrawCell = [&painted](TCustomdxTreeList *, QPainter &, const QRect &, TdxTreeListNode *,
                                           int column, bool, bool, QString &, QColor &, QFont &,
                                           Qt::Alignment &, bool &) { painted += column == 0 ? 1 : 0; };
        tree.render(&image);
        tree.OnCustomDrawCell = nullptr;
        return painted;
    }
};

void BM_PaintScreen(benchmark::State &state)
{
    Schedule s(int(state.range(0)));
    QImage image(s.tree.size(), QImage::Format_RGB32);
    s.paintScreen(image); // index built, records warm
    qint64 routed = 0, rows = 0, ownLinks = 0;
    for (auto _ : state) {
        const qint64 before = s.gantt->RoutedLinks;
        rows = s.paintScreen(image);
        routed = s.gantt->RoutedLinks - before;
        if (rows < s.tree.RowsPerPage() || routed == 0) {
            state.SkipWithError("the view did not paint a full screen of rows with their links");
            return;
        }
    }
    // The links of the painted rows themselves, for comparison with the routed count.
    TdxTreeListNode *node = s.tree.VisibleRow(s.tree.TopIndex());
    qint64 passing = 0;
    for (int i = 0; node && i < rows; ++i, node = node->GetNextVisible()) {
        TGanttBar *bar = s.gantt->GetBar(node);
        ownLinks += qint64(bar->IncomingLinks.size() + bar->OutgoingLinks.size());
        passing += qint64(bar->PassingLinks.size());
    }
    state.counters["rows"] = double(rows);
    state.counters["routed"] = double(routed);
    state.counters["own_links"] = double(ownLinks);
    state.counters["passing"] = double(passing);
    state.counters["all_links"] = double(s.gantt->AllLinks().size());
}
BENCHMARK(BM_PaintScreen)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The links crossing the rows of one screen, by the span index and by a scan of every link.
void BM_PassingLinks(benchmark::State &state)
{
    Schedule s(int(state.range(0)));
    const bool scan = state.range(1) != 0;
    std::vector<TGanttLink *> out;
    TdxTreeListNode *first = s.tree.VisibleRow(s.tree.TopIndex());
    for (auto _ : state) {
        TdxTreeListNode *node = first;
        for (int i = 0; node && i < 40; ++i, node = node->GetNextVisible()) {
            if (scan)
                s.gantt->PassingLinksByScan(node, out);
            else
                s.gantt->PassingLinks(node, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
}
BENCHMARK(BM_PassingLinks)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond);

} // namespace

SORVATH_BENCHMARK_MAIN()
