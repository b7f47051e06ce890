// The tree list loading from an embedded store through the broker: first levels, child selects,
// flat cursors, node data and cells, broker binding, refresh and lost connections.
#define BROKER_FIXTURE_QUALIFIED_KINDS
#include "columns/typed/QelColumns.h"
#include "core/QelBusyCursor.h"
#include "platform/base/SysUtils.h"
#include "platform/window/DialogScript.h"
#include "tests/support/BrokerFixture.h"
#include "tests/support/TreeNodeData.h"
#include "treelist/QelTreeList.h"
#include "treelist/QelTreeListHooks.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::NodeDataOf;

// Names of the node and its descendants, as "name(child,child)".
QString shape(TdxTreeListNode *node)
{
    // A node without data of this type shows as "?". The recursion sees loaded children only, so a
    // node that has not been expanded yet prints as its bare name even if it has a button.
    auto *data = dynamic_cast<TQelNodeData *>(node->Data());
    QString out = data ? data->Name : QStringLiteral("?");
    if (node->Count() == 0)
        return out;
    QStringList children;
    for (int i = 0; i < node->Count(); ++i)
        children << shape(node->Items(i));
    return out + "(" + children.join(",") + ")";
}

// Joins the top-level nodes with commas; an empty tree gives an empty string.
QString shape(TQelTreeList &tree)
{
    QStringList top;
    for (int i = 0; i < tree.Count(); ++i)
        top << shape(tree.Items(i));
    return top.join(",");
}

// Logs on as administrator through the base fixture and binds the tree to the employee filter
// broker. The columns are 0 for the name, 1 for the serial with raised rights and 2 without a key;
// the tests address cells by these positions.
class TreeLoad : public BrokerFixture
{
protected:
    void SetUp() override
    {
        BrokerFixture::SetUp();
        logOnAdmin();
        // A fatal check in SetUp keeps the test body from running, so no test works on a store
        // without a successful logon.
        ASSERT_TRUE(lastSubmit == Variant(true));
        tree.SetQelBroker(TQelEnumBroker(pebFINSYS_EMPLOYEE_FILTER));
        auto *name = new QelTreelistColumn(&tree);
        name->QelKey = "ELEMENT_NAME";
        auto *serial = new QelTreelistColumn(&tree);
        serial->QelKey = "SERIAL";
        // Bits the default rights lack: bit 3 of word 2, no bit of word 4.
        serial->SetSecureReadByte2(3);
        serial->SetSecureWriteByte4(31);
        tree.CreateColumn(); // a plain column: no server value
    }

    TQelTreeList tree;
};

// Follows one tree from the first load through two levels of expansion. The counters for finish,
// busy cursor and update lock show that the load leaves nothing open behind it.
TEST_F(TreeLoad, LoadsTheFirstLevelAndEachNodesChildrenOnItsFirstExpansion)
{
    int finished = 0;
    tree.OnFinishLoadTree = [&](QObject *) { ++finished; };
    tree.LoadTree(nullptr, true);

    EXPECT_EQ(shape(tree), "Org");
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(tree.Editable);
    EXPECT_EQ(BusyCursorLevel, 0);
    EXPECT_FALSE(tree.IsUpdating());
    TdxTreeListNode *org = tree.TopNode();
    EXPECT_EQ(tree.FocusedNode(), org);
    EXPECT_TRUE(org->Selected());
    EXPECT_TRUE(org->HasChildren());
    // The button is known from the row itself while the children have not been fetched; they
    // arrive with the expansion.
    EXPECT_EQ(org->Count(), 0);
    EXPECT_EQ(NodeDataOf(org)->ElementType, pmeORGANIZATION);
    EXPECT_EQ(NodeDataOf(org)->OriginalId, NodeDataOf(org)->Uid);
    EXPECT_EQ(NodeDataOf(org)->MinutesPerDay, ""); // the row has none and there is no root node data
    EXPECT_EQ(org->Strings(0), "Org");

    // Expanding asks the broker for one level; a second expansion asks nothing more.
    int expansions = 0;
    tree.OnAfterNodeExpand = [&](TdxTreeListNode *) { ++expansions; };
    ASSERT_TRUE(tree.ExpandNode(org));
    EXPECT_EQ(shape(tree), "Org(Office)");
    TdxTreeListNode *officeNode = org->Items(0);
    EXPECT_EQ(NodeDataOf(officeNode)->Uid, office);
    EXPECT_EQ(NodeDataOf(officeNode)->MinutesPerDay, "480"); // the parent has none either
    EXPECT_FALSE(officeNode->Expanded());
    ASSERT_TRUE(tree.ExpandNode(officeNode));
    EXPECT_EQ(shape(tree), "Org(Office(Admin User,Plain User,Expired User))");
    // Collapsing keeps the children. Opening the node again must find the same three, not six, yet
    // it raises the expand event, so the total is three: Org once and Office twice.
    tree.CollapseNode(officeNode);
    ASSERT_TRUE(tree.ExpandNode(officeNode));
    EXPECT_EQ(officeNode->Count(), 3);
    EXPECT_EQ(expansions, 3);
}

