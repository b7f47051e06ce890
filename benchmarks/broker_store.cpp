// Broker over the embedded store beside the raw SQLite statements that do the same work on the same data:
// selects, searches, finds with pending changes, submits and one-value commits on a 100,000-element tree in
// this process; and through the store's owner (the store tool's serve mode, a process of its own reached
// over its socket, as programs reach it) a level select, a 100,000-row level load, one-value submits and a
// checkpoint, beside raw SQLite on a copy of the owner's file in this process, with the settings of the
// owner's connection (WAL, synchronous FULL, exclusive locking, the log written into the file by the
// store's rule). Every case runs both sides in each of its repetitions, alternating which goes first, checks
// that both saw the same rows, and takes the ratio (store / raw) of each repetition's two runs: a goal's
// figure is the median of these paired ratios over every repetition, so that a slow stretch of the machine
// falls on both sides of a figure.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "BenchGoal.h"
#include "broker/BrokerComponent.h"
#include "broker/BrokerDataFolder.h"
#include "broker/EmbeddedStore.h"
#include "broker/StoreKinds.h"
#include "broker/StoreSeed.h"
#include "broker/StoreWire.h"
#include "broker/include/CoQelBroker.h"

using namespace storekinds;
using StoreRoute = BrokerComponent::StoreRoute;

namespace
{

constexpr int Organisations = 100;
constexpr int ResourcesPerOrganisation = 999; // 100 + 99,900 = 100,000 elements
// Paired runs of both sides per repetition: the reads are quick, and more pairs make their median steady.
constexpr int Pairs = 5, ReadPairs = 20, CheckpointPairs = 10;
constexpr int FindsPerRound = 100;
// The owner's store: a level of 1,000 resources and one of 100,000.
constexpr int LevelResources = 1000, PageResources = 100000;
// The store writes its log into the file after a commit that leaves this many frames in it.
constexpr int CheckpointFrames = 1000;
constexpr qint64 LogLimitBytes = 16 * 1024 * 1024;

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Seeds the resources of one organisation, named by the prefix and their place, serial numbers from
// `serial` on; answers their ids.
QStringList seedResources(EmbeddedStore &store, const QString &org, const QString &prefix, int count,
                          int serial)
{
    QStringList ids;
    ids.reserve(count);
    for (int r = 0; r < count; ++r)
        ids << store.insertElement(
            pmeRESOURCE, org, prefix + QString::number(r),
            {{"FS_CODE", QStringLiteral("E%1").arg(serial + r)}, {"CLEARANCE_LEVEL_1", "0"}});
    return ids;
}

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
            const QStringList ids = seedResources(*store, org, QStringLiteral("Res %1.").arg(o),
                                                  ResourcesPerOrganisation, o * 1000);
            for (const QString &id : ids)
                if (resources.size() < 10000)
                    resources << id;
        }
        store->addUser("bench", "Bench", firstOrg, AdministrationRight, ExtendedRight, "Bench9Password",
                       std::nullopt);
        store->commitTransaction();
        store.reset();
        // At rest, as a program mostly meets its store: a file changed in the last two seconds has its header
        // read again at every request.
        QThread::sleep(3);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// Logs on to the store of the server through the route, unless that session is the one open: the broker
// component holds one connection for the program.
void logOnTo(const QString &server, StoreRoute route)
{
    static QString current;
    if (current == server)
        return;
    current.clear();
    CoQelBroker::ResetComponent();
    BrokerComponent::instance().setStoreRoute(route);
    Variant login = CoQelBroker::Create();
    Variant protocol("http"), host(server), port(80), path(""), app("");
    login.call("setHttpConnection", {ByRef(protocol), ByRef(host), ByRef(port), ByRef(path), ByRef(app)});
    login.put("brokerType", pebLOGIN);
    login.call("update", {"", "USER_NAME", "bench", pebLOGIN});
    login.call("update", {"", "PASSWORD", "Bench9Password", pebLOGIN});
    login.call("update", {"", "VERSION", "481", pebLOGIN});
    if (!login.call("submit", {ByRef(login)}).toBool())
        abort();
    current = server;
}

