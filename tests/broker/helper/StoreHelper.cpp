// The other process of the broker tests. "hold PATH" keeps a write transaction open on a store until a line
// arrives on standard input; "write PATH" does the same with a new setting RAW_MARK and commits it then;
// "hold-for PATH MS" holds a write lock on any SQLite file for MS milliseconds ("ready" once it holds it);
// "idle PATH" commits the setting RAW_IDLE and keeps its connection open, idle, until a line arrives;
// "lock PATH" ("share PATH") holds the file's exclusive (shared) lock until a line arrives; "checkpoint PATH"
// writes a store's log into its file; "stop-in-checkpoint PATH ROWS" commits ROWS settings BULK_n and then,
// writing its log into the file, stops itself after the first page it wrote there ("stopped") and, once
// continued, ends the checkpoint; "submit FOLDER
// SERVER LOGIN PASSWORD COUNT" logs on and submits COUNT inserts, telling "submitting" first; "churn FOLDER
// SERVER LOGIN PASSWORD" logs on and, until a line arrives, submits inserts and writes the log into the file
// after each ("churning" after the first); "fill FOLDER SERVER LOGIN PASSWORD" logs on, lets the process
// write no file further than 64 KiB past its files' sizes (a full disk) and submits large inserts, telling
// the submit's error code; "checkpoint-full FOLDER SERVER LOGIN PASSWORD" logs on with the log bounded at
// 64 KiB, lets no file grow past the store file's size and submits inserts that need new pages in the file
// (a checkpoint that fails after the commit), telling "stored" or "refused CODE" and the text, then lifts
// the limit, submits once more and tells the same with the log's size; "open-full FOLDER SERVER LOGIN
// PASSWORD" logs on with no file allowed to grow, telling the log-on's error code (and its text on standard
// error); "fill-limited FOLDER SERVER LOGIN PASSWORD" is "fill" leaving the file-size signal as the process
// got it. "edit FOLDER SERVER LOGIN PASSWORD COUNT [BUSY_MS LOG_LIMIT]" (how long a write waits for another's
// commit, the log's bound) logs on, stores 20 repositories with a description, writes the log into the file,
// tells "ready" and, once a line arrives, changes those descriptions one submit at a time, COUNT times at
// most, telling "ok N T" for each stored one (T: the monotonic clock in nanoseconds when the submit answered)
// and ending at the first refusal, told as "refused CODE TEXT"; "edit-often" does the same with the store's
// log bounded at 64 KiB, so that a checkpoint comes every few submits. "read-loop PATH" keeps a read
// transaction of one of its two connections open at every moment until a line arrives ("reading" once both
// have read); "read PATH" keeps one read transaction open, on what the store held when it began, until a line
// arrives ("reading").
// "owner PATH FILE N" owns the store at PATH as the store tool's serve mode does (ending 0.1 s after its last
// client), and ends the process at the N-th write or sync of FILE (0: never; log-synced and main-synced:
// right after the N-th sync). "faults FOLDER SERVER LOGIN PASSWORD RUN FILE N MODE" logs on with the store's
// log bounded at 64 KiB and submits six repositories "RUN-i-j ..." at a time, 8 times, telling "ok NAME" for
// each stored and "refused CODE TEXT" for each refused; FILE (main-write, main-sync, log-write, log-sync)
// names the calls counted: MODE fail fails the N-th, exit ends the process there, count tells "counted C" at
// the end (and "counted-after-submit C" after each submit); MODE limit instead lets the process write no file
// further than N bytes past its files' sizes after the log-on.
#include <QFileInfo>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <iostream>
#include <map>
#include <memory>
#include <poll.h>
#include <set>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include "broker/BrokerComponent.h"
#include "broker/BrokerDataFolder.h"
#include "broker/EmbeddedStore.h"
#include "broker/StoreKinds.h"
#include "broker/StoreOwner.h"
#include "broker/include/CoQelBroker.h"
#include "broker/testhooks/HostedStoreOwners.h"

