/*
 * Drives the brokers through late-bound calls, as a client would, and checks the answer codes
 * against what the embedded store then holds. Inserts, updates, deletes and assignments are queued
 * on a broker and take effect at its submit, while copies and moves are judged straight after the
 * call; the broker then gives the error, "0" meaning success. The first fixture works as the
 * administrator and covers the rules of the data itself. The second builds a small tree and
 * switches between users to cover the right needed to change it. Many tests run a table of cases
 * on one shared store, so the order of the rows matters.
 */
#include "tests/support/BrokerFixture.h"

namespace
{

// The three helpers queue one request on a broker of the given kind, submit it and return the
// error code as text, so a test can compare a refusal and a success in the same way.
class StoreRules : public BrokerFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to run before the log-on. A failed assertion here is fatal to the
        // set-up, so GoogleTest skips the test body instead of running it without a session.
        BrokerFixture::SetUp();
        logOnAdmin();
        ASSERT_TRUE(lastSubmit == Variant(true));
    }
    // Inserts one element and submits; returns the error text.
    QString tryInsert(int kind, const Variant &parent, int type)
    {
        Variant b = brokerOf(kind);
        // The temporary uid is a percent sign and a number: with the counter at 0 it becomes
        // "%5001", with 1 "%5002". Raising the counter first gives every call in a test its own
        // uid, even after a refused insert.
        b.call("Insert", {QStringLiteral("%%1").arg(++m_counter + 5000), parent, "x", type});
        b.call("submit", {ByRef(b)});
        return errorOf(b);
    }
    QString update(int kind, const QString &uid, const QString &key, const QString &value)
    {
        Variant b = brokerOf(kind);
        b.call("update", {uid, key, value, kind});
        b.call("submit", {ByRef(b)});
        return errorOf(b);
    }
    QString remove(int kind, const QString &uid)
    {
        Variant b = brokerOf(kind);
        b.call("Delete", {uid, Variant::null(), "X"});
        b.call("submit", {ByRef(b)});
        return errorOf(b);
    }
};

TEST_F(StoreRules, ComplexWbsParentRules)
{
    const QString folder = insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "Folder", pmeFOLDER);
    const QString project = insertAndSubmit(pebFINSYS_COMPLEXWBS, folder, "Project", pmePROJECT);
    struct Case {
        const char *name;
        Variant parent;
        int type;
        const char *error;
    };
    // Rows that succeed leave their element in the store, so the tree grows while the table runs.
    // The rule behind 200003 is that a folder goes at the root or under a folder, and a project
    // only under a folder. The missing parent is a well-formed uid of 32 letters that belongs to
    // no element. The last row uses a valid parent, so the type is the one thing wrong with it.
    const Case cases[] = {
        {"folder at the root", Variant::null(), pmeFOLDER, "0"},
        {"folder under a folder", folder, pmeFOLDER, "0"},
        {"project under a folder", folder, pmePROJECT, "0"},
        {"project at the root", Variant::null(), pmePROJECT, "200003"},
        {"folder under a project", project, pmeFOLDER, "200003"},
        {"project under a project", project, pmePROJECT, "200003"},
        {"under a missing parent", QString(32, u'a'), pmeFOLDER, "200003"},
        {"element type out of range", folder, 400, "100005"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tryInsert(pebFINSYS_COMPLEXWBS, c.parent, c.type), c.error) << c.name;
    // The refused inserts under the project must not have touched it, so its state still reads
    // "0".
    EXPECT_EQ(
        brokerOf(pebFINSYS_COMPLEXWBS).call("Find", {project}).call("getColumn", {"FS_STATE"}).toString(),
        "0");
}

