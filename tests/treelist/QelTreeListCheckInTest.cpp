// A real tree list inside a container opened by a real check-in controller: loading the element's
// stored children, the colour and edit state, and the load flags the controller reads on the tree.
#define BROKER_FIXTURE_QUALIFIED_KINDS
#include "core/QelElementUtils.h"
#include "tests/support/BrokerFixture.h"
#include "tests/treelist/CheckInHost.h"
#include "treelist/QelTreeList.h"

#include <gtest/gtest.h>

namespace
{

QStringList names(TdxTreeListNode *parent, TQelTreeList &tree)
{
    QStringList out;
    const int count = parent ? parent->Count() : tree.Count();
    for (int i = 0; i < count; ++i) {
        auto *data = dynamic_cast<TQelNodeData *>((parent ? parent->Items(i) : tree.Items(i))->Data());
        out << (data ? data->Name : QStringLiteral("?"));
    }
    return out;
}

class TreeCheckIn : public BrokerFixture
{
protected:
    void SetUp() override
    {
        BrokerFixture::SetUp();
        logOnAdmin();
        ASSERT_TRUE(lastSubmit == Variant(true));
        folder = insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "F", pmeFOLDER);
        insertAndSubmit(pebFINSYS_COMPLEXWBS, folder, "W1", pmePROJECT);
        insertAndSubmit(pebFINSYS_COMPLEXWBS, folder, "W2", pmePROJECT);

        tree = new TQelTreeList(&form);
        tree->SetQelBroker(TQelEnumBroker(pebFINSYS_COMPLEXWBS));
        node.Uid = folder;
        node.Name = "F";
        node.ElementType = pmeFOLDER;
    }

    // Opens the folder: not the first load, not in dialog mode.
    void open(bool editable) { ASSERT_TRUE(ctrl.Open(&form, folder, editable, &node)); }

    // The folder's children, which the tree shows as its top-level nodes.
    QStringList folderChildren() { return names(nullptr, *tree); }

    QWidget form;
    TQelTreeList *tree = nullptr;
    CheckInHost ctrl{pebFINSYS_COMPLEXWBS};
    TQelNodeData node;
    QString folder;
};

TEST_F(TreeCheckIn, OpenLoadsTheElementsStoredChildrenAndTakesTheControllersEditState)
{
    open(true);
    EXPECT_EQ(tree->GlobalID(), Variant(folder));
    EXPECT_FALSE(tree->PendingFirstLoad());
    EXPECT_EQ(folderChildren(), (QStringList{"W1", "W2"}));
    // The tree's node data is the controller's copy, not the caller's.
    ASSERT_NE(tree->ControllerNodeData, nullptr);
    EXPECT_NE(tree->ControllerNodeData, &node);
    EXPECT_EQ(tree->ControllerNodeData->Uid, folder);

    // Controller edit state and the node's write rights against the tree's write bytes.
    tree->SecureWriteByte3 = 5;
    tree->SecureWriteByte4 = 31;
    struct Case {
        const char *name;
        bool editable;
        quint32 word3;
        bool treeEditable;
        QColor color;
    } cases[] = {
        {"editable, write bit granted", true, 1u << 5, true, GetFieldColor()},
        {"editable, no write bit", true, 0, false, GetFieldColor()},
        {"read-only", false, 1u << 5, false, GetReadOnlyFieldColor()},
    };
    for (const Case &c : cases) {
        node.Security = TSecurityObject::Create();
        node.Security->SetWord(3, c.word3);
        open(c.editable);
        EXPECT_EQ(tree->Editable, c.treeEditable) << c.name;
        EXPECT_EQ(tree->palette().color(QPalette::Base), c.color) << c.name;
        EXPECT_EQ(folderChildren(), (QStringList{"W1", "W2"})) << c.name;
    }
}

TEST_F(TreeCheckIn, LoadOncePerLoginKeepsTheFirstLoadOnALaterOpen)
{
    tree->LoadOncePerLogin = true;
    open(true);
    ASSERT_EQ(folderChildren(), (QStringList{"W1", "W2"}));
    TdxTreeListNode *firstTop = tree->TopNode();

    insertAndSubmit(pebFINSYS_COMPLEXWBS, folder, "W3", pmePROJECT);
    open(true);
    EXPECT_EQ(tree->TopNode(), firstTop); // the nodes were not cleared
    EXPECT_EQ(folderChildren(), (QStringList{"W1", "W2"}));
    EXPECT_TRUE(tree->Editable);
    EXPECT_EQ(tree->palette().color(QPalette::Base), GetFieldColor());

    // Without the flag the next Open reloads and shows the new child.
    tree->LoadOncePerLogin = false;
    open(true);
    EXPECT_EQ(folderChildren(), (QStringList{"W1", "W2", "W3"}));
}

TEST_F(TreeCheckIn, TheLoadFlagsSetOnTheTreeDecideTheControllersReloadAndEditState)
{
    // Each row sets one flag of a fresh tree, opens the folder, adds a child and opens it again. The
    // folder has no project: its empty PROJECT_ID equals a new tree's LastProjectId.
    using F = TQelCheckInTreeListFlags;
    struct Row {
        const char *name;
        bool F::*flag;
        bool loadsFirst;
        bool reloads;
        bool editable;
    } rows[] = {
        {"no flag", nullptr, true, true, true},
        {"LoadOncePerProjectID, the same project", &F::LoadOncePerProjectID, false, false, true},
        {"DontLoadOnSwitchNode", &F::DontLoadOnSwitchNode, false, false, true},
        {"DontEnableOnCheckout", &F::DontEnableOnCheckout, true, true, false},
    };
    delete tree;
    QStringList stored{"W1", "W2"};
    for (const Row &row : rows) {
        tree = new TQelTreeList(&form);
        tree->SetQelBroker(TQelEnumBroker(pebFINSYS_COMPLEXWBS));
        if (row.flag)
            tree->*row.flag = true;
        open(true);
        const QStringList first = folderChildren();
        EXPECT_EQ(first, row.loadsFirst ? stored : QStringList()) << row.name;
        stored << QStringLiteral("W%1").arg(stored.size() + 1);
        insertAndSubmit(pebFINSYS_COMPLEXWBS, folder, stored.last(), pmePROJECT);
        open(true);
        EXPECT_EQ(folderChildren(), row.reloads ? stored : first) << row.name;
        EXPECT_EQ(tree->Editable, row.editable) << row.name;
        EXPECT_EQ(tree->palette().color(QPalette::Base),
                  row.editable ? GetFieldColor() : GetReadOnlyFieldColor())
            << row.name;
        delete tree;
    }
    tree = nullptr;
}

} // namespace
