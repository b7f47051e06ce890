// Real store files in a scratch folder, with another process (the store tool or a helper) at the same store.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QStorageInfo>
#include <QThread>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <grp.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "broker/StoreTool.h"
#include "broker/StoreWire.h"
#include "broker/testhooks/HostedStoreOwners.h"
#include "tests/support/BrokerFixture.h"

namespace
{

constexpr int ProcessTimeoutMs = 60000;

class StoreProcess : public BrokerFixture
{
protected:
    // The store tool as a program of its own, with the scratch folder as its data folder.
    // inChild runs in the tool's process before the program starts.
    int tool(const QStringList &args, const QByteArray &input = {}, const std::function<void()> &inChild = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", m_dir.path() + "/xdg");
        p.setProcessEnvironment(env);
        if (inChild)
            p.setChildProcessModifier(inChild);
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

    // Starts the helper with args and reads until its line; what the helper wrote to its errors when
    // the line does not come.
    static testing::AssertionResult startHelper(QProcess &p, const QStringList &args, const QByteArray &line)
    {
        p.start(SORVATH_STORE_HELPER, args);
        if (waitForLine(p, line))
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << "no \"" << line.constData()
               << "\" from the helper: " << p.readAllStandardError().toStdString();
    }

    // A count in the store: as its owner holds it while one serves it, else read from the file itself.
    int count(const QString &path, const char *query)
    {
        if (const auto rows = BrokerTestHooks::QueryOnOwnersStore(path, query))
            return rows->isEmpty() ? -1 : rows->first().value(0).toInt();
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
    // The program leaves the store and its owner ends, as a user sees it a moment after the last program
    // closed: the files are then the user's to copy, read or replace.
    // Waits until no owner, of this process or another, holds the store (its lock is free): the owner a
    // helper program started ends a moment after the helper did.
    static bool ownerEnded(const QString &path)
    {
        const QByteArray lock = QFile::encodeName(storewire::ownerLockPath(path));
        for (int i = 0; i < 2000; ++i) {
            const int fd = ::open(lock.constData(), O_RDWR | O_CLOEXEC);
            if (fd < 0)
                return true;
            const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            ::close(fd);
            if (free)
                return true;
            QThread::msleep(10);
        }
        return false;
    }
    static void leave()
    {
        CoQelBroker::ResetComponent();
        ASSERT_TRUE(HostedStoreOwners::waitForAllEnded());
    }
    QByteArray filesNear(const QString &path) const
    {
        QByteArray all;
        for (const char *suffix : {"", "-wal", "-shm", "-journal", ".sessions"})
            all += QFileInfo::exists(path + suffix) ? ("[" + (path + suffix).toUtf8() + "]") : QByteArray();
        return all;
    }

    // The line "Password for LOGIN: ..." gives the generated password.
    QString generatedPassword() const
    {
        const qsizetype at = toolOut.indexOf(": ", toolOut.indexOf("Password for "));
        return at < 0 ? QString() : toolOut.mid(at + 2).section(u'\n', 0, 0);
    }
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The file alone, read without its log and changing nothing.
    static bool intactAlone(const QString &path)
    {
        sqlite3 *db = nullptr;
        const QByteArray uri = "file:" + QFile::encodeName(path) + "?immutable=1";
        sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        sqlite3_stmt *s = nullptr;
        bool ok = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
                  sqlite3_step(s) == SQLITE_ROW &&
                  qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)), "ok") == 0;
        sqlite3_finalize(s);
        sqlite3_close_v2(db);
        return ok;
    }
    bool intact(const QString &path)
    {
        return count(path, "SELECT count(*) FROM pragma_integrity_check WHERE integrity_check = 'ok'") == 1;
    }
    // A store of the tool with the administrator's password, opened and written once by this program.
    void makeStore(const QString &name, const QString &password)
    {
        useDataFolder(m_dir.path() + "/xdg/Varkon/Quorvane");
        ASSERT_EQ(tool({"init", name, "--hash-iterations", "100000"}, password.toUtf8() + "\n"), 0)
            << toolErr.toStdString();
    }
    // Submits one repository of the name in the session open now; the submit's answer (its code in
    // lastError).
    bool submitRepository(const QString &name)
    {
        Variant b = brokerOf(pebFINSYS_REPOSITORIES);
        b.call("Insert", {QStringLiteral("%life%1").arg(++m_counter), Variant::null(), name, pmeQUEUE});
        const bool ok = b.call("submit", {ByRef(b)}).toBool();
        lastError = errorOf(b);
        lastErrorText = b.call("getErrorText").toString();
        return ok;
    }
    // Logs the administrator on with the store's log bounded at limit bytes (until the fixture ends) and
    // stores the repository uid whose description editDescription then changes, one submit at a time.
    void repositoryToEdit(qint64 limit, const QString &uid)
    {
        EmbeddedStore::setLogLimitBytes(limit);
        m_restoreLogLimit = true;
        logOnAdmin();
        ASSERT_TRUE(lastSubmit == Variant(true));
        m_edited = uid;
        ASSERT_TRUE(editDescription(0));
    }
    testing::AssertionResult editDescription(int value)
    {
        Variant b = brokerOf(pebFINSYS_REPOSITORIES);
        if (value == 0)
            b.call("Insert", {m_edited, Variant::null(), m_edited.mid(1), pmeQUEUE});
        b.call("update", {m_edited, "DESCRIPTION", QString::number(value), pebFINSYS_REPOSITORIES});
        if (b.call("submit", {ByRef(b)}).toBool())
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << value << ": " << b.call("getErrorText").toString().toStdString();
    }
    void TearDown() override
    {
        if (m_restoreLogLimit)
            EmbeddedStore::setLogLimitBytes(16 * 1024 * 1024);
        BrokerFixture::TearDown();
    }
    QStringList repositories(const QString &path)
    {
        QStringList names;
        const char *query = "SELECT name FROM elements WHERE type = 219 ORDER BY rowid";
        if (const auto rows = BrokerTestHooks::QueryOnOwnersStore(path, query)) {
            for (const QStringList &row : *rows)
                names << row.value(0);
            return names;
        }
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db, query, -1, &s, nullptr) == SQLITE_OK)
            while (sqlite3_step(s) == SQLITE_ROW)
                names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        sqlite3_close_v2(db);
        return names;
    }

    // A log beside the store file at path with one commit: the page image of page pageNo, a database of
    // dbPages pages of pageSize bytes afterwards (the log format's big-endian checksums).
    static void writeLog(const QString &path, quint32 pageSize, quint32 pageNo, const QByteArray &image,
                         quint32 dbPages)
    {
        const auto put = [](QByteArray &to, int at, quint32 v) {
            for (int i = 0; i < 4; ++i)
                to[at + i] = char(v >> (24 - 8 * i));
        };
        const auto word = [](const QByteArray &from, int at) {
            quint32 v = 0;
            for (int i = 0; i < 4; ++i)
                v = v << 8 | quint8(from[at + i]);
            return v;
        };
        quint32 s0 = 0, s1 = 0;
        const auto sum = [&](const QByteArray &data) {
            for (int at = 0; at < data.size(); at += 8) {
                s0 += word(data, at) + s1;
                s1 += word(data, at + 4) + s0;
            }
        };
        QByteArray head(32, '\0');
        put(head, 0, 0x377f0683);
        put(head, 4, 3007000);
        put(head, 8, pageSize);
        put(head, 16, 0x12345678); // salts
        put(head, 20, 0x0badf00d);
        sum(head.left(24));
        put(head, 24, s0);
        put(head, 28, s1);
        QByteArray frame(24, '\0');
        put(frame, 0, pageNo);
        put(frame, 4, dbPages); // a commit
        put(frame, 8, 0x12345678);
        put(frame, 12, 0x0badf00d);
        sum(frame.left(8));
        sum(image);
        put(frame, 16, s0);
        put(frame, 20, s1);
        QFile log(path + "-wal");
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write(head + frame + image);
    }

    // A fresh program on the store "life" as the backup holds it, logged on as its administrator.
    void restoreLifeAndLogOn(const QString &backup)
    {
        ASSERT_NO_FATAL_FAILURE(leave());
        ASSERT_EQ(tool({"restore", "life", backup}), 0) << toolErr.toStdString();
        logOn("admin", "Life9Pass", "481", "life");
        ASSERT_TRUE(lastSubmit == Variant(true));
    }

    static qint64 monotonicNs()
    {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }
    // Sends sig to a helper that is running; false, signalling nothing, for one that has ended or never
    // started (its id is 0 then, and a signal to 0 would go to this program's whole process group).
    static bool signalHelper(QProcess &p, int sig)
    {
        const qint64 pid = p.processId();
        return p.state() == QProcess::Running && pid > 0 && ::kill(pid_t(pid), sig) == 0;
    }
    // Stops a running helper and waits until it is stopped (its state in /proc), so that nothing of it
    // runs meanwhile; false for a helper that has ended or ends meanwhile.
    static bool stop(QProcess &p)
    {
        const qint64 pid = p.processId();
        if (!signalHelper(p, SIGSTOP))
            return false;
        for (int i = 0; i < 5000; ++i) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                return false;
            const QByteArray line = stat.readAll();
            const qsizetype at = line.lastIndexOf(')');
            const QByteArray state = at > 0 ? line.mid(at + 2, 1) : QByteArray();
            if (state == "T")
                return true;
            if (state == "Z" || state == "X")
                return false; // ended before it stopped
            QThread::usleep(1000);
        }
        return false;
    }

    // What fn answers, as a string, when other users' files are in the store's folder. As root: in a child
    // process of the user nobody, to whom the folder and every file in it but others are given (others stay
    // root's, with their modes). Otherwise: in a child process of this user, with others made unreadable and
    // unwritable (mode 000), as another user's owner-only files are to it.
    QString asStranger(const QString &folder, const QStringList &others, const std::function<QString()> &fn)
    {
        constexpr uid_t Nobody = 65534;
        const bool root = ::geteuid() == 0;
        const auto give = [&](uid_t uid) {
            EXPECT_EQ(::chown(QFile::encodeName(folder).constData(), uid, uid), 0);
            for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
                if (!others.contains(f.absoluteFilePath())) {
                    EXPECT_EQ(::chown(QFile::encodeName(f.absoluteFilePath()).constData(), uid, uid), 0);
                }
            }
        };
        QHash<QString, QFileDevice::Permissions> modes;
        if (root) {
            QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFileDevice::ExeOther);
            give(Nobody);
        } else {
            for (const QString &f : others) {
                modes.insert(f, QFile::permissions(f));
                QFile::setPermissions(f, {});
            }
        }
        int answerPipe[2];
        if (::pipe(answerPipe) != 0)
            return QStringLiteral("no pipe");
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(answerPipe[0]);
            if (root && (::setgroups(0, nullptr) != 0 || ::setresgid(Nobody, Nobody, Nobody) != 0 ||
                         ::setresuid(Nobody, Nobody, Nobody) != 0))
                ::_exit(3);
            const QByteArray answer = fn().toUtf8();
            const bool sent =
                ::write(answerPipe[1], answer.constData(), size_t(answer.size())) == answer.size();
            ::_exit(sent ? 0 : 4);
        }
        ::close(answerPipe[1]);
        QByteArray answer;
        char chunk[4096];
        for (ssize_t n; (n = ::read(answerPipe[0], chunk, sizeof chunk)) > 0;)
            answer.append(chunk, n);
        ::close(answerPipe[0]);
        int status = -1;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        if (root)
            give(0);
        for (auto it = modes.cbegin(); it != modes.cend(); ++it)
            QFile::setPermissions(it.key(), it.value());
        return QString::fromUtf8(answer);
    }

    QString toolOut, toolErr, lastError, lastErrorText;

private:
    QString m_edited;               // the repository editDescription changes
    bool m_restoreLogLimit = false; // repositoryToEdit bounded the log
};