namespace
{

// Tells the word on its own line, then waits for a line on standard input.
void tellAndWait(const char *word)
{
    std::printf("%s\n", word);
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
}

int hold(const char *path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 3;
    if (sqlite3_exec(db, "BEGIN IMMEDIATE; UPDATE meta SET value = value WHERE key = 'schema_version';",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        return 4;
    tellAndWait("ready");
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    return 0;
}

// Holds a write lock on a file (in rollback mode: its reserved lock) for the given time, then lets it go.
int holdFor(const char *path, int milliseconds)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot hold %s: %s\n", path, sqlite3_errmsg(db));
        return 4;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    ::usleep(useconds_t(milliseconds) * 1000);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    return 0;
}

int writeMark(const char *path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 3;
    sqlite3_busy_timeout(db, 20000);
    if (sqlite3_exec(db,
                     "BEGIN IMMEDIATE; INSERT INTO settings(key, setting_value) VALUES('RAW_MARK', 'raw');",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        return 4;
    tellAndWait("ready");
    const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    std::printf(rc == SQLITE_OK ? "committed\n" : "failed\n");
    std::fflush(stdout);
    sqlite3_close_v2(db);
    return rc == SQLITE_OK ? 0 : 5;
}

int idle(const char *path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 3;
    sqlite3_busy_timeout(db, 20000);
    if (sqlite3_exec(db, "INSERT INTO settings(key, setting_value) VALUES('RAW_IDLE', 'raw')", nullptr,
                     nullptr, nullptr) != SQLITE_OK)
        return 4;
    tellAndWait("ready");
    sqlite3_close_v2(db);
    return 0;
}

int checkpoint(const char *path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 3;
    sqlite3_busy_timeout(db, 20000);
    const int rc = sqlite3_exec(db, "PRAGMA wal_checkpoint(PASSIVE)", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    return rc == SQLITE_OK ? 0 : 4;
}

// A file layer whose main database files stop the process after their first write once armed.
sqlite3_io_methods stoppingMethods;
int (*realWrite)(sqlite3_file *, const void *, int, sqlite3_int64) = nullptr;
bool stopArmed = false;

int stoppingWrite(sqlite3_file *f, const void *buf, int n, sqlite3_int64 at)
{
    const int rc = realWrite(f, buf, n, at);
    if (stopArmed) {
        stopArmed = false;
        std::printf("stopped\n");
        std::fflush(stdout);
        std::raise(SIGSTOP);
    }
    return rc;
}

int stoppingOpen(sqlite3_vfs *vfs, const char *name, sqlite3_file *f, int flags, int *outFlags)
{
    sqlite3_vfs *real = static_cast<sqlite3_vfs *>(vfs->pAppData);
    const int rc = real->xOpen(real, name, f, flags, outFlags);
    if (rc == SQLITE_OK && (flags & SQLITE_OPEN_MAIN_DB) && f->pMethods) {
        stoppingMethods = *f->pMethods;
        realWrite = f->pMethods->xWrite;
        stoppingMethods.xWrite = stoppingWrite;
        f->pMethods = &stoppingMethods;
    }
    return rc;
}

int stopInCheckpoint(const char *path, int rows)
{
    static sqlite3_vfs vfs = *sqlite3_vfs_find(nullptr);
    vfs.pAppData = sqlite3_vfs_find(nullptr);
    vfs.zName = "stopping";
    vfs.xOpen = stoppingOpen;
    sqlite3_vfs_register(&vfs, 0);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, "stopping") != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s: %s\n", path, sqlite3_errmsg(db));
        return 3;
    }
    sqlite3_busy_timeout(db, 20000);
    sqlite3_exec(db, "PRAGMA wal_autocheckpoint = 0", nullptr, nullptr, nullptr);
    const std::string bulk =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) +
        ") INSERT INTO settings(key, setting_value) SELECT 'BULK_' || i, hex(randomblob(100)) "
        "FROM n";
    if (sqlite3_exec(db, bulk.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "the rows were not committed: %s\n", sqlite3_errmsg(db));
        return 4;
    }
    std::printf("committed\n");
    std::fflush(stdout);
    stopArmed = true;
    const int rc = sqlite3_exec(db, "PRAGMA wal_checkpoint(PASSIVE)", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK || stopArmed)
        std::fprintf(stderr, "the checkpoint %s: %s\n", stopArmed ? "wrote nothing into the file" : "failed",
                     sqlite3_errmsg(db));
    sqlite3_close_v2(db);
    return rc == SQLITE_OK && !stopArmed ? 0 : 5;
}

int lock(const char *path, bool exclusive)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0)
        return 3;
    tellAndWait("ready");
    ::close(fd);
    return 0;
}