TEST_F(StoreRules, CopyAndMoveKeepTheTreeSound)
{
    // The starting tree is a chain: A holds B, and B holds P.
    const QString a = insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "A", pmeFOLDER);
    const QString b = insertAndSubmit(pebFINSYS_COMPLEXWBS, a, "B", pmeFOLDER);
    const QString p = insertAndSubmit(pebFINSYS_COMPLEXWBS, b, "P", pmePROJECT);
    // Set before any copy is made, so that the copied project can later be recognised by a value
    // that came from the original.
    update(pebFINSYS_COMPLEXWBS, p, "REFERENCE_NUMBER", "R-7");
    Variant t = brokerOf(pebFINSYS_COMPLEXWBS);
    struct Case {
        const char *name;
        const char *member;
        QString target;
        QString uids;
        const char *error;
    };
    // The order of the rows is part of the test. The four refused ones come first and must leave
    // the chain as it is. The copy of B then runs while B still holds P, so the copy gets a
    // project of its own; with the last two rows swapped it would be empty.
    const Case cases[] = {
        {"copy a folder under its own child", "Copy", b, a, "200071"},
        {"move a folder under its own child", "Move", b, a, "200071"},
        {"move onto itself", "Move", a, a, "200066"},
        {"move a project to the root", "Move", QString(), p, "200003"},
        {"copy a folder into its parent", "Copy", a, b, "0"},
        {"move a project up", "Move", a, p, "0"},
    };
    for (const Case &c : cases) {
        // Copy and Move carry out the work themselves, so no submit follows. The error is read
        // before ClearShadow, and the same broker then serves the next row.
        t.call(c.member, {c.target, c.uids, 0});
        EXPECT_EQ(errorOf(t), c.error) << c.name;
        t.call("ClearShadow");
    }
    // A now holds B, P itself and the copy of B (with its own copy of P), in the order they came.
    const QStringList underA = childNames(t.call("select2", {a, 1, 0, true}));
    // Children are listed by creation, not by arrival under the parent: the original B, then P,
    // which is older than the copy although it was moved in after it, then the copy of B.
    EXPECT_EQ(underA, (QStringList{"B", "P", "B"}));
    EXPECT_TRUE(childNames(t.call("select2", {b, 1, 0, true})).isEmpty());
    // The stored child count must follow the moves: A went from 1 to 2 with the copy and to 3 with
    // P, while the original B fell from 1 to 0.
    EXPECT_EQ(t.call("Find", {a}).call("getColumn", {"CHILD_COUNT"}).toInt(), 3);
    EXPECT_EQ(t.call("Find", {b}).call("getColumn", {"CHILD_COUNT"}).toInt(), 0);
    // getChild gives the first child and each next steps to the following sibling, so two steps
    // reach the third, the copy of B. This relies on the order checked above.
    const Variant copyOfB = t.call("select2", {a, 1, 0, true}).call("getChild").call("next").call("next");
    const Variant copiedP = t.call("select2", {copyOfB.call("getUid"), 1, 0, true}).call("getChild");
    ASSERT_TRUE(copiedP.isObject());
    // A copy gets a uid of its own; sharing the original's would make the two projects one
    // element.
    EXPECT_NE(copiedP.call("getUid").toString(), p);
    // Deleting the copy takes one child from A, 3 down to 2, and must leave the original B and the
    // moved P alone.
    EXPECT_EQ(remove(pebFINSYS_COMPLEXWBS, copyOfB.call("getUid").toString()), "0");
    EXPECT_EQ(t.call("Find", {a}).call("getColumn", {"CHILD_COUNT"}).toInt(), 2);
    // The node was fetched before its parent was deleted and still answers from what it holds,
    // which shows that the copy took the reference number over.
    EXPECT_EQ(copiedP.call("getColumn", {"REFERENCE_NUMBER"}).toString(), "R-7");
}

