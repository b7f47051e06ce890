// Expanding all nodes gives the view the same rows, in the same order, as expanding them one by one,
// with the expanding hook asked for every node as before.
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistbase/TdxTreeListModel.h"
#include "platform/treelistbase/TdxTreeListView.h"

#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Three levels, a node whose children come on demand, one whose expansion is refused, one that
// only claims children.
struct Tree {
    TdxTreeList tree;
    QStringList asked; // the nodes the expanding hook saw, in order
    explicit Tree(bool shown)
    {
        tree.CreateColumn();
        {
            TTreeListUpdateLock lock(tree);
            for (int i = 0; i < 4; ++i) {
                TdxTreeListNode *top = tree.Add();
                top->SetStrings(0, QStringLiteral("t%1").arg(i));
                for (int j = 0; j < 3; ++j) {
                    TdxTreeListNode *child = top->AddChild();
                    child->SetStrings(0, QStringLiteral("t%1.%2").arg(i).arg(j));
                    for (int k = 0; k < j; ++k)
                        child->AddChild()->SetStrings(0, QStringLiteral("t%1.%2.%3").arg(i).arg(j).arg(k));
                }
            }
            TdxTreeListNode *lazy = tree.Add();
            lazy->SetStrings(0, QStringLiteral("lazy"));
            lazy->SetHasChildren(true);
            TdxTreeListNode *claims = tree.Add();
            claims->SetStrings(0, QStringLiteral("claims"));
            claims->SetHasChildren(true);
        }
        tree.OnExpanding = [this](TCustomdxTreeList *, TdxTreeListNode *node, bool &allow) {
            asked << node->Strings(0);
            if (node->Strings(0) == u"t2.2")
                allow = false;
            if (node->Strings(0) == u"lazy" && node->Count() == 0)
                for (int k = 0; k < 2; ++k)
                    node->AddChild()->SetStrings(0, QStringLiteral("lazy.%1").arg(k));
        };
        if (shown) {
            tree.resize(300, 400);
            tree.show();
        }
    }
    // The rows the view shows, top to bottom, by their texts.
    QStringList viewRows() const
    {
        QStringList rows;
        for (QModelIndex i = tree.Model()->index(0, 0); i.isValid(); i = tree.View()->indexBelow(i))
            rows << tree.Model()->nodeOf(i)->Strings(0);
        return rows;
    }
    // The rows the nodes say are shown.
    QStringList nodeRows() const
    {
        QStringList rows;
        for (TdxTreeListNode *n = tree.TopNode(); n; n = n->GetNextVisible())
            rows << n->Strings(0);
        return rows;
    }
    void expectViewAsTheNodes(const char *what) const
    {
        for (TdxTreeListNode *n = tree.TopNode(); n; n = n->GetNext())
            EXPECT_EQ(tree.View()->isExpanded(tree.Model()->indexOf(n)), n->Expanded())
                << what << ": " << n->Strings(0).toStdString();
        EXPECT_EQ(viewRows(), nodeRows()) << what;
        EXPECT_EQ(tree.RowCount(), nodeRows().size()) << what;
    }
};

} // namespace

TEST(TreeListExpandAll, ShowsTheRowsOfExpandingOneByOne)
{
    for (const bool shown : {false, true}) {
        Tree all(shown), each(shown);
        if (shown) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&all.tree));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&each.tree));
        }
        all.tree.FullExpand();
        for (TdxTreeListNode *n = each.tree.TopNode(); n; n = n->GetNext())
            each.tree.ExpandNode(n);

        EXPECT_EQ(all.asked, each.asked) << shown;
        EXPECT_EQ(all.viewRows(), each.viewRows()) << shown;
        EXPECT_EQ(all.viewRows().size(), 4 + 12 + 12 + 1 + 2 + 1 - 2) << shown; // t2.2's two rows stay hidden
        EXPECT_TRUE(all.tree.Items(4)->Expanded()); // the children on demand came and show
        EXPECT_FALSE(all.tree.Items(2)->Items(2)->Expanded());
        all.expectViewAsTheNodes(shown ? "shown, expanded" : "hidden, expanded");

        all.tree.FullCollapse();
        all.expectViewAsTheNodes("collapsed again");
        all.tree.FullExpand();
        all.expectViewAsTheNodes("expanded again");
    }
}

TEST(TreeListExpandAll, UnderAnOuterLockTheViewFollowsTheNodes)
{
    Tree t(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.tree));
    {
        TTreeListUpdateLock lock(t.tree);
        TdxTreeListNode *late = t.tree.Items(0)->AddChild(); // pending when expanding starts
        late->SetStrings(0, QStringLiteral("late"));
        late->AddChild()->SetStrings(0, QStringLiteral("late.0"));
        t.tree.FullExpand();
        t.expectViewAsTheNodes("inside the lock");
    }
    t.expectViewAsTheNodes("after the lock");
    EXPECT_TRUE(t.viewRows().contains(QStringLiteral("late.0")));
}
