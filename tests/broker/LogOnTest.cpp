/*
 * Logs on to a test store and checks what the broker answers afterwards: session, settings and
 * rights after a success, and the server's code after a refusal. The log-on helpers return the
 * login object and leave the result of submit in lastSubmit, so a test reads lastSubmit first and
 * then asks the object for its error. Password changes travel as updates collected on a broker and
 * sent by submit, and they work before any session exists. The tests use the accounts "admin",
 * "plain" and "expired", whose passwords and rights differ.
 */
#include <QFile>

#include "broker/PasswordHash.h"
#include "broker/include/PasswordMask.h"
#include "tests/support/BrokerFixture.h"

namespace
{

class LogOn : public BrokerFixture
{
};

TEST_F(LogOn, FullSequenceOpensTheSessionAndReadsSettings)
{
    Variant login = logOnAdmin();
    // The type is checked apart from the value, so the answer has to be a real Boolean and not
    // merely something that compares equal to true.
    ASSERT_EQ(lastSubmit.type(), VarType::Boolean);
    ASSERT_TRUE(lastSubmit == Variant(true));
    EXPECT_EQ(errorOf(login), "0");
    EXPECT_EQ(login.call("getSessionID").toString().size(), 32);
    EXPECT_EQ(login.call("getuserid").toString(), adminId);
    EXPECT_EQ(login.call("getUserName").toString(), "admin");
    // Member names match without regard to case.
    const int cl1 = login.call("GETBROKER").get("CLEARANCE_LEVEL").toInt();
    // Rights are bits in several numbered fields, so each is tested with a mask against the field
    // that holds it.
    const int cl6 = login.call("getbroker").get("clearance_level6").toInt();
    EXPECT_TRUE(cl1 & AdministrationRight);
    EXPECT_TRUE(cl6 & ExtendedRight);
    login.call("loadSettings");

    Variant settings = brokerOf(pebSETTING);
    const Variant repoType = settings.call("find", {"REPOSITORY_TYPE"});
    ASSERT_TRUE(repoType.isObject());
    EXPECT_TRUE(repoType.call("getColumn", {"SETTING_VALUE"}) == Variant(2));
    // A setting that does not exist answers Empty without raising, unlike a request that is
    // refused.
    EXPECT_TRUE(settings.call("Find", {"NO_SUCH_SETTING"}).isEmpty());

    // The data-field definitions through the early-bound road.
    const Variant df = CoQelBroker::Create();
    auto early = df.as<IQelBroker>();
    ASSERT_TRUE(early);
    // Early-bound methods return a status, 0 for success, and hand their results back through
    // reference parameters.
    ASSERT_EQ(early->SetBrokerType(pebDATAFIELD), 0);
    std::shared_ptr<IQelRowSet> rows;
    ASSERT_EQ(early->GetRowSet(rows), 0);
    bool moved = false;
    int level = 0, typeRows = 0;
    QString lastType;
    QStringList currencies;
    // Next is called once before the first read, because the cursor starts ahead of the rows. The
    // rows form a flattened tree: a level 1 row opens a type, and the deeper rows after it belong
    // to that type. After a level 1 row with pdfCURRENCY, a deeper row described as "USD" goes
    // into currencies, until the next level 1 row changes lastType. Reading them in another order
    // would break this link.
    for (rows->Next(moved); moved; rows->Next(moved)) {
        ASSERT_EQ(rows->IntColumn("LEVEL_ID", level), 0);
        Variant v;
        if (level == 1) {
            ++typeRows;
            rows->VariantColumn("TYPE_ID", v);
            lastType = v.toString();
        } else if (lastType == QString::number(pdfCURRENCY)) {
            rows->VariantColumn("DESCRIPTION", v);
            currencies << v.toString();
        }
    }
    EXPECT_EQ(early->EndRequest(), 0);
    EXPECT_GE(typeRows, 1);
    EXPECT_TRUE(currencies.contains("USD"));
}

TEST_F(LogOn, RefusalsGiveFalseAndTheServerCode)
{
    struct Case {
        const char *name;
        const char *user;
        const char *password;
        const char *version;
        int code;
    };
    // A wrong password and an unknown user give the same code, 200005, so the answer does not tell
    // whether the account exists. Expiry (200011) is reported only when the password is right: the
    // expired user with a wrong password gets 200005 again.
    const Case cases[] = {
        {"other client version", "admin", AdminPassword, "480", 200026},
        {"wrong password", "admin", "wrong", "481", 200005},
        {"unknown user", "nobody", AdminPassword, "481", 200005},
        {"expired password", "expired", ExpiredPassword, "481", 200011},
        {"expired user, wrong password", "expired", "wrong", "481", 200005},
    };
    for (const Case &c : cases) {
        Variant login = logOn(c.user, c.password, c.version);
        EXPECT_TRUE(lastSubmit == Variant(false)) << c.name;
        EXPECT_TRUE(login.call("getRequestError") == Variant(QString::number(c.code))) << c.name;
        EXPECT_EQ(errorOf(login), QString::number(c.code)) << c.name;
        // Asking for the session id without a session raises and replaces the stored error: the
        // code of the refusal, such as 200005, becomes 100001. The refusal must therefore be
        // checked before this call.
        EXPECT_THROW(login.call("getSessionID"), EOleException) << c.name;
        EXPECT_EQ(login.call("getRequestError").toInt(), 100001) << c.name;
    }
}

TEST_F(LogOn, ExpiredPasswordIsChangedWithTheServerChecks)
{
    // The refused log-on is the starting point: the password has to be changeable by a user who
    // cannot get a session.
    logOn("expired", ExpiredPassword);
    ASSERT_TRUE(lastSubmit == Variant(false));
    // Before any session: the password mask may be read, other settings not.
    Variant settings = brokerOf(pebSETTING);
    EXPECT_EQ(settings.call("find", {"PASSWORD_MASK"}).call("getColumn", {"DESCRIPTION"}).toString(),
              "AAAAAAAA");
    EXPECT_THROW(settings.call("find", {"REPOSITORY_TYPE"}), EOleException);
    EXPECT_EQ(settings.call("getRequestError").toInt(), 100001);

    struct Case {
        const char *name;
        const char *oldPassword;
        const char *newPassword;
        const char *error;
    };
    // The cases share one account and depend on their order. The first five are refused and must
    // leave the password as it was; the sixth changes it, and the last signs with the new one to
    // try the earlier one again. "EXPIRED" is refused for the user "expired", so that comparison
    // ignores case. "Short1" has 6 characters against a mask of 8, while "Semi;colon1" has 11 and
    // fails for its semicolon alone.
    const Case cases[] = {
        {"old password wrong", "nope", "BrandNew123", "200092"},
        {"same as the user name", ExpiredPassword, "EXPIRED", "200131"},
        {"shorter than the mask", ExpiredPassword, "Short1", "300094"},
        {"semicolon refused by the mask", ExpiredPassword, "Semi;colon1", "300094"},
        {"re-used password", ExpiredPassword, ExpiredPassword, "200091"},
        {"accepted", ExpiredPassword, "BrandNew123", "0"},
        {"earlier password re-used", "BrandNew123", ExpiredPassword, "200091"},
    };
    for (const Case &c : cases) {
        Variant b = brokerOf(pebPASSWORD_UPDATE);
        Variant user("expired");
        // The three updates share the temporary uid "%0", which ties the user name and both
        // passwords into one change. Nothing is judged until submit.
        b.call("update", {"%0", "USERNAME", ByRef(user), b.get("brokerType")});
        b.call("update", {"%0", "OLD_PASSWORD", c.oldPassword, b.get("brokerType")});
        b.call("update", {"%0", "NEW_PASSWORD", c.newPassword, b.get("brokerType")});
        b.call("submit", {ByRef(b)});
        EXPECT_EQ(b.call("getBroker").call("getError").toString(), c.error) << c.name;
    }
    // The change counts only if the old password has stopped working as well as the new one having
    // started.
    logOn("expired", ExpiredPassword);
    EXPECT_TRUE(lastSubmit == Variant(false));
    logOn("expired", "BrandNew123");
    EXPECT_TRUE(lastSubmit == Variant(true));
}

TEST_F(LogOn, NewPasswordsAreTakenUpTo128BytesOfUtf8)
{
    struct Case { // e-acute is two bytes in UTF-8
        const char *name;
        QString newPassword;
        const char *error;
    };
    // The limit counts bytes, not characters. With 128 bytes, 64 letters of two bytes just fit,
    // and one more "a" makes 129 bytes although the text has only 65 characters.
    const Case cases[] = {
        {"one byte past the limit", QString(MaxPasswordBytes + 1, u'a'), "100011"},
        {"a two-byte letter past the limit", QString(MaxPasswordBytes / 2, QChar(0xE9)) + u'a', "100011"},
        {"at the limit", QString(MaxPasswordBytes, u'a'), "0"},
        {"two-byte letters at the limit", QString(MaxPasswordBytes / 2, QChar(0xE9)), "0"},
        {"a generated one", passwordhash::generatePassword(), "0"},
    };
    // Holds the password that is valid at the moment. It moves on only after an accepted case, so
    // if a refused case had changed the stored password, the next case would fail on its old
    // password.
    QString current = ExpiredPassword;
    logOn("expired", current);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Variant b = brokerOf(pebPASSWORD_UPDATE);
        Variant user("expired");
        b.call("update", {"%0", "USERNAME", ByRef(user), b.get("brokerType")});
        b.call("update", {"%0", "OLD_PASSWORD", current, b.get("brokerType")});
        b.call("update", {"%0", "NEW_PASSWORD", c.newPassword, b.get("brokerType")});
        b.call("submit", {ByRef(b)});
        EXPECT_EQ(b.call("getBroker").call("getError").toString(), c.error);
        // Wrapping the text in a QByteArray compares its characters; comparing the bare pointers
        // would compare addresses.
        if (QByteArray(c.error) != "0")
            continue;
        current = c.newPassword;
        logOn("expired", current);
        EXPECT_TRUE(lastSubmit == Variant(true)) << "the new password signs in";
    }
    // The store tool's roads take the same limit.
    BrokerTestHooks::OnStore(storePath(), [&](EmbeddedStore &store) {
        EXPECT_THROW(store.setPassword("plain", QString(MaxPasswordBytes + 1, u'p'), {}), StoreError);
        // No expectation is needed here: an exception at exactly the limit would fail the test by
        // itself.
        store.setPassword("plain", QString(MaxPasswordBytes, u'p'), {});
        EXPECT_THROW(store.addUser("long", "Long", office, 0, 0, QString(MaxPasswordBytes + 1, u'p'), {}),
                     StoreError);
    });
}