TEST_F(StoreProcess, ForceDoesNotReplaceAStoreInUseAndAReplacedStoreIsALostConnection)
{
    useDataFolder(m_dir.path() + "/xdg/Varkon/Quorvane");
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
    leave();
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
    // Files in WAL mode with no journal beside them: an SQLite connection that reads one makes a log and a
    // log index beside it.
    const auto sqlite = [](const QString &path, const char *statements) {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                  SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close_v2(db);
    };
    sqlite(folder + "foreignwal.sqlite",
           "PRAGMA journal_mode = WAL; CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('mine');");
    QFile::copy(storePath(), folder + "newerwal.sqlite");
    sqlite(folder + "newerwal.sqlite", "UPDATE meta SET value = '2' WHERE key = 'schema_version';");
    // A store of this program, its header intact and every page after it overwritten.
    QByteArray damaged = readAll(storePath());
    damaged.replace(4096, damaged.size() - 4096, QByteArray(damaged.size() - 4096, '\x5a'));
    m_dir.write("stores/damaged.sqlite", damaged);
    // Files with a hot rollback journal: a change that spilled into the file, copied with its journal
    // while the transaction was open.
    const auto withHotJournal = [&](const char *name, const char *setUp) {
        const QString source = folder + name + "-source.db", path = folder + name + ".sqlite";
        sqlite(source, setUp);
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(source).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db,
                               "PRAGMA cache_size = 10; BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                               "SELECT i + 1 FROM n WHERE i < 3000) INSERT INTO notes SELECT "
                               "hex(randomblob(300)) FROM n;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        ASSERT_TRUE(QFile::copy(source, path));
        ASSERT_TRUE(QFile::copy(source + "-journal", path + "-journal"));
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
        QFile::remove(source);
        ASSERT_GT(QFileInfo(path + "-journal").size(), 0);
    };
    withHotJournal("hotforeign", "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('mine');");
    withHotJournal("hotother", "PRAGMA application_id = 7; CREATE TABLE notes(text TEXT);");
    for (const char *name :
         {"empty", "foreign", "newer", "foreignwal", "newerwal", "damaged", "hotforeign", "hotother"}) {
        SCOPED_TRACE(name);
        const QString path = folder + name + ".sqlite";
        const QByteArray before = readAll(path), journal = readAll(path + "-journal");
        const QByteArray filesBefore = filesNear(path);
        Variant login = logOn("admin", AdminPassword, "481", name);
        EXPECT_TRUE(lastSubmit == Variant(false));
        EXPECT_EQ(errorOf(login), "100012");
        const QString text = login.call("getErrorText").toString();
        // A store of this program that cannot be read is damaged, and its text says how to put it right.
        EXPECT_EQ(text.contains("damaged"), qstrcmp(name, "damaged") == 0) << text.toStdString();
        EXPECT_EQ(text.contains("sorvath-store restore damaged"), qstrcmp(name, "damaged") == 0)
            << text.toStdString();
        leave();
        EXPECT_EQ(readAll(path), before);
        EXPECT_EQ(readAll(path + "-journal"), journal);
        EXPECT_EQ(filesNear(path).toStdString(), filesBefore.toStdString());
    }
}

TEST_F(StoreProcess, BusyAndReadOnlyStoresSayWhatTheyAre)
{
    BrokerTestHooks::SetBusyTimeout(100);
    const auto restore = qScopeGuard([] { BrokerTestHooks::SetBusyTimeout(5000); });
    QProcess holder;
    ASSERT_TRUE(startHelper(holder, {"hold", storePath()}, "ready"));
    // Another process is committing to the file with SQLite by itself: the store's owner cannot hold it, and
    // the log-on says the store is busy.
    Variant login = logOnAdmin();
    EXPECT_TRUE(lastSubmit == Variant(false));
    EXPECT_EQ(errorOf(login), "100019");
    holder.write("go\n");
    ASSERT_TRUE(holder.waitForFinished(ProcessTimeoutMs));
    EXPECT_EQ(holder.exitCode(), 0);
    // Once it let go, the next log-on holds the store: reads and writes work, and the other process's
    // SQLite is refused ("database is locked") while the program is at the store.
    login = logOnAdmin();
    ASSERT_TRUE(lastSubmit == Variant(true)) << errorOf(login).toStdString();
    Variant b = brokerOf(pebFINSYS_EMPLOYEE_FILTER);
    EXPECT_EQ(childNames(b.call("select1", {Variant::null(), -1, 0})), QStringList{"Org"});
    b.call("update", {office, "FS_CODE", "Free", pebFINSYS_EMPLOYEE_FILTER});
    EXPECT_TRUE(b.call("submit", {ByRef(b)}) == Variant(true));
    QProcess locked;
    locked.start(SORVATH_STORE_HELPER, {"hold", storePath()});
    ASSERT_TRUE(locked.waitForFinished(ProcessTimeoutMs));
    EXPECT_NE(locked.exitCode(), 0);
    b.call("update", {office, "FS_CODE", "Kept", pebFINSYS_EMPLOYEE_FILTER});
    EXPECT_TRUE(b.call("submit", {ByRef(b)}) == Variant(true));

    // A store file without write permission: reads work, a write says the store is read-only.
    leave();
    QFile::setPermissions(storePath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    const auto writable = qScopeGuard(
        [&] { QFile::setPermissions(storePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner); });
    logOnAdmin();
    ASSERT_TRUE(lastSubmit == Variant(true));
    EXPECT_EQ(childNames(b.call("select1", {Variant::null(), -1, 0})), QStringList{"Org"});
    b.call("update", {office, "FS_CODE", "ReadOnly", pebFINSYS_EMPLOYEE_FILTER});
    EXPECT_TRUE(b.call("submit", {ByRef(b)}) == Variant(false));
    EXPECT_EQ(errorOf(b), "100014");
    // The broker answers the store's text, which names the file; a success clears it.
    EXPECT_TRUE(b.call("getErrorText").toString().contains(storePath()))
        << b.call("getErrorText").toString().toStdString();
    EXPECT_EQ(b.call("Find", {office}).call("getColumn", {"FS_CODE"}).toString(), "Kept");
    EXPECT_EQ(b.call("getErrorText").toString(), "");
}

TEST_F(StoreProcess, AFileOfAnotherUserIsNamedWithItsOwnerAndNeverTakenForAProgramAtTheStore)
{
    leave();
    const QString path = storePath(), folder = QFileInfo(path).absolutePath();
    // Opens the store and begins a write, as the log-on and the first submit do; the refusal or "writable".
    const auto openAndWrite = [&path] {
        try {
            auto store = EmbeddedStore::open(path);
            store->begin();
            store->rollback();
            return QStringLiteral("writable");
        } catch (const StoreError &e) {
            return QString::number(e.code) + u' ' + e.detail;
        }
    };
    struct Case {
        const char *name;
        bool leftLog;       // a log left beside the store
        QStringList others; // the files of another user
        QFileDevice::Permissions mode;
        bool asRootOnly;    // a file of this user can always be given write permission again
        const char *answer; // how the answer starts
        QString says;
    };
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const Case cases[] = {
        {"the store file",
         false,
         {path},
         owner,
         false,
         "100012 this user cannot read the store file",
         "permission denied"},
        {"a log this user cannot read",
         true,
         {path + "-wal"},
         owner,
         false,
         "100012",
         "this user cannot read the file " + path + "-wal beside it: permission denied"},
        {"a log this user can read",
         true,
         {path + "-wal"},
         owner | QFileDevice::ReadOther,
         true,
         "100014",
         "this user cannot write the file " + path + "-wal beside it (permission denied"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asRootOnly && ::geteuid() != 0)
            continue; // only another user's file keeps its permissions from this user
        if (c.leftLog) {
            ASSERT_NO_FATAL_FAILURE(leaveLog(path));
        }
        for (const QString &f : c.others)
            QFile::setPermissions(f, c.mode);
        const QByteArray file = readAll(path), log = readAll(path + "-wal");
        const QString answer = asStranger(folder, c.others, openAndWrite);
        EXPECT_TRUE(answer.startsWith(c.answer)) << answer.toStdString();
        EXPECT_TRUE(answer.contains(c.says)) << answer.toStdString();
        // Neither a lock nor another program: no program has the store open.
        EXPECT_FALSE(answer.contains("held by another process")) << answer.toStdString();
        EXPECT_FALSE(answer.contains("another program")) << answer.toStdString();
        EXPECT_EQ(readAll(path), file);
        EXPECT_EQ(readAll(path + "-wal"), log);
        for (const QString &f : c.others)
            QFile::setPermissions(f, owner);
        EmbeddedStore::removeSideFiles(path);
    }
    EXPECT_EQ(openAndWrite(), "writable");
}

TEST_F(StoreProcess, AKilledSubmitLeavesAllOrNoneAndAnEndedProgramEndsItsSession)
{
    constexpr int Inserts = 20000;
    for (const bool kill : {true, false}) {
        SCOPED_TRACE(kill ? "killed" : "finished");
        QProcess helper;
        ASSERT_TRUE(startHelper(
            helper, {"submit", m_dir.path(), "test", "admin", AdminPassword, QString::number(Inserts)},
            kill ? "submitting" : "done"));
        if (kill) {
            ASSERT_TRUE(signalHelper(helper, SIGKILL));
        }
        ASSERT_TRUE(helper.waitForFinished(ProcessTimeoutMs));
        ASSERT_TRUE(ownerEnded(storePath()));
        EXPECT_EQ(
            count(storePath(), "SELECT count(*) FROM pragma_integrity_check WHERE integrity_check = 'ok'"),
            1);
        const int stored = count(storePath(), "SELECT count(*) FROM elements WHERE name LIKE 'Killed %'");
        if (kill)
            EXPECT_TRUE(stored == 0 || stored == Inserts) << stored;
        else
            EXPECT_GE(stored, Inserts);
        leave();
    }
    // The killed program's session stays until it expires; the finished one ended its own.
    EXPECT_EQ(count(EmbeddedStore::sessionsPath(storePath()), "SELECT count(*) FROM sessions"), 1);
}

TEST_F(StoreProcess, TheToolChecksEverythingBeforeItPrintsAPassword)
{
    useDataFolder(m_dir.path() + "/xdg/Varkon/Quorvane");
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

// ---- the store file's life: every mishap ends in one intact store or a clear refusal

TEST_F(StoreProcess, AStoreChangedUnderAProgramIsRefusedLeftAsItIsAndRestoredWhole)
{
    makeStore("life", "Life9Pass");
    makeStore("other", "Other9Pass");
    const QString path = toolStore("life"), other = toolStore("other");
    const QString backup = m_dir.path() + "/backup.sqlite";
    ASSERT_TRUE(QFile::copy(path, backup)); // taken while no program has the store open
    struct Case {
        const char *name;
        std::function<void()> mishap;
        bool otherStore; // the file there now is the other store
    };
    const Case cases[] = {
        {"another store copied over it",
         [&] {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly)); // truncates, as a copy does
             f.write(readAll(other));
         },
         true},
        {"truncated", [&] { ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 0), 0); }, false},
        {"removed", [&] { ASSERT_TRUE(QFile::remove(path)); }, false},
        {"its own older backup copied over it",
         [&] {
             // The store grew and wrote its log into the file since the backup.
             Variant b = brokerOf(pebFINSYS_REPOSITORIES);
             for (int i = 0; i < 300; ++i)
                 b.call("Insert", {QStringLiteral("%%grown%1").arg(i), Variant::null(),
                                   QStringLiteral("Grown %1").arg(i), pmeQUEUE});
             ASSERT_TRUE(b.call("submit", {ByRef(b)}).toBool());
             BrokerTestHooks::CheckpointOnStore(path);
             ASSERT_TRUE(submitRepository("Seen")); // the program read the file's header since
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(readAll(backup));
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(restoreLifeAndLogOn(backup));
        ASSERT_TRUE(submitRepository("Before"));
        ASSERT_TRUE(QFileInfo::exists(path + "-wal")); // the change is in the log beside the store
        c.mishap();
        const QByteArray there = readAll(path), log = readAll(path + "-wal");
        EXPECT_FALSE(submitRepository("Lost"));
        EXPECT_EQ(lastError, "100012");
        leave();
        // Nothing went into the file there now, and the old store's log is left as it was.
        EXPECT_EQ(readAll(path), there);
        EXPECT_EQ(readAll(path + "-wal"), log);
        EXPECT_TRUE(QFileInfo::exists(path + "-shm"));
        if (c.otherStore) {
            EXPECT_TRUE(intact(path));
            // The old store's log refuses the other store, every file left as it is, until it is moved away.
            const QByteArray index = readAll(path + "-shm");
            Variant refused = logOn("admin", "Other9Pass", "481", "life");
            EXPECT_TRUE(lastSubmit == Variant(false));
            EXPECT_EQ(errorOf(refused), "100012");
            const QString text = refused.call("getErrorText").toString();
            EXPECT_TRUE(
                text.contains(QString("the log %1-wal beside it belongs to another file (it names another "
                                      "store); move it and %1-shm away, or restore the store")
                                  .arg(path)))
                << text.toStdString();
            leave();
            EXPECT_TRUE(readAll(path) == there);
            EXPECT_TRUE(readAll(path + "-wal") == log);
            EXPECT_TRUE(readAll(path + "-shm") == index);
            QFile::remove(m_dir.path() + "/moved.sqlite-wal");
            QFile::remove(m_dir.path() + "/moved.sqlite-shm");
            ASSERT_TRUE(QFile::rename(path + "-wal", m_dir.path() + "/moved.sqlite-wal"));
            ASSERT_TRUE(QFile::rename(path + "-shm", m_dir.path() + "/moved.sqlite-shm"));
            logOn("admin", "Other9Pass", "481", "life");
            EXPECT_TRUE(lastSubmit == Variant(true));
            leave();
        }
        // The backup is restored whole: none of the later changes, and it takes new ones.
        ASSERT_EQ(tool({"restore", "life", backup}), 0) << toolErr.toStdString();
        EXPECT_TRUE(toolOut.contains("Restored store \"life\"")) << toolOut.toStdString();
        EXPECT_TRUE(intact(path));
        EXPECT_EQ(repositories(path), QStringList());
        logOn("admin", "Life9Pass", "481", "life");
        ASSERT_TRUE(lastSubmit == Variant(true));
        EXPECT_TRUE(submitRepository("After"));
        EXPECT_EQ(repositories(path), QStringList{"After"});
    }
}

