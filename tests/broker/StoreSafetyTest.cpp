// Rights on every request, settings, password handling and the answers of the broker over the store.
#include <QDir>
#include <QThread>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "broker/BrokerCalls.h"
#include "broker/BrokerComponent.h"
#include "broker/PasswordHash.h"
#include "broker/StoreClient.h"
#include "broker/StoreTool.h"
#include "broker/include/BrokerFailure.h"
#include "broker/include/PasswordMask.h"
#include "broker/testhooks/HostedStoreOwners.h"
#include "tests/support/BrokerFixture.h"
#include "tests/support/PasswordMaskCases.h"

namespace
{

// These tests drive the broker by named calls on Variant objects, as its users do, and compare
// three things: the answer or raised text, the request error kept afterwards, and what the store
// then holds. Changes by "another program" and direct reads go round the broker through
// BrokerTestHooks, so a refusal is checked against the stored data and not only against the
// broker's word. Most tests log on first, because a missing session is refused with another code
// than a missing right. The command line tool writes into the shared text out, which failing
// checks print.
class StoreSafety : public BrokerFixture
{
protected:
    // Another program's change of the store, or of its sessions, through the store's owner.
    void change(const QString &statement) const { BrokerTestHooks::ExecOnStore(storePath(), statement); }
    // Session rows are reached through a hook of their own; a statement for the sessions table
    // belongs here and not in change(). Callers put the session id into the text themselves.
    void changeSessions(const QString &statement) const
    {
        BrokerTestHooks::ExecOnSessions(storePath(), statement);
    }
    // The password-hash work the store has done so far, counted in the thread of the owner that serves it
    // (the log-ons are checked there).
    qint64 ownersHashWork() const
    {
        // The lambda runs where the owner serves the store, so both values are taken there: the
        // counter of that thread, and its id as proof of where the counter was read.
        const auto [thread, iterations] = BrokerTestHooks::WithStore(storePath(), [](EmbeddedStore &) {
            return std::pair(std::this_thread::get_id(), passwordhash::derivedIterations());
        });
        // If the lambda had run in the test's own thread, the count would be that thread's work
        // and the differences taken by the callers would miss the log-on checks.
        EXPECT_NE(thread, std::this_thread::get_id()) << "no owner serves the store";
        return iterations;
    }
    // Runs the tool in this process and returns its exit code. Normal output and errors both land
    // in out, which is emptied first, so it holds the text of the latest run. A prompt for typed
    // text is answered with a fixed password instead of waiting for a terminal.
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

// Tries five requests on five kinds, 25 pairs, as a user who is logged on but lacks the right. A
// pair passes when the answer is refused and the code is 400008. Afterwards the administrator's
// element is read past the broker, and two reads that a plain session may do are shown to work.
TEST_F(StoreSafety, SessionWithoutAdministrationRightIsRefusedEveryRequestOfEveryKind)
{
    // The rename and the delete aim at the administrator's own element, the one read back after
    // the loop.
    const QString root = adminId;
    logOn("plain", PlainPassword);
    // Without a session the requests would be refused for that reason, and the test would say
    // nothing about the right.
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
             // A user without the right is already refused at this update, which raises; the
             // submit below it matters if the change should get queued after all.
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
            // A refusal may be raised or answered. Raising is turned into False so that one check
            // covers both forms, and the code is still readable from the broker after the
            // exception.
            try {
                answer = r.call(b);
            } catch (const EOleException &) {
                answer = Variant(false);
            }
            EXPECT_TRUE(answer.isEmptyOrNull() || answer == Variant(false));
            EXPECT_EQ(b.call("getRequestError").toInt(), 400008);
        }
    }
    // Custom-field definitions are no log-on read: they need the right as well.
    Variant custom = brokerOf(pebCUSTOM_FIELDS);
    // The read goes to the inner object of getBroker, while the code is read from the outer
    // broker: a failure inside has to show in the outer error state.
    EXPECT_THROW(custom.call("getBroker").call("selectNoCache", {"", 0}), EOleException);
    EXPECT_EQ(custom.call("getRequestError").toInt(), 400008);
    // The administrator's account is as it was.
    const RowPtr account =
        BrokerTestHooks::WithStore(storePath(), [&](EmbeddedStore &store) { return store.element(adminId); });
    // A null row would mean that one of the delete requests got through, so this comes before the
    // name is compared.
    ASSERT_TRUE(account);
    EXPECT_EQ(account->value("ELEMENT_NAME"), "Admin User");
    // Log-on reads stay open to the session: settings and the data-field definitions.
    EXPECT_TRUE(brokerOf(pebSETTING).call("find", {"REPOSITORY_TYPE"}).isObject());
    // Asking for the first row proves that the definitions were delivered; an answer without rows
    // would not be enough.
    EXPECT_TRUE(
        brokerOf(pebDATAFIELD).call("getBroker").call("selectNoCache", {"", 0}).call("next").toBool());
}

