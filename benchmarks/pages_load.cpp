// The pages over a large embedded store, after a real log-on: the employee-filter tree of up to
// 100,000 resources (the first level, then one organisation expanded), a search by name, and the XML
// page's load of up to 10,000 messages beside a plain fill of the same rows into the grid, the two
// taking turns. Every page is shown and laid out at the same size, and every run checks the rows
// the page shows.
#include "BenchmarkSupport.h"
#include "app/dmMains.h"
#include "app/pages/EmployeeFilteringTree.h"
#include "app/pages/XMLMessagePivot.h"
#include "broker/BrokerDataFolder.h"
#include "broker/EmbeddedStore.h"
#include "broker/StoreKinds.h"
#include "broker/include/CoQelBroker.h"
#include "broker/testhooks/BrokerTestHooks.h"
#include "platform/controls/ToolBar.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "treelist/QelTreeList.h"
#include "ui/controls/QelEdits.h"

#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <map>

namespace
{

constexpr int Organisations = 10;

// A run that stopped on a wrong row count fails the program. The families report no complexity: the
// benchmark library fails on a family's complexity when one of its runs ended in an error.
bool g_failed = false;

void fail(benchmark::State &state, const QString &message)
{
    g_failed = true;
    state.SkipWithError(message.toLocal8Bit().constData());
}

// One store per size, made once: Organisations organisations holding the resources directly, and the
// XML messages; the administrator is logged on.
class TBenchStore
{
public:
    explicit TBenchStore(int resources, int messages)
    {
        CoQelBroker::ResetComponent();
        BrokerTestHooks::AllowWeakHashIterations(true);
        auto store = EmbeddedStore::create(StorePathForServer(QStringLiteral("bench")), 1000);
        store->begin();
        QString firstOrg;
        for (int o = 0; o < Organisations; ++o) {
            const QString org = store->insertElement(storekinds::pmeORGANIZATION, {},
                                                     QStringLiteral("Organisation %1").arg(o));
            if (firstOrg.isEmpty())
                firstOrg = org;
            for (int r = 0; r < resources / Organisations; ++r)
                store->insertElement(storekinds::pmeRESOURCE, org,
                                     QStringLiteral("Person %1 %2").arg(o).arg(r),
                                     {{"FS_CODE", QStringLiteral("E%1").arg(o * 1000000 + r)}});
        }
        store->addUser("admin", "Admin", firstOrg, storekinds::AdministrationRight, storekinds::ExtendedRight,
                       "Adm1nSecret", QDateTime::currentDateTimeUtc().addDays(30));
        for (int m = 0; m < messages; ++m)
            store->addXmlMessage({QStringLiteral("MSG%1").arg(m), QString::number(1 + m % 7),
                                  m % 5 ? QStringLiteral("Message %1").arg(m) : QString(),
                                  QStringLiteral("ACC-%1").arg(m), "N", "PM", "555",
                                  QStringLiteral("QELR%1").arg(m % 12), "N", "0", "Project",
                                  "2024-03-01 10:00:00"});
        store->commitTransaction();
        store.reset();
        logOn();
    }
    ~TBenchStore() { CoQelBroker::ResetComponent(); }

private:
    void logOn()
    {
        m_logOn = CoQelBroker::Create();
        Variant protocol("http"), host("bench"), port(80), path("webapp/VARKONQVN71/"), app("qvn");
        m_logOn.call("setHttpConnection",
                     {ByRef(protocol), ByRef(host), ByRef(port), ByRef(path), ByRef(app)});
        m_logOn.put("brokerType", storekinds::pebLOGIN);
        Variant version("481");
        m_logOn.call("update", {"", "USER_NAME", "admin", storekinds::pebLOGIN});
        m_logOn.call("update", {"", "PASSWORD", "Adm1nSecret", storekinds::pebLOGIN});
        m_logOn.call("update", {"", "VERSION", ByRef(version), storekinds::pebLOGIN});
        m_logOn.call("submit", {ByRef(m_logOn)});
    }
    QTemporaryDir m_dir;
    TBrokerDataFolderScope m_folder{m_dir.path()};
    Variant m_logOn;
};

// Shows a page offscreen at one size and lets it lay out and paint.
void showPage(QWidget &page)
{
    bench::ShowLaidOut(page, 1000, 700);
}

// Lets a shown page lay out and paint what changed.
void settle(QWidget &page)
{
    bench::Settle();
    page.repaint();
}

TBenchStore &storeOf(int resources, int messages)
{
    auto &stores = bench::AppFixture<std::map<std::pair<int, int>, std::unique_ptr<TBenchStore>>>();
    auto &slot = stores[{resources, messages}];
    if (!slot) {
        stores.clear(); // one store at a time: the broker component is program-wide
        auto &fresh = stores[{resources, messages}];
        fresh = std::make_unique<TBenchStore>(resources, messages);
        return *fresh;
    }
    return *slot;
}

void BM_EmployeeTreeOpenAndExpand(benchmark::State &state)
{
    const int count = int(state.range(0));
    storeOf(count, 0);
    CreateDataModule();
    TEmployeeFilteringTree frame;
    showPage(frame);
    // The top node, its organisations and the first organisation's resources, the administrator's
    // own among them.
    const int expected = 1 + Organisations + count / Organisations + 1;
    for (auto _ : state) {
        frame.btnRefresh->click();
        TdxTreeListNode *first = frame.EmployeeFilterTree->TopNode()->Items(0);
        frame.EmployeeFilterTree->ExpandNode(first);
        settle(frame);
        state.PauseTiming();
        if (frame.EmployeeFilterTree->RowCount() != expected) {
            fail(state, QStringLiteral("%1 rows shown, not %2")
                            .arg(frame.EmployeeFilterTree->RowCount())
                            .arg(expected));
            break;
        }
        state.ResumeTiming();
    }
    state.counters["rows"] = double(frame.EmployeeFilterTree->RowCount());
}
BENCHMARK(BM_EmployeeTreeOpenAndExpand)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);

