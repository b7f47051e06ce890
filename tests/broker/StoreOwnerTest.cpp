// The store reached through its owner: the broker in this process as a client, the owner in a thread of it
// or as a process of its own.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "broker/BrokerComponent.h"
#include "broker/StoreClient.h"
#include "broker/StoreOwner.h"
#include "broker/StoreWire.h"
#include "tests/support/BrokerFixture.h"

namespace
{

// Upper bound in milliseconds for waiting on other processes; reaching it fails the test instead
// of hanging it.
constexpr int OwnerTimeoutMs = 60000;

// Sends the broker's store calls through an owner and supplies that owner itself: when a client
// needs one, the hook calls hostOwner, which serves the path from a thread of the test process.
// Tests may put a hook scope of their own over this one.
class StoreOwnerRoute : public BrokerFixture
{
protected:
    void SetUp() override
    {
        BrokerFixture::SetUp();
        // The route is set on the shared BrokerComponent instance and outlives the test, so
        // TearDown has to put it back.
        BrokerComponent::instance().setStoreRoute(BrokerComponent::StoreRoute::Owner);
        m_hooks.emplace(StoreOwnerHooks{[this](const QString &path) { hostOwner(path); }});
    }
    void TearDown() override
    {
        // The order matters: the reset drops the broker's client, which lets the owner threads run
        // out, and only then can endOwners join them without blocking. The hooks stay in place
        // until the threads are gone, because the hook captures this fixture.
        CoQelBroker::ResetComponent();
        endOwners();
        m_hooks.reset();
        BrokerComponent::instance().setStoreRoute(BrokerComponent::StoreRoute::InProcess);
        BrokerFixture::TearDown();
    }

