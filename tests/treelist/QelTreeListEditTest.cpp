// Editing through the broker against an embedded store: new nodes and their creation, naming in the
// editor, the page hooks, cell values by column kind, and every failure with its server message.
#define BROKER_FIXTURE_QUALIFIED_KINDS
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsDate.h"
#include "columns/typed/QelColumnsHour.h"
#include "columns/typed/QelColumnsMultyType.h"
#include "columns/typed/QelColumnsNumber.h"
#include "columns/typed/QelColumnsPick.h"
#include "core/QelBusyCursor.h"
#include "core/messages/QelServerMessages.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/treelistcolumns/TdxTreeListColumn.h"
#include "platform/window/Application.h"
#include "platform/window/DialogScript.h"
#include "platform/window/ScreenCursors.h"
#include "tests/support/BrokerFixture.h"
#include "tests/support/CellKeys.h"
#include "tests/support/TreeNodeData.h"
#include "tests/support/TypingTable.h"
#include "treelist/QelTreeList.h"

#include <QCheckBox>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{
using testsupport::NodeDataOf;

// Fixture for the cases below: a tree list on a live broker with AutoSubmit on and a single stored
// root folder already loaded. The cases address the columns by position: 0 is ELEMENT_NAME, 1 is
// DESCRIPTION, 2 has no QelKey. Changing the order in SetUp changes what those numbers mean.
class TreeEdit : public BrokerFixture
{
protected:
    // The order matters: the log-on must have succeeded before the tree uses its broker, the
    // columns exist before the load fills them, and the folder is stored before LoadTree so that
    // the load brings exactly one root node.
    void SetUp() override
    {
        BrokerFixture::SetUp();
        logOnAdmin();
        ASSERT_TRUE(lastSubmit == Variant(true));
        tree.SetQelBroker(TQelEnumBroker(pebFINSYS_COMPLEXWBS));
        tree.AutoSubmit = true;
        (new QelTreelistColumn(&tree))->QelKey = "ELEMENT_NAME";
        (new QelTreelistColumn(&tree))->QelKey = "DESCRIPTION";
        tree.CreateColumn(); // a plain column: never sent
        // A null parent puts the folder at root level. Its uid is kept because the cases use it
        // both as the parent of further elements and as the key for reading the row back.
        folder = insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "Folder", pmeFOLDER);
        tree.LoadTree(nullptr, true);
        ASSERT_EQ(tree.Count(), 1);
    }

    // Reads the row from the store itself, past the tree and its broker, so a change still waiting
    // for a submit does not show here. The result is a pointer that can be tested, and most
    // callers assert it before taking a value from it.
    RowPtr stored(const QString &uid)
    {
        return BrokerTestHooks::WithStore(storePath(), [&](EmbeddedStore &s) { return s.element(uid); });
    }

    // Callers compare a count taken before with one taken after, so no case depends on how many
    // elements the store holds to begin with.
    qint64 storedCount()
    {
        return BrokerTestHooks::WithStore(storePath(), [](EmbeddedStore &s) { return s.elementCount(); });
    }

    TQelTreeList tree;
    QString folder;
};

// Names of the root nodes.
QStringList rootNames(TQelTreeList &tree)
{
    QStringList names;
    // The name comes from the node data and not from the cell text, in the order of the nodes, so
    // a comparison checks the order as well as the names.
    for (int i = 0; i < tree.Count(); ++i)
        names << NodeDataOf(tree.Items(i))->Name;
    return names;
}

} // namespace

TEST_F(TreeEdit, ANewNodeIsInsertedSubmittedAndFilledFromTheServerBeforeInsertNewNodeReturns)
{
    QStringList steps;
    // The name is passed by reference: what the hook writes replaces the "Second" given to
    // InsertNewNode, and it is this name that reaches the store. At this point the element has
    // only its temporary uid, which starts with '%'.
    tree.OverrideBeforeInsert = [&](QObject *, int type, const QString &uid, QString &name) {
        steps << "before " + QString::number(type) + " " + uid.left(1);
        name = "Renamed";
    };
    tree.OverrideCreation = [&](QObject *, const QString &uid, int, bool &created, TdxTreeListNode *) {
        steps << "creation " + uid.left(1);
        EXPECT_TRUE(created);
    };
    // By now the server has given the element its real uid, so this hook sees a different uid from
    // the two before it. The expected step is therefore built from the uid the finished node
    // holds.
    tree.OverrideAftercreation = [&](QObject *, const QString &uid, int) { steps << "after " + uid.left(1); };

    TdxTreeListNode *node =
        tree.InsertNewNode(nullptr, Variant("Second"), Variant(int(pmeFOLDER)), false, nullptr);

    ASSERT_NE(node, nullptr);
    const QString uid = NodeDataOf(node)->Uid;
    // The two forms of uid are told apart here: a temporary one starts with '%', one from the
    // server has 32 characters and no '%'.
    EXPECT_FALSE(uid.startsWith('%'));
    EXPECT_EQ(uid.size(), 32);
    EXPECT_TRUE(NodeDataOf(node)->OriginalId.startsWith('%')); // InitOriginalID is off
    const RowPtr row = stored(uid);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value("ELEMENT_NAME"), "Renamed");
    EXPECT_EQ(node->Strings(0), "Renamed"); // filled from the server row
    EXPECT_EQ(NodeDataOf(node)->Name, "Renamed");
    EXPECT_EQ(steps, QStringList({"before " + QString::number(pmeFOLDER) + " %", "creation %",
                                  "after " + uid.left(1)}));
    EXPECT_FALSE(tree.InsertingNode);
    EXPECT_FALSE(tree.NamingNewNode);
    EXPECT_TRUE(tree.LastSubmitOk);
    EXPECT_EQ(tree.FocusedNode(), node);
    EXPECT_TRUE(node->Selected());
    EXPECT_EQ(BusyCursorLevel, 0);

    // With this set the original id follows the server uid, where the first node kept its
    // temporary one.
    tree.InitOriginalID = true;
    TdxTreeListNode *third =
        tree.InsertNewNode(nullptr, Variant("Third"), Variant(int(pmeFOLDER)), false, node);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(NodeDataOf(third)->OriginalId, NodeDataOf(third)->Uid);
    // The before-insert hook is still in place, so "Third" was stored as "Renamed" too. That is
    // why the position is checked by node pointer on the next line and not by name.
    EXPECT_EQ(rootNames(tree), QStringList({"Folder", "Renamed", "Renamed"}));
    EXPECT_EQ(tree.Items(1), third); // placed before the given sibling
}

TEST_F(TreeEdit, AnAddRefusedByThePageLeavesTheTreeUntouched)
{
    TdxTreeListNode *asked = nullptr;
    tree.OverrideBeforeAdd = [&](QObject *, TdxTreeListNode *parent, const Variant &type, bool &handled) {
        asked = parent;
        EXPECT_EQ(type.toInt(), pmePROJECT);
        // Setting this ends the insert before a node is made: the caller gets a null pointer, and
        // neither the root level nor the intended parent gains a child.
        handled = true;
    };
    EXPECT_EQ(tree.InsertNewNode(tree.TopNode(), Variant("P"), Variant(int(pmePROJECT)), false, nullptr),
              nullptr);
    EXPECT_EQ(asked, tree.TopNode());
    EXPECT_EQ(tree.Count(), 1);
    EXPECT_EQ(tree.TopNode()->Count(), 0);
    EXPECT_FALSE(tree.InsertingNode);
}

