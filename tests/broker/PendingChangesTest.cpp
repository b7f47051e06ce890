#include "BrokerFixture.h"

namespace {

class PendingChanges : public BrokerFixture
{
protected:
    void SetUp() override
    {
        BrokerFixture::SetUp();
        logOnAdmin();
        ASSERT_TRUE(lastSubmit == Variant(true));
    }
    static QStringList rootNames(int kind) { return childNames(brokerOf(kind).call("select2", {Variant::null(), 0, 0, true})); }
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
    EXPECT_TRUE(other.call("submit", {ByRef(other)}).toBool());
    EXPECT_TRUE(nab.call("Find", {"%1"}).isObject());

    ASSERT_TRUE(grid.call("Submit", {ByRef(grid)}) == Variant(true));
    EXPECT_EQ(grid.call("getBroker").call("GetError").toString(), "0");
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
    EXPECT_TRUE(del.call("find", {id}).isEmpty());
    EXPECT_TRUE(del.call("find", {id, Variant::null()}).isNull());
}

TEST_F(PendingChanges, AFailingCommitRollsEverythingBack)
{
    Variant wbs = brokerOf(pebFINSYS_COMPLEXWBS);
    wbs.call("Insert", {"%1", Variant::null(), "Good folder", pmeFOLDER});
    wbs.call("update", {"%1", "REFERENCE_NUMBER", "R-1", pebFINSYS_COMPLEXWBS});
    wbs.call("Insert", {"%2", Variant::null(), "Project at the root", pmePROJECT});
    EXPECT_TRUE(wbs.call("submit", {ByRef(wbs)}) == Variant(false));
    EXPECT_EQ(wbs.call("getRequestError").toInt(), 200003);
    EXPECT_EQ(errorOf(wbs), "200003");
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
    EXPECT_TRUE(b.call("submit", {ByRef(b)}).toBool());
    EXPECT_FALSE(rootNames(pebFINSYS_REPOSITORIES).contains("Dropped"));
}

TEST_F(PendingChanges, LostConnectionAndInjectedFailures)
{
    Variant b = brokerOf(pebFINSYS_EMPLOYEE_FILTER);
    CoQelBroker::FailNextRequest();
    EXPECT_TRUE(b.call("select1", {Variant::null(), 1, 0}).isNull());
    EXPECT_EQ(b.call("getBroker").call("GetError").toString(), "100012");
    EXPECT_EQ(b.call("getRequestError").toInt(), 100012);
    // The next request reaches the store again.
    EXPECT_EQ(childNames(b.call("select1", {Variant::null(), 1, 0})), QStringList{"Org"});
    EXPECT_EQ(errorOf(b), "0");

    Variant q = brokerOf(pebFINSYS_REPOSITORIES);
    q.call("Insert", {"%1", Variant::null(), "Q", pmeQUEUE});
    CoQelBroker::FailNextRequest("200029");
    EXPECT_TRUE(q.call("submit", {ByRef(q)}) == Variant(false));
    EXPECT_EQ(q.call("getRequestError").toInt(), 200029);
    EXPECT_FALSE(rootNames(pebFINSYS_REPOSITORIES).contains("Q"));
}

TEST_F(PendingChanges, RequestsWithoutASessionAreRefused)
{
    CoQelBroker::ResetComponent();
    logOn("admin", "wrong");
    Variant b = brokerOf(pebFINSYS_REPOSITORIES);
    EXPECT_THROW(b.call("select2", {Variant::null(), 0, 0, true}), EOleException);
    EXPECT_EQ(b.call("getRequestError").toInt(), 100001);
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
    EXPECT_TRUE(org.call("getColumn", {"NO_SUCH_COLUMN"}).isNull());
    EXPECT_TRUE(org.call("next").isEmpty());
    auto asNode = org.as<_TreeNode>();
    ASSERT_TRUE(asNode);
    EXPECT_EQ(asNode->name(), "Org");
    EXPECT_EQ(asNode->elementType(), pmeORGANIZATION);
    // One level below the organisation: its office, whose resources come with their values.
    const Variant level = b.call("select1", {org.call("getUid"), 1, 0});
    const Variant officeNode = childNamed(level, "Office");
    ASSERT_TRUE(officeNode.isObject());
    const Variant people = b.call("select1", {officeNode.call("getUid"), 2, 0});
    EXPECT_EQ(childNames(people), (QStringList{"Admin User", "Plain User", "Expired User"}));
    EXPECT_EQ(childNamed(people, "Admin User").call("getColumn", {"CLEARANCE_LEVEL_1"}).toInt(), AdministrationRight);

    // select5 gives an array of a row set whose first row holds the element.
    Variant wizard = brokerOf(pebWORKFLOW_WIZARD_BROKER);
    const Variant r = wizard.call("select5", {adminId, 1, 1, false, true, true, Variant::null()});
    ASSERT_TRUE(r.isArray());
    const Variant rows = r.at(0);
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
