// Drags driven offscreen through the drag manager onto tree lists bound to the embedded store: moves
// and copies within one tree list, hand-over between two, creation from a toolbar button, and a
// source tree list freed while its drag runs. The store is read back afterwards.
#define BROKER_FIXTURE_QUALIFIED_KINDS
#include "columns/typed/QelColumns.h"
#include "core/QelElementUtils.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/window/DialogScript.h"
#include "tests/support/BrokerFixture.h"
#include "tests/support/DragFixtures.h"
#include "treelist/QelTreeList.h"
#include "treelist/toolbar/QelToolbarElementButton.h"

#include <QMouseEvent>
#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
using testsupport::HeldKeys;
using testsupport::ToolbarButton;

// Starting state in store and tree: A holds S and P1, S holds P3, and B is empty. The tests drag
// in the tree list, then compare what the store returns with what the tree shows, since either
// could change without the other.
class TreeDropStore : public BrokerFixture
{
public:
    void SetUp() override
    {
        BrokerFixture::SetUp();
        // A static flag, shared by all tree lists of the process. It is reset before and after
        // each test so that a value left by one does not swallow a focus change in another.
        TQelTreeList::SkipNextFocusChange = false;
        logOnAdmin();
        ASSERT_TRUE(lastSubmit == Variant(true));
        // The order matters: each insert returns the Uid that later ones need as parent, A for S
        // and P1, S for P3. A null parent makes a root element.
        a = insertAndSubmit(storekinds::pebFINSYS_COMPLEXWBS, Variant::null(), "A", pmeFOLDER);
        b = insertAndSubmit(storekinds::pebFINSYS_COMPLEXWBS, Variant::null(), "B", pmeFOLDER);
        s = insertAndSubmit(storekinds::pebFINSYS_COMPLEXWBS, a, "S", pmeFOLDER);
        p1 = insertAndSubmit(storekinds::pebFINSYS_COMPLEXWBS, a, "P1", pmePROJECT);
        p3 = insertAndSubmit(storekinds::pebFINSYS_COMPLEXWBS, s, "P3", pmePROJECT);
        catalogue.LoadButtons({
            {"Folder", pmeFOLDER, 0, true, true, {pmeFOLDER, pmePROJECT}},
            {"Project", pmePROJECT, 0, true, false, {}},
        });
        // Comes after the inserts, because it loads the tree from the store.
        prepare(tree);
    }
    void TearDown() override
    {
        // The drag manager is a single shared object, so a drag left running by a failed test
        // would reach into the next one.
        if (TDragManager::Instance().Dragging())
            TDragManager::Instance().Cancel();
        TQelTreeList::SkipNextFocusChange = false;
        BrokerFixture::TearDown();
    }