TEST_F(StoreProcess, AStoreLeftByAProgramThatEndedAbruptlyOpensWithItsCommitsOrNotAtAll)
{
    makeStore("life", "Life9Pass");
    makeStore("other", "Other9Pass");
    const QString path = toolStore("life");
    const QString backup = m_dir.path() + "/backup.sqlite", otherBackup = m_dir.path() + "/other.sqlite";
    ASSERT_TRUE(QFile::copy(path, backup));
    ASSERT_TRUE(QFile::copy(toolStore("other"), otherBackup));
    constexpr int Bulk = 2000;
    // A writer killed while it writes its log into the file: the file holds a part of the commit, the log
    // all.
    const auto killedInCheckpoint = [&] {
        QProcess writer;
        ASSERT_TRUE(startHelper(writer, {"stop-in-checkpoint", path, QString::number(Bulk)}, "stopped"));
        ASSERT_TRUE(signalHelper(writer, SIGKILL));
        ASSERT_TRUE(writer.waitForFinished(ProcessTimeoutMs));
        ASSERT_GT(QFileInfo(path + "-wal").size(), 0);
    };
    struct Case {
        const char *name;
        std::function<void()> mishap;
        const char *password; // of the store there now
        int bulk;             // of the killed writer's commit found in the store
        const char *foreign;  // why the log left beside it belongs to another file, or nothing
    };
    const Case cases[] = {
        {"a writer killed while it writes its log into the file", killedInCheckpoint, "Life9Pass", Bulk,
         nullptr},
        {"another store's backup copied in after a writer was killed",
         [&] {
             killedInCheckpoint();
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly)); // truncates, as a copy does
             f.write(readAll(otherBackup));
         },
         "Other9Pass", 0, "it names another store"},
        {"a log of another file that leaves the header page alone",
         [&] {
             const quint32 pages = quint32(QFileInfo(path).size() / 4096);
             ASSERT_NO_FATAL_FAILURE(writeLog(path, 4096, 2, QByteArray(4096, '\0'), pages));
         },
         "Life9Pass", 0, "the file is intact without it and damaged with it"},
    };
    // The store and its journal files byte for byte, and which of them are there.
    const auto files = [&] {
        QByteArray all;
        for (const char *suffix : {"", "-wal", "-shm"})
            all += QByteArray("[") + suffix + "]" +
                   (QFileInfo::exists(path + suffix) ? readAll(path + suffix) : QByteArray("none"));
        return all + filesNear(path);
    };
    const QString movedLog = m_dir.path() + "/moved.sqlite-wal",
                  movedIndex = m_dir.path() + "/moved.sqlite-shm";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        leave();
        ASSERT_EQ(tool({"restore", "life", backup}), 0) << toolErr.toStdString();
        ASSERT_NO_FATAL_FAILURE(c.mishap());
        if (c.foreign) {
            // Refused with every file left as it is, until the user moves the log and its index away.
            const QByteArray before = files();
            const QString cause =
                QString("the log %1-wal beside it belongs to another file (%2); move it and "
                        "%1-shm away, or restore the store")
                    .arg(path, c.foreign);
            EXPECT_NE(tool({"list", "life"}), 0) << toolOut.toStdString();
            EXPECT_TRUE(toolErr.contains(cause)) << toolErr.toStdString();
            EXPECT_TRUE(files() == before); // byte for byte
            Variant refused = logOn("admin", c.password, "481", "life");
            EXPECT_TRUE(lastSubmit == Variant(false));
            EXPECT_EQ(errorOf(refused), "100012");
            const QString text = refused.call("getErrorText").toString();
            EXPECT_TRUE(text.contains(cause)) << text.toStdString();
            leave();
            EXPECT_TRUE(files() == before); // byte for byte
            QFile::remove(movedLog);
            QFile::remove(movedIndex);
            ASSERT_TRUE(QFile::rename(path + "-wal", movedLog));
            if (QFileInfo::exists(path + "-shm")) {
                ASSERT_TRUE(QFile::rename(path + "-shm", movedIndex));
            }
        }
        EXPECT_EQ(tool({"list", "life"}), 0) << toolErr.toStdString();
        Variant login = logOn("admin", c.password, "481", "life");
        EXPECT_TRUE(lastSubmit == Variant(true)) << errorOf(login).toStdString();
        EXPECT_TRUE(submitRepository("After")) << lastError.toStdString();
        leave();
        ASSERT_TRUE(ownerEnded(path)); // the owner of the command, which this program reached too
        EXPECT_TRUE(intact(path));
        EXPECT_EQ(repositories(path), QStringList{"After"});
        EXPECT_EQ(count(path, "SELECT count(*) FROM settings WHERE key LIKE 'BULK_%'"), c.bulk);
        EXPECT_FALSE(QFileInfo::exists(path + "-wal.foreign"));
    }
}

TEST_F(StoreProcess, NoLogOnIsRefusedWhileEightOtherProgramsCommit)
{
    std::vector<std::unique_ptr<QProcess>> writers;
    const auto stop = qScopeGuard([&] {
        for (auto &w : writers) {
            w->write("stop\n");
            w->waitForFinished(ProcessTimeoutMs);
        }
    });
    for (int i = 0; i < 8; ++i) {
        writers.push_back(std::make_unique<QProcess>());
        writers.back()->start(SORVATH_STORE_HELPER, {"churn", m_dir.path(), "test", "admin", AdminPassword});
    }
    for (auto &w : writers)
        ASSERT_TRUE(waitForLine(*w, "churning")) << w->readAllStandardError().toStdString();
    QStringList refusals;
    for (int i = 0; i < 200; ++i) {
        CoQelBroker::ResetComponent(); // a fresh program each time
        Variant login = logOnAdmin();
        if (!(lastSubmit == Variant(true)))
            refusals << errorOf(login);
    }
    EXPECT_EQ(refusals, QStringList());
    // The writers end; every commit is in the store, which is one whole file once its owner ended.
    for (auto &w : writers) {
        w->write("stop\n");
        ASSERT_TRUE(w->waitForFinished(ProcessTimeoutMs));
        EXPECT_EQ(w->exitCode(), 0);
    }
    ASSERT_NO_FATAL_FAILURE(leave());
    ASSERT_TRUE(ownerEnded(storePath()));
    EXPECT_FALSE(QFileInfo::exists(storePath() + "-wal"));
    EXPECT_TRUE(intact(storePath()));
    EXPECT_GE(count(storePath(), "SELECT count(*) FROM elements WHERE name LIKE 'Churn %'"), 8 * 100);
}

TEST_F(StoreProcess, TurningAFileIntoWalModeWaitsForAnotherProgramsLockUpToTheBusyTimeout)
{
    // A store and a sessions file in rollback mode, each locked for writing by another program for a while:
    // the log-on turns them into WAL mode once the lock is let go, within the busy timeout, and says the
    // store is busy past it.
    const QString sessions = EmbeddedStore::sessionsPath(storePath());
    const auto rollbackMode = [](const QString &path, const char *statements) {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                  SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close_v2(db);
    };
    struct Case {
        const char *name;
        QString locked;
        int lockMs, busyTimeoutMs;
        const char *answer;
    };
    const Case cases[] = {
        {"the sessions file, let go within the timeout", sessions, 300, 3000, "0"},
        {"the sessions file, held past the timeout", sessions, 2000, 300, "100019"},
        {"the store, let go within the timeout", storePath(), 300, 3000, "0"},
        {"the store, held past the timeout", storePath(), 2000, 300, "100019"},
    };
    const auto timeout = qScopeGuard([] { BrokerTestHooks::SetBusyTimeout(5000); });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        leave();
        QFile::remove(sessions);
        EmbeddedStore::removeSideFiles(sessions);
        ASSERT_NO_FATAL_FAILURE(rollbackMode(storePath(), "PRAGMA journal_mode = DELETE"));
        ASSERT_NO_FATAL_FAILURE(rollbackMode(sessions,
                                             "PRAGMA journal_mode = DELETE; CREATE TABLE sessions(id "
                                             "TEXT PRIMARY KEY, user_id TEXT NOT NULL, created_at "
                                             "INTEGER NOT NULL, last_used INTEGER NOT NULL)"));
        BrokerTestHooks::SetBusyTimeout(c.busyTimeoutMs);
        QProcess holder;
        ASSERT_TRUE(startHelper(holder, {"hold-for", c.locked, QString::number(c.lockMs)}, "ready"));
        Variant login = logOnAdmin();
        EXPECT_EQ(errorOf(login), c.answer) << login.call("getErrorText").toString().toStdString();
        ASSERT_TRUE(holder.waitForFinished(ProcessTimeoutMs));
        if (qstrcmp(c.answer, "0") == 0) {
            EXPECT_TRUE(submitRepository("After the lock")) << lastError.toStdString();
            leave();
            EXPECT_EQ(count(c.locked, "SELECT count(*) FROM pragma_journal_mode WHERE journal_mode = 'wal'"),
                      1);
        }
    }
}

