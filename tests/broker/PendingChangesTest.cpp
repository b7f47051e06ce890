/*
 * Checks how changes are collected before they reach the store. Insert, update and Delete are held
 * per broker kind and can be seen from any broker of that kind, until submit writes them together
 * or ClearShadow drops them. New elements carry a temporary uid such as "%1" until the commit
 * gives them a stored id. Copy and Move take effect at once. The tests also make requests fail on
 * purpose, to settle which calls raise, which only keep an error code, and what remains pending
 * afterwards.
 */
#include "tests/support/BrokerFixture.h"
#include <functional>

namespace
{

class PendingChanges : public BrokerFixture
{
protected:
    // The base set-up has to run first, as the log-on needs what it prepares. A failed assertion
    // here keeps the test body from running, so no test goes on without a session.
    void SetUp() override
    {
        BrokerFixture::SetUp();
        logOnAdmin();
        ASSERT_TRUE(lastSubmit == Variant(true));
    }
    // Uses a new broker on each call, so the names are what any broker of the kind would see.
    // Pending inserts are among them, so a name in this list is no proof that it is stored.
    static QStringList rootNames(int kind)
    {
        return childNames(brokerOf(kind).call("select2", {Variant::null(), 0, 0, true}));
    }
};

TEST_F(PendingChanges, InsertAndUpdatesUnderATemporaryUidCommitFromAnyBrokerOfTheKind)
{
    Variant grid = brokerOf(pebFINSYS_REPOSITORIES);
    Variant node = grid.call("Insert", {"%1", Variant::null(), "", pmeQUEUE});
    ASSERT_TRUE(node.isObject());
    EXPECT_EQ(node.call("getUid").toString(), "%1");

    // A second broker of the same kind (the dialog's controller) sees and extends the pending insert.
    Variant nab = brokerOf(pebFINSYS_REPOSITORIES);
    ASSERT_TRUE(nab.call("Find", {"%1"}).isObject());
    nab.call("update", {"%1", "ELEMENT_NAME", "QELR", pebFINSYS_REPOSITORIES});
    nab.call("update", {"%1", "HOST_NAME", "Q.NEW", pebFINSYS_REPOSITORIES});
    EXPECT_EQ(nab.call("Find", {"%1"}).call("getColumn", {"HOST_NAME"}).toString(), "Q.NEW");
    EXPECT_TRUE(rootNames(pebFINSYS_REPOSITORIES).contains("QELR"));
    // Pending changes belong to their kind: another kind's submit leaves them.
    Variant other = brokerOf(pebFINSYS_COMPLEXWBS);
    // Submitting with nothing pending for the kind succeeds, and it must not pick up the queue
    // waiting under the other kind.
    EXPECT_TRUE(other.call("submit", {ByRef(other)}).toBool());
    EXPECT_TRUE(nab.call("Find", {"%1"}).isObject());

    // The submit comes from the first broker although the updates were made on the second: the
    // pending changes belong to the kind, not to the object that made them.
    ASSERT_TRUE(grid.call("Submit", {ByRef(grid)}) == Variant(true));
    EXPECT_EQ(grid.call("getBroker").call("GetError").toString(), "0");
    // The node returned by Insert follows its element: the same object that answered "%1" before
    // the commit now answers the stored id of 32 characters.
    const QString id = node.call("getUid").toString();
    EXPECT_EQ(id.size(), 32);
    EXPECT_FALSE(id.contains(u'%'));
    const Variant row = grid.call("getData").call("findByUid", {id});
    ASSERT_TRUE(row.isObject());
    EXPECT_EQ(row.call("getColumn", {"HOST_NAME"}).toString(), "Q.NEW");
    EXPECT_EQ(row.call("getColumn", {"CHILD_COUNT"}).toInt(), 0);
    EXPECT_EQ(row.call("getColumn", {"ORIGINAL_ID"}).toString(), id);
    EXPECT_EQ(row.call("getColumn", {"SECURITY_ID"}).toString(), "");
    // The temporary uid keeps answering the stored element.
    EXPECT_EQ(grid.call("Find", {"%1"}).call("getUid").toString(), id);

    // Stored for good: a new session reads it back.
    CoQelBroker::ResetComponent();
    logOnAdmin();
    EXPECT_TRUE(rootNames(pebFINSYS_REPOSITORIES).contains("QELR"));

    Variant del = brokerOf(pebFINSYS_REPOSITORIES);
    EXPECT_TRUE(del.call("Delete", {id, Variant::null(), "X"}).toBool());
    EXPECT_TRUE(del.call("submit", {ByRef(del)}).toBool());
    EXPECT_FALSE(rootNames(pebFINSYS_REPOSITORIES).contains("QELR"));
    // A missing element is reported in two ways: Empty when only the uid is given, Null when a
    // parent is passed too.
    EXPECT_TRUE(del.call("find", {id}).isEmpty());
    EXPECT_TRUE(del.call("find", {id, Variant::null()}).isNull());
}

TEST_F(PendingChanges, AFailingCommitRollsEverythingBack)
{
    Variant wbs = brokerOf(pebFINSYS_COMPLEXWBS);
    wbs.call("Insert", {"%1", Variant::null(), "Good folder", pmeFOLDER});
    wbs.call("update", {"%1", "REFERENCE_NUMBER", "R-1", pebFINSYS_COMPLEXWBS});
    // The folder alone would be accepted; the project at the root is what the server refuses with
    // 200003. Both go in one submit, so the folder must not survive either.
    wbs.call("Insert", {"%2", Variant::null(), "Project at the root", pmePROJECT});
    EXPECT_TRUE(wbs.call("submit", {ByRef(wbs)}) == Variant(false));
    EXPECT_EQ(wbs.call("getRequestError").toInt(), 200003);
    EXPECT_EQ(errorOf(wbs), "200003");
    // As this list also shows pending inserts, an empty one proves two things: the good folder was
    // not stored, and it is no longer waiting.
    EXPECT_TRUE(rootNames(pebFINSYS_COMPLEXWBS).isEmpty());
    // The temporary uid of the rolled-back insert stays unmapped; deleting it is harmless.
    EXPECT_TRUE(wbs.call("Find", {"%1"}).isEmpty());
    wbs.call("Delete", {"%1", Variant::null(), "X"});
    EXPECT_TRUE(wbs.call("submit", {ByRef(wbs)}).toBool());
}

TEST_F(PendingChanges, ClearShadowDropsThePendingChanges)
{
    Variant b = brokerOf(pebFINSYS_REPOSITORIES);
    b.call("Insert", {"%1", Variant::null(), "Dropped", pmeQUEUE});
    b.call("ClearShadow");
    EXPECT_TRUE(b.call("Find", {"%1"}).isEmpty());
    // With the insert dropped there is nothing to send, and submit still answers true.
    EXPECT_TRUE(b.call("submit", {ByRef(b)}).toBool());
    EXPECT_FALSE(rootNames(pebFINSYS_REPOSITORIES).contains("Dropped"));
}

TEST_F(PendingChanges, LostConnectionAndInjectedFailures)
{
    Variant b = brokerOf(pebFINSYS_EMPLOYEE_FILTER);
    // Arms a failure for one request only. Without an argument the code is 100012, the one for a
    // lost connection; further down another code is passed in.
    BrokerTestHooks::FailNextRequest();
    EXPECT_TRUE(b.call("select1", {Variant::null(), 1, 0}).isNull());
    // The code can be read by both roads, and reading it does not clear it. It goes back to "0"
    // with the next request that succeeds.
    EXPECT_EQ(b.call("getBroker").call("GetError").toString(), "100012");
    EXPECT_EQ(b.call("getRequestError").toInt(), 100012);
    // The next request reaches the store again.
    EXPECT_EQ(childNames(b.call("select1", {Variant::null(), 1, 0})), QStringList{"Org"});
    EXPECT_EQ(errorOf(b), "0");

    Variant q = brokerOf(pebFINSYS_REPOSITORIES);
    q.call("Insert", {"%1", Variant::null(), "Q", pmeQUEUE});
    BrokerTestHooks::FailNextRequest("200029");
    EXPECT_TRUE(q.call("submit", {ByRef(q)}) == Variant(false));
    EXPECT_EQ(q.call("getRequestError").toInt(), 200029);
    // The failed insert is gone from the pending changes too, or this list would still show it.
    EXPECT_FALSE(rootNames(pebFINSYS_REPOSITORIES).contains("Q"));
}

TEST_F(PendingChanges, RequestsWithoutASessionAreRefused)
{
    // SetUp has already opened a session, so it is dropped first; the refused log-on then leaves
    // the broker without one.
    CoQelBroker::ResetComponent();
    logOn("admin", "wrong");
    Variant b = brokerOf(pebFINSYS_REPOSITORIES);
    EXPECT_THROW(b.call("select2", {Variant::null(), 0, 0, true}), EOleException);
    EXPECT_EQ(b.call("getRequestError").toInt(), 100001);
    // Insert does not raise without a session. It keeps 100001 as the error, and the submit after
    // it answers false with the same code.
    b.call("Insert", {"%1", Variant::null(), "Q", pmeQUEUE});
    EXPECT_EQ(errorOf(b), "100001");
    EXPECT_TRUE(b.call("submit", {ByRef(b)}) == Variant(false));
    EXPECT_EQ(b.call("getRequestError").toInt(), 100001);
    // A broker kind out of range is an automation error.
    EXPECT_THROW(b.put("brokerType", 467), EOleException);
    EXPECT_THROW(b.call("NoSuchMember"), EOleException);
}

TEST_F(PendingChanges, NodesAndCursorsAnswerTheirMembers)
{
    Variant b = brokerOf(pebFINSYS_EMPLOYEE_FILTER);
    const Variant tree = b.call("select1", {Variant::null(), -1, 0});
    ASSERT_TRUE(tree.isArray());
    const Variant org = tree.at(0).call("getChild");
    EXPECT_EQ(org.call("getColumn", {"TYPE_ID"}).toInt(), pmeORGANIZATION);
    EXPECT_EQ(org.call("GetIntColumn", {"CHILD_COUNT"}).toInt(), 1);
    // An unknown column gives Null, while a missing neighbour gives Empty; the two answers must
    // stay distinct.
    EXPECT_TRUE(org.call("getColumn", {"NO_SUCH_COLUMN"}).isNull());
    EXPECT_TRUE(org.call("next").isEmpty());
    // The same node seen through its early-bound interface must agree with the late-bound reads
    // above.
    auto asNode = org.as<_TreeNode>();
    ASSERT_TRUE(asNode);
    EXPECT_EQ(asNode->name(), "Org");
    EXPECT_EQ(asNode->elementType(), pmeORGANIZATION);
    // One level below the organisation: its office, whose resources come with their values.
    const Variant level = b.call("select1", {org.call("getUid"), 1, 0});
    const Variant officeNode = childNamed(level, "Office");
    ASSERT_TRUE(officeNode.isObject());
    const Variant people = b.call("select1", {officeNode.call("getUid"), 2, 0});
    // The order is part of the check, and it is not alphabetical: "Plain User" comes before
    // "Expired User".
    EXPECT_EQ(childNames(people), (QStringList{"Admin User", "Plain User", "Expired User"}));
    EXPECT_EQ(childNamed(people, "Admin User").call("getColumn", {"CLEARANCE_LEVEL_1"}).toInt(),
              AdministrationRight);

    // select5 gives an array of a row set whose first row holds the element.
    Variant wizard = brokerOf(pebWORKFLOW_WIZARD_BROKER);
    const Variant r = wizard.call("select5", {adminId, 1, 1, false, true, true, Variant::null()});
    ASSERT_TRUE(r.isArray());
    const Variant rows = r.at(0);
    // getChild and FindByColumnValue answer before next has been called and do not move the
    // cursor: the first next below still finds the single row, and the second finds none.
    EXPECT_EQ(rows.call("getChild").call("getColumn", {"ELEMENT_NAME"}).toString(), "Admin User");
    EXPECT_EQ(rows.call("getColumnCount").toInt(), rows.call("getColumnNames").count());
    EXPECT_TRUE(rows.call("FindByColumnValue", {"ELEMENT_NAME", "Admin User"}).isObject());
    EXPECT_TRUE(rows.call("FindByColumnValue", {"ELEMENT_NAME", "Nobody"}).isEmpty());
    EXPECT_TRUE(rows.call("next").toBool());
    EXPECT_EQ(rows.call("getColumn", {"ELEMENT_ID"}).toString(), adminId);
    EXPECT_FALSE(rows.call("next").toBool());
    EXPECT_TRUE(rows.call("getBroker").isObject());
}

} // namespace