// A table of calls, each with its need, is run in four passes, and refusal() works out the
// expected code from need and pass. Refused calls are compared in full: form, text or answer, and
// code. Other calls must merely not fail for a right or a session. After each pass the store is
// read directly to see which changes arrived.
TEST_F(StoreSafety, EveryCallIsRefusedWithoutTheAdministrationRightItNeedsAsItFailsOtherwise)
{
    logOnAdmin();
    ASSERT_TRUE(lastSubmit == Variant(true));
    // Made by the administrator before the passes, because many rows need the id of an element
    // that exists.
    const QString queue = insertAndSubmit(pebFINSYS_REPOSITORIES, Variant::null(), "Queue", pmeQUEUE);
    // What each call needs, by name and kind, stated here apart from the broker's table, and tried on four
    // sessions that tell every need apart: none (a log-on refused), a user without the administration right,
    // an administrator whose right another program withdrew after the log-on, and an administrator. A call
    // refused for what it needs fails as any failure of its request fails it: it raises with the text of its
    // request, or keeps the code in the error state and answers refused (Null, Empty or False).
    enum class Need {
        Nothing,    // answered without a session
        LogOn,      // the session of the log-on, as this program holds it
        Session,    // a session the store holds now
        LogOnRight, // the administration right known from the log-on: the change queues
        StoreRight, // the administration right as the store holds it now
    };
    enum class Refused { Raising, Answering };
    // One row of the table. request is compared for raising rows and answer for answering ones. A
    // row that names no answer expects Empty, which the check tells apart from Null, so a call
    // refused with Null or False has to say so.
    struct Call {
        const char *name;
        int kind;
        std::function<Variant(Variant &)> call;
        Need need;
        Refused refused = Refused::Answering;
        const char *request = ""; // the raised text's request
        Variant answer = {};      // the refused answer
    };
    const Call calls[] = {
        {"getError", pebFINSYS_REPOSITORIES, [](Variant &b) { return b.call("getError"); }, Need::Nothing},
        {"getRequestError", pebFINSYS_REPOSITORIES, [](Variant &b) { return b.call("getRequestError"); },
         Need::Nothing},
        {"getErrorText", pebFINSYS_REPOSITORIES, [](Variant &b) { return b.call("getErrorText"); },
         Need::Nothing},
        {"getNotice", pebFINSYS_REPOSITORIES, [](Variant &b) { return b.call("getNotice"); }, Need::Nothing},
        {"setRecordReplayOption", pebFINSYS_REPOSITORIES,
         [](Variant &b) {
             return b.call("setRecordReplayOption", {0, "", ""});
         },
         Need::Nothing},
        {"submit", pebFINSYS_REPOSITORIES,
         [&](Variant &b) {
             try { // refused to the user without the right: the submit alone is tried
                 b.call("update", {queue, "HOST_NAME", "H", pebFINSYS_REPOSITORIES});
             } catch (const EOleException &) {
             }
             // With the right withdrawn after the log-on the update above still queues, so it is
             // this submit that has to refuse the change. In the administrator's pass it stores
             // HOST_NAME "H", which is checked after the loop.
             return b.call("submit", {ByRef(b)});
         },
         Need::StoreRight, Refused::Answering, "", Variant(false)},
        {"getSessionID", pebFINSYS_REPOSITORIES, [](Variant &b) { return b.call("getSessionID"); },
         Need::LogOn, Refused::Raising, "Session"},
        {"getuserid", pebFINSYS_REPOSITORIES, [](Variant &b) { return b.call("getuserid"); }, Need::LogOn,
         Refused::Raising, "Session"},
        {"getUserName", pebFINSYS_REPOSITORIES, [](Variant &b) { return b.call("getUserName"); }, Need::LogOn,
         Refused::Raising, "Session"},
        {"CLEARANCE_LEVEL", pebFINSYS_REPOSITORIES, [](Variant &b) { return b.call("CLEARANCE_LEVEL"); },
         Need::LogOn, Refused::Raising, "Clearance level"},
        {"CLEARANCE_LEVEL6", pebFINSYS_REPOSITORIES, [](Variant &b) { return b.call("CLEARANCE_LEVEL6"); },
         Need::LogOn, Refused::Raising, "Clearance level"},
        {"loadSettings", pebFINSYS_REPOSITORIES, [](Variant &b) { return b.call("loadSettings"); },
         Need::Nothing},
        {"find", pebFINSYS_REPOSITORIES, [&](Variant &b) { return b.call("find", {queue}); },
         Need::StoreRight, Refused::Raising, "Find"},
        {"find", pebSETTING, [](Variant &b) { return b.call("find", {"REPOSITORY_TYPE"}); }, Need::Session,
         Refused::Raising, "Find"},
        {"find", pebSETTING, [](Variant &b) { return b.call("find", {"PASSWORD_MASK"}); }, Need::Nothing},
        {"select1", pebFINSYS_REPOSITORIES,
         [](Variant &b) {
             return b.call("select1", {Variant::null(), -1, 0});
         },
         Need::StoreRight, Refused::Answering, "", Variant::null()},
        {"select2", pebFINSYS_REPOSITORIES,
         [](Variant &b) {
             return b.call("select2", {Variant::null(), -1, 0, true});
         },
         Need::StoreRight, Refused::Raising, "Select"},
        {"select", pebFINSYS_REPOSITORIES,
         [&](Variant &b) {
             return b.call("select", {queue, "DESCRIPTION"});
         },
         Need::StoreRight, Refused::Raising, "Select"},
        {"select", pebFINSYS_REPOSITORIES,
         [&](Variant &b) {
             return b.call("select", {pttNONE, queue, "DESCRIPTION"});
         },
         Need::StoreRight, Refused::Raising, "Select"},
        {"select", pebFINSYS_REPOSITORIES,
         [&](Variant &b) {
             return b.call("select", {1, Variant::null(), "Queue", 0, false});
         },
         Need::StoreRight, Refused::Answering, "", Variant::null()},
        {"selectRTF", pebFINSYS_REPOSITORIES,
         [&](Variant &b) {
             return b.call("selectRTF", {queue, "DESCRIPTION"});
         },
         Need::StoreRight, Refused::Raising, "Select"},
        {"select5", pebFINSYS_REPOSITORIES, [&](Variant &b) { return b.call("select5", {queue}); },
         Need::StoreRight, Refused::Raising, "Select"},
        {"selectOrgFilter", pebFINSYS_EMPLOYEE_FILTER,
         [](Variant &b) {
             return b.call("selectOrgFilter", {Variant(), "", "Org", 0});
         },
         Need::StoreRight, Refused::Answering, "", Variant::null()},
        {"selectNoCache", pebFINSYS_REPOSITORIES, [](Variant &b) { return b.call("selectNoCache"); },
         Need::StoreRight, Refused::Raising, "Select"},
        {"selectNoCache", pebCUSTOM_FIELDS, [](Variant &b) { return b.call("selectNoCache"); },
         Need::StoreRight, Refused::Raising, "Select"},
        {"selectNoCache", pebDATAFIELD, [](Variant &b) { return b.call("selectNoCache"); }, Need::Session,
         Refused::Raising, "Select"},
        {"GetRowSet", pebFINSYS_XML_MESSAGING,
         [](Variant &b) {
             // This call goes through the typed interface and not by name. Its result 0 becomes
             // True and any other result Null, so that it fits the answers the table compares.
             std::shared_ptr<IQelRowSet> rows;
             return b.as<IQelBroker>()->GetRowSet(rows) == 0 ? Variant(true) : Variant::null();
         },
         Need::StoreRight, Refused::Answering, "", Variant::null()},
        {"getAssigned", pebFINSYS_REPOSITORIES,
         [&](Variant &b) {
             return b.call("getAssigned", {queue, 0});
         },
         Need::StoreRight, Refused::Answering, "", Variant::null()},
        {"getAssigned", pebASSIGN_CUSTOM_FIELDS_BROKER,
         [&](Variant &b) {
             return b.call("getAssigned", {queue, 0});
         },
         Need::StoreRight, Refused::Answering, "", Variant::null()},
        {"getData", pebFINSYS_REPOSITORIES, [](Variant &b) { return Variant(b.call("getData").isObject()); },
         Need::Nothing},
        {"getRootNode", pebFINSYS_REPOSITORIES,
         [](Variant &b) { return b.call("getData").call("getRootNode"); }, Need::StoreRight, Refused::Raising,
         "Select"},
        {"findByUid", pebFINSYS_REPOSITORIES,
         [&](Variant &b) { return b.call("getData").call("findByUid", {queue}); }, Need::StoreRight,
         Refused::Raising, "Find"},
        {"getCache", pebFINSYS_REPOSITORIES,
         [](Variant &b) { return Variant(b.call("getCache").isObject()); }, Need::Nothing},
        {"Insert", pebFINSYS_REPOSITORIES,
         [](Variant &b) {
             // The insert is queued and not submitted; answerOf() drops it afterwards, so it adds
             // no element to the store in any pass.
             return b.call("Insert", {"%new", Variant::null(), "New", pmeQUEUE});
         },
         Need::LogOnRight, Refused::Answering},
        {"Assign", pebFINSYS_SHAREDFERROWACC,
         [&](Variant &b) {
             return b.call("Assign", {"%as", queue, "A", pmeSHAREDACCOUNT, queue});
         },
         Need::LogOnRight, Refused::Answering},
        {"update", pebFINSYS_REPOSITORIES,
         [&](Variant &b) {
             // Queued and dropped again like the insert. The "H" found in the store after the
             // administrator's pass comes from the submit row, not from here.
             return b.call("update", {queue, "HOST_NAME", "H", pebFINSYS_REPOSITORIES});
         },
         Need::LogOnRight, Refused::Raising, "Update"},
        {"update", pebSETTING,
         [](Variant &b) {
             return b.call("update", {"PASSWORD_MASK", "DESCRIPTION", "", pebSETTING});
         },
         Need::LogOnRight, Refused::Raising, "Settings cannot be changed through the broker"},
        {"Delete", pebFINSYS_REPOSITORIES, [&](Variant &b) { return b.call("Delete", {queue}); },
         Need::LogOnRight, Refused::Answering},
        {"UnAssign", pebFINSYS_SHAREDFERROWACC,
         [&](Variant &b) {
             return b.call("UnAssign", {queue, queue});
         },
         Need::LogOnRight, Refused::Answering},
        {"Copy", pebFINSYS_REPOSITORIES,
         [&](Variant &b) {
             // Works on the store at once, without a submit, which is why it needs the right as
             // the store holds it now. In the administrator's pass it leaves a second "Queue".
             return b.call("Copy", {QString(), queue, 0});
         },
         Need::StoreRight, Refused::Answering},
        {"Move", pebFINSYS_REPOSITORIES,
         [&](Variant &b) {
             return b.call("Move", {QString(), queue, 4});
         },
         Need::StoreRight, Refused::Answering},
        {"UpdateClob", pebFINSYS_REPOSITORIES,
         [&](Variant &b) {
             // The rich text also goes to the store without a submit; the check after the pass
             // looks for exactly this text.
             return b.call("UpdateClob", {queue, pttNONE, "{\\rtf1 x}"});
         },
         Need::StoreRight, Refused::Raising, "Rich text"},
        {"insertCustomFields", pebASSIGN_CUSTOM_FIELDS_BROKER,
         [&](Variant &b) {
             return b.call("insertCustomFields", {"%cf", queue, "CF_TEXT"});
         },
         Need::LogOnRight, Refused::Raising, "Update"},
        {"ClearShadow", pebFINSYS_REPOSITORIES, [](Variant &b) { return b.call("ClearShadow"); },
         Need::Nothing},
        {"ClearCache", pebFINSYS_REPOSITORIES, [](Variant &b) { return b.call("ClearCache"); },
         Need::Nothing},
        {"IsCheckedOutByMe", pebFINSYS_REPOSITORIES,
         [&](Variant &b) { return b.call("IsCheckedOutByMe", {queue}); }, Need::StoreRight, Refused::Raising,
         "Check-out"},
        // Last: it ends the session.
        {"setHttpConnection", pebFINSYS_REPOSITORIES,
         [](Variant &b) {
             // The call takes its arguments by reference, so they have to be variables and cannot
             // be written in place.
             Variant protocol("http"), server("test"), port(80), path(""), app("");
             return b.call("setHttpConnection",
                           {ByRef(protocol), ByRef(server), ByRef(port), ByRef(path), ByRef(app)});
         },
         Need::Nothing},
    };
    // Collects the names used in the table, to hold them against the broker's own list. One row
    // per name satisfies this check; a name whose need depends on the kind, such as find or
    // selectNoCache, needs a row for each case by hand.
    QStringList named;
    for (const Call &c : calls)
        named << QString::fromLatin1(c.name);
    // A call added to the broker without a row here fails at this point, so its need cannot be
    // forgotten. The comparison respects case: "Delete" and "delete" are different names.
    for (const QString &name : BrokerCallNames())
        EXPECT_TRUE(named.contains(name)) << "no row calls " << name.toStdString();

    // What a call answered: its answer or the raised text, and the request error after it.
    struct Answer {
        bool raised = false;
        QString text;
        Variant answer;
        int code = 0;
    };
    // Runs one row on the broker of its kind and records the outcome. An exception is kept as
    // raised text; the request error is read in either case, since a raising call has to leave its
    // code behind too.
    const auto answerOf = [](const Call &c) {
        Variant b = brokerOf(c.kind);
        Answer a;
        try {
            a.answer = c.call(b);
        } catch (const EOleException &e) {
            a.raised = true;
            a.text = e.message();
        }
        a.code = b.call("getRequestError").toInt();
        // Comes after the code has been read, because the code is that of the last request. It
        // drops what the row queued: the queued Delete of the queue, for example, is not
        // submitted, and later rows still find their element.
        b.call("ClearShadow");
        return a;
    };
    // Counts the children with exactly this name that the store lists without a parent: 1 is the
    // element made above, 2 means that Copy added one.
    const auto queues = [&] {
        int n = 0;
        const QList<RowPtr> rows = BrokerTestHooks::WithStore(
            storePath(), [](EmbeddedStore &store) { return store.children(QString(), {pmeQUEUE}); });
        for (const RowPtr &row : rows)
            n += row->value("ELEMENT_NAME") == u"Queue" ? 1 : 0;
        return n;
    };
    // The states of the session that tell the needs apart. Plain and Withdrawn differ in what was
    // known at the log-on: Plain lacked the right from the start, Withdrawn lost it later.
    enum class Pass { NoSession, Plain, Withdrawn, Admin };
    // The code a call of the need is refused with on the pass, 0 for none.
    const auto refusal = [](Need need, Pass pass) {
        if (need == Need::Nothing || pass == Pass::Admin)
            return 0;
        // Tested before the rights, since without a session even a call that needs the right is
        // refused for the missing log-on.
        if (pass == Pass::NoSession)
            return storecodes::UserNotLoggedIn;
        // Plain and Withdrawn are alike here, because the store denies the right to both at the
        // time of the call.
        if (need == Need::StoreRight)
            return storecodes::NoAdministrationRights;
        // LogOn, Session and LogOnRight are left. An update, for example, gives
        // NoAdministrationRights for Plain but 0 for Withdrawn, where the right known from the
        // log-on still lets it queue; a session need gives 0 for both.
        return need == Need::LogOnRight && pass == Pass::Plain ? storecodes::NoAdministrationRights : 0;
    };
    // The administrator comes last, because that pass changes the store. The three before it
    // expect an empty HOST_NAME, no rich text and a single queue.
    const struct {
        const char *name;
        Pass pass;
    } passes[] = {{"no session", Pass::NoSession},
                  {"plain", Pass::Plain},
                  {"withdrawn", Pass::Withdrawn},
                  {"admin", Pass::Admin}};
    for (const auto &p : passes) {
        // Takes away the session and the kept state of the pass before. The last row of the table
        // has also ended the session, so every pass has to build its own.
        CoQelBroker::ResetComponent();
        if (p.pass == Pass::NoSession) {
            // A refused log-on and not simply none: the calls that follow run on a component that
            // has tried and failed to get a session.
            logOn("nobody", "N0body9Pass");
            ASSERT_TRUE(lastSubmit == Variant(false));
        } else {
            logOn(p.pass == Pass::Plain ? "plain" : "admin",
                  p.pass == Pass::Plain ? PlainPassword : AdminPassword);
            ASSERT_TRUE(lastSubmit == Variant(true));
        }
        if (p.pass == Pass::Withdrawn)
            setClearanceInStore("admin", clearance::FirstWordField, 0); // by another program
        for (const Call &c : calls) {
            SCOPED_TRACE(std::string(p.name) + " " + c.name + " on " + std::to_string(c.kind));
            const Answer a = answerOf(c);
            const int code = refusal(c.need, p.pass);
            if (code == 0) {
                // Other failures are allowed here, since a row may fail for its arguments. Both
                // refusal codes are excluded in the error state and in the raised text, so a
                // refusal cannot hide in one of them.
                for (const int refused : {storecodes::NoAdministrationRights, storecodes::UserNotLoggedIn}) {
                    EXPECT_NE(a.code, refused);
                    EXPECT_FALSE(a.raised && BrokerFailureCode(a.text) == refused) << a.text.toStdString();
                }
            } else if (c.refused == Refused::Raising) {
                EXPECT_TRUE(a.raised);
                // The whole text is compared, so the refusal must carry the request's name and
                // code and no further detail.
                EXPECT_EQ(a.text, BrokerFailureText(QString::fromLatin1(c.request), code));
                EXPECT_EQ(a.code, code);
            } else {
                EXPECT_FALSE(a.raised) << a.text.toStdString();
                EXPECT_TRUE(a.answer == c.answer) << a.answer.toString().toStdString();
                // Null and Empty are told apart explicitly, in addition to the comparison of the
                // values.
                EXPECT_EQ(a.answer.isNull(), c.answer.isNull());
                EXPECT_EQ(a.code, code);
            }
        }
        // The next pass logs on as the same administrator and needs the right again from the
        // start. It is given back before the checks below, so a fatal one cannot leave it
        // withdrawn.
        if (p.pass == Pass::Withdrawn)
            setClearanceInStore("admin", clearance::FirstWordField, AdministrationRight);
        // Nothing the calls refused changed the store; the administrator's calls did.
        const bool admin = p.pass == Pass::Admin;
        const RowPtr stored = BrokerTestHooks::WithStore(
            storePath(), [&](EmbeddedStore &store) { return store.element(queue); });
        ASSERT_TRUE(stored);
        // Each of the three checks belongs to one call that writes: submit for HOST_NAME,
        // UpdateClob for the rich text and Copy for the number of queues.
        EXPECT_EQ(stored->value("HOST_NAME"), admin ? "H" : "");
        EXPECT_EQ(stored->value(EmbeddedStore::richTextKey(pttNONE)), admin ? "{\\rtf1 x}" : "");
        EXPECT_EQ(queues(), admin ? 2 : 1); // the copy
    }
}