    // An owner in a thread of this process, ending soon after its last client.
    void hostOwner(const QString &path)
    {
        // Counts requests to start an owner, including one whose start() then fails.
        ++ownersStarted;
        // The path is captured by value because the caller's reference may be gone by the time the
        // thread runs. The owner lives on the thread's stack, so it is destroyed before the join
        // returns.
        m_owners.emplace_back([path] {
            StoreOwner owner(path);
            if (owner.start())
                owner.serve(100);
        });
    }
    void endOwners()
    {
        // Blocks until each owner has finished serving, so the clients have to be gone first.
        // Clearing the list makes a second call harmless: a test may call this itself and TearDown
        // calls it again.
        for (std::thread &t : m_owners)
            t.join();
        m_owners.clear();
    }
    // No owner holds the store (its lock is free).
    static bool ownerEnded(const QString &path)
    {
        // Opened without O_CREAT, so the probe never creates the lock file. A file that can't be
        // opened counts as no owner.
        const int fd =
            ::open(QFile::encodeName(storewire::ownerLockPath(path)).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return true;
        // flock belongs to the open file description, not to the process, so this probe also
        // conflicts with a lock held by an owner thread of this same process. LOCK_NB makes it
        // answer at once, and closing the descriptor gives back a lock the probe won.
        const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        return free;
    }

    // True when SQLite's integrity check answers "ok" for the file, opened read-only. Failing to
    // open, prepare or step gives false.
    static bool intactStore(const QString &path)
    {
        sqlite3 *db = nullptr;
        sqlite3_stmt *s = nullptr;
        // The chain stops at the first failure, so the column is read only when there is a row.
        // The clean-up below runs either way, as finalize and close both accept null.
        const bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY,
                                        nullptr) == SQLITE_OK &&
                        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
                        sqlite3_step(s) == SQLITE_ROW &&
                        qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)), "ok") == 0;
        sqlite3_finalize(s);
        sqlite3_close_v2(db);
        return ok;
    }

    // Reads a row set to its end, one string per row with the columns joined by '|'. The cursor
    // starts before the first row, so next comes before each read. A null or empty answer gives an
    // empty list.
    static QStringList rowsOf(Variant rows, const QStringList &columns)
    {
        QStringList out;
        while (!rows.isEmptyOrNull() && rows.call("next").toBool()) {
            QStringList row;
            for (const QString &c : columns)
                row << rows.call("getColumn", {c}).toString();
            out << row.join(u'|');
        }
        return out;
    }

    // Turns an answer into comparable text. Arrays are flattened by recursion, so {a, {b, c}}
    // becomes "a,b,c".
    static QString textOf(const Variant &v)
    {
        if (!v.isArray()) {
            try {
                return v.toString();
            } catch (const std::exception &) {
                // A value without a text form is recorded by its type name, so the two routes can
                // still be compared on it.
                return v.typeName();
            }
        }
        QStringList items;
        for (const Variant &item : v.items())
            items << textOf(item);
        return items.join(u',');
    }

    // Every operation of the store once, as the program calls them; the answers as text (no ids, which
    // differ from store to store).
    QStringList transcript(const QString &server)
    {
        // The steps build on each other: the queue inserted early is what the later finds and
        // selects work on. The password change comes last because it alters the store, so a second
        // run on the same file would fail at its first admin log-on.
        QStringList t;
        CoQelBroker::ResetComponent();
        Variant wrong = logOn("nobody", "Wrong1Pass", "481", server);
        t << "wrong log-on " + lastSubmit.toString() + " " + errorOf(wrong);
        Variant login = logOn("admin", AdminPassword, "481", server);
        t << "log-on " + lastSubmit.toString() + " notice " + login.call("getNotice").toString();
        const QString queue = insertAndSubmit(pebFINSYS_REPOSITORIES, Variant::null(), "Queue", pmeQUEUE);
        // Recorded as 1 or 0 instead of the id itself. A leading '%' marks a temporary id that the
        // submit did not replace with a real one.
        t << "inserted " + QString::number(!queue.isEmpty() && !queue.startsWith(u'%'));
        Variant b = brokerOf(pebFINSYS_REPOSITORIES);
        t << "roots " + childNames(b.call("select1", {Variant::null(), -1, 0})).join(u',');
        b.call("update", {queue, "DESCRIPTION", "Described", pebFINSYS_REPOSITORIES});
        t << "update " + b.call("submit", {ByRef(b)}).toString();
        t << "description " + b.call("find", {queue}).call("getString", {"DESCRIPTION"}).toString();
        t << "find " + b.call("find", {queue}).call("getString", {"ELEMENT_NAME"}).toString();
        b.call("UpdateClob", {queue, pttNONE, "Rich text"});
        t << "rich " + textOf(b.call("selectRTF", {queue, "DESCRIPTION"}));
        t << "assigned " + rowsOf(b.call("getAssigned", {queue, 1}), {"ELEMENT_NAME"}).join(u',');
        t << "setting " + brokerOf(pebSETTING)
                              .call("find", {"REPOSITORY_TYPE"})
                              .call("getString", {"SETTING_VALUE"})
                              .toString();
        // Only the number of rows is recorded here and in the next three entries, which keeps ids
        // out of the text.
        t << "data fields " +
                 QString::number(
                     rowsOf(brokerOf(pebDATAFIELD).call("selectNoCache"), {"ELEMENT_NAME"}).size());
        t << "messages " +
                 QString::number(
                     rowsOf(brokerOf(pebFINSYS_XML_MESSAGING).call("selectNoCache"), {"ELEMENT_ID"}).size());
        t << "custom fields " +
                 QString::number(
                     rowsOf(brokerOf(pebCUSTOM_FIELDS).call("selectNoCache"), {"FIELD_ID"}).size());
        t << "custom values " +
                 QString::number(
                     rowsOf(brokerOf(pebASSIGN_CUSTOM_FIELDS_BROKER).call("getAssigned", {queue, 0}),
                            {"FIELD_ID"})
                         .size());
        // A refusal crosses with its code: a user without the administration right.
        CoQelBroker::ResetComponent();
        logOn("plain", PlainPassword, "481", server);
        t << "plain log-on " + lastSubmit.toString();
        Variant custom = brokerOf(pebCUSTOM_FIELDS);
        // The refusal arrives as an exception, and its code is then read from the broker. If the
        // read went through, "plain read" would be recorded and the expected refusal would be
        // missing.
        try {
            custom.call("getBroker").call("selectNoCache", {"", 0});
            t << "plain read";
        } catch (const EOleException &) {
            t << "plain refused " + custom.call("getRequestError").toString();
        }
        // The password change, then a log-on with the new password.
        Variant change = brokerOf(pebPASSWORD_UPDATE);
        // The component was not reset since the plain log-on; the account to change is named by
        // the USERNAME field. The three updates share the row "%0" and so go out as one change.
        Variant user("admin");
        change.call("update", {"%0", "USERNAME", ByRef(user), pebPASSWORD_UPDATE});
        change.call("update", {"%0", "OLD_PASSWORD", AdminPassword, pebPASSWORD_UPDATE});
        change.call("update", {"%0", "NEW_PASSWORD", "Chang3dSecret", pebPASSWORD_UPDATE});
        change.call("submit", {ByRef(change)});
        t << "password change " + errorOf(change);
        CoQelBroker::ResetComponent(); // ends the session in the store
        logOn("admin", "Chang3dSecret", "481", server);
        t << "log-on with the new password " + lastSubmit.toString();
        CoQelBroker::ResetComponent();
        return t;
    }

    // Starts requested through the fixture's own hook; owners started by a test's own hook scope
    // are not counted.
    int ownersStarted = 0;

