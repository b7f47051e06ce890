// Filling, expanding all, collapsing all, sorting and scrolling trees of 10,000, 100,000 and 1,000,000
// nodes (100 children under each top) in the tree-list base, in TQelTreeList as the pages use it
// (infinite scrolling on), in a QTreeWidget and in a QTreeView over a QStandardItemModel. All four have
// uniform row heights, are shown offscreen at the same size and laid out before they are measured.
// Each round builds the four one after another, in an order that turns each round, and times the same
// phase in each: the time reported is TQelTreeList's, the counters give every side's time (ms) and
// the ratios to the two Qt views. Every phase checks its result: nodes filled, rows shown, sibling
// order, scroll steps reached. The peak memory per node is measured in a process per side, with node
// data (what the pages attach) on every node. The growth of TQelTreeList's and QTreeView's expand all
// from 100,000 to 1,000,000 nodes is measured in turns, both sides and sizes in every repetition. The
// program fails when TQelTreeList's expand all grows faster than QTreeView's from 100,000 to 1,000,000
// nodes or takes longer than QTreeWidget's at 1,000,000, and when TQelTreeList takes more than 400 bytes
// per node at 1,000,000.
#include "BenchmarkSupport.h"
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "treelist/QelTreeList.h"

#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>

namespace
{

constexpr int kChildren = 100;
constexpr int kScrollSteps = 51;
constexpr int kWidth = 400, kHeight = 600; // every side's size on screen

QString topText(int i, int tops)
{
    return QString::number((i * 7919) % tops);
}

QString childText(int j)
{
    return QString::number((j * 37) % kChildren);
}

// The node data of the memory rounds, what the employee and complex-WBS pages' loads attach: the
// element uid, its original id (the uid's own text, as the store and the load share it when the
// element is its own original), the element name, the type and the minutes per day (the tree's
// default, shared). The texts are the server answer's, which the broker keeps for the filter's
// refresh and which the load shares: made before the measurement, as the answer is before a load.
// The Qt views keep the same uid, name and type as item data.
constexpr int kUidRole = Qt::UserRole;
constexpr int kTypeRole = Qt::UserRole + 1;
constexpr int kNameRole = Qt::UserRole + 2;
constexpr quint16 kTopType = pmeORGANIZATION;
constexpr quint16 kChildType = pmeRESOURCE;

QString nameText(int n)
{
    return QStringLiteral("Element %1").arg(n);
}

QString uidText(int n)
{
    return QStringLiteral("E%1").arg(n, 7, 10, QLatin1Char('0'));
}

// The server answer's texts of the memory rounds, by element number; empty outside them.
struct ElementTexts {
    QString uid, name;
};
std::vector<ElementTexts> g_answer;

QString uidOf(int n)
{
    return size_t(n) < g_answer.size() ? g_answer[size_t(n)].uid : uidText(n);
}

QString nameOf(int n)
{
    return size_t(n) < g_answer.size() ? g_answer[size_t(n)].name : nameText(n);
}

// The top rows a scroll pass visits: 51 steps from the first row to the last page.
std::vector<int> scrollStops(int maximum)
{
    std::vector<int> stops;
    const int step = std::max(1, maximum / (kScrollSteps - 1));
    for (int v = 0; v <= maximum && int(stops.size()) < kScrollSteps; v += step)
        stops.push_back(v);
    return stops;
}

// Whether each list of siblings below parent is in the order of its texts, as the views' sorts compare
// them; count(item), child(item, i) and text(item) read the tree.
template <class Item, class Count, class Child, class Text>
bool siblingsOrdered(const Item *parent, bool descending, const Count &count, const Child &child,
                     const Text &text)
{
    for (int i = 0; i < count(parent); ++i) {
        if (i > 0) {
            const int order = text(child(parent, i - 1)).compare(text(child(parent, i)));
            if (descending ? order < 0 : order > 0)
                return false;
        }
        if (!siblingsOrdered(child(parent, i), descending, count, child, text))
            return false;
    }
    return true;
}

class Subject
{
public:
    virtual ~Subject() = default;
    virtual const char *name() const = 0;
    // withData: each node also keeps an element uid and type (our node data, item data in Qt's).
    virtual void fill(int tops, bool withData = false) = 0;
    virtual void expandAll() = 0;
    virtual void collapseAll() = 0;
    virtual void sort(bool descending) = 0; // every level
    virtual int nodes() const = 0;
    virtual int rows() const = 0; // rows shown: not inside a collapsed parent
    virtual bool ordered(bool descending) const = 0;
    virtual QScrollBar *bar() = 0;
    virtual void scrollTo(int top) = 0;
    virtual int top() const = 0;
    virtual QWidget *viewport() = 0;
};

template <class Tree> class TreeListSubject : public Subject
{
public:
    explicit TreeListSubject(const char *name) : m_name(name)
    {
        m_tree.CreateColumn();
        bench::ShowLaidOut(m_tree, kWidth, kHeight);
    }
    const char *name() const override { return m_name; }
    void fill(int tops, bool withData) override
    {
        m_tree.BeginUpdate();
        int uid = 0;
        const auto data = [&](TdxTreeListNode *node, quint16 type) {
            if (!withData)
                return;
            TQelNodeData *d = GetNodeData(node);
            d->Uid = uidOf(uid);
            d->OriginalId = d->Uid;
            d->Name = nameOf(uid++);
            d->MinutesPerDay = QStringLiteral("480");
            d->ElementType = type;
        };
        for (int i = 0; i < tops; ++i) {
            TdxTreeListNode *top = m_tree.Add();
            top->SetStrings(0, topText(i, tops));
            data(top, kTopType);
            for (int j = 0; j < kChildren; ++j) {
                TdxTreeListNode *child = top->AddChild();
                child->SetStrings(0, childText(j));
                data(child, kChildType);
            }
        }
        m_tree.EndUpdate();
    }
    void expandAll() override { m_tree.FullExpand(); }
    void collapseAll() override { m_tree.FullCollapse(); }
    void sort(bool descending) override
    {
        m_tree.TCustomdxTreeList::SortNodeChildren(nullptr, 0, descending);
    }
    int nodes() const override { return m_tree.AbsoluteCount(); }
    int rows() const override { return m_tree.RowCount(); }
    bool ordered(bool descending) const override
    {
        return siblingsOrdered(
            m_tree.Root(), descending, [](const TdxTreeListNode *n) { return n->Count(); },
            [](const TdxTreeListNode *n, int i) { return n->Items(i); },
            [](const TdxTreeListNode *n) { return n->Strings(0); });
    }
    QScrollBar *bar() override { return m_tree.View()->verticalScrollBar(); }
    void scrollTo(int top) override { m_tree.SetTopIndex(top); }
    int top() const override { return m_tree.TopIndex(); }
    QWidget *viewport() override { return m_tree.View()->viewport(); }

private:
    const char *m_name;
    Tree m_tree;
};

class WidgetSubject : public Subject
{
public:
    WidgetSubject()
    {
        m_tree.setUniformRowHeights(true);
        bench::ShowLaidOut(m_tree, kWidth, kHeight);
    }
    const char *name() const override { return "QTreeWidget"; }
    void fill(int tops, bool withData) override
    {
        QList<QTreeWidgetItem *> items;
        items.reserve(tops);
        int uid = 0;
        const auto item = [&](const QString &text, quint16 type) {
            auto *made = new QTreeWidgetItem(QStringList{text});
            if (withData) {
                made->setData(0, kUidRole, uidOf(uid));
                made->setData(0, kNameRole, nameOf(uid++));
                made->setData(0, kTypeRole, type);
            }
            return made;
        };
        for (int i = 0; i < tops; ++i) {
            QTreeWidgetItem *top = item(topText(i, tops), kTopType);
            for (int j = 0; j < kChildren; ++j)
                top->addChild(item(childText(j), kChildType));
            items.push_back(top);
        }
        m_tree.addTopLevelItems(items);
    }
    void expandAll() override { m_tree.expandAll(); }
    void collapseAll() override { m_tree.collapseAll(); }
    void sort(bool descending) override
    {
        m_tree.sortItems(0, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    int nodes() const override
    {
        int n = 0;
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(&m_tree)); *it; ++it)
            ++n;
        return n;
    }
    int rows() const override
    {
        int n = 0;
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(&m_tree)); *it; ++it) {
            bool shown = true;
            for (QTreeWidgetItem *p = (*it)->parent(); p && shown; p = p->parent())
                shown = p->isExpanded();
            n += shown ? 1 : 0;
        }
        return n;
    }
    bool ordered(bool descending) const override
    {
        return siblingsOrdered(
            m_tree.invisibleRootItem(), descending, [](const QTreeWidgetItem *n) { return n->childCount(); },
            [](const QTreeWidgetItem *n, int i) { return n->child(i); },
            [](const QTreeWidgetItem *n) { return n->text(0); });
    }
    QScrollBar *bar() override { return m_tree.verticalScrollBar(); }
    void scrollTo(int top) override { m_tree.verticalScrollBar()->setValue(top); }
    int top() const override { return m_tree.verticalScrollBar()->value(); }
    QWidget *viewport() override { return m_tree.viewport(); }