// Fills the cells of one node under three conditions: no rights object, rights with the defaults,
// and the override that ignores the rights.
TEST_F(TreeLoad, CellsTakeServerValuesByKeyWhereTheRightsAllowReading)
{
    // Written into the store before the load, because the cells take their text from the rows that
    // the load and the expansion deliver.
    BrokerTestHooks::OnStore(storePath(), [&](EmbeddedStore &s) { s.setValue(office, "SERIAL", "S-77"); });
    tree.LoadTree(nullptr, true);
    tree.ExpandNode(tree.TopNode());
    TdxTreeListNode *officeNode = tree.TopNode()->Items(0);
    // No rights on the node: every typed column reads; a plain column gets nothing.
    EXPECT_EQ(officeNode->Strings(0), "Office");
    EXPECT_EQ(officeNode->Strings(1), "S-77");
    EXPECT_EQ(officeNode->Strings(2), "");

    // With rights that grant only the defaults, the column needing bit 3 of word 2 stays empty.
    NodeDataOf(officeNode)->Security = TSecurityObject::Create();
    // Fills the same node again from a fresh row. The serial cell showed "S-77" before, so the
    // empty text proves that an unreadable value is cleared and not left standing.
    tree.FillNodeColumns(officeNode, tree.Broker.call("Find", {office}));
    EXPECT_EQ(officeNode->Strings(0), "Office");
    EXPECT_EQ(officeNode->Strings(1), "");
    tree.UseSecurityOverride = true;
    tree.FillNodeColumns(officeNode, tree.Broker.call("Find", {office}));
    EXPECT_EQ(officeNode->Strings(1), "S-77");
}