// Three users with chosen bits try a read, an update and a submit. The stored FS_CODE decides at
// the end, so a change that was refused in its answer but stored all the same would be found.
TEST_F(StoreSafety, OnlyTheAdministrationBitOfTheFirstWordOpensTheRequests)
{
    // Every other bit of both words does not open them; the bit alone does.
    const struct {
        const char *user;
        qint32 clearance1, clearance6;
        bool accepted;
    } users[] = {
        {"allbutadmin", qint32(~AdministrationRight), -1, false},
        {"wrongword", 0, -1, false},
        {"onlyadmin", AdministrationRight, 0, true},
    };
    addUsersWithClearance(users);
    for (const auto &u : users) {
        SCOPED_TRACE(u.user);
        logOnAfresh(u.user);
        Variant b = brokerOf(pebFINSYS_EMPLOYEE_FILTER);
        // A refused read gives no names, an accepted one gives at least one; the code in the next
        // check tells a refusal from a list that is merely empty.
        EXPECT_EQ(childNames(b.call("select1", {Variant::null(), -1, 0})).isEmpty(), !u.accepted);
        EXPECT_EQ(errorOf(b), u.accepted ? "0" : "400008");
        if (u.accepted) {
            // The user's own name is the value written, so a code left by another round cannot be
            // taken for the result of this one.
            b.call("update", {office, "FS_CODE", u.user, pebFINSYS_EMPLOYEE_FILTER});
            EXPECT_TRUE(b.call("submit", {ByRef(b)}) == Variant(true));
        } else {
            EXPECT_THROW(b.call("update", {office, "FS_CODE", u.user, pebFINSYS_EMPLOYEE_FILTER}),
                         EOleException);
        }
        // For a refused user this is now the code of the update that raised; for the accepted one
        // it is that of the submit.
        EXPECT_EQ(errorOf(b), u.accepted ? "0" : "400008");
        const QString code = BrokerTestHooks::WithStore(
            storePath(), [&](EmbeddedStore &store) { return store.element(office)->value("FS_CODE"); });
        EXPECT_EQ(code == u.user, u.accepted);
    }
}