// The in-process store of 100,000 elements, logged on.
Fixture &inProcess()
{
    Fixture &f = fixture();
    logOnTo(QStringLiteral("bench"), StoreRoute::InProcess);
    return f;
}

// The owner's store, and a copy of its file for the raw side: the owner holds its file exclusively.
struct OwnerFixture {
    QString path, rawPath, levelOrg, pageOrg;
    QStringList pageResources;

    OwnerFixture()
    {
        Fixture &f = fixture();
        path = StorePathForServer(QStringLiteral("owner"));
        rawPath = f.dir.filePath(QStringLiteral("owner-raw.sqlite"));
        auto store = EmbeddedStore::create(path, 1000);
        store->begin();
        SeedBaseData(*store);
        levelOrg = store->insertElement(pmeORGANIZATION, {}, QStringLiteral("Level"));
        seedResources(*store, levelOrg, QStringLiteral("Level "), LevelResources, 0);
        pageOrg = store->insertElement(pmeORGANIZATION, {}, QStringLiteral("Page"));
        pageResources = seedResources(*store, pageOrg, QStringLiteral("Page "), PageResources, 1000000);
        store->addUser("bench", "Bench", levelOrg, AdministrationRight, ExtendedRight, "Bench9Password",
                       std::nullopt);
        store->commitTransaction();
        store.reset(); // its log is written into the file: the copy is the whole store
        if (QFile::exists(path + QStringLiteral("-wal")) || !QFile::copy(path, rawPath))
            abort();
        QThread::sleep(3);
    }
};

OwnerFixture &ownerFixture()
{
    static OwnerFixture f;
    return f;
}

// The owner's store, logged on through the owner (started by the first request when none serves it).
OwnerFixture &throughOwner()
{
    OwnerFixture &o = ownerFixture();
    logOnTo(QStringLiteral("owner"), StoreRoute::Owner);
    return o;
}

// Waits until the owner of the store at the path ended (its lock let go), at most 20 s; false when it did
// not.
bool ownerEnded(const QString &storePath)
{
    const int fd =
        ::open(QFile::encodeName(storewire::ownerLockPath(storePath)).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return true; // never started
    QElapsedTimer t;
    t.start();
    bool ended = false;
    while (!(ended = ::flock(fd, LOCK_EX | LOCK_NB) == 0) && t.elapsed() < 20000)
        ::usleep(10000);
    ::close(fd);
    return ended;
}

// When the file was last written: a checkpoint writes into it, a commit only into the log.
qint64 modifiedNs(const QString &path)
{
    struct stat st {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// ---- the raw side: plain SQLite on a connection of its own

struct Raw {
    sqlite3 *db = nullptr;
    int checkpoints = 0; // written into the file by the owner's rule (ownerSettings)
    int frames = 0;      // in the log after the last commit (ownerSettings)

    // ownerSettings: the settings of the owner's connection: the file held exclusively, and the log written
    // into the file after a commit that leaves CheckpointFrames in it (a passive checkpoint).
    Raw(const QString &path, bool ownerSettings)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // The settings the store's own connection runs with.
        if (sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON",
                         nullptr, nullptr, nullptr) != SQLITE_OK)
            abort();
        if (ownerSettings) {
            const QByteArray limit = "PRAGMA journal_size_limit = " + QByteArray::number(LogLimitBytes);
            if (sqlite3_exec(db, limit.constData(), nullptr, nullptr, nullptr) != SQLITE_OK ||
                sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE; BEGIN IMMEDIATE; COMMIT", nullptr, nullptr,
                             nullptr) != SQLITE_OK)
                abort();
            sqlite3_wal_hook(db, &Raw::logHook, this);
        }
    }
    ~Raw() { sqlite3_close_v2(db); }
    Raw(const Raw &) = delete;
    Raw &operator=(const Raw &) = delete;
    static int logHook(void *self, sqlite3 *db, const char *name, int frames)
    {
        Raw *raw = static_cast<Raw *>(self);
        raw->frames = frames;
        if (frames >= CheckpointFrames &&
            sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK)
            ++raw->checkpoints;
        return SQLITE_OK;
    }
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

// On the in-process store's own file.
Raw &raw()
{
    static Raw r((fixture(), StorePathForServer(QStringLiteral("bench"))), false);
    return r;
}

// On the copy of the owner's file.
Raw &ownerRaw()
{
    static Raw r(ownerFixture().rawPath, true);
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
const char *const RawLevelRows = "WHERE e.parent = ?1 ORDER BY e.rowid";
const char *const RawLevelValues = "SELECT v.element_id, v.key, v.value FROM elements e JOIN "
                                   "element_values v ON v.element_id = e.id WHERE e.parent = ?1";
const char *const RawUpsert = "INSERT INTO element_values(element_id, key, value) VALUES(?1, 'FS_CODE', ?2) "
                              "ON CONFLICT(element_id, key) DO UPDATE SET value = ?2";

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
    untimedMs += msSince(t);
    return n;
}

double loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readLine().split(' ').value(0).toDouble() : -1;
}

