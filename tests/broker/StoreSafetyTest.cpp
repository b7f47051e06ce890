// Rights on every request, settings, password handling and the answers of the broker over the store.
#include <sqlite3.h>

#include "BrokerFixture.h"
#include "PasswordHash.h"
#include "PasswordMaskCases.h"
#include "StoreTool.h"

namespace
{

class StoreSafety : public BrokerFixture
{
protected:
    // Runs one statement on the store file through a connection of its own (another program).
    static void sql(const QString &path, const char *statement)
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        char *err = nullptr;
        const int rc = sqlite3_exec(db, statement, nullptr, nullptr, &err);
        EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close_v2(db);
    }
    int runTool(const QStringList &args)
    {
        out.clear();
        QTextStream o(&out), e(&out);
        StoreToolIo io{
            &o, &e, [](const QString &) -> std::optional<QString> { return QStringLiteral("Typed9Pass"); }};
        const int rc = RunStoreTool(args, io);
        o.flush();
        e.flush();
        return rc;
    }
    QString out;
};

TEST_F(StoreSafety, SessionWithoutAdministrationRightIsRefusedEveryRequestOfEveryKind)
{
    const QString root = adminId;
    logOn("plain", PlainPassword);
    ASSERT_TRUE(lastSubmit == Variant(true));
    struct Request {
        const char *name;
        std::function<Variant(Variant &)> call;
    };
    const Request requests[] = {
        {"select",
         [](Variant &b) {
             return b.call("select2", {Variant::null(), -1, 0, true});
         }},
        {"select1",
         [](Variant &b) {
             return b.call("select1", {Variant::null(), -1, 0});
         }},
        {"rename",
         [&](Variant &b) {
             b.call("update", {root, "ELEMENT_NAME", "Taken over", b.get("brokerType")});
             return b.call("submit", {ByRef(b)});
         }},
        {"delete",
         [&](Variant &b) {
             b.call("Delete", {root, Variant::null(), "X"});
             return b.call("submit", {ByRef(b)});
         }},
        {"settings write",
         [](Variant &b) {
             b.call("update", {"PASSWORD_MASK", "SETTING_VALUE", "", b.get("brokerType")});
             return b.call("submit", {ByRef(b)});
         }},
    };
    for (const int kind : {0, 1, pebRESOURCE, pebSETTING, pebFINSYS_REPOSITORIES}) {
        for (const Request &r : requests) {
            SCOPED_TRACE(std::to_string(kind) + " " + r.name);
            Variant b = brokerOf(kind);
            Variant answer;
            try {
                answer = r.call(b);
            } catch (const EOleException &) {
                answer = Variant(false);
            }
            EXPECT_TRUE(answer.isEmptyOrNull() || answer == Variant(false));
            EXPECT_EQ(b.call("getRequestError").toInt(), 400008);
        }
    }
    // The administrator's account is as it was.
    auto store = EmbeddedStore::open(storePath());
    ASSERT_TRUE(store->element(adminId));
    EXPECT_EQ(store->element(adminId)->value("ELEMENT_NAME"), "Admin User");
    // Log-on reads stay open to the session: settings and the data-field definitions.
    EXPECT_TRUE(brokerOf(pebSETTING).call("find", {"REPOSITORY_TYPE"}).isObject());
    EXPECT_TRUE(
        brokerOf(pebDATAFIELD).call("getBroker").call("selectNoCache", {"", 0}).call("next").toBool());
}