// Follows three rules in turn: the broker refuses to write settings even for an administrator, the
// tool writes them after checking their values, and a right taken away in the store counts from
// the next request, without a new log-on.
TEST_F(StoreSafety, RightsAreTheUsersRightsNowAndSettingsAreWrittenByTheToolOnly)
{
    logOnAdmin();
    Variant b = brokerOf(pebFINSYS_EMPLOYEE_FILTER);
    EXPECT_EQ(childNames(b.call("select1", {Variant::null(), -1, 0})), QStringList{"Org"});
    // Settings cannot be written through the broker, not even by an administrator.
    Variant settings = brokerOf(pebSETTING);
    EXPECT_THROW(settings.call("update", {"PASSWORD_MASK", "DESCRIPTION", "", pebSETTING}), EOleException);
    EXPECT_EQ(settings.call("getRequestError").toInt(), 100003);
    // The refused update tried to empty the description; the mask the test began with must still
    // be there.
    EXPECT_EQ(settings.call("find", {"PASSWORD_MASK"}).call("getColumn", {"DESCRIPTION"}).toString(),
              "AAAAAAAA");
    // The tool writes them; the password mask lives in the description.
    EXPECT_EQ(runTool({"set-setting", "test", "PASSWORD_MASK", "LL99"}), 0) << out.toStdString();
    // Read through the broker object made before the tool ran, so settings changed from outside
    // have to reach a broker already in use.
    EXPECT_EQ(settings.call("find", {"PASSWORD_MASK"}).call("getColumn", {"DESCRIPTION"}).toString(), "LL99");
    // The tool answers 2 when it refuses: here a limit of zero hours, and below it a key with a
    // blank in it.
    EXPECT_EQ(runTool({"set-setting", "test", "SESSION_IDLE_HOURS", "0"}), 2);
    EXPECT_EQ(runTool({"set-setting", "test", "bad key", "1"}), 2);
    // Known settings take only their values, and the mask stays equal to its value.
    struct SettingCase {
        QStringList args;
        int rc;
        QString value, description;
    };
    // The longest mask: a password of the longest length the store takes still meets it.
    const QByteArray longestMask =
        QByteArray(MaxPasswordBytes / 2, 'L') + QByteArray(MaxPasswordBytes / 2, '9');
    // Checks the test's own assumption first: a password of half letters and half digits, as long
    // as the mask, meets it.
    ASSERT_TRUE(MatchesPasswordMask(QString(MaxPasswordBytes / 2, u'a') + QString(MaxPasswordBytes / 2, u'7'),
                                    QString::fromLatin1(longestMask)));
    // A description given along with a mask must be equal to it: "99LL" with "LLLL" is refused and
    // leaves "LL99", while "99LL" with "99LL" is taken. Given alone, the mask is written to both
    // columns.
    const SettingCase settingCases[] = {
        {{"REPOSITORY_TYPE", "banana"}, 2, "2", "Complex repository"},
        {{"REPOSITORY_TYPE", "3"}, 2, "2", "Complex repository"},
        {{"REPOSITORY_TYPE", "1"}, 0, "1", "Complex repository"},
        {{"REPOSITORY_TYPE", "2"}, 0, "2", "Complex repository"},
        {{"PASSWORD_MASK", "99LL", "--description", "LLLL"}, 2, "LL99", "LL99"},
        {{"PASSWORD_MASK", "99LL", "--description", "99LL"}, 0, "99LL", "99LL"},
        {{"PASSWORD_MASK", "L9"}, 0, "L9", "L9"},
        // A mask no password the store takes can meet, or one with control characters, is refused.
        {{"PASSWORD_MASK", longestMask}, 0, longestMask, longestMask},
        {{"PASSWORD_MASK", longestMask + "A"}, 2, longestMask, longestMask},
        {{"PASSWORD_MASK", QString(139, u'A')}, 2, longestMask, longestMask},
        {{"PASSWORD_MASK", "L9\tL"}, 2, longestMask, longestMask},
        {{"PASSWORD_MASK", "L9\u202eL"}, 2, longestMask, longestMask},
        {{"PASSWORD_MASK", "L9"}, 0, "L9", "L9"},
    };
    for (const SettingCase &c : settingCases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        EXPECT_EQ(runTool(QStringList{"set-setting", "test"} + c.args), c.rc) << out.toStdString();
        // The row is read again for each case, through the broker and not the tool, so that a
        // refused run is seen to have left both columns alone.
        const Variant row = settings.call("find", {c.args[0]});
        EXPECT_EQ(row.call("getColumn", {"SETTING_VALUE"}).toString(), c.value);
        EXPECT_EQ(row.call("getColumn", {"DESCRIPTION"}).toString(), c.description);
    }

    // Revoked by another program: the next request is refused.
    change("UPDATE element_values SET value = '0' WHERE key = 'CLEARANCE_LEVEL_1' AND element_id = "
           "(SELECT element_id FROM users WHERE logon_name = 'admin')");
    // The same broker object and the same session as at the start of the test, where this very
    // request was answered.
    EXPECT_TRUE(b.call("select1", {Variant::null(), -1, 0}).isNull());
    EXPECT_EQ(errorOf(b), "400008");
}

// A hook on the component's requests starts a second client in the middle of a Find. That Find has
// to give the old name, and the one after it the new name, so a call does not mix two states of
// the store.
TEST_F(StoreSafety, OneCallReadsOneStateOfTheStoreAndTheNextCallSeesLaterCommits)
{
    logOnAdmin();
    ASSERT_TRUE(lastSubmit == Variant(true));
    Variant b = brokerOf(pebRESOURCE);
    const QString before = b.call("Find", {office}).call("getColumn", {"ELEMENT_NAME"}).toString();
    // Another program, a client of the same owner, renames the office once the call has begun: its commit
    // waits until the call's reads have ended, and is stored then.
    int requests = 0;
    QString during;
    std::thread other;
    bool renamed = false;
    {
        // The hook is in force for this block alone, so the last Find runs without it and starts
        // no second thread.
        const BrokerComponent::RequestHookScope renames([&] {
            // The first request reads the session, so at the second the call has begun but the
            // element is still to be read. Testing for exactly 2 starts one thread; later requests
            // are merely counted.
            if (++requests != 2)
                return;
            // The thread gets its own copies of the path and the ids, so it does not touch the
            // fixture's strings while the test is running.
            other = std::thread([&, path = storePath(), office = office, admin = adminId] {
                try {
                    // A client of its own for the same store, so the rename comes from outside the
                    // session and the broker object under test.
                    const std::unique_ptr<StoreClient> client = StoreClient::open(path);
                    PendingOp rename;
                    rename.kind = PendingOp::Update;
                    rename.uid = office;
                    rename.key = QStringLiteral("ELEMENT_NAME");
                    rename.value = QStringLiteral("Renamed");
                    CommitContext ctx;
                    ctx.kind = pebRESOURCE;
                    ctx.admin = true;
                    ctx.userId = admin;
                    // The commit wants a place for mapped ids; an update of an existing element
                    // gives this test nothing to look up in it.
                    QHash<QString, QString> mapped;
                    client->commit({rename}, ctx, mapped);
                    renamed = true;
                } catch (const StoreError &) {
                }
            });
            QThread::msleep(100); // its commit reaches the owner while the call reads
        });
        during = b.call("Find", {office}).call("getColumn", {"ELEMENT_NAME"}).toString();
    }
    // With fewer requests the rename could not have started between the session read and the
    // element read, and the comparison below would prove nothing.
    ASSERT_GE(requests, 3); // the session is read before the element
    // The join makes it certain that the commit has ended, and makes the plain bool written by the
    // other thread readable here without a lock.
    other.join();
    EXPECT_TRUE(renamed);
    EXPECT_EQ(during, before); // the state the call's first request met
    EXPECT_EQ(b.call("Find", {office}).call("getColumn", {"ELEMENT_NAME"}).toString(), "Renamed");
}

