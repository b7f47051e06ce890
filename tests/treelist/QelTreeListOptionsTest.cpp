// Options a tree list of ours always keeps.
#include "treelist/QelTreeList.h"

#include <gtest/gtest.h>

TEST(QelTreeListOptions, EditingAndCaseInsensitiveSearchStayOnWhateverIsSet)
{
    TQelTreeList tree;
    EXPECT_TRUE(tree.Options().testFlag(aoEditing)) << "on from construction";
    EXPECT_TRUE(tree.Options().testFlag(aoCaseInsensitive));

    TCustomdxTreeList &base = tree;
    const TdxTreeListOptions kept{aoEditing, aoCaseInsensitive};
    for (const TdxTreeListOptions set : {TdxTreeListOptions(), TdxTreeListOptions(aoRowSelect),
                                         TdxTreeListOptions(aoMultiSelect | aoTabs)}) {
        // Called through the base class, so the two flags must survive callers that know only the
        // platform type: aoRowSelect alone ends up as aoRowSelect plus both.
        base.SetOptions(set);
        EXPECT_EQ(tree.Options(), set | kept);
        // Takes away just the two flags through the tree's own type; the result must not change.
        tree.SetOptions(tree.Options() & ~kept);
        EXPECT_EQ(tree.Options(), set | kept);
    }

    // The platform tree list keeps nothing of its own.
    TdxTreeList plain;
    plain.SetOptions({});
    EXPECT_EQ(plain.Options(), TdxTreeListOptions());
}
