// The drop decision and the drop indicator of the tree list: which drags it accepts over which
// node part, with which keys and page handlers, and where it shows the indicator.
#include "core/QelElementUtils.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "tests/support/DragFixtures.h"
#include "treelist/QelTreeList.h"
#include "treelist/toolbar/QelToolbarElementButton.h"

#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
using testsupport::HeldKeys;
using testsupport::ToolbarButton;

// Folder F (with project P and folder G, which holds project H) and folder K, shown with images.
struct DropTree {
    // Declared before the tree, which is given its address: members are destroyed in reverse
    // order, so the tree goes first and never holds a pointer to a dead catalogue.
    TQelDDButtons catalogue;
    TQelTreeList tree;
    TdxTreeListNode *f, *p, *g, *h, *k;
    DropTree()
    {
        // The last field lists the types that an entry takes as children. A folder takes folders
        // and projects, a project takes nothing; the toolbar cases further down rest on this.
        catalogue.LoadButtons({
            {"Folder", pmeFOLDER, 0, true, true, {pmeFOLDER, pmePROJECT}},
            {"Project", pmePROJECT, 0, true, false, {}},
        });
        tree.QelDDButtonComponent = &catalogue;
        tree.Editable = true;
        QPixmap image(16, 16);
        image.fill(Qt::red);
        tree.Images = {QIcon(image)};
        tree.CreateColumn()->Caption = "Name";
        f = node(nullptr, "F", "UF", pmeFOLDER);
        p = node(f, "P", "UP", pmePROJECT);
        g = node(f, "G", "UG", pmeFOLDER);
        h = node(g, "H", "UH", pmePROJECT);
        k = node(nullptr, "K", "UK", pmeFOLDER);
        // Both folders are opened so that P, G and H have cells on screen: label() and icon() take
        // their points from CellRect.
        tree.ExpandNode(f);
        tree.ExpandNode(g);
        tree.resize(400, 300);
        tree.show();
        // A constructor cannot use ASSERT_TRUE, which returns from the function it stands in, so a
        // window that fails to appear is only recorded and the test runs on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&tree));
    }
    // Adds a node with an image, a Uid and a type; a null parent makes a root node. Uids are not
    // checked for duplicates, and the last test of the file uses that to show one element twice.
    TdxTreeListNode *node(TdxTreeListNode *parent, const QString &name, const QString &uid, quint16 type)
    {
        TdxTreeListNode *n = tree.AddChild(parent);
        n->SetStrings(0, name);
        n->SetImageIndex(0);
        TQelNodeData *data = GetNodeData(n);
        data->Uid = uid;
        data->ElementType = type;
        return n;
    }
    QPoint label(TdxTreeListNode *n) const { return tree.CellRect(n, 0).center() + QPoint(20, 0); }
    // One pixel inside the left edge of the cell: a cell that starts at x = 40 gives x = 41. This
    // hits the icon only because node() gives each node an image.
    QPoint icon(TdxTreeListNode *n) const
    {
        const QRect cell = tree.CellRect(n, 0);
        return QPoint(cell.left() + 1, cell.center().y());
    }
    // K is the last row, being the last root and having no children, so a point under its cell
    // lies on no node.
    QPoint below() const
    {
        const QRect last = tree.CellRect(k, 0);
        return QPoint(last.center().x(), last.bottom() + 30);
    }
};

enum Part { onLabel, onIcon, onEmpty };

} // namespace

