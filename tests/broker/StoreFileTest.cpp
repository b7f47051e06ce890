#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "broker/BrokerComponent.h"
#include "broker/PasswordHash.h"
#include "broker/StoreClient.h"
#include "broker/StoreOwner.h"
#include "broker/StoreTool.h"
#include "broker/StoreWire.h"
#include "platform/base/IniFile.h"
#include "tests/support/BrokerFixture.h"

namespace
{

constexpr int ToolTimeoutMs = 60000;

// Who serves the store a program reaches: an owner hosted in the test program, or the tool's serve mode.
struct OwnerKind {
    const char *name;
    bool toolServes;
};
const OwnerKind ownerKinds[] = {{"an owner in the test program", false}, {"sorvath-store serve", true}};

class StoreFile : public BrokerFixture
{
protected:
    int runTool(const QStringList &args, const QString &password = {})
    {
        out.clear();
        err.clear();
        QTextStream o(&out), e(&err);
        StoreToolIo io{&o, &e, [password](const QString &) -> std::optional<QString> {
                           if (password.isEmpty())
                               return std::nullopt;
                           return password;
                       }};
        const int rc = RunStoreTool(args, io);
        o.flush();
        e.flush();
        return rc;
    }
    QByteArray allStoreBytes() const
    {
        QByteArray bytes;
        QDirIterator it(m_dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                bytes += f.readAll();
        }
        return bytes;
    }
    // The store tool as a program of its own (the built sorvath-store), which finds the stores through
    // XDG_DATA_HOME (see storesWhereTheToolFindsThem); input is its standard input.
    int toolProcess(const QStringList &args, const QByteArray &input = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", m_dir.path() + "/xdg");
        p.setProcessEnvironment(env);
        p.start(SORVATH_STORE_TOOL, args);
        if (!p.waitForStarted(ToolTimeoutMs))
            return -1;
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(ToolTimeoutMs))
            return -1;
        out = QString::fromUtf8(p.readAllStandardOutput());
        err = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    // Moves the test's stores, which no program uses yet, into the data folder of XDG_DATA_HOME.
    void storesWhereTheToolFindsThem()
    {
        const QString folder = m_dir.path() + "/xdg/Varkon/Quorvane";
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().rename(m_dir.path() + "/stores", folder + "/stores"));
        useDataFolder(folder);
    }
    // Waits until no owner serves the store: its lock is free.
    static bool ownerEnded(const QString &path)
    {
        const int lock = StoreOwner::lockOut(path, ToolTimeoutMs, nullptr);
        if (lock >= 0)
            ::close(lock);
        return lock >= 0;
    }
    // The files beside the stores with their bytes, but the set-up lock a command takes (it stays, empty).
    QMap<QString, QByteArray> storeFiles() const
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(QFileInfo(storePath()).absolutePath(), QDir::Files | QDir::Hidden);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.fileName().endsWith(".lock") && f.open(QIODevice::ReadOnly))
                files.insert(f.fileName(), f.readAll());
        }
        return files;
    }
    // What list printed: the element count, and the fields of a user's line (none when it is not there).
    static qint64 elementsListed(const QString &listed)
    {
        return listed.section("elements: ", 1).section('\n', 0, 0).toLongLong();
    }
    static QStringList userListed(const QString &listed, const QString &logon)
    {
        for (const QString &line : listed.split('\n'))
            if (line.section('\t', 0, 0) == logon)
                return line.split('\t');
        return {};
    }
    QString out, err;
    // The administrator logs on, the store served by an owner of the kind (toolServes holds the start of the
    // tool's serve mode in place for the owner's kind).
    void logOnServedBy(const OwnerKind &kind, std::optional<StoreOwnerHooksScope> &toolServes)
    {
        if (kind.toolServes)
            toolServes.emplace(StoreOwnerHooks{});
        logOnAdmin();
        ASSERT_TRUE(lastSubmit == Variant(true)) << errorOf(brokerOf(pebLOGIN)).toStdString();
    }
};