// Removes the store file under a running session and compares the detail in the raised message
// with getErrorText. The second part checks that building a failure text and taking it apart fit
// together.
TEST_F(StoreSafety, AFailureCarriesWhatTheStoreSaidInTheErrorTextAndTheRaisedMessage)
{
    logOnAdmin();
    Variant b = brokerOf(pebRESOURCE);
    // Opens the store, so that the removal below meets a store in use; the empty error text shows
    // that nothing is left from an earlier failure.
    ASSERT_TRUE(b.call("Find", {office}).isObject());
    EXPECT_EQ(b.call("getErrorText").toString(), "");
    ASSERT_TRUE(QFile::remove(storePath()));
    // The first request finds the file gone and says so, the next one names the path it looked at.
    const QString said[] = {"the store file " + storePath() + " was removed", "no store at "};
    for (const QString &text : said) {
        SCOPED_TRACE(text.toStdString());
        try {
            b.call("Find", {office});
            // Reached when Find did not raise. It records a failure and throws nothing, so the
            // handler below does not hide it.
            ADD_FAILURE() << "found";
        } catch (const EOleException &e) {
            EXPECT_EQ(BrokerFailureCode(e.message()), 100012) << e.message().toStdString();
            EXPECT_TRUE(BrokerFailureDetail(e.message()).startsWith(text)) << e.message().toStdString();
            EXPECT_EQ(BrokerFailureDetail(e.message()), b.call("getErrorText").toString());
        }
        EXPECT_EQ(b.call("getRequestError").toInt(), 100012);
    }
    EXPECT_TRUE(b.call("getErrorText").toString().contains(storePath()));
    // A failure without a text of its own reads as before.
    EXPECT_EQ(BrokerFailureText("Select", 400008), "Select (server message 400008)");
    EXPECT_EQ(BrokerFailureCode("Select (server message 400008)"), 400008);
    EXPECT_EQ(BrokerFailureDetail("Select (server message 400008)"), "");
    // The detail itself contains a colon, brackets and a line break, the signs a message could be
    // cut at, and has to come back whole.
    EXPECT_EQ(BrokerFailureDetail(BrokerFailureText("Submit", 100014, "a: b (c)\nd")), "a: b (c)\nd");
    // A text without a server code gives 0, the value that also stands for no error.
    EXPECT_EQ(BrokerFailureCode("Anything else"), 0);
}

// Counts hash iterations instead of measuring time, which makes the comparison exact. An unknown
// user must cost as many as the store's setting asks for, at a log-on and at a password change.
TEST_F(StoreSafety, AnUnknownUserCostsTheStoresOwnHashWork)
{
    // Set to a number unlike the 1000 of the stored hashes, so that the count shows which of the
    // two a check followed.
    change("UPDATE meta SET value = '4321' WHERE key = 'pbkdf2_iterations'");
    for (const char *user : {"nobody", "admin"}) {
        logOn(user, "wrong"); // opens the store first, so that only the check is counted below
        const qint64 before = ownersHashWork();
        logOn(user, "wrong");
        EXPECT_TRUE(lastSubmit == Variant(false)) << user;
        // admin's own hash was made with 1000 iterations; the stand-in follows the store's setting.
        EXPECT_EQ(ownersHashWork() - before, QString(user) == "nobody" ? 4321 : 1000) << user;
    }
    Variant b = brokerOf(pebPASSWORD_UPDATE);
    // Three updates with the same id fill one password change, which the submit sends as a whole.
    b.call("update", {"%0", "USERNAME", "ghost", pebPASSWORD_UPDATE});
    b.call("update", {"%0", "OLD_PASSWORD", "x", pebPASSWORD_UPDATE});
    b.call("update", {"%0", "NEW_PASSWORD", "Whatever9", pebPASSWORD_UPDATE});
    const qint64 before = ownersHashWork();
    b.call("submit", {ByRef(b)});
    EXPECT_EQ(errorOf(b), "200092");
    // The change fails for a user who does not exist, yet the same derivation is done as at the
    // refused log-on.
    EXPECT_EQ(ownersHashWork() - before, 4321);
}

// With equal settings the costs for a known and an unknown user must be the same from the very
// first log-on. The second half looks at the made-up hash itself: built like a real one, new each
// time, and checked with full work.
TEST_F(StoreSafety, TheFirstLogOnOfAFreshComponentCostsTheSameForAKnownAndAnUnknownUser)
{
    // Every hash of the store made with its own setting: a known user's check costs what the stand-in's does.
    change("UPDATE meta SET value = '1000' WHERE key = 'pbkdf2_iterations'");
    // Indexed by the bool known: cost[0] for the unknown user, cost[1] for the administrator.
    qint64 cost[2] = {};
    for (const bool known : {false, true}) {
        // A fresh owner too: its thread has done no hash work yet, and the store is opened for this log-on.
        CoQelBroker::ResetComponent();
        // Follows the reset, which lets go of the store. Without the wait, the log-on could meet
        // the old owner, whose thread has already counted work.
        ASSERT_TRUE(HostedStoreOwners::waitForEnd(storePath()));
        logOn(known ? "admin" : "nobody", "wrong");
        EXPECT_TRUE(lastSubmit == Variant(false));
        // The whole count and no difference: the owner's thread is new, so any extra derivation
        // while opening the store would show here.
        cost[known] = ownersHashWork();
    }
    EXPECT_EQ(cost[0], cost[1]);
    // One check and nothing else: the stand-in of unknown users costs no derivation of its own.
    EXPECT_EQ(cost[0], 1000);
    const QString standIn = passwordhash::standIn(4321);
    // Four parts between "$" signs: the second is the number of iterations, and the last two must
    // be as long as those of a real hash, so that a check does the same amount of work.
    const QStringList parts = standIn.split(u'$');
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[1], "4321");
    const QStringList real = passwordhash::hash("x", 4321).split(u'$');
    EXPECT_EQ(parts[2].size(), real[2].size());
    EXPECT_EQ(parts[3].size(), real[3].size());
    // Two calls with the same number give different texts, so there is no fixed value to
    // recognise.
    EXPECT_NE(passwordhash::standIn(4321), standIn);
    // Here the counter is read directly, because verify runs in the test's own thread and not in
    // that of a store owner.
    const qint64 before = passwordhash::derivedIterations();
    EXPECT_FALSE(passwordhash::verify("x", standIn));
    EXPECT_EQ(passwordhash::derivedIterations() - before, 4321); // a full check
}

// Looks into the memory of a wiped text through a pointer taken beforehand. The second half covers
// a buffer that two texts share.
TEST_F(StoreSafety, WipeOverwritesTheSecretsOwnBuffer)
{
    QString secret = QString::fromLatin1("Adm1nSecret").repeated(2);
    // constData() does not detach, so the pointer shows the buffer that secret itself holds. The
    // length is kept as well, because the wiped text reports 0.
    const QChar *buffer = secret.constData();
    const qsizetype length = secret.size();
    passwordhash::wipe(secret);
    EXPECT_TRUE(secret.isEmpty());
    // If the wipe had swapped the buffer, the old one could already be freed and the loop below
    // would read memory that is gone.
    EXPECT_EQ(secret.constData(), buffer); // still this text's buffer, so reading it is sound
    for (qsizetype i = 0; i < length; ++i)
        ASSERT_EQ(buffer[i], QChar(u'\0')) << i;
    // A shared buffer belongs to the other text too and is left to it.
    QString shared = QStringLiteral("Other9Secret").repeated(2);
    // Qt strings share their buffer until one is changed, so copy and shared point to the same
    // characters here. Zeros written in place would destroy both texts.
    QString copy = shared;
    passwordhash::wipe(copy);
    EXPECT_EQ(shared, QStringLiteral("Other9Secret").repeated(2));
}

