// Broker over the embedded store: selects of a 100,000-element tree and submits of queued updates.
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BrokerDataFolder.h"
#include "CoQelBroker.h"
#include "EmbeddedStore.h"
#include "StoreKinds.h"
#include "StoreSeed.h"

using namespace storekinds;

namespace {

constexpr int Organisations = 100;
constexpr int ResourcesPerOrganisation = 999; // 100 + 99,900 = 100,000 elements

struct Fixture {
    QTemporaryDir dir;
    QString firstOrg;
    QStringList resources;

    Fixture()
    {
        SetBrokerDataFolder(dir.path());
        auto store = EmbeddedStore::create(StorePathForServer(QStringLiteral("bench")), 1000);
        store->begin();
        SeedBaseData(*store);
        for (int o = 0; o < Organisations; ++o) {
            const QString org = store->insertElement(pmeORGANIZATION, {}, QStringLiteral("Org %1").arg(o));
            if (firstOrg.isEmpty())
                firstOrg = org;
            for (int r = 0; r < ResourcesPerOrganisation; ++r) {
                const QString id = store->insertElement(pmeRESOURCE, org, QStringLiteral("Res %1.%2").arg(o).arg(r),
                                                        {{"FS_CODE", QStringLiteral("E%1").arg(o * 1000 + r)},
                                                         {"CLEARANCE_LEVEL_1", "0"}});
                if (resources.size() < 10000)
                    resources << id;
            }
        }
        store->addUser("bench", "Bench", firstOrg, AdministrationRight, ExtendedRight, "Bench9Password", std::nullopt);
        store->commitTransaction();
        store.reset();

        Variant login = CoQelBroker::Create();
        Variant protocol("http"), server("bench"), port(80), path(""), app("");
        login.call("setHttpConnection", {ByRef(protocol), ByRef(server), ByRef(port), ByRef(path), ByRef(app)});
        login.put("brokerType", pebLOGIN);
        login.call("update", {"", "USER_NAME", "bench", pebLOGIN});
        login.call("update", {"", "PASSWORD", "Bench9Password", pebLOGIN});
        login.call("update", {"", "VERSION", "481", pebLOGIN});
        if (!login.call("submit", {ByRef(login)}).toBool())
            abort();
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

int walk(const Variant &answer)
{
    const Variant root = answer.isArray() ? answer.at(0) : answer;
    int n = 0;
    for (Variant node = root.call("getChild"); !node.isEmptyOrNull(); node = node.call("next")) {
        benchmark::DoNotOptimize(node.call("getColumn", {"ELEMENT_NAME"}));
        ++n;
    }
    return n;
}

void BM_SelectFirstLevel(benchmark::State &state)
{
    fixture();
    Variant b = CoQelBroker::Create();
    b.put("brokerType", pebFINSYS_EMPLOYEE_FILTER);
    int rows = 0;
    for (auto _ : state)
        rows = walk(b.call("select1", {Variant::null(), -1, 0}));
    state.counters["rows"] = rows;
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_SelectFirstLevel)->Unit(benchmark::kMillisecond);

void BM_SelectOneLevel(benchmark::State &state)
{
    Fixture &f = fixture();
    Variant b = CoQelBroker::Create();
    b.put("brokerType", pebFINSYS_EMPLOYEE_FILTER);
    int rows = 0;
    for (auto _ : state)
        rows = walk(b.call("select1", {f.firstOrg, 1, 0}));
    state.counters["rows"] = rows;
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_SelectOneLevel)->Unit(benchmark::kMillisecond);

void BM_SubmitQueuedUpdates(benchmark::State &state)
{
    Fixture &f = fixture();
    const int count = int(state.range(0));
    Variant b = CoQelBroker::Create();
    b.put("brokerType", pebFINSYS_EMPLOYEE_FILTER);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        for (int i = 0; i < count; ++i)
            b.call("update", {f.resources[i], "FS_CODE", QStringLiteral("R%1-%2").arg(round).arg(i), pebFINSYS_EMPLOYEE_FILTER});
        state.ResumeTiming();
        if (!b.call("submit", {ByRef(b)}).toBool())
            state.SkipWithError("submit failed");
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetComplexityN(count);
}
BENCHMARK(BM_SubmitQueuedUpdates)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