TEST_F(TreeEdit, ANodeUnderACollapsedParentExpandsItFirstAndIsCreatedUnderIt)
{
    insertAndSubmit(pebFINSYS_COMPLEXWBS, folder, "Existing", pmePROJECT);
    // The child was stored past the tree, so the list has to read the server again before its
    // folder can expand to show it.
    tree.Refresh(nullptr);
    // Taken after the refresh, so that it is a node of the list as it now stands.
    TdxTreeListNode *parent = tree.TopNode();
    ASSERT_FALSE(parent->Expanded());
    TdxTreeListNode *node =
        tree.InsertNewNode(parent, Variant("New"), Variant(int(pmePROJECT)), false, nullptr);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(parent->Expanded());
    // The stored child comes first and the new node after it, which shows that the children were
    // loaded before the new node was added. Without that load the new node would stand alone under
    // its parent.
    ASSERT_EQ(parent->Count(), 2); // the loaded child and the new one
    EXPECT_EQ(NodeDataOf(parent->Items(0))->Name, "Existing");
    EXPECT_EQ(parent->Items(1), node);
    const RowPtr row = stored(NodeDataOf(node)->Uid);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value("PARENT_ID"), folder);
}

// A sibling dropped from the toolbar goes before the node it was dropped on, also when the page's
// after-creation hook reloads the list (as the address book's does): the move names the new node and
// that node, and the node handed back is the new one as the reloaded list holds it.
TEST_F(TreeEdit, APositionedInsertWhoseAfterCreationHookReloadsMovesTheNewNodeBeforeItsSibling)
{
    const QString first = insertAndSubmit(pebFINSYS_COMPLEXWBS, folder, "First", pmePROJECT);
    const QString second = insertAndSubmit(pebFINSYS_COMPLEXWBS, folder, "Second", pmePROJECT);
    tree.Refresh(nullptr);
    TdxTreeListNode *parent = tree.TopNode();
    tree.ExpandNode(parent);
    ASSERT_EQ(parent->Count(), 2);
    TdxTreeListNode *before = parent->Items(1);
    ASSERT_EQ(NodeDataOf(before)->Uid, second);
    QStringList reloads;
    // The reload happens inside InsertNewNode, before the move. Node pointers taken earlier, such
    // as parent and before, belong to the list as it was, so the checks after the insert go by uid
    // or ask the tree for its top node again.
    tree.OverrideAftercreation = [&](QObject *, const QString &uid, int) {
        reloads << uid;
        tree.Refresh(nullptr);
        tree.ExpandNode(tree.TopNode());
    };
    QStringList moves;
    // Records each move as "target <- moved uids" and lets it go on. The list of moved nodes may
    // be null, so it is tested before it is read.
    tree.OverrideMove = [&](QObject *, Variant &target, TQelNodeDataList *moved, int &, bool &handled) {
        QString uids;
        if (moved)
            moved->ConcatUids(uids);
        moves << target.toString() + " <- " + uids;
        handled = false; // the move goes on to the server
    };
    TDialogScript script;
    // This flag serves one insert only: it is set just before the call, and the insert is expected
    // to have cleared it on return. Left set, it would make the next insert move its node as well.
    tree.PositionAfterInsert = true;
    TdxTreeListNode *node =
        tree.InsertNewNode(parent, Variant("New"), Variant(int(pmePROJECT)), false, before);
    ASSERT_EQ(reloads.size(), 1);
    const QString created = reloads[0];
    ASSERT_EQ(created.size(), 32);
    EXPECT_EQ(moves, QStringList{second + " <- " + created});
    EXPECT_FALSE(tree.PositionAfterInsert);
    EXPECT_FALSE(TQelTreeList::InsertFailed);
    EXPECT_TRUE(script.Shown().isEmpty()) << "no server message";
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(NodeDataOf(node)->Uid, created);
    // Compared with the tree's present top node and not with parent, which was taken before the
    // hook reloaded the list.
    EXPECT_EQ(node->Parent(), tree.TopNode());
    const RowPtr row = stored(created);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value("PARENT_ID"), folder);
    EXPECT_EQ(row->value("ELEMENT_NAME"), "New");
    ASSERT_TRUE(stored(first));
}

TEST_F(TreeEdit, ARefusedCreationShowsTheServerMessageAndDiscardsTheNode)
{
    // A project may not stand at root level: the store refuses the submit.
    TDialogScript script;
    // The answer has to be queued before the insert, because the message is shown and closed while
    // InsertNewNode is still running.
    script.Press("OK");
    EXPECT_EQ(tree.InsertNewNode(nullptr, Variant("P"), Variant(int(pmePROJECT)), false, nullptr), nullptr);
    ASSERT_EQ(script.Shown().size(), 1);
    EXPECT_EQ(script.Shown()[0].Title, QString::number(storecodes::CannotCreateUnder));
    EXPECT_EQ(script.Shown()[0].Message, GetServerErrorText(storecodes::CannotCreateUnder));
    EXPECT_EQ(rootNames(tree), QStringList({"Folder"}));
    // This is a static member, so its value is shared by all tree lists and does not belong to the
    // one under test.
    EXPECT_TRUE(TQelTreeList::InsertFailed);
    EXPECT_FALSE(tree.LastSubmitOk);
    EXPECT_FALSE(tree.InsertingNode);
    EXPECT_EQ(tree.FocusedNode(), tree.TopNode());
    EXPECT_EQ(BusyCursorLevel, 0);

    // The page's submit-error hook takes the code: nothing is shown. The refused insert is gone from the
    // broker, so the next creation goes through alone.
    QString taken;
    // The hook receives the error code as text. Once it sets handled no dialog appears, so the
    // count of shown messages stays at the one from the first refusal, and no second answer is
    // queued in the script.
    tree.OverrideSubmitError = [&](QObject *, const QString &, const QString &error, bool &handled) {
        taken = error;
        handled = true;
    };
    EXPECT_EQ(tree.InsertNewNode(nullptr, Variant("P"), Variant(int(pmePROJECT)), false, nullptr), nullptr);
    EXPECT_EQ(taken, QString::number(storecodes::CannotCreateUnder));
    EXPECT_EQ(script.Shown().size(), 1);
    EXPECT_NE(tree.InsertNewNode(nullptr, Variant("F2"), Variant(int(pmeFOLDER)), false, nullptr), nullptr);
    EXPECT_EQ(rootNames(tree), QStringList({"Folder", "F2"}));
}