TEST_F(StoreRules, DeletingWhatIsInUseIsRefused)
{
    const QString used = insertAndSubmit(pebFINSYS_REPOSITORIES, Variant::null(), "QUSED", pmeQUEUE);
    const QString listed = insertAndSubmit(pebFINSYS_REPOSITORIES, Variant::null(), "QLISTED", pmeQUEUE);
    const QString spare = insertAndSubmit(pebFINSYS_REPOSITORIES, Variant::null(), "QSPARE", pmeQUEUE);
    const QString folder = insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "F", pmeFOLDER);
    const QString project = insertAndSubmit(pebFINSYS_COMPLEXWBS, folder, "P", pmePROJECT);
    // A project refers to its repository by name, not by uid, so the check on deletion has to
    // compare names. The manager in the next update is referred to by uid.
    ASSERT_EQ(update(pebFINSYS_COMPLEXWBS, project, "TARGET_REPOSITORY", "QUSED"), "0");
    ASSERT_EQ(update(pebFINSYS_COMPLEXWBS, project, "MANAGER_ID", plainId), "0");
    // The project shows the full name of its manager, looked up from the uid just stored.
    EXPECT_EQ(
        brokerOf(pebFINSYS_COMPLEXWBS).call("Find", {project}).call("getColumn", {"FULL_NAME"}).toString(),
        "Plain User");
    // The resource's repositories are a list separated by semicolons. "QSPAREX" begins with
    // "QSPARE" on purpose: a plain substring search would take QSPARE for used, and its deletion,
    // expected to succeed below, would be refused.
    ASSERT_EQ(update(pebFINSYS_EMPLOYEE_FILTER, plainId, "DESCRIPTION", "QSPAREX;QLISTED;"), "0");
    const QString account =
        insertAndSubmit(pebFINSYS_SHAREDFERROWACC, Variant::null(), "Acc", pmeSHAREDACCOUNT);
    Variant assign = brokerOf(pebFINSYS_SHAREDFERROWACC);
    assign.call("Assign", {"%77", project, "Acc", pmeSHAREDACCOUNT, account});
    ASSERT_TRUE(assign.call("submit", {ByRef(assign)}).toBool());

    struct Case {
        const char *name;
        int kind;
        QString uid;
        const char *error;
    };
    // The rows build on each other. The spare repository is deleted once and then reported as
    // 200006 because it is gone. The account is refused while the project holds it; deleting the
    // folder removes the project and the assignment with it, after which the same account can be
    // deleted.
    const Case cases[] = {
        {"repository a project targets", pebFINSYS_REPOSITORIES, used, "200030"},
        {"repository in a resource's list", pebFINSYS_REPOSITORIES, listed, "200030"},
        {"assigned shared account", pebFINSYS_SHAREDFERROWACC, account, "200030"},
        {"resource that manages a project", pebFINSYS_EMPLOYEE_FILTER, plainId, "200030"},
        {"the logged-on user's office", pebFINSYS_EMPLOYEE_FILTER, office, "200030"},
        {"unused repository", pebFINSYS_REPOSITORIES, spare, "0"},
        {"already deleted", pebFINSYS_REPOSITORIES, spare, "200006"},
        {"folder with its project and assignment", pebFINSYS_COMPLEXWBS, folder, "0"},
        {"account once unassigned with its project", pebFINSYS_SHAREDFERROWACC, account, "0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(remove(c.kind, c.uid), c.error) << c.name;
    // Only the folder was named in the delete, so finding nothing here shows that the project
    // below it went too.
    EXPECT_TRUE(brokerOf(pebFINSYS_COMPLEXWBS).call("Find", {project}).isEmpty());
}

TEST_F(StoreRules, AssignmentsOfSharedAccounts)
{
    const QString folder = insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "F", pmeFOLDER);
    const QString wbs = insertAndSubmit(pebFINSYS_COMPLEXWBS, folder, "W", pmePROJECT);
    const QString account =
        insertAndSubmit(pebFINSYS_SHAREDFERROWACC, Variant::null(), "Acc", pmeSHAREDACCOUNT);
    // A work item needs an account above it. The next line tries one at the root and gets the same
    // 200003 as a misplaced folder or project.
    insertAndSubmit(pebFINSYS_SHAREDFERROWACC, account, "Item", pmeWORKITEM);
    EXPECT_EQ(tryInsert(pebFINSYS_SHAREDFERROWACC, Variant::null(), pmeWORKITEM), "200003");

    Variant lower = brokerOf(pebFINSYS_SHAREDFERROWACC);
    // The Add button: a temporary uid, the complex WBS as parent and the account's original id.
    const Variant node = lower.call("Assign", {"%50", wbs, "Acc", pmeSHAREDACCOUNT, account});
    ASSERT_TRUE(lower.call("submit", {ByRef(lower)}).toBool());
    // The node was returned before the submit with a temporary uid. After it, the same node
    // carries the account's uid, so a client holding the node can go on using it.
    EXPECT_EQ(node.call("getUid").toString(), account);
    Variant rows = lower.call("getAssigned", {wbs, 0});
    auto cursor = rows.as<IQelRowCursor>();
    ASSERT_TRUE(cursor);
    // The cursor starts before the first row, so one step is needed before a column can be read.
    // The second step further down must fail, which proves that there is exactly one assignment.
    ASSERT_TRUE(cursor->nextRow());
    EXPECT_EQ(rows.call("getColumn", {"ELEMENT_ID"}).toString(), account);
    EXPECT_GE(cursor->columnIndex("LEVEL_ID"), 0);
    EXPECT_FALSE(cursor->nextRow());
    // The account's work items come as the children of the assigned account.
    Variant items = lower.call("getAssigned", {account, 0});
    EXPECT_TRUE(items.call("next").toBool());
    EXPECT_EQ(items.call("getColumn", {"ELEMENT_NAME"}).toString(), "Item");

    // A drop: the node carries the account's uid, the destination is the complex WBS.
    lower.call("Assign", {account, wbs, "Acc", pmeSHAREDACCOUNT, wbs});
    // The account is already assigned to this element, so the drop is refused as a duplicate with
    // 200015. It also shows that the account is found in the first argument when the last one
    // names the complex WBS.
    EXPECT_FALSE(lower.call("submit", {ByRef(lower)}).toBool());
    EXPECT_EQ(lower.call("getRequestError").toInt(), 200015);
    lower.call("UnAssign", {account, wbs});
    EXPECT_TRUE(lower.call("submit", {ByRef(lower)}).toBool());
    lower.call("UnAssign", {account, wbs});
    // The first UnAssign removed the assignment, so repeating it finds nothing to remove and
    // answers 200045 instead of passing silently.
    EXPECT_FALSE(lower.call("submit", {ByRef(lower)}).toBool());
    EXPECT_EQ(lower.call("getRequestError").toInt(), 200045);
    EXPECT_FALSE(lower.call("getAssigned", {wbs, 0}).call("next").toBool());
}

