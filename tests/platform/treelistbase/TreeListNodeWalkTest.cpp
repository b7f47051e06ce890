// The walks over a tree list's nodes and below one node: their orders, leaving a node's children
// out, and a tree deeper than a recursive walk could go.
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistbase/TreeListLeafWalk.h"

#include <gtest/gtest.h>

namespace
{
// A: B (D, E: F), C; G. Each node's text is its letter.
struct LetterTree {
    // The list comes first and the node pointers are only borrowed from it: nothing here deletes a
    // node.
    TdxTreeList list;
    TdxTreeListNode *a, *b, *c, *d, *e, *f, *g;
    LetterTree()
    {
        // Gives the list its column 0, where SetStrings and Strings keep the letters. The list is
        // passed as its owner, so the test does not delete it.
        new TdxTreeListColumn(&list);
        a = named(list.Add(), "A");
        b = named(a->AddChild(), "B");
        d = named(b->AddChild(), "D");
        e = named(b->AddChild(), "E");
        f = named(e->AddChild(), "F");
        c = named(a->AddChild(), "C");
        g = named(list.Add(), "G");
    }
    static TdxTreeListNode *named(TdxTreeListNode *node, const char *letter)
    {
        node->SetStrings(0, QString::fromLatin1(letter));
        return node;
    }
};

// Joins the nodes' texts in the order visited, so one comparison checks both which nodes were seen
// and when. No nodes give a null QString, which compares equal to the "" some cases expect.
QString letters(const std::vector<TdxTreeListNode *> &nodes)
{
    QString text;
    for (const TdxTreeListNode *node : nodes)
        text += node->Strings(0);
    return text;
}

// A chain of nodes without a tree list, each the only child of the one before.
struct ChainNode {
    std::vector<ChainNode *> children;
    // Count and Items are what the walks read from a node, so they run on this type as they do on
    // TdxTreeListNode.
    int Count() const { return int(children.size()); }
    ChainNode *Items(int i) const { return children[size_t(i)]; }
};
} // namespace

TEST(TreeListNodeWalk, OrdersOfTheWalks)
{
    LetterTree t;
    std::vector<TdxTreeListNode *> seen;
    // Returns nothing, so a walk with this visit goes into every node's children; the next test
    // uses visits that return a bool.
    const auto record = [&seen](TdxTreeListNode *node) { seen.push_back(node); };
    const struct {
        const char *name;
        std::function<void()> walk;
        // Children first below A: D has no children, F comes before its parent E, B follows both,
        // then C, giving "DFEBC". The third argument true adds A itself at the end.
        const char *order;
    } cases[] = {
        {"every node of the list", [&] { ForEachNode(t.list, record); }, "ABDEFCG"},
        {"the leaves of the list", [&] { ForEachLeafNode(t.list, record); }, "DFCG"},
        {"below a node", [&] { ForEachNodeBelow(t.a, record); }, "BDEFC"},
        {"from a node", [&] { ForEachNodeFrom(t.b, record); }, "BDEF"},
        {"from a leaf", [&] { ForEachNodeFrom(t.f, record); }, "F"},
        {"below a leaf", [&] { ForEachNodeBelow(t.f, record); }, ""},
        {"leaves below a node", [&] { ForEachLeafNodeBelow(t.a, record); }, "DFC"},
        {"leaves below a leaf", [&] { ForEachLeafNodeBelow(t.d, record); }, ""},
        {"children first", [&] { ForEachNodeBelowChildrenFirst(t.a, record); }, "DFEBC"},
        {"children first, the node last", [&] { ForEachNodeBelowChildrenFirst(t.a, record, true); },
         "DFEBCA"},
        {"children first from a leaf", [&] { ForEachNodeBelowChildrenFirst(t.g, record, true); }, "G"},
    };
    for (const auto &c : cases) {
        // All cases record into the same vector, so it has to be emptied before each walk.
        seen.clear();
        c.walk();
        EXPECT_EQ(letters(seen), QString::fromLatin1(c.order)) << c.name;
    }

    TdxTreeList empty;
    seen.clear();
    ForEachNode(empty, record);
    ForEachLeafNode(empty, record);
    EXPECT_TRUE(seen.empty());
}

TEST(TreeListNodeWalk, AVisitThatAnswersFalseLeavesTheChildrenOut)
{
    LetterTree t;
    std::vector<TdxTreeListNode *> seen;
    ForEachNode(t.list, [&](TdxTreeListNode *node) {
        seen.push_back(node);
        // False for B leaves out D, E and F only; the walk goes on with B's sibling C and then G.
        return node != t.b;
    });
    EXPECT_EQ(letters(seen), QStringLiteral("ABCG"));
    seen.clear();
    ForEachNodeFrom(t.a, [&](TdxTreeListNode *node) {
        seen.push_back(node);
        return false;
    });
    EXPECT_EQ(letters(seen), QStringLiteral("A"));
}

TEST(TreeListNodeWalk, ADeepChainIsWalkedWithoutRecursion)
{
    constexpr int depth = 200000;
    // Sized once and never grown, so the pointers to elements stored below stay valid.
    std::vector<ChainNode> chain(depth);
    // Stops one short of the end, which leaves the last node without children as the chain's only
    // leaf.
    for (int i = 0; i + 1 < depth; ++i)
        chain[size_t(i)].children.push_back(&chain[size_t(i) + 1]);
    int pre = 0, post = 0, leaves = 0;
    const ChainNode *last = nullptr, *firstAfterChildren = nullptr;
    ForEachNodeFrom(&chain[0], [&](ChainNode *node) {
        ++pre;
        last = node;
    });
    ForEachNodeBelowChildrenFirst(&chain[0], [&](ChainNode *node) {
        // True only on the first call, when post is still 0; that call must get the deepest node.
        if (!post++)
            firstAfterChildren = node;
    });
    ForEachLeafNodeBelow(&chain[0], [&](ChainNode *) { ++leaves; });
    EXPECT_EQ(pre, depth);
    EXPECT_EQ(last, &chain.back());
    // One less than depth, because the walk below a node leaves out the start node unless asked
    // for it.
    EXPECT_EQ(post, depth - 1);
    EXPECT_EQ(firstAfterChildren, &chain.back());
    EXPECT_EQ(leaves, 1);
}