Variant logOn(char **argv, Variant *broker = nullptr)
{
    using namespace storekinds;
    Variant login = CoQelBroker::Create();
    Variant protocol("http"), server(QString::fromLocal8Bit(argv[1])), port(80), path(""), app("");
    login.call("setHttpConnection", {ByRef(protocol), ByRef(server), ByRef(port), ByRef(path), ByRef(app)});
    login.put("brokerType", pebLOGIN);
    login.call("update", {"", "USER_NAME", QString::fromLocal8Bit(argv[2]), pebLOGIN});
    login.call("update", {"", "PASSWORD", QString::fromLocal8Bit(argv[3]), pebLOGIN});
    login.call("update", {"", "VERSION", "481", pebLOGIN});
    const Variant answer = login.call("submit", {ByRef(login)});
    if (broker)
        *broker = login;
    return answer;
}

// A repositories broker of a session logged on with FOLDER SERVER LOGIN PASSWORD; Empty when refused, with
// the refusal's code and text on standard error.
Variant repositories(char **argv)
{
    Variant login;
    if (!logOn(argv, &login).toBool()) {
        std::fprintf(stderr, "log-on refused: %d %s\n", login.call("getRequestError").toInt(),
                     login.call("getErrorText").toString().toUtf8().constData());
        return {};
    }
    Variant b = CoQelBroker::Create();
    b.put("brokerType", storekinds::pebFINSYS_REPOSITORIES);
    return b;
}

int submit(char **argv)
{
    using namespace storekinds;
    Variant b = repositories(argv);
    if (b.isEmpty())
        return 5;
    const int count = std::stoi(argv[4]);
    for (int i = 0; i < count; ++i)
        b.call("Insert", {QStringLiteral("%%1").arg(i + 1), Variant::null(),
                          QStringLiteral("Killed %1").arg(i), pmeQUEUE});
    std::printf("submitting\n");
    std::fflush(stdout);
    const bool ok = b.call("submit", {ByRef(b)}).toBool();
    std::printf(ok ? "done\n" : "failed\n");
    std::fflush(stdout);
    return ok ? 0 : 6;
}

bool lineArrived()
{
    pollfd in{0, POLLIN, 0};
    return ::poll(&in, 1, 0) > 0;
}

int churn(char **argv)
{
    using namespace storekinds;
    Variant b = repositories(argv);
    if (b.isEmpty())
        return 5;
    int rounds = 0;
    while (!lineArrived()) {
        for (int i = 0; i < 100; ++i)
            b.call("Insert", {QStringLiteral("%%1").arg(i + 1), Variant::null(),
                              QStringLiteral("Churn %1 %2").arg(::getpid()).arg(i), pmeQUEUE});
        b.call("submit", {ByRef(b)});
        if (++rounds == 1) {
            std::printf("churning\n");
            std::fflush(stdout);
        }
        ::usleep(20000);
    }
    return 0;
}

int openFull(char **argv)
{
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{0, 0};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 7;
    Variant login;
    const bool ok = logOn(argv, &login).toBool();
    std::printf("%s %d\n", ok ? "logged on" : "refused", login.call("getRequestError").toInt());
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", login.call("getErrorText").toString().toUtf8().constData());
    return 0;
}