TEST_F(StoreProcess, AStoreLeftUnchangedForAWhileIsStillRefusedOnceChanged)
{
    makeStore("life", "Life9Pass");
    makeStore("other", "Other9Pass");
    const QString path = toolStore("life"), other = toolStore("other");
    ASSERT_EQ(QFileInfo(path).size(), QFileInfo(other).size());
    struct Case {
        const char *name;
        std::function<void()> mishap;
    };
    // The other store written in place keeps the size and, as a copy keeping times does, the time of the
    // last change of its contents: only the change time of the file tells.
    const auto copyKeepingTimes = [&] {
        struct stat before {
        };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(readAll(other));
        }
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    };
    const Case cases[] = {
        {"another store of the same size copied over it", copyKeepingTimes},
        {"truncated", [&] { ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 0), 0); }},
    };
    const QString backup = m_dir.path() + "/backup.sqlite";
    ASSERT_TRUE(QFile::copy(path, backup));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(restoreLifeAndLogOn(backup));
        // Unchanged for longer than file times can be coarse: requests stop reading the header again.
        QThread::msleep(2100);
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(submitRepository("Before")) << lastError.toStdString();
        c.mishap();
        const QByteArray there = readAll(path);
        EXPECT_FALSE(submitRepository("Lost"));
        EXPECT_EQ(lastError, "100012");
        leave();
        EXPECT_EQ(readAll(path), there);
    }
}

TEST_F(StoreProcess, AnOlderCopyPutBackUnderAProgramEditingValuesIsRefusedAndLeftIntact)
{
    // Another program changes existing values only, one submit at a time, and writes its log into the file
    // itself now and then; the copy of the file taken before those checkpoints is put back over it.
    struct Case {
        const char *name;
        bool paused; // the program is stopped while the copy is put back, and continued after
    };
    const Case cases[] = {{"paused writer", true}, {"busy writer", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = c.paused ? "paused" : "busy";
        makeStore(name, "Life9Pass");
        const QString path = toolStore(name);
        leave();
        QProcess writer;
        ASSERT_TRUE(startHelper(
            writer, {"edit", m_dir.path() + "/xdg/Varkon/Quorvane", name, "admin", "Life9Pass", "6000"},
            "ready"));
        const QByteArray backup = readAll(path); // the repositories and their first descriptions are in it
        writer.write("go\n");
        QByteArray said;
        const auto lastStored = [&said] {
            const qsizetype at = said.lastIndexOf("ok ", said.size() - 2);
            return at < 0 ? 0 : said.mid(at + 3).split(' ').value(0).toInt();
        };
        for (int i = 0; i < 3000 && readAll(path) == backup && writer.state() == QProcess::Running; ++i) {
            writer.waitForReadyRead(10);
            said += writer.readAllStandardOutput();
        }
        ASSERT_NE(readAll(path), backup) << "no checkpoint: " << said.right(200).toStdString();
        // Once the checkpoint has ended (its submit answered, and the next), between two checkpoints.
        for (const int seen = lastStored(); lastStored() < seen + 2 && writer.state() == QProcess::Running;) {
            writer.waitForReadyRead(10);
            said += writer.readAllStandardOutput();
        }
        if (c.paused) {
            ASSERT_TRUE(stop(writer));
        }
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)); // truncates and writes, as cp does
            ASSERT_EQ(f.write(backup), backup.size());
        }
        const qint64 copied = monotonicNs();
        if (c.paused) {
            ASSERT_TRUE(signalHelper(writer, SIGCONT));
        }
        ASSERT_TRUE(writer.waitForFinished(ProcessTimeoutMs));
        said += writer.readAllStandardOutput();
        EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
        // At most the one submit under way when the copy was made is answered as stored; the next refuses
        // with the cause, and the program ends there.
        int storedAfter = 0;
        QString refusal;
        for (const QByteArray &line : said.split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.value(0) == "ok" && words.value(2).toLongLong() > copied)
                ++storedAfter;
            if (words.value(0) == "refused")
                refusal = QString::fromUtf8(line);
        }
        EXPECT_LE(storedAfter, 1);
        EXPECT_TRUE(refusal.startsWith("refused 100012 "))
            << refusal.toStdString() << " | " << said.right(300).toStdString();
        // Seen while the copy was under way, a busy writer may find the file overwritten or cut short.
        EXPECT_TRUE(refusal.contains("an older copy of the store was put over the store file " + path) ||
                    (!c.paused && refusal.contains("the store file " + path)))
            << refusal.toStdString();
        // Nothing of the program went into the copy, which is intact alone; its log is left beside it.
        if (c.paused) {
            EXPECT_EQ(readAll(path), backup);
        }
        EXPECT_TRUE(QFileInfo::exists(path + "-wal"));
        EXPECT_TRUE(intactAlone(path));
    }
}

TEST_F(StoreProcess, AStoreCutShortWhileOpenIsRefusedFromTheNextRequest)
{
    makeStore("life", "Life9Pass");
    const QString path = toolStore("life");
    const QString backup = m_dir.path() + "/backup.sqlite";
    ASSERT_TRUE(QFile::copy(path, backup));
    struct Case {
        const char *name;
        qint64 cut; // bytes cut from the end; 0: only its times touched
        const char *cause;
    };
    const Case cases[] = {
        {"cut by one page", 4096, "was cut short"},
        {"cut by 8 KB", 8192, "was cut short"},
        {"cut by half a page", 2048, "was cut short"},
        {"only its times touched", 0, nullptr},
        {"grown by the store, which wrote its log into it and started it again", -1, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(restoreLifeAndLogOn(backup));
        ASSERT_TRUE(submitRepository("Before")) << lastErrorText.toStdString();
        const QByteArray p = QFile::encodeName(path);
        if (c.cut > 0) {
            ASSERT_EQ(::truncate(p.constData(), QFileInfo(path).size() - c.cut), 0);
        } else if (c.cut == 0) {
            ASSERT_EQ(::utimensat(AT_FDCWD, p.constData(), nullptr, 0), 0);
        } else {
            const qint64 before = QFileInfo(path).size();
            BrokerTestHooks::ExecOnStore(path,
                                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                         "WHERE i < 2000) INSERT INTO settings(key, setting_value) SELECT "
                                         "'GROWN_' || i, hex(randomblob(100)) FROM n");
            BrokerTestHooks::CheckpointOnStore(path);
            ASSERT_GT(QFileInfo(path).size(), before);
        }
        const QByteArray there = readAll(path);
        if (!c.cause) {
            EXPECT_TRUE(submitRepository("Kept")) << lastErrorText.toStdString();
            continue;
        }
        EXPECT_FALSE(submitRepository("Lost"));
        EXPECT_EQ(lastError, "100012");
        EXPECT_TRUE(lastErrorText.contains(c.cause)) << lastErrorText.toStdString();
        // The next request too, without writing into the file.
        EXPECT_FALSE(submitRepository("Lost again"));
        EXPECT_EQ(lastError, "100012");
        leave();
        EXPECT_EQ(readAll(path), there);
    }
}

TEST_F(StoreProcess, AStoreFileUnderTwoNamesIsRefusedAndASymbolicLinkIsNot)
{
    makeStore("life", "Life9Pass");
    const QString path = toolStore("life"), second = m_dir.path() + "/second.sqlite";
    const QByteArray before = readAll(path);
    // Named twice before the log-on: refused, and nothing is made beside either name.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(second).constData()), 0);
    Variant login = logOn("admin", "Life9Pass", "481", "life");
    EXPECT_TRUE(lastSubmit == Variant(false));
    EXPECT_EQ(errorOf(login), "100012");
    EXPECT_TRUE(login.call("getErrorText").toString().contains("has 2 names"))
        << login.call("getErrorText").toString().toStdString();
    leave();
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(filesNear(path), "[" + path.toUtf8() + "]");
    EXPECT_EQ(filesNear(second), "[" + second.toUtf8() + "]");
    // One name again: it opens.
    ASSERT_TRUE(QFile::remove(second));
    logOn("admin", "Life9Pass", "481", "life");
    ASSERT_TRUE(lastSubmit == Variant(true));
    ASSERT_TRUE(submitRepository("One name"));
    // Named twice while open: the next request is refused.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(second).constData()), 0);
    EXPECT_FALSE(submitRepository("Two names"));
    EXPECT_EQ(lastError, "100012");
    EXPECT_TRUE(lastErrorText.contains("second name")) << lastErrorText.toStdString();
    leave();
    ASSERT_TRUE(QFile::remove(second));
    // A symbolic link is one file under one name: the store opens and writes through it.
    const QString alias = QFileInfo(path).absolutePath() + "/alias.sqlite";
    ASSERT_TRUE(QFile::link(path, alias));
    logOn("admin", "Life9Pass", "481", "alias");
    ASSERT_TRUE(lastSubmit == Variant(true));
    EXPECT_TRUE(submitRepository("Through the link")) << lastErrorText.toStdString();
    leave();
    EXPECT_EQ(repositories(path), (QStringList{"One name", "Through the link"}));
}

// Readers that always read move on within moments, and the log starts again each time a restart finds them
// moved on. How long it grows in between depends on the machine's load, not on the store (a restart that
// waited for them in vain comes again once the log grew by the limit and a second passed): the edits go on
// until the log was seen started again a few times, however busy the machine is.
TEST_F(StoreProcess, ReadersOfTheFileByThemselvesAreRefusedAndTheLogStartsAgainAtItsBound)
{
    // While the store is served, a process that reads the file with SQLite by itself is refused at once: it
    // holds no older state of the store, so the log starts again each time it reaches its bound, while this
    // program and another commit without a refusal.
    constexpr qint64 Limit = 64 * 1024;
    constexpr int Edits = 400, OtherEdits = 400;
    ASSERT_NO_FATAL_FAILURE(repositoryToEdit(Limit, "%readers"));
    QProcess other;
    ASSERT_TRUE(startHelper(other,
                            {"edit", m_dir.path(), "test", "admin", AdminPassword,
                             QString::number(OtherEdits), "-", QString::number(Limit)},
                            "ready"));
    other.write("go\n");
    int refusals = 0, restarts = 0, readers = 0, readersRefused = 0;
    qint64 last = 0, longest = 0;
    for (int value = 1; value <= Edits; ++value) {
        refusals += editDescription(value) ? 0 : 1;
        const qint64 size = QFileInfo(storePath() + "-wal").size();
        restarts += size < last ? 1 : 0;
        longest = std::max(longest, size);
        last = size;
        if (value % 40 == 0) {
            QProcess reader;
            reader.start(SORVATH_STORE_HELPER, {value % 80 == 0 ? "read-loop" : "read", storePath()});
            reader.closeWriteChannel();
            ASSERT_TRUE(reader.waitForFinished(ProcessTimeoutMs));
            ++readers;
            readersRefused += reader.exitCode() != 0 ? 1 : 0;
        }
    }
    ASSERT_TRUE(other.waitForFinished(ProcessTimeoutMs));
    const QString told = QString::fromUtf8(other.readAllStandardOutput());
    EXPECT_EQ(refusals, 0);
    EXPECT_FALSE(told.contains("refused")) << told.right(200).toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("ok %1 ").arg(OtherEdits)))
        << other.readAllStandardError().toStdString();
    EXPECT_EQ(readersRefused, readers);
    // Each log written whole into the file started again: never longer than its bound and one commit.
    EXPECT_GE(restarts, 10);
    EXPECT_LE(longest, 2 * Limit);
    ASSERT_NO_FATAL_FAILURE(leave());
    EXPECT_EQ(
        count(storePath(), QStringLiteral("SELECT count(*) FROM element_values WHERE key = 'DESCRIPTION' "
                                          "AND value = '%1'")
                               .arg(Edits)
                               .toUtf8()
                               .constData()),
        1);
    EXPECT_EQ(
        count(storePath(), QStringLiteral("SELECT count(*) FROM element_values WHERE key = 'DESCRIPTION' "
                                          "AND value = 'edit %1'")
                               .arg(OtherEdits)
                               .toUtf8()
                               .constData()),
        1); // the other writer's last edit
    EXPECT_TRUE(intact(storePath()));
}