// Puts each case of the shared table through a real password change and expects the result the
// table states: code 0 for a match, 300094 otherwise.
TEST_F(StoreSafety, TheStoreAndTheDialogShareOneMaskRule)
{
    logOnAdmin();
    int n = 0;
    for (const PasswordMaskCase &c : PasswordMaskCases) {
        const QString text = QString::fromUtf8(c.text);
        if (text.isEmpty())
            continue; // an empty password is refused before the mask
        SCOPED_TRACE(std::string(c.mask) + " / " + c.text);
        // A new user for every case, because a successful change replaces the password and the
        // next case has to start from a known one.
        const QString user = QStringLiteral("mask%1").arg(++n);
        // User and mask are written in one transaction, the user first, so the starting password
        // is in place before the mask of the case is set.
        BrokerTestHooks::OnStore(storePath(), [&](EmbeddedStore &store) {
            store.begin();
            store.addUser(user, {}, office, 0, 0, "Start9Password", std::nullopt);
            store.setSetting("PASSWORD_MASK", c.mask, c.mask);
            store.commitTransaction();
        });
        Variant b = brokerOf(pebPASSWORD_UPDATE);
        b.call("update", {"%0", "USERNAME", user, pebPASSWORD_UPDATE});
        b.call("update", {"%0", "OLD_PASSWORD", "Start9Password", pebPASSWORD_UPDATE});
        b.call("update", {"%0", "NEW_PASSWORD", text, pebPASSWORD_UPDATE});
        b.call("submit", {ByRef(b)});
        EXPECT_EQ(errorOf(b), c.matches ? "0" : "300094");
    }
}

// Covers the small promises of the answers: which calls give Null, Empty or a list, that the error
// code follows the last request, and when a submit on the log-on broker is a new log-on.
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
    // An id that belongs to no element gives Null and a code. The next request succeeds and must
    // set the code back to 0, although it finds no children either.
    EXPECT_TRUE(b.call("select1", {QString(32, u'f'), 1, 0}).isNull());
    EXPECT_EQ(b.call("getRequestError").toInt(), 200004);
    EXPECT_EQ(childNames(b.call("select1", {Variant::null(), 0, 0})), QStringList{});
    EXPECT_EQ(b.call("getRequestError").toInt(), 0);

    // A missing setting: Empty with a code.
    Variant settings = brokerOf(pebSETTING);
    // Empty, where the missing element above gave Null: callers can tell the two, and the code
    // differs as well.
    EXPECT_TRUE(settings.call("find", {"NO_SUCH_SETTING"}).isEmpty());
    EXPECT_EQ(settings.call("getRequestError").toInt(), 200017);
    EXPECT_TRUE(settings.call("find", {"REPOSITORY_TYPE"}).isObject());
    EXPECT_EQ(settings.call("getRequestError").toInt(), 0);

    // Nothing is checked out in the store.
    EXPECT_TRUE(b.call("IsCheckedOutByMe", {adminId}) == Variant(false));

    // New credentials on the kept broker are a new log-on: wrong ones are refused, right ones accepted.
    struct Credentials {
        const char *user, *password;
        bool accepted;
    };
    // A wrong password and an unknown user are refused with the same code, 200005, so the answer
    // does not tell whether the name exists. The right pair comes last, to show that refused
    // attempts do not block the broker.
    const Credentials credentials[] = {
        {"admin", "wrong", false}, {"nobody", AdminPassword, false}, {"admin", AdminPassword, true}};
    for (const Credentials &c : credentials) {
        login.call("update", {"", "USER_NAME", c.user, pebLOGIN});
        login.call("update", {"", "PASSWORD", c.password, pebLOGIN});
        EXPECT_TRUE(login.call("submit", {ByRef(login)}) == Variant(c.accepted))
            << c.user << " " << c.password;
        EXPECT_EQ(login.call("getRequestError").toInt(), c.accepted ? 0 : 200005) << c.user;
    }
    // The accepted credentials opened a new session; the id from the start of the test is no
    // longer the current one.
    EXPECT_NE(login.call("getSessionID").toString(), session);
    EXPECT_TRUE(login.call("submit", {ByRef(login)}) == Variant(true));
}

// Tests the characters on both sides of each limit, once in a name through the broker and once in
// a mask through PasswordMaskUsable, so that the two rules cannot drift apart.
TEST_F(StoreSafety, NamesAndPasswordMasksRefuseEveryEndOfTheControlRangesAndNothingBeside)
{
    logOnAdmin();
    struct Case {
        char16_t u;
        bool refused;
    };
    // The pairs mark the ends of the refused ranges: U+001F is refused and U+0020 passes, U+009F
    // is refused and U+00A0 passes, U+061C is refused between two neighbours that pass. Shifting a
    // limit by one makes a case fail.
    const Case cases[] = {
        {0x0000, true},  {0x001f, true},  {0x0020, false}, {0x007e, false}, {0x007f, true},  {0x009f, true},
        {0x00a0, false}, {0x061b, false}, {0x061c, true},  {0x061d, false}, {0x200d, false}, {0x200e, true},
        {0x200f, true},  {0x2010, false}, {0x2027, false}, {0x2028, true},  {0x2029, true},  {0x202a, true},
        {0x202e, true},  {0x202f, false}, {0x2065, false}, {0x2066, true},  {0x2069, true},  {0x206a, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("U+%1").arg(int(c.u), 4, 16, QLatin1Char('0')).toStdString());
        // The character stands between two letters, so a blank is judged as part of a name and not
        // as a blank name. The number keeps the names different.
        const QString name = QStringLiteral("a") + QChar(c.u) + QStringLiteral("b%1").arg(++n);
        Variant b = brokerOf(pebFINSYS_REPOSITORIES);
        const Variant node =
            b.call("Insert", {QStringLiteral("%cc%1").arg(n), Variant::null(), name, pmeQUEUE});
        EXPECT_EQ(b.call("submit", {ByRef(b)}).toBool(), !c.refused);
        EXPECT_EQ(errorOf(b), c.refused ? "200012" : "0");
        if (!c.refused) {
            // Read through a new broker and compared whole: an accepted character must be stored,
            // not dropped or replaced.
            EXPECT_EQ(brokerOf(pebFINSYS_REPOSITORIES)
                          .call("Find", {node.call("getUid")})
                          .call("getColumn", {"ELEMENT_NAME"})
                          .toString(),
                      name);
        }
        // A refused insert would stay queued otherwise; it is dropped once its code has been read.
        b.call("ClearShadow");
        EXPECT_EQ(PasswordMaskUsable(QString(QChar(c.u)) + QStringLiteral("L9")), !c.refused);
    }
}

// Names that must fail at the submit with 200012, then near neighbours that must pass unchanged,
// element types that are no usable number, and last the ORIGINAL_ID of a copied folder and of the
// folder inside it.
TEST_F(StoreSafety, NamesRefuseControlCharactersAndCopiesNameTheirOriginal)
{
    logOnAdmin();
    struct Case {
        const char *name;
        QString text;
    };
    // Special characters are put together from QChar values: a NUL inside a plain literal would
    // end the text, and half a surrogate pair has no valid UTF-8 form.
    const Case cases[] = {
        {"NUL", QStringLiteral("a") + QChar(0) + "b"},
        {"tab", "a\tb"},
        {"line break", "a\nb"},
        {"carriage return", "a\rb"},
        {"DEL", "a\x7f"},
        {"C1", QString(QChar(0x85))},
        {"right-to-left override", QString(QChar(0x202e)) + "gpj.exe"},
        {"isolate", QString(QChar(0x2067))},
        {"line separator", "a" + QString(QChar(0x2028)) + "b"},
        {"paragraph separator", "a" + QString(QChar(0x2029)) + "b"},
        {"lone high surrogate", "a" + QString(QChar(0xd83d))},
        {"lone low surrogate", QString(QChar(0xde00)) + "b"},
        {"surrogates the wrong way round", QString(QChar(0xde00)) + QString(QChar(0xd83d))},
        {"empty", ""},
        {"blanks", "   "},
    };
    for (const Case &c : cases) {
        Variant b = brokerOf(pebFINSYS_REPOSITORIES);
        b.call("Insert", {"%1", Variant::null(), c.text, pmeQUEUE});
        EXPECT_TRUE(b.call("submit", {ByRef(b)}) == Variant(false)) << c.name;
        EXPECT_EQ(errorOf(b), "200012") << c.name;
    }
    // The nearest names that pass: a pair of surrogates, a blank between words; each stored as it was.
    for (const QString &name : {QString::fromUtf8("Smile \xf0\x9f\x98\x80"), QStringLiteral(" a b ")}) {
        const QString id = insertAndSubmit(pebFINSYS_REPOSITORIES, Variant::null(), name, pmeQUEUE);
        EXPECT_EQ(brokerOf(pebFINSYS_REPOSITORIES)
                      .call("Find", {id})
                      .call("getColumn", {"ELEMENT_NAME"})
                      .toString(),
                  name);
    }
    // An element type that is no number, or none that fits, raises with an invalid parameter in the state.
    Variant typed = brokerOf(pebFINSYS_REPOSITORIES);
    // 1e12 and -1e12 are beyond a 32-bit integer, and the text is no number. None of them may be
    // cut down to some valid type.
    for (const Variant &type : {Variant(1e12), Variant(-1e12), Variant("banana")}) {
        typed.call("Insert", {"%typed", Variant::null(), "Typed", pmeQUEUE}); // leaves the state at 0
        ASSERT_EQ(errorOf(typed), "0");
        EXPECT_THROW(typed.call("Insert", {"%typed2", Variant::null(), "Typed", type}), EOleException)
            << type.toString().toStdString();
        EXPECT_EQ(errorOf(typed), "100005") << type.toString().toStdString();
        typed.call("ClearShadow");
    }
    const QString folder = insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "Folder", pmeFOLDER);
    Variant b = brokerOf(pebFINSYS_COMPLEXWBS);
    // The new name is judged at the submit and not when it is queued; the Find below shows the old
    // name still in place.
    b.call("update", {folder, "ELEMENT_NAME", "Tab\there", pebFINSYS_COMPLEXWBS});
    EXPECT_TRUE(b.call("submit", {ByRef(b)}) == Variant(false));
    EXPECT_EQ(errorOf(b), "200012");
    EXPECT_EQ(b.call("Find", {folder}).call("getColumn", {"ELEMENT_NAME"}).toString(), "Folder");

    const QString inner = insertAndSubmit(pebFINSYS_COMPLEXWBS, folder, "Inner", pmeFOLDER);
    const QString target = insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "Target", pmeFOLDER);
    // The copy is in the store without a submit; its folder is then looked up under the target by
    // its unchanged name.
    b.call("Copy", {target, folder, 0});
    ASSERT_EQ(errorOf(b), "0");
    const Variant copy = childNamed(b.call("select2", {target, 1, 0, true}), "Folder");
    ASSERT_FALSE(copy.isEmptyOrNull());
    EXPECT_NE(copy.call("getUid").toString(), folder);
    EXPECT_EQ(copy.call("getColumn", {"ORIGINAL_ID"}).toString(), folder);
    // The inner folder's copy must name the inner original and not the folder the copy was started
    // from, so the link is kept for each element.
    const Variant innerCopy = childNamed(b.call("select2", {copy.call("getUid"), 1, 0, true}), "Inner");
    EXPECT_EQ(innerCopy.call("getColumn", {"ORIGINAL_ID"}).toString(), inner);
}