void BM_EmployeeTreeSearchByName(benchmark::State &state)
{
    const int count = int(state.range(0));
    storeOf(count, 0);
    CreateDataModule();
    TEmployeeFilteringTree frame;
    showPage(frame);
    frame.edtSoundsLike->setText(QStringLiteral("Person 3 1"));
    int shown = -1;
    for (auto _ : state) {
        frame.btnLike->click();
        settle(frame);
        state.PauseTiming();
        // Every run shows the same rows, and at least the one person named exactly.
        const int rows = frame.EmployeeFilterTree->RowCount();
        if (rows < 2 || (shown >= 0 && rows != shown)) {
            fail(state, QStringLiteral("%1 rows shown").arg(rows));
            break;
        }
        shown = rows;
        state.ResumeTiming();
    }
    state.counters["rows"] = double(shown);
}
BENCHMARK(BM_EmployeeTreeSearchByName)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);

// The same rows (every field) filled straight into the page's data set and grid, without the broker.
void fillPlain(TXMLMessagePivot &page, int count)
{
    TMemoryDataSet &data = *page.XMLMemData;
    data.DisableControls();
    data.ReadOnly = false;
    data.EmptyTable();
    for (int m = 0; m < count; ++m) {
        data.Append();
        const QString values[] = {m % 5 ? QStringLiteral("Message %1").arg(m) : QStringLiteral("Currency"),
                                  QStringLiteral("ACC-%1").arg(m),
                                  QStringLiteral("N"),
                                  QStringLiteral("PM"),
                                  QStringLiteral("555"),
                                  QStringLiteral("QELR%1").arg(m % 12),
                                  QStringLiteral("Project"),
                                  QStringLiteral("2024-03-01 10:00:00"),
                                  QString::number(1 + m % 7),
                                  QStringLiteral("MSG%1").arg(m)};
        for (int f = 0; f < 10; ++f)
            data.Fields(f + 1)->SetAsString(values[f]);
        data.Post();
    }
    data.ReadOnly = true;
    data.EnableControls();
    page.XMLMessagePivot->ApplyPendingRefresh();
    benchmark::DoNotOptimize(page.XMLMessagePivot->Count());
}

double secondsOf(const std::function<void()> &run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The page's load and the plain fill of the same rows into the same page take turns, each going first
// every other round; the time reported is the load's, the counter "ratio" the load's over the fill's.
// Both replace rows already shown, and both must leave every message shown.
void BM_XmlPageLoad(benchmark::State &state)
{
    const int count = int(state.range(0));
    storeOf(0, count);
    CreateDataModule();
    TXMLMessagePivot page;
    showPage(page);
    page.LoadPivot();
    settle(page);
    double load = 0, fill = 0;
    bool loadFirst = true;
    const auto shownRows = [&page] { return page.XMLMessagePivot->RowCount(); };
    for (auto _ : state) {
        double loaded = 0, filled = 0;
        int rowsLoaded = 0, rowsFilled = 0;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == loadFirst) {
                loaded = secondsOf([&page] {
                    benchmark::DoNotOptimize(page.LoadPivot());
                    settle(page);
                });
                rowsLoaded = shownRows();
            } else {
                filled = secondsOf([&page, count] {
                    fillPlain(page, count);
                    settle(page);
                });
                rowsFilled = shownRows();
            }
        }
        loadFirst = !loadFirst;
        if (rowsLoaded != count || rowsFilled != count) {
            fail(state, QStringLiteral("%1 rows loaded, %2 filled, not %3")
                            .arg(rowsLoaded)
                            .arg(rowsFilled)
                            .arg(count));
            break;
        }
        state.SetIterationTime(loaded);
        load += loaded;
        fill += filled;
    }
    state.counters["fill_ms"] = fill * 1000 / double(std::max<qint64>(1, state.iterations()));
    state.counters["ratio"] = fill > 0 ? load / fill : 0;
}
BENCHMARK(BM_XmlPageLoad)
    ->RangeMultiplier(10)
    ->Range(100, 10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_XmlPlainGridFill(benchmark::State &state)
{
    const int count = int(state.range(0));
    CreateDataModule();
    TXMLMessagePivot page;
    showPage(page);
    for (auto _ : state) {
        fillPlain(page, count);
        settle(page);
    }
    if (page.XMLMessagePivot->RowCount() != count)
        fail(state, QStringLiteral("the fill does not show every message"));
}
BENCHMARK(BM_XmlPlainGridFill)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    bench::OffscreenApp app(argc, argv);
    app.RunBenchmarks();
    FreeDataModule();
    return app.Finish(g_failed ? 1 : 0);
}
