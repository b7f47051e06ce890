// The other process of the broker tests. "hold PATH" keeps a write transaction open on a store until a line
// arrives on standard input; "write PATH" does the same with a new setting RAW_MARK and commits it then;
// "lock PATH" ("share PATH") holds the file's exclusive (shared) lock until a line arrives; "submit FOLDER
// SERVER LOGIN PASSWORD COUNT" logs on and submits COUNT inserts, telling "submitting" first; "fill FOLDER
// SERVER LOGIN PASSWORD" logs on, lets the process write no file further than 64 KiB past its files' sizes (a
// full disk) and submits large inserts, telling the submit's error code.
#include <QFileInfo>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <sqlite3.h>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include "broker/BrokerDataFolder.h"
#include "broker/StoreKinds.h"
#include "broker/include/CoQelBroker.h"

namespace
{

int hold(const char *path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 3;
    if (sqlite3_exec(db, "BEGIN IMMEDIATE; UPDATE meta SET value = value WHERE key = 'schema_version';",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        return 4;
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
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
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    std::printf(rc == SQLITE_OK ? "committed\n" : "failed\n");
    std::fflush(stdout);
    sqlite3_close_v2(db);
    return rc == SQLITE_OK ? 0 : 5;
}

int lock(const char *path, bool exclusive)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0)
        return 3;
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    ::close(fd);
    return 0;
}

Variant logOn(char **argv)
{
    using namespace storekinds;
    SetBrokerDataFolder(QString::fromLocal8Bit(argv[0]));
    Variant login = CoQelBroker::Create();
    Variant protocol("http"), server(QString::fromLocal8Bit(argv[1])), port(80), path(""), app("");
    login.call("setHttpConnection", {ByRef(protocol), ByRef(server), ByRef(port), ByRef(path), ByRef(app)});
    login.put("brokerType", pebLOGIN);
    login.call("update", {"", "USER_NAME", QString::fromLocal8Bit(argv[2]), pebLOGIN});
    login.call("update", {"", "PASSWORD", QString::fromLocal8Bit(argv[3]), pebLOGIN});
    login.call("update", {"", "VERSION", "481", pebLOGIN});
    return login.call("submit", {ByRef(login)});
}

// A repositories broker of a session logged on with FOLDER SERVER LOGIN PASSWORD; Empty when refused.
Variant repositories(char **argv)
{
    if (!logOn(argv).toBool())
        return {};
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

int fill(char **argv)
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

} // namespace

int main(int argc, char **argv)
{
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "hold" && argc == 3)
        return hold(argv[2]);
    if (cmd == "write" && argc == 3)
        return writeMark(argv[2]);
    if ((cmd == "lock" || cmd == "share") && argc == 3)
        return lock(argv[2], cmd == "lock");
    if (cmd == "submit" && argc == 7)
        return submit(argv + 2);
    if (cmd == "fill" && argc == 6)
        return fill(argv + 2);
    std::fprintf(stderr, "usage: hold PATH | write PATH | lock PATH | share PATH | submit FOLDER SERVER "
                         "LOGIN PASSWORD COUNT | "
                         "fill FOLDER SERVER LOGIN PASSWORD\n");
    return 2;
}