TEST_F(TreeLoad, SettingsThatChangeWhatALoadDoes)
{
    struct Case {
        const char *name;
        std::function<void(TQelTreeList &)> setup;
        bool active;
        QString shape;
        int finished;
    };
    // The finish event separates the cases that leave the tree empty: an inactive load and one
    // with DontAutoLoad never get that far, while a load without broker kind or with the first
    // node skipped still finishes.
    const Case cases[] = {
        {"plain", [](TQelTreeList &) {}, true, "Org", 1},
        {"avoid first node", [](TQelTreeList &t) { t.AvoidFirstNode = true; }, true, "", 1},
        {"inactive", [](TQelTreeList &) {}, false, "", 0},
        {"no auto load", [](TQelTreeList &t) { t.DontAutoLoad = true; }, true, "", 0},
        {"no broker kind", [](TQelTreeList &t) { t.SetQelBroker(pebNONE); }, true, "", 1},
        {"page select",
         [](TQelTreeList &t) {
             // Stands in for the tree's own select: it creates another broker, asks it with the
             // uid and level received, and returns the answer through the last parameter.
             t.OverrideSelect = [](QObject *, const Variant &uid, int, int level, int, Variant &out) {
                 Variant b = CoQelBroker::Create();
                 b.put("brokerType", pebFINSYS_EMPLOYEE_FILTER);
                 out = b.call("select2", {uid, level, 0, true});
             };
         },
         true, "Org", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TQelTreeList t;
        t.SetQelBroker(TQelEnumBroker(pebFINSYS_EMPLOYEE_FILTER));
        // Runs after the default broker kind is set, so that a case can replace it, as the one
        // with pebNONE does.
        c.setup(t);
        int finished = 0;
        t.OnFinishLoadTree = [&](QObject *) { ++finished; };
        t.LoadTree(nullptr, c.active);
        EXPECT_EQ(shape(t), c.shape);
        EXPECT_EQ(finished, c.finished);
        EXPECT_EQ(BusyCursorLevel, 0);
    }
}

TEST_F(TreeLoad, TheGlobalIdChoosesTheTreeAndAvoidFirstNodeSkipsALevel)
{
    // select2 of one element answers it with its children: those are the top level.
    tree.SetGlobalID(Variant(office));
    tree.LoadTree(nullptr, true);
    EXPECT_EQ(shape(tree).toStdString(), "Admin User,Plain User,Expired User");

    // An empty id goes out as Null; with AvoidFirstNode the answer's first node is passed over.
    auto node = [](const char *name, std::vector<ServerNodePtr> children = {}) {
        // Builds a server node whose id and name are the same text. Children are passed in
        // finished, so nested calls build a subtree from the inside out.
        auto row = std::make_shared<RowData>();
        row->set("ELEMENT_ID", name);
        row->set("ELEMENT_NAME", name);
        ServerNodePtr n = ServerNode::make(row);
        n->setChildren(std::move(children));
        return n;
    };
    // Three levels deep: "answer" holds A, and A holds B and C. Skipping the first node passes
    // over A, so its children B and C become the top level.
    ServerNodePtr answer = node("answer", {node("A", {node("B"), node("C")})});
    TQelTreeList page;
    page.SetQelBroker(TQelEnumBroker(pebFINSYS_EMPLOYEE_FILTER));
    page.SetGlobalID(Variant(QString()));
    bool sentNull = false;
    page.OverrideSelect = [&](QObject *, const Variant &uid, int, int, int, Variant &out) {
        // Records what reaches the select. The tree was given an empty string, which is not Null
        // by itself, so the conversion must happen before this call.
        sentNull = uid.isNull();
        // The select's answer is an array of nodes, even when there is one.
        Variant array = Variant::arrayOf(1);
        array.setAt(0, Variant(answer));
        out = array;
    };
    page.AvoidFirstNode = true;
    page.LoadTree(nullptr, true);
    EXPECT_TRUE(sentNull);
    EXPECT_EQ(shape(page).toStdString(), "B,C");
}

// The same failure ends in two ways: during an expansion the tree shows a message and returns
// false, during the first load the exception reaches the caller.
TEST_F(TreeLoad, ALostConnectionOnExpansionIsShownAndTheNodeLosesItsButton)
{
    tree.LoadTree(nullptr, true);
    TdxTreeListNode *org = tree.TopNode();
    TDialogScript script;
    script.Press("OK");
    // Hits whichever request comes next, so it is armed after the load and directly before the
    // expansion.
    BrokerTestHooks::FailNextRequest();
    EXPECT_FALSE(tree.ExpandNode(org));
    ASSERT_EQ(script.Shown().size(), 1);
    EXPECT_EQ(script.Shown()[0].Title, "300074");
    EXPECT_EQ(script.Shown()[0].Message, "Connection Lost");
    EXPECT_FALSE(org->HasChildren());
    EXPECT_EQ(org->Count(), 0);
    EXPECT_EQ(BusyCursorLevel, 0);

    // A failing first select raises the automation error; busy cursor and update lock end.
    TQelTreeList other;
    other.SetQelBroker(TQelEnumBroker(pebFINSYS_EMPLOYEE_FILTER));
    BrokerTestHooks::FailNextRequest();
    EXPECT_THROW(other.LoadTree(nullptr, true), EOleException);
    EXPECT_EQ(BusyCursorLevel, 0);
    EXPECT_FALSE(other.IsUpdating());
    // A failed load also uses up the first-load state, so the next attempt is no longer treated as
    // the first.
    EXPECT_FALSE(other.FirstLoad);
}

// Builds a folder with a project and, apart from them, a shared account with two work items, then
// assigns the account to the project. The child tree starts from the project's id and must show
// the assigned account as its top level.
TEST_F(TreeLoad, ChildTreeReadsTheAssignedRowsAndExpandsFromTheSubtreeCursor)
{
    // Each insert returns the new element's id, which the following ones need as parent, so the
    // order is fixed.
    const QString folder = insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "F", pmeFOLDER);
    const QString wbs = insertAndSubmit(pebFINSYS_COMPLEXWBS, folder, "W", pmePROJECT);
    const QString acc = insertAndSubmit(pebFINSYS_SHAREDFERROWACC, Variant::null(), "Acc", pmeSHAREDACCOUNT);
    insertAndSubmit(pebFINSYS_SHAREDFERROWACC, acc, "Item1", pmeWORKITEM);
    insertAndSubmit(pebFINSYS_SHAREDFERROWACC, acc, "Item2", pmeWORKITEM);
    Variant lower = brokerOf(pebFINSYS_SHAREDFERROWACC);
    lower.call("Assign", {"%1", wbs, "Acc", pmeSHAREDACCOUNT, acc});
    // The assignment has to be submitted first, because the child tree below loads through a
    // broker of its own.
    ASSERT_TRUE(lower.call("submit", {ByRef(lower)}).toBool());

    TQelTreeList child;
    child.SetQelBroker(TQelEnumBroker(pebFINSYS_SHAREDFERROWACC));
    child.ChildTree = true;
    child.SetGlobalID(Variant(wbs));
    child.LoadTree(nullptr, true);
    ASSERT_EQ(shape(child), "Acc");
    EXPECT_TRUE(child.TopNode()->HasChildren());
    ASSERT_TRUE(child.ExpandNode(child.TopNode()));
    EXPECT_EQ(shape(child), "Acc(Item1,Item2)");
}

