// The flat grid loading from an embedded store through the broker.
#define BROKER_FIXTURE_QUALIFIED_KINDS
#include "treelist/QelGrid.h"
#include "columns/typed/QelColumns.h"
#include "tests/support/BrokerFixture.h"

#include <gtest/gtest.h>

namespace
{
// The store holds F1, F2 and F3 on the first level and Nested below F1, so an unfiltered load
// gives three top-level nodes. The tests count on that number.
class GridLoad : public BrokerFixture
{
protected:
    void SetUp() override
    {
        BrokerFixture::SetUp();
        logOnAdmin();
        // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs
        // against a store nobody is logged on to.
        ASSERT_TRUE(lastSubmit == Variant(true));
        grid.SetQelBroker(TQelEnumBroker(pebFINSYS_COMPLEXWBS));
        (new QelTreelistColumn(&grid))->QelKey = "ELEMENT_NAME";
        folder = insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "F1", pmeFOLDER);
        insertAndSubmit(pebFINSYS_COMPLEXWBS, folder, "Nested", pmePROJECT);
        insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "F2", pmeFOLDER);
        insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "F3", pmeFOLDER);
    }

    // Reads the top-level nodes in order and marks one that has child nodes with "+". Had the load
    // also brought in Nested, F1 would read "F1+" and the comparison would fail.
    QStringList names()
    {
        QStringList out;
        for (int i = 0; i < grid.Count(); ++i)
            out << grid.Items(i)->Strings(0) + (grid.Items(i)->Count() ? "+" : "");
        return out;
    }

    TQelGrid grid;
    QString folder;
};
} // namespace

TEST_F(GridLoad, EveryElementOfTheFirstLevelBecomesATopLevelNodeEvenWithDontAutoLoad)
{
    grid.DontAutoLoad = true;
    int finished = 0;
    grid.OnFinishLoadTree = [&](QObject *) { ++finished; };
    int skipped = 0;
    // The callback decides through its reference argument: a node whose insert is set to false
    // never becomes a node. The level check inside fails the test as soon as a row from a deeper
    // level is offered.
    grid.OverrideInsertNode = [&](const Variant &node, int level, bool &insert) {
        EXPECT_EQ(level, 0);
        if (node.call("getColumn", {"ELEMENT_NAME"}).toString() == "F2") {
            insert = false;
            ++skipped;
        }
    };
    grid.LoadTree(nullptr, true);
    EXPECT_EQ(names(), QStringList({"F1", "F3"})); // nested rows stay out, the skipped row too
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(grid.ShowGrid);
    EXPECT_TRUE(grid.ShowIndicator);
    EXPECT_TRUE(grid.ImmediateEdit);
    EXPECT_FALSE(grid.ShowRoot());
    EXPECT_FALSE(grid.FirstLoad);
    EXPECT_FALSE(grid.Editable); // the grid's load leaves editing to its page
    EXPECT_TRUE(grid.Options().testFlag(aoExtCustomizing));
    EXPECT_EQ(grid.FocusedNode(), grid.TopNode());
    EXPECT_TRUE(grid.TopNode()->Selected());
    EXPECT_FALSE(grid.IsUpdating());
    EXPECT_EQ(grid.Broker.get("brokerType").toInt(), pebFINSYS_COMPLEXWBS);
    EXPECT_TRUE(grid.Broker.get("IsTMT") == Variant(false));

    // Inactive: nothing is selected and FirstLoad stays.
    TQelGrid idle;
    idle.SetQelBroker(TQelEnumBroker(pebFINSYS_COMPLEXWBS));
    idle.LoadTree(nullptr, false);
    EXPECT_EQ(idle.Count(), 0);
    EXPECT_TRUE(idle.FirstLoad);
}

TEST_F(GridLoad, NodesTakeTheRightsTheyWereLoadedUnder)
{
    // This is bare node data, not a tree node: it only carries the rights for the load, and the
    // new nodes still arrive at the top level.
    TQelNodeData parent;
    parent.Security = TSecurityObject::Create();
    parent.Security->SetWord(5, 0x1234);
    grid.LoadTree(&parent, true);
    // Stops here on a wrong count, since the loop below would pass without checking anything on an
    // empty grid.
    ASSERT_EQ(grid.Count(), 3);
    for (int i = 0; i < grid.Count(); ++i) {
        auto *data = dynamic_cast<TQelNodeData *>(grid.Items(i)->Data());
        ASSERT_TRUE(data->Security);
        EXPECT_EQ(data->Security->Word(5), 0x1234u);
    }
}

TEST_F(GridLoad, SetBrokerStopsTmtOnlyForARealBroker)
{
    Variant b = brokerOf(pebFINSYS_COMPLEXWBS);
    b.put("IsTMT", true);
    grid.SetBroker(b);
    // Read back through b, not through the grid: the flag must be cleared on the broker the caller
    // handed over. The null broker that follows has no such flag to clear and must simply be
    // stored.
    EXPECT_TRUE(b.get("IsTMT") == Variant(false));
    grid.SetBroker(Variant::null());
    EXPECT_TRUE(grid.Broker.isNull());
}

TEST_F(GridLoad, LoadLevelAddsEveryRemainingRowUnderTheParentWhateverItsLevel)
{
    QList<RowPtr> rows;
    for (const char *name : {"A", "B", "C"}) {
        auto row = std::make_shared<RowData>();
        row->set("ELEMENT_ID", name);
        row->set("ELEMENT_NAME", name);
        // Only B gets level 5, while LoadLevel is asked for level 1. B must still land between A
        // and C, so a row's level neither filters it nor ends the loop.
        row->set("LEVEL_ID", name[0] == 'B' ? "5" : "1");
        rows << row;
    }
    const Variant cursor(
        std::make_shared<RowCursor>(QStringList{"ELEMENT_ID", "ELEMENT_NAME", "LEVEL_ID"}, rows));
    TdxTreeListNode *parent = grid.Add();
    // The call reads the cursor to its end, and -1 is the result expected when no row is left over
    // for another level.
    EXPECT_EQ(grid.LoadLevel(cursor, 1, parent), -1);
    ASSERT_EQ(parent->Count(), 3);
    EXPECT_EQ(parent->Items(1)->Strings(0), "B");
}