TEST_F(StoreProcess, RestoreChecksTheFileAndNeverReplacesAStoreInUse)
{
    makeStore("life", "Life9Pass");
    const QString path = toolStore("life");
    const QString backup = m_dir.path() + "/backup.sqlite";
    ASSERT_TRUE(QFile::copy(path, backup));
    m_dir.write("garbage.sqlite", QByteArray(8192, 'x'));
    QByteArray damaged = readAll(backup);
    damaged.replace(4096, damaged.size() - 4096, QByteArray(damaged.size() - 4096, '\x5a')); // all but page 1
    m_dir.write("damaged.sqlite", damaged);
    QFile::copy(backup, m_dir.path() + "/logged.sqlite");
    m_dir.write("logged.sqlite-wal", QByteArray(4096, '\0'));
    logOn("admin", "Life9Pass", "481", "life");
    ASSERT_TRUE(lastSubmit == Variant(true));
    ASSERT_TRUE(submitRepository("Kept"));
    struct Case {
        const char *name;
        QString file;
        const char *message;
    };
    const Case cases[] = {
        {"in use", backup, "store in use"},
        {"not a store", m_dir.path() + "/garbage.sqlite", "not a usable store"},
        {"damaged", m_dir.path() + "/damaged.sqlite", "not a usable store"},
        {"with its log beside it", m_dir.path() + "/logged.sqlite", "journal beside it"},
        {"missing", m_dir.path() + "/missing.sqlite", "there is no file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tool({"restore", "life", c.file}), 1);
        EXPECT_TRUE(toolErr.contains(c.message)) << toolErr.toStdString();
        EXPECT_TRUE(submitRepository(QStringLiteral("Still %1").arg(c.name))) << lastError.toStdString();
    }
    EXPECT_EQ(repositories(path).size(), 1 + int(std::size(cases)));
    leave();
    EXPECT_TRUE(intact(path));
}

TEST_F(StoreProcess, TheToolSaysWhatKeepsItFromAStoreAndLeavesTheStoreAsItWas)
{
    makeStore("life", "Life9Pass");
    const QString path = toolStore("life"), folder = QFileInfo(path).absolutePath();
    const QString backups = m_dir.path() + "/backups", backup = backups + "/life.sqlite";
    ASSERT_TRUE(QDir().mkpath(backups));
    ASSERT_TRUE(QFile::copy(path, backup));
    const auto filesIn = [](const QString &dir) {
        return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    };
    // The owner's lock file stays beside the store once a command or program reached it, as the lock of init.
    const QStringList storeFiles = QStringList(filesIn(folder) << "life.sqlite.owner");
    const QByteArray before = readAll(path);

    // A store folder without write permission: the change is refused naming the folder, and no password is
    // printed.
    {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const auto back = qScopeGuard([&] {
            QFile::setPermissions(folder,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        EXPECT_EQ(tool({"add-user", "life", "bob", "--generate-password"}), 1) << toolErr.toStdString();
        EXPECT_TRUE(toolErr.contains("the folder " + folder + " is not writable")) << toolErr.toStdString();
        EXPECT_FALSE(toolOut.contains("Password for")) << toolOut.toStdString();
    }
    EmbeddedStore::removeSideFiles(path); // a read-only time leaves its journal files (root may make them)
    // A restore past the file-size limit of the process (half the backup's size) says so and is not ended
    // by the limit's signal.
    const auto halfTheBackup = [size = QFileInfo(backup).size()] {
        const rlimit limit{rlim_t(size / 2), rlim_t(size / 2)};
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    EXPECT_EQ(tool({"restore", "life", backup}, {}, halfTheBackup), 1);
    EXPECT_TRUE(toolErr.contains("the file-size limit of this process (ulimit -f)")) << toolErr.toStdString();
    EXPECT_TRUE(toolErr.contains("the store \"life\" is left as it was")) << toolErr.toStdString();
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(filesIn(folder), storeFiles);

    // A restore leaves nothing beside the user's backup file.
    EXPECT_EQ(tool({"restore", "life", backup}), 0) << toolErr.toStdString();
    EXPECT_EQ(filesIn(backups), QStringList{"life.sqlite"});

    // A log left by a program that ended abruptly: the first command that opens the store applies it and
    // says so, once.
    ASSERT_NO_FATAL_FAILURE(leaveLog(path));
    EXPECT_EQ(tool({"list", "life"}), 0) << toolErr.toStdString();
    EXPECT_TRUE(toolErr.contains(path + "-wal")) << toolErr.toStdString();
    EXPECT_TRUE(toolErr.contains("only \"sorvath-store restore\" puts a copy back")) << toolErr.toStdString();
    EXPECT_TRUE(toolOut.contains("elements: ")) << toolOut.toStdString();
    EXPECT_EQ(tool({"list", "life"}), 0) << toolErr.toStdString();
    EXPECT_EQ(toolErr, "");
    ASSERT_TRUE(ownerEnded(path)); // the owner the command started ends a moment after it
    EXPECT_EQ(count(path, "SELECT count(*) FROM settings WHERE key = 'LEFT_MARK'"), 1);
    EmbeddedStore::removeSideFiles(path); // left by that read-only look

    // A store of this program that is damaged says so and how to put a backup back, and is left as it is.
    QByteArray damaged = readAll(backup);
    damaged.replace(4096, damaged.size() - 4096, QByteArray(damaged.size() - 4096, '\x5a'));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    EXPECT_EQ(tool({"list", "life"}), 1);
    EXPECT_TRUE(toolErr.contains("the store file is damaged")) << toolErr.toStdString();
    EXPECT_TRUE(toolErr.contains("sorvath-store restore life")) << toolErr.toStdString();
    EXPECT_FALSE(toolErr.contains("not a store file")) << toolErr.toStdString();
    ASSERT_TRUE(ownerEnded(path));
    EXPECT_EQ(readAll(path), damaged);
    EXPECT_EQ(filesIn(folder), storeFiles);
}

TEST_F(StoreProcess, AFullDiskIsNamedByARestoreAndByAStoreInRollbackMode)
{
    // The store's folder on a small disk of its own, nearly filled.
    const QString folder = m_dir.path() + "/xdg/Varkon/Quorvane/stores";
    ASSERT_TRUE(QDir().mkpath(folder));
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=512k") != 0)
        GTEST_SKIP() << "no small disk can be mounted here (it needs the right to mount)";
    const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH); });
    makeStore("life", "Life9Pass");
    const QString path = toolStore("life"), backup = m_dir.path() + "/backup.sqlite";
    ASSERT_TRUE(QFile::copy(path, backup));
    {
        QFile filler(folder + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const qint64 room = QStorageInfo(folder).bytesAvailable() - QFileInfo(backup).size() / 2;
        ASSERT_GT(room, 0);
        ASSERT_EQ(filler.write(QByteArray(room, 'f')), room);
    }
    // The owner's lock, which the restore holds while it replaces the store, stays.
    const QStringList files = QStringList(
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name) << "life.sqlite.owner");
    const QByteArray before = readAll(path);
    EXPECT_EQ(tool({"restore", "life", backup}), 1);
    EXPECT_TRUE(toolErr.contains(": the disk is full; the store \"life\" is left as it was"))
        << toolErr.toStdString();
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), files);

    // The store in rollback mode on the disk filled up: its log cannot be made, and the log-on says the disk
    // is full.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close_v2(db);
    {
        QFile filler(folder + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::Append));
        while (filler.write(QByteArray(4096, 'f')) == 4096 && filler.flush()) {
        }
    }
    const QByteArray inRollbackMode = readAll(path);
    Variant login = logOn("admin", "Life9Pass", "481", "life");
    EXPECT_EQ(errorOf(login), "100014");
    EXPECT_TRUE(login.call("getErrorText").toString().contains("the disk holding the store is full"))
        << login.call("getErrorText").toString().toStdString();
    leave();
    EXPECT_EQ(readAll(path), inRollbackMode);
}