// Needs no broker: the cursor is built by hand. A lower level number means deeper in the tree, and
// a row goes under the nearest earlier row with a higher number.
TEST(TreeLoadLevel, AFlatCursorNestsRowsByFallingLevel)
{
    QList<RowPtr> rows;
    // A (2) starts the top level, B and C (1) go under it, D (2) returns to the top, and E (0)
    // goes under D although level 1 is skipped.
    const std::pair<const char *, int> spec[] = {{"A", 2}, {"B", 1}, {"C", 1}, {"D", 2}, {"E", 0}};
    int id = 0;
    for (const auto &[name, level] : spec) {
        auto row = std::make_shared<RowData>();
        row->set("ELEMENT_ID", QString::number(++id));
        row->set("ELEMENT_NAME", name);
        row->set("TYPE_ID", "64");
        row->set("CHILD_COUNT", "0");
        row->set("LEVEL_ID", QString::number(level));
        rows << row;
    }
    const Variant cursor(std::make_shared<RowCursor>(
        QStringList{"ELEMENT_ID", "ELEMENT_NAME", "TYPE_ID", "CHILD_COUNT", "LEVEL_ID"}, rows));
    TQelTreeList tree;
    // The starting level 1000 lies above every level in the rows, so the first row counts as a
    // child of the invisible root. The result -1 is expected once all rows are placed.
    EXPECT_EQ(tree.LoadLevel(cursor, 1000, nullptr), -1);
    EXPECT_EQ(shape(tree), "A(B,C),D(E)");
    EXPECT_EQ(NodeDataOf(tree.Items(1))->OriginalId, "4"); // no original-id column: the element id
}