namespace
{

// Which failed requests raise: those whose callers read no error state. The tree list reads the error text
// after child selects (select1, a page's select or selectOrgFilter standing in for it, getAssigned) and
// after copy and move; the log-on and the pages read submit's result. Those keep the error instead.
TEST_F(PendingChanges, FailedRequestsRaiseUnlessTheCallerReadsTheError)
{
    // Stored before any failure is armed, because the cases below need an element that exists.
    const QString queue = insertAndSubmit(pebFINSYS_REPOSITORIES, Variant::null(), "QFAIL", pmeQUEUE);
    Variant b = brokerOf(pebFINSYS_REPOSITORIES);
    Variant inner = b.call("getBroker");
    struct Case {
        const char *name;
        // The request is wrapped in a function so that it is sent only when the loop calls it,
        // after the failure has been armed.
        std::function<Variant()> call;
        bool raises;
    };
    const std::vector<Case> cases = {
        {"select2",
         [&] {
             return b.call("select2", {Variant::null(), -1, 0, true});
         },
         true},
        {"Find", [&] { return b.call("Find", {queue}); }, true},
        {"Find with parent",
         [&] {
             return b.call("Find", {queue, Variant::null()});
         },
         true},
        {"select5",
         [&] {
             return b.call("select5", {queue, 1, 1, false, true, true, Variant::null()});
         },
         true},
        {"IsCheckedOutByMe", [&] { return b.call("IsCheckedOutByMe", {queue}); }, true},
        {"findByUid", [&] { return b.call("getData").call("findByUid", {queue}); }, true},
        {"selectRTF",
         [&] {
             return inner.call("selectRTF", {queue, "NOTES"});
         },
         true},
        {"select of a table type",
         [&] {
             return inner.call("select", {pttNONE, queue, "NOTES"});
         },
         true},
        {"select of a key",
         [&] {
             return inner.call("select", {queue, "NOTES"});
         },
         true},
        {"selectNoCache",
         [&] {
             return inner.call("selectNoCache", {"", 0});
         },
         true},
        {"UpdateClob",
         [&] {
             return inner.call("UpdateClob", {queue, pttNONE, "t"});
         },
         true},
        {"loadSettings", [&] { return b.call("loadSettings"); }, true},
        {"select1",
         [&] {
             return b.call("select1", {Variant::null(), 0, 0});
         },
         false},
        {"getAssigned",
         [&] {
             return b.call("getAssigned", {queue, 1});
         },
         false},
        {"page select",
         [&] {
             return inner.call("select", {0, Variant::null(), "", 0, false});
         },
         false},
        {"selectOrgFilter",
         [&] {
             return inner.call("selectOrgFilter", {pmeRESOURCE, "", "Adm", 0, true});
         },
         false},
        {"Copy",
         [&] {
             return b.call("Copy", {QString(), queue, 1});
         },
         false},
        {"Move",
         [&] {
             return b.call("Move", {QString(), queue, 5});
         },
         false},
        {"submit",
         [&] {
             // The armed failure has to meet the submit and not this update. The last check of the
             // test relies on that: HOST_NAME must not become "H".
             b.call("update", {queue, "HOST_NAME", "H", pebFINSYS_REPOSITORIES});
             return b.call("submit", {ByRef(b)});
         },
         false},
    };
    for (const Case &c : cases) {
        BrokerTestHooks::FailNextRequest();
        if (c.raises) {
            EXPECT_THROW(c.call(), EOleException) << c.name;
        } else {
            const Variant answer = c.call();
            // The calls that do not raise differ in what they return, so Null, Empty and false are
            // all accepted as the sign of failure.
            EXPECT_TRUE(answer.isEmptyOrNull() || answer == Variant(false)) << c.name;
        }
        EXPECT_EQ(errorOf(b), "100012") << c.name;
        EXPECT_EQ(b.call("getRequestError").toInt(), 100012) << c.name;
        // The next request reaches the store and clears the error text.
        EXPECT_TRUE(b.call("Find", {queue}).isObject()) << c.name;
        EXPECT_EQ(errorOf(b), "0") << c.name;
    }
    // The submit case left its update unsaved, and the failed submit discarded it. A value here
    // would mean that it was written or is still pending.
    EXPECT_EQ(b.call("Find", {queue}).call("getColumn", {"HOST_NAME"}).toString(), "");
}

// The XML page and the description edit of the address book submit on a fresh broker and read only the
// error text, without ClearShadow: a failed submit must not leave its changes to fail every later submit.
TEST_F(PendingChanges, AFailedSubmitDoesNotPoisonTheNextSubmitOfItsKind)
{
    const QString queue = insertAndSubmit(pebFINSYS_REPOSITORIES, Variant::null(), "QNEXT", pmeQUEUE);
    Variant first = brokerOf(pebFINSYS_REPOSITORIES);
    // No element has this uid, so the submit fails with 200004 and takes the valid change to the
    // queue below down with it.
    first.call("update", {QString(32, u'f'), "DESCRIPTION", "gone", pebFINSYS_REPOSITORIES});
    first.call("update", {queue, "DESCRIPTION", "with the failure", pebFINSYS_REPOSITORIES});
    first.call("Submit");
    EXPECT_EQ(errorOf(first), "200004");

    Variant second = brokerOf(pebFINSYS_REPOSITORIES);
    second.call("update", {queue, "HOST_NAME", "Q.LATER", pebFINSYS_REPOSITORIES});
    second.call("Submit");
    EXPECT_EQ(errorOf(second), "0");
    const Variant row = second.call("Find", {queue});
    EXPECT_EQ(row.call("getColumn", {"HOST_NAME"}).toString(), "Q.LATER");
    // The description from the failed submit must be neither stored nor carried along by the
    // second one, which wrote only HOST_NAME.
    EXPECT_EQ(row.call("getColumn", {"DESCRIPTION"}).toString(), "");
}

// Copy and move are followed by ClearShadow in the tree list whatever their outcome: they must not wait
// for a submit.
TEST_F(PendingChanges, CopyAndMoveOutliveTheClearShadowThatFollows)
{
    const QString a = insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "A", pmeFOLDER);
    const QString b = insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "B", pmeFOLDER);
    const QString c = insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "C", pmeFOLDER);
    Variant t = brokerOf(pebFINSYS_COMPLEXWBS);
    // The target comes first, then the element. B is copied under A and stays at the root, while
    // the Move below takes C away from the root.
    t.call("Copy", {a, b, 0});
    EXPECT_EQ(errorOf(t), "0");
    t.call("ClearShadow");
    t.call("Move", {a, c, 4});
    EXPECT_EQ(errorOf(t), "0");
    t.call("ClearShadow");
    // Starting over with a new session makes sure that the lists come from the store and not from
    // memory.
    CoQelBroker::ResetComponent();
    logOnAdmin();
    QStringList underA = childNames(brokerOf(pebFINSYS_COMPLEXWBS).call("select2", {a, -1, 0, true}));
    // Sorted because the order under A is not what is tested; only the two names count.
    underA.sort();
    EXPECT_EQ(underA, (QStringList{"B", "C"}));
    EXPECT_EQ(childNames(brokerOf(pebFINSYS_COMPLEXWBS).call("select2", {Variant::null(), -1, 0, true})),
              (QStringList{"A", "B"}));
}

} // namespace