// One side of a case: does the work `rounds` times and answers the rows the last round saw (negative when
// its work failed); time spent on what is not compared (preparing the work, counting the result) goes into
// untimedMs.
using Side = std::function<int(int rounds, double &untimedMs)>;

// A goal: the store's time over raw SQLite's for the same work, each repetition's two runs paired.
struct Goal {
    std::string measure;
    double most = 0;
    std::vector<double> paired;
};
// Every goal, in the order its case first ran.
std::vector<Goal> &goals()
{
    static std::vector<Goal> g;
    return g;
}
Goal &goalOf(const std::string &measure, double most)
{
    auto at =
        std::find_if(goals().begin(), goals().end(), [&](const Goal &g) { return g.measure == measure; });
    return at != goals().end() ? *at : goals().emplace_back(Goal{measure, most, {}});
}

// The goals' bounds: the broker costs at most this much more than raw SQLite doing the same work; a
// checkpoint through the owner at most this much more than raw SQLite's checkpoint of the same pages.
constexpr double GoalRatio = 1.5, CheckpointGoalRatio = 1.1;

// Runs the store side and the raw side in every repetition, in turn first, and keeps each repetition's
// ratio for the goal; the benchmark's time is the store side's median. Every run of either side must see the
// rows of the first run.
void compare(benchmark::State &state, const std::string &measure, double most, int rounds, int pairs,
             const Side &store, const Side &rawSide)
{
    const double loadBefore = loadAverage();
    std::vector<double> storeMs, rawMs, paired;
    int firstRows = -1;
    QString mismatch;
    for (auto _ : state) {
        // One untimed round of each side first: the first requests after the fixture's set-up pay for
        // warming the page caches and the allocator, which neither side pays per request.
        for (const Side *side : {&store, &rawSide}) {
            double untimed = 0;
            (*side)(rounds, untimed);
        }
        for (int rep = 0; rep < pairs; ++rep) {
            double ms[2] = {0, 0}; // store, raw
            for (int turn = 0; turn < 2; ++turn) {
                const bool storeTurn = (rep + turn) % 2 == 0;
                double untimed = 0;
                QElapsedTimer t;
                t.start();
                const int rows = storeTurn ? store(rounds, untimed) : rawSide(rounds, untimed);
                ms[storeTurn ? 0 : 1] = msSince(t) - untimed;
                if (firstRows < 0)
                    firstRows = rows;
                if ((rows != firstRows || rows < 0) && mismatch.isEmpty())
                    mismatch = QStringLiteral("repetition %1: the %2 side saw %3 rows, the first run %4")
                                   .arg(rep)
                                   .arg(QLatin1String(storeTurn ? "store" : "raw"))
                                   .arg(rows)
                                   .arg(firstRows);
            }
            storeMs.push_back(ms[0]);
            rawMs.push_back(ms[1]);
            if (ms[1] > 0)
                paired.push_back(ms[0] / ms[1]);
        }
        state.SetIterationTime(bench::Median(storeMs) / 1000);
    }
    if (!mismatch.isEmpty()) {
        state.SkipWithError(mismatch.toUtf8().constData());
        return;
    }
    state.counters["rows"] = firstRows;
    state.counters["store_ms"] = bench::Median(storeMs);
    state.counters["raw_ms"] = bench::Median(rawMs);
    state.counters["ratio"] = bench::Median(paired);
    state.counters["load"] = (loadBefore + loadAverage()) / 2;
    std::vector<double> &all = goalOf(measure, most).paired;
    all.insert(all.end(), paired.begin(), paired.end());
}