private:
    // Optional so that SetUp can install the hooks after the base set-up and TearDown can remove
    // them before the base tear-down.
    std::optional<StoreOwnerHooksScope> m_hooks;
    // Must be joined before it is destroyed, since destroying a joinable std::thread terminates
    // the program.
    std::vector<std::thread> m_owners;
};

} // namespace

// Runs the same transcript on two copies of one store, first in process and then through an owner,
// and expects equal text.
TEST_F(StoreOwnerRoute, EveryStoreOperationAnswersThroughTheOwnerAsInTheProgramItself)
{
    // The copy is taken before anything logs on, so both runs start from the same content. Each
    // run needs its own file because the transcript changes the admin password.
    const QString twin = StorePathForServer("twin");
    ASSERT_TRUE(QFile::copy(storePath(), twin));
    BrokerComponent::instance().setStoreRoute(BrokerComponent::StoreRoute::InProcess);
    const QStringList inProcess = transcript("test");
    BrokerComponent::instance().setStoreRoute(BrokerComponent::StoreRoute::Owner);
    const QStringList owned = transcript("twin");
    // Shows that the second run did reach an owner; two in-process runs would agree as well. More
    // than one start is allowed, as the owner may end at a reset inside the transcript.
    EXPECT_GE(ownersStarted, 1);
    EXPECT_EQ(owned, inProcess) << inProcess.join(u'\n').toStdString();
    // The transcript holds what was stored and read back, not only agreement.
    const QString all = inProcess.join(u'\n');
    // Two routes failing in the same way would also agree, so these entries pin real results.
    // "wrong log-on False 200", for example, is the submit's answer followed by the error code.
    for (const char *seen :
         {"wrong log-on False 200", "log-on True", "inserted 1", "roots Queue", "description Described",
          "find Queue", "rich Rich text", "assigned Queue", "setting 2", "password change 0",
          "log-on with the new password True", "plain refused 400008"})
        EXPECT_TRUE(all.contains(QLatin1String(seen))) << seen << "\n" << all.toStdString();
}

TEST_F(StoreOwnerRoute, TheOwnerEndsAfterItsLastClientLeavingOneWholeFileAndASocketLeftBehindIsReplaced)
{
    const QString path = storePath();
    // A socket left by an owner that was killed: bound, nobody listening.
    {
        // bind creates the socket file and close does not remove it, which leaves the state a
        // killed owner would leave.
        const QByteArray name = QFile::encodeName(storewire::socketPath(path));
        // Zeroed first, so the copied path stays null-terminated: the copied size leaves the
        // terminator out.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
        ASSERT_TRUE(QFileInfo::exists(storewire::socketPath(path)));
    }
    // Succeeds only if the new owner gets past the leftover socket file.
    logOnAdmin();
    ASSERT_TRUE(lastSubmit == Variant(true));
    ASSERT_FALSE(insertAndSubmit(pebFINSYS_REPOSITORIES, Variant::null(), "Kept", pmeQUEUE).isEmpty());
    EXPECT_FALSE(ownerEnded(path));
    // Has to come before endOwners, which would otherwise wait for an owner that still has a
    // client.
    CoQelBroker::ResetComponent();
    endOwners(); // each ends once its last client left
    EXPECT_TRUE(ownerEnded(path));
    EXPECT_FALSE(QFileInfo::exists(storewire::socketPath(path)));
    // With no log file left beside it, the store can be copied or opened as a single file.
    EXPECT_FALSE(QFileInfo::exists(path + "-wal"));
    // The file alone holds the commit.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt *s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM elements WHERE name = 'Kept'", -1, &s, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), 1);
    sqlite3_finalize(s);
    sqlite3_close_v2(db);
}

