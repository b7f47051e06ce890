// Broker over the embedded store: selects, searches, finds with pending changes and submits on a
// 100,000-element tree, each beside the raw SQLite statements that do the same work (BM_Raw...).
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "BrokerDataFolder.h"
#include "CoQelBroker.h"
#include "EmbeddedStore.h"
#include "StoreKinds.h"
#include "StoreSeed.h"

using namespace storekinds;

namespace
{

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
                const QString id = store->insertElement(
                    pmeRESOURCE, org, QStringLiteral("Res %1.%2").arg(o).arg(r),
                    {{"FS_CODE", QStringLiteral("E%1").arg(o * 1000 + r)}, {"CLEARANCE_LEVEL_1", "0"}});
                if (resources.size() < 10000)
                    resources << id;
            }
        }
        store->addUser("bench", "Bench", firstOrg, AdministrationRight, ExtendedRight, "Bench9Password",
                       std::nullopt);
        store->commitTransaction();
        store.reset();

        Variant login = CoQelBroker::Create();
        Variant protocol("http"), server("bench"), port(80), path(""), app("");
        login.call("setHttpConnection",
                   {ByRef(protocol), ByRef(server), ByRef(port), ByRef(path), ByRef(app)});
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
            b.call("update", {f.resources[i], "FS_CODE", QStringLiteral("R%1-%2").arg(round).arg(i),
                              pebFINSYS_EMPLOYEE_FILTER});
        state.ResumeTiming();
        if (!b.call("submit", {ByRef(b)}).toBool())
            state.SkipWithError("submit failed");
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetComplexityN(count);
}
BENCHMARK(BM_SubmitQueuedUpdates)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// ---- the same work in plain SQLite, on a connection of its own

struct Raw {
    sqlite3 *db = nullptr;
    Raw()
    {
        fixture();
        sqlite3_open_v2(QFile::encodeName(StorePathForServer(QStringLiteral("bench"))).constData(), &db,
                        SQLITE_OPEN_READWRITE, nullptr);
    }
    ~Raw() { sqlite3_close_v2(db); }
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
            abort();
        return s;
    }
    // Steps a statement to its end, touching every column as the broker's rows do; returns the rows.
    static int drain(sqlite3_stmt *s)
    {
        int rows = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(s, c));
            ++rows;
        }
        sqlite3_reset(s);
        return rows;
    }
};

Raw &raw()
{
    static Raw r;
    return r;
}

void bindText(sqlite3_stmt *s, int i, const QString &text)
{
    const QByteArray u = text.toUtf8();
    sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

const char *const RawRows =
    "SELECT id, name, type, sub_type, parent, child_count, original_id, security_id FROM elements ";
const char *const RawValues = "SELECT key, value FROM element_values WHERE element_id = ?1";

// The rows of a statement and, for each, its values: what every broker read delivers.
int rowsAndValues(sqlite3_stmt *rows, sqlite3_stmt *values)
{
    int n = 0;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        for (int c = 0; c < 8; ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(rows, c));
        sqlite3_bind_text(values, 1, reinterpret_cast<const char *>(sqlite3_column_text(rows, 0)), -1,
                          SQLITE_TRANSIENT);
        Raw::drain(values);
        ++n;
    }
    sqlite3_reset(rows);
    return n;
}

void BM_RawSelectOneLevel(benchmark::State &state)
{
    Fixture &f = fixture();
    sqlite3_stmt *rows =
        raw().prepare((QByteArray(RawRows) + "WHERE parent = ?1 ORDER BY rowid").constData());
    sqlite3_stmt *values =
        raw().prepare("SELECT v.element_id, v.key, v.value FROM elements e JOIN element_values v "
                      "ON v.element_id = e.id WHERE e.parent = ?1");
    bindText(rows, 1, f.firstOrg);
    bindText(values, 1, f.firstOrg);
    int n = 0;
    for (auto _ : state) {
        n = Raw::drain(rows);
        Raw::drain(values);
    }
    state.counters["rows"] = n;
    sqlite3_finalize(rows);
    sqlite3_finalize(values);
}
BENCHMARK(BM_RawSelectOneLevel)->Unit(benchmark::kMillisecond);

