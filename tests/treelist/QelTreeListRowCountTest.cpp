// The tree list keeps its row count as nodes change, so view updates and scrolling do not walk the rows.
#include "platform/treelistbase/TdxTreeListModel.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "treelist/QelTreeList.h"

#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// The rows as the tree shows them, counted by walking.
int walkedRows(const TCustomdxTreeList &tree)
{
    int rows = 0;
    // The walk starts at the first node of the tree, not at the first row scrolled into view: the
    // last test calls this with the top row at 21000 and still expects the full count.
    for (const TdxTreeListNode *n = tree.TopNode(); n; n = n->GetNextVisible())
        ++rows;
    return rows;
}

// One tree runs through the steps in turn, so a step starts from the state the previous one left,
// and moving or dropping one changes the numbers after it.
TEST(QelTreeListRowCount, FollowsEveryChangeOfTheTree)
{
    TQelTreeList tree;
    tree.CreateColumn();
    TdxTreeListNode *a = tree.Add();
    TdxTreeListNode *b = tree.Add();
    // The start shape is a with child a1, a1 with two leaves, and b with one leaf. Nothing is
    // expanded, so a and b are the two rows.
    TdxTreeListNode *a1 = a->AddChild();
    a1->AddChild();
    a1->AddChild();
    b->AddChild();

    struct Step {
        const char *name;
        std::function<void()> apply;
        int rows;
    };
    // Receives a third child of a1, added while a hides it. That is why expanding a again gives 6
    // rows (a, a1, its three children, b) where there were 5 before.
    TdxTreeListNode *late = nullptr;
    // Moving a1 under the collapsed b leaves a and b, 2 rows. Expanding b then shows b's leaf, a1
    // and a1's three children, 7 rows in total, because a1 stays expanded through the move.
    const Step steps[] = {
        {"two collapsed tops", [] {}, 2},
        {"expand a", [&] { a->Expand(false); }, 3},
        {"expand a1 inside a", [&] { a1->Expand(false); }, 5},
        {"collapse a hides a1's rows too", [&] { a->Collapse(false); }, 2},
        {"child added under a collapsed parent", [&] { late = a1->AddChild(); }, 2},
        {"expand a again shows a1 expanded", [&] { a->Expand(false); }, 6},
        {"move a1 under collapsed b", [&] { a1->MoveTo(b, natAddChild); }, 2},
        {"expand b", [&] { b->Expand(false); }, 7},
        {"move a1 back to the top level", [&] { a1->MoveTo(a, natAdd); }, 7},
        {"added under the lock",
         [&] {
             // Node a still counts as expanded although its last child moved away, so the three
             // new children are rows as soon as the lock ends: 7 + 3 = 10.
             tree.BeginUpdate();
             for (int i = 0; i < 3; ++i)
                 a->AddChild();
             tree.EndUpdate();
         },
         10},
        {"delete expanded a1 with its children", [&] { tree.DeleteNode(a1); }, 6},
        {"full expand", [&] { tree.FullExpand(); }, 6},
        {"full collapse", [&] { tree.FullCollapse(); }, 2},
        {"clear", [&] { tree.ClearNodes(); }, 0},
    };
    for (const Step &step : steps) {
        step.apply();
        EXPECT_EQ(tree.RowCount(), step.rows) << step.name;
        EXPECT_EQ(tree.RowCount(), walkedRows(tree)) << step.name;
    }
    Q_UNUSED(late);
}

TEST(QelTreeListRowCount, FullCollapseLeavesTheViewAsTheNodes)
{
    TQelTreeList tree;
    tree.CreateColumn();
    std::vector<TdxTreeListNode *> tops;
    for (int i = 0; i < 3; ++i) {
        tops.push_back(tree.Add());
        tops.back()->AddChild()->AddChild();
    }
    tree.FullExpand();
    tree.resize(300, 200);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    tree.OnCollapsing = [&](TCustomdxTreeList *, TdxTreeListNode *node, bool &allow) {
        allow = node != tops[1];
    };
    tree.FullCollapse();
    EXPECT_EQ(tree.RowCount(), 4); // the refused top still shows its child, which collapsed
    // GetNext also reaches nodes hidden under collapsed parents, so the view's expanded state is
    // compared with the node's for rows that are not on show.
    for (TdxTreeListNode *n = tree.TopNode(); n; n = n->GetNext())
        EXPECT_EQ(tree.View()->isExpanded(tree.Model()->indexOf(n)), n->Expanded()) << n->Level();
    EXPECT_TRUE(tops[1]->Expanded());
    EXPECT_EQ(tree.View()->indexBelow(tree.Model()->indexOf(tops[1])),
              tree.Model()->indexOf(tops[1]->Items(0)));
}

// A shown tree list of 2,000 tops with 10 children each, all expanded: 22,000 rows.
struct LaidOutTree {
    TQelTreeList tree;
    LaidOutTree()
    {
        tree.CreateColumn();
        tree.BeginUpdate();
        for (int i = 0; i < 2000; ++i) {
            TdxTreeListNode *top = tree.Add();
            top->SetStrings(0, QString::number(i));
            for (int j = 0; j < 10; ++j)
                top->AddChild()->SetStrings(0, QString::number(j));
        }
        tree.EndUpdate();
        tree.FullExpand();
        tree.resize(300, 200);
        tree.show();
    }
};

TEST(QelTreeListRowCount, ViewUpdatesAndScrollingDoNotWalkTheRows)
{
    LaidOutTree f;
    TQelTreeList &tree = f.tree;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    ASSERT_TRUE(tree.InfiniteScroll());
    ASSERT_EQ(tree.RowCount(), 22000);
    TdxTreeListNode *middle = tree.Items(1000);
    // Collapsed beforehand so that the first step has something to expand; the count drops by the
    // 10 children to 21,990.
    middle->Collapse(false);
    // Lets pending work finish here, so that it is not charged to the first step.
    QCoreApplication::processEvents();

    // Each step may visit the rows it changes, never the whole tree.
    struct Step {
        const char *name;
        std::function<void()> apply;
    };
    const Step steps[] = {
        {"expand one node", [&] { middle->Expand(false); }},
        {"collapse one node", [&] { middle->Collapse(false); }},
        {"set the top row", [&] { tree.SetTopIndex(15000); }},
        {"scroll by the bar", [&] { tree.View()->verticalScrollBar()->setValue(21000); }},
        {"add a row", [&] { tree.Items(5)->AddChild(); }},
        {"delete a row", [&] { tree.DeleteNode(tree.Items(5)->GetLastChild()); }},
        {"resize", [&] { tree.resize(300, 260); }},
    };
    for (const Step &step : steps) {
        // RowsVisited is a running total, so a step is judged by the difference. Events are
        // processed before the second reading, which brings work the view put off into the
        // measurement.
        const qint64 before = tree.RowsVisited();
        step.apply();
        QCoreApplication::processEvents();
        EXPECT_LT(tree.RowsVisited() - before, 100) << step.name;
    }
    // The row added and deleted again above the top row cancels out and the resize keeps the top,
    // so the value given to the scroll bar is still the top index: one bar unit is one row.
    EXPECT_EQ(tree.TopIndex(), 21000);
    EXPECT_EQ(tree.RowCount(), walkedRows(tree));
}

} // namespace