const std::string InProcess = ", store over raw SQLite";
const std::string ThroughOwner = " through the owner's socket, over raw SQLite in one process";

Variant employeeBroker()
{
    Variant b = CoQelBroker::Create();
    b.put("brokerType", pebFINSYS_EMPLOYEE_FILTER);
    return b;
}

// One level of the tree, rounds times: the broker's select1 against the level's rows and values, and for a
// level under a node, the node's own row and values, which the select answers too.
void compareLevel(benchmark::State &state, const std::string &measure, int rounds, int pairs,
                  const Variant &uid, Raw &r, sqlite3_stmt *rows, sqlite3_stmt *values)
{
    Variant b = employeeBroker();
    sqlite3_stmt *nodeRow = nullptr, *nodeValues = nullptr;
    if (!uid.isNull()) {
        nodeRow = r.prepare(QByteArray(RawRows) + "WHERE e.id = ?1");
        nodeValues = r.prepare(RawElementValues);
        bindText(nodeRow, 1, uid.toString());
    }
    compare(
        state, measure, GoalRatio, rounds, pairs,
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

// The children of one parent, through the raw connection's statements.
void compareChildren(benchmark::State &state, const std::string &measure, int rounds, int pairs,
                     const QString &parent, Raw &r)
{
    sqlite3_stmt *rows = r.prepare(QByteArray(RawRows) + RawLevelRows);
    sqlite3_stmt *values = r.prepare(RawLevelValues);
    bindText(rows, 1, parent);
    bindText(values, 1, parent);
    compareLevel(state, measure, rounds, pairs, parent, r, rows, values);
}

void BM_SelectFirstLevel(benchmark::State &state)
{
    inProcess();
    compareLevel(state, "SelectFirstLevel" + InProcess, 20, ReadPairs, Variant::null(), raw(),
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
    compareChildren(state, "SelectOneLevel" + InProcess, 5, ReadPairs, inProcess().firstOrg, raw());
}
BENCHMARK(BM_SelectOneLevel)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// An organisation search by name and by serial number: 111 rows of 100,000.
void BM_Search(benchmark::State &state)
{
    inProcess();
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
        state, std::string(serial ? "Search/serial" : "Search/name") + InProcess, GoalRatio, 2, ReadPairs,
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
    Fixture &f = inProcess();
    Variant b = employeeBroker();
    b.call("ClearShadow");
    for (int i = 0; i < state.range(0); ++i)
        b.call("update",
               {f.resources[i], "FS_CODE", QStringLiteral("P%1").arg(i), pebFINSYS_EMPLOYEE_FILTER});
    sqlite3_stmt *rows = raw().prepare(QByteArray(RawRows) + "WHERE e.id = ?1");
    sqlite3_stmt *values = raw().prepare(RawElementValues);
    compare(
        state, "Find/pending:" + std::to_string(state.range(0)) + InProcess, GoalRatio, 20, ReadPairs,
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

// Rows whose value carries the mark: the count a side must have written.
int marked(Raw &r, const QString &mark)
{
    sqlite3_stmt *changed =
        r.prepare("SELECT count(*) FROM element_values WHERE key = 'FS_CODE' AND value LIKE ?1");
    bindText(changed, 1, mark + u'%');
    sqlite3_step(changed);
    const int n = sqlite3_column_int(changed, 0);
    sqlite3_finalize(changed);
    return n;
}

// Queued value updates committed in one transaction (the queueing is not timed).
void BM_SubmitUpdates(benchmark::State &state)
{
    Fixture &f = inProcess();
    const int count = int(state.range(0));
    Variant b = employeeBroker();
    sqlite3_stmt *up = raw().prepare(RawUpsert);
    int round = 0;
    // Each side starts on an empty log, so that neither pays for a checkpoint of the other's pages.
    const auto emptyLog = [&](double &untimed) {
        QElapsedTimer t;
        t.start();
        if (sqlite3_wal_checkpoint_v2(raw().db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) !=
            SQLITE_OK)
            abort();
        untimed += msSince(t);
    };
    const auto counted = [&](const QString &mark, double &untimed) {
        QElapsedTimer t;
        t.start();
        const int n = marked(raw(), mark);
        untimed += msSince(t);
        return n;
    };
    compare(
        state, "SubmitUpdates/" + std::to_string(count) + InProcess, GoalRatio, 1, Pairs,
        [&](int, double &untimed) {
            const QString mark = QStringLiteral("S%1-").arg(++round);
            emptyLog(untimed);
            QElapsedTimer queue;
            queue.start();
            for (int i = 0; i < count; ++i)
                b.call("update",
                       {f.resources[i], "FS_CODE", mark + QString::number(i), pebFINSYS_EMPLOYEE_FILTER});
            untimed += msSince(queue);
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
}
BENCHMARK(BM_SubmitUpdates)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Runs work and adds its time to ms; answers what work answered.
int untimedWork(double &ms, const std::function<int()> &work)
{
    QElapsedTimer t;
    t.start();
    const int n = work();
    ms += msSince(t);
    return n;
}

// One value committed at a time: a submit of one update against a transaction of one upsert, each side
// starting on an empty log (the queueing of the update is not timed).
void BM_SubmitOneValue(benchmark::State &state)
{
    Fixture &f = inProcess();
    constexpr int Commits = 200;
    Variant b = employeeBroker();
    sqlite3_stmt *up = raw().prepare(RawUpsert);
    int round = 0;
    const auto emptyLog = [&] {
        return sqlite3_wal_checkpoint_v2(raw().db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) ==
                       SQLITE_OK
                   ? 0
                   : -1;
    };
    compare(
        state, "SubmitOneValue/" + std::to_string(Commits) + InProcess, GoalRatio, 1, Pairs,
        [&](int, double &ms) {
            const QString mark = QStringLiteral("O%1-").arg(++round);
            if (untimedWork(ms, emptyLog) != 0)
                return -1;
            for (int i = 0; i < Commits; ++i) {
                untimedWork(ms, [&] {
                    b.call("update",
                           {f.resources[i], "FS_CODE", mark + QString::number(i), pebFINSYS_EMPLOYEE_FILTER});
                    return 0;
                });
                if (!b.call("submit", {ByRef(b)}).toBool())
                    return -1;
            }
            return untimedWork(ms, [&] { return marked(raw(), mark); });
        },
        [&](int, double &ms) {
            const QString mark = QStringLiteral("V%1-").arg(++round);
            if (untimedWork(ms, emptyLog) != 0)
                return -1;
            for (int i = 0; i < Commits; ++i) {
                sqlite3_exec(raw().db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
                bindText(up, 1, f.resources[i]);
                bindText(up, 2, mark + QString::number(i));
                Raw::drain(up);
                if (sqlite3_exec(raw().db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
                    return -1;
            }
            return untimedWork(ms, [&] { return marked(raw(), mark); });
        });
    sqlite3_finalize(up);
}
BENCHMARK(BM_SubmitOneValue)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- through the owner: a process of the store tool, started by the first request

// The children of a parent of 1,000 resources.
void BM_OwnerSelectLevel(benchmark::State &state)
{
    OwnerFixture &o = throughOwner();
    compareChildren(state, "Owner/SelectLevel (1,000 rows)" + ThroughOwner, 5, ReadPairs, o.levelOrg,
                    ownerRaw());
}
BENCHMARK(BM_OwnerSelectLevel)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A page's load of a level of 100,000 resources: one select of their parent.
void BM_OwnerPageLoad(benchmark::State &state)
{
    OwnerFixture &o = throughOwner();
    compareChildren(state, "Owner/PageLoad (100,000 rows)" + ThroughOwner, 1, Pairs, o.pageOrg, ownerRaw());
}
BENCHMARK(BM_OwnerPageLoad)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Writes of the values of ids through the broker (queued, not timed, then one submit) or through raw SQLite
// (one transaction of upserts), each value the mark and the id's place.
struct Writer {
    Variant broker = employeeBroker();
    sqlite3_stmt *up = ownerRaw().prepare(RawUpsert);
    ~Writer() { sqlite3_finalize(up); }
    Writer() = default;
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // The submit's time in ms, or nothing when it was refused; the queueing goes into untimedMs.
    std::optional<double> submit(const QStringList &ids, const QString &mark, double &untimedMs)
    {
        QElapsedTimer t;
        t.start();
        for (qsizetype i = 0; i < ids.size(); ++i)
            broker.call("update", {ids[i], "FS_CODE", mark + QString::number(i), pebFINSYS_EMPLOYEE_FILTER});
        untimedMs += msSince(t);
        t.restart();
        if (!broker.call("submit", {ByRef(broker)}).toBool())
            return std::nullopt;
        return msSince(t);
    }
    // The commit's time in ms, or nothing when it failed.
    std::optional<double> commit(const QStringList &ids, const QString &mark)
    {
        QElapsedTimer t;
        t.start();
        sqlite3 *db = ownerRaw().db;
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (qsizetype i = 0; i < ids.size(); ++i) {
            bindText(up, 1, ids[i]);
            bindText(up, 2, mark + QString::number(i));
            Raw::drain(up);
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            return std::nullopt;
        return msSince(t);
    }
    // Whether the store holds the value the write of ids with the mark gave the last of them.
    bool stored(const QStringList &ids, const QString &mark)
    {
        return broker.call("Find", {ids.last()}).call("getColumn", {"FS_CODE"}).toString() ==
               mark + QString::number(ids.size() - 1);
    }
};

// The ids of a block of the 100,000-row level.
QStringList pageBlock(int first, int count)
{
    return ownerFixture().pageResources.mid(first, count);
}

// A block of 10,000 values leaves over 1,000 frames in the log alone: its commit writes the log into the
// file.
constexpr int BlockValues = 10000;

// Brings one side's log to a start again: blocks are written until one is written into the file (at most
// five), then one value, whose commit starts the log again (and on the store's side moves its header on).
bool logStartedAgain(Writer &w, const OwnerFixture &o, bool store, int &round)
{
    const auto written = [&] { return store ? modifiedNs(o.path) : qint64(ownerRaw().checkpoints); };
    const auto write = [&](const QStringList &ids, const QString &mark) {
        double queueing = 0;
        return store ? w.submit(ids, mark, queueing) : w.commit(ids, mark);
    };
    const qint64 before = written();
    for (int i = 0; i < 5 && written() == before; ++i)
        if (!write(pageBlock(0, BlockValues), QStringLiteral("A%1-").arg(++round)))
            return false;
    return written() != before && write(pageBlock(BlockValues, 1), QStringLiteral("B%1-").arg(++round));
}

// One value committed at a time through the owner: a submit of one update against a transaction of one
// upsert. Each run of either side starts on a log started again and fits into it: neither writes its log into
// the file meanwhile.
constexpr int OneValueCommits = 100, OneValuePairs = 10;

void BM_OwnerSubmitOneValue(benchmark::State &state)
{
    OwnerFixture &o = throughOwner();
    Writer w;
    int round = 0;
    const auto run = [&](bool store, double &ms) {
        if (untimedWork(ms, [&] { return logStartedAgain(w, o, store, round) ? 0 : -1; }) != 0)
            return -1;
        const QString mark = QStringLiteral("%1%2-").arg(QLatin1String(store ? "O" : "V")).arg(++round);
        const int checkpoints = ownerRaw().checkpoints;
        const qint64 before = modifiedNs(o.path);
        for (int i = 0; i < OneValueCommits; ++i) {
            const QStringList one = pageBlock(BlockValues + 1 + i, 1);
            if (store ? !w.submit(one, mark, ms) : !w.commit(one, mark))
                return -1;
        }
        // The values the commits stored, read back after the run.
        return untimedWork(ms, [&] {
            if (!store)
                return ownerRaw().checkpoints == checkpoints ? marked(ownerRaw(), mark) : -1;
            int stored = 0;
            for (int i = 0; i < OneValueCommits; ++i)
                stored += w.stored(pageBlock(BlockValues + 1 + i, 1), mark) ? 1 : 0;
            return modifiedNs(o.path) == before ? stored : -1;
        });
    };
    compare(
        state, "Owner/SubmitOneValue/" + std::to_string(OneValueCommits) + ThroughOwner, GoalRatio, 1,
        OneValuePairs, [&](int, double &ms) { return run(true, ms); },
        [&](int, double &ms) { return run(false, ms); });
}
BENCHMARK(BM_OwnerSubmitOneValue)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The log written into the file after a commit through the owner against raw SQLite's checkpoint of the same
// pages: each side commits a block of values that leaves fewer frames in the log than the store's rule asks
// for (not timed), then one value at a time until a commit writes the log into the file. The checkpoint's
// time is that commit's time over the median of the commits before it, which only wrote into the log.
constexpr int FillValues = 1000, MostOneValues = 200;

void BM_OwnerCheckpoint(benchmark::State &state)
{
    OwnerFixture &o = throughOwner();
    Writer w;
    int round = 0;
    if (!logStartedAgain(w, o, true, round) || !logStartedAgain(w, o, false, round)) {
        state.SkipWithError("the log was not written into the file");
        return;
    }
    const QStringList fill = pageBlock(0, FillValues);
    // Answers the values of the block when the checkpoint came after it, -1 otherwise.
    const auto run = [&](bool store, double &untimed) {
        QElapsedTimer total;
        total.start();
        const QString mark = QStringLiteral("%1%2-").arg(QLatin1String(store ? "K" : "R")).arg(++round);
        // A checkpoint of the store writes into its file; the raw side counts its own.
        const auto written = [&] { return store ? modifiedNs(o.path) : qint64(ownerRaw().checkpoints); };
        double dropped = 0;
        const auto write = [&](const QStringList &ids, const QString &m) {
            return store ? w.submit(ids, m, dropped) : w.commit(ids, m);
        };
        const qint64 before = written();
        if (!write(fill, mark + u'f') || written() != before)
            return -1;
        std::vector<double> plain;
        std::optional<double> checkpointed;
        for (int i = 0; i < MostOneValues && !checkpointed; ++i) {
            const auto ms = write(pageBlock(FillValues + i, 1), mark + QString::number(i) + u'-');
            if (!ms)
                return -1;
            if (written() != before)
                checkpointed = ms;
            else
                plain.push_back(*ms);
        }
        const bool right =
            checkpointed && plain.size() >= 3 &&
            (store ? w.stored(fill, mark + u'f') : marked(ownerRaw(), mark + u'f') == FillValues);
        if (!right)
            return -1;
        const double ms = *checkpointed - bench::Median(plain);
        untimed += msSince(total) - ms;
        return ms > 0 ? FillValues : -1;
    };
    compare(
        state, "Owner/Checkpoint (a log of 1,000 frames)" + ThroughOwner, CheckpointGoalRatio, 1,
        CheckpointPairs, [&](int, double &untimed) { return run(true, untimed); },
        [&](int, double &untimed) { return run(false, untimed); });
}
BENCHMARK(BM_OwnerCheckpoint)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // the program's name for the goal lines
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The owner ends once its last client left; the folder goes only after it.
    CoQelBroker::ResetComponent();
    const bool ownerGone = ownerEnded(StorePathForServer(QStringLiteral("owner")));
    bool met = true;
    // One goal line a case, the median of its paired ratios, in the form scripts/bench.sh gathers.
    for (const Goal &g : goals()) {
        const double ratio = bench::Median(g.paired);
        const std::string measure =
            g.measure + " (median of " + std::to_string(g.paired.size()) + " paired runs)";
        const QByteArray most = "at most " + QByteArray::number(g.most, 'f', 2);
        met = bench::ReportGoal(measure.c_str(), ratio, 2, most.constData(), ratio <= g.most) && met;
    }
    constexpr size_t Cases = 13;
    const bool all = goals().size() == Cases;
    bench::ReportGoal("cases run", double(goals().size()), 0,
                      QByteArray::number(qulonglong(Cases)).constData(), all);
    bench::ReportGoal("the store's owner ended after its last client", ownerGone ? 1 : 0, 0, "1", ownerGone);
    std::printf("load after the runs: %.2f\n", loadAverage());
    return met && all && ownerGone ? 0 : 1;
}