TEST_F(StoreSafety, RightsAreTheUsersRightsNowAndSettingsAreWrittenByTheToolOnly)
{
    logOnAdmin();
    Variant b = brokerOf(pebFINSYS_EMPLOYEE_FILTER);
    EXPECT_EQ(childNames(b.call("select1", {Variant::null(), -1, 0})), QStringList{"Org"});
    // Settings cannot be written through the broker, not even by an administrator.
    Variant settings = brokerOf(pebSETTING);
    EXPECT_THROW(settings.call("update", {"PASSWORD_MASK", "DESCRIPTION", "", pebSETTING}), EOleException);
    EXPECT_EQ(settings.call("getRequestError").toInt(), 100003);
    EXPECT_EQ(settings.call("find", {"PASSWORD_MASK"}).call("getColumn", {"DESCRIPTION"}).toString(),
              "AAAAAAAA");
    // The tool writes them; the password mask lives in the description.
    EXPECT_EQ(runTool({"set-setting", "test", "PASSWORD_MASK", "LL99"}), 0) << out.toStdString();
    EXPECT_EQ(settings.call("find", {"PASSWORD_MASK"}).call("getColumn", {"DESCRIPTION"}).toString(), "LL99");
    EXPECT_EQ(runTool({"set-setting", "test", "SESSION_IDLE_HOURS", "0"}), 2);
    EXPECT_EQ(runTool({"set-setting", "test", "bad key", "1"}), 2);

    // Revoked by another program: the next request is refused.
    sql(storePath(), "UPDATE element_values SET value = '0' WHERE key = 'CLEARANCE_LEVEL_1' AND element_id = "
                     "(SELECT element_id FROM users WHERE logon_name = 'admin')");
    EXPECT_TRUE(b.call("select1", {Variant::null(), -1, 0}).isNull());
    EXPECT_EQ(errorOf(b), "400008");
}

TEST_F(StoreSafety, AnUnknownUserCostsTheStoresOwnHashWork)
{
    sql(storePath(), "UPDATE meta SET value = '4321' WHERE key = 'pbkdf2_iterations'");
    for (const char *user : {"nobody", "admin"}) {
        logOn(user, "wrong"); // opens the store first, so that only the check is counted below
        const qint64 before = passwordhash::derivedIterations();
        logOn(user, "wrong");
        EXPECT_TRUE(lastSubmit == Variant(false)) << user;
        // admin's own hash was made with 1000 iterations; the stand-in follows the store's setting.
        EXPECT_EQ(passwordhash::derivedIterations() - before, QString(user) == "nobody" ? 4321 : 1000)
            << user;
    }
    Variant b = brokerOf(pebPASSWORD_UPDATE);
    b.call("update", {"%0", "USERNAME", "ghost", pebPASSWORD_UPDATE});
    b.call("update", {"%0", "OLD_PASSWORD", "x", pebPASSWORD_UPDATE});
    b.call("update", {"%0", "NEW_PASSWORD", "Whatever9", pebPASSWORD_UPDATE});
    const qint64 before = passwordhash::derivedIterations();
    b.call("submit", {ByRef(b)});
    EXPECT_EQ(errorOf(b), "200092");
    EXPECT_EQ(passwordhash::derivedIterations() - before, 4321);
}

TEST_F(StoreSafety, WipeOverwritesTheSecretsOwnBuffer)
{
    QString secret = QString::fromLatin1("Adm1nSecret").repeated(2);
    const QChar *buffer = secret.constData();
    const qsizetype length = secret.size();
    passwordhash::wipe(secret);
    EXPECT_TRUE(secret.isEmpty());
    EXPECT_EQ(secret.constData(), buffer); // still this text's buffer, so reading it is sound
    for (qsizetype i = 0; i < length; ++i)
        ASSERT_EQ(buffer[i], QChar(u'\0')) << i;
    // A shared buffer belongs to the other text too and is left to it.
    QString shared = QStringLiteral("Other9Secret").repeated(2);
    QString copy = shared;
    passwordhash::wipe(copy);
    EXPECT_EQ(shared, QStringLiteral("Other9Secret").repeated(2));
}