// Calls DragOver directly, without mouse events or the drag manager. Each case compares three
// results: the accept flag, what the drag object recorded, and how often the page was asked. A
// count of 0 shows that the tree list refused by its own rules before asking.
TEST(TreeDropDecision, NodeDragsAreAcceptedByTheDropRulesAndThePage)
{
    struct Case {
        const char *name;
        const char *dragged; // node names, selection order; the first is the pressed one
        const char *target;  // node name, or "" for empty space
        Part part;
        Qt::KeyboardModifiers keys;
        bool handler;
        bool multiSelectMove;
        bool accepted;
        bool child;
        int asked; // OnCanDrop calls
    };
    // Two rows show whose drop is judged. With multi-select move, P and K over H ask twice, once
    // for each node, while P and G over H are refused because G holds H. Without it, the same P
    // and G over H ask once and pass: only the pressed node P counts.
    const Case cases[] = {
        {"onto another node", "P", "K", onLabel, {}, true, false, true, true, 1},
        {"onto itself", "F", "F", onLabel, {}, true, false, false, false, 0},
        {"onto its child", "F", "G", onLabel, {}, true, false, false, false, 0},
        {"onto its grandchild", "F", "H", onLabel, {}, true, false, false, false, 0},
        {"onto its own parent", "H", "G", onLabel, {}, true, false, true, true, 1},
        {"without a page handler", "P", "K", onLabel, {}, false, false, false, false, 0},
        {"onto the icon is a sibling drop", "P", "K", onIcon, {}, true, false, true, false, 1},
        {"Shift makes a sibling drop", "P", "K", onLabel, Qt::ShiftModifier, true, false, true, false, 1},
        {"empty space", "P", "", onEmpty, {}, true, false, false, false, 0},
        {"several, all valid", "P,K", "H", onLabel, {}, true, true, true, true, 2},
        {"several, one under itself", "P,G", "H", onLabel, {}, true, true, false, false, 0},
        {"several without multi-select move", "P,G", "H", onLabel, {}, true, false, true, true, 1},
        {"Alt without an Alt handler", "P", "K", onLabel, Qt::AltModifier, true, false, false, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree for each case, so that selection, drag node and handlers do not carry over
        // into the next one.
        DropTree t;
        t.tree.ResetOptions();
        t.tree.QelMultiSelectMove = c.multiSelectMove;
        // A name that no node carries gives null. The empty-space case relies on this, as its
        // expected TargetNode is null.
        const auto byName = [&t](const QString &name) -> TdxTreeListNode * {
            for (TdxTreeListNode *n = t.tree.TopNode(); n; n = n->GetNext())
                if (n->Strings(0) == name)
                    return n;
            return nullptr;
        };
        const QStringList dragged = QString::fromLatin1(c.dragged).split(',');
        t.tree.ClearSelection();
        for (const QString &name : dragged)
            t.tree.SelectNode(byName(name), true);
        // Stands in for the mouse press, which would otherwise choose the dragged node.
        t.tree.SetDragNode(byName(dragged.front()));
        TdxTreeListNode *target = byName(QString::fromLatin1(c.target));
        int asked = 0;
        // The handler agrees to whatever it is asked, so a refusal in a case that has a handler
        // comes from the tree list.
        if (c.handler)
            t.tree.OnCanDrop = [&](QObject *sender, const QString &sourceId, int, const QString &destId,
                                   int destType, int state, bool child, TdxTreeListNode *,
                                   TdxTreeListNode *targetNode, bool &can) {
                ++asked;
                EXPECT_EQ(sender, &t.tree);
                EXPECT_FALSE(sourceId.isEmpty());
                EXPECT_EQ(destId, GetNodeData(targetNode)->Uid);
                EXPECT_EQ(destType, GetNodeType(targetNode));
                EXPECT_EQ(state, 0);
                EXPECT_EQ(child, c.child);
                can = true;
            };
        // The object names P in all cases, even where F or H is dragged. F over F must still be
        // refused, so the decision has to rest on the drag node and the selection, not on this
        // Uid.
        TQelDragObject drag(&t.tree, std::make_unique<TBaseElementEventObject>("UP", pmePROJECT));
        // Has to be alive while DragOver runs, as the modifiers are not among its arguments.
        HeldKeys keys(c.keys);
        const QPoint at = c.part == onLabel ? t.label(target) : c.part == onIcon ? t.icon(target) : t.below();
        // Starts as true so that a refusal has to be written by DragOver; a value left untouched
        // would fail the refused cases.
        bool accept = true;
        t.tree.DragOver(&drag, at.x(), at.y(), dsDragMove, accept);
        EXPECT_EQ(accept, c.accepted);
        EXPECT_EQ(drag.DropAccepted, c.accepted);
        // After a refusal the child flag has no meaning, so the false in those rows is only a
        // filler.
        if (c.accepted) {
            EXPECT_EQ(drag.DropAsChild, c.child);
        }
        EXPECT_EQ(asked, c.asked);
        // The target is recorded for refused drops too.
        EXPECT_EQ(drag.TargetNode, target);
    }
}

// The dragged source is a button here, and no page handler is set, so the catalogue decides. On
// the icon the parent of the target counts: a project beside P lands in folder F and passes, while
// beside K it would land at the root level, where only the folder is accepted.
TEST(TreeDropDecision, ToolbarButtonsFollowTheCatalogueAndTheirOwnTree)
{
    struct Case {
        const char *name;
        quint16 type;
        const char *target;
        Part part;
        bool ownToolbar;
        bool accepted;
        bool child;
    };
    const Case cases[] = {
        {"project into a folder", pmePROJECT, "K", onLabel, true, true, true},
        {"folder into a folder", pmeFOLDER, "K", onLabel, true, true, true},
        {"project into a project", pmePROJECT, "P", onLabel, true, false, false},
        {"project beside a root folder", pmePROJECT, "K", onIcon, true, false, false},
        {"folder beside a root folder", pmeFOLDER, "K", onIcon, true, true, false},
        {"project beside a project in a folder", pmePROJECT, "P", onIcon, true, true, false},
        {"button of another toolbar", pmePROJECT, "K", onLabel, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DropTree t;
        // Never shown or filled; it only serves as the owner of a button that is foreign to the
        // tree under test.
        TQelTreeList other;
        ToolbarButton button(c.ownToolbar ? &t.tree : &other);
        TQelDragObject drag(&button, std::make_unique<TBaseElementEventObject>(QString(), c.type));
        TdxTreeListNode *target = nullptr;
        for (TdxTreeListNode *n = t.tree.TopNode(); n; n = n->GetNext())
            if (n->Strings(0) == QLatin1String(c.target))
                target = n;
        const QPoint at = c.part == onLabel ? t.label(target) : t.icon(target);
        bool accept = false;
        t.tree.DragOver(&drag, at.x(), at.y(), dsDragMove, accept);
        EXPECT_EQ(accept, c.accepted);
        EXPECT_EQ(drag.DropAccepted, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(drag.DropAsChild, c.child);
        }
    }
}

// One tree and one drag object go through all steps, and settings stay in force from step to step:
// MaxLevels is still 2 at the end. Moving a step changes what the later ones prove.
TEST(TreeDropDecision, ToolbarDropsAtTheDeepestLevelAndPageVetoes)
{
    DropTree t;
    ToolbarButton button(&t.tree);
    TQelDragObject drag(&button, std::make_unique<TBaseElementEventObject>(QString(), pmePROJECT));
    bool accept = false;
    t.tree.MaxLevels = 2; // G stands at level 1 = MaxLevels - 1
    t.tree.DragOver(&drag, t.label(t.g).x(), t.label(t.g).y(), dsDragMove, accept);
    EXPECT_FALSE(accept) << "the drop rule refuses the deepest level";
    // F stands at level 0, so the project would land at level 1, the last one allowed with
    // MaxLevels = 2.
    t.tree.DragOver(&drag, t.label(t.f).x(), t.label(t.f).y(), dsDragMove, accept);
    EXPECT_TRUE(accept);

    // With the page's event, the rule asks the page; the page's answer starts False.
    int asked = 0;
    // The handler leaves its answer alone, so the initial false stands and the same drop that
    // passed a moment ago is now refused.
    t.tree.OnCanDropFromToolbar = [&](TdxTreeListNode *node, int type, bool &can, bool child) {
        ++asked;
        EXPECT_EQ(node, t.f);
        EXPECT_EQ(type, pmePROJECT);
        EXPECT_TRUE(child);
        EXPECT_FALSE(can);
    };
    t.tree.DragOver(&drag, t.label(t.f).x(), t.label(t.f).y(), dsDragMove, accept);
    EXPECT_FALSE(accept);
    EXPECT_EQ(asked, 1);
    // The sibling veto keeps the drag object refused even where the rule allows.
    t.tree.OnCanDropFromToolbar = [](TdxTreeListNode *, int, bool &can, bool) { can = true; };
    t.tree.OnCanDropSibling = [](QObject *, int, int, bool, bool &can) { can = false; };
    t.tree.DragOver(&drag, t.label(t.f).x(), t.label(t.f).y(), dsDragMove, accept);
    // Here the two results part: accept follows the rule, DropAccepted the veto. They must stay
    // separate values, even though they agree in the tests above.
    EXPECT_TRUE(accept);
    EXPECT_FALSE(drag.DropAccepted);
    // Alt mode refuses toolbar drags.
    t.tree.OnCanDropSibling = nullptr;
    t.tree.AltDropMode = true;
    t.tree.DragOver(&drag, t.label(t.f).x(), t.label(t.f).y(), dsDragMove, accept);
    EXPECT_FALSE(accept);
}

// Without the setting, empty space is refused unasked, as the first test shows. With it the target
// becomes F, the first root, and not K, which is nearer to the point; the drop then counts as a
// child drop.
TEST(TreeDropDecision, EmptySpaceActsOnTheFirstRootNodeWithSetRootForNoWhere)
{
    DropTree t;
    t.tree.SetRootForNoWhere = true;
    t.tree.SetDragNode(t.h);
    t.tree.OnCanDrop = [](QObject *, const QString &, int, const QString &destId, int, int, bool child,
                          TdxTreeListNode *, TdxTreeListNode *, bool &can) {
        EXPECT_EQ(destId, "UF");
        EXPECT_TRUE(child);
        can = true;
    };
    TQelDragObject drag(&t.tree, std::make_unique<TBaseElementEventObject>("UH", pmePROJECT));
    bool accept = false;
    t.tree.DragOver(&drag, t.below().x(), t.below().y(), dsDragMove, accept);
    EXPECT_TRUE(accept);
    EXPECT_EQ(drag.TargetNode, t.f);
}

// Each step that must hide the indicator follows one that showed it, so a hidden indicator is a
// real change and not the initial state.
TEST(TreeDropIndicator, FollowsTheAcceptedNodeAndItsKindAndGoesOnLeave)
{
    DropTree t;
    t.tree.SetDragNode(t.p);
    t.tree.OnCanDrop = [](QObject *, const QString &, int, const QString &, int, int, bool, TdxTreeListNode *,
                          TdxTreeListNode *, bool &can) { can = true; };
    TQelDragObject drag(&t.tree, std::make_unique<TBaseElementEventObject>("UP", pmePROJECT));
    bool accept = false;

    t.tree.DragOver(&drag, t.label(t.k).x(), t.label(t.k).y(), dsDragEnter, accept);
    ASSERT_TRUE(accept);
    EXPECT_EQ(t.tree.IndicatorNode(), t.k);
    EXPECT_FALSE(t.tree.IndicatorSibling());
    EXPECT_TRUE(t.tree.IndicatorShown());
    ASSERT_NE(t.tree.DropIndicatorWidget(), nullptr);
    EXPECT_TRUE(t.tree.DropIndicatorWidget()->isVisible());
    EXPECT_EQ(t.tree.IndicatorRect(), t.tree.CellRect(t.k, 0));
    // The widget starts two pixels left of the cell, while IndicatorRect stays the plain cell: a
    // cell at x = 30 puts the widget at x = 28.
    EXPECT_EQ(t.tree.DropIndicatorWidget()->geometry().left(), t.tree.CellRect(t.k, 0).left() - 2);

    t.tree.DragOver(&drag, t.icon(t.k).x(), t.icon(t.k).y(), dsDragMove, accept);
    EXPECT_EQ(t.tree.IndicatorNode(), t.k);
    EXPECT_TRUE(t.tree.IndicatorSibling()) << "over the icon the indicator turns into a sibling line";
    EXPECT_TRUE(t.tree.IndicatorShown());

    // A refused node takes the indicator away.
    t.tree.DragOver(&drag, t.label(t.p).x(), t.label(t.p).y(), dsDragMove, accept);
    // P is the dragged node itself, so it is refused although the handler agrees to everything.
    EXPECT_FALSE(accept);
    EXPECT_EQ(t.tree.IndicatorNode(), nullptr);
    EXPECT_FALSE(t.tree.IndicatorShown());
    EXPECT_FALSE(t.tree.DropIndicatorWidget()->isVisible());

    t.tree.DragOver(&drag, t.label(t.k).x(), t.label(t.k).y(), dsDragMove, accept);
    EXPECT_TRUE(t.tree.IndicatorShown());
    t.tree.DragOver(&drag, 0, 0, dsDragLeave, accept);
    EXPECT_EQ(t.tree.IndicatorNode(), nullptr);
    EXPECT_FALSE(t.tree.IndicatorSibling());
    EXPECT_FALSE(t.tree.IndicatorShown());
    EXPECT_FALSE(t.tree.DropIndicatorWidget()->isVisible());

    // A node freed under the indicator is forgotten.
    t.tree.DragOver(&drag, t.label(t.k).x(), t.label(t.k).y(), dsDragMove, accept);
    // No leave event comes first: the tree list itself must let go of its pointer. From here on
    // t.k dangles, so label(t.k) and below() may no longer be called.
    t.tree.DeleteNode(t.k);
    EXPECT_EQ(t.tree.IndicatorNode(), nullptr);
    EXPECT_FALSE(t.tree.DropIndicatorWidget()->isVisible());
}

// Prepared without a drag, the rectangle holds only a size, placed at (0, 0): a cell of 200 by 18
// gives 204 by 20.
TEST(TreeDropIndicator, PrepareTakesTheFirstColumnCellWidenedAtTheOrigin)
{
    DropTree t;
    t.tree.PrepareDropIndicator(t.g);
    const QRect cell = t.tree.CellRect(t.g, 0);
    EXPECT_EQ(t.tree.IndicatorRect(), QRect(0, 0, cell.width() + 4, cell.height() + 2));
}

// The source comes first, the target second. The walk covers the target's ancestors only: H has G
// and F above it, so both are refused as sources, whereas G has only F above it and may receive H.
// F over F passes here, so the caller must refuse a drop onto the node itself.
TEST(TreeDropTarget, IsValidDropTargetLooksAtTheAncestorsUids)
{
    DropTree t;
    EXPECT_TRUE(TQelTreeList::IsValidDropTarget(t.f, nullptr));
    EXPECT_FALSE(TQelTreeList::IsValidDropTarget(t.f, t.h));
    EXPECT_FALSE(TQelTreeList::IsValidDropTarget(t.g, t.h));
    EXPECT_TRUE(TQelTreeList::IsValidDropTarget(t.h, t.g));
    EXPECT_TRUE(TQelTreeList::IsValidDropTarget(t.f, t.f)) << "the node itself is tested apart";
    // The same element shown elsewhere counts as the source.
    TdxTreeListNode *copyOfF = t.node(t.k, "F'", "UF", pmeFOLDER);
    TdxTreeListNode *underCopy = t.node(copyOfF, "X", "UX", pmePROJECT);
    // X stands under a second node with the Uid UF. Comparing node addresses would let this
    // through; comparing Uids finds the source among the ancestors.
    EXPECT_FALSE(TQelTreeList::IsValidDropTarget(t.f, underCopy));
}
