#include <QDirIterator>
#include <QFile>
#include <fcntl.h>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#include "broker/BrokerComponent.h"
#include "broker/PasswordHash.h"
#include "broker/StoreTool.h"
#include "platform/base/IniFile.h"
#include "tests/support/BrokerFixture.h"

namespace
{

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
    QString out, err;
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
        {"the tool's list",
         [&] {
             EXPECT_EQ(runTool({"list", "test"}), 0) << err.toStdString();
         }},
        {"the tool's init over it",
         [&] {
             EXPECT_NE(runTool({"init", "test", "--force"}), 0);
         }},
    };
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
    {
        auto store = EmbeddedStore::open(StorePathForServer("demo"));
        EXPECT_GE(store->elementCount(), 300);
    }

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
    auto store = EmbeddedStore::open(storePath());
    EXPECT_FALSE(store->hasUser("long"));
    // The longest name the store takes reaches it as typed.
    const QString longest = QString(120, u'\u00e9');
    EXPECT_EQ(runTool({"add-user", "test", "long", "--name", longest}, "L0ngName9"), 0) << err.toStdString();
    logOn("long", "L0ngName9");
    EXPECT_TRUE(lastSubmit == Variant(true));
    const RowPtr user = store->element(BrokerComponent::instance().currentSession().userId);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->value("ELEMENT_NAME"), longest);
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