int fill(char **argv, bool ignoreSignal = true)
{
    using namespace storekinds;
    Variant b = repositories(argv);
    if (b.isEmpty())
        return 5;
    b.call("select1", {Variant::null(), -1, 0}); // the store and its log are open before the limit
    const QString store = StorePathForServer(QString::fromLocal8Bit(argv[1]));
    qint64 largest = 0;
    for (const char *suffix : {"", "-wal", ".sessions", ".sessions-wal"})
        largest = std::max(largest, QFileInfo(store + suffix).size());
    if (ignoreSignal)
        std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{rlim_t(largest + 65536), rlim_t(largest + 65536)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 7;
    const QString name(200, u'x');
    const int count = int(4 * largest / 200) + 2000;
    for (int i = 0; i < count; ++i)
        b.call("Insert", {QStringLiteral("%%1").arg(i + 1), Variant::null(),
                          QStringLiteral("Full %1 ").arg(i) + name, pmeQUEUE});
    const bool ok = b.call("submit", {ByRef(b)}).toBool();
    std::printf("%s %d\n%s\n", ok ? "stored" : "refused", b.call("getRequestError").toInt(),
                b.call("getErrorText").toString().toUtf8().constData());
    std::fflush(stdout);
    return 0;
}

// Inserts count repositories with long names and submits them; "stored" or "refused CODE" and the text.
bool submitLong(Variant &b, const QString &what, int count)
{
    const QString name(200, u'c');
    for (int i = 0; i < count; ++i)
        b.call("Insert", {QStringLiteral("%%1%2").arg(what).arg(i + 1), Variant::null(),
                          QStringLiteral("%1 %2 ").arg(what).arg(i) + name, storekinds::pmeQUEUE});
    const bool ok = b.call("submit", {ByRef(b)}).toBool();
    std::printf("%s %d\n%s\n", ok ? "stored" : "refused", b.call("getRequestError").toInt(),
                b.call("getErrorText").toString().toUtf8().constData());
    std::fflush(stdout);
    return ok;
}

int checkpointFull(char **argv)
{
    EmbeddedStore::setLogLimitBytes(64 * 1024);
    Variant b = repositories(argv);
    if (b.isEmpty())
        return 5;
    // A file of some hundred pages whose log starts again empty: later frames fit below the file's size.
    const QString name(200, u'b');
    for (int i = 0; i < 1000; ++i)
        b.call("Insert", {QStringLiteral("%%1").arg(i + 1), Variant::null(),
                          QStringLiteral("Bulk %1 ").arg(i) + name, storekinds::pmeQUEUE});
    if (!b.call("submit", {ByRef(b)}).toBool())
        return 6;
    const QString store = StorePathForServer(QString::fromLocal8Bit(argv[1]));
    if (QFileInfo(store + "-wal").size() != 0)
        return 8;
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const rlimit limit{rlim_t(QFileInfo(store).size()), saved.rlim_max};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 7;
    submitLong(b, QStringLiteral("Limited"), 300);
    setrlimit(RLIMIT_FSIZE, &saved);
    submitLong(b, QStringLiteral("Unlimited"), 1);
    std::printf("log %lld\n", static_cast<long long>(QFileInfo(store + "-wal").size()));
    std::fflush(stdout);
    return 0;
}

qint64 monotonicNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int edit(char **argv, int argc)
{
    using namespace storekinds;
    if (argc > 6) {
        if (std::string_view(argv[5]) != "-") // "-": the store's own
            EmbeddedStore::setBusyTimeout(std::stoi(argv[5]));
        EmbeddedStore::setLogLimitBytes(std::stoll(argv[6]));
    }
    Variant b = repositories(argv);
    if (b.isEmpty())
        return 5;
    constexpr int Elements = 20;
    for (int i = 1; i <= Elements; ++i) {
        b.call("Insert", {QStringLiteral("%%e%1").arg(i), Variant::null(), QStringLiteral("Edited %1").arg(i),
                          pmeQUEUE});
        b.call("update", {QStringLiteral("%%e%1").arg(i), "DESCRIPTION", "first", pebFINSYS_REPOSITORIES});
    }
    if (!b.call("submit", {ByRef(b)}).toBool())
        return 6;
    tellAndWait("ready");
    const int count = std::stoi(argv[4]);
    for (int n = 1; n <= count; ++n) {
        b.call("update", {QStringLiteral("%%e%1").arg(n % Elements + 1), "DESCRIPTION",
                          QStringLiteral("edit %1").arg(n), pebFINSYS_REPOSITORIES});
        const bool ok = b.call("submit", {ByRef(b)}).toBool();
        const qint64 at = monotonicNs();
        if (!ok) {
            std::printf("refused %s %s\n", b.call("getRequestError").toString().toUtf8().constData(),
                        b.call("getErrorText").toString().toUtf8().constData());
            std::fflush(stdout);
            return 0;
        }
        std::printf("ok %d %lld\n", n, static_cast<long long>(at));
        std::fflush(stdout);
    }
    return 0;
}

int readOnce(const char *path)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *read = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT count(*) FROM elements", -1, &read, nullptr) != SQLITE_OK)
        return 3;
    sqlite3_busy_timeout(db, 20000);
    if (sqlite3_step(read) != SQLITE_ROW) // the statement stepped to its row holds the transaction
        return 4;
    tellAndWait("reading");
    sqlite3_finalize(read);
    sqlite3_close_v2(db);
    return 0;
}