TEST_F(StoreSafety, TheStoreAndTheDialogShareOneMaskRule)
{
    logOnAdmin();
    auto store = EmbeddedStore::open(storePath());
    int n = 0;
    for (const PasswordMaskCase &c : PasswordMaskCases) {
        const QString text = QString::fromUtf8(c.text);
        if (text.isEmpty())
            continue; // an empty password is refused before the mask
        SCOPED_TRACE(std::string(c.mask) + " / " + c.text);
        const QString user = QStringLiteral("mask%1").arg(++n);
        store->begin();
        store->addUser(user, {}, office, 0, 0, "Start9Password", std::nullopt);
        store->setSetting("PASSWORD_MASK", c.mask, c.mask);
        store->commitTransaction();
        Variant b = brokerOf(pebPASSWORD_UPDATE);
        b.call("update", {"%0", "USERNAME", user, pebPASSWORD_UPDATE});
        b.call("update", {"%0", "OLD_PASSWORD", "Start9Password", pebPASSWORD_UPDATE});
        b.call("update", {"%0", "NEW_PASSWORD", text, pebPASSWORD_UPDATE});
        b.call("submit", {ByRef(b)});
        EXPECT_EQ(errorOf(b), c.matches ? "0" : "300094");
    }
}

TEST_F(StoreSafety, AnswersOfTheLogOnBrokerAndTheLastRequest)
{
    Variant login = logOnAdmin();
    ASSERT_TRUE(lastSubmit == Variant(true));
    const QString session = login.call("getSessionID").toString();
    // The kept log-on broker submits nothing again and keeps its session.
    EXPECT_TRUE(login.call("submit", {ByRef(login)}) == Variant(true));
    EXPECT_EQ(login.call("getSessionID").toString(), session);
    EXPECT_EQ(childNames(brokerOf(pebFINSYS_EMPLOYEE_FILTER).call("select1", {Variant::null(), -1, 0})),
              QStringList{"Org"});

    // getRequestError is the code of the last request.
    Variant b = brokerOf(pebFINSYS_REPOSITORIES);
    EXPECT_TRUE(b.call("select1", {QString(32, u'f'), 1, 0}).isNull());
    EXPECT_EQ(b.call("getRequestError").toInt(), 200004);
    EXPECT_EQ(childNames(b.call("select1", {Variant::null(), 0, 0})), QStringList{});
    EXPECT_EQ(b.call("getRequestError").toInt(), 0);

    // A missing setting: Empty with a code.
    Variant settings = brokerOf(pebSETTING);
    EXPECT_TRUE(settings.call("find", {"NO_SUCH_SETTING"}).isEmpty());
    EXPECT_EQ(settings.call("getRequestError").toInt(), 200017);
    EXPECT_TRUE(settings.call("find", {"REPOSITORY_TYPE"}).isObject());
    EXPECT_EQ(settings.call("getRequestError").toInt(), 0);

    // Nothing is checked out in the store.
    EXPECT_TRUE(b.call("IsCheckedOutByMe", {adminId}) == Variant(false));
}

TEST_F(StoreSafety, NamesRefuseControlCharactersAndCopiesNameTheirOriginal)
{
    logOnAdmin();
    struct Case {
        const char *name;
        QString text;
    };
    const Case cases[] = {
        {"NUL", QStringLiteral("a") + QChar(0) + "b"},
        {"tab", "a\tb"},
        {"line break", "a\nb"},
        {"carriage return", "a\rb"},
        {"DEL", "a\x7f"},
        {"C1", QString(QChar(0x85))},
        {"right-to-left override", QString(QChar(0x202e)) + "gpj.exe"},
        {"isolate", QString(QChar(0x2067))},
    };
    for (const Case &c : cases) {
        Variant b = brokerOf(pebFINSYS_REPOSITORIES);
        b.call("Insert", {"%1", Variant::null(), c.text, pmeQUEUE});
        EXPECT_TRUE(b.call("submit", {ByRef(b)}) == Variant(false)) << c.name;
        EXPECT_EQ(errorOf(b), "200012") << c.name;
    }
    const QString folder = insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "Folder", pmeFOLDER);
    Variant b = brokerOf(pebFINSYS_COMPLEXWBS);
    b.call("update", {folder, "ELEMENT_NAME", "Tab\there", pebFINSYS_COMPLEXWBS});
    EXPECT_TRUE(b.call("submit", {ByRef(b)}) == Variant(false));
    EXPECT_EQ(errorOf(b), "200012");
    EXPECT_EQ(b.call("Find", {folder}).call("getColumn", {"ELEMENT_NAME"}).toString(), "Folder");

    const QString inner = insertAndSubmit(pebFINSYS_COMPLEXWBS, folder, "Inner", pmeFOLDER);
    const QString target = insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "Target", pmeFOLDER);
    b.call("Copy", {target, folder, 0});
    ASSERT_EQ(errorOf(b), "0");
    const Variant copy = childNamed(b.call("select2", {target, 1, 0, true}), "Folder");
    ASSERT_FALSE(copy.isEmptyOrNull());
    EXPECT_NE(copy.call("getUid").toString(), folder);
    EXPECT_EQ(copy.call("getColumn", {"ORIGINAL_ID"}).toString(), folder);
    const Variant innerCopy = childNamed(b.call("select2", {copy.call("getUid"), 1, 0, true}), "Inner");
    EXPECT_EQ(innerCopy.call("getColumn", {"ORIGINAL_ID"}).toString(), inner);
}

