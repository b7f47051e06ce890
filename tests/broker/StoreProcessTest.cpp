// Real store files in a scratch folder, with another process (the store tool or a helper) at the same store.
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <csignal>
#include <sqlite3.h>

#include "BrokerFixture.h"
#include "StoreTool.h"

namespace
{

constexpr int ProcessTimeoutMs = 60000;

class StoreProcess : public BrokerFixture
{
protected:
    // The store tool as a program of its own, with the scratch folder as its data folder.
    int tool(const QStringList &args, const QByteArray &input = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", m_dir.path() + "/xdg");
        p.setProcessEnvironment(env);
        p.start(SORVATH_STORE_TOOL, args);
        if (!p.waitForStarted(ProcessTimeoutMs))
            return -1;
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(ProcessTimeoutMs))
            return -1;
        toolOut = QString::fromUtf8(p.readAllStandardOutput());
        toolErr = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    }
    QString toolStore(const QString &name) const
    {
        return m_dir.path() + "/xdg/Varkon/Quorvane/stores/" + name + ".sqlite";
    }

    // The helper as another process; reads until its line (bounded in time).
    static bool waitForLine(QProcess &p, const QByteArray &line)
    {
        QByteArray seen;
        while (!seen.contains(line)) {
            if (!p.waitForReadyRead(ProcessTimeoutMs))
                return false;
            seen += p.readAllStandardOutput();
        }
        return true;
    }

    int count(const QString &path, const char *query)
    {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *s = nullptr;
        int n = -1;
        if (sqlite3_prepare_v2(db, query, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            n = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        sqlite3_close_v2(db);
        return n;
    }
    QByteArray filesNear(const QString &path) const
    {
        QByteArray all;
        for (const char *suffix : {"", "-wal", "-shm", "-journal", ".sessions"})
            all += QFileInfo::exists(path + suffix) ? ("[" + (path + suffix).toUtf8() + "]") : QByteArray();
        return all;
    }

    QString toolOut, toolErr;
};

TEST_F(StoreProcess, ForceDoesNotReplaceAStoreInUseAndAReplacedStoreIsALostConnection)
{
    SetBrokerDataFolder(m_dir.path() + "/xdg/Varkon/Quorvane");
    ASSERT_EQ(tool({"init", "live", "--hash-iterations", "100000"}, "First9Pass\r\n"), 0)
        << toolErr.toStdString();
    logOn("admin", "First9Pass", "481", "live"); // a CR LF from standard input is no part of the password
    ASSERT_TRUE(lastSubmit == Variant(true));
    Variant b = brokerOf(pebFINSYS_REPOSITORIES);
    b.call("Insert", {"%1", Variant::null(), "Before", pmeQUEUE});
    ASSERT_TRUE(b.call("submit", {ByRef(b)}).toBool());

    // The program has the store open: the tool refuses to replace it, with one line.
    EXPECT_EQ(tool({"init", "live", "--force", "--hash-iterations", "100000"}, "Second9Pass\n"), 1);
    EXPECT_TRUE(toolErr.contains("store in use")) << toolErr.toStdString();
    EXPECT_EQ(toolErr.count('\n'), 1);
    b.call("Insert", {"%2", Variant::null(), "After", pmeQUEUE});
    ASSERT_TRUE(b.call("submit", {ByRef(b)}).toBool());
    EXPECT_EQ(count(toolStore("live"), "SELECT count(*) FROM elements WHERE type = 219"), 2);

    // Replaced or removed under the program by other means: every later request is a lost connection.
    struct Case {
        const char *name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"replaced",
         [&] {
             QFile::copy(toolStore("live"), toolStore("live") + ".copy");
             ::rename(QFile::encodeName(toolStore("live") + ".copy").constData(),
                      QFile::encodeName(toolStore("live")).constData());
         }},
        {"removed", [&] { QFile::remove(toolStore("live")); }},
    };
    for (const Case &c : cases) {
        logOn("admin", "First9Pass", "481", "live");
        ASSERT_TRUE(lastSubmit == Variant(true)) << c.name;
        c.change();
        Variant q = brokerOf(pebFINSYS_REPOSITORIES);
        q.call("Insert", {"%3", Variant::null(), "Lost", pmeQUEUE});
        EXPECT_TRUE(q.call("submit", {ByRef(q)}) == Variant(false)) << c.name;
        EXPECT_EQ(errorOf(q), "100012") << c.name;
        EXPECT_EQ(count(toolStore("live"), "SELECT count(*) FROM elements WHERE name = 'Lost'"),
                  c.name == QString("removed") ? -1 : 0)
            << c.name;
    }
    // With no program at the store, --force replaces it.
    CoQelBroker::ResetComponent();
    ASSERT_EQ(tool({"init", "live", "--force", "--hash-iterations", "100000"}, "Second9Pass\n"), 0)
        << toolErr.toStdString();
    logOn("admin", "Second9Pass", "481", "live");
    EXPECT_TRUE(lastSubmit == Variant(true));
}

TEST_F(StoreProcess, RefusedFilesAreLeftExactlyAsTheyWere)
{
    const QString folder = m_dir.path() + "/stores/";
    QFile::remove(folder + "empty.sqlite");
    m_dir.write("stores/empty.sqlite", {});
    {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(folder + "foreign.sqlite").constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db, "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('mine');", nullptr, nullptr,
                     nullptr);
        sqlite3_close_v2(db);
    }
    QFile::copy(storePath(), folder + "newer.sqlite");
    {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(folder + "newer.sqlite").constData(), &db, SQLITE_OPEN_READWRITE,
                        nullptr);
        sqlite3_exec(
            db, "PRAGMA journal_mode = DELETE; UPDATE meta SET value = '2' WHERE key = 'schema_version';",
            nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
    }
    for (const char *name : {"empty", "foreign", "newer"}) {
        const QString path = folder + name + ".sqlite";
        const QByteArray before = m_dir.read(QString("stores/") + name + ".sqlite");
        const QByteArray filesBefore = filesNear(path);
        Variant login = logOn("admin", AdminPassword, "481", name);
        EXPECT_TRUE(lastSubmit == Variant(false)) << name;
        EXPECT_EQ(errorOf(login), "100012") << name;
        CoQelBroker::ResetComponent();
        EXPECT_EQ(m_dir.read(QString("stores/") + name + ".sqlite"), before) << name;
        EXPECT_EQ(filesNear(path), filesBefore) << name;
    }
}