TEST_F(StoreRules, AssignAndUnAssignTakeTheirArgumentsInEitherOrderAndRefuseTwoAccounts)
{
    const QString folder = insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "F", pmeFOLDER);
    const QString wbs = insertAndSubmit(pebFINSYS_COMPLEXWBS, folder, "W", pmePROJECT);
    const QString accA = insertAndSubmit(pebFINSYS_SHAREDFERROWACC, Variant::null(), "A", pmeSHAREDACCOUNT);
    const QString accB = insertAndSubmit(pebFINSYS_SHAREDFERROWACC, Variant::null(), "B", pmeSHAREDACCOUNT);
    Variant lower = brokerOf(pebFINSYS_SHAREDFERROWACC);
    // Reads the assignments straight from the store, so the checks do not depend on what a broker
    // has cached. The ids are sorted because the order of the rows is not part of the rule.
    const auto assignedIds = [&] {
        QStringList ids = BrokerTestHooks::WithStore(storePath(), [&](EmbeddedStore &store) {
            QStringList found;
            for (const RowPtr &r : store.assignedAccounts(wbs))
                found << r->value("ELEMENT_ID");
            return found;
        });
        ids.sort();
        return ids;
    };
    // Two different accounts in one assignment name no single account: refused, nothing stored.
    lower.call("Assign", {accA, wbs, "A", pmeSHAREDACCOUNT, accB});
    EXPECT_FALSE(lower.call("submit", {ByRef(lower)}).toBool());
    EXPECT_EQ(lower.call("getRequestError").toInt(), 100005);
    EXPECT_EQ(assignedIds(), QStringList());
    // The same account twice is one account.
    lower.call("Assign", {accA, wbs, "A", pmeSHAREDACCOUNT, accA});
    ASSERT_TRUE(lower.call("submit", {ByRef(lower)}).toBool());
    lower.call("Assign", {"%71", wbs, "B", pmeSHAREDACCOUNT, accB});
    ASSERT_TRUE(lower.call("submit", {ByRef(lower)}).toBool());
    // One assignment for A, although A was named twice, and one for B make two.
    EXPECT_EQ(assignedIds().size(), 2);
    // Remove names the complex WBS first and the account second; the tree's delete the other way round.
    lower.call("UnAssign", {wbs, accA});
    ASSERT_TRUE(lower.call("submit", {ByRef(lower)}).toBool());
    EXPECT_EQ(assignedIds(), QStringList{accB});
    lower.call("UnAssign", {accB, wbs});
    ASSERT_TRUE(lower.call("submit", {ByRef(lower)}).toBool());
    EXPECT_EQ(assignedIds(), QStringList());
}