// An organisation search by name and by serial number: 111 rows of 100,000.
void BM_SearchByName(benchmark::State &state)
{
    fixture();
    Variant b = CoQelBroker::Create();
    b.put("brokerType", pebFINSYS_EMPLOYEE_FILTER);
    Variant inner = b.call("getBroker");
    const char *text = state.range(0) ? "E71" : "Res 7.1";
    int rows = 0;
    for (auto _ : state)
        rows = walk(inner.call("selectOrgFilter", {pmeRESOURCE, "", text, int(state.range(0)), true}));
    state.counters["rows"] = rows;
}
BENCHMARK(BM_SearchByName)->Arg(0)->Arg(1)->ArgName("serial")->Unit(benchmark::kMillisecond);

void BM_RawSearchByName(benchmark::State &state)
{
    fixture();
    const QByteArray where =
        state.range(0) ? "e JOIN element_values v ON v.element_id = e.id AND v.key = 'FS_CODE' "
                         "WHERE e.type IN (9, 48, 49, 50, 13) AND v.value LIKE ?1 ESCAPE '\\' LIMIT 1000"
                       : "e WHERE e.type IN (9, 48, 49, 50, 13) AND e.name LIKE ?1 ESCAPE '\\' LIMIT 1000";
    QByteArray sql = QByteArray(RawRows) + where;
    sql.replace("SELECT id, name", "SELECT e.id, e.name");
    sqlite3_stmt *rows = raw().prepare(sql.constData());
    sqlite3_stmt *values = raw().prepare(RawValues);
    bindText(rows, 1, state.range(0) ? QStringLiteral("%E71%") : QStringLiteral("%Res 7.1%"));
    int n = 0;
    for (auto _ : state)
        n = rowsAndValues(rows, values);
    state.counters["rows"] = n;
    sqlite3_finalize(rows);
    sqlite3_finalize(values);
}
BENCHMARK(BM_RawSearchByName)->Arg(0)->Arg(1)->ArgName("serial")->Unit(benchmark::kMillisecond);

// 100 finds with this many changes pending.
void BM_FindWithPending(benchmark::State &state)
{
    Fixture &f = fixture();
    Variant b = CoQelBroker::Create();
    b.put("brokerType", pebFINSYS_EMPLOYEE_FILTER);
    b.call("ClearShadow");
    for (int i = 0; i < state.range(0); ++i)
        b.call("update",
               {f.resources[i], "FS_CODE", QStringLiteral("P%1").arg(i), pebFINSYS_EMPLOYEE_FILTER});
    for (auto _ : state)
        for (int i = 0; i < 100; ++i)
            benchmark::DoNotOptimize(b.call("Find", {f.resources[i * 7]}).call("getColumn", {"FS_CODE"}));
    b.call("ClearShadow");
}
BENCHMARK(BM_FindWithPending)->Arg(0)->Arg(10000)->ArgName("pending")->Unit(benchmark::kMillisecond);

void BM_RawFind(benchmark::State &state)
{
    Fixture &f = fixture();
    sqlite3_stmt *rows = raw().prepare((QByteArray(RawRows) + "WHERE id = ?1").constData());
    sqlite3_stmt *values = raw().prepare(RawValues);
    for (auto _ : state)
        for (int i = 0; i < 100; ++i) {
            bindText(rows, 1, f.resources[i * 7]);
            rowsAndValues(rows, values);
        }
    sqlite3_finalize(rows);
    sqlite3_finalize(values);
}
BENCHMARK(BM_RawFind)->Unit(benchmark::kMillisecond);

void BM_RawSubmitUpdates(benchmark::State &state)
{
    Fixture &f = fixture();
    const int count = int(state.range(0));
    sqlite3_stmt *up =
        raw().prepare("INSERT INTO element_values(element_id, key, value) VALUES(?1, 'FS_CODE', ?2) "
                      "ON CONFLICT(element_id, key) DO UPDATE SET value = ?2");
    int round = 0;
    for (auto _ : state) {
        ++round;
        sqlite3_exec(raw().db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 0; i < count; ++i) {
            bindText(up, 1, f.resources[i]);
            bindText(up, 2, QStringLiteral("W%1-%2").arg(round).arg(i));
            Raw::drain(up);
        }
        sqlite3_exec(raw().db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(up);
}
BENCHMARK(BM_RawSubmitUpdates)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