    // Binds a tree list to the same store, so a second one prepared this way shows the same
    // elements as the member tree. The page handlers agree to every drag and drop; a refusal
    // therefore comes from the tree list or from the store. The column and the broker must be in
    // place before LoadTree.
    void prepare(TQelTreeList &t)
    {
        t.SetQelBroker(TQelEnumBroker(storekinds::pebFINSYS_COMPLEXWBS));
        (new QelTreelistColumn(&t))->QelKey = "ELEMENT_NAME";
        t.QelDDButtonComponent = &catalogue;
        t.AutoSubmit = true;
        t.Editable = true;
        QPixmap image(16, 16);
        image.fill(Qt::blue);
        t.Images = {QIcon(image)};
        t.ResetOptions();
        t.LoadTree(nullptr, true);
        t.OnCanDrag = [](QObject *, const QString &, TQelElementType, TdxTreeListNode *, bool &can) {
            can = true;
        };
        t.OnCanDrop = [](QObject *, const QString &, int, const QString &, int, int, bool, TdxTreeListNode *,
                         TdxTreeListNode *, bool &can) { can = true; };
        t.resize(400, 400);
        t.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
        for (TdxTreeListNode *n = t.TopNode(); n; n = n->GetNext())
            n->SetImageIndex(0);
        expandAll(t);
    }
    // The next node is asked for after the current one is opened, so children read at that moment
    // are visited too: opening A leads to S, opening S leads to P3. Tests call it again after a
    // drop, as nodes read anew have neither an image nor an open state.
    static void expandAll(TQelTreeList &t)
    {
        for (TdxTreeListNode *n = t.TopNode(); n; n = n->GetNext()) {
            if (n->HasChildren() && !n->Expanded())
                t.ExpandNode(n);
            n->SetImageIndex(0);
        }
    }
    // Searches afresh at each call, because a drop may free nodes and make new ones; look nodes up
    // again afterwards and do not keep pointers. Gives null for an element whose node is not
    // loaded.
    static TdxTreeListNode *nodeOf(TQelTreeList &t, const QString &uid)
    {
        for (TdxTreeListNode *n = t.TopNode(); n; n = n->GetNext())
            if (auto *d = dynamic_cast<TQelNodeData *>(n->Data()); d && d->Uid == uid)
                return n;
        return nullptr;
    }
    // Direct children only, sorted, so sibling order is not tested. A null node also gives an
    // empty list, so a test that expects an empty list should check the node first.
    static QStringList childrenShown(TdxTreeListNode *n)
    {
        QStringList names;
        for (int i = 0; n && i < n->Count(); ++i)
            names << n->Items(i)->Strings(0);
        names.sort();
        return names;
    }
    // Asks the store and not the tree. The names are sorted, so expected lists must be written in
    // alphabetical order: P1, P3, S.
    QStringList stored(const QString &id) const
    {
        QStringList names =
            childNames(brokerOf(storekinds::pebFINSYS_COMPLEXWBS).call("select2", {id, 1, 0, true}));
        names.sort();
        return names;
    }
    static QPoint label(TQelTreeList &t, TdxTreeListNode *n) { return t.CellRect(n, 0).center(); }
    static QPoint icon(TQelTreeList &t, TdxTreeListNode *n)
    {
        const QRect cell = t.CellRect(n, 0);
        return QPoint(cell.left() + 1, cell.center().y());
    }
    // Presses on the node and moves the held mouse until its drag starts.
    static void beginDrag(TQelTreeList &t, TdxTreeListNode *n)
    {
        // The view's viewport receives the mouse events, whereas cell rectangles are in tree list
        // coordinates, hence the mapping.
        QWidget *viewport = t.View()->viewport();
        const QPoint at = viewport->mapFrom(&t, label(t, n));
        QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        const QPoint away = at + QPoint(10, 0);
        // A move event has no button of its own; the held left button belongs in the second
        // argument, the set of pressed buttons. Without it this would be a plain hover.
        QMouseEvent move(QEvent::MouseMove, away, viewport->mapToGlobal(away), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        ASSERT_TRUE(TDragManager::Instance().Dragging());
        ASSERT_EQ(t.DragNode(), n);
    }
    // Moves the drag over the point of the tree list and drops it there.
    static void dropAt(TQelTreeList &t, const QPoint &point)
    {
        const QPoint global = t.mapToGlobal(point);
        // The move comes before the drop so that the tree list decides on this very point first;
        // the drop then acts on that decision.
        TDragManager::Instance().DragMoveOver(t.View()->viewport(), global);
        TDragManager::Instance().DropOn(t.View()->viewport(), global);
        // Holds for refused drops as well: dropping ends the drag either way.
        EXPECT_FALSE(TDragManager::Instance().Dragging());
    }

    // Uids of the elements, not names. The catalogue stands before the tree so that it outlives
    // it, as the tree keeps its address.
    QString a, b, s, p1, p3;
    TQelDDButtons catalogue;
    TQelTreeList tree;
};

} // namespace