TEST_F(TreeEdit, APageVetoOfTheCreationRemovesTheNodeAndStoresNothing)
{
    // The created flag is passed by reference and arrives as true. Turning it off makes the tree
    // remove the node again and return null.
    tree.OverrideCreation = [](QObject *, const QString &, int, bool &created, TdxTreeListNode *) {
        created = false;
    };
    EXPECT_EQ(tree.InsertNewNode(nullptr, Variant("Vetoed"), Variant(int(pmeFOLDER)), false, nullptr),
              nullptr);
    EXPECT_EQ(rootNames(tree), QStringList({"Folder"}));
    // Counted after the veto on purpose. If the vetoed insert were still waiting on the broker,
    // the next submit would carry it along and the count would rise by two instead of one.
    const qint64 count = storedCount();
    // A later creation commits only itself: the vetoed insert did not stay queued.
    tree.OverrideCreation = nullptr;
    ASSERT_NE(tree.InsertNewNode(nullptr, Variant("Kept"), Variant(int(pmeFOLDER)), false, nullptr), nullptr);
    EXPECT_EQ(storedCount(), count + 1);
    // A broker apart from the tree's own is asked for the root elements, so the names are those
    // the server knows and not those the tree shows.
    Variant b = brokerOf(pebFINSYS_COMPLEXWBS);
    EXPECT_EQ(childNames(b.call("select2", {Variant::null(), -1, 0, true})), QStringList({"Folder", "Kept"}));
}

TEST_F(TreeEdit, TheUidReturnedByOverrideCreationExCountsOnlyWhenItLooksLikeAServerUid)
{
    // The page stores an element of its own and returns its uid: the node shows that element.
    const QString pageMade = insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "PageMade", pmeFOLDER);
    ASSERT_EQ(pageMade.size(), 32);
    struct Case {
        QString returned;
        bool taken;
    };
    // Each refused value breaks one rule alone. The second has the full 32 characters but starts
    // with '%'; the third has no '%' but only 31 characters. So both the prefix and the length
    // must be right for the uid to be taken.
    const Case cases[] = {{pageMade, true}, {"%" + pageMade.mid(1), false}, {pageMade.left(31), false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.returned.toStdString());
        tree.OverrideCreationEx = [&](QObject *, QString &uid, int, bool &, TdxTreeListNode *) {
            EXPECT_TRUE(uid.startsWith('%'));
            uid = c.returned;
        };
        bool plainRaised = false;
        // The plain hook is set beside the extended one to show that it is not raised when the
        // extended one is there.
        tree.OverrideCreation = [&](QObject *, const QString &, int, bool &, TdxTreeListNode *) {
            plainRaised = true;
        };
        TdxTreeListNode *node =
            tree.InsertNewNode(nullptr, Variant("X"), Variant(int(pmeFOLDER)), false, nullptr);
        ASSERT_NE(node, nullptr);
        EXPECT_FALSE(plainRaised);
        if (c.taken) {
            EXPECT_EQ(NodeDataOf(node)->Uid, pageMade);
            EXPECT_EQ(node->Strings(0), "PageMade");
        } else {
            // A uid that is not taken does no harm: the node goes through the usual creation, gets
            // a uid from the server and keeps the name it was inserted with.
            EXPECT_NE(NodeDataOf(node)->Uid, c.returned);
            EXPECT_FALSE(NodeDataOf(node)->Uid.startsWith('%'));
            EXPECT_EQ(node->Strings(0), "X");
        }
    }
}

TEST_F(TreeEdit, WithoutAutoSubmitNothingReachesTheServerAndTheNodeKeepsItsTemporaryUid)
{
    tree.AutoSubmit = false;
    const qint64 count = storedCount();
    TdxTreeListNode *node =
        tree.InsertNewNode(nullptr, Variant("Local"), Variant(int(pmeFOLDER)), false, nullptr);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(NodeDataOf(node)->Uid.startsWith('%'));
    // No submit took place, and that does not count as a failed one.
    EXPECT_TRUE(tree.LastSubmitOk);
    EXPECT_EQ(storedCount(), count);
}

TEST_F(TreeEdit, ANewNodeIsNamedInTheEditorAndCreatedWhenTheEditEnds)
{
    tree.resize(400, 300);
    tree.show();
    tree.ResetOptions();
    TdxTreeListNode *node =
        tree.InsertNewNode(nullptr, Variant("Proposed"), Variant(int(pmeFOLDER)), true, nullptr);
    ASSERT_NE(node, nullptr);
    // InsertNewNode returns while the insert is still open: the node stands in the tree with its
    // temporary uid, both flags are set and nothing has been created. The creation follows from
    // the end of the edit, so code that runs in between must not take the node for a stored
    // element.
    EXPECT_TRUE(tree.NamingNewNode);
    EXPECT_TRUE(tree.InsertingNode);
    ASSERT_TRUE(tree.Editing());
    EXPECT_TRUE(NodeDataOf(node)->Uid.startsWith('%'));
    EXPECT_EQ(tree.InplaceEditor()->Text(), "Proposed");
    tree.InplaceEditor()->SetText("Typed");
    tree.PostEdit();
    // PostEdit completes the creation before it returns. The same node object stays in place and
    // only its uid changes, so the pointer from InsertNewNode remains good.
    EXPECT_FALSE(tree.NamingNewNode);
    EXPECT_FALSE(tree.InsertingNode);
    EXPECT_FALSE(NodeDataOf(node)->Uid.startsWith('%'));
    const RowPtr row = stored(NodeDataOf(node)->Uid);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value("ELEMENT_NAME"), "Typed");

    // A read-only default column is writable just for the naming; the page may skip the editor.
    tree.Columns(0)->ReadOnly = true;
    // Both values are passed by reference. With the editor turned off the element is created at
    // once under the name chosen here, and InsertNewNode returns with no edit open.
    tree.OverrideDropEditing = [](QObject *, int, QString &name, bool &showEditor) {
        name = "Chosen";
        showEditor = false;
    };
    TdxTreeListNode *second =
        tree.InsertNewNode(nullptr, Variant("P"), Variant(int(pmeFOLDER)), true, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(tree.Editing());
    EXPECT_EQ(stored(NodeDataOf(second)->Uid)->value("ELEMENT_NAME"), "Chosen");
    // The column must be read-only again and -1 must stand for no writable column, also on this
    // path where no editor was opened. Otherwise the user could go on editing names in a column
    // meant only for display.
    EXPECT_TRUE(tree.Columns(0)->ReadOnly);
    EXPECT_EQ(tree.TempWritableColumn, -1);
}

TEST_F(TreeEdit, ACreationHookThatRaisesLeavesNoInsertBehindForTheNextEdit)
{
    tree.resize(400, 300);
    tree.show();
    tree.ResetOptions();
    // The exception leaves from the middle of the creation, when the insert flags are set. They
    // have to be cleared on the way out, since the next posted edit would otherwise be taken for
    // the end of this insert.
    tree.OverrideCreation = [](QObject *, const QString &, int, bool &, TdxTreeListNode *) {
        throw EOleException("Select (server message 100012)");
    };
    // The application object catches what reaches the event loop; the tree goes on.
    EXPECT_FALSE(DeliverGuarded(
        [&] {
            // The guard returns what this block returns, or false when it throws. The true below
            // is therefore never reached, and the expected false stands for the exception having
            // come out of InsertNewNode.
            tree.InsertNewNode(nullptr, Variant("Second"), Variant(int(pmeFOLDER)), false, nullptr);
            return true;
        },
        [](const QString &) {}));
    EXPECT_FALSE(tree.InsertingNode);
    EXPECT_FALSE(tree.NamingNewNode);
    tree.OverrideCreation = {};

    // A cell of the stored folder is then an update of the folder, not an insert of it.
    ASSERT_TRUE(testsupport::keyToCell(tree, tree.Items(0), 1, testsupport::keysToView(tree)));
    QTest::keyClick(tree.View(), Qt::Key_F2);
    ASSERT_TRUE(tree.Editing());
    tree.InplaceEditor()->SetText("About the folder");
    EXPECT_NO_THROW(tree.PostEdit());
    EXPECT_EQ(stored(folder)->value("DESCRIPTION"), "About the folder");
}