TEST_F(StoreProcess, BusyAndReadOnlyStoresSayWhatTheyAre)
{
    BrokerTestHooks::SetBusyTimeout(100);
    const auto restore = qScopeGuard([] { BrokerTestHooks::SetBusyTimeout(5000); });
    QProcess holder;
    holder.start(SORVATH_STORE_HELPER, {"hold", storePath()});
    ASSERT_TRUE(waitForLine(holder, "ready")) << holder.readAllStandardError().toStdString();
    // Another process is committing: the log-on and reads go on, a write says the store is busy.
    Variant login = logOnAdmin();
    EXPECT_TRUE(lastSubmit == Variant(true)) << errorOf(login).toStdString();
    Variant b = brokerOf(pebFINSYS_EMPLOYEE_FILTER);
    EXPECT_EQ(childNames(b.call("select1", {Variant::null(), -1, 0})), QStringList{"Org"});
    b.call("update", {office, "FS_CODE", "Busy", pebFINSYS_EMPLOYEE_FILTER});
    EXPECT_TRUE(b.call("submit", {ByRef(b)}) == Variant(false));
    EXPECT_EQ(errorOf(b), "100019");
    holder.write("go\n");
    ASSERT_TRUE(holder.waitForFinished(ProcessTimeoutMs));
    EXPECT_EQ(holder.exitCode(), 0);
    b.call("update", {office, "FS_CODE", "Free", pebFINSYS_EMPLOYEE_FILTER});
    EXPECT_TRUE(b.call("submit", {ByRef(b)}) == Variant(true));

    // A store file without write permission: reads work, a write says the store is read-only.
    CoQelBroker::ResetComponent();
    QFile::setPermissions(storePath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    const auto writable = qScopeGuard(
        [&] { QFile::setPermissions(storePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner); });
    logOnAdmin();
    ASSERT_TRUE(lastSubmit == Variant(true));
    EXPECT_EQ(childNames(b.call("select1", {Variant::null(), -1, 0})), QStringList{"Org"});
    b.call("update", {office, "FS_CODE", "ReadOnly", pebFINSYS_EMPLOYEE_FILTER});
    EXPECT_TRUE(b.call("submit", {ByRef(b)}) == Variant(false));
    EXPECT_EQ(errorOf(b), "100014");
    EXPECT_EQ(b.call("Find", {office}).call("getColumn", {"FS_CODE"}).toString(), "Free");
}

TEST_F(StoreProcess, AKilledSubmitLeavesAllOrNoneAndAnEndedProgramEndsItsSession)
{
    constexpr int Inserts = 20000;
    for (const bool kill : {true, false}) {
        SCOPED_TRACE(kill ? "killed" : "finished");
        QProcess helper;
        helper.start(SORVATH_STORE_HELPER,
                     {"submit", m_dir.path(), "test", "admin", AdminPassword, QString::number(Inserts)});
        ASSERT_TRUE(waitForLine(helper, kill ? "submitting" : "done"))
            << helper.readAllStandardError().toStdString();
        if (kill)
            ::kill(pid_t(helper.processId()), SIGKILL);
        ASSERT_TRUE(helper.waitForFinished(ProcessTimeoutMs));
        EXPECT_EQ(
            count(storePath(), "SELECT count(*) FROM pragma_integrity_check WHERE integrity_check = 'ok'"),
            1);
        const int stored = count(storePath(), "SELECT count(*) FROM elements WHERE name LIKE 'Killed %'");
        if (kill)
            EXPECT_TRUE(stored == 0 || stored == Inserts) << stored;
        else
            EXPECT_GE(stored, Inserts);
        CoQelBroker::ResetComponent();
    }
    // The killed program's session stays until it expires; the finished one ended its own.
    EXPECT_EQ(count(EmbeddedStore::sessionsPath(storePath()), "SELECT count(*) FROM sessions"), 1);
}

TEST_F(StoreProcess, TheToolChecksEverythingBeforeItPrintsAPassword)
{
    SetBrokerDataFolder(m_dir.path() + "/xdg/Varkon/Quorvane");
    struct Case {
        const char *name;
        QStringList args;
        int rc;
    };
    const Case cases[] = {
        {"cheap hashes", {"init", "x", "--demo", "--generate-password", "--hash-iterations", "1000"}, 2},
        {"missing store", {"add-user", "nostore", "u", "--generate-password"}, 1},
        {"bad expiry", {"set-password", "nostore", "u", "--generate-password", "--expires-days", "-1"}, 2},
        {"bad store name", {"init", "../x", "--generate-password"}, 2},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(tool(c.args), c.rc) << c.name;
        EXPECT_FALSE(toolOut.contains("Password for")) << c.name;
    }
    // The usage text tells what --expires-days 0 means.
    EXPECT_EQ(tool({"--help"}), 0);
    EXPECT_TRUE(toolOut.contains("--expires-days 0 means the password never")) << toolOut.toStdString();
    // No store yet, then hidden stores too.
    EXPECT_EQ(tool({"list"}), 0);
    EXPECT_TRUE(toolOut.startsWith("No stores in ")) << toolOut.toStdString();
    ASSERT_EQ(tool({"init", ".hidden", "--generate-password", "--hash-iterations", "100000"}), 0)
        << toolErr.toStdString();
    EXPECT_TRUE(toolOut.contains("Password for admin: "));
    EXPECT_EQ(tool({"list"}), 0);
    EXPECT_EQ(toolOut, ".hidden\n");
    // init without --demo made the administrator, who can log on and administer.
    EXPECT_EQ(tool({"list", ".hidden"}), 0);
    EXPECT_TRUE(toolOut.contains("admin\t")) << toolOut.toStdString();
    EXPECT_TRUE(toolOut.contains("admin=yes")) << toolOut.toStdString();
}

TEST_F(StoreProcess, AMistypedConfirmationIsOneLineAndStandardInputLosesItsLineEnd)
{
    QString out, err;
    QTextStream o(&out), e(&err);
    StoreToolIo io{&o, &e, [](const QString &) -> std::optional<QString> {
                       throw std::runtime_error("the two passwords differ");
                   }};
    EXPECT_EQ(RunStoreTool({"set-password", "test", "admin"}, io), 1);
    e.flush();
    EXPECT_EQ(err, "sorvath-store: the two passwords differ\n");
    struct Case {
        const char *line;
        const char *password;
    };
    const Case cases[] = {
        {"pw\r\n", "pw"}, {"pw\n", "pw"}, {"pw\r", "pw"}, {"pw", "pw"}, {"pw\r\n\r\n", "pw\r\n"}};
    for (const Case &c : cases)
        EXPECT_EQ(StripLineEnd(QString::fromLatin1(c.line)), QString::fromLatin1(c.password)) << c.line;
}

} // namespace