TEST_F(StoreSafety, IdleSessionsExpireAndEndedOnesAreGone)
{
    Variant login = logOnAdmin();
    const QString session = login.call("getSessionID").toString();
    Variant b = brokerOf(pebFINSYS_EMPLOYEE_FILTER);
    EXPECT_FALSE(b.call("select1", {Variant::null(), -1, 0}).isNull());
    // Idle for 13 hours with the default of 12.
    sql(EmbeddedStore::sessionsPath(storePath()),
        QStringLiteral("UPDATE sessions SET last_used = last_used - 13 * 3600 WHERE id = '%1'")
            .arg(session)
            .toUtf8()
            .constData());
    EXPECT_TRUE(b.call("select1", {Variant::null(), -1, 0}).isNull());
    EXPECT_EQ(errorOf(b), "100001");
    // A longer limit set with the tool keeps a session idle for 13 hours.
    ASSERT_EQ(runTool({"set-setting", "test", "SESSION_IDLE_HOURS", "24"}), 0) << out.toStdString();
    login = logOnAdmin();
    const QString second = login.call("getSessionID").toString();
    sql(EmbeddedStore::sessionsPath(storePath()),
        QStringLiteral("UPDATE sessions SET last_used = last_used - 13 * 3600 WHERE id = '%1'")
            .arg(second)
            .toUtf8()
            .constData());
    EXPECT_FALSE(b.call("select1", {Variant::null(), -1, 0}).isNull());
    // A new log-on ends the session before it; expired sessions are removed.
    logOnAdmin();
    auto count = [&] {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(EmbeddedStore::sessionsPath(storePath())).constData(), &db,
                        SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM sessions", -1, &s, nullptr);
        sqlite3_step(s);
        const int n = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        sqlite3_close_v2(db);
        return n;
    };
    EXPECT_EQ(count(), 1);
}

TEST_F(StoreSafety, SearchesMatchWordsInTheStoreWithTheirModes)
{
    logOnAdmin();
    for (const char *name : {"Größe Halle", "50% off", "Under_score", "Alpha Beta", "Beta Gamma"})
        insertAndSubmit(pebFINSYS_REPOSITORIES, Variant::null(), QString::fromUtf8(name), pmeQUEUE);
    struct Case {
        const char *query;
        QStringList names;
    };
    const Case cases[] = {
        {"7größe", {"Größe Halle"}}, // letters beyond ASCII, either case
        {"7GRÖSSE", {}},
        {"2%", {"50% off"}}, // wildcard characters are plain text
        {"2_", {"Under_score"}},
        {"3bet", {"Alpha Beta", "Beta Gamma"}}, // a word starts with
        {"3eta", {}},
        {"1gamma halle", {"Größe Halle", "Beta Gamma"}}, // some words
        {"7alpha beta", {"Alpha Beta"}},                 // all words
        {"alpha beta", {"Alpha Beta"}},
    };
    Variant inner = brokerOf(pebFINSYS_REPOSITORIES).call("getBroker");
    for (const Case &c : cases)
        EXPECT_EQ(childNames(inner.call("select", {1, "", QString::fromUtf8(c.query), 0, false})), c.names)
            << c.query;
}

} // namespace