TEST_F(TreeEdit, ACellEditSendsOneUpdateOnlyWhenTheValueChanged)
{
    tree.resize(400, 300);
    tree.show();
    tree.ResetOptions();
    int edited = 0;
    tree.OnEdited = [&](TCustomdxTreeList *, TdxTreeListNode *) { ++edited; };
    std::vector<std::tuple<bool, QString, QString, Variant>> after;
    // Collects a record for each update sent. An edit that sends nothing adds none, so the size of
    // this list tells sent edits from local ones, while the counter above follows the edits
    // reported as changed.
    tree.OnAfterUpdateEx = [&](bool ok, const QString &uid, const QString &key, const Variant &value) {
        after.emplace_back(ok, uid, key, value);
    };
    ASSERT_TRUE(testsupport::keyToCell(tree, tree.TopNode(), 1, testsupport::keysToView(tree)));
    QTest::keyClick(tree.View(), Qt::Key_F2);
    ASSERT_TRUE(tree.Editing());
    tree.PostEdit(); // unchanged: nothing is sent
    EXPECT_TRUE(after.empty());
    EXPECT_EQ(edited, 0);

    ASSERT_TRUE(testsupport::keyToCell(tree, tree.TopNode(), 1, testsupport::keysToView(tree)));
    QTest::keyClick(tree.View(), Qt::Key_F2);
    ASSERT_TRUE(tree.Editing());
    tree.InplaceEditor()->SetText("About the folder");
    tree.PostEdit();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0], std::make_tuple(true, folder, QString("DESCRIPTION"), Variant("About the folder")));
    EXPECT_EQ(edited, 1);
    EXPECT_EQ(stored(folder)->value("DESCRIPTION"), "About the folder");
    EXPECT_TRUE(tree.EditStartValue.isEmpty());

    // Clearing the cell sends Null; the store keeps no text.
    ASSERT_TRUE(testsupport::keyToCell(tree, tree.TopNode(), 1, testsupport::keysToView(tree)));
    QTest::keyClick(tree.View(), Qt::Key_F2);
    ASSERT_TRUE(tree.Editing());
    tree.InplaceEditor()->SetText("");
    tree.PostEdit();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_TRUE(std::get<3>(after[1]).isNull());
    EXPECT_EQ(stored(folder)->value("DESCRIPTION"), "");

    // IgnoreUpdate: the edit stays local but is still reported.
    tree.IgnoreUpdate = true;
    ASSERT_TRUE(testsupport::keyToCell(tree, tree.TopNode(), 1, testsupport::keysToView(tree)));
    QTest::keyClick(tree.View(), Qt::Key_F2);
    ASSERT_TRUE(tree.Editing());
    tree.InplaceEditor()->SetText("Local");
    tree.PostEdit();
    EXPECT_EQ(after.size(), 2u);
    // Three edits changed the cell: the text, the clearing and this local one. The post without a
    // change was not counted, and only the first two were sent, which is why the update list stays
    // at two.
    EXPECT_EQ(edited, 3);
}

TEST_F(TreeEdit, AFailedUpdateIsShownTheCellShowsTheServerValueAgainAndFalseIsReported)
{
    TDialogScript script;
    script.Press("OK");
    std::vector<bool> results;
    tree.OnAfterUpdate = [&](bool ok) { results.push_back(ok); };
    TdxTreeListNode *node = tree.TopNode();
    // The text is put straight into the cell and saved without an editor, so the editor's own
    // length limit cannot get in the way of the server's refusal.
    node->SetStrings(0, QString(300, 'n')); // longer than a name may be
    tree.SaveCellValue(node, tree.Columns(0), true);
    EXPECT_EQ(results, std::vector<bool>({false}));
    ASSERT_EQ(script.Shown().size(), 1);
    EXPECT_EQ(script.Shown()[0].Title, QString::number(storecodes::TextTooLong));
    EXPECT_EQ(script.Shown()[0].Message, GetServerErrorText(storecodes::TextTooLong));
    EXPECT_EQ(node->Strings(0), "Folder"); // the refused text is gone from the cell
    // The refusal sets this and the next accepted save clears it again, as checked further down.
    // It governs what the next click on the rows does with the focus.
    EXPECT_TRUE(tree.NoFocusReturnOnClick());
    EXPECT_EQ(stored(folder)->value("ELEMENT_NAME"), "Folder");

    // The dropped change does not ride along with the next one.
    node->SetStrings(0, "Better");
    // Had the 300 characters stayed queued on the broker, this submit would carry them too and
    // fail again, although "Better" is a valid name.
    tree.SaveCellValue(node, tree.Columns(0), true);
    EXPECT_EQ(results, std::vector<bool>({false, true}));
    EXPECT_FALSE(tree.NoFocusReturnOnClick());
    EXPECT_EQ(stored(folder)->value("ELEMENT_NAME"), "Better");
    // A plain column is never sent.
    tree.SaveCellValue(node, tree.Columns(2), true);
    EXPECT_EQ(results.size(), 2u);
}

namespace refusededit
{
using typingtable::enterText;
using typingtable::Entry;
using typingtable::entryName;

// Goes to the name cell by keys and opens it with F2, as a user would. Returns null when the cell
// cannot be reached, when no editor opens or when the editor is not a plain text one, so callers
// assert the result before they type.
QPlainTextEdit *openNameEditor(TQelTreeList &tree, TdxTreeListNode *node)
{
    if (!testsupport::keyToCell(tree, node, 0, testsupport::keysToView(tree)))
        return nullptr;
    QTest::keyClick(tree.View(), Qt::Key_F2);
    return tree.InplaceEditor() ? qobject_cast<QPlainTextEdit *>(tree.InplaceEditor()->Widget()) : nullptr;
}
} // namespace refusededit

