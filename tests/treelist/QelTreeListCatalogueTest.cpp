// The tree list's catalogue rules: drop rule, toolbar rule, deletability and node icons.
#include "platform/base/SysUtils.h"
#include "treelist/QelTreeList.h"

#include <gtest/gtest.h>

namespace
{

// Fixture of a tree wired to a three-entry catalogue, shared by the tests below. Two entries have
// the type pmePROJECT and differ only in sub-type, so a lookup has to match both values. The
// catalogue is declared before the tree and therefore destroyed after it, which keeps the tree's
// pointer valid for the tree's whole life.
struct CatalogueTree {
    TQelDDButtons catalogue;
    TQelTreeList tree;
    CatalogueTree()
    {
        // An entry that leaves out the last two values is the NONE entry of its type, the one used
        // for sub-type 0. The list in braces holds the types the entry accepts as children: a
        // folder takes projects and folders, a plain project only tasks, a sub-type 1 project only
        // resources.
        catalogue.LoadButtons({
            {"Folder", pmeFOLDER, 10, true, true, {pmePROJECT, pmeFOLDER}},
            {"Project", pmePROJECT, 11, false, false, {pmeTASK}},
            {"Project sub", pmePROJECT, 12, true, false, {pmeRESOURCE}, false, TQelElementSubType(1)},
        });
        tree.QelDDButtonComponent = &catalogue;
    }
};

TEST(TreeCatalogueRules, DropRuleByParentEntryRootEntryLevelAndMode)
{
    CatalogueTree t;
    struct Case {
        const char *name;
        int dest, source, level, mode;
        QString text1, text2;
        int destSub;
        bool expected;
    };
    // The first row is an accepted drop, and the mode and level rows change one input of it at a
    // time. The destSub value picks the parent's entry: pmeTASK under pmePROJECT passes with 0,
    // because the NONE entry lists it, and fails with 1, because that entry lists only
    // pmeRESOURCE. Parent level 29 is the last one accepted; 30 is refused even for a root drop.
    const Case cases[] = {
        {"child of folder", pmeFOLDER, pmePROJECT, 0, 1, "", "", 0, true},
        {"not a drop item", pmeFOLDER, pmeTASK, 0, 1, "", "", 0, false},
        {"root creation", 0, pmeFOLDER, 0, 1, "", "", 0, true},
        {"custom root counts as root", pmeCUSTOM, pmeFOLDER, 0, 1, "", "", 0, true},
        {"no root creation", 0, pmePROJECT, 0, 1, "", "", 0, false},
        {"sub-type 0 uses the NONE entry", pmePROJECT, pmeTASK, 0, 1, "", "", 0, true},
        {"sub-type 0 ignores other entries", pmePROJECT, pmeRESOURCE, 0, 1, "", "", 0, false},
        {"sub-type 1 entry", pmePROJECT, pmeRESOURCE, 0, 1, "", "", 1, true},
        {"sub-type 1 ignores NONE entry", pmePROJECT, pmeTASK, 0, 1, "", "", 1, false},
        {"deepest parent level", pmeFOLDER, pmePROJECT, 29, 1, "", "", 0, true},
        {"level MaxLevels-1", pmeFOLDER, pmePROJECT, 30, 1, "", "", 0, false},
        {"level refuses root rules too", 0, pmeFOLDER, 30, 1, "", "", 0, false},
        {"mode 0", pmeFOLDER, pmePROJECT, 0, 0, "", "", 0, false},
        {"mode 3", pmeFOLDER, pmePROJECT, 0, 3, "", "", 0, false},
        {"mode 2 equal texts", pmeFOLDER, pmePROJECT, 0, 2, "a", "a", 0, true},
        {"mode 2 texts differ in case", pmeFOLDER, pmePROJECT, 0, 2, "a", "A", 0, false},
        {"mode 2 root ignores texts", 0, pmeFOLDER, 0, 2, "a", "b", 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(t.tree.CanDropType(quint16(c.dest), quint16(c.source), c.level, c.mode, c.text1, c.text2,
                                     quint8(c.destSub)),
                  c.expected);
    }
    // The same arguments pass in the first row above, so the refusal comes from the missing
    // catalogue alone.
    t.tree.QelDDButtonComponent = nullptr;
    EXPECT_FALSE(t.tree.CanDropType(pmeFOLDER, pmePROJECT, 0, 1, {}, {}, 0));
}

TEST(TreeCatalogueRules, ToolbarRuleAsksThePageOnlyWithANode)
{
    CatalogueTree t;
    TdxTreeListNode *node = t.tree.Add();
    EXPECT_TRUE(t.tree.CanDropFromToolbar(nullptr, pmeFOLDER, pmePROJECT, 0)); // no event: the plain rule
    int asked = 0;
    // The handler refuses whatever it is asked, so a call that reaches it returns false. The
    // counter tells such a refusal from one made before the handler ran.
    t.tree.OnCanDropFromToolbar = [&](TdxTreeListNode *target, int source, bool &can, bool child) {
        ++asked;
        EXPECT_EQ(target, node);
        EXPECT_EQ(source, pmePROJECT);
        EXPECT_TRUE(child);
        can = false;
    };
    // Once a handler is assigned, a call without a target node is refused without asking it,
    // although the plain rule accepted the same drop above.
    EXPECT_FALSE(t.tree.CanDropFromToolbar(nullptr, pmeFOLDER, pmePROJECT, 0));
    EXPECT_FALSE(t.tree.CanDropFromToolbar(node, pmeFOLDER, pmePROJECT, 0));
    EXPECT_FALSE(t.tree.CanDropFromToolbar(node, pmeFOLDER, pmeTASK, 0)); // refused before the page
    // Of the three calls since the handler was set, only the one with a node and an allowed type
    // reached it.
    EXPECT_EQ(asked, 1);
}

TEST(TreeCatalogueRules, DeletabilityFollowsTheNodesEntry)
{
    CatalogueTree t;
    // The last argument is the sub-type. Together with the element type it decides which catalogue
    // entry the node gets, and from that its image and deletability.
    TdxTreeListNode *folder = t.tree.AddNode(nullptr, "1", "F", pmeFOLDER, 0, "1", nullptr, false, false, 0);
    TdxTreeListNode *project =
        t.tree.AddNode(nullptr, "2", "P", pmePROJECT, 0, "2", nullptr, false, false, 0);
    TdxTreeListNode *sub = t.tree.AddNode(nullptr, "3", "S", pmePROJECT, 0, "3", nullptr, false, false, 1);
    TdxTreeListNode *unknown = t.tree.AddNode(nullptr, "4", "U", pmeTASK, 0, "4", nullptr, false, false, 0);
    TdxTreeListNode *bare = t.tree.Add();
    EXPECT_TRUE(t.tree.IsNodeDeletable(folder));
    EXPECT_FALSE(t.tree.IsNodeDeletable(project));
    EXPECT_TRUE(t.tree.IsNodeDeletable(sub));
    EXPECT_TRUE(t.tree.IsNodeDeletable(unknown)); // no entry
    EXPECT_TRUE(t.tree.IsNodeDeletable(bare));    // no node data
    // A missing node is the one case without an entry that is not deletable; nodes lacking an
    // entry or data are.
    EXPECT_FALSE(t.tree.IsNodeDeletable(nullptr));
    // Added nodes show their entry's image; a sub-type without an entry of its own takes the NONE entry.
    EXPECT_EQ(folder->ImageIndex(), 10);
    EXPECT_EQ(sub->ImageIndex(), 12);
    EXPECT_EQ(unknown->SelectedIndex(), -1);
    // Sub-type 7 has no project entry, so the node falls back to the NONE entry and its image 11,
    // not to the sub-type 1 image 12.
    TdxTreeListNode *other = t.tree.AddNode(nullptr, "5", "O", pmePROJECT, 0, "5", nullptr, false, false, 7);
    EXPECT_EQ(other->ImageIndex(), 11);
}

// Builds a row in the form FillNodeColumns takes: the pairs go into a RowData, which is wrapped in
// a ServerNode and then in a Variant.
Variant rowOf(std::initializer_list<std::pair<QString, QString>> values)
{
    auto row = std::make_shared<RowData>();
    for (const auto &[k, v] : values)
        row->set(k, v);
    return Variant(ServerNode::make(row));
}

TEST(TreeCatalogueRules, IconRulesDecideInOrderAndTheLastMatchWins)
{
    CatalogueTree t;
    TQelDragDropButton *folderEntry = t.catalogue.QelDragDropButtons().GetItem(0);
    // Appends a rule to the folder entry; the order of the calls is the order of evaluation.
    // Without the last three arguments the second condition has empty keys, which counts as met,
    // so the first condition decides alone.
    auto addRule = [&](int image, TQelConditions type, const QString &key, const QString &value,
                       TQelConditions type2 = pcEqual, const QString &key2 = {}, const QString &value2 = {}) {
        TQelDragDropIconRule *rule = folderEntry->QelDragDropIconRules().Add();
        rule->SetImageIndex(image);
        rule->ConditionType = type;
        rule->ConditionKey = key;
        rule->ConditionValue = value;
        rule->ConditionType2 = type2;
        rule->ConditionKey2 = key2;
        rule->ConditionValue2 = value2;
    };
    addRule(20, pcEqual, "STATE", "Open");
    // Both conditions test the same column and form a range, 5 < COUNT <= 9: 7 matches, 1 fails
    // the first condition and 10 the second.
    addRule(21, pcGreaterThan, "COUNT", "5", pcLessEqual, "COUNT", "9");
    // This rule compares the node's level with the value, not a column; the rows below have no
    // column named "any".
    addRule(22, pcLEVEL, "any", "1");

    struct Case {
        const char *name;
        QString state, count;
        bool child;
        int expected;
    };
    // With "Open" and "6" rules 20 and 21 both match and 21 shows, being the later one. The same
    // row on a child node also meets the level rule, which comes last and gives 22.
    const Case cases[] = {
        {"no rule matches", "Closed", "1", false, 10}, {"first rule", "Open", "1", false, 20},
        {"both conditions", "Closed", "7", false, 21}, {"second condition fails", "Closed", "10", false, 10},
        {"later rule wins", "Open", "6", false, 21},   {"level rule", "Open", "6", true, 22},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        t.tree.ClearNodes();
        // Only the child case needs a parent: it moves the node from level 0 to level 1, which the
        // level rule looks for.
        TdxTreeListNode *parent =
            c.child ? t.tree.AddNode(nullptr, "p", "P", pmeFOLDER, 1, "p", nullptr, false, false, 0)
                    : nullptr;
        TdxTreeListNode *node = t.tree.AddNode(parent, "n", "N", pmeFOLDER, 0, "n", nullptr, false, false, 0);
        t.tree.FillNodeColumns(node, rowOf({{"TYPE_ID", "64"}, {"STATE", c.state}, {"COUNT", c.count}}));
        EXPECT_EQ(node->ImageIndex(), c.expected);
        EXPECT_EQ(node->SelectedIndex(), c.expected);
    }

    // A rule with empty keys always matches; a value that is no integer raises.
    addRule(23, pcEqual, {}, {});
    // The row has neither STATE nor COUNT, so image 23 can come only from the rule with empty
    // keys.
    TdxTreeListNode *node = t.tree.Items(0);
    t.tree.FillNodeColumns(node, rowOf({{"TYPE_ID", "64"}}));
    EXPECT_EQ(node->ImageIndex(), 23);
    // An earlier match does not end the evaluation: rule 23 already matches, yet this rule is
    // still reached and its value "many" raises.
    addRule(24, pcLessThan, "COUNT", "many");
    EXPECT_THROW(t.tree.FillNodeColumns(node, rowOf({{"TYPE_ID", "64"}})), EConvertError);
}

TEST(TreeCatalogueRules, ThePageOrShowIconsOverrideTheCatalogue)
{
    CatalogueTree t;
    TdxTreeListNode *node = t.tree.AddNode(nullptr, "n", "N", pmeFOLDER, 0, "n", nullptr, false, false, 0);
    const Variant row = rowOf({{"TYPE_ID", "64"}});
    struct Case {
        const char *name;
        int image, selected; // what the page sets (-1: leaves it)
        int expectedImage, expectedSelected;
    };
    // The page's images count only as a pair. With 3 and -1 the 3 is dropped too, and both indexes
    // come from the catalogue entry.
    const Case cases[] = {
        {"both set", 3, 4, 3, 4},
        {"only one set", 3, -1, 10, 10},
        {"none set", -1, -1, 10, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The handler gets both indexes as -1, not the catalogue's images, so a page that leaves
        // them alone changes nothing.
        t.tree.OnOverrideNodeImageIndex = [&](QObject *, const Variant &r, int &image, int &selected) {
            EXPECT_EQ(r.object(), row.object());
            EXPECT_EQ(image, -1);
            EXPECT_EQ(selected, -1);
            image = c.image;
            selected = c.selected;
        };
        t.tree.FillNodeColumns(node, row);
        EXPECT_EQ(node->ImageIndex(), c.expectedImage);
        EXPECT_EQ(node->SelectedIndex(), c.expectedSelected);
    }
    t.tree.ShowIcons = false;
    t.tree.FillNodeColumns(node, row);
    EXPECT_EQ(node->ImageIndex(), -1);
    // A type without entry shows no image.
    t.tree.ShowIcons = true;
    // The node was added as a folder, but the type in the row decides: filling it with a type that
    // has no entry also clears the entry kept in the node data.
    t.tree.FillNodeColumns(node, rowOf({{"TYPE_ID", "13"}}));
    EXPECT_EQ(node->ImageIndex(), -1);
    EXPECT_EQ(GetNodeData(node)->Button, nullptr);
}

} // namespace