int readLoop(const char *path)
{
    sqlite3 *db[2] = {nullptr, nullptr};
    sqlite3_stmt *read[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
        if (sqlite3_open_v2(path, &db[i], SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db[i], "SELECT count(*) FROM elements", -1, &read[i], nullptr) != SQLITE_OK)
            return 3;
        sqlite3_busy_timeout(db[i], 20000);
    }
    // A statement stepped to its row holds its read transaction until it is reset: the two take turns, the
    // next one reading before the other ends.
    if (sqlite3_step(read[0]) != SQLITE_ROW)
        return 4;
    int rounds = 0;
    for (int turn = 1; !lineArrived(); turn ^= 1) {
        if (sqlite3_step(read[turn]) != SQLITE_ROW)
            return 4;
        sqlite3_reset(read[turn ^ 1]);
        if (++rounds == 1) {
            std::printf("reading\n");
            std::fflush(stdout);
        }
        ::usleep(500);
    }
    for (int i = 0; i < 2; ++i) {
        sqlite3_finalize(read[i]);
        sqlite3_close_v2(db[i]);
    }
    return 0;
}

// A file layer under every other of the process that counts the writes or syncs of one file of the store
// (the main file or its log) and fails the N-th, or ends the process there.
struct Faults {
    std::string mainPath, logPath;
    bool main = true, sync = false, exitThere = false;
    bool afterSync = false; // ends the process right after the counted sync instead of in its place
    int failAt = 0, seen = 0;
    // The store's files open now, main file or not; the methods of each kind, SQLite's and the layer's.
    std::map<const sqlite3_file *, bool> files;
    const sqlite3_io_methods *real[2] = {nullptr, nullptr};
    sqlite3_io_methods methods[2]{};
    sqlite3_vfs vfs{};
};
Faults faults;

const sqlite3_io_methods *realOf(const sqlite3_file *f)
{
    return faults.real[faults.files.at(f) ? 1 : 0];
}
// Whether this call of a counted file is the one to fail; ends the process there for exit.
bool faultHere(const sqlite3_file *f, bool sync)
{
    if (faults.files.at(f) != faults.main || sync != faults.sync)
        return false;
    if (++faults.seen != faults.failAt)
        return false;
    if (faults.exitThere)
        ::_exit(9);
    return true;
}
int faultWrite(sqlite3_file *f, const void *buf, int n, sqlite3_int64 at)
{
    return faultHere(f, false) ? SQLITE_IOERR_WRITE : realOf(f)->xWrite(f, buf, n, at);
}
int faultSync(sqlite3_file *f, int flags)
{
    if (faults.afterSync) {
        const int rc = realOf(f)->xSync(f, flags);
        faultHere(f, true);
        return rc;
    }
    return faultHere(f, true) ? SQLITE_IOERR_FSYNC : realOf(f)->xSync(f, flags);
}
int faultClose(sqlite3_file *f)
{
    const sqlite3_io_methods *real = realOf(f);
    faults.files.erase(f);
    return real->xClose(f);
}
int faultOpen(sqlite3_vfs *vfs, const char *name, sqlite3_file *f, int flags, int *outFlags)
{
    sqlite3_vfs *real = static_cast<sqlite3_vfs *>(vfs->pAppData);
    const int rc = real->xOpen(real, name, f, flags, outFlags);
    if (rc != SQLITE_OK || !f->pMethods || !name)
        return rc;
    const bool main = faults.mainPath == name;
    if (!main && faults.logPath != name)
        return rc;
    const int kind = main ? 1 : 0;
    if (!faults.real[kind]) {
        faults.real[kind] = f->pMethods;
        faults.methods[kind] = *f->pMethods;
        faults.methods[kind].xWrite = faultWrite;
        faults.methods[kind].xSync = faultSync;
        faults.methods[kind].xClose = faultClose;
    }
    if (f->pMethods == faults.real[kind]) {
        f->pMethods = &faults.methods[kind];
        faults.files[f] = main;
    }
    return rc;
}