TEST_F(TreeEdit, ANameTheServerRefusesComesBackInTheEditorToCorrectPostAgainOrDrop)
{
    using namespace refusededit;
    tree.resize(400, 300);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    QApplication::setActiveWindow(&tree);
    tree.ResetOptions();
    // Without the higher limit the editor might not take the 241st character, and the server would
    // never see a name it refuses.
    tree.Columns(0)->EditLimit = 300; // the editor takes more than the server does
    // The letter takes one byte, so 241 characters are 241 bytes: one more than allowed. Taking
    // away a single character makes the name valid.
    const QString tooLong(241, 'n');  // the longest name is 240 bytes
    enum class Then { Escape, Correct };
    struct Row {
        Entry typing;
        Qt::Key post; // Return, or Tab on to the next cell
        Then then;
    };
    // The text enters by keys, by paste and by input method, and the edit is posted by Return or
    // by Tab. The refused text has to come back whichever way it came in and went out.
    const std::vector<Row> rows = {
        {Entry::Keys, Qt::Key_Return, Then::Escape},  {Entry::Keys, Qt::Key_Return, Then::Correct},
        {Entry::Paste, Qt::Key_Return, Then::Escape}, {Entry::InputMethod, Qt::Key_Return, Then::Correct},
        {Entry::Keys, Qt::Key_Tab, Then::Correct},
    };
    std::vector<bool> results;
    tree.OnAfterUpdate = [&](bool ok) { results.push_back(ok); };
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto [typing, post, then] = rows[r];
        SCOPED_TRACE(std::string(entryName(typing)) + (post == Qt::Key_Tab ? ", Tab" : ", Return") +
                     (then == Then::Escape ? ", Escape" : ", corrected"));
        results.clear();
        // Read anew for each row, because each row leaves another name behind: the first starts
        // from "Folder", the second from 240 times 'a'.
        const QString before = stored(folder)->value("ELEMENT_NAME");
        TdxTreeListNode *node = tree.TopNode();
        QPlainTextEdit *edit = openNameEditor(tree, node);
        ASSERT_TRUE(edit);
        enterText(edit, typing, tooLong);
        ASSERT_EQ(edit->toPlainText(), tooLong);
        TDialogScript script;
        // One answer is enough for the row, since the corrected or replaced name must go through
        // without a message.
        script.Press("OK");
        QTest::keyClick(edit, post);
        // Tab posts from a step of its own, after the key.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !script.Shown().isEmpty() && tree.Editing(); }, 1000))
            << "the refused text comes back in its editor";
        EXPECT_EQ(tree.FocusedNode(), node);
        EXPECT_EQ(tree.FocusedColumn(), 0);
        // The refused edit was closed and opened again, so the widget is fetched afresh. The
        // earlier pointer may belong to an editor that is gone.
        edit = qobject_cast<QPlainTextEdit *>(tree.InplaceEditor()->Widget());
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->toPlainText(), tooLong);
        // The cursor stands at the end with nothing selected, so the user can go on where the
        // typing stopped. The Backspace further down relies on it: with the whole text selected it
        // would empty the cell instead of removing one character.
        EXPECT_EQ(edit->textCursor().position(), tooLong.size());
        EXPECT_FALSE(edit->textCursor().hasSelection());
        EXPECT_EQ(QApplication::focusWidget(), edit);
        ASSERT_EQ(script.Shown().size(), 1);
        EXPECT_EQ(script.Shown()[0].Title, QString::number(storecodes::TextTooLong));
        EXPECT_EQ(results, std::vector<bool>({false}));
        EXPECT_EQ(stored(folder)->value("ELEMENT_NAME"), before);

        QString expected;
        if (then == Then::Escape) {
            // Escape gives up the refused text. The cell goes back to the name the server holds,
            // and nothing more is sent, so the list of results does not grow.
            QTest::keyClick(edit, Qt::Key_Escape);
            QCoreApplication::processEvents();
            EXPECT_FALSE(tree.Editing());
            EXPECT_EQ(node->Strings(0), before);
            EXPECT_EQ(results, std::vector<bool>({false}));
            // The next name the server takes is stored.
            expected = QString(240, QChar(char16_t(u'a' + r)));
            // The letter depends on the row, so the two Escape rows store 240 times 'a' and 240
            // times 'c'. Neither is equal to the 240 times 'n' of the corrected rows, and 240
            // bytes is just within the limit.
            edit = openNameEditor(tree, node);
            ASSERT_TRUE(edit);
            enterText(edit, typing, expected);
        } else {
            // One byte fewer is a name the server takes.
            QTest::keyClick(edit, Qt::Key_Backspace);
            expected = QString(240, 'n');
        }
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_FALSE(tree.Editing());
        EXPECT_EQ(script.Shown().size(), 1) << "no second message";
        EXPECT_EQ(results.back(), true);
        EXPECT_EQ(node->Strings(0), expected);
        EXPECT_EQ(stored(folder)->value("ELEMENT_NAME"), expected);
        // The name of the next row is not the same one: the server refuses names taken already.
        if (then == Then::Correct) {
            // Every corrected row ends with the same 240 letters, so the folder gets a short name
            // of its own before the next row begins, for example "Folder 1" after the second row.
            // The check on the stored name also shows that typing replaces the old text.
            edit = openNameEditor(tree, node);
            ASSERT_TRUE(edit);
            QTest::keyClicks(edit, "Folder " + QString::number(r));
            QTest::keyClick(edit, Qt::Key_Return);
            QCoreApplication::processEvents();
            EXPECT_EQ(stored(folder)->value("ELEMENT_NAME"), "Folder " + QString::number(r));
        }
    }
}

TEST_F(TreeEdit, ARefusedEditOpensNothingOnAClosedListOrAFreedNodeNorAfterADirectSave)
{
    using refusededit::openNameEditor;
    tree.Columns(0)->EditLimit = 300;
    enum class After { CloseList, FreeNode, DirectSave };
    // The refused text comes back only while the list is open, its node exists and an editor was
    // in use. Each round takes away one of these. The rounds share one tree, so each has to start
    // by showing it again.
    for (After after : {After::CloseList, After::FreeNode, After::DirectSave}) {
        SCOPED_TRACE(int(after));
        tree.resize(400, 300);
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
        tree.ResetOptions();
        // The round that deletes the node leaves the tree without a root, so the next one loads
        // the folder again. DeleteNode took it out of the tree alone; the stored row is still
        // there.
        if (tree.Count() == 0)
            tree.LoadTree(nullptr, true);
        TdxTreeListNode *node = tree.TopNode();
        ASSERT_TRUE(node);
        TDialogScript script;
        script.Press("OK");
        if (after == After::DirectSave) {
            ASSERT_TRUE(testsupport::keyToCell(tree, node, 0, testsupport::keysToView(tree)));
            // The text is set in the cell with no editor open. The save is refused and returns
            // false, and since there was no edit to go back to, none may open.
            node->SetStrings(0, QString(241, 'n'));
            EXPECT_FALSE(tree.SaveCellValue(node, tree.Columns(0), true));
        } else {
            QPlainTextEdit *edit = openNameEditor(tree, node);
            ASSERT_TRUE(edit);
            QTest::keyClicks(edit, QString(241, 'n'));
            QTest::keyClick(edit, Qt::Key_Return);
            // The list is closed or the node deleted right after the key, before events are
            // processed below. A reopening that still waits for the event loop would then meet a
            // closed list or a node that no longer exists.
            if (after == After::CloseList)
                tree.close();
            else
                tree.DeleteNode(node);
        }
        QCoreApplication::processEvents();
        EXPECT_FALSE(tree.Editing());
        EXPECT_EQ(script.Shown().size(), 1);
        EXPECT_EQ(stored(folder)->value("ELEMENT_NAME"), "Folder");
        // In the other round the only root node was deleted, so there is no top node to ask for
        // its text.
        if (after != After::FreeNode) {
            EXPECT_EQ(tree.TopNode()->Strings(0), "Folder");
        }
    }
}