TEST_F(StoreRules, XmlMessagesAreListedResentAndDeleted)
{
    // The messages are written directly to the store. The twelve values are read back below by
    // position from 0, so "QELR01" is column 7 and the time is column 11.
    BrokerTestHooks::OnStore(storePath(), [](EmbeddedStore &store) {
        store.addXmlMessage(
            {"MSG1", "4", "", "ACC-1", "N", "PM", "555", "QELR01", "N", "0", "Proj", "2024-03-01 10:00:00"});
        store.addXmlMessage(
            {"MSG2", "5", "Second", "ACC-2", "N", "PM", "555", "QELR02", "N", "0", "Proj", "2024-03-02"});
    });
    Variant b = brokerOf(pebFINSYS_XML_MESSAGING);
    Variant rows = b.call("getBroker").call("selectNoCache", {"", 0});
    ASSERT_TRUE(rows.call("next").toBool());
    EXPECT_EQ(rows.call("getString", {0}).toString(), "MSG1");
    EXPECT_EQ(rows.call("getString", {1}).toString(), "4");
    EXPECT_EQ(rows.call("getString", {2}).toString(), "");
    EXPECT_EQ(rows.call("getString", {7}).toString(), "QELR01");
    EXPECT_EQ(rows.call("getString", {11}).toString(), "2024-03-01 10:00:00");
    ASSERT_TRUE(rows.call("next").toBool());
    EXPECT_FALSE(rows.call("next").toBool());

    Variant send = brokerOf(pebFINSYS_XML_MESSAGING);
    Variant uid("MSG2");
    // The uid is passed by reference and the id is first set to its own value; the flag follows as
    // a second update of the same message, and both go out with one Submit.
    send.call("update", {ByRef(uid), "MSG_ID", ByRef(uid), send.get("brokerType")});
    send.call("update", {ByRef(uid), "FLAG", "M", send.get("brokerType")});
    send.call("Submit");
    EXPECT_EQ(errorOf(send), "0");

    Variant del = brokerOf(pebFINSYS_XML_MESSAGING);
    del.call("getBroker").call("getCache").call("print");
    Variant first("MSG1");
    del.call("update", {ByRef(first), "DELETE_FLAG", "X", del.get("brokerType")});
    del.call("Submit", {ByRef(del)});
    EXPECT_EQ(errorOf(del), "0");
    // Selecting again without the cache shows what the store holds now. MSG1 is gone, and MSG2 has
    // the flag "M" in column 8 while column 9 went from "0" to "1" with the resend.
    rows = b.call("getBroker").call("selectNoCache", {"", 0});
    ASSERT_TRUE(rows.call("next").toBool());
    EXPECT_EQ(rows.call("getString", {0}).toString(), "MSG2");
    EXPECT_EQ(rows.call("getString", {8}).toString(), "M");
    EXPECT_EQ(rows.call("getString", {9}).toString(), "1");
    EXPECT_FALSE(rows.call("next").toBool());

    // An update for a uid that no message has is accepted into the queue and fails at the Submit,
    // with 200004.
    del.call("update", {"NO_SUCH", "DELETE_FLAG", "X", pebFINSYS_XML_MESSAGING});
    del.call("Submit");
    EXPECT_EQ(errorOf(del), "200004");
}

TEST_F(StoreRules, SearchesFindByNameAndSerialNumber)
{
    ASSERT_EQ(update(pebFINSYS_EMPLOYEE_FILTER, plainId, "FS_CODE", "E4711"), "0");
    Variant emp = brokerOf(pebFINSYS_EMPLOYEE_FILTER);
    Variant type(pmeRESOURCE);
    // With 1 as the fourth argument the text is sought in the code, and a part is enough: "4711"
    // finds "E4711". With 0 it is sought in the name regardless of case, so "user" finds all three
    // users.
    EXPECT_EQ(childNames(emp.call("getBroker").call("selectOrgFilter", {ByRef(type), "", "4711", 1, true})),
              QStringList{"Plain User"});
    EXPECT_EQ(childNames(emp.call("getBroker").call("selectOrgFilter", {ByRef(type), "", "user", 0, true})),
              (QStringList{"Admin User", "Plain User", "Expired User"}));

    const QString folder = insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "Alpha folder", pmeFOLDER);
    insertAndSubmit(pebFINSYS_COMPLEXWBS, folder, "Beta project", pmePROJECT);
    Variant wbs = brokerOf(pebFINSYS_COMPLEXWBS);
    // The broker takes these arguments by reference, so they have to be variables and not
    // literals.
    Variant searchFlag(1), uid(""), text("beta"), uidFlag(0);
    // The search looks through the whole tree: the project is found by a lower-case part of its
    // name although it lies inside a folder.
    EXPECT_EQ(
        childNames(wbs.call("getBroker")
                       .call("select", {ByRef(searchFlag), ByRef(uid), ByRef(text), ByRef(uidFlag), false})),
        QStringList{"Beta project"});
    Variant noSearch(0), none("");
    // Without the search flag the same call lists the top level, so the project inside the folder
    // does not appear.
    EXPECT_EQ(
        childNames(wbs.call("getBroker")
                       .call("select", {ByRef(noSearch), ByRef(uid), ByRef(none), ByRef(uidFlag), false})),
        QStringList{"Alpha folder"});
}

} // namespace