TEST_F(LogOn, SessionWithoutAdministrationBitIsRefusedFinancialKinds)
{
    Variant login = logOn("plain", PlainPassword);
    ASSERT_TRUE(lastSubmit == Variant(true));
    EXPECT_FALSE(login.call("getBroker").get("CLEARANCE_LEVEL").toInt() & AdministrationRight);

    // The same refusal shows in two ways: select2 and update raise, whereas select1 answers Null
    // and only keeps the code. The code must be 400008 after each of them.
    for (const int kind : {pebFINSYS_REPOSITORIES, pebFINSYS_EMPLOYEE_FILTER, pebFINSYS_COMPLEXWBS,
                           pebFINSYS_SHAREDFERROWACC, pebFINSYS_XML_MESSAGING}) {
        Variant b = brokerOf(kind);
        EXPECT_THROW(b.call("select2", {Variant::null(), 0, 0, true}), EOleException) << kind;
        EXPECT_EQ(b.call("getRequestError").toInt(), 400008) << kind;
        // A child select keeps the refusal in the error state for the tree list to read.
        EXPECT_TRUE(b.call("select1", {Variant::null(), 0, 0}).isNull()) << kind;
        EXPECT_EQ(errorOf(b), "400008") << kind;
        EXPECT_THROW(b.call("update", {adminId, "FS_CODE", "X1", kind}), EOleException) << kind;
        EXPECT_EQ(errorOf(b), "400008") << kind;
    }
    // Access bits of a resource stay with administrators, whichever kind is used.
    Variant res = brokerOf(pebRESOURCE);
    EXPECT_THROW(res.call("update", {plainId, "CLEARANCE_LEVEL_1", "4096", pebRESOURCE}), EOleException);
    // The refused update is not forgotten: submit answers false with the same code, so a caller
    // that ignored the exception cannot take the change for stored.
    EXPECT_TRUE(res.call("submit", {ByRef(res)}) == Variant(false));
    EXPECT_EQ(res.call("getRequestError").toInt(), 400008);
    EXPECT_FALSE(login.call("getBroker").get("CLEARANCE_LEVEL").toInt() & AdministrationRight);
}

TEST_F(LogOn, RecordReplayOptionRecordsNothing)
{
    Variant broker = CoQelBroker::Create();
    Variant script(m_dir.file("QELScript.scr")), mode(1);
    // The option is set before the log-on, so the whole log-on runs with recording asked for, and
    // still no script file may appear.
    broker.call("getbroker").call("setRecordReplayOption", {true, ByRef(script), ByRef(mode)});
    logOnAdmin();
    ASSERT_TRUE(lastSubmit == Variant(true));
    EXPECT_FALSE(QFile::exists(m_dir.file("QELScript.scr")));
}

TEST_F(LogOn, UnknownOrInvalidServerIsALostConnection)
{
    // One name that fits no store, one with a path in it, one with a space and an empty one. They
    // all give 100012, so a bad name cannot be told from a server that does not answer.
    for (const char *server : {"missing", "../test", "te st", ""}) {
        Variant login = logOn("admin", AdminPassword, "481", server);
        EXPECT_TRUE(lastSubmit == Variant(false)) << server;
        EXPECT_EQ(errorOf(login), "100012") << server;
    }
}

} // namespace