// Adds nodes by hand with no select involved, so what they hold comes from the arguments, the root
// node data and the tree's settings.
TEST_F(TreeLoad, AddNodePlacesNodesAndTakesMinutesAndLevelsIntoAccount)
{
    auto root = std::make_unique<TQelNodeData>();
    root->MinutesPerDay = "420";
    tree.LoadTree(root.get(), false); // prepares the root node data only
    TdxTreeListNode *custom = tree.AddNode(nullptr, "1", "Root", pmeCUSTOM, 1, "1", nullptr, true, false, 0);
    TdxTreeListNode *folder = tree.AddNode(custom, "2", "F", pmeFOLDER, 1, "2", nullptr, false, false, 0);
    EXPECT_EQ(NodeDataOf(custom)->MinutesPerDay, "420");
    // The folder gets the default of 480 although its parent has 420. AddNode alone does not pass
    // the parent's value on to it; that happens when a row is filled in, as in the test of the
    // minutes below.
    EXPECT_EQ(NodeDataOf(folder)->MinutesPerDay, "480");
    EXPECT_EQ(custom->Strings(0), "Root");
    EXPECT_EQ(folder->Strings(0), "");
    EXPECT_TRUE(folder->HasChildren());

    // Before: a sibling is inserted ahead of it. First node fake: new top-level nodes go under the first.
    TdxTreeListNode *before = tree.AddNode(custom, "3", "E", pmeFOLDER, 0, "3", folder, false, false, 0);
    // The new node takes index 0 and pushes the folder behind it, because the folder was given as
    // the node to insert before.
    EXPECT_EQ(before->Index(), 0);
    tree.QelFirstNodeFake = true;
    // No parent is given, yet the node lands under the first top-level node while the setting is
    // on.
    TdxTreeListNode *faked = tree.AddNode(nullptr, "4", "G", pmeFOLDER, 0, "4", nullptr, false, false, 0);
    EXPECT_EQ(faked->Parent(), custom);

    // MaxVisibleLevel 1: nothing is added under a node of level 1, and level-1 nodes get no button.
    tree.MaxVisibleLevel = 1;
    // At the limit the call returns the parent it was given instead of null, so a caller cannot
    // tell from a non-null result that a node was added.
    EXPECT_EQ(tree.AddNode(folder, "5", "H", pmeFOLDER, 1, "5", nullptr, false, false, 0), folder);
    TdxTreeListNode *levelOne = tree.AddNode(custom, "6", "I", pmeFOLDER, 4, "6", nullptr, false, false, 0);
    EXPECT_FALSE(levelOne->HasChildren());
}

// AddNode sets a first value and FillNodeColumns then decides from the row: a usable row value
// wins, a zero falls back to the parent, and if the parent has zero as well the default of 480 is
// used.
TEST_F(TreeLoad, MinutesPerDayComeFromTheRowTheParentOrTheDefault)
{
    struct Case {
        const char *name;
        QString parentMinutes; // empty: top level
        QString rowMinutes;
        QString expected;
    };
    // For "zero under 420" the row's 0 is passed over and the parent's 420 is taken; for "zero
    // under zero" both fail and 480 remains.
    const Case cases[] = {
        {"row value", "420", "450", "450"},
        {"zero under 420", "420", "0", "420"},
        {"zero under zero", "0", "0", "480"},
        {"empty under empty", "", "", ""}, // top level without root node data keeps it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TQelTreeList t;
        TdxTreeListNode *parent = nullptr;
        if (!c.parentMinutes.isEmpty()) {
            parent = t.AddNode(nullptr, "p", "P", pmeFOLDER, 1, "p", nullptr, false, false, 0);
            // Overwrites what AddNode put there, so the parent holds exactly the value of the
            // case, including "0".
            NodeDataOf(parent)->MinutesPerDay = c.parentMinutes;
        }
        auto row = std::make_shared<RowData>();
        row->set("ELEMENT_ID", "n");
        row->set("ELEMENT_NAME", "N");
        row->set("MINUTE_PER_DAY", c.rowMinutes);
        TdxTreeListNode *node = t.AddNode(parent, "n", "N", pmeFOLDER, 0, "n", nullptr, false, false, 0);
        t.FillNodeColumns(node, Variant(ServerNode::make(row)));
        EXPECT_EQ(NodeDataOf(node)->MinutesPerDay, c.expected);
    }
}