// Moves and copies of complex-WBS elements need the complex-WBS right as the store holds it; bit 1
// of the flag places the elements beside the target, under the target's parent.
class StoreMoveRights : public BrokerFixture
{
protected:
    void SetUp() override
    {
        BrokerFixture::SetUp();
        // The user is added directly to the store, inside a transaction that must be committed
        // before anyone logs on. The first clearance word grants administration and the sixth is
        // 0, so what is missing is the complex-WBS right and not the right to log on. The expiry
        // lies 30 days ahead to keep the account valid.
        BrokerTestHooks::OnStore(storePath(), [&](EmbeddedStore &store) {
            store.begin();
            store.addUser("nowbs", "No WBS", office, AdministrationRight, 0, "N0wbsSecret",
                          QDateTime::currentDateTimeUtc().addDays(30));
            store.commitTransaction();
        });
        logOnAdmin();
        ASSERT_TRUE(lastSubmit == Variant(true));
        // Needs the administrator's session, as the inserts below would be refused to the user
        // added above.
        a = insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "A", pmeFOLDER);
        b = insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "B", pmeFOLDER);
        c = insertAndSubmit(pebFINSYS_COMPLEXWBS, b, "C", pmeFOLDER);
        p = insertAndSubmit(pebFINSYS_COMPLEXWBS, a, "P", pmePROJECT);
    }
    // Returns the code of one copy or move. The error has to be fetched before ClearShadow, and no
    // submit is needed.
    QString send(const char *member, const QString &target, const QString &uids, int flag)
    {
        Variant t = brokerOf(pebFINSYS_COMPLEXWBS);
        t.call(member, {target, uids, flag});
        const QString error = errorOf(t);
        t.call("ClearShadow");
        return error;
    }
    // The names of the children, sorted (the store keeps them in the order of creation).
    QStringList under(const QString &id) const
    {
        QStringList names = childNames(brokerOf(pebFINSYS_COMPLEXWBS).call("select2", {id, 1, 0, true}));
        names.sort();
        return names;
    }
    // Uids of the tree that the set-up builds: a and b are folders at the root, p is a project in
    // a, and c is a folder in b.
    QString a, b, c, p;
};

TEST_F(StoreMoveRights, WithoutTheComplexWbsRightNothingMovesOrIsCopied)
{
    // Into a complex WBS too: an element of another kind moved or copied under a folder.
    const QString queue = insertAndSubmit(pebFINSYS_REPOSITORIES, Variant::null(), "Queue", pmeQUEUE);
    struct Case {
        const char *name;
        const char *member;
        QString target;
        QString uids;
        int flag;
    };
    // Every row would touch a complex WBS as source or as target. In the third, flag 5 has bit 1
    // set, so the folder would go beside C, which means into B.
    const Case cases[] = {
        {"move a project", "Move", b, p, 4},
        {"copy a project", "Copy", b, p, 0},
        {"move a folder beside another", "Move", c, a, 5},
        {"move a folder to the root", "Move", QString(), c, 4},
        {"move a repository into a folder", "Move", a, queue, 0},
        {"copy a repository into a folder", "Copy", a, queue, 0},
    };
    // A user without the right, and an administrator whose right another program withdrew after the log-on.
    for (const bool withdrawn : {false, true}) {
        SCOPED_TRACE(withdrawn ? "withdrawn during the session" : "without it at the log-on");
        // The log-on comes first and the right is withdrawn afterwards, so the session began with
        // it. The refusal then shows that the right is read from the store for the request, not
        // remembered from the log-on.
        if (withdrawn) {
            logOnAdmin();
            ASSERT_TRUE(lastSubmit == Variant(true));
            setClearanceInStore("admin", clearance::SixthWordField, 0);
        } else {
            logOn("nowbs", "N0wbsSecret");
            ASSERT_TRUE(lastSubmit == Variant(true));
        }
        for (const Case &k : cases)
            EXPECT_EQ(send(k.member, k.target, k.uids, k.flag), "200347") << k.name;
        // Checked in each pass, so that a request that answers with a refusal but still changes
        // the tree is noticed.
        EXPECT_EQ(under(a), QStringList({"P"}));
        EXPECT_EQ(under(b), QStringList({"C"}));
    }
    // With the right, neither is refused for the right.
    setClearanceInStore("admin", clearance::SixthWordField, ExtendedRight);
    logOnAdmin();
    ASSERT_TRUE(lastSubmit == Variant(true));
    // Only the refusal for the missing right is excluded here; whether a repository may go into a
    // folder at all is left open.
    EXPECT_NE(send("Copy", a, queue, 0), "200347");
    EXPECT_NE(send("Move", a, queue, 0), "200347");
}