TEST_F(TreeDropStore, ANodeDroppedOnAnotherMovesUnderItInStoreAndTree)
{
    int beforeMove = 0;
    tree.OnBeforeMoveNode = [&](QObject *, TdxTreeListNode *node) {
        ++beforeMove;
        EXPECT_EQ(GetNodeData(node)->Uid, p1);
    };
    beginDrag(tree, nodeOf(tree, p1));
    dropAt(tree, label(tree, nodeOf(tree, b)));
    EXPECT_EQ(beforeMove, 1);
    EXPECT_EQ(stored(b), QStringList({"P1"}));
    EXPECT_EQ(stored(a), QStringList({"S"}));
    EXPECT_EQ(childrenShown(nodeOf(tree, b)), QStringList({"P1"})) << "the receiving folder is read again";
    // No drop setting is changed in this test, so an open folder after a move is what the defaults
    // give. B was empty before.
    EXPECT_TRUE(nodeOf(tree, b)->Expanded());
    EXPECT_EQ(childrenShown(nodeOf(tree, a)), QStringList({"S"}));
    EXPECT_FALSE(tree.Dropping);
    EXPECT_FALSE(tree.Dragging);
}

// Tries A itself, its child S and its grandchild P3. The page handler agrees to all three, so the
// tree list has to refuse. One tree serves all rounds because nothing may change.
TEST_F(TreeDropStore, DropsOntoItselfOrItsDescendantsChangeNothing)
{
    for (const QString &target : {a, s, p3}) {
        SCOPED_TRACE(target.toStdString());
        beginDrag(tree, nodeOf(tree, a));
        // Set up before the drop, so that a message shown during it would be recorded. An empty
        // record means that no move was sent and rejected.
        TDialogScript script;
        dropAt(tree, label(tree, nodeOf(tree, target)));
        EXPECT_TRUE(script.Shown().isEmpty()) << "refused before the server";
        EXPECT_EQ(stored(a), QStringList({"P1", "S"}));
        EXPECT_EQ(stored(s), QStringList({"P3"}));
        EXPECT_EQ(childrenShown(nodeOf(tree, a)), QStringList({"P1", "S"}));
    }
}

// Four drags on one tree, each starting from the result of the last. P3 goes beside P1: A holds
// P1, P3, S. S goes beside B: A holds P1, P3. P1 moves into B: A holds P3. P3 is copied into B: B
// holds P1, P3 and A keeps P3.
TEST_F(TreeDropStore, ShiftOrTheIconMovesBesideAndCtrlCopiesOnlyWhereCopyingIsAllowed)
{
    {
        // The block keeps Shift held from the press to the drop and releases it before the next
        // drag, which must run without keys.
        HeldKeys keys(Qt::ShiftModifier);
        beginDrag(tree, nodeOf(tree, p3));
        dropAt(tree, label(tree, nodeOf(tree, p1)));
    }
    EXPECT_EQ(stored(a), QStringList({"P1", "P3", "S"})) << "beside P1 is under A";
    EXPECT_EQ(stored(s), QStringList());
    EXPECT_EQ(childrenShown(nodeOf(tree, a)), QStringList({"P1", "P3", "S"}));

    // On the icon, without Shift: beside S again.
    beginDrag(tree, nodeOf(tree, s));
    dropAt(tree, icon(tree, nodeOf(tree, b)));
    EXPECT_EQ(stored(a), QStringList({"P1", "P3"})) << "beside the root folder B is the root level";
    EXPECT_TRUE(nodeOf(tree, s) && !nodeOf(tree, s)->Parent());

    // Ctrl without CopyAllowed moves.
    expandAll(tree);
    {
        HeldKeys keys(Qt::ControlModifier);
        beginDrag(tree, nodeOf(tree, p1));
        dropAt(tree, label(tree, nodeOf(tree, b)));
    }
    EXPECT_EQ(stored(b), QStringList({"P1"}));
    EXPECT_EQ(stored(a), QStringList({"P3"}));

    // With CopyAllowed, Ctrl copies.
    tree.CopyAllowed = true;
    expandAll(tree);
    {
        HeldKeys keys(Qt::ControlModifier);
        beginDrag(tree, nodeOf(tree, p3));
        dropAt(tree, label(tree, nodeOf(tree, b)));
    }
    EXPECT_EQ(stored(b), QStringList({"P1", "P3"}));
    EXPECT_EQ(stored(a), QStringList({"P3"}));
    ASSERT_TRUE(tree.ExpandNode(nodeOf(tree, b))) << "the copy's target is refreshed, its children read anew";
    EXPECT_EQ(childrenShown(nodeOf(tree, b)), QStringList({"P1", "P3"}));
}