// Checks both sides of the owner's hold on the file: a program opening it directly is locked out,
// while a second client is served by the same owner.
TEST_F(StoreOwnerRoute, ARawReaderIsLockedOutAndAnotherProgramSharesTheOwner)
{
    const QString path = storePath();
    logOnAdmin();
    ASSERT_TRUE(lastSubmit == Variant(true));
    ASSERT_FALSE(insertAndSubmit(pebFINSYS_REPOSITORIES, Variant::null(), "Mine", pmeQUEUE).isEmpty());
    QProcess raw;
    // timeout=0 makes SQLite give up at once instead of waiting for the lock. The script prints
    // either "read" or the error text, so the comparison below also fails if python3 printed
    // nothing.
    raw.start("python3", {"-c",
                          "import sqlite3,sys\n"
                          "c=sqlite3.connect(sys.argv[1],timeout=0)\n"
                          "try:\n c.execute('SELECT count(*) FROM elements').fetchone(); print('read')\n"
                          "except sqlite3.OperationalError as e: print(e)\n",
                          path});
    ASSERT_TRUE(raw.waitForFinished(OwnerTimeoutMs));
    EXPECT_EQ(raw.readAllStandardOutput().trimmed(), QByteArray("database is locked"));
    // A second client at the same owner sees the first one's commit and commits its own.
    auto other = StoreClient::open(path);
    const StoreAccess::Session s = other->logOn("admin", AdminPassword, "481");
    EXPECT_FALSE(s.id.isEmpty());
    // Still one start, so the second client joined the running owner.
    EXPECT_EQ(ownersStarted, 1);
    bool seen = false;
    for (const RowPtr &row : other->children({}, {pmeQUEUE}))
        seen = seen || row->value("ELEMENT_NAME") == "Mine";
    EXPECT_TRUE(seen);
    // Builds by hand the insert that the broker would send: a root element under the temporary id
    // "%1". After the commit, mapped must hold an entry for that id.
    PendingOp op;
    op.kind = PendingOp::Insert;
    op.uid = "%1";
    op.parentNull = true;
    op.name = "Theirs";
    op.type = pmeQUEUE;
    CommitContext ctx;
    ctx.kind = pebFINSYS_REPOSITORIES;
    ctx.admin = true;
    ctx.extended = true;
    ctx.userId = s.userId;
    QHash<QString, QString> mapped;
    ASSERT_NO_THROW(other->commit({op}, ctx, mapped));
    EXPECT_TRUE(mapped.contains("%1"));
    // The opposite direction: the broker's earlier client sees what the second one committed.
    Variant b = brokerOf(pebFINSYS_REPOSITORIES);
    EXPECT_TRUE(childNames(b.call("select1", {Variant::null(), -1, 0})).contains("Theirs"));
}