// Moves last_used back instead of waiting, first under the default limit and then under a longer
// one set by the tool, and finally counts the sessions that are left.
TEST_F(StoreSafety, IdleSessionsExpireAndEndedOnesAreGone)
{
    Variant login = logOnAdmin();
    const QString session = login.call("getSessionID").toString();
    Variant b = brokerOf(pebFINSYS_EMPLOYEE_FILTER);
    EXPECT_FALSE(b.call("select1", {Variant::null(), -1, 0}).isNull());
    // Idle for 13 hours with the default of 12.
    changeSessions(
        QStringLiteral("UPDATE sessions SET last_used = last_used - 13 * 3600 WHERE id = '%1'").arg(session));
    // 13 hours are 46,800 seconds, beyond the 43,200 of the default 12 hours, so the read that
    // worked a moment ago is refused.
    EXPECT_TRUE(b.call("select1", {Variant::null(), -1, 0}).isNull());
    EXPECT_EQ(errorOf(b), "100001");
    // A longer limit set with the tool keeps a session idle for 13 hours.
    ASSERT_EQ(runTool({"set-setting", "test", "SESSION_IDLE_HOURS", "24"}), 0) << out.toStdString();
    login = logOnAdmin();
    const QString second = login.call("getSessionID").toString();
    // The same 46,800 seconds are now within the 86,400 of the new limit.
    changeSessions(
        QStringLiteral("UPDATE sessions SET last_used = last_used - 13 * 3600 WHERE id = '%1'").arg(second));
    // b was made under the expired session and works again after the new log-on, so a broker
    // object is not tied to the session it was made in.
    EXPECT_FALSE(b.call("select1", {Variant::null(), -1, 0}).isNull());
    // A new log-on ends the session before it; expired sessions are removed.
    logOnAdmin();
    // Three log-ons took place. The expired session and the one replaced by the last log-on must
    // both be gone from the store, not merely refused.
    EXPECT_EQ(BrokerTestHooks::SessionCount(storePath()), 1);
}