private:
    QTreeWidget m_tree;
};

class ItemViewSubject : public Subject
{
public:
    ItemViewSubject()
    {
        m_view.setUniformRowHeights(true);
        m_view.setModel(&m_model);
        bench::ShowLaidOut(m_view, kWidth, kHeight);
    }
    const char *name() const override { return "QTreeView"; }
    void fill(int tops, bool withData) override
    {
        QList<QStandardItem *> items;
        items.reserve(tops);
        int uid = 0;
        const auto item = [&](const QString &text, quint16 type) {
            auto *made = new QStandardItem(text);
            if (withData) {
                made->setData(uidOf(uid), kUidRole);
                made->setData(nameOf(uid++), kNameRole);
                made->setData(type, kTypeRole);
            }
            return made;
        };
        for (int i = 0; i < tops; ++i) {
            QStandardItem *top = item(topText(i, tops), kTopType);
            QList<QStandardItem *> children;
            children.reserve(kChildren);
            for (int j = 0; j < kChildren; ++j)
                children.push_back(item(childText(j), kChildType));
            top->appendRows(children);
            items.push_back(top);
        }
        m_model.invisibleRootItem()->appendRows(items);
    }
    void expandAll() override { m_view.expandAll(); }
    void collapseAll() override { m_view.collapseAll(); }
    void sort(bool descending) override
    {
        m_model.sort(0, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    int nodes() const override { return count(m_model.invisibleRootItem(), false); }
    int rows() const override { return count(m_model.invisibleRootItem(), true); }
    bool ordered(bool descending) const override
    {
        return siblingsOrdered(
            m_model.invisibleRootItem(), descending, [](const QStandardItem *n) { return n->rowCount(); },
            [](const QStandardItem *n, int i) { return n->child(i); },
            [](const QStandardItem *n) { return n->text(); });
    }
    QScrollBar *bar() override { return m_view.verticalScrollBar(); }
    void scrollTo(int top) override { m_view.verticalScrollBar()->setValue(top); }
    int top() const override { return m_view.verticalScrollBar()->value(); }
    QWidget *viewport() override { return m_view.viewport(); }

private:
    int count(const QStandardItem *parent, bool shownOnly) const
    {
        int n = 0;
        for (int i = 0; i < parent->rowCount(); ++i) {
            const QStandardItem *child = parent->child(i);
            ++n;
            if (!shownOnly || m_view.isExpanded(child->index()))
                n += count(child, shownOnly);
        }
        return n;
    }
    // The model goes first: it drops the view's expanded persistent indexes in one step, which the
    // view's own teardown takes one by one (minutes at 1,000,000 nodes).
    QTreeView m_view;
    QStandardItemModel m_model;
};

enum Side { Widget, View, Base, Qel, SideCount };
const char *const kCounterNames[SideCount] = {"widget_ms", "view_ms", "base_ms", "qel_ms"};

std::unique_ptr<Subject> makeSubject(int side)
{
    switch (side) {
    case Widget:
        return std::make_unique<WidgetSubject>();
    case View:
        return std::make_unique<ItemViewSubject>();
    case Base:
        return std::make_unique<TreeListSubject<TdxTreeList>>("TdxTreeList");
    default:
        return std::make_unique<TreeListSubject<TQelTreeList>>("TQelTreeList");
    }
}

using Clock = std::chrono::steady_clock;

// One phase: made ready untimed, then timed, then checked untimed; false with a message when the check
// failed.
struct Phase {
    std::function<void(Subject &, int tops)> prepare;
    std::function<void(Subject &)> run;
    std::function<QString(Subject &, int tops)> check;
};

// Every side's time of a round, by phase and node count, for the closing checks.
std::map<std::string, std::map<int, std::vector<double>>> g_sideTimes[SideCount];

void runInterleaved(benchmark::State &state, const Phase &phase, const char *kept = nullptr)
{
    const int tops = int(state.range(0));
    double total[SideCount] = {};
    int round = 0;
    for (auto _ : state) {
        double qelSeconds = 0;
        for (int k = 0; k < SideCount; ++k) {
            const int side = (k + round) % SideCount;
            std::unique_ptr<Subject> s = makeSubject(side);
            phase.prepare(*s, tops);
            bench::Settle();
            const auto start = Clock::now();
            phase.run(*s);
            bench::Settle();
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            const QString failure = phase.check(*s, tops);
            if (!failure.isEmpty()) {
                state.SkipWithError(QStringLiteral("%1: %2")
                                        .arg(QLatin1String(s->name()), failure)
                                        .toLocal8Bit()
                                        .constData());
                return;
            }
            total[side] += seconds;
            if (side == Qel)
                qelSeconds = seconds;
            if (kept)
                g_sideTimes[side][kept][tops].push_back(seconds);
        }
        state.SetIterationTime(qelSeconds);
        ++round;
    }
    const double n = double(state.iterations());
    for (int side = 0; side < SideCount; ++side)
        state.counters[kCounterNames[side]] = total[side] * 1000 / n;
    state.counters["qel_vs_widget"] = total[Widget] > 0 ? total[Qel] / total[Widget] : 0;
    state.counters["qel_vs_view"] = total[View] > 0 ? total[Qel] / total[View] : 0;
    state.counters["base_vs_widget"] = total[Widget] > 0 ? total[Base] / total[Widget] : 0;
    state.counters["nodes"] = tops * (kChildren + 1);
}

QString expect(const char *what, int got, int wanted)
{
    return got == wanted ? QString()
                         : QStringLiteral("%1 %2, not %3").arg(QLatin1String(what)).arg(got).arg(wanted);
}

int allNodes(int tops)
{
    return tops * (kChildren + 1);
}

void BM_Fill(benchmark::State &state)
{
    runInterleaved(state,
                   {[](Subject &, int) {}, [&state](Subject &s) { s.fill(int(state.range(0))); },
                    [](Subject &s, int tops) {
                        const QString nodes = expect("nodes", s.nodes(), allNodes(tops));
                        return nodes.isEmpty() ? expect("rows", s.rows(), tops) : nodes;
                    }},
                   "fill");
}

void BM_ExpandAll(benchmark::State &state)
{
    runInterleaved(state,
                   {[](Subject &s, int tops) { s.fill(tops); }, [](Subject &s) { s.expandAll(); },
                    [](Subject &s, int tops) { return expect("rows", s.rows(), allNodes(tops)); }},
                   "expand");
}

// The expand all of TQelTreeList and of QTreeView at the small and the large node count in every
// repetition, so that a change of machine load between repetitions does not show as growth: the sides
// and the sizes in an order that turns each repetition, each timed in this thread's processor time, the
// small size run as many times as it has fewer nodes (its mean counts). An untimed expand of each side
// at the large size first leaves the heap the pages the timed ones use. Each repetition gives each
// side's growth, large over small, and TQelTreeList's over QTreeView's: the larger tree fits the caches
// less well, which shows in both views' layouts alike. The time reported is TQelTreeList's large one.
constexpr Side kGrowthSides[2] = {Qel, View};
struct ExpandGrowths {
    std::vector<double> growth[2], smallMs[2], largeMs[2], overView;
};
ExpandGrowths g_expandGrowths;

void BM_ExpandAllGrowth(benchmark::State &state)
{
    const int small = int(state.range(0)), large = int(state.range(1));
    const int smallRuns = std::max(1, large / small);
    const bench::HeapKept heap;
    if (!heap.kept()) {
        state.SkipWithError("the heap does not keep freed memory");
        return;
    }
    // Adds one expand's time to seconds; false when its rows were not all shown.
    const auto expandAll = [&state](Side side, int tops, double &seconds) {
        std::unique_ptr<Subject> s = makeSubject(side);
        s->fill(tops);
        bench::Settle();
        const double start = bench::ThreadSeconds();
        s->expandAll();
        bench::Settle();
        seconds += bench::ThreadSeconds() - start;
        const QString failure = expect("rows", s->rows(), allNodes(tops));
        if (!failure.isEmpty())
            state.SkipWithError(
                QStringLiteral("%1: %2").arg(QLatin1String(s->name()), failure).toLocal8Bit().constData());
        return failure.isEmpty();
    };
    for (const Side side : kGrowthSides) {
        double warmUp = 0;
        if (!expandAll(side, large, warmUp))
            return;
    }
    ExpandGrowths &g = g_expandGrowths;
    for (auto _ : state) {
        const size_t turn = g.overView.size();
        double growth[2] = {};
        for (int i = 0; i < 2; ++i) {
            const int at = (i + int(turn)) % 2;
            const bool largeFirst = (turn / 2) % 2 != 0;
            double seconds[2] = {}; // small, large
            for (int k = 0; k < 2; ++k) {
                const int size = (k == 0) == largeFirst ? 1 : 0;
                for (int run = 0; run < (size ? 1 : smallRuns); ++run)
                    if (!expandAll(kGrowthSides[at], size ? large : small, seconds[size]))
                        return;
            }
            seconds[0] /= smallRuns;
            growth[at] = seconds[0] > 0 ? seconds[1] / seconds[0] : 0;
            g.growth[at].push_back(growth[at]);
            g.smallMs[at].push_back(seconds[0] * 1000);
            g.largeMs[at].push_back(seconds[1] * 1000);
            if (at == 0)
                state.SetIterationTime(seconds[1]);
        }
        const double overView = growth[1] > 0 ? growth[0] / growth[1] : 0;
        g.overView.push_back(overView);
        state.counters["qel_growth"] = growth[0];
        state.counters["view_growth"] = growth[1];
        state.counters["qel_over_view"] = overView;
    }
}

void BM_CollapseAll(benchmark::State &state)
{
    runInterleaved(state, {[](Subject &s, int tops) {
                               s.fill(tops);
                               s.expandAll();
                           },
                           [](Subject &s) { s.collapseAll(); },
                           [](Subject &s, int tops) { return expect("rows", s.rows(), tops); }});
}

void BM_Sort(benchmark::State &state)
{
    const bool descending = state.range(1) != 0;
    runInterleaved(state, {[descending](Subject &s, int tops) {
                               s.fill(tops);
                               s.expandAll();
                               s.sort(!descending); // the other order first, so the timed sort moves rows
                           },
                           [descending](Subject &s) { s.sort(descending); },
                           [descending](Subject &s, int tops) {
                               if (!s.ordered(descending))
                                   return QStringLiteral("siblings out of order");
                               const QString nodes = expect("nodes", s.nodes(), allNodes(tops));
                               return nodes.isEmpty() ? expect("rows", s.rows(), allNodes(tops)) : nodes;
                           }});
}

void BM_Scroll(benchmark::State &state)
{
    auto reached = std::make_shared<int>(0);
    auto steps = std::make_shared<int>(0);
    runInterleaved(state, {[steps](Subject &s, int tops) {
                               s.fill(tops);
                               s.expandAll();
                               bench::Settle();
                               *steps = int(scrollStops(s.bar()->maximum()).size());
                           },
                           [reached](Subject &s) {
                               *reached = 0;
                               for (int top : scrollStops(s.bar()->maximum())) {
                                   s.scrollTo(top);
                                   s.viewport()->repaint();
                                   *reached += s.top() == top ? 1 : 0;
                               }
                           },
                           [reached, steps](Subject &, int) {
                               const QString laidOut = expect("scroll steps", *steps, kScrollSteps);
                               return laidOut.isEmpty() ? expect("steps reached", *reached, kScrollSteps)
                                                        : laidOut;
                           }});
    state.counters["steps"] = kScrollSteps;
}

// Five repetitions, their median reported; the node counts and rounds are given with each.
void sizes(benchmark::internal::Benchmark *b)
{
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

} // namespace

// ---------------------------------------------------------------- memory

// One side's tree with node data, shown and expanded in a process of its own: prints the growth of
// the peak resident set over the process with the empty view shown, and the nodes and rows. Returns
// the process's exit code.
// ownTexts: the node data's texts are made during the fill, each node's its own (no answer kept).
int memoryChild(int side, int tops, bool ownTexts)
{
    std::unique_ptr<Subject> s = makeSubject(side);
    if (!ownTexts) {
        g_answer.reserve(size_t(allNodes(tops)));
        for (int n = 0; n < allNodes(tops); ++n)
            g_answer.push_back({uidText(n), nameText(n)});
    }
    bench::Settle();
    malloc_trim(0);
    const qint64 before = bench::StatusBytes("VmRSS");
    if (!bench::ResetPeakMemory())
        return 2;
    s->fill(tops, true);
    s->expandAll();
    bench::Settle();
    s->viewport()->repaint();
    const qint64 peak = bench::StatusBytes("VmHWM");
    std::printf("%lld %d %d\n", static_cast<long long>(peak - before), s->nodes(), s->rows());
    std::fflush(stdout);
    std::_Exit(before < 0 || peak < 0 ? 2 : 0); // the tree's teardown is not measured
}

// Peak memory per node: each round runs the four sides' processes in turn, in an order that turns
// each round, and TQelTreeList's once more with node texts of their own. Counters: bytes per node of
// each side and TQelTreeList's over QTreeWidget's.
std::map<int, std::vector<double>> g_qelBytesPerNode, g_qelOwnTextsBytesPerNode;

void BM_PeakMemory(benchmark::State &state)
{
    const int tops = int(state.range(0));
    const char *const counters[SideCount] = {"widget_bytes_per_node", "view_bytes_per_node",
                                             "base_bytes_per_node", "qel_bytes_per_node"};
    double total[SideCount] = {};
    int round = 0;
    double ownTexts = 0;
    for (auto _ : state) {
        for (int k = 0; k <= SideCount; ++k) {
            const bool own = k == SideCount;
            const int side = own ? int(Qel) : (k + round) % SideCount;
            QProcess child;
            const auto start = Clock::now();
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--memory-child=%1,%2,%3").arg(side).arg(tops).arg(own ? 1 : 0)});
            if (!child.waitForFinished(600000) || child.exitCode() != 0) {
                state.SkipWithError("a measuring process failed");
                return;
            }
            const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
            if (figures.size() != 3 || figures[1].toInt() != allNodes(tops) ||
                figures[2].toInt() != allNodes(tops)) {
                state.SkipWithError("a measuring process did not show every node");
                return;
            }
            const double perNode = figures[0].toDouble() / allNodes(tops);
            if (own) {
                ownTexts += perNode;
                g_qelOwnTextsBytesPerNode[tops].push_back(perNode);
                continue;
            }
            total[side] += perNode;
            if (side == Qel) {
                state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
                g_qelBytesPerNode[tops].push_back(perNode);
            }
        }
        ++round;
    }
    const double n = double(state.iterations());
    for (int side = 0; side < SideCount; ++side)
        state.counters[counters[side]] = total[side] / n;
    state.counters["qel_own_texts_bytes_per_node"] = ownTexts / n;
    state.counters["qel_vs_widget"] = total[Widget] > 0 ? total[Qel] / total[Widget] : 0;
    state.counters["nodes"] = allNodes(tops);
}

BENCHMARK(BM_Fill)->Apply(sizes)->Arg(100)->Iterations(20);
BENCHMARK(BM_Fill)->Apply(sizes)->Arg(1000)->Iterations(3);
BENCHMARK(BM_Fill)->Apply(sizes)->Arg(10000)->Iterations(1);
BENCHMARK(BM_ExpandAll)->Apply(sizes)->Arg(100)->Iterations(20);
BENCHMARK(BM_ExpandAll)->Apply(sizes)->Arg(1000)->Iterations(3);
BENCHMARK(BM_ExpandAll)->Apply(sizes)->Arg(10000)->Iterations(1);
BENCHMARK(BM_CollapseAll)->Apply(sizes)->Arg(100)->Iterations(20);
BENCHMARK(BM_CollapseAll)->Apply(sizes)->Arg(1000)->Iterations(3);
BENCHMARK(BM_CollapseAll)->Apply(sizes)->Arg(10000)->Iterations(1);
BENCHMARK(BM_Sort)->Apply(sizes)->Args({100, 0})->Iterations(20);
BENCHMARK(BM_Sort)->Apply(sizes)->Args({1000, 0})->Iterations(3);
BENCHMARK(BM_Sort)->Apply(sizes)->Args({10000, 0})->Iterations(1);
BENCHMARK(BM_Scroll)->Apply(sizes)->Arg(100)->Iterations(20);
BENCHMARK(BM_Scroll)->Apply(sizes)->Arg(1000)->Iterations(3);
BENCHMARK(BM_Scroll)->Apply(sizes)->Arg(10000)->Iterations(1);
// Last of the timed ones: the heap's thresholds it leaves are glibc's defaults without their raising.
BENCHMARK(BM_ExpandAllGrowth)
    ->Args({1000, 10000})
    ->ArgNames({"small_tops", "large_tops"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->Iterations(1);
BENCHMARK(BM_PeakMemory)->Apply(sizes)->Arg(1000)->Iterations(1);
BENCHMARK(BM_PeakMemory)->Apply(sizes)->Arg(10000)->Iterations(1);

namespace
{
using bench::Median;

// The median time of one side's phase at a node count, 0 when not run.
double sideTime(Side side, const char *phase, int tops)
{
    const auto found = g_sideTimes[side].find(phase);
    if (found == g_sideTimes[side].end())
        return 0;
    const auto times = found->second.find(tops);
    return times == found->second.end() ? 0 : Median(times->second);
}

// TQelTreeList's median time over another side's: at most 1 wanted.
bool besideQtView(const char *measure, const char *phase, int tops, Side other)
{
    const double qel = sideTime(Qel, phase, tops), theirs = sideTime(other, phase, tops);
    if (qel <= 0 || theirs <= 0)
        return true; // not run
    return bench::ReportGoal(measure, qel / theirs, 2, "at most 1", qel / theirs <= 1);
}

// Filling at 100,000 and 1,000,000 nodes and expanding all at 1,000,000 take no longer than in
// QTreeWidget (and QTreeView), and expanding all grows from 100,000 to 1,000,000 nodes no faster than
// QTreeView's does (the median of at least five repetitions in turns).
bool timesMeetTheirGoals()
{
    bool ok = besideQtView("tree fill 100k over QTreeWidget", "fill", 1000, Widget);
    ok = besideQtView("tree fill 1M over QTreeWidget", "fill", 10000, Widget) && ok;
    ok = besideQtView("expand all 1M over QTreeWidget", "expand", 10000, Widget) && ok;
    ok = besideQtView("expand all 1M over QTreeView", "expand", 10000, View) && ok;
    const ExpandGrowths &g = g_expandGrowths;
    if (!g.overView.empty()) {
        for (int at = 0; at < 2; ++at)
            std::printf("\nexpand all growth 100k to 1M in turns, %s: %.2f (median of %zu; 100k %.2f ms, 1M "
                        "%.1f ms)",
                        kGrowthSides[at] == Qel ? "TQelTreeList" : "QTreeView", Median(g.growth[at]),
                        g.growth[at].size(), Median(g.smallMs[at]), Median(g.largeMs[at]));
        std::printf("\n");
        const double overView = Median(g.overView);
        ok = bench::ReportGoal("expand all growth 100k to 1M over QTreeView's", overView, 2, "at most 1",
                               overView <= 1 && g.overView.size() >= 5) &&
             ok;
    }
    return ok;
}

// At 1,000,000 nodes TQelTreeList with the node data the pages attach may take at most 400 bytes per
// node.
bool memoryMeetsItsGoal()
{
    const auto large = g_qelBytesPerNode.find(10000);
    if (large == g_qelBytesPerNode.end())
        return true; // not run
    const double perNode = Median(large->second);
    if (const auto own = g_qelOwnTextsBytesPerNode.find(10000); own != g_qelOwnTextsBytesPerNode.end())
        std::printf("\npeak memory at 1M nodes with node texts of their own (no answer kept): %.0f bytes "
                    "per node\n",
                    Median(own->second));
    return bench::ReportGoal("peak memory per node at 1M, page node data (bytes)", perNode, 0, "at most 400",
                             perNode <= 400);
}
} // namespace

int main(int argc, char **argv)
{
    bench::OffscreenApp app(argc, argv);
    const QString childFlag = QStringLiteral("--memory-child=");
    if (argc == 2 && QString::fromLocal8Bit(argv[1]).startsWith(childFlag)) {
        const QStringList args = QString::fromLocal8Bit(argv[1]).mid(childFlag.size()).split(u',');
        return args.size() == 3 ? memoryChild(args[0].toInt(), args[1].toInt(), args[2].toInt() != 0) : 2;
    }
    app.RunBenchmarks();
    const bool times = timesMeetTheirGoals();
    const bool memory = memoryMeetsItsGoal();
    return app.Finish(times && memory ? 0 : 1);
}
