// A fresh store "test" in a scratch data folder with three users, and helpers that drive the broker
// component only through late-bound calls.
#pragma once

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>

#include "broker/BrokerDataFolder.h"
#include "broker/EmbeddedStore.h"
#include "broker/StoreKinds.h"
#include "broker/StoreSeed.h"
#include "broker/include/ClearanceNames.h"
#include "broker/include/CoQelBroker.h"
#include "broker/testhooks/BrokerTestHooks.h"
#include "tests/support/TestSupport.h"

// Tests of layers above the broker, which have the data model's own enumerations, define
// BROKER_FIXTURE_QUALIFIED_KINDS and write storekinds:: where they need the store's numbers.
#ifndef BROKER_FIXTURE_QUALIFIED_KINDS
using namespace storekinds;
#endif

class BrokerFixture : public ::testing::Test
{
protected:
    static constexpr const char *AdminPassword = "Adm1nSecret";
    static constexpr const char *PlainPassword = "Pl41nSecret";
    static constexpr const char *ExpiredPassword = "Exp1redOld";

    void SetUp() override
    {
        useDataFolder(m_dir.path());
        CoQelBroker::ResetComponent();
        BrokerTestHooks::AllowWeakHashIterations(true);
        auto store = EmbeddedStore::create(StorePathForServer(QStringLiteral("test")), 1000);
        store->begin();
        SeedBaseData(*store);
        const QString org = store->insertElement(storekinds::pmeORGANIZATION, {}, QStringLiteral("Org"));
        office = store->insertElement(storekinds::pmeOFFICE, org, QStringLiteral("Office"));
        const auto later = QDateTime::currentDateTimeUtc().addDays(30);
        adminId = store->addUser("admin", "Admin User", office, storekinds::AdministrationRight,
                                 storekinds::ExtendedRight, AdminPassword, later);
        plainId = store->addUser("plain", "Plain User", office, 0, 0, PlainPassword, later);
        store->addUser("expired", "Expired User", office, storekinds::AdministrationRight, 0, ExpiredPassword,
                       QDateTime::currentDateTimeUtc().addDays(-1));
        store->commitTransaction();
    }

    void TearDown() override
    {
        CoQelBroker::ResetComponent();
        m_dataFolder.reset();
    }

    // The data folder of the stores from now to the end of the test.
    void useDataFolder(const QString &folder)
    {
        m_dataFolder.reset();
        m_dataFolder.emplace(folder);
    }

    QString storePath() const { return StorePathForServer(QStringLiteral("test")); }