// A session may be answered from an earlier read of it; these cases prove that a change from
// outside still counts at the next request, and that a change to a different session does no harm.
TEST_F(StoreSafety, ASessionChangedByAnotherProgramIsSeenAtTheNextRequest)
{
    struct Case {
        const char *name;
        const char *change; // %1: the session id
    };
    const Case cases[] = {
        {"ended", "DELETE FROM sessions WHERE id = '%1'"},
        {"idle for 13 hours", "UPDATE sessions SET last_used = last_used - 13 * 3600 WHERE id = '%1'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString session = logOnAdmin().call("getSessionID").toString();
        Variant b = brokerOf(pebFINSYS_EMPLOYEE_FILTER);
        // Two requests first: the second answers from what the first read of the session.
        for (int i = 0; i < 2; ++i)
            ASSERT_FALSE(b.call("select1", {Variant::null(), -1, 0}).isNull());
        changeSessions(QString::fromLatin1(c.change).arg(session));
        // Nothing was called in between that could refresh the session, so this request itself has
        // to notice the change.
        EXPECT_TRUE(b.call("select1", {Variant::null(), -1, 0}).isNull());
        EXPECT_EQ(errorOf(b), "100001");
    }
    // A change to another session leaves this one as it was.
    logOnAdmin();
    Variant b = brokerOf(pebFINSYS_EMPLOYEE_FILTER);
    ASSERT_FALSE(b.call("select1", {Variant::null(), -1, 0}).isNull());
    // Changes the sessions table without touching the row in use: the session has to outlive a
    // change that is not its own.
    changeSessions("INSERT INTO sessions(id, user_id, created_at, last_used) VALUES('other', 'x', 0, 0)");
    EXPECT_FALSE(b.call("select1", {Variant::null(), -1, 0}).isNull());
    EXPECT_EQ(errorOf(b), "0");
}

// The first digit of a search text selects how its words are matched. The expected names are
// lists, so their order counts too: it is the order in which the elements were inserted.
TEST_F(StoreSafety, SearchesMatchWordsInTheStoreWithTheirModes)
{
    logOnAdmin();
    for (const char *name : {"Größe Halle", "50% off", "Under_score", "Alpha Beta", "Beta Gamma"})
        insertAndSubmit(pebFINSYS_REPOSITORIES, Variant::null(), QString::fromUtf8(name), pmeQUEUE);
    struct Case {
        const char *query;
        QStringList names;
    };
    // "3bet" finds words that begin so, "3eta" finds nothing although "Beta" contains it. Mode 1
    // needs one of the words, mode 7 all of them. A text without a digit gives the same result as
    // mode 7 here. "7GRÖSSE" finds nothing: SS is not taken for ß.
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

// Uses counters to bound the work of a search: no prepared statements left over, one conversion
// per word whatever the number of rows, and no row read for a text that is refused or cannot
// match.
TEST_F(StoreSafety, SearchesAreBoundedByTheirTextAndKeepNoStatements)
{
    logOnAdmin();
    constexpr int Rows = 40;
    for (int i = 0; i < Rows; ++i)
        insertAndSubmit(pebFINSYS_REPOSITORIES, Variant::null(), QString::fromUtf8("Größe %1").arg(i),
                        pmeQUEUE);
    Variant inner = brokerOf(pebFINSYS_REPOSITORIES).call("getBroker");
    const auto search = [&](const QString &text) { return inner.call("select", {1, "", text, 0, false}); };
    ASSERT_EQ(childNames(search(QString::fromUtf8("7größe"))).size(), Rows);

    // Every search shape is prepared for its search only; a non-ASCII word is converted once per search.
    const int kept = BrokerTestHooks::StoreStatementCount();
    const qint64 conversions = EmbeddedStore::searchWordConversions();
    int words = 0;
    // Each number of words makes a search of another shape, twelve in all, which would show as
    // twelve more statements if they were kept.
    for (int n = 1; n <= 12; ++n) {
        EXPECT_EQ(childNames(search("7" + QStringList(n, QString::fromUtf8("größe")).join(u' '))).size(),
                  Rows);
        words += n;
    }
    EXPECT_EQ(BrokerTestHooks::StoreStatementCount(), kept);
    // 1 to 12 words add up to 78 conversions. Converting per row would give 78 times 40, which is
    // 3,120.
    EXPECT_EQ(EmbeddedStore::searchWordConversions() - conversions, words);

    // Texts and words at their limits (UTF-8 bytes: 4,000 for the text, 240 for a name's word, 64 words).
    struct Case {
        const char *name;
        QString text;
        const char *error; // "0": answered
        bool scans;        // whether any row was read at all
        int rows;
    };
    const QString o = QString::fromUtf8("ö");
    // "ö" takes two bytes: with the mode digit, 1999 of them and an "a" the first text has 1 +
    // 3998 + 1 = 4,000. It is accepted, but its single word is longer than 240 bytes and no name
    // can contain it, so no row is read. In mode 1 such a word does not stop the other from
    // matching.
    const Case cases[] = {
        {"text of 4,000 bytes", "2" + o.repeated(1999) + "a", "0", false, 0},
        {"text of 4,001 bytes", "2" + o.repeated(1999) + "ab", "100011", false, 0},
        {"text of a million bytes", "7" + o.repeated(500000), "100011", false, 0},
        {"word of 240 bytes", "2" + QString(240, u'g'), "0", true, 0},
        {"word of 241 bytes", "2" + QString(241, u'g'), "0", false, 0},
        {"64 words", "7" + QStringList(64, "q").join(u' '), "0", true, 0},
        {"65 words", "7" + QStringList(65, "q").join(u' '), "100011", false, 0},
        {"a long word among others", "1größe " + QString(241, u'g'), "0", true, Rows},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Taken right before the search, so that the difference belongs to this case alone.
        const qint64 steps = EmbeddedStore::searchSteps();
        const Variant answer = search(c.text);
        EXPECT_EQ(errorOf(inner), c.error);
        EXPECT_EQ(EmbeddedStore::searchSteps() > steps, c.scans);
        // For a refused text the code and the untouched step counter are the result; there are no
        // names to compare.
        if (QString(c.error) == "0") {
            EXPECT_EQ(childNames(answer).size(), c.rows);
        }
    }
}

// Four elements of different types share the word "Ann", so the type asked for is all that can
// narrow the result.
TEST_F(StoreSafety, TheEmployeeSearchFindsTheElementTypeAsked)
{
    BrokerTestHooks::OnStore(storePath(), [](EmbeddedStore &store) {
        store.begin();
        const QString org = store.insertElement(pmeORGANIZATION, {}, "Ann Organisation");
        store.insertElement(pmeGROUP, org, "Ann Planning");
        store.insertElement(pmeDEPARTMENT, org, "Planning Ann");
        store.insertElement(pmeRESOURCE, org, "Ann Smith");
        store.commitTransaction();
    });
    logOnAdmin();
    Variant inner = brokerOf(pebFINSYS_EMPLOYEE_FILTER).call("getBroker");
    struct Case {
        Variant type;
        QStringList names;
        const char *error;
    };
    // Empty and 0 both mean any type and give all four. A type this search does not serve is
    // refused with 100005, which differs from an empty result without an error.
    const Case cases[] = {
        {pmeRESOURCE, {"Ann Smith"}, "0"},
        {pmeGROUP, {"Ann Planning"}, "0"},
        {pmeDEPARTMENT, {"Planning Ann"}, "0"},
        {Variant(), {"Ann Organisation", "Ann Planning", "Planning Ann", "Ann Smith"}, "0"},
        {0, {"Ann Organisation", "Ann Planning", "Planning Ann", "Ann Smith"}, "0"},
        {pmeQUEUE, {}, "100005"},
    };
    for (const Case &c : cases) {
        // The call takes the type by reference, and the table is const, so it gets a copy.
        Variant type = c.type;
        const Variant answer = inner.call("selectOrgFilter", {ByRef(type), "", "Ann", 0, true});
        EXPECT_EQ(childNames(answer), c.names) << type.toString().toStdString();
        EXPECT_EQ(errorOf(inner), c.error) << type.toString().toStdString();
    }
}

// A read right after the store file is changed under the program is refused, though the read needs no
// look at the path of its own: the size SQLite asks for at every read transaction is taken at the path.
TEST_F(StoreSafety, AReadRightAfterTheStoreFileChangesIsRefusedWithoutALookOfItsOwn)
{
    // The looks are counted over the whole program: the owners of earlier tests have closed their stores.
    ASSERT_TRUE(HostedStoreOwners::waitForAllEnded());
    const QString path = storePath();
    // One case moves the whole store folder away, and the backup has to stay reachable for the
    // cases after it.
    const QString backup = m_dir.path() + "/backup.sqlite"; // outside the store folder
    ASSERT_TRUE(QFile::copy(path, backup));                 // no program has the store open yet
    const QString otherPath = StorePathForServer(QStringLiteral("other"));
    // The new store is closed at once, before its file is read, so that its bytes can be written
    // over the store under test.
    EmbeddedStore::create(otherPath, 1000).reset();
    QFile otherFile(otherPath);
    ASSERT_TRUE(otherFile.open(QIODevice::ReadOnly));
    const QByteArray other = otherFile.readAll();
    const QString folder = QFileInfo(path).absolutePath();
    // Copies beside the target first and then renames over it, so the path changes to a different
    // file in one step. The system call is used because QFile::rename does not replace an existing
    // file.
    const auto replaceFrom = [](const QString &from, const QString &to) {
        ASSERT_TRUE(QFile::copy(from, to + ".new"));
        ASSERT_EQ(::rename(QFile::encodeName(to + ".new").constData(), QFile::encodeName(to).constData()), 0);
    };
    struct Case {
        const char *name;
        std::function<void()> change;
        bool refused;
    };
    const Case cases[] = {
        {"another store copied over it",
         [&] {
             // Opening for writing empties the file and fills it in place: the same file with
             // foreign content, unlike the cases that put another file at the path.
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(other);
         },
         true},
        {"truncated", [&] { ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 0), 0); }, true},
        {"removed", [&] { ASSERT_TRUE(QFile::remove(path)); }, true},
        {"renamed over by a copy of itself", [&] { replaceFrom(backup, path); }, true},
        {"its folder moved away and a copy put in its place",
         [&] {
             // The copy put in place is a valid store with the same content. It is refused because
             // it is not the file the program has opened.
             ASSERT_TRUE(QDir().rename(folder, folder + ".moved"));
             ASSERT_TRUE(QDir().mkpath(folder));
             ASSERT_TRUE(QFile::copy(backup, path));
         },
         true},
        {"only its times touched",
         [&] { ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), nullptr, 0), 0); },
         false},
        {"another program commits", [&] { change("UPDATE elements SET name = 'Moved' WHERE name = 'Org'"); },
         false},
    };
    // Every case starts from the backup with a new log-on, runs one change and looks at the very
    // next read. The two cases that are not refused show that ordinary use by others does not trip
    // the check.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The files are put back as a user would once no program has the store open.
        CoQelBroker::ResetComponent();
        // The files may be replaced only after the owner has closed the store; otherwise the
        // restoring itself would be a change under an open store.
        ASSERT_TRUE(HostedStoreOwners::waitForEnd(path));
        QDir(folder + ".moved").removeRecursively();
        // Journals left beside the old database could be applied by SQLite to the restored copy.
        EmbeddedStore::removeSideFiles(path);
        // QFile::copy does not overwrite an existing file, so the path has to be free before the
        // backup is copied back.
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(backup, path));
        logOnAdmin();
        ASSERT_TRUE(lastSubmit == Variant(true));
        Variant b = brokerOf(pebRESOURCE);
        ASSERT_TRUE(b.call("Find", {office}).isObject());
        // Taken after the first Find, so the looks needed for opening the store are not counted.
        const qint64 looks = EmbeddedStore::ownPathChecks();
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(b.call("Find", {office}).isObject());
        // Twenty reads without a look of their own. The refusals below therefore come without an
        // extra check that would cost time at every read.
        EXPECT_EQ(EmbeddedStore::ownPathChecks() - looks, 0);
        c.change();
        if (c.refused) {
            // The first read after the change has to fail. A wrong answer given once before the
            // change is noticed would already be a failure.
            EXPECT_THROW(b.call("Find", {office}), EOleException);
            EXPECT_EQ(b.call("getRequestError").toInt(), 100012);
        } else {
            EXPECT_TRUE(b.call("Find", {office}).isObject());
            EXPECT_EQ(b.call("getRequestError").toInt(), 0);
        }
    }
    CoQelBroker::ResetComponent();
    QDir(folder + ".moved").removeRecursively();
}

} // namespace