TEST_F(StoreFile, StoreLivesInTheDataFolderInWalModeWithItsSchemaVersion)
{
    EXPECT_TRUE(storePath().startsWith(m_dir.path()));
    EXPECT_TRUE(storePath().endsWith("/stores/test.sqlite"));
    auto store = EmbeddedStore::open(storePath());
    EXPECT_EQ(store->journalMode(), "wal");
    EXPECT_EQ(store->meta("schema_version"), QString::number(EmbeddedStore::SchemaVersion));
    {
        const TBrokerDataFolderScope defaultFolder({});
        EXPECT_TRUE(BrokerDataFolder().endsWith("/Varkon/Quorvane/"));
    }
    EXPECT_TRUE(BrokerDataFolder().startsWith(m_dir.path())) << "the scope puts back the folder it found";
    for (const char *bad : {"", ".", "..", "a/b", "a b", "ä"})
        EXPECT_FALSE(IsValidStoreName(QString::fromUtf8(bad))) << bad;
    EXPECT_TRUE(IsValidStoreName("demo-1.local_x"));
}

// Whether another process finds the bytes of a file locked by this one (a write lock on them refused).
bool lockedHereSeenElsewhere(const QString &file, off_t start, off_t length)
{
    const QByteArray name = QFile::encodeName(file);
    const pid_t self = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(name.constData(), O_RDONLY);
        struct flock probe {
        };
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = start;
        probe.l_len = length;
        const bool held =
            fd >= 0 && ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK && probe.l_pid == self;
        ::_exit(held ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// Closing any descriptor of a file drops every POSIX lock the process holds on it: no look at a store or its
// log index beside an open store takes the locks of that store's SQLite connections away, or another
// program would take the log for unused and start it again under this one.
TEST_F(StoreFile, LooksAtAnOpenStoreKeepItsConnectionsLocks)
{
    const QString sessions = EmbeddedStore::sessionsPath(storePath());
    // SQLite's shared lock on a database file in WAL mode and the dead-man byte of its log index.
    constexpr off_t SharedFirst = 0x40000000 + 2, SharedBytes = 510, IndexDeadMan = 128;
    const auto locksHeld = [&] {
        for (const QString &file : {storePath(), sessions})
            if (!lockedHereSeenElsewhere(file, SharedFirst, SharedBytes) ||
                !lockedHereSeenElsewhere(file + "-shm", IndexDeadMan, 1))
                return false;
        return true;
    };
    const std::pair<const char *, std::function<void()>> looks[] = {
        {"the log index's holders", [&] { EmbeddedStore::logIndexHeldElsewhere(storePath()); }},
        {"the file's kind",
         [&] { EXPECT_EQ(EmbeddedStore::unusableReason(storePath(), false), std::nullopt); }},
        {"a lock on the file",
         [&] { EmbeddedStore::releaseFileLock(EmbeddedStore::lockFile(storePath(), false, 0)); }},
        {"a lock refused", [&] { EXPECT_EQ(EmbeddedStore::lockFile(storePath(), true, 0), -1); }},
        {"a second open", [&] { EmbeddedStore::open(storePath())->meta("schema_version"); }},
        // The owner the list starts in this process finds the store held by this connection.
        {"the tool's list",
         [&] {
             EXPECT_EQ(runTool({"list", "test"}), 1);
             EXPECT_TRUE(err.contains("busy")) << err.toStdString();
         }},
        {"the tool's init over it",
         [&] {
             EXPECT_NE(runTool({"init", "test", "--force"}), 0);
         }},
    };
    BrokerTestHooks::SetBusyTimeout(100);
    const auto timeout = qScopeGuard([] { BrokerTestHooks::SetBusyTimeout(5000); });
    for (const auto &[what, look] : looks) {
        auto store = EmbeddedStore::open(storePath());
        const auto session = store->logOn("admin", AdminPassword, "481");
        ASSERT_TRUE(locksHeld()) << "an open store holds its locks to begin with";
        look();
        EXPECT_TRUE(locksHeld()) << what;
        EXPECT_NO_THROW(store->session(session.id)) << what;
    }
}

TEST_F(StoreFile, ForeignOrCorruptFileIsALostConnection)
{
    m_dir.write("data/Varkon/Quorvane/stores/junk.sqlite", "this is not a database at all, just text......");
    useDataFolder(m_dir.file("data/Varkon/Quorvane"));
    const QByteArray before = m_dir.read("data/Varkon/Quorvane/stores/junk.sqlite");
    Variant login = logOn("admin", AdminPassword, "481", "junk");
    EXPECT_TRUE(lastSubmit == Variant(false));
    EXPECT_EQ(errorOf(login), "100012");
    EXPECT_EQ(m_dir.read("data/Varkon/Quorvane/stores/junk.sqlite"), before);
    EXPECT_EQ(runTool({"list", "junk"}), 1);
    EXPECT_TRUE(err.contains("not a usable store"));
}

TEST_F(StoreFile, NoPasswordIsKeptInTheClear)
{
    logOnAdmin();
    ASSERT_TRUE(lastSubmit == Variant(true));
    Variant b = brokerOf(pebPASSWORD_UPDATE);
    b.call("update", {"%0", "USERNAME", "admin", pebPASSWORD_UPDATE});
    b.call("update", {"%0", "OLD_PASSWORD", AdminPassword, pebPASSWORD_UPDATE});
    b.call("update", {"%0", "NEW_PASSWORD", "Zebra9Quartz", pebPASSWORD_UPDATE});
    b.call("submit", {ByRef(b)});
    ASSERT_EQ(errorOf(b), "0");
    CoQelBroker::ResetComponent();
    const QByteArray bytes = allStoreBytes();
    for (const char *secret : {AdminPassword, "Zebra9Quartz", PlainPassword}) {
        EXPECT_FALSE(bytes.contains(secret)) << secret;
        EXPECT_FALSE(
            bytes.contains(QByteArray(reinterpret_cast<const char *>(QString::fromLatin1(secret).utf16()),
                                      qsizetype(strlen(secret) * 2))))
            << secret;
    }
    auto store = EmbeddedStore::open(storePath());
    EXPECT_TRUE(store->users().size() == 3);
    EXPECT_TRUE(passwordhash::verify("x", passwordhash::hash("x", 1000)));
    EXPECT_FALSE(passwordhash::verify("y", passwordhash::hash("x", 1000)));
    EXPECT_FALSE(passwordhash::verify("x", "pbkdf2-sha256$1000$broken"));
}

TEST_F(StoreFile, ToolCreatesADemoStoreThatAcceptsTheLogOn)
{
    ASSERT_EQ(runTool({"init", "demo", "--demo", "--generate-password", "--hash-iterations", "1000"}), 0)
        << err.toStdString();
    const QString line = out.section("Password for admin: ", 1).section('\n', 0, 0).trimmed();
    ASSERT_EQ(line.size(), 20);
    // --if-missing leaves the store; a second init without --force is refused.
    ASSERT_EQ(runTool({"init", "demo", "--demo", "--generate-password", "--if-missing"}), 0);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(runTool({"init", "demo"}), 1);
    EXPECT_TRUE(err.contains("--force"));

    Variant login = logOn("admin", line, "481", "demo");
    ASSERT_TRUE(lastSubmit == Variant(true)) << qPrintable(errorOf(login));
    EXPECT_GT(
        childNames(brokerOf(pebFINSYS_EMPLOYEE_FILTER).call("select1", {Variant::null(), -1, 0})).size(), 1);
    EXPECT_GE(
        childNames(brokerOf(pebFINSYS_REPOSITORIES).call("select2", {Variant::null(), 0, 0, true})).size(),
        10);
    EXPECT_GE(
        childNames(brokerOf(pebFINSYS_COMPLEXWBS).call("select2", {Variant::null(), -1, 0, true})).size(), 5);
    EXPECT_GE(childNames(brokerOf(pebFINSYS_SHAREDFERROWACC).call("select2", {Variant::null(), -1, 0, true}))
                  .size(),
              10);
    Variant xml = brokerOf(pebFINSYS_XML_MESSAGING).call("getBroker").call("selectNoCache", {"", 0});
    EXPECT_TRUE(xml.call("next").toBool());
    ASSERT_EQ(runTool({"list", "demo"}), 0) << err.toStdString();
    EXPECT_GE(elementsListed(out), 300);

    // A forced re-init with a password read from the input, once no program has the store open.
    CoQelBroker::ResetComponent();
    ASSERT_EQ(runTool({"init", "demo", "--demo", "--force", "--hash-iterations", "1000"}, "Typed9Password"),
              0);
    EXPECT_FALSE(out.contains("Typed9Password"));
    CoQelBroker::ResetComponent();
    logOn("admin", "Typed9Password", "481", "demo");
    EXPECT_TRUE(lastSubmit == Variant(true));
}

TEST_F(StoreFile, ToolUsersAndBadArguments)
{
    EXPECT_EQ(runTool({"add-user", "test", "newbie", "--admin", "--parent", office}, "N3wbiePass"), 0)
        << err.toStdString();
    EXPECT_EQ(runTool({"list", "test"}), 0);
    EXPECT_TRUE(out.contains("newbie"));
    EXPECT_EQ(runTool({"set-password", "test", "newbie"}, "Other9Pass"), 0) << err.toStdString();
    logOn("newbie", "Other9Pass");
    EXPECT_TRUE(lastSubmit == Variant(true));
    EXPECT_EQ(runTool({"list"}), 0);
    EXPECT_TRUE(out.contains("test"));

    struct Case {
        const char *name;
        QStringList args;
        int rc;
    };
    const Case cases[] = {
        {"no command", {}, 2},
        {"unknown command", {"frobnicate"}, 2},
        {"unknown option", {"init", "x", "--colour"}, 2},
        {"bad store name", {"init", "../x"}, 2},
        {"missing value", {"init", "x", "--hash-iterations"}, 2},
        {"iterations too low", {"init", "x", "--hash-iterations", "5"}, 2},
        {"no password for the demo", {"init", "x", "--demo"}, 2},
        {"missing store", {"add-user", "nostore", "u"}, 1},
        {"taken log-on name", {"add-user", "test", "ADMIN"}, 1},
        {"unknown user", {"set-password", "test", "ghost"}, 1},
        // A user's name follows the store's name rules: 240 bytes of UTF-8 at most, no control characters.
        {"name of 241 bytes", {"add-user", "test", "long", "--name", QString(120, u'\u00e9') + "n"}, 2},
        {"name of 20,000 bytes", {"add-user", "test", "long", "--name", QString(20000, u'n')}, 2},
        {"name with a line break", {"add-user", "test", "long", "--name", "Two\nLines"}, 2},
        {"log-on name with a tab as the name", {"add-user", "test", "ta\tb"}, 2},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(runTool(c.args, c.name == QString("no password for the demo") ? QString() : "Whatever9x"),
                  c.rc)
            << c.name;
        EXPECT_FALSE(err.isEmpty()) << c.name;
    }
    EXPECT_FALSE(QFile::exists(StorePathForServer("x")));
    ASSERT_EQ(runTool({"list", "test"}), 0) << err.toStdString();
    EXPECT_EQ(userListed(out, "long"), QStringList());
    // The longest name the store takes reaches it as typed.
    const QString longest = QString(120, u'\u00e9');
    EXPECT_EQ(runTool({"add-user", "test", "long", "--name", longest}, "L0ngName9"), 0) << err.toStdString();
    logOn("long", "L0ngName9");
    EXPECT_TRUE(lastSubmit == Variant(true));
    ASSERT_EQ(runTool({"list", "test"}), 0) << err.toStdString();
    const QStringList user = userListed(out, "long");
    ASSERT_EQ(user.size(), 6) << out.toStdString();
    EXPECT_EQ(user[1], longest);
    EXPECT_EQ(user[2], BrokerComponent::instance().currentSession().userId);
}

// The owner that serves the program in these tests: one hosted in this test program, or the store tool's
// serve mode as a process of its own, which the program's client starts when no host of the test's own is in
// place.

// The tool's commands reach the store through the owner that serves a program's session, and the program sees
// what they did at its next call.
TEST_F(StoreFile, ToolCommandsWorkThroughTheOwnerWhileAProgramUsesTheStore)
{
    storesWhereTheToolFindsThem();
    const QString profiles = BrokerDataFolder() + "user.qld";
    for (const OwnerKind &kind : ownerKinds) {
        SCOPED_TRACE(kind.name);
        std::optional<StoreOwnerHooksScope> toolServes;
        ASSERT_NO_FATAL_FAILURE(logOnServedBy(kind, toolServes));
        const QString user = kind.toolServes ? "served" : "hosted";

        // list reads the store as the owner holds it, the program's last commit too.
        ASSERT_EQ(toolProcess({"list", "test"}), 0) << err.toStdString();
        const qint64 elements = elementsListed(out);
        EXPECT_GT(elements, 0) << out.toStdString();
        const QStringList admin = userListed(out, "admin");
        ASSERT_EQ(admin.size(), 6) << out.toStdString();
        EXPECT_EQ(admin.mid(0, 5),
                  QStringList({"admin", "Admin User", adminId, "admin=yes", "complex-wbs=yes"}));
        EXPECT_TRUE(admin[5].startsWith("expires=")) << admin[5].toStdString();
        const QString queue =
            insertAndSubmit(pebFINSYS_REPOSITORIES, Variant::null(), "Queue " + user, pmeQUEUE);
        ASSERT_FALSE(queue.isEmpty());
        ASSERT_EQ(toolProcess({"list", "test"}), 0) << err.toStdString();
        EXPECT_EQ(elementsListed(out), elements + 1) << out.toStdString();

        // A refusal inside the owner's transaction is the command's message, and nothing of the command is
        // stored.
        EXPECT_EQ(toolProcess({"add-user", "test", "under-queue", "--parent", queue}, "Other9Pass\n"), 1);
        EXPECT_TRUE(err.contains("the parent is not an organisation element")) << err.toStdString();
        ASSERT_EQ(toolProcess({"list", "test"}), 0) << err.toStdString();
        EXPECT_EQ(elementsListed(out), elements + 1) << out.toStdString();
        EXPECT_EQ(userListed(out, "under-queue"), QStringList());

        // add-user with the password read from standard input: the user logs on.
        ASSERT_EQ(toolProcess({"add-user", "test", user, "--admin", "--parent", office}, "N3wbiePass\n"), 0)
            << err.toStdString();
        EXPECT_EQ(out, "Added user \"" + user + "\"\n");
        logOn(user, "N3wbiePass");
        EXPECT_TRUE(lastSubmit == Variant(true)) << errorOf(brokerOf(pebLOGIN)).toStdString();
        // A log-on name the store holds in another case is taken.
        EXPECT_EQ(toolProcess({"add-user", "test", user.toUpper()}, "Other9Pass\n"), 1);
        EXPECT_TRUE(err.contains("is taken")) << err.toStdString();

        // set-password with a generated password: the old one is refused, the new one logs on.
        ASSERT_EQ(toolProcess({"set-password", "test", user, "--generate-password"}), 0) << err.toStdString();
        const QString generated = out.section("Password for " + user + ": ", 1).section('\n', 0, 0);
        EXPECT_EQ(out, "Password of \"" + user + "\" set\nPassword for " + user + ": " + generated + "\n");
        ASSERT_EQ(generated.size(), 20);
        logOn(user, "N3wbiePass");
        EXPECT_TRUE(lastSubmit == Variant(false));
        logOn(user, generated);
        EXPECT_TRUE(lastSubmit == Variant(true)) << errorOf(brokerOf(pebLOGIN)).toStdString();

        // set-setting: the program reads the setting at its next call.
        ASSERT_EQ(toolProcess({"set-setting", "test", "TOOL_MARK", "Set by " + user}), 0)
            << err.toStdString();
        EXPECT_EQ(out, "Setting TOOL_MARK of \"test\" set\n");
        EXPECT_EQ(
            brokerOf(pebSETTING).call("find", {"TOOL_MARK"}).call("getString", {"SETTING_VALUE"}).toString(),
            "Set by " + user);

        // add-profile writes the profile file alone; the program's session goes on.
        ASSERT_EQ(toolProcess({"add-profile", "test", "Profile " + user}), 0) << err.toStdString();
        EXPECT_EQ(out,
                  "Profile \"Profile " + user + "\" for the store \"test\" written to " + profiles + "\n");
        EXPECT_EQ(TIniFile(profiles).ReadString("Server_Settings", "Profile " + user, ""),
                  "test,http,VARKONQVN71,,,");
        EXPECT_FALSE(
            insertAndSubmit(pebFINSYS_REPOSITORIES, Variant::null(), "After " + user, pmeQUEUE).isEmpty());

        CoQelBroker::ResetComponent();
        ASSERT_TRUE(ownerEnded(storePath()));
    }
}

// restore and init --force replace the store only once no program uses it: while one does they are refused
// with every file as it was; once it left and its owner ended they replace it.
TEST_F(StoreFile, RestoreAndForcedInitReplaceTheStoreOnlyOnceNoProgramUsesIt)
{
    storesWhereTheToolFindsThem();
    const QString backup = m_dir.path() + "/backup.sqlite";
    ASSERT_TRUE(QFile::copy(storePath(), backup));
    const QStringList restore{"restore", "test", backup};
    const QStringList forcedInit{"init", "test", "--force", "--hash-iterations", "100000"};
    for (const OwnerKind &kind : ownerKinds) {
        SCOPED_TRACE(kind.name);
        std::optional<StoreOwnerHooksScope> toolServes;
        ASSERT_NO_FATAL_FAILURE(logOnServedBy(kind, toolServes));
        ASSERT_FALSE(
            insertAndSubmit(pebFINSYS_REPOSITORIES, Variant::null(), "Since the backup", pmeQUEUE).isEmpty());
        const auto roots = [&] {
            return childNames(brokerOf(pebFINSYS_REPOSITORIES).call("select1", {Variant::null(), -1, 0}));
        };
        const QMap<QString, QByteArray> held = storeFiles();
        for (const QStringList &command : {restore, forcedInit}) {
            SCOPED_TRACE(command.join(' ').toStdString());
            EXPECT_EQ(toolProcess(command, "Forc3dInit\n"), 1);
            EXPECT_TRUE(err.contains("store in use")) << err.toStdString();
            EXPECT_EQ(storeFiles(), held);
        }
        EXPECT_TRUE(roots().contains("Since the backup"));
        CoQelBroker::ResetComponent();
        ASSERT_TRUE(ownerEnded(storePath()));

        ASSERT_EQ(toolProcess(restore), 0) << err.toStdString();
        EXPECT_EQ(out, "Restored store \"test\" at " + storePath() + " from " + backup + "\n");
        logOnAdmin();
        ASSERT_TRUE(lastSubmit == Variant(true)) << errorOf(brokerOf(pebLOGIN)).toStdString();
        EXPECT_FALSE(roots().contains("Since the backup"));
        CoQelBroker::ResetComponent();
        ASSERT_TRUE(ownerEnded(storePath()));

        ASSERT_EQ(toolProcess(forcedInit, "Forc3dInit\n"), 0) << err.toStdString();
        EXPECT_EQ(out, "Created store \"test\" at " + storePath() + " and the administrator \"admin\"\n");
        logOn("admin", "Forc3dInit");
        EXPECT_TRUE(lastSubmit == Variant(true)) << errorOf(brokerOf(pebLOGIN)).toStdString();
        CoQelBroker::ResetComponent();
        ASSERT_TRUE(ownerEnded(storePath()));
        ASSERT_EQ(toolProcess(restore), 0) << err.toStdString(); // the test's store again for the next owner
    }
}

// While init --force replaces the store no owner starts: a program that comes meanwhile waits for its owner,
// which opens the new store once init put it in place.
TEST_F(StoreFile, AProgramThatComesWhileInitReplacesTheStoreReachesTheNewStore)
{
    storesWhereTheToolFindsThem();
    const QString path = storePath();
    QProcess init;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", m_dir.path() + "/xdg");
    init.setProcessEnvironment(env);
    init.start(SORVATH_STORE_TOOL, {"init", "test", "--force", "--hash-iterations", "100000"});
    ASSERT_TRUE(init.waitForStarted(ToolTimeoutMs));
    // The owner's lock is held while init waits for the password on its standard input.
    const auto ownerLockHeld = [&] {
        const int fd =
            ::open(QFile::encodeName(storewire::ownerLockPath(path)).constData(), O_RDONLY | O_CLOEXEC);
        const bool held = fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) != 0;
        if (fd >= 0)
            ::close(fd);
        return held;
    };
    for (QDeadlineTimer until(ToolTimeoutMs); !ownerLockHeld();) {
        ASSERT_FALSE(until.hasExpired()) << init.readAllStandardError().toStdString();
        QThread::msleep(5);
    }
    std::atomic<int> ownersAsked{0};
    std::vector<std::thread> owners;
    const StoreOwnerHooksScope hosted(StoreOwnerHooks{[&](const QString &storePath) {
        owners.emplace_back([storePath] {
            StoreOwner owner(storePath);
            if (owner.start())
                owner.serve(50);
        });
        ++ownersAsked;
    }});
    std::optional<StoreAccess::Session> session;
    QString refusal;
    std::thread program([&] {
        try {
            session = StoreClient::open(path)->logOn("admin", "Forc3dInit", "481");
        } catch (const StoreError &e) {
            refusal = e.detail;
        }
    });
    for (QDeadlineTimer until(ToolTimeoutMs); ownersAsked == 0 && !until.hasExpired();)
        QThread::msleep(5);
    EXPECT_GT(ownersAsked, 0);
    init.write("Forc3dInit\n");
    init.closeWriteChannel();
    EXPECT_TRUE(init.waitForFinished(ToolTimeoutMs));
    EXPECT_EQ(init.exitCode(), 0) << init.readAllStandardError().toStdString();
    program.join();
    EXPECT_TRUE(session.has_value()) << refusal.toStdString();
    for (std::thread &owner : owners)
        owner.join();
}

// A password crosses the socket only to an owner of this user: a socket another user's process listens at is
// refused before anything is sent.
TEST_F(StoreFile, TheToolSendsNothingToASocketOfAnotherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs to run as root to be another user";
    const QByteArray socket = QFile::encodeName(storewire::socketPath(storePath()));
    int seen[2];
    ASSERT_EQ(::pipe(seen), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // Bound here, listening as the other user: that is whom a client's peer check sees.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socket.constData(), size_t(socket.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::setuid(65534) != 0 ||
            ::listen(fd, 4) != 0 || ::write(seen[1], "L", 1) != 1)
            ::_exit(2);
        const int client = ::accept(fd, nullptr, nullptr);
        char byte = 0;
        const bool got = client >= 0 && ::recv(client, &byte, 1, 0) == 1;
        ::_exit(::write(seen[1], got ? "B" : "N", 1) == 1 ? 0 : 2);
    }
    ::close(seen[1]);
    char listening = 0;
    ASSERT_EQ(::read(seen[0], &listening, 1), 1);
    EXPECT_EQ(runTool({"add-user", "test", "someone"}, "Secret9Pass"), 1);
    EXPECT_TRUE(err.contains("served by a process of another user")) << err.toStdString();
    char answer = 0;
    EXPECT_EQ(::read(seen[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'N') << "bytes reached the other user's process";
    ::close(seen[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace

TEST_F(StoreFile, AddProfileWritesTheDemoProfileOnlyIntoAFileWithoutProfiles)
{
    const QString file = m_dir.file("user.qld");
    ASSERT_EQ(runTool({"add-profile", "demo", "Demo", "--if-none"}), 0) << err.toStdString();
    {
        TIniFile ini(file);
        EXPECT_EQ(ini.ReadSection("Server_Settings"), QStringList({"Demo"}));
        EXPECT_EQ(ini.ReadString("Server_Settings", "Demo", ""), "demo,http,VARKONQVN71,,,");
    }
    // A file that holds a profile already is left as it is.
    m_dir.write("user.qld", "[Server_Settings]\r\nMine=mine,https,VARKONQVN71,,,\r\n[bob]\r\nNAME=bob\r\n");
    const QByteArray before = m_dir.read("user.qld");
    ASSERT_EQ(runTool({"add-profile", "demo", "Demo", "--if-none"}), 0);
    EXPECT_EQ(m_dir.read("user.qld"), before);
    // Without --if-none it is added beside the others, keeping every other key.
    ASSERT_EQ(runTool({"add-profile", "demo", "Demo"}), 0);
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadSection("Server_Settings"), QStringList({"Mine", "Demo"}));
    EXPECT_EQ(ini.ReadString("bob", "NAME", ""), "bob");
    // Refused names.
    for (const char *bad : {"De=mo", "[x]", "Default", "a,b"})
        EXPECT_EQ(runTool({"add-profile", "demo", bad}), 2) << bad;
    EXPECT_EQ(runTool({"add-profile", "bad/name", "Demo"}), 2);
}