// A child process changes its user id and tries to talk to the owner. Its exit status carries the
// result: 0 for refused, 1 for an answer received, 2 if the user could not be changed.
TEST_F(StoreOwnerRoute, AClientOfAnotherUserIsRefused)
{
    // Logging on first makes sure an owner is running and its socket exists, so a failed connect
    // is not just a missing file.
    logOnAdmin();
    ASSERT_TRUE(lastSubmit == Variant(true));
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs to run as root to be another user";
    // Computed before the fork, so the child only has to copy the bytes.
    const QByteArray socket = QFile::encodeName(storewire::socketPath(storePath()));
    const pid_t child = ::fork();
    // The child leaves through _exit on each path, so it never runs the fixture's tear-down or the
    // parent's exit handlers.
    if (child == 0) {
        if (::setuid(65534) != 0)
            ::_exit(2);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socket.constData(), size_t(socket.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // The socket is this user's alone: another user cannot even connect.
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            ::_exit(0);
        ::_exit(storewire::sendFrame(fd, QByteArray(1, char(storewire::Op::Open))) &&
                        storewire::receiveFrame(fd)
                    ? 1
                    : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The owner as a process of its own, ended at each write and sync of the store's log and file (and right
// after each sync of the log): the submit under way is answered as what the file holds once the next owner
// opened it.
TEST_F(StoreOwnerRoute, AnOwnerKilledInACommitLeavesTheAnswerThatTheFileHolds)
{
    const QString path = storePath();
    // Totals over all rounds: owners killed, and among those the submits answered as stored or as
    // refused.
    int hit = 0, stored = 0, refused = 0;
    std::vector<std::unique_ptr<QProcess>> owners;
    int askedStored = 0; // ended right after the commit's sync, before it answered
    for (const char *file : {"log-write", "log-sync", "log-synced", "main-write", "main-sync"}) {
        // n picks which occurrence of the event ends the owner. The rounds for one event stop at
        // the first n the owner survives, with 40 as the upper limit.
        for (int n = 1; n <= 40; ++n) {
            SCOPED_TRACE(testing::Message() << file << " ends the owner at " << n);
            int started = 0;
            // Hides the fixture's hook for this round. Only the first owner is given n and any
            // later one gets 0: with n = 3 the arguments are "3", then "0". That way the owner at
            // the front of the list is the one meant to be killed.
            const StoreOwnerHooksScope hooks(StoreOwnerHooks{[&](const QString &storePath) {
                auto p = std::make_unique<QProcess>();
                p->start(SORVATH_STORE_HELPER,
                         {"owner", storePath, QLatin1String(file), QString::number(started++ == 0 ? n : 0)});
                p->waitForStarted(OwnerTimeoutMs);
                // Kept alive here because destroying a QProcess kills its running process.
                owners.push_back(std::move(p));
            }});
            logOnAdmin();
            ASSERT_TRUE(lastSubmit == Variant(true)) << errorOf(brokerOf(pebLOGIN)).toStdString();
            // The same store serves all rounds, so the name has to be unique to each, such as
            // "Crash log-sync 2"; the count below then speaks of this submit alone.
            const QString name = QStringLiteral("Crash %1 %2").arg(QLatin1String(file)).arg(n);
            Variant b = brokerOf(pebFINSYS_REPOSITORIES);
            b.call("Insert", {"%c", Variant::null(), name, pmeQUEUE});
            const bool answered = b.call("submit", {ByRef(b)}).toBool();
            // Drops the client so that an owner still running ends by itself and the waits below
            // can finish.
            CoQelBroker::ResetComponent();
            for (auto &p : owners)
                ASSERT_TRUE(p->waitForFinished(OwnerTimeoutMs));
            // Exit code 9 from the first owner is what tells a kill from a normal end.
            const bool killed = owners.front()->exitCode() == 9;
            // Emptied so that front() is the first owner of the next round.
            owners.clear();
            // What the file holds, read once no owner has it.
            sqlite3 *db = nullptr;
            ASSERT_EQ(
                sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
                SQLITE_OK);
            sqlite3_stmt *s = nullptr;
            ASSERT_EQ(
                sqlite3_prepare_v2(db, "SELECT count(*) FROM elements WHERE name = ?1", -1, &s, nullptr),
                SQLITE_OK);
            const QByteArray utf8 = name.toUtf8();
            sqlite3_bind_text(s, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
            // Exactly one row counts as stored. A submit repeated after the kill and committed
            // twice would give 2, and the comparison with a stored answer would fail.
            const bool there = sqlite3_column_int(s, 0) == 1;
            sqlite3_finalize(s);
            sqlite3_close_v2(db);
            // Either outcome is acceptable after a kill, as long as the answer and the file agree.
            EXPECT_EQ(answered, there);
            EXPECT_TRUE(intactStore(path));
            if (!killed)
                break; // the owner came through every write of this file
            ++hit;
            (answered ? stored : refused) += 1;
            // Counted apart because here the commit was already synced but its answer was lost, so
            // the client had to learn the result from the next owner.
            askedStored += answered && qstrcmp(file, "log-synced") == 0 ? 1 : 0;
        }
    }
    // Without these two checks the test would pass even if no kill ever took place.
    EXPECT_GT(hit, 0);
    EXPECT_GT(askedStored, 0);
    std::printf(
        "[ owner crash table ] %d kills, %d answered stored (%d asked of the next owner), %d refused\n", hit,
        stored, askedStored, refused);
}

// Without a host of the test's own, a client starts the store tool's serve mode as a process of its own.
TEST_F(StoreOwnerRoute, AClientStartsTheStoreToolsServeModeWhenNoOwnerAnswers)
{
    // Empty hooks cover the fixture's hook for this test, so no owner thread is hosted; the zero
    // count below confirms it.
    const StoreOwnerHooksScope toolStarts(StoreOwnerHooks{});
    const QString path = storePath();
    logOnAdmin();
    ASSERT_TRUE(lastSubmit == Variant(true)) << errorOf(brokerOf(pebLOGIN)).toStdString();
    ASSERT_FALSE(insertAndSubmit(pebFINSYS_REPOSITORIES, Variant::null(), "Served", pmeQUEUE).isEmpty());
    EXPECT_EQ(ownersStarted, 0);
    EXPECT_FALSE(ownerEnded(path));
    CoQelBroker::ResetComponent();
    // The test has no handle on the served process, so it polls the lock every 10 ms, for at most
    // 6000 rounds or about 60 seconds of sleep.
    for (int waited = 0; !ownerEnded(path) && waited < OwnerTimeoutMs; waited += 10)
        QThread::msleep(10);
    EXPECT_TRUE(ownerEnded(path));
    EXPECT_FALSE(QFileInfo::exists(path + "-wal"));
    EXPECT_TRUE(intactStore(path));
    // Opened in process only once the owner is gone, so the element is read from the file itself
    // and not through an owner.
    auto store = EmbeddedStore::open(path);
    bool served = false;
    for (const RowPtr &row : store->children({}, {pmeQUEUE}))
        served = served || row->value("ELEMENT_NAME") == "Served";
    EXPECT_TRUE(served);
}