TEST_F(StoreMoveRights, WithoutTheComplexWbsRightNoRequestChangesAComplexWbsElement)
{
    const QString account =
        insertAndSubmit(pebFINSYS_SHAREDFERROWACC, Variant::null(), "Acc", pmeSHAREDACCOUNT);
    const QString assigned =
        insertAndSubmit(pebFINSYS_SHAREDFERROWACC, Variant::null(), "Assigned", pmeSHAREDACCOUNT);
    Variant assign = brokerOf(pebFINSYS_SHAREDFERROWACC);
    // A real assignment is made while the administrator is logged on, so that the later attempt to
    // remove it has something to lose.
    assign.call("Assign", {"%as", p, "Assigned", pmeSHAREDACCOUNT, assigned});
    ASSERT_TRUE(assign.call("submit", {ByRef(assign)}).toBool());
    const QString queue = insertAndSubmit(pebFINSYS_REPOSITORIES, Variant::null(), "Queue", pmeQUEUE);
    logOn("nowbs", "N0wbsSecret");
    ASSERT_TRUE(lastSubmit == Variant(true));

    // The request queued on a broker of the kind and submitted; the answer's code.
    const auto submitted = [this](int kind, const std::function<void(Variant &)> &request) {
        // Inside this function and the lambdas of the table, b is the broker and hides the
        // fixture's uid of the same name; p, a and c are still the fixture's uids.
        Variant b = brokerOf(kind);
        QString error;
        try {
            request(b);
            b.call("submit", {ByRef(b)});
            error = errorOf(b);
        } catch (const EOleException &) {
            error = errorOf(b);
        }
        b.call("ClearShadow");
        return error;
    };
    struct Case {
        const char *name;
        int kind;
        std::function<void(Variant &)> request;
        const char *answer;
    };
    // The rows cover every kind of request, because a check on some of them would leave a way
    // round the right. The account was not assigned to the repository, yet the answer is 200347,
    // so the right is checked before the assignment is looked up. The last row must succeed: it
    // shows that this user is refused for complex-WBS elements and accounts, not for everything.
    const Case cases[] = {
        {"rename a project", pebFINSYS_COMPLEXWBS,
         [&](Variant &b) {
             b.call("update", {p, "ELEMENT_NAME", "X"});
         },
         "200347"},
        {"change a value of a project", pebFINSYS_COMPLEXWBS,
         [&](Variant &b) {
             b.call("update", {p, "DESCRIPTION", "X"});
         },
         "200347"},
        {"rename a shared account", pebFINSYS_SHAREDFERROWACC,
         [&](Variant &b) {
             b.call("update", {account, "ELEMENT_NAME", "X"});
         },
         "200347"},
        {"delete a project", pebFINSYS_COMPLEXWBS, [&](Variant &b) { b.call("Delete", {p}); }, "200347"},
        {"delete a folder", pebFINSYS_COMPLEXWBS, [&](Variant &b) { b.call("Delete", {c}); }, "200347"},
        {"insert a folder at the root", pebFINSYS_COMPLEXWBS,
         [&](Variant &b) {
             b.call("Insert", {"%n1", Variant::null(), "New", pmeFOLDER});
         },
         "200347"},
        {"insert a project under a folder", pebFINSYS_COMPLEXWBS,
         [&](Variant &b) {
             b.call("Insert", {"%n2", a, "New", pmePROJECT});
         },
         "200347"},
        {"insert a repository under a folder", pebFINSYS_COMPLEXWBS,
         [&](Variant &b) {
             b.call("Insert", {"%n5", a, "Q", pmeQUEUE});
         },
         "200347"},
        {"insert a work item under an account", pebFINSYS_SHAREDFERROWACC,
         [&](Variant &b) {
             b.call("Insert", {"%n3", account, "Item", pmeWORKITEM});
         },
         "200347"},
        {"assign an account", pebFINSYS_SHAREDFERROWACC,
         [&](Variant &b) {
             b.call("Assign", {"%n4", p, "Acc", pmeSHAREDACCOUNT, account});
         },
         "200347"},
        {"unassign an account", pebFINSYS_SHAREDFERROWACC,
         [&](Variant &b) {
             b.call("UnAssign", {assigned, p});
         },
         "200347"},
        {"unassign an account from a repository", pebFINSYS_SHAREDFERROWACC,
         [&](Variant &b) {
             b.call("UnAssign", {account, queue});
         },
         "200347"},
        {"a rich text of a project", pebFINSYS_COMPLEXWBS,
         [&](Variant &b) {
             b.call("getBroker").call("UpdateClob", {p, pttNONE, "{\\rtf1 x}"});
         },
         "200347"},
        {"rename a repository", pebFINSYS_REPOSITORIES,
         [&](Variant &b) {
             b.call("update", {queue, "ELEMENT_NAME", "Renamed"});
         },
         "0"},
    };
    for (const Case &k : cases)
        EXPECT_EQ(submitted(k.kind, k.request), k.answer) << k.name;
    EXPECT_EQ(under(a), QStringList({"P"}));
    EXPECT_EQ(under(b), QStringList({"C"}));
    // A null parent lists the root, where the refused insert of "New" would show up as a third
    // folder.
    EXPECT_EQ(childNames(brokerOf(pebFINSYS_COMPLEXWBS).call("select2", {Variant::null(), -1, 0, true})),
              QStringList({"A", "B"}));
    EXPECT_EQ(childNames(brokerOf(pebFINSYS_SHAREDFERROWACC).call("getAssigned", {p, 0})),
              QStringList({"Assigned"}));
    EXPECT_EQ(childNames(brokerOf(pebFINSYS_SHAREDFERROWACC).call("select2", {account, 1, 0, true})),
              QStringList());
    // The values are read from the store itself, past any broker. "Renamed" proves that the one
    // permitted update was written, so the unchanged names beside it are not merely the result of
    // nothing being saved.
    const QStringList stored = BrokerTestHooks::WithStore(storePath(), [&](EmbeddedStore &store) {
        return QStringList{store.element(p)->value("ELEMENT_NAME"), store.element(p)->value("DESCRIPTION"),
                           store.element(account)->value("ELEMENT_NAME"),
                           store.element(queue)->value("ELEMENT_NAME")};
    });
    EXPECT_EQ(stored, QStringList({"P", "", "Acc", "Renamed"}));
}