TEST_F(TreeDropStore, ARefusedMoveShowsTheServerCodeAndKeepsTheTree)
{
    // A project cannot stand at the root level: beside root folder B is refused by the store.
    beginDrag(tree, nodeOf(tree, p1));
    TDialogScript script;
    // Queued before the drop: the message box opens inside dropAt, which returns only once it has
    // been answered.
    script.Press("OK");
    // The tree list lets this through because the page handler agrees; only the store knows the
    // rule. So the refusal arrives after the move was tried, and the tree has to end up as it was.
    dropAt(tree, icon(tree, nodeOf(tree, b)));
    ASSERT_EQ(script.Shown().size(), 1);
    EXPECT_EQ(script.Shown()[0].Title, "200003");
    EXPECT_EQ(stored(a), QStringList({"P1", "S"}));
    ASSERT_NE(nodeOf(tree, p1), nullptr);
    EXPECT_EQ(nodeOf(tree, p1)->Parent(), nodeOf(tree, a));
    ASSERT_EQ(tree.SelectedCount(), 1);
    EXPECT_EQ(tree.SelectedNodes(0), nodeOf(tree, p1)) << "the source node is selected again";
}

// Both tree lists show the same store, but a drag between them is not moved by the receiving one:
// it hands the two elements to the page, which does the move and reports success. The receiving
// side then reads the target again.
TEST_F(TreeDropStore, ANodeOfAnotherTreeListGoesToThePagesTransfer)
{
    TQelTreeList source;
    prepare(source);
    int transfers = 0;
    tree.OnElementTransfer = [&](QObject *sender, TQelNodeData *from, TQelNodeData *to, const Variant &broker,
                                 bool &successful, bool &expand) {
        ++transfers;
        EXPECT_EQ(sender, &source);
        EXPECT_TRUE(expand);
        Variant target = broker;
        // The receiving element comes first, the moved one second.
        target.call("Move", {to->Uid, from->Uid, 4});
        // The broker's error code decides: "0" counts as success, and any other code would report
        // the transfer as failed.
        successful = target.call("getBroker").call("getError").toString() == "0";
    };
    TdxTreeListNode *focused = nodeOf(tree, a);
    // The focus is put on A while the drop goes to B, so a focus left on the drop target would
    // show. No node of A is rebuilt here, so comparing the pointer is enough.
    tree.SetFocusedNode(focused);
    beginDrag(source, nodeOf(source, p3));
    dropAt(tree, label(tree, nodeOf(tree, b)));
    EXPECT_EQ(transfers, 1);
    EXPECT_EQ(stored(b), QStringList({"P3"}));
    EXPECT_EQ(stored(s), QStringList());
    EXPECT_EQ(childrenShown(nodeOf(tree, b)), QStringList({"P3"})) << "the target's children are read again";
    EXPECT_EQ(tree.FocusedNode(), focused) << "the focus goes back to where it was";
}

TEST_F(TreeDropStore, ATransferThatReadsTheTreeAgainKeepsTheFocusOnTheSameElements)
{
    TQelTreeList source;
    prepare(source);
    tree.OnElementTransfer = [&](QObject *, TQelNodeData *from, TQelNodeData *to, const Variant &broker,
                                 bool &successful, bool &) {
        Variant target = broker;
        target.call("Move", {to->Uid, from->Uid, 4});
        successful = target.call("getBroker").call("getError").toString() == "0";
        // Frees the nodes together with their data, so the target passed in as an argument must
        // not be touched after this. The tree list likewise can find its focus again only by Uid.
        tree.ClearNodes(); // every node is made anew
        tree.LoadTree(nullptr, true);
        expandAll(tree);
    };
    tree.SetFocusedNode(nodeOf(tree, a));
    beginDrag(source, nodeOf(source, p3));
    dropAt(tree, label(tree, nodeOf(tree, b)));
    EXPECT_EQ(stored(b), QStringList({"P3"}));
    // Needed before the comparison: nodeOf could also return null, and two nulls would pass as
    // equal.
    ASSERT_NE(tree.FocusedNode(), nullptr);
    EXPECT_EQ(tree.FocusedNode(), nodeOf(tree, a)) << "the focus goes back to the element that had it";
    EXPECT_EQ(childrenShown(nodeOf(tree, b)), QStringList({"P3"}));
}