TEST_F(StoreProcess, AFileSizeLimitIsNamedWhenTheStoreIsInRollbackMode)
{
    leave();
    sqlite3 *db = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(QFile::encodeName(storePath()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
        SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close_v2(db);
    const QByteArray file = readAll(storePath()), files = filesNear(storePath());
    QProcess opener;
    opener.start(SORVATH_STORE_HELPER, {"open-full", m_dir.path(), "test", "admin", AdminPassword});
    ASSERT_TRUE(opener.waitForFinished(ProcessTimeoutMs));
    const QString text = QString::fromUtf8(opener.readAllStandardError());
    EXPECT_EQ(QString::fromUtf8(opener.readAllStandardOutput()).trimmed(), "refused 100014")
        << text.toStdString();
    EXPECT_TRUE(text.contains("the file-size limit of this process")) << text.toStdString();
    EXPECT_EQ(readAll(storePath()), file);
    EXPECT_EQ(filesNear(storePath()).toStdString(), files.toStdString());
    EXPECT_TRUE(intact(storePath()));
}

TEST_F(StoreProcess, TwoInitsAtOnceLeaveOneStoreAndOnlyItsPassword)
{
    useDataFolder(m_dir.path() + "/xdg/Varkon/Quorvane");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", m_dir.path() + "/xdg");
    // What a killed init of the first store left, and a store whose name only begins like it.
    const QString stores = m_dir.path() + "/xdg/Varkon/Quorvane/stores/";
    QDir().mkpath(stores);
    const QString decoy = stores + "twin1.sqlite.new-0123456789abcdef.sqlite";
    for (const QString &file :
         {stores + "twin1.sqlite.new-0123456789abcdef", stores + "twin1.sqlite.new-0123456789abcdef-journal",
          stores + "twin1.sqlite.new-fedcba9876543210-wal", stores + "twin1.sqlite.new-fedcba9876543210-shm",
          decoy}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("left");
    }
    int round = 0;
    for (const bool ifMissing : {false, true}) {
        for (int repeat = 0; repeat < 3; ++repeat) {
            const QString name = QStringLiteral("twin%1").arg(++round);
            SCOPED_TRACE(name.toStdString() + (ifMissing ? " --if-missing" : ""));
            QStringList args{"init", name, "--generate-password", "--hash-iterations", "100000"};
            if (ifMissing)
                args << "--if-missing";
            QProcess first, second;
            for (QProcess *p : {&first, &second}) {
                p->setProcessEnvironment(env);
                p->start(SORVATH_STORE_TOOL, args);
            }
            QStringList outs;
            QList<int> codes;
            for (QProcess *p : {&first, &second}) {
                ASSERT_TRUE(p->waitForFinished(ProcessTimeoutMs));
                codes << p->exitCode();
                outs << QString::fromUtf8(p->readAllStandardOutput() + p->readAllStandardError());
            }
            const int created = int(outs.filter("Created store").size());
            ASSERT_EQ(created, 1) << outs.join("|").toStdString();
            const int winner = outs[0].contains("Created store") ? 0 : 1;
            EXPECT_EQ(codes[winner], 0);
            EXPECT_EQ(codes[1 - winner], ifMissing ? 0 : 1);
            if (!ifMissing) {
                EXPECT_TRUE(outs[1 - winner].contains("exists")) << outs[1 - winner].toStdString();
            }
            EXPECT_FALSE(outs[1 - winner].contains("Password for")) << outs[1 - winner].toStdString();
            EXPECT_TRUE(intact(toolStore(name)));
            toolOut = outs[winner];
            logOn("admin", generatedPassword(), "481", name);
            EXPECT_TRUE(lastSubmit == Variant(true)) << outs[winner].toStdString();
            leave();
        }
    }
    // No file of a set-up is left but the stores and their lock files.
    const QStringList files = QDir(m_dir.path() + "/xdg/Varkon/Quorvane/stores").entryList(QDir::Files);
    EXPECT_EQ(files.filter(".new"), QStringList{QFileInfo(decoy).fileName()})
        << files.join(' ').toStdString();
}

TEST_F(StoreProcess, ForceLosesNoCommitOfAnotherSQLiteWriter)
{
    makeStore("raw", "Raw9Pass");
    const QString path = toolStore("raw"), backup = m_dir.path() + "/raw-backup.sqlite";
    ASSERT_TRUE(QFile::copy(path, backup));
    struct Case {
        const char *name;
        const char *helper; // its commit is the setting
        const char *setting;
    };
    const Case cases[] = {
        {"a writer inside its transaction", "write", "RAW_MARK"},
        {"a connection idle between its commits", "idle", "RAW_IDLE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString query = QStringLiteral("SELECT count(*) FROM settings WHERE key = '%1'").arg(c.setting);
        QProcess writer;
        ASSERT_TRUE(startHelper(writer, {c.helper, path}, "ready"));
        for (const QStringList &args : {QStringList{"init", "raw", "--force", "--hash-iterations", "100000"},
                                        QStringList{"restore", "raw", backup}}) {
            EXPECT_EQ(tool(args, "New9Pass\n"), 1) << args.first().toStdString();
            EXPECT_TRUE(toolErr.contains("store in use")) << toolErr.toStdString();
        }
        writer.write("go\n");
        ASSERT_TRUE(writer.waitForFinished(ProcessTimeoutMs));
        EXPECT_EQ(writer.exitCode(), 0);
        EXPECT_EQ(count(path, query.toUtf8().constData()), 1);
        // With the writer gone, --force replaces the store.
        EXPECT_EQ(tool({"init", "raw", "--force", "--hash-iterations", "100000"}, "New9Pass\n"), 0)
            << toolErr.toStdString();
        EXPECT_EQ(count(path, query.toUtf8().constData()), 0);
        EXPECT_TRUE(intact(path));
        logOn("admin", "New9Pass", "481", "raw");
        EXPECT_TRUE(lastSubmit == Variant(true));
        leave();
    }
}

TEST_F(StoreProcess, ARefusedHotLogAndItsFileAreLeftExactlyAsTheyWere)
{
    const QString folder = m_dir.path() + "/stores/";
    // A file whose last commits are still in its log (closed without writing them into the file).
    const auto withHotLog = [](const QString &path, const char *statements) {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                  SQLITE_OK);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        EXPECT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close_v2(db);
        ASSERT_GT(QFileInfo(path + "-wal").size(), 0);
    };
    withHotLog(folder + "foreign.sqlite", "PRAGMA journal_mode = WAL; CREATE TABLE notes(text TEXT); "
                                          "INSERT INTO notes VALUES('mine');");
    QFile::copy(storePath(), folder + "newer.sqlite");
    withHotLog(folder + "newer.sqlite", "PRAGMA journal_mode = WAL; "
                                        "UPDATE meta SET value = '2' WHERE key = 'schema_version';");
    for (const char *name : {"foreign", "newer"}) {
        SCOPED_TRACE(name);
        const QString path = folder + name + ".sqlite";
        const QByteArray file = readAll(path), log = readAll(path + "-wal");
        const QByteArray filesBefore = filesNear(path);
        Variant login = logOn("admin", AdminPassword, "481", name);
        EXPECT_TRUE(lastSubmit == Variant(false));
        EXPECT_EQ(errorOf(login), "100012");
        leave();
        EXPECT_EQ(readAll(path), file);
        EXPECT_EQ(readAll(path + "-wal"), log);
        EXPECT_EQ(filesNear(path), filesBefore);
    }
}

TEST_F(StoreProcess, AStoreMadeReadOnlyForAWhileTakesWritesAgainAfterwards)
{
    leave();
    // A commit still in the log when the store turns read-only (the program that wrote it was killed).
    ASSERT_NO_FATAL_FAILURE(leaveLog(storePath(), "HOT_MARK"));
    QFile::setPermissions(storePath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    auto writable = qScopeGuard(
        [&] { QFile::setPermissions(storePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner); });
    logOnAdmin();
    ASSERT_TRUE(lastSubmit == Variant(true));
    EXPECT_TRUE(brokerOf(pebSETTING).call("find", {"HOT_MARK"}).isObject());
    EXPECT_FALSE(submitRepository("Refused"));
    EXPECT_EQ(lastError, "100014");
    leave();
    writable.dismiss();
    QFile::setPermissions(storePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The journal files the read-only time left without write permission keep the store read-only, named in
    // the answer with what lets it open, and are left as they are (content and mode).
    const auto state = [&](bool indexContent = true) {
        QByteArray all;
        for (const char *suffix : {"", "-wal", "-shm"}) {
            const QString f = storePath() + suffix;
            const bool content = indexContent || qstrcmp(suffix, "-shm") != 0;
            all += QByteArray("[") + suffix + "]" +
                   (QFileInfo::exists(f) ? QByteArray::number(int(QFile::permissions(f))) + ":" +
                                               (content ? readAll(f) : QByteArray())
                                         : QByteArray("none"));
        }
        return all;
    };
    QStringList unwritable;
    for (const char *suffix : {"-wal", "-shm"})
        if (QFileInfo::exists(storePath() + suffix) &&
            !(QFile::permissions(storePath() + suffix) & QFileDevice::WriteOwner))
            unwritable << storePath() + suffix;
    ASSERT_FALSE(unwritable.isEmpty());
    const QByteArray before = state();
    logOnAdmin();
    ASSERT_TRUE(lastSubmit == Variant(true));
    EXPECT_FALSE(submitRepository("Refused"));
    EXPECT_EQ(lastError, "100014");
    const QString &side = unwritable.front();
    EXPECT_TRUE(lastErrorText.contains(
        QString("this user cannot write the file %1 beside it (permission denied").arg(side)))
        << lastErrorText.toStdString();
    EXPECT_TRUE(lastErrorText.contains(
        side.endsWith("-shm") ? "give this user write permission on it, or remove this log index "
                                "when no program has the store open, to let the store open"
                              : "give this user write permission on it to let the store open"))
        << lastErrorText.toStdString();
    leave();
    EXPECT_EQ(state(), before);
    // Given write permission as the text says, the store takes writes and the log keeps its commit.
    for (const QString &f : unwritable)
        QFile::setPermissions(f, QFile::permissions(f) | QFileDevice::WriteOwner);
    logOnAdmin();
    ASSERT_TRUE(lastSubmit == Variant(true));
    EXPECT_TRUE(submitRepository("Written")) << lastError.toStdString();
    leave();
    EXPECT_EQ(repositories(storePath()), QStringList{"Written"});
    EXPECT_EQ(count(storePath(), "SELECT count(*) FROM settings WHERE key = 'HOT_MARK'"), 1);

    // While another program has the store open, an unwritable side file stays and the answer names it.
    QProcess other;
    ASSERT_TRUE(startHelper(other, {"share", storePath()}, "ready"));
    auto first = EmbeddedStore::open(storePath());
    first->element(office);
    m_dir.write("stores/test.sqlite-shm", QByteArray(32768, '\0')); // an index no program holds
    QFile::setPermissions(storePath() + "-shm", QFileDevice::ReadOwner);
    auto second = EmbeddedStore::open(storePath());
    try {
        second->begin();
        ADD_FAILURE() << "a write began";
    } catch (const StoreError &e) {
        EXPECT_EQ(e.code, 100014);
        EXPECT_TRUE(e.detail.contains(storePath() + "-shm")) << e.detail.toStdString();
    }
    second.reset();
    first.reset();
    other.write("go\n");
    ASSERT_TRUE(other.waitForFinished(ProcessTimeoutMs));
    // With no other program at the store, the log index left unwritable keeps it read-only, as it is, until
    // the user removes it as the text says.
    leave();
    ASSERT_NO_FATAL_FAILURE(leaveLog(storePath(), "LEFT_MARK"));
    m_dir.write("stores/test.sqlite-shm", QByteArray(32768, '\0')); // an index no program holds
    QFile::setPermissions(storePath() + "-shm", QFileDevice::ReadOwner);
    // Root opens any file to write whatever its mode, and the database library then makes the index anew in
    // it: as root, the index is compared by its mode alone.
    const QByteArray indexLeft = state(::geteuid() != 0);
    auto alone = EmbeddedStore::open(storePath());
    try {
        alone->begin();
        ADD_FAILURE() << "a write began";
    } catch (const StoreError &e) {
        EXPECT_EQ(e.code, 100014);
        EXPECT_TRUE(e.detail.contains(QString("this user cannot write the file %1-shm beside it (permission "
                                              "denied")
                                          .arg(storePath())))
            << e.detail.toStdString();
        EXPECT_TRUE(e.detail.contains("or remove this log index when no program has the store open"))
            << e.detail.toStdString();
    }
    alone.reset();
    EXPECT_EQ(state(::geteuid() != 0), indexLeft);
    ASSERT_TRUE(QFile::remove(storePath() + "-shm"));
    logOnAdmin();
    ASSERT_TRUE(lastSubmit == Variant(true));
    EXPECT_TRUE(submitRepository("Again")) << lastError.toStdString();
    EXPECT_TRUE(brokerOf(pebSETTING).call("find", {"LEFT_MARK"}).isObject());
}

TEST_F(StoreProcess, ACommitWhoseCheckpointFailsIsStoredAndTheCheckpointComesAgain)
{
    // The commit's frames fit in the log; its checkpoint reaches the file-size limit in the store file.
    QProcess writer;
    writer.start(SORVATH_STORE_HELPER, {"checkpoint-full", m_dir.path(), "test", "admin", AdminPassword});
    ASSERT_TRUE(writer.waitForFinished(ProcessTimeoutMs));
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    const QStringList answer = QString::fromUtf8(writer.readAllStandardOutput()).trimmed().split(u'\n');
    EXPECT_EQ(answer.value(0), "stored 0") << answer.join(u'|').toStdString();
    // Once the file may grow again, the next commit writes the log into it and starts it again.
    EXPECT_EQ(answer.value(2), "stored 0") << answer.join(u'|').toStdString();
    EXPECT_EQ(answer.value(4), "log 0") << answer.join(u'|').toStdString();
    EXPECT_EQ(count(storePath(), "SELECT count(*) FROM elements WHERE name LIKE 'Limited %'"), 300);
    EXPECT_EQ(count(storePath(), "SELECT count(*) FROM elements WHERE name LIKE 'Unlimited %'"), 1);
    EXPECT_TRUE(intact(storePath()));
    logOnAdmin();
    ASSERT_TRUE(lastSubmit == Variant(true));
    // The program opens the store as it was left and reads every repository.
    Variant b = brokerOf(pebFINSYS_REPOSITORIES);
    EXPECT_GE(b.call("selectNoCache").as<RowCursor>()->rowCount(), 1301);
    EXPECT_EQ(b.call("selectNoCache").as<RowCursor>()->rowCount(), repositories(storePath()).size());
}

TEST_F(StoreProcess, EveryTroubleOfTheStoreFileHasItsOwnAnswer)
{
    // A full disk when the store opens (its log index cannot be made): an IO answer, not a lost connection.
    {
        ASSERT_FALSE(QFileInfo::exists(storePath() + "-shm"));
        QProcess opener;
        opener.start(SORVATH_STORE_HELPER, {"open-full", m_dir.path(), "test", "admin", AdminPassword});
        ASSERT_TRUE(opener.waitForFinished(ProcessTimeoutMs));
        EXPECT_EQ(QString::fromUtf8(opener.readAllStandardOutput()).trimmed(), "refused 100014")
            << opener.readAllStandardError().toStdString();
        EXPECT_TRUE(intact(storePath()));
    }
    // Held exclusively by another process (being replaced): a lost connection, not a busy store.
    {
        QProcess locker;
        ASSERT_TRUE(startHelper(locker, {"lock", storePath()}, "ready"));
        Variant login = logOnAdmin();
        EXPECT_TRUE(lastSubmit == Variant(false));
        EXPECT_EQ(errorOf(login), "100012");
        locker.write("go\n");
        ASSERT_TRUE(locker.waitForFinished(ProcessTimeoutMs));
        leave();
    }
    // A full disk: the submit is refused whole with an IO answer, the store stays intact.
    {
        QProcess filler;
        filler.start(SORVATH_STORE_HELPER, {"fill", m_dir.path(), "test", "admin", AdminPassword});
        ASSERT_TRUE(filler.waitForFinished(ProcessTimeoutMs));
        const QStringList answer = QString::fromUtf8(filler.readAllStandardOutput()).trimmed().split(u'\n');
        EXPECT_EQ(answer.value(0), "refused 100014") << filler.readAllStandardError().toStdString();
        // The broker answers what the store said: the files reached the process's file-size limit.
        EXPECT_TRUE(answer.value(1).contains("file-size limit")) << answer.join(u'|').toStdString();
        EXPECT_TRUE(intact(storePath()));
        EXPECT_EQ(count(storePath(), "SELECT count(*) FROM elements WHERE name LIKE 'Full %'"), 0);
    }
    // The same limit in a process that left the file-size signal as it got it: the signal does not end
    // the process, the submit answers.
    {
        QProcess filler;
        filler.start(SORVATH_STORE_HELPER, {"fill-limited", m_dir.path(), "test", "admin", AdminPassword});
        ASSERT_TRUE(filler.waitForFinished(ProcessTimeoutMs));
        EXPECT_EQ(filler.exitStatus(), QProcess::NormalExit);
        const QStringList answer = QString::fromUtf8(filler.readAllStandardOutput()).trimmed().split(u'\n');
        EXPECT_EQ(answer.value(0), "refused 100014") << filler.readAllStandardError().toStdString();
        EXPECT_TRUE(answer.value(1).contains("file-size limit")) << answer.join(u'|').toStdString();
        EXPECT_TRUE(intact(storePath()));
        EXPECT_EQ(count(storePath(), "SELECT count(*) FROM elements WHERE name LIKE 'Full %'"), 0);
    }
    // The store tool under a file-size limit: the new store's writes fail and it says so, and no
    // half-made store is left.
    {
        QProcess limited;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", m_dir.path() + "/xdg");
        limited.setProcessEnvironment(env);
        limited.start("/bin/sh",
                      {"-c", QStringLiteral("ulimit -f 16; exec '%1' init limited --hash-iterations "
                                            "100000")
                                 .arg(SORVATH_STORE_TOOL)});
        ASSERT_TRUE(limited.waitForStarted(ProcessTimeoutMs));
        limited.write("Limit9Pass\n");
        limited.closeWriteChannel();
        ASSERT_TRUE(limited.waitForFinished(ProcessTimeoutMs));
        EXPECT_EQ(limited.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(limited.exitCode(), 1);
        const QString said = QString::fromUtf8(limited.readAllStandardError());
        EXPECT_TRUE(said.contains("file-size limit")) << said.toStdString();
        EXPECT_FALSE(QFileInfo::exists(toolStore("limited")));
    }
    // The same for a store with the demo data, whose writes reach the limit later.
    {
        QProcess limited;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", m_dir.path() + "/xdg");
        limited.setProcessEnvironment(env);
        limited.start("/bin/sh",
                      {"-c", QStringLiteral("ulimit -f 200; exec '%1' init demo --demo --hash-iterations "
                                            "100000")
                                 .arg(SORVATH_STORE_TOOL)});
        ASSERT_TRUE(limited.waitForStarted(ProcessTimeoutMs));
        limited.write("Limit9Pass\n");
        limited.closeWriteChannel();
        ASSERT_TRUE(limited.waitForFinished(ProcessTimeoutMs));
        EXPECT_EQ(limited.exitCode(), 1);
        const QString said = QString::fromUtf8(limited.readAllStandardError());
        EXPECT_TRUE(said.contains("file-size limit")) << said.toStdString();
        EXPECT_FALSE(said.contains("disk I/O error")) << said.toStdString();
        EXPECT_FALSE(QFileInfo::exists(toolStore("demo")));
    }
    // A sessions file the store cannot open refuses the log-on, names the file and what lets the store start
    // a new one, and is left as it is (content and mode) until the user moves it away.
    {
        const QString sessions = EmbeddedStore::sessionsPath(storePath());
        const QString moved = m_dir.path() + "/moved.sessions";
        const auto state = [&] {
            QByteArray all;
            for (const char *suffix : {"", "-wal", "-shm"}) {
                const QString f = sessions + suffix;
                all +=
                    QByteArray("[") + suffix + "]" +
                    (QFileInfo::exists(f) ? QByteArray::number(int(QFile::permissions(f))) + ":" + readAll(f)
                                          : QByteArray("none"));
            }
            return all;
        };
        struct Case {
            const char *name;
            std::function<void()> make;
            const char *cause;
        };
        const Case cases[] = {
            {"not a database", [&] { m_dir.write("stores/test.sqlite.sessions", QByteArray(8192, 'z')); },
             "file is not a database"},
            {"a sessions table of another make",
             [&] {
                 sqlite3 *db = nullptr;
                 sqlite3_open_v2(QFile::encodeName(sessions).constData(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
                 sqlite3_exec(db, "PRAGMA journal_mode = WAL; CREATE TABLE sessions(token TEXT)", nullptr,
                              nullptr, nullptr);
                 sqlite3_close_v2(db);
             },
             "its sessions table is not the store's"},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            logOnAdmin(); // makes the sessions file
            leave();
            EmbeddedStore::removeSideFiles(sessions);
            QFile::remove(sessions);
            c.make();
            QFile::setPermissions(sessions,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
            const QByteArray before = state();
            Variant refused = logOnAdmin();
            EXPECT_TRUE(lastSubmit == Variant(false));
            const QString text = refused.call("getErrorText").toString();
            EXPECT_TRUE(
                text.contains(QString("cannot keep sessions in %1: %2; move it away to start a new one "
                                      "(it holds only the log-on sessions)")
                                  .arg(sessions, c.cause)))
                << text.toStdString();
            leave();
            EXPECT_EQ(state(), before); // byte for byte, mode included
            EXPECT_FALSE(QFileInfo::exists(sessions + ".damaged"));
            // Moved away as the text says, the log-on starts a new one and the moved file is as it was.
            const QByteArray content = readAll(sessions);
            QFile::remove(moved);
            ASSERT_TRUE(QFile::rename(sessions, moved));
            EmbeddedStore::removeSideFiles(sessions);
            logOnAdmin();
            EXPECT_TRUE(lastSubmit == Variant(true));
            EXPECT_EQ(count(sessions, "SELECT count(*) FROM sessions"), 1);
            EXPECT_EQ(readAll(moved), content);
            leave();
        }
    }
    // A folder without write permission and no log beside the store: its log index cannot be made, and
    // the store says which folder keeps it from opening and what lets it open.
    {
        const QString folder = QFileInfo(storePath()).absolutePath();
        ASSERT_FALSE(QFileInfo::exists(storePath() + "-shm"));
        const QString said = asStranger(folder, {}, [&] {
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            QString out;
            try {
                EmbeddedStore::open(storePath());
                out = QStringLiteral("opened");
            } catch (const StoreError &e) {
                out = QString::number(e.code) + u' ' + e.detail;
            }
            QFile::setPermissions(folder,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            return out;
        });
        EXPECT_TRUE(said.startsWith("100014 ")) << said.toStdString();
        EXPECT_TRUE(said.contains("the folder " + folder + " is not writable")) << said.toStdString();
        EXPECT_TRUE(said.contains("give this user write permission on the folder")) << said.toStdString();
        EXPECT_FALSE(said.contains("readonly database")) << said.toStdString();
    }
    // A folder without write permission: the store reads, the log-on says the folder keeps the sessions.
    {
        const QString folder = QFileInfo(storePath()).absolutePath();
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const auto back = qScopeGuard([&] {
            QFile::setPermissions(folder,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        Variant login = logOnAdmin();
        EXPECT_TRUE(lastSubmit == Variant(false));
        EXPECT_EQ(errorOf(login), "100014");
        EXPECT_TRUE(login.call("getErrorText").toString().contains(folder + " is not writable"))
            << login.call("getErrorText").toString().toStdString();
        leave();
        auto store = EmbeddedStore::open(storePath());
        EXPECT_TRUE(store->element(office));
        try {
            store->logOn("admin", AdminPassword, "481");
            ADD_FAILURE() << "logged on";
        } catch (const StoreError &e) {
            EXPECT_EQ(e.code, 100014);
            EXPECT_TRUE(e.detail.contains(folder + " is not writable")) << e.detail.toStdString();
        }
    }
}

} // namespace

// The crash and fault table: another program fails, or ends, at each write and each sync of the store's file
// and of its log over commits and checkpoints (its log is bounded small, so that checkpoints come often and
// a closing one too). Afterwards every write it was told stored is in the store, which opens as it is,
// intact, and takes writes; alone, and with this program at the store all along. Each run starts from the
// same store.
TEST_F(StoreProcess, EveryStoredWriteOutlivesAFaultOrAnEndAtEachWriteAndSyncOfTheFileAndItsLog)
{
    const QString path = storePath();
    const QByteArray start = readAll(path);
    ASSERT_FALSE(QFileInfo::exists(path + "-wal"));
    int runs = 0, faultsMade = 0, storedCount = 0;
    // One run of the other program; the names it was told stored, or for count the calls it counted.
    const auto run = [&](const char *file, const char *mode, int n, int *counted = nullptr) {
        QProcess p;
        const QString tag = QStringLiteral("R%1").arg(++runs);
        p.start(SORVATH_STORE_HELPER, {"faults", m_dir.path(), "test", "admin", AdminPassword, tag,
                                       QLatin1String(file), QString::number(n), QLatin1String(mode)});
        EXPECT_TRUE(p.waitForFinished(ProcessTimeoutMs));
        QStringList names;
        for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
            if (line.startsWith("ok "))
                names << QString::fromUtf8(line.mid(3));
            if (line.startsWith("counted ") && counted)
                *counted = line.mid(8).toInt();
        }
        EXPECT_TRUE(p.exitCode() == 0 || (qstrcmp(mode, "exit") == 0 && p.exitCode() == 9))
            << file << " " << mode << " " << n << ": " << p.readAllStandardError().toStdString();
        return names;
    };
    const auto startAgain = [&] {
        leave();
        for (const char *suffix : {"-wal", "-shm"})
            QFile::remove(path + suffix);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(start), start.size());
    };
    for (const bool withProgram : {false, true}) {
        for (const char *file : {"main-write", "main-sync", "log-write", "log-sync"}) {
            int calls = 0;
            ASSERT_NO_FATAL_FAILURE(startAgain());
            run(file, "count", 0, &calls);
            EXPECT_GT(calls, 0) << file;
            for (const char *mode : {"fail", "exit"}) {
                for (int n = 1; n <= calls; ++n) {
                    SCOPED_TRACE(testing::Message() << file << " " << mode << " at " << n
                                                    << (withProgram ? ", this program at the store" : ""));
                    ASSERT_NO_FATAL_FAILURE(startAgain());
                    if (withProgram) {
                        logOnAdmin();
                        ASSERT_TRUE(lastSubmit == Variant(true));
                        ASSERT_TRUE(submitRepository("Before")) << lastErrorText.toStdString();
                    }
                    ++faultsMade;
                    QStringList stored = run(file, mode, n);
                    if (withProgram) {
                        ASSERT_TRUE(submitRepository("After")) << lastErrorText.toStdString();
                        stored << "Before"
                               << "After";
                    } else {
                        std::unique_ptr<EmbeddedStore> store;
                        ASSERT_NO_THROW(store = EmbeddedStore::open(path));
                        store->begin();
                        store->insertElement(pmeQUEUE, {}, QStringLiteral("After"));
                        ASSERT_NO_THROW(store->commitTransaction());
                        stored << "After";
                    }
                    storedCount += int(stored.size());
                    const QStringList names = repositories(path);
                    const QSet<QString> there(names.cbegin(), names.cend());
                    for (const QString &name : std::as_const(stored))
                        ASSERT_TRUE(there.contains(name)) << name.toStdString();
                    ASSERT_TRUE(intact(path));
                }
            }
        }
    }
    // Under a file-size limit that comes at a commit or at a checkpoint, the closing one included: a refusal
    // names the limit, and the program that closed normally is not said to have ended abruptly.
    for (const int room : {0, 4096, 16384, 65536, 262144}) {
        SCOPED_TRACE(testing::Message() << "a file-size limit " << room << " bytes past the files");
        ASSERT_NO_FATAL_FAILURE(startAgain());
        QProcess p;
        p.start(SORVATH_STORE_HELPER,
                {"faults", m_dir.path(), "test", "admin", AdminPassword, QStringLiteral("L%1").arg(room),
                 "main-write", QString::number(room), "limit"});
        ASSERT_TRUE(p.waitForFinished(ProcessTimeoutMs));
        ++runs;
        ++faultsMade;
        QStringList stored;
        for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
            if (line.startsWith("ok ")) {
                stored << QString::fromUtf8(line.mid(3));
            } else if (!line.isEmpty()) {
                EXPECT_TRUE(line.startsWith("refused 100014 ") && line.contains("file-size limit"))
                    << line.toStdString();
            }
        }
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        std::unique_ptr<EmbeddedStore> store;
        ASSERT_NO_THROW(store = EmbeddedStore::open(path));
        const QString notice = store->takeNotice();
        EXPECT_FALSE(notice.contains("abruptly")) << notice.toStdString();
        store.reset();
        storedCount += int(stored.size());
        const QStringList names = repositories(path);
        const QSet<QString> there(names.cbegin(), names.cend());
        for (const QString &name : std::as_const(stored))
            ASSERT_TRUE(there.contains(name)) << name.toStdString();
        ASSERT_TRUE(intact(path));
    }
    std::printf("[ crash table ] %d runs, %d with a fault, %d writes stored\n", runs, faultsMade,
                storedCount);
}

// The mishaps of a store's worst ordinary day, each while another program changes values one submit at a time
// and writes its log into the file every few submits: its own older copy copied over the file, the file cut
// by 8 KiB, and a copy edited elsewhere (its change counter higher, the same size) put over it. In every run
// the program is refused with 100012 after at most the one submit under way, and leaves every file there.
TEST_F(StoreProcess, EveryMishapUnderABusyWriterIsCaughtAfterAtMostTheSubmitUnderWay)
{
    const QString path = storePath();
    const QByteArray start = readAll(path);
    constexpr int Runs = 16;
    const auto bigEndian = [](QByteArray &page, int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            page[at + i] = char(v >> (24 - 8 * i));
    };
    struct Mishap {
        const char *name;
        std::function<void(const QByteArray &older)> put;
    };
    const Mishap mishaps[] = {
        {"its own older copy copied over it",
         [&](const QByteArray &older) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly)); // truncates and writes, as cp does
             ASSERT_EQ(f.write(older), older.size());
         }},
        {"cut by 8 KiB",
         [&](const QByteArray &) {
             ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), QFileInfo(path).size() - 8192), 0);
         }},
        {"a copy edited elsewhere, its change counter higher and the same size",
         [&](const QByteArray &) {
             QByteArray edited = readAll(path);
             const quint32 counter = quint32(quint8(edited[24])) << 24 | quint32(quint8(edited[25])) << 16 |
                                     quint32(quint8(edited[26])) << 8 | quint8(edited[27]);
             bigEndian(edited, 24, counter + 7);
             bigEndian(edited, 92, counter + 7);
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             ASSERT_EQ(f.write(edited), edited.size());
         }},
    };
    for (const Mishap &m : mishaps) {
        int caught = 0, storedAfter = 0, storedBefore = 0;
        for (int run = 0; run < Runs; ++run) {
            SCOPED_TRACE(testing::Message() << m.name << ", run " << run);
            leave();
            for (const char *suffix : {"-wal", "-shm"})
                QFile::remove(path + suffix);
            {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                ASSERT_EQ(f.write(start), start.size());
            }
            QProcess writer;
            ASSERT_TRUE(startHelper(
                writer, {"edit-often", m_dir.path(), "test", "admin", AdminPassword, "3000"}, "ready"));
            const QByteArray older = readAll(path);
            writer.write("go\n");
            QByteArray said;
            const auto stored = [&said] {
                return int(said.count("\nok ")) + (said.startsWith("ok ") ? 1 : 0);
            };
            // Once a checkpoint wrote into the file, a few submits later (the runs land at other moments).
            for (int i = 0; i < 3000 && readAll(path) == older && writer.state() == QProcess::Running; ++i) {
                writer.waitForReadyRead(10);
                said += writer.readAllStandardOutput();
            }
            ASSERT_NE(readAll(path), older) << "no checkpoint: " << said.right(200).toStdString();
            for (const int seen = stored();
                 stored() < seen + 1 + run % 5 && writer.state() == QProcess::Running;) {
                writer.waitForReadyRead(10);
                said += writer.readAllStandardOutput();
            }
            m.put(older);
            const qint64 put = monotonicNs();
            ASSERT_TRUE(writer.waitForFinished(ProcessTimeoutMs));
            said += writer.readAllStandardOutput();
            EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
            int after = 0;
            QString refusal;
            for (const QByteArray &line : said.split('\n')) {
                const QList<QByteArray> words = line.split(' ');
                if (words.value(0) == "ok")
                    ++(words.value(2).toLongLong() > put ? after : storedBefore);
                if (words.value(0) == "refused")
                    refusal = QString::fromUtf8(line);
            }
            storedAfter += after;
            EXPECT_LE(after, 1);
            if (refusal.startsWith("refused 100012 ") && refusal.contains("the store file " + path))
                ++caught;
            else
                ADD_FAILURE() << "not caught: " << refusal.toStdString() << " | "
                              << said.right(300).toStdString();
            // Every file is left there: the file the mishap put, and the log that belongs to the store it
            // was.
            EXPECT_TRUE(QFileInfo::exists(path));
            EXPECT_TRUE(QFileInfo::exists(path + "-wal"));
            EXPECT_TRUE(QFileInfo::exists(path + "-shm"));
            // The next open takes what is there with the log, intact, or refuses it (damaged, cut short) and
            // leaves it so.
            const QByteArray there = readAll(path);
            try {
                EmbeddedStore::open(path);
                EXPECT_TRUE(intact(path));
            } catch (const StoreError &e) {
                EXPECT_EQ(e.code, 100012) << e.detail.toStdString();
                EXPECT_EQ(readAll(path), there);
            }
        }
        std::printf("[ mishap ] %s: %d runs, %d caught, %d submits stored before it, %d after it\n", m.name,
                    Runs, caught, storedBefore, storedAfter);
    }
}

// The other program on a small disk that fills while it commits and writes its log into the file (a tmpfs of
// a private mount namespace, with this much room left): every refusal names the full disk, and once there is
// room again the store opens as it is, with every write that was told stored, intact.
TEST_F(StoreProcess, EveryStoredWriteOutlivesAFullDisk)
{
    if (::geteuid() != 0 || QProcess::execute("unshare", {"-m", "true"}) != 0)
        GTEST_SKIP() << "a private mount namespace (unshare -m, as root) is needed for a small disk";
    const QString disk = m_dir.path() + "/disk";
    ASSERT_TRUE(QDir().mkpath(disk));
    for (const int room : {0, 98304, 114688, 131072, 147456, 196608}) {
        SCOPED_TRACE(testing::Message() << room << " bytes left on the disk");
        // The store and its users copied onto the disk, the disk filled up to the room, the program run, the
        // filler removed and the store opened again, all in the namespace of the disk.
        const QString script =
            QStringLiteral("set -e; mount -t tmpfs -o size=2m tmpfs '%1'; mkdir '%1/stores'; "
                           "cp '%2' '%1/stores/test.sqlite'; "
                           "free=$(df --output=avail -B1 '%1' | tail -1); "
                           "head -c $((free - %3)) /dev/zero > '%1/filler' || true; "
                           "'%4' faults '%1' test admin '%5' D%3 main-write 0 count || true; rm '%1/filler'; "
                           "echo reopened; '%4' names '%1' test")
                .arg(disk, storePath())
                .arg(room)
                .arg(QStringLiteral(SORVATH_STORE_HELPER), QLatin1String(AdminPassword));
        QProcess p;
        p.start("unshare", {"-m", "sh", "-c", script});
        ASSERT_TRUE(p.waitForFinished(ProcessTimeoutMs));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
        QStringList stored;
        QSet<QString> there;
        bool reopened = false, opened = false, intactThere = false;
        for (const QByteArray &line : lines) {
            if (line == "reopened")
                reopened = true;
            else if (!reopened && line.startsWith("ok "))
                stored << QString::fromUtf8(line.mid(3));
            else if (!reopened && line.startsWith("refused "))
                EXPECT_TRUE(line.startsWith("refused 100014 ") &&
                            line.contains("disk holding the store is full"))
                    << line.toStdString();
            else if (line == "opened")
                opened = true;
            else if (line.startsWith("name "))
                there << QString::fromUtf8(line.mid(5));
            else if (line == "intact 1")
                intactThere = true;
        }
        EXPECT_TRUE(opened) << lines.join('|').right(400).toStdString();
        EXPECT_TRUE(intactThere);
        for (const QString &name : std::as_const(stored))
            EXPECT_TRUE(there.contains(name)) << name.toStdString();
        std::printf("[ full disk ] %d bytes left: %lld writes stored\n", room,
                    static_cast<long long>(stored.size()));
    }
}

// A submit is answered True only once its log is on disk: each one syncs it, and one whose sync fails is
// refused, with what was stored before it still there.
TEST_F(StoreProcess, EverySubmitAnsweredTrueSyncedTheLogAndOneWhoseSyncFailsIsRefused)
{
    const QString path = storePath();
    const QByteArray start = readAll(path);
    const auto run = [&](const QString &tag, const QString &mode, int n) {
        leave();
        for (const char *suffix : {"-wal", "-shm"})
            QFile::remove(path + suffix);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(start) == start.size());
        f.close();
        QProcess p;
        p.start(SORVATH_STORE_HELPER, {"faults", m_dir.path(), "test", "admin", AdminPassword, tag,
                                       "log-sync", QString::number(n), mode});
        EXPECT_TRUE(p.waitForFinished(ProcessTimeoutMs));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput().split('\n');
    };
    // The syncs counted before each submit; each submit answered True made at least one of its own.
    QList<int> before{0};
    int stored = 0;
    for (const QByteArray &line : run("C", "count", 0)) {
        stored += line.startsWith("ok ") ? 1 : 0;
        if (line.startsWith("counted-after-submit ")) {
            const int after = line.mid(21).toInt();
            EXPECT_GT(after, before.last()) << "submit " << before.size() << " answered without a sync";
            before << after;
        }
    }
    ASSERT_EQ(before.size(), 9);
    ASSERT_EQ(stored, 48);
    // The first sync of each submit is its commit's: failing it refuses that submit.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(testing::Message() << "the sync of submit " << i + 1 << " fails");
        const QString tag = QStringLiteral("F%1").arg(i);
        const QList<QByteArray> lines = run(tag, "fail", before[i] + 1);
        // Each submit tells six "ok" lines or one "refused" line.
        QStringList stored;
        QList<QByteArray> answers;
        int oks = 0;
        for (const QByteArray &line : lines) {
            if (line.startsWith("ok ")) {
                stored << QString::fromUtf8(line.mid(3));
                if (++oks % 6 == 0)
                    answers << "ok";
            } else if (line.startsWith("refused ")) {
                answers << line;
            }
        }
        ASSERT_EQ(answers.size(), 8) << QByteArrayList(lines).join('|').toStdString();
        const bool refusedThere = answers[i].startsWith("refused 100014 ");
        EXPECT_TRUE(refusedThere) << answers[i].toStdString();
        const QStringList names = repositories(path);
        const QSet<QString> there(names.cbegin(), names.cend());
        for (const QString &name : std::as_const(stored))
            EXPECT_TRUE(there.contains(name)) << name.toStdString();
        EXPECT_TRUE(intact(path));
    }
}