TEST_F(TreeEdit, AfterARefusedUpdateTheNextClickOnTheRowsLeavesTheFocusWhereItIs)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit(&window);
    // The case needs a second widget that can hold the focus, so it builds a window with a field
    // and a list of its own. The window is their parent and deletes both.
    auto *list = new TQelTreeList(&window);
    layout->addWidget(field);
    layout->addWidget(list);
    list->SetQelBroker(TQelEnumBroker(pebFINSYS_COMPLEXWBS));
    list->AutoSubmit = true;
    (new QelTreelistColumn(list))->QelKey = "ELEMENT_NAME";
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    list->LoadTree(nullptr, true);
    TdxTreeListNode *node = list->TopNode();
    ASSERT_TRUE(node);
    QWidget *viewport = list->View()->viewport();
    // The cell's rectangle is in the list's coordinates, while the click is sent to the viewport.
    // Without the conversion it could land on another row.
    const QPoint row = viewport->mapFrom(list, list->CellRect(node, 0).center());
    TDialogScript script;
    script.Press("OK");

    // Refused: one click leaves the focus in the field, the next one takes it into the list.
    // Accepted: the first click takes it.
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "accepted");
        // 241 bytes are refused and 240 accepted, so the two rounds differ by a single character
        // and otherwise run the same steps.
        node->SetStrings(0, refused ? QString(241, 'n') : QString(240, 'n'));
        EXPECT_EQ(list->SaveCellValue(node, list->Columns(0), true), !refused);
        EXPECT_EQ(list->NoFocusReturnOnClick(), refused);
        field->setFocus();
        ASSERT_TRUE(field->hasFocus());
        QTest::mouseClick(viewport, Qt::LeftButton, {}, row);
        QCoreApplication::processEvents();
        // The first click uses the flag up in either round. If it stayed set, the list could not
        // be entered by mouse at all after a refusal.
        EXPECT_FALSE(list->NoFocusReturnOnClick());
        EXPECT_EQ(field->hasFocus(), refused);
        EXPECT_EQ(list->View()->hasFocus(), !refused);
        EXPECT_EQ(list->FocusedNode(), node) << "the click still focuses its row";
        if (refused) {
            // Nor does an editor open after the click-to-edit delay.
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            EXPECT_TRUE(field->hasFocus());
            EXPECT_FALSE(list->Editing());
            QTest::mouseClick(viewport, Qt::LeftButton, {}, row);
            QCoreApplication::processEvents();
            // The second click may leave the focus in the view or in an editor inside the list, so
            // the check accepts whatever widget within the list holds it.
            EXPECT_TRUE(list->isAncestorOf(QApplication::focusWidget()));
        }
        // Closes an editor the click may have opened and waits until a delayed one can no longer
        // come. Otherwise it could take the focus from the field in the next round, or the next
        // click could count as the second half of a double click.
        list->HideEditor();
        QTest::qWait(QApplication::doubleClickInterval() + 50);
    }
    EXPECT_EQ(script.Shown().size(), 1);
    EXPECT_EQ(stored(folder)->value("ELEMENT_NAME"), QString(240, 'n'));
}

TEST_F(TreeEdit, CellTextsAreConvertedByTheirColumnsRuleBeforeTheyAreSent)
{
    Variant sent;
    int updates = 0;
    // Takes the converted value in place of the broker, so the cases can send any text without the
    // store having to accept it.
    tree.OverrideUpdate = [&](QObject *, const QString &, const QString &, const Variant &value) {
        sent = value;
        ++updates;
    };
    // Gives the column a key, since a column without one is never sent, and hands it back with its
    // own type so that the settings of that type can follow. All columns can share one key because
    // the hook looks only at the value.
    auto typed = [&]<class Column>(Column *column) {
        column->QelKey = "DESCRIPTION";
        return column;
    };
    auto *plain = tree.Columns(1);
    auto *date = typed(new QelTreeListDateColumn(&tree));
    auto *multyDate = typed(new QelTreeListMultyTypeColumn(&tree));
    multyDate->SetQelMultyTypeColumnType(pmtDate);
    auto *multyNumber = typed(new QelTreeListMultyTypeColumn(&tree));
    multyNumber->SetQelMultyTypeColumnType(pmtNumeric);
    auto *multyAmount = typed(new QelTreeListMultyTypeColumn(&tree));
    multyAmount->SetQelMultyTypeColumnType(pmtCurrency);
    auto *multyHours = typed(new QelTreeListMultyTypeColumn(&tree));
    multyHours->SetQelMultyTypeColumnType(pmtHours);
    auto *multyItem = typed(new QelTreeListMultyTypeColumn(&tree));
    multyItem->SetQelMultyTypeColumnType(pmtDatafield);
    multyItem->SetItems({"Red", "Green"});
    multyItem->ItemKeys = {"K1", "K2"};
    auto *multyText = typed(new QelTreeListMultyTypeColumn(&tree));
    auto *dataField = typed(new QelTreeListDataFieldColumn(&tree));
    dataField->Items = {"Red", "Green"};
    dataField->ItemKeys = {"K1", "K2"};
    auto *spin = typed(new QelTreeListSpinColumn(&tree));
    auto *hour = typed(new QelHourColumn(&tree));
    auto *pickList = typed(new QelTreeListPickColumn(&tree));
    pickList->Items = {"Red", "Green"};
    auto *pickFree = typed(new QelTreeListPickColumn(&tree));
    pickFree->Items = {"Red", "Green"};
    pickFree->DropDownListStyle = false;
    // Holds the text put into the cell, the value expected to be sent and the cell's text after
    // the save. The last two differ because the conversion as a rule leaves the cell as it is.
    struct Case {
        const char *name;
        TdxTreeListColumn *column;
        QString text;
        Variant expected;
        QString cellAfter;
    };
    // A date loses its time; a duration sends what stands before the '#', so "150#480" gives 150.
    // Brackets mean minus and the comma is dropped, so "(1,234.50)" gives -1234.50. An item column
    // sends the key of the item, a pick list its position, counted from 0. A text that is not in
    // the pick list is sent as 0, and its cell changes to "Red", the item at that position.
    const Case cases[] = {
        {"plain", plain, " as typed ", Variant(" as typed "), " as typed "},
        {"empty becomes null", plain, "", Variant::null(), ""},
        {"date", date, "2024-03-05 13:14:15.000000", Variant("2024-03-05"), "2024-03-05 13:14:15.000000"},
        {"multi-type date", multyDate, "2024-12-31", Variant("2024-12-31"), "2024-12-31"},
        {"multi-type number", multyNumber, " 12.5 ", Variant("12.5"), " 12.5 "},
        {"multi-type negative amount", multyAmount, "(1,234.50)", Variant("-1234.50"), "(1,234.50)"},
        {"multi-type duration", multyHours, "150#480", Variant("150"), "150#480"},
        {"multi-type item", multyItem, "Green", Variant("K2"), "Green"},
        {"multi-type other", multyText, "Green", Variant("Green"), "Green"},
        {"data field item", dataField, "Red", Variant("K1"), "Red"},
        {"data field unknown", dataField, "Blue", Variant("Blue"), "Blue"},
        {"number", spin, " 7.25", Variant("7.25"), " 7.25"},
        {"duration", hour, "90#450", Variant("90"), "90#450"},
        {"empty duration", hour, "", Variant::null(), ""},
        {"pick list item", pickList, "Green", Variant("1"), "Green"},
        {"pick list unknown", pickList, "Blue", Variant("0"), "Red"},
        {"pick free text", pickFree, "Blue", Variant("Blue"), "Blue"},
    };
    TdxTreeListNode *node = tree.TopNode();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        node->SetStrings(c.column->Index(), c.text);
        // Reset to a value no case expects, so that a save that sends nothing cannot pass on the
        // value left by the case before.
        sent = Variant("untouched");
        tree.SaveCellValue(node, c.column, true);
        EXPECT_TRUE(sent == c.expected) << qPrintable(sent.isNull() ? QString("Null") : sent.toString());
        EXPECT_EQ(node->Strings(c.column->Index()), c.cellAfter);
    }
    EXPECT_EQ(updates, int(std::size(cases)));

    // Without the overrides the update goes to the broker: a bit column sends the row's integer with
    // its bits set or cleared.
    BrokerTestHooks::OnStore(storePath(), [&](EmbeddedStore &s) { s.setValue(folder, "DESCRIPTION", "4"); });
    // The 4 was written after the tree had loaded its rows, so the sum shows that the integer
    // comes from the server and not from the tree. Setting bit 1 makes 4 into 5, and clearing bit
    // 4 then makes 5 into 1.
    auto *bit = typed(new QelTreeListBitColumn(&tree));
    bit->ClearanceID = 1;
    node->SetStrings(bit->Index(), "Y");
    tree.SaveCellValue(node, bit, false);
    EXPECT_EQ(stored(folder)->value("DESCRIPTION"), "5");
    bit->ClearanceID = 4;
    node->SetStrings(bit->Index(), "N");
    tree.SaveCellValue(node, bit, false);
    EXPECT_EQ(stored(folder)->value("DESCRIPTION"), "1");
    EXPECT_EQ(updates, int(std::size(cases)));
}