TEST_F(TreeDropStore, ANodeThatHoldsAnotherElementAfterTheTransferIsNotTakenForTheOldOne)
{
    // A tree read again may put a new node of another element where a freed one was: here the two
    // folder nodes exchange their elements, so each old node now stands for the other folder.
    TQelTreeList source;
    prepare(source);
    tree.OnElementTransfer = [&](QObject *, TQelNodeData *from, TQelNodeData *to, const Variant &broker,
                                 bool &successful, bool &) {
        Variant target = broker;
        target.call("Move", {to->Uid, from->Uid, 4});
        successful = target.call("getBroker").call("getError").toString() == "0";
        TdxTreeListNode *nodeA = nodeOf(tree, a), *nodeB = nodeOf(tree, b);
        // Both are taken out before either is put back, so no data is overwritten and lost during
        // the exchange.
        std::unique_ptr<TdxNodeData> dataA = nodeA->TakeData(), dataB = nodeB->TakeData();
        nodeA->SetData(std::move(dataB));
        nodeB->SetData(std::move(dataA));
    };
    tree.SetFocusedNode(nodeOf(tree, a));
    beginDrag(source, nodeOf(source, p3));
    dropAt(tree, label(tree, nodeOf(tree, b)));
    EXPECT_EQ(stored(b), QStringList({"P3"}));
    ASSERT_NE(tree.FocusedNode(), nullptr);
    EXPECT_EQ(tree.FocusedNode(), nodeOf(tree, a)) << "the focus follows the element, not the address";
    // The node that now stands for B is the old node of A, which had P1 and S below it. P3 alone
    // under it shows that the children were read by element.
    EXPECT_EQ(childrenShown(nodeOf(tree, b)), QStringList({"P3"})) << "the target's element is read again";
}

TEST_F(TreeDropStore, AToolbarButtonDroppedOnAFolderCreatesTheElement)
{
    ToolbarButton button(&tree);
    auto drag =
        std::make_unique<TQelDragObject>(&button, std::make_unique<TBaseElementEventObject>("", pmePROJECT));
    drag->Caption = "Project";
    // The drag is started by hand, without a press on the button. The manager takes ownership, so
    // the local pointer is empty afterwards.
    TDragManager::Instance().BeginDrag(&button, std::move(drag), QPoint());
    dropAt(tree, label(tree, nodeOf(tree, b)));
    ASSERT_TRUE(tree.Editing()) << "the new element is named first";
    // The drop only opens the editor; the name is entered and confirmed with Return before the
    // store is read.
    tree.InplaceEditor()->SetText("New project");
    tree.KeyPress(Qt::Key_Return, Qt::NoModifier, QString());
    EXPECT_FALSE(tree.Editing());
    EXPECT_EQ(stored(b), QStringList({"New project"}));
    EXPECT_EQ(childrenShown(nodeOf(tree, b)), QStringList({"New project"}));
    EXPECT_FALSE(TQelTreeList::InsertFailed);

    // A button of another tree list's toolbar creates nothing here.
    TQelTreeList other;
    ToolbarButton foreign(&other);
    TDragManager::Instance().BeginDrag(
        &foreign,
        std::make_unique<TQelDragObject>(&foreign, std::make_unique<TBaseElementEventObject>("", pmePROJECT)),
        QPoint());
    // The target and the type are the same as in the accepted drop above, so only the owner of the
    // button can explain the refusal.
    dropAt(tree, label(tree, nodeOf(tree, b)));
    EXPECT_FALSE(tree.Editing());
    EXPECT_EQ(stored(b), QStringList({"New project"}));
}