// Checks when a broker is made, kept or replaced. Identity is compared through object(), since two
// brokers of the same kind would look alike by their type.
TEST_F(TreeLoad, BrokerBindingFollowsTheBrokerKind)
{
    TQelTreeList t;
    t.ReadingFormData = true;
    t.SetQelBroker(TQelEnumBroker(pebFINSYS_EMPLOYEE_FILTER));
    EXPECT_TRUE(t.Broker.isNull()); // nothing bound while the form data is read
    t.ReadingFormData = false;
    t.ConnectBroker();
    // Keeps a second reference to the first broker, so its object stays alive for the comparisons
    // after the tree has switched to another kind.
    const Variant bound = t.Broker;
    EXPECT_EQ(bound.get("brokerType").toInt(), pebFINSYS_EMPLOYEE_FILTER);
    t.SetQelBroker(TQelEnumBroker(pebFINSYS_EMPLOYEE_FILTER));
    EXPECT_EQ(t.Broker.object(), bound.object()); // same kind: the same object
    t.SetQelBroker(TQelEnumBroker(pebFINSYS_REPOSITORIES));
    EXPECT_NE(t.Broker.object(), bound.object());
    EXPECT_EQ(t.Broker.get("brokerType").toInt(), pebFINSYS_REPOSITORIES);

    // A page's broker is kept; the controller's broker is taken before a new one is made.
    Variant page = brokerOf(pebFINSYS_EMPLOYEE_FILTER);
    t.SetBroker(page);
    t.ConnectBroker();
    EXPECT_EQ(t.Broker.object(), page.object());
    Variant controller = brokerOf(pebFINSYS_REPOSITORIES);
    TQelTreeListHooks hooks = TreeListHooks();
    // Answers with the broker held in the local variable, so that variable must outlive every use
    // of the hook. The new tree below has no broker of its own yet and therefore takes this one.
    hooks.ControllerBroker = [&](const TQelTreeList *) { return controller; };
    const TTreeListHooksScope scope(hooks);
    TQelTreeList fresh;
    fresh.SetQelBroker(TQelEnumBroker(pebFINSYS_REPOSITORIES));
    fresh.ConnectBroker();
    EXPECT_EQ(fresh.Broker.object(), controller.object());

    // With ConsiderGlobalID off the id stays Null.
    t.ConsiderGlobalID = false;
    t.SetGlobalID(Variant("12"));
    EXPECT_TRUE(t.GlobalID().isNull());
}