TEST_F(TreeEdit, UpdateHooksReplaceTheBrokerCallAndTheExtendedOneNeedsANodeAndColumn)
{
    QStringList calls;
    tree.OverrideUpdate = [&](QObject *, const QString &uid, const QString &key, const Variant &v) {
        calls << "update " + uid + " " + key + " " + v.toString();
    };
    tree.OverrideUpdateEx = [&](QObject *, const QString &, const QString &key, const Variant &,
                                TdxTreeListNode *,
                                int column) { calls << "ex " + key + " " + QString::number(column); };
    TdxTreeListNode *node = tree.TopNode();
    EXPECT_TRUE(tree.UpdateValue("u1", "K", Variant("v"), true, node, 1));
    // Without a node the extended hook is passed over and only the plain one is called. With both
    // a node and a column the two are called for the same update, the plain one first. The uids
    // are made up, which does not matter as long as a hook stands in for the broker.
    EXPECT_TRUE(tree.UpdateValue("u2", "K", Variant("w"), true, nullptr, 1));
    EXPECT_EQ(calls, QStringList({"update u1 K v", "ex K 1", "update u2 K w"}));
    // UseOverrides False goes to the broker.
    EXPECT_TRUE(tree.UpdateValue(folder, "DESCRIPTION", Variant("direct"), false, node, 1));
    EXPECT_EQ(calls.size(), 3);
    EXPECT_EQ(stored(folder)->value("DESCRIPTION"), "direct");
}

TEST_F(TreeEdit, ARefusedAssignLeavesNoTreeNodeAndAPageAssignTakesPrecedence)
{
    TQelTreeList lower;
    lower.SetQelBroker(TQelEnumBroker(pebFINSYS_SHAREDFERROWACC));
    lower.AutoSubmit = true;
    // This list is never loaded, so its broker is connected explicitly before the assign uses it.
    lower.ConnectBroker();
    TDialogScript script;
    script.Press("OK");
    Variant treeNode;
    lower.AssignElement("%900", Variant(folder), folder, "Acc", pmeSHAREDACCOUNT, treeNode);
    // The tree node stays empty after a refusal, which is how the caller can tell that there is
    // nothing to show.
    EXPECT_TRUE(treeNode.isEmpty());
    ASSERT_EQ(script.Shown().size(), 1);
    EXPECT_EQ(script.Shown()[0].Title, QString::number(storecodes::RecordNotFound));

    int pageAssigns = 0;
    lower.OverrideAssign = [&](QObject *, const QString &, const QString &source, const QString &dest,
                               const QString &, Variant &node) {
        EXPECT_EQ(source, folder);
        EXPECT_EQ(dest, "D");
        ++pageAssigns;
        node = Variant("page node");
    };
    // Set only to fail the case if it is called: when both hooks are there, the plain one alone
    // handles the assign.
    lower.OverrideAssignEx = [&](QObject *, const QString &, const QString &, const QString &,
                                 const QString &, int,
                                 Variant &) { ADD_FAILURE() << "OverrideAssign comes first"; };
    lower.AssignElement("%901", Variant(folder), "D", "Acc", pmeSHAREDACCOUNT, treeNode);
    EXPECT_EQ(pageAssigns, 1);
    EXPECT_TRUE(treeNode == Variant("page node"));

    // Without a broker kind nothing is called and the tree node is True.
    TQelTreeList none;
    // The copied hook still counts into the same variable, so a call through this list would raise
    // the count to 2. The tree node, which held the page's value until now, is overwritten with
    // True.
    none.OverrideAssign = lower.OverrideAssign;
    none.AssignElement("%902", Variant(folder), "D", "Acc", pmeSHAREDACCOUNT, treeNode);
    EXPECT_EQ(pageAssigns, 1);
    EXPECT_TRUE(treeNode == Variant(true));
}

TEST_F(TreeEdit, ALostConnectionDuringAnInsertIsShownAsConnectionLost)
{
    // The page's insert reads the server and loses the connection.
    tree.OverrideInsert = [&](QObject *, const QString &, const QString &, const QString &, int,
                              Variant &node) { node = tree.Broker.call("select1", {folder}); };
    TDialogScript script;
    script.Press("OK");
    // Makes the next request fail, which is the one the insert hook sends through the tree's
    // broker. It serves one request, so it is armed again for the second insert.
    BrokerTestHooks::FailNextRequest();
    Variant treeNode;
    tree.InsertElement("%77", Variant(QString()), "F", pmeFOLDER, nullptr, treeNode);
    ASSERT_EQ(script.Shown().size(), 1);
    EXPECT_EQ(script.Shown()[0].Title, "300074");
    EXPECT_EQ(script.Shown()[0].Message, "Connection Lost");

    // Without AutoSubmit the tree list leaves the error to whoever submits.
    tree.AutoSubmit = false;
    BrokerTestHooks::FailNextRequest();
    tree.InsertElement("%78", Variant(QString()), "F", pmeFOLDER, nullptr, treeNode);
    // No further message appears, and no exception may come out of InsertElement either, as
    // nothing here would catch it.
    EXPECT_EQ(script.Shown().size(), 1);
}

