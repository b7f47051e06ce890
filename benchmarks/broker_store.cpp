// Broker over the embedded store beside the raw SQLite statements that do the same work on the same file:
// selects, searches, finds with pending changes, submits and one-value commits on a 100,000-element tree.
// Every case runs both sides in each of five repetitions, alternating which goes first, checks that both saw
// the same rows, and reports the medians and their ratio (store / raw), with the machine's load.
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "broker/BrokerDataFolder.h"
#include "broker/EmbeddedStore.h"
#include "broker/StoreKinds.h"
#include "broker/StoreSeed.h"
#include "broker/include/CoQelBroker.h"

using namespace storekinds;

namespace
{

constexpr int Organisations = 100;
constexpr int ResourcesPerOrganisation = 999; // 100 + 99,900 = 100,000 elements
constexpr int Repetitions = 5;
constexpr int FindsPerRound = 100;

struct Fixture {
    QTemporaryDir dir;
    TBrokerDataFolderScope folder{dir.path()};
    QString firstOrg;
    QStringList resources;

    Fixture()
    {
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
        // At rest, as a program mostly meets its store: a file changed in the last two seconds has its header
        // read again at every request.
        QThread::sleep(3);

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

// ---- the raw side: plain SQLite on a connection of its own

struct Raw {
    sqlite3 *db = nullptr;
    Raw()
    {
        fixture();
        sqlite3_open_v2(QFile::encodeName(StorePathForServer(QStringLiteral("bench"))).constData(), &db,
                        SQLITE_OPEN_READWRITE, nullptr);
        // The settings the store's own connection runs with.
        if (sqlite3_exec(db, "PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON", nullptr, nullptr,
                         nullptr) != SQLITE_OK)
            abort();
    }
    ~Raw() { sqlite3_close_v2(db); }
    sqlite3_stmt *prepare(const QByteArray &sql)
    {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) != SQLITE_OK)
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
    "SELECT e.id, e.name, e.type, e.sub_type, e.parent, e.child_count, e.original_id, "
    "e.security_id FROM elements e ";
const char *const RawValues = "SELECT key, value FROM element_values WHERE element_id = ?1";
// The values of one element as a find reads them.
const char *const RawElementValues =
    "SELECT element_id, key, value FROM element_values WHERE element_id = ?1";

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

// ---- the comparison

// The children of an answer's root, counted through the broker's nodes; the counting time goes into
// untimedMs.
int childCount(const Variant &answer, double &untimedMs)
{
    QElapsedTimer t;
    t.start();
    const Variant root = answer.isArray() ? answer.at(0) : answer;
    int n = 0;
    if (!root.isEmptyOrNull())
        for (Variant node = root.call("getChild"); !node.isEmptyOrNull(); node = node.call("next"))
            ++n;
    untimedMs += double(t.nsecsElapsed()) / 1e6;
    return n;
}

double loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readLine().split(' ').value(0).toDouble() : -1;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One side of a case: does the work `rounds` times and answers the rows the last round saw; time spent on
// what is not compared (preparing the work, counting the result) goes into untimedMs.
using Side = std::function<int(int rounds, double &untimedMs)>;

// The goal: the broker costs at most this much more than raw SQLite doing the same work, in every case.
constexpr double GoalRatio = 1.5;
// The ratio of every case run, by its name.
std::vector<std::pair<std::string, double>> &ratios()
{
    static std::vector<std::pair<std::string, double>> r;
    return r;
}

// Runs the store side and the raw side in every repetition, in turn first; the benchmark's time is the
// store side's median. Every run of either side must see the rows of the first run.
void compare(benchmark::State &state, const std::string &name, int rounds, const Side &store,
             const Side &rawSide)
{
    const double loadBefore = loadAverage();
    std::vector<double> storeMs, rawMs;
    int firstRows = -1;
    QString mismatch;
    for (auto _ : state) {
        // One untimed round of each side first: the first requests after the fixture's set-up pay for
        // warming the page caches and the allocator, which neither side pays per request.
        for (const Side *side : {&store, &rawSide}) {
            double untimed = 0;
            (*side)(rounds, untimed);
        }
        for (int rep = 0; rep < Repetitions; ++rep) {
            for (int turn = 0; turn < 2; ++turn) {
                const bool storeTurn = (rep + turn) % 2 == 0;
                double untimed = 0;
                QElapsedTimer t;
                t.start();
                const int rows = storeTurn ? store(rounds, untimed) : rawSide(rounds, untimed);
                const double ms = double(t.nsecsElapsed()) / 1e6 - untimed;
                (storeTurn ? storeMs : rawMs).push_back(ms);
                if (firstRows < 0)
                    firstRows = rows;
                if ((rows != firstRows || rows < 0) && mismatch.isEmpty())
                    mismatch = QStringLiteral("repetition %1: the %2 side saw %3 rows, the first run %4")
                                   .arg(rep)
                                   .arg(QLatin1String(storeTurn ? "store" : "raw"))
                                   .arg(rows)
                                   .arg(firstRows);
            }
        }
        state.SetIterationTime(median(storeMs) / 1000);
    }
    if (!mismatch.isEmpty()) {
        state.SkipWithError(mismatch.toUtf8().constData());
        return;
    }
    state.counters["rows"] = firstRows;
    state.counters["store_ms"] = median(storeMs);
    state.counters["raw_ms"] = median(rawMs);
    state.counters["ratio"] = median(storeMs) / median(rawMs);
    ratios().emplace_back(name, median(storeMs) / median(rawMs));
    state.counters["load"] = (loadBefore + loadAverage()) / 2;
}

Variant employeeBroker()
{
    Variant b = CoQelBroker::Create();
    b.put("brokerType", pebFINSYS_EMPLOYEE_FILTER);
    return b;
}

// One level of the tree, rounds times: the broker's select1 against the level's rows and values, and for a
// level under a node, the node's own row and values, which the select answers too.
void compareLevel(benchmark::State &state, const std::string &name, int rounds, const Variant &uid,
                  sqlite3_stmt *rows, sqlite3_stmt *values)
{
    Variant b = employeeBroker();
    sqlite3_stmt *nodeRow = nullptr, *nodeValues = nullptr;
    if (!uid.isNull()) {
        nodeRow = raw().prepare(QByteArray(RawRows) + "WHERE e.id = ?1");
        nodeValues = raw().prepare(RawElementValues);
        bindText(nodeRow, 1, uid.toString());
    }
    compare(
        state, name, rounds,
        [&](int n, double &untimed) {
            Variant answer;
            for (int i = 0; i < n; ++i)
                answer = b.call("select1", {uid, uid.isNull() ? -1 : 1, 0});
            return childCount(answer, untimed);
        },
        [&](int n, double &) {
            int found = 0;
            for (int i = 0; i < n; ++i) {
                if (nodeRow && rowsAndValues(nodeRow, nodeValues) != 1)
                    return -1;
                found = Raw::drain(rows);
                Raw::drain(values);
            }
            return found;
        });
    for (sqlite3_stmt *s : {rows, values, nodeRow, nodeValues})
        sqlite3_finalize(s);
}

void BM_SelectFirstLevel(benchmark::State &state)
{
    fixture();
    compareLevel(state, "SelectFirstLevel", 20, Variant::null(),
                 raw().prepare(QByteArray(RawRows) +
                               "INDEXED BY elements_by_parent WHERE e.parent IS NULL AND "
                               "e.type IN (9, 48, 49, 50, 13) ORDER BY e.rowid"),
                 raw().prepare("SELECT v.element_id, v.key, v.value FROM elements e INDEXED BY "
                               "elements_by_parent JOIN element_values v ON v.element_id = e.id "
                               "WHERE e.parent IS NULL AND e.type IN (9, 48, 49, 50, 13)"));
}
BENCHMARK(BM_SelectFirstLevel)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SelectOneLevel(benchmark::State &state)
{
    Fixture &f = fixture();
    sqlite3_stmt *rows = raw().prepare(QByteArray(RawRows) + "WHERE e.parent = ?1 ORDER BY e.rowid");
    sqlite3_stmt *values = raw().prepare("SELECT v.element_id, v.key, v.value FROM elements e JOIN "
                                         "element_values v ON v.element_id = e.id WHERE e.parent = ?1");
    bindText(rows, 1, f.firstOrg);
    bindText(values, 1, f.firstOrg);
    compareLevel(state, "SelectOneLevel", 5, f.firstOrg, rows, values);
}
BENCHMARK(BM_SelectOneLevel)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// An organisation search by name and by serial number: 111 rows of 100,000.
void BM_Search(benchmark::State &state)
{
    fixture();
    const bool serial = state.range(0) != 0;
    Variant inner = employeeBroker().call("getBroker");
    const char *text = serial ? "E71" : "Res 7.1";
    const QByteArray where =
        serial ? "JOIN element_values v ON v.element_id = e.id AND v.key = 'FS_CODE' "
                 "WHERE e.type IN (9, 48, 49, 50, 13) AND v.value LIKE ?1 ESCAPE '\\' "
                 "ORDER BY CASE e.type WHEN 9 THEN 0 WHEN 48 THEN 1 WHEN 49 THEN 2 WHEN 50 THEN 3 "
                 "WHEN 13 THEN 4 END, e.rowid LIMIT 1000"
               : "WHERE e.type IN (9, 48, 49, 50, 13) AND e.name LIKE ?1 ESCAPE '\\' "
                 "ORDER BY CASE e.type WHEN 9 THEN 0 WHEN 48 THEN 1 WHEN 49 THEN 2 WHEN 50 THEN 3 "
                 "WHEN 13 THEN 4 END, e.rowid LIMIT 1000";
    sqlite3_stmt *rows = raw().prepare(QByteArray(RawRows) + where);
    sqlite3_stmt *values = raw().prepare(RawValues);
    bindText(rows, 1, QStringLiteral("%%1%").arg(QLatin1String(text)));
    compare(
        state, serial ? "Search/serial" : "Search/name", 2,
        [&](int rounds, double &untimed) {
            Variant answer;
            for (int i = 0; i < rounds; ++i)
                answer = inner.call("selectOrgFilter", {Variant(), "", text, serial ? 1 : 0, true});
            return childCount(answer, untimed);
        },
        [&](int rounds, double &) {
            int n = 0;
            for (int i = 0; i < rounds; ++i)
                n = rowsAndValues(rows, values);
            return n;
        });
    sqlite3_finalize(rows);
    sqlite3_finalize(values);
}
BENCHMARK(BM_Search)->Arg(0)->Arg(1)->ArgName("serial")->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);

// Finds with this many changes pending.
void BM_Find(benchmark::State &state)
{
    Fixture &f = fixture();
    Variant b = employeeBroker();
    b.call("ClearShadow");
    for (int i = 0; i < state.range(0); ++i)
        b.call("update",
               {f.resources[i], "FS_CODE", QStringLiteral("P%1").arg(i), pebFINSYS_EMPLOYEE_FILTER});
    sqlite3_stmt *rows = raw().prepare(QByteArray(RawRows) + "WHERE e.id = ?1");
    sqlite3_stmt *values = raw().prepare(RawElementValues);
    compare(
        state, "Find/pending:" + std::to_string(state.range(0)), 20,
        [&](int rounds, double &) {
            int found = 0;
            for (int r = 0; r < rounds; ++r) {
                found = 0;
                for (int i = 0; i < FindsPerRound; ++i)
                    found += b.call("Find", {f.resources[i * 7]}).isObject() ? 1 : 0;
            }
            return found;
        },
        [&](int rounds, double &) {
            int found = 0;
            for (int r = 0; r < rounds; ++r) {
                found = 0;
                for (int i = 0; i < FindsPerRound; ++i) {
                    bindText(rows, 1, f.resources[i * 7]);
                    found += rowsAndValues(rows, values);
                }
            }
            return found;
        });
    b.call("ClearShadow");
    sqlite3_finalize(rows);
    sqlite3_finalize(values);
}
BENCHMARK(BM_Find)->Arg(0)->Arg(10000)->ArgName("pending")->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);

// Queued value updates committed in one transaction (the queueing is not timed).
void BM_SubmitUpdates(benchmark::State &state)
{
    Fixture &f = fixture();
    const int count = int(state.range(0));
    Variant b = employeeBroker();
    sqlite3_stmt *up =
        raw().prepare("INSERT INTO element_values(element_id, key, value) VALUES(?1, 'FS_CODE', ?2) "
                      "ON CONFLICT(element_id, key) DO UPDATE SET value = ?2");
    sqlite3_stmt *changed = raw().prepare("SELECT count(*) FROM element_values WHERE key = 'FS_CODE' AND "
                                          "value LIKE ?1");
    int round = 0;
    // Rows whose value carries the round's mark: the count both sides must have written.
    const auto marked = [&](const QString &mark) {
        bindText(changed, 1, mark + u'%');
        sqlite3_step(changed);
        const int n = sqlite3_column_int(changed, 0);
        sqlite3_reset(changed);
        return n;
    };
    // Each side starts on an empty log, so that neither pays for a checkpoint of the other's pages.
    const auto emptyLog = [&](double &untimed) {
        QElapsedTimer t;
        t.start();
        if (sqlite3_wal_checkpoint_v2(raw().db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) !=
            SQLITE_OK)
            abort();
        untimed += double(t.nsecsElapsed()) / 1e6;
    };
    const auto counted = [&](const QString &mark, double &untimed) {
        QElapsedTimer t;
        t.start();
        const int n = marked(mark);
        untimed += double(t.nsecsElapsed()) / 1e6;
        return n;
    };
    compare(
        state, "SubmitUpdates/" + std::to_string(count), 1,
        [&](int, double &untimed) {
            const QString mark = QStringLiteral("S%1-").arg(++round);
            emptyLog(untimed);
            QElapsedTimer queue;
            queue.start();
            for (int i = 0; i < count; ++i)
                b.call("update",
                       {f.resources[i], "FS_CODE", mark + QString::number(i), pebFINSYS_EMPLOYEE_FILTER});
            untimed += double(queue.nsecsElapsed()) / 1e6;
            if (!b.call("submit", {ByRef(b)}).toBool())
                return -1;
            return counted(mark, untimed);
        },
        [&](int, double &untimed) {
            const QString mark = QStringLiteral("W%1-").arg(++round);
            emptyLog(untimed);
            sqlite3_exec(raw().db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            for (int i = 0; i < count; ++i) {
                bindText(up, 1, f.resources[i]);
                bindText(up, 2, mark + QString::number(i));
                Raw::drain(up);
            }
            sqlite3_exec(raw().db, "COMMIT", nullptr, nullptr, nullptr);
            return counted(mark, untimed);
        });
    sqlite3_finalize(up);
    sqlite3_finalize(changed);
}
BENCHMARK(BM_SubmitUpdates)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One value committed at a time: a submit of one update against a transaction of one upsert, each side
// starting on an empty log (the queueing of the update is not timed).
void BM_SubmitOneValue(benchmark::State &state)
{
    Fixture &f = fixture();
    constexpr int Commits = 200;
    Variant b = employeeBroker();
    sqlite3_stmt *up =
        raw().prepare("INSERT INTO element_values(element_id, key, value) VALUES(?1, 'FS_CODE', ?2) "
                      "ON CONFLICT(element_id, key) DO UPDATE SET value = ?2");
    sqlite3_stmt *changed = raw().prepare("SELECT count(*) FROM element_values WHERE key = 'FS_CODE' AND "
                                          "value LIKE ?1");
    int round = 0;
    const auto untimed = [](double &ms, const std::function<int()> &work) {
        QElapsedTimer t;
        t.start();
        const int n = work();
        ms += double(t.nsecsElapsed()) / 1e6;
        return n;
    };
    const auto emptyLog = [&] {
        return sqlite3_wal_checkpoint_v2(raw().db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) ==
                       SQLITE_OK
                   ? 0
                   : -1;
    };
    const auto marked = [&](const QString &mark) {
        bindText(changed, 1, mark + u'%');
        sqlite3_step(changed);
        const int n = sqlite3_column_int(changed, 0);
        sqlite3_reset(changed);
        return n;
    };
    compare(
        state, "SubmitOneValue/" + std::to_string(Commits), 1,
        [&](int, double &ms) {
            const QString mark = QStringLiteral("O%1-").arg(++round);
            if (untimed(ms, emptyLog) != 0)
                return -1;
            for (int i = 0; i < Commits; ++i) {
                untimed(ms, [&] {
                    b.call("update",
                           {f.resources[i], "FS_CODE", mark + QString::number(i), pebFINSYS_EMPLOYEE_FILTER});
                    return 0;
                });
                if (!b.call("submit", {ByRef(b)}).toBool())
                    return -1;
            }
            return untimed(ms, [&] { return marked(mark); });
        },
        [&](int, double &ms) {
            const QString mark = QStringLiteral("V%1-").arg(++round);
            if (untimed(ms, emptyLog) != 0)
                return -1;
            for (int i = 0; i < Commits; ++i) {
                sqlite3_exec(raw().db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
                bindText(up, 1, f.resources[i]);
                bindText(up, 2, mark + QString::number(i));
                Raw::drain(up);
                if (sqlite3_exec(raw().db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
                    return -1;
            }
            return untimed(ms, [&] { return marked(mark); });
        });
    sqlite3_finalize(up);
    sqlite3_finalize(changed);
}
BENCHMARK(BM_SubmitOneValue)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bool met = true;
    // One goal line a case, the median of its repetitions, in the form scripts/bench.sh gathers.
    std::vector<std::pair<std::string, std::vector<double>>> cases;
    for (const auto &run : ratios()) {
        auto at =
            std::find_if(cases.begin(), cases.end(), [&](const auto &c) { return c.first == run.first; });
        if (at == cases.end())
            at = cases.insert(cases.end(), {run.first, {}});
        at->second.push_back(run.second);
    }
    for (const auto &[name, runs] : cases) {
        const double ratio = median(runs);
        const bool ok = ratio <= GoalRatio;
        met = met && ok;
        std::printf("goal | bench_broker_store | %s, store over raw SQLite (median of %zu) | %.2f | at most "
                    "%.2f | %s\n",
                    name.c_str(), runs.size(), ratio, GoalRatio, ok ? "met" : "NOT MET");
    }
    const bool all = cases.size() == 9;
    std::printf("goal | bench_broker_store | cases run | %zu | 9 | %s\n", cases.size(),
                all ? "met" : "NOT MET");
    std::printf("load after the runs: %.2f\n", loadAverage());
    return met && all ? 0 : 1;
}