void installFaults(const QString &store, const std::string &file, bool exitThere)
{
    faults.mainPath = QFile::encodeName(QFileInfo(store).canonicalFilePath()).toStdString();
    faults.logPath = faults.mainPath + "-wal";
    faults.main = file.rfind("main", 0) == 0;
    faults.afterSync = file.size() > 7 && file.compare(file.size() - 7, 7, "-synced") == 0;
    faults.sync = faults.afterSync || (file.size() > 5 && file.compare(file.size() - 5, 5, "-sync") == 0);
    faults.exitThere = exitThere;
    faults.vfs = *sqlite3_vfs_find(nullptr);
    faults.vfs.pAppData = sqlite3_vfs_find(nullptr);
    faults.vfs.zName = "faults";
    faults.vfs.xOpen = faultOpen;
    sqlite3_vfs_register(&faults.vfs, 1); // under every layer of the store's, its own included
}

// "owner PATH FILE N": the owner of the store at PATH, ended at the N-th write or sync of FILE (0: never).
int ownerRun(char **argv)
{
    const QString store = QString::fromLocal8Bit(argv[0]);
    installFaults(store, argv[1], true);
    faults.seen = 0;
    faults.failAt = std::stoi(argv[2]);
    StoreOwner owner(store);
    if (owner.start())
        owner.serve(100); // ends soon after its last client, so that a test need not wait
    return 0;
}

int faultRun(char **argv)
{
    using namespace storekinds;
    const QString store = StorePathForServer(QString::fromLocal8Bit(argv[1]));
    const std::string file = argv[5], mode = argv[7];
    const long long n = std::stoll(argv[6]);
    installFaults(store, file, mode == "exit");
    EmbeddedStore::setLogLimitBytes(64 * 1024);
    Variant b = repositories(argv);
    if (b.isEmpty())
        return 5;
    b.call("select1", {Variant::null(), -1, 0}); // the store and its log are open before the counting
    if (mode == "limit") {
        std::signal(SIGXFSZ, SIG_IGN);
        qint64 largest = 0;
        for (const char *suffix : {"", "-wal", ".sessions", ".sessions-wal"})
            largest = std::max(largest, QFileInfo(store + suffix).size());
        const rlimit limit{rlim_t(largest + n), rlim_t(largest + n)};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 7;
    } else {
        faults.seen = 0;
        faults.failAt = mode == "count" ? 0 : int(n);
    }
    // Each submit grows the file by pages of its own, so that each checkpoint makes the file longer.
    const QString padding(200, u'x');
    for (int i = 0; i < 8; ++i) {
        QStringList names;
        for (int j = 0; j < 6; ++j) {
            names << QStringLiteral("%1-%2-%3 ").arg(QString::fromLocal8Bit(argv[4])).arg(i).arg(j) + padding;
            b.call("Insert",
                   {QStringLiteral("%%1").arg(6 * i + j + 1), Variant::null(), names.last(), pmeQUEUE});
        }
        if (b.call("submit", {ByRef(b)}).toBool())
            for (const QString &name : std::as_const(names))
                std::printf("ok %s\n", name.toUtf8().constData());
        else
            std::printf("refused %s %s\n", b.call("getRequestError").toString().toUtf8().constData(),
                        b.call("getErrorText").toString().toUtf8().constData());
        if (mode == "count")
            std::printf("counted-after-submit %d\n", faults.seen);
        std::fflush(stdout);
    }
    CoQelBroker::ResetComponent(); // closing the store writes its log into the file when no other has it
    if (mode == "count")
        std::printf("counted %d\n", faults.seen);
    std::fflush(stdout);
    return 0;
}