// Changes a name behind the tree's back and refreshes the node twice: once keeping its children,
// once dropping them.
TEST_F(TreeLoad, RefreshNodeRenewsOneNodeFromAFreshSelect)
{
    tree.LoadTree(nullptr, true);
    tree.ExpandNode(tree.TopNode());
    TdxTreeListNode *officeNode = tree.TopNode()->Items(0);
    tree.ExpandNode(officeNode);
    ASSERT_EQ(officeNode->Count(), 3);

    // A separate broker makes the change, so the tree's own broker still holds the old name.
    // Seeing the new one proves that the refresh selected again.
    Variant other = brokerOf(pebFINSYS_EMPLOYEE_FILTER);
    other.call("update", {office, "ELEMENT_NAME", "Head Office", pebFINSYS_EMPLOYEE_FILTER});
    ASSERT_TRUE(other.call("submit", {ByRef(other)}).toBool());

    QStringList events;
    tree.OnBeforeRefreshNode = [&](QObject *, TdxTreeListNode *, bool) { events << "before"; };
    tree.OnAfterRefreshNode = [&](QObject *, TdxTreeListNode *, const Variant &row) {
        events << "after:" + row.call("getColumn", {"ELEMENT_NAME"}).toString();
    };
    // With all three flags false the row is still renewed and both events come; the children are
    // left alone.
    tree.RefreshNode(officeNode, false, false, false);
    EXPECT_EQ(officeNode->Count(), 3); // children kept
    tree.RefreshNode(officeNode, true, true, true);
    EXPECT_EQ(NodeDataOf(officeNode)->Name.toStdString(), "Head Office");
    EXPECT_EQ(officeNode->Strings(0), "Head Office");
    EXPECT_EQ(officeNode->Count(), 0); // children freed, loaded again on the next expansion
    EXPECT_TRUE(officeNode->Selected());
    EXPECT_EQ(events.join(";").toStdString(), "before;after:Head Office;before;after:Head Office");
    // The flag marks a refresh in progress and must be off again afterwards, or later loads would
    // run as single-node refreshes.
    EXPECT_FALSE(tree.RefreshOneNode);

    // A move without broker does nothing at all.
    events.clear();
    tree.OnMoveWithoutBroker = [](QString &, bool &without) { without = true; };
    tree.RefreshNode(officeNode, true, true, true);
    EXPECT_TRUE(events.isEmpty());
}

// A refresh rebuilds the tree but keeps the caption given to the root. The caption changes the
// cell alone: the broker's row still says "Org".
TEST_F(TreeLoad, RefreshReloadsAndShowsTheRememberedRootCaptionAgain)
{
    tree.LoadTree(nullptr, true);
    // Expanded first, so that the child count of 0 after the refresh shows the nodes are new ones.
    tree.ExpandNode(tree.TopNode());
    tree.SetRootCaption("All Units", pmeORGANIZATION);
    int before = 0;
    tree.OnBeforeRefresh = [&](QObject *) { ++before; };
    tree.Refresh(nullptr);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(tree.Count(), 1);
    EXPECT_EQ(tree.TopNode()->Count(), 0);
    EXPECT_EQ(tree.TopNode()->Strings(0), "All Units");

    // The broker node of a uid comes from the broker's data; a page may answer instead.
    Variant found;
    tree.FindBrokerNodeByUid(NodeDataOf(tree.TopNode())->Uid, pmeORGANIZATION, found);
    EXPECT_EQ(found.call("getColumn", {"ELEMENT_NAME"}).toString(), "Org");
    // Replaces the search in the broker's data. Its answer is handed through unchanged, even a
    // plain text that is no node at all.
    tree.OverrideFindBrokerNodeByUID = [](QObject *, const QString &, int, Variant &node) {
        node = Variant("x");
    };
    tree.FindBrokerNodeByUid("1", 0, found);
    EXPECT_EQ(found.toString(), "x");
}

// The handler reads the cursor level while it runs: 1 inside and 0 after the call. The start value
// of -1 cannot be mistaken for a level, so it would reveal a handler that was never called.
TEST_F(TreeLoad, PrintRaisesOnPrintUnderTheBusyCursor)
{
    int level = -1;
    tree.Print(); // no handler: only the busy cursor comes and goes
    EXPECT_EQ(BusyCursorLevel, 0);
    tree.OnPrint = [&](QObject *) { level = BusyCursorLevel; };
    tree.Print();
    EXPECT_EQ(level, 1);
    EXPECT_EQ(BusyCursorLevel, 0);
}

} // namespace