TEST_F(TreeEdit, TickingABitCellSetsOrClearsOnlyItsOwnBitsOfTheServerValue)
{
    auto *bit = new QelTreeListBitColumn(&tree);
    bit->QelKey = "DESCRIPTION";
    tree.resize(500, 300);
    tree.show();
    tree.ResetOptions();
    struct Case {
        const char *name;
        QString stored;
        int clearance;
        QString shown;
        bool tick;
        QString sent;
    };
    // In bits, 5 is 101. Ticking 2 gives 111, which is 7; unticking 4 gives 001, which is 1.
    // Ticking 4, which is already set, leaves 5. The cell shows "Y" when the column's bits are set
    // in the stored value.
    const Case cases[] = {
        {"tick keeps the other bits", "5", 2, "N", true, "7"},
        {"untick keeps the other bits", "5", 4, "Y", false, "1"},
        {"tick of a set bit changes nothing", "5", 4, "Y", true, "5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BrokerTestHooks::OnStore(storePath(),
                                 [&](EmbeddedStore &s) { s.setValue(folder, "DESCRIPTION", c.stored); });
        bit->ClearanceID = c.clearance;
        // The value was written straight into the store and the column's bits have changed as
        // well, so the rows are read again before the cell can show the right state.
        tree.Refresh(nullptr);
        TdxTreeListNode *node = tree.TopNode();
        ASSERT_EQ(node->Strings(bit->Index()), c.shown);
        ASSERT_TRUE(testsupport::keyToCell(tree, node, bit->Index(), testsupport::keysToView(tree)));
        QTest::keyClick(tree.View(), Qt::Key_F2);
        ASSERT_TRUE(tree.Editing());
        auto *check = dynamic_cast<TdxInplaceCheckEdit *>(tree.InplaceEditor());
        ASSERT_NE(check, nullptr);
        // Space toggles the box, so it is pressed only when the state has to change. In the last
        // case the box is ticked already and Return posts the edit with nothing altered.
        if (check->CheckBox()->isChecked() != c.tick)
            QTest::keyClick(check->CheckBox(), Qt::Key_Space);
        ASSERT_EQ(check->CheckBox()->isChecked(), c.tick);
        QTest::keyClick(check->CheckBox(), Qt::Key_Return);
        EXPECT_FALSE(tree.Editing());
        EXPECT_EQ(stored(folder)->value("DESCRIPTION"), c.sent);
    }
}

TEST_F(TreeEdit, AFailedSubmitEndsOnlyItsOwnBusyLevel)
{
    TDialogScript script;
    script.Press("OK").Press("OK");
    // Raises the level to 1, as a caller would around a longer operation. The failing calls below
    // may raise and lower it as they need but must return with it at 1: at 0 the caller's
    // hourglass would be lost, at 2 it would never go away.
    SetBusyCursor(crHourGlass); // the caller's level
    TdxTreeListNode *node = tree.TopNode();
    node->SetStrings(0, QString(300, 'n'));
    tree.SaveCellValue(node, tree.Columns(0), true);
    ASSERT_EQ(script.Shown().size(), 1);
    EXPECT_EQ(BusyCursorLevel, 1);
    // A refused creation leaves the caller's level too.
    EXPECT_EQ(tree.InsertNewNode(nullptr, Variant("P"), Variant(int(pmePROJECT)), false, nullptr), nullptr);
    ASSERT_EQ(script.Shown().size(), 2);
    EXPECT_EQ(BusyCursorLevel, 1);
    // Ends the level taken above. The count is global, so leaving it raised would upset other
    // cases that expect 0.
    SetBusyCursor(crDefault);
    EXPECT_EQ(BusyCursorLevel, 0);
}

TEST_F(TreeEdit, WithoutAutoSubmitADiscardedNodesDeleteWaitsForThePagesSubmit)
{
    tree.AutoSubmit = false;
    // The page has a change of its own pending on the tree's broker.
    tree.Broker.call("Update", {folder, "DESCRIPTION", "Pending", tree.Broker.get("brokerType")});
    // The veto makes the tree discard a node whose insert is already on the same broker as the
    // page's change. Submitting at this point to get rid of it would commit the page's change too
    // early.
    tree.OverrideCreation = [](QObject *, const QString &, int, bool &created, TdxTreeListNode *) {
        created = false;
    };
    const qint64 count = storedCount();
    EXPECT_EQ(tree.InsertNewNode(nullptr, Variant("Vetoed"), Variant(int(pmeFOLDER)), false, nullptr),
              nullptr);
    EXPECT_EQ(rootNames(tree), QStringList({"Folder"}));
    EXPECT_EQ(stored(folder)->value("DESCRIPTION"), ""); // nothing was submitted behind the page's back

    // The page's submit carries its change; the discarded element never reaches the store.
    ASSERT_TRUE(tree.Broker.call("submit", {ByRef(tree.Broker)}).toBool());
    EXPECT_EQ(stored(folder)->value("DESCRIPTION"), "Pending");
    // The page's submit changes the folder but adds no element, so the vetoed insert was cancelled
    // out on the broker before it could be stored.
    EXPECT_EQ(storedCount(), count);
}

TEST_F(TreeEdit, ANewRowBeingNamedIsNotCreatedWhenTheTreeListLeavesItsWindow)
{
    tree.resize(400, 300);
    tree.show();
    tree.ResetOptions();
    const qint64 count = storedCount();
    TdxTreeListNode *node =
        tree.InsertNewNode(nullptr, Variant("Proposed"), Variant(int(pmeFOLDER)), true, nullptr);
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(tree.Editing());
    // A name is typed but not yet posted, so an edit that was posted by mistake while the window
    // goes away would show up as a stored element.
    tree.InplaceEditor()->SetText("Typed");
    QWidget host;
    tree.setParent(&host);
    EXPECT_FALSE(tree.Editing()) << "the editor is closed";
    EXPECT_FALSE(tree.NamingNewNode);
    EXPECT_FALSE(tree.InsertingNode);
    // The naming is over, so a late post finds nothing to finish. The node may stay in the tree,
    // but it keeps its temporary uid.
    tree.PostEdit();
    EXPECT_EQ(storedCount(), count) << "nothing was created";
    EXPECT_TRUE(NodeDataOf(node)->Uid.startsWith('%'));
    // The tree must leave the host before the host is destroyed. A Qt parent deletes its children,
    // and this tree is a member of the fixture.
    tree.setParent(nullptr);

    // An ordinary insert that is not being named keeps its flag.
    tree.InsertingNode = true;
    // Only the naming is given up with the window. The flag was set by hand without an editor, so
    // an insert driven by other code is still open after this call, and the case clears the flag
    // itself.
    tree.DestroyWnd();
    EXPECT_TRUE(tree.InsertingNode);
    tree.InsertingNode = false;
}