// Opens the store of FOLDER SERVER as a program does and tells "opened" and each repository's name as "name
// NAME" and "intact 1" (or 0), or "refused CODE TEXT".
int names(char **argv)
{
    const QString path = StorePathForServer(QString::fromLocal8Bit(argv[1]));
    std::unique_ptr<EmbeddedStore> store;
    try {
        store = EmbeddedStore::open(path);
    } catch (const StoreError &e) {
        std::printf("refused %d %s\n", e.code, e.detail.toUtf8().constData());
        return 0;
    }
    std::printf("opened\n");
    sqlite3 *db = nullptr;
    sqlite3_stmt *s = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT name FROM elements WHERE type = 219", -1, &s, nullptr) != SQLITE_OK)
        return 3;
    while (sqlite3_step(s) == SQLITE_ROW)
        std::printf("name %s\n", reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
    const bool ok = sqlite3_step(s) == SQLITE_ROW &&
                    qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)), "ok") == 0;
    std::printf("intact %d\n", ok ? 1 : 0);
    sqlite3_finalize(s);
    sqlite3_close_v2(db);
    return 0;
}

} // namespace

int run(int argc, char **argv);

// The program's end closes the stores its owners hold before the faults they write through go.
int main(int argc, char **argv)
{
    const int code = run(argc, argv);
    try {
        BrokerComponent::instance().endSession(); // as a program's end does
    } catch (const StoreError &) {
    }
    CoQelBroker::ResetComponent();
    HostedStoreOwners::stopAll();
    return code;
}

int run(int argc, char **argv)
{
    const std::string cmd = argc > 1 ? argv[1] : "";
    // The modes that name FOLDER first keep their stores there for the run.
    const std::set<std::string> inFolder = {"names",     "faults",    "submit",          "churn",
                                            "open-full", "fill",      "checkpoint-full", "fill-limited",
                                            "edit",      "edit-often"};
    const TBrokerDataFolderScope folder(argc > 2 && inFolder.count(cmd) ? QString::fromLocal8Bit(argv[2])
                                                                        : QString());
    if (cmd == "names" && argc == 4)
        return names(argv + 2);
    if (cmd == "faults" && argc == 10)
        return faultRun(argv + 2);
    if (cmd == "owner" && argc == 5)
        return ownerRun(argv + 2);
    if (cmd == "hold" && argc == 3)
        return hold(argv[2]);
    if (cmd == "hold-for" && argc == 4)
        return holdFor(argv[2], std::stoi(argv[3]));
    if (cmd == "write" && argc == 3)
        return writeMark(argv[2]);
    if (cmd == "idle" && argc == 3)
        return idle(argv[2]);
    if (cmd == "checkpoint" && argc == 3)
        return checkpoint(argv[2]);
    if (cmd == "stop-in-checkpoint" && argc == 4)
        return stopInCheckpoint(argv[2], std::stoi(argv[3]));
    if (cmd == "churn" && argc == 6)
        return churn(argv + 2);
    if (cmd == "open-full" && argc == 6)
        return openFull(argv + 2);
    if ((cmd == "lock" || cmd == "share") && argc == 3)
        return lock(argv[2], cmd == "lock");
    if (cmd == "submit" && argc == 7)
        return submit(argv + 2);
    if (cmd == "fill" && argc == 6)
        return fill(argv + 2);
    if (cmd == "checkpoint-full" && argc == 6)
        return checkpointFull(argv + 2);
    if (cmd == "fill-limited" && argc == 6)
        return fill(argv + 2, false);
    if (cmd == "edit" && (argc == 7 || argc == 9))
        return edit(argv + 2, argc - 2);
    if (cmd == "edit-often" && argc == 7) {
        EmbeddedStore::setLogLimitBytes(64 * 1024);
        return edit(argv + 2, argc - 2);
    }
    if (cmd == "read-loop" && argc == 3)
        return readLoop(argv[2]);
    if (cmd == "read" && argc == 3)
        return readOnce(argv[2]);
    std::fprintf(stderr,
                 "usage: hold PATH | hold-for PATH MS | write PATH | idle PATH | lock PATH | share PATH | "
                 "checkpoint PATH | "
                 "stop-in-checkpoint PATH ROWS | submit FOLDER SERVER LOGIN PASSWORD COUNT | churn FOLDER "
                 "SERVER LOGIN PASSWORD | fill FOLDER SERVER LOGIN PASSWORD | fill-limited FOLDER SERVER "
                 "LOGIN PASSWORD | checkpoint-full FOLDER SERVER LOGIN PASSWORD | open-full FOLDER SERVER "
                 "LOGIN PASSWORD | edit FOLDER SERVER LOGIN "
                 "PASSWORD COUNT [BUSY_MS|- LOG_LIMIT] | read-loop PATH | read PATH\n");
    return 2;
}