TEST_F(StoreMoveRights, OnlyTheComplexWbsBitOfTheSixthWordMovesComplexWbsElements)
{
    // Every other bit of both words, the bit in the first word among them, does not give the right; the
    // bit of the sixth word alone does.
    const struct {
        const char *user;
        qint32 clearance1, clearance6;
        const char *answer;
    } users[] = {
        {"allbutwbs", -1, qint32(~ExtendedRight), "200347"},
        {"onlywbs", AdministrationRight, ExtendedRight, "0"},
    };
    addUsersWithClearance(users);
    for (const auto &u : users) {
        SCOPED_TRACE(u.user);
        logOnAfresh(u.user);
        // Both users try the same copy, so the single P under B afterwards comes from the second
        // one.
        EXPECT_EQ(send("Copy", b, p, 0), u.answer);
    }
    EXPECT_EQ(under(b), QStringList({"C", "P"})); // the one copy
    EXPECT_EQ(under(a), QStringList({"P"}));
}

TEST_F(StoreMoveRights, BitOnePlacesBesideTheTarget)
{
    // The target is C and bit 1 is set in 5, so A goes under C's parent B, next to C, and takes P
    // with it. The steps below continue from this tree.
    EXPECT_EQ(send("Move", c, a, 5), "0");
    EXPECT_EQ(under(b), QStringList({"A", "C"}));
    EXPECT_EQ(send("Move", p, c, 5), "0") << "beside P means under A";
    EXPECT_EQ(under(a), QStringList({"C", "P"}));
    // Flag 1 has the same bit, so the copy lands beside C in A, which now holds C and two projects
    // named P.
    EXPECT_EQ(send("Copy", c, p, 1), "0");
    EXPECT_EQ(under(a), QStringList({"C", "P", "P"}));
    // The parent of P is A, so A would be placed under itself. That gives 200066, the code for a
    // move onto itself, and shows that the target is resolved to its parent before the check.
    EXPECT_EQ(send("Move", p, a, 5), "200066") << "beside its own child is its own place";
}