TEST_F(TreeDropStore, ASourceTreeListFreedMidDragEndsTheDragCleanly)
{
    // Held by pointer so that it can be destroyed in the middle of the drag.
    auto source = std::make_unique<TQelTreeList>();
    prepare(*source);
    tree.OnElementTransfer = [](QObject *, TQelNodeData *, TQelNodeData *, const Variant &, bool &, bool &) {
        ADD_FAILURE() << "nothing is transferred";
    };
    beginDrag(*source, nodeOf(*source, p3));
    const QPoint global = tree.mapToGlobal(label(tree, nodeOf(tree, b)));
    TDragManager::Instance().DragMoveOver(tree.View()->viewport(), global);
    // Checked first so that the cleared state below is a change: the target has accepted and shows
    // its indicator when the source goes away.
    EXPECT_TRUE(TDragManager::Instance().Accepted());
    EXPECT_TRUE(tree.IndicatorShown());
    source.reset();
    EXPECT_FALSE(TDragManager::Instance().Dragging());
    EXPECT_FALSE(tree.IndicatorShown()) << "the target was left";
    // A static pointer to the source; left set, it would dangle once the tree list is gone.
    EXPECT_EQ(TQelTreeList::CurrentDragSource, nullptr);
    // The mouse button is still down when the source dies, so a release follows. It must find no
    // drag and change nothing.
    TDragManager::Instance().DropOn(tree.View()->viewport(), global);
    EXPECT_EQ(stored(s), QStringList({"P3"}));
    EXPECT_EQ(stored(b), QStringList());
}

namespace
{
// The drop settings set on the tree list decide how a folder that received a move shows it.
struct FolderAfterMoveRow {
    const char *name;
    bool expandAfterMove;
    bool refreshFolderAfterMove;
    bool expanded;   // the folder is open afterwards
    bool showsMoved; // and holds the moved node (a refresh frees the children until the folder opens)
    bool readsAgain; // the folder's node is refreshed from the server
};

// Adds only the parameter; each row gets its own store and tree through the inherited SetUp.
class TreeDropStoreFolderAfterMove : public TreeDropStore,
                                     public ::testing::WithParamInterface<FolderAfterMoveRow>
{
};

TEST_P(TreeDropStoreFolderAfterMove, TheDropSettingsDecideHowTheFolderShowsTheMove)
{
    const FolderAfterMoveRow &row = GetParam();
    // Both settings are written in each row, so the expectations do not lean on the defaults.
    tree.ExpandAfterMove = row.expandAfterMove;
    tree.RefreshFolderAfterMove = row.refreshFolderAfterMove;
    int refreshes = 0;
    tree.OnBeforeRefreshNode = [&](QObject *, TdxTreeListNode *node, bool) {
        // Adds 1 only when the refreshed node is B; refreshes of other folders, such as A which
        // gave the node away, do not count.
        refreshes += GetNodeData(node)->Uid == b;
    };
    beginDrag(tree, nodeOf(tree, p1));
    dropAt(tree, label(tree, nodeOf(tree, b)));
    EXPECT_EQ(stored(b), QStringList({"P1"}));
    TdxTreeListNode *folder = nodeOf(tree, b);
    // Needed because childrenShown returns an empty list for a null node, which is just what the
    // row RefreshOnly expects.
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->Expanded(), row.expanded);
    EXPECT_EQ(childrenShown(folder), row.showsMoved ? QStringList({"P1"}) : QStringList());
    EXPECT_EQ(refreshes > 0, row.readsAgain);
    EXPECT_EQ(childrenShown(nodeOf(tree, a)), QStringList({"S"}));
}

// With RefreshOnly the folder's children are freed and it stays closed, so none are shown although
// the store has P1. With Neither the node is simply hung under the closed folder, so P1 is there
// without a new read. Opening after a refresh reads the children again.
const FolderAfterMoveRow folderAfterMoveRows[] = {
    {"ExpandOnly", true, false, true, true, false},
    {"ExpandAndRefresh", true, true, true, true, true},
    {"RefreshOnly", false, true, false, false, true},
    {"Neither", false, false, false, true, false},
};

// The row name becomes the end of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, TreeDropStoreFolderAfterMove, ::testing::ValuesIn(folderAfterMoveRows),
                         [](const auto &info) { return std::string(info.param.name); });
} // namespace
