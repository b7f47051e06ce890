// The other process of the broker tests. "hold PATH" keeps a write transaction open on a store until a line
// arrives on standard input; "submit FOLDER SERVER LOGIN PASSWORD COUNT" logs on and submits COUNT inserts,
// telling "submitting" first.
#include <cstdio>
#include <iostream>
#include <sqlite3.h>
#include <string>

#include "BrokerDataFolder.h"
#include "CoQelBroker.h"
#include "StoreKinds.h"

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

int submit(char **argv)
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
    if (!login.call("submit", {ByRef(login)}).toBool())
        return 5;
    Variant b = CoQelBroker::Create();
    b.put("brokerType", pebFINSYS_REPOSITORIES);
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

} // namespace

int main(int argc, char **argv)
{
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "hold" && argc == 3)
        return hold(argv[2]);
    if (cmd == "submit" && argc == 7)
        return submit(argv + 2);
    std::fprintf(stderr, "usage: hold PATH | submit FOLDER SERVER LOGIN PASSWORD COUNT\n");
    return 2;
}