    // A commit of the setting `mark` left in the store's log by a program that ended without closing the
    // store (no checkpoint, no log index).
    static void leaveLog(const QString &path, const char *mark = "LEFT_MARK")
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        const QByteArray insert =
            QByteArray("INSERT INTO settings(key, setting_value) VALUES('") + mark + "', 'kept')";
        EXPECT_EQ(sqlite3_exec(db, insert.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close_v2(db);
        QFile::remove(path + "-shm");
        ASSERT_GT(QFileInfo(path + "-wal").size(), 0);
    }

    // The log-on calls in order; returns the log-on broker.
    Variant logOn(const QString &user, const QString &password,
                  const QString &version = QStringLiteral("481"),
                  const QString &server = QStringLiteral("test"))
    {
        Variant broker = CoQelBroker::Create();
        Variant protocol("http"), host(server), port(80), path("webapp/VARKONQVN71/"), app("qvn");
        broker.call("setHttpConnection",
                    {ByRef(protocol), ByRef(host), ByRef(port), ByRef(path), ByRef(app)});
        broker.put("brokerType", storekinds::pebLOGIN);
        Variant ver(version);
        broker.call("update", {"", "USER_NAME", user, storekinds::pebLOGIN});
        broker.call("update", {"", "PASSWORD", password, storekinds::pebLOGIN});
        broker.call("update", {"", "VERSION", ByRef(ver), storekinds::pebLOGIN});
        lastSubmit = broker.call("submit", {ByRef(broker)});
        return broker;
    }

    Variant logOnAdmin() { return logOn("admin", AdminPassword); }

    // Users of the office with the two clearance words of each row (`user`, `clearance1`, `clearance6`),
    // all with one password.
    static constexpr const char *RightsPassword = "Rights9Pass";
    template <typename Rows> void addUsersWithClearance(const Rows &rows)
    {
        BrokerTestHooks::WithStore(storePath(), [&](EmbeddedStore &store) {
            store.begin();
            for (const auto &u : rows)
                store.addUser(u.user, u.user, office, u.clearance1, u.clearance6, RightsPassword,
                              std::nullopt);
            store.commitTransaction();
        });
    }

    // Another program sets a clearance word of the user in the store (`clearance::FirstWordField` or
    // `clearance::SixthWordField`): a right withdrawn or given back during a session.
    void setClearanceInStore(const char *logon, QLatin1String field, qint64 value)
    {
        BrokerTestHooks::ExecOnStore(
            storePath(),
            QStringLiteral("UPDATE element_values SET value = '%1' WHERE key = '%2' AND element_id = "
                           "(SELECT element_id FROM users WHERE logon_name = '%3')")
                .arg(QString::number(value), QString(field), QString::fromUtf8(logon)));
        const bool set = BrokerTestHooks::WithStore(storePath(), [&](EmbeddedStore &store) {
            for (const EmbeddedStore::UserInfo &u : store.users())
                if (u.logonName == QLatin1String(logon))
                    return (field == clearance::FirstWordField ? u.clearance1 : u.clearance6) == value;
            return false;
        });
        EXPECT_TRUE(set) << logon;
    }

    // A fresh component's log-on of one of those users.
    void logOnAfresh(const QString &user)
    {
        CoQelBroker::ResetComponent();
        logOn(user, RightsPassword);
        ASSERT_TRUE(lastSubmit == Variant(true)) << qPrintable(user);
    }

    static Variant brokerOf(int kind)
    {
        Variant b = CoQelBroker::Create();
        b.put("brokerType", kind);
        return b;
    }

    // The children of a select answer (a node, or an array whose first item is one), as name list.
    static QStringList childNames(Variant tree)
    {
        QStringList names;
        if (tree.isArray())
            tree = tree.at(0);
        if (tree.isEmptyOrNull())
            return names;
        for (Variant n = tree.call("getChild"); !n.isEmptyOrNull(); n = n.call("next"))
            names << n.call("getColumn", {"ELEMENT_NAME"}).toString();
        return names;
    }

    static Variant childNamed(Variant tree, const QString &name)
    {
        if (tree.isArray())
            tree = tree.at(0);
        for (Variant n = tree.call("getChild"); !n.isEmptyOrNull(); n = n.call("next"))
            if (n.call("getColumn", {"ELEMENT_NAME"}).toString() == name)
                return n;
        return {};
    }

    // Inserts under parent (Null for the root) through a broker of the kind and submits; returns the stored
    // id.
    QString insertAndSubmit(int kind, const Variant &parent, const QString &name, int type)
    {
        Variant b = brokerOf(kind);
        // Its own temporary uids, apart from the program-wide counter of the layers above.
        const QString temp = QStringLiteral("%fixture%1").arg(++m_counter);
        Variant node = b.call("Insert", {temp, parent, name, type});
        EXPECT_TRUE(b.call("submit", {ByRef(b)}).toBool())
            << qPrintable(b.call("getRequestError").toString());
        return node.call("getUid").toString();
    }

    QString errorOf(const Variant &b) const { return b.call("getBroker").call("getError").toString(); }

    testsupport::ScratchDir m_dir;
    std::optional<TBrokerDataFolderScope> m_dataFolder;
    QString office, adminId, plainId;
    Variant lastSubmit;
    int m_counter = 0;
};
