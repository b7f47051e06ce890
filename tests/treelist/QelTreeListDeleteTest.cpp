// Deleting, un-assigning, copying and moving nodes of the tree list against an embedded store
// through the broker: confirmations, multi-select deletion, refusals and every failure road.
#define BROKER_FIXTURE_QUALIFIED_KINDS
#include "columns/typed/QelColumns.h"
#include "core/QelBusyCursor.h"
#include "core/messages/QelServerMessages.h"
#include "platform/base/AutomationObject.h"
#include "platform/window/DialogScript.h"
#include "tests/support/BrokerFixture.h"
#include "tests/support/TreeNodeData.h"
#include "treelist/QelTreeList.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::NodeDataOf;

// A stand-in broker that records the calls of copy, move and delete; it answers with the error text,
// request error and delete answer a test gives it, and every submit succeeds.
class TRecordingBroker : public AutomationObject
{
public:
    // The actions in the order they arrive, with their arguments as text. The two getters
    // registered below add nothing here, so the tests can compare the whole list.
    QStringList calls;
    Variant lastParent;
    // "0" means no error, both here and in the results that CopyNodes and MoveNodes hand back.
    QString error = QStringLiteral("0");
    int requestError = 0;
    bool deleteAnswer = true;
    // The methods are registered by name, as the tree list calls them through a Variant. The
    // lambdas keep a pointer to this object, so it must stay where it is; the tests hold it in a
    // shared pointer.
    TRecordingBroker()
    {
        for (const char *name : {"Copy", "Move"})
            method(QString::fromLatin1(name), [this, name](VariantArray &a) {
                // Recorded as target, joined element ids and flag. The call itself returns an
                // empty value, so success or failure has to be learned from GetError.
                calls << QStringLiteral("%1(%2,%3,%4)")
                             .arg(QLatin1String(name), a[0].toString(), a[1].toString(), a[2].toString());
                return Variant();
            });
        method(QStringLiteral("Delete"), [this](VariantArray &a) {
            calls
                << QStringLiteral("Delete(%1,%2,%3)").arg(a[0].toString(), a[1].toString(), a[2].toString());
            // The parent is also kept as a Variant, because in the recorded text a Null and an
            // empty string would look alike.
            lastParent = a[1];
            return Variant(deleteAnswer);
        });
        method(QStringLiteral("ClearShadow"), [this](VariantArray &) {
            calls << QStringLiteral("ClearShadow");
            return Variant();
        });
        method(QStringLiteral("Submit"), [this](VariantArray &) {
            calls << QStringLiteral("Submit");
            return Variant(true);
        });
        method(QStringLiteral("getRequestError"), [this](VariantArray &) { return Variant(requestError); });
        // The lambda reads the member when it is called, so it does not matter that inner is
        // created one statement later.
        method(QStringLiteral("getBroker"), [this](VariantArray &) { return Variant(inner); });
        inner = std::make_shared<Inner>(*this);
    }
    // GetError reads the outer object's current error text, so a test can change it between calls.
    // It keeps a plain reference, so the outer broker has to outlive every use of this one.
    struct Inner : AutomationObject {
        explicit Inner(TRecordingBroker &outer)
        {
            method(QStringLiteral("GetError"), [&outer](VariantArray &) { return Variant(outer.error); });
        }
    };
    std::shared_ptr<Inner> inner;
};

// The members are public because the case tables hold lambdas that take a TreeDelete reference.
// Protected members could not be reached through such a reference from the derived test classes.
class TreeDelete : public BrokerFixture
{
public:
    void SetUp() override
    {
        BrokerFixture::SetUp();
        logOnAdmin();
        ASSERT_TRUE(lastSubmit == Variant(true));
        folderA = insertAndSubmit(storekinds::pebFINSYS_COMPLEXWBS, Variant::null(), "Folder A", pmeFOLDER);
        folderB = insertAndSubmit(storekinds::pebFINSYS_COMPLEXWBS, Variant::null(), "Folder B", pmeFOLDER);
        project1 = insertAndSubmit(storekinds::pebFINSYS_COMPLEXWBS, folderA, "Project 1", pmePROJECT);
        project2 = insertAndSubmit(storekinds::pebFINSYS_COMPLEXWBS, folderA, "Project 2", pmePROJECT);

        tree.SetQelBroker(TQelEnumBroker(storekinds::pebFINSYS_COMPLEXWBS));
        (new QelTreelistColumn(&tree))->QelKey = "ELEMENT_NAME";
        // With this on, a deletion is submitted at once and the submit's outcome decides whether
        // the node goes. Tests that look at the delete call alone switch it off.
        tree.AutoSubmit = true;
        tree.ResetOptions(); // multiple selection
        tree.LoadTree(nullptr, true);
        ASSERT_EQ(tree.Count(), 2);
        // Folder A is expanded because nodeOf can find just those elements that have a node.
        // Without this the two projects would exist in the store but not in the tree.
        ASSERT_TRUE(tree.ExpandNode(nodeOf(folderA)));
        ASSERT_EQ(nodeOf(folderA)->Count(), 2);
    }

    // Walks the nodes in display order, children included, and returns the first match. For an
    // element shown twice that is the upper node. Nodes without data are skipped, and an unknown
    // uid gives nullptr.
    TdxTreeListNode *nodeOf(const QString &uid) const
    {
        for (TdxTreeListNode *n = tree.TopNode(); n; n = n->GetNext())
            if (auto *d = NodeDataOf(n); d && d->Uid == uid)
                return n;
        return nullptr;
    }
    // The same walk without stopping at the first match, for elements shown more than once.
    int nodesOf(const QString &uid) const
    {
        int count = 0;
        for (TdxTreeListNode *n = tree.TopNode(); n; n = n->GetNext())
            if (auto *d = NodeDataOf(n); d && d->Uid == uid)
                ++count;
        return count;
    }
    // The selection is cleared after the focus is set, so whatever focusing selected is dropped
    // and exactly this node remains selected.
    void focusOnly(const QString &uid)
    {
        TdxTreeListNode *node = nodeOf(uid);
        ASSERT_TRUE(node);
        tree.SetFocusedNode(node);
        tree.ClearSelection();
        tree.SelectNode(node, true);
    }
    // The order of the uids is the order of selection, and the multi-select deletion works from
    // the last one back, so tests rely on it. Each uid must have a node.
    void selectInOrder(std::initializer_list<QString> uids)
    {
        tree.ClearSelection();
        for (const QString &uid : uids)
            tree.SelectNode(nodeOf(uid), true);
    }
    // Looks into the store itself, so a node that is gone from the tree can be told apart from an
    // element that is really deleted.
    bool stored(const QString &id) const
    {
        return BrokerTestHooks::WithStore(storePath(),
                                          [&](EmbeddedStore &s) { return s.element(id) != nullptr; });
    }
    // Asks a broker for the children instead of reading the tree, whose nodes need not reflect a
    // copy or move yet.
    QStringList storedChildren(const QString &id) const
    {
        return childNames(brokerOf(storekinds::pebFINSYS_COMPLEXWBS).call("select2", {id, 1, 0, true}));
    }
    // The list receives copies of the node data, so it stays valid when nodes are deleted or the
    // broker is exchanged.
    TQelNodeDataList listOf(std::initializer_list<QString> uids)
    {
        TQelNodeDataList list;
        for (const QString &uid : uids)
            list.AddCopy(NodeDataOf(nodeOf(uid)));
        return list;
    }

    QString folderA, folderB, project1, project2;
    TQelTreeList tree;
};

TEST_F(TreeDelete, TheFocusedNodeGoesOnlyAfterYesAndTheNoticesFollow)
{
    focusOnly(project1);
    TDialogScript script;
    // The script answers the dialogs in the order they open and records each one, so a test can
    // check both the text and the number of questions.
    script.Press("No");
    EXPECT_FALSE(tree.DeleteSelectedNode());
    ASSERT_EQ(script.Shown().size(), 1);
    EXPECT_EQ(script.Shown()[0].Message, "Are you sure you want to delete \"Project 1\"?");
    EXPECT_EQ(script.Shown()[0].Buttons, QStringList({"Yes", "No"}));
    EXPECT_TRUE(nodeOf(project1));
    EXPECT_TRUE(stored(project1));

    QStringList notices;
    // The deleting mark shows that the flag is already set when the page gets this notice, which
    // is sent while the node still exists.
    tree.OnBeforeDeleteNode = [&](QObject *, TdxTreeListNode *node) {
        notices << "before " + NodeDataOf(node)->Name + (tree.Deleting ? " deleting" : "");
    };
    tree.OnAfterDelete = [&](QObject *) { notices << "after"; };
    tree.OnAfterDeleteEx = [&](QObject *, TdxTreeListNode *parent) {
        notices << "after ex " + NodeDataOf(parent)->Name;
    };
    tree.OnChangeNode = [&](TCustomdxTreeList *, TdxTreeListNode *, TdxTreeListNode *node) {
        notices << "change " + (node ? NodeDataOf(node)->Name : QString("none"));
    };
    // Both projects are put on the tree's clipboard, to show that deleting one element drops that
    // entry and leaves the other.
    tree.Clipboard.AddCopy(NodeDataOf(nodeOf(project1)));
    tree.Clipboard.AddCopy(NodeDataOf(nodeOf(project2)));
    script.Press("Yes");
    tree.DeleteSelection();
    EXPECT_FALSE(nodeOf(project1));
    EXPECT_FALSE(stored(project1));
    EXPECT_TRUE(stored(project2));
    // The order is part of the contract: the notice before, the plain notice after, the extended
    // one with the parent, and last the focus change to the remaining sibling, Project 2.
    EXPECT_EQ(notices,
              QStringList({"before Project 1 deleting", "after", "after ex Folder A", "change Project 2"}));
    ASSERT_EQ(tree.Clipboard.Count(), 1);
    EXPECT_EQ(tree.Clipboard.Items(0)->Uid, project2);
    EXPECT_TRUE(tree.FocusedNode()->Selected());
    EXPECT_FALSE(tree.Deleting);
    EXPECT_TRUE(tree.LastSubmitOk);
    // The busy cursor is counted in a global level. A way out that forgot to lower it would leave
    // it above 0.
    EXPECT_EQ(BusyCursorLevel, 0);
}

TEST_F(TreeDelete, RefusedDeletionsShowTheirMessageAndKeepTheNode)
{
    TQelDDButtons catalogue;
    // An entry whose flags do not allow deletion. A node that points to it through Button is
    // refused, even though the tree itself permits deleting.
    catalogue.LoadButtons({{"Project", pmePROJECT, 11, false, false, {}}});
    struct Case {
        const char *name;
        std::function<void(TreeDelete &)> setup;
        int message; // 0: refused without a message
    };
    const Case cases[] = {
        {"not editable", [](TreeDelete &t) { t.tree.Editable = false; }, 300055},
        {"two nodes selected", [](TreeDelete &t) { t.tree.SelectNode(t.nodeOf(t.project2), true); }, 300071},
        {"catalogue entry not deletable",
         [&](TreeDelete &t) {
             t.tree.QelDDButtonComponent = &catalogue;
             NodeDataOf(t.nodeOf(t.project1))->Button = catalogue.QelDragDropButtons().GetItem(0);
         },
         300054},
        {"page vetoes",
         [](TreeDelete &t) {
             t.tree.OverrideBeforeDelete = [](QObject *, const QString &, bool &can) { can = false; };
         },
         300056},
        {"veto of the extended event wins",
         [](TreeDelete &t) {
             // When both events are assigned the extended one is used alone; a call of the plain
             // one fails the test.
             t.tree.OverrideBeforeDelete = [](QObject *, const QString &, bool &) { ADD_FAILURE(); };
             t.tree.OverrideBeforeDeleteEx = [](QObject *, const QString &, bool &can, bool &) {
                 can = false;
             };
         },
         300056},
        {"page takes over",
         [](TreeDelete &t) {
             t.tree.OverrideBeforeDeleteEx = [](QObject *, const QString &, bool &, bool &handled) {
                 handled = true;
             };
         },
         0},
        {"deletion switched off", [](TreeDelete &t) { t.tree.CanDeleteNode = false; }, 0},
        {"a new node waits for creation", [](TreeDelete &t) { t.tree.InsertingNode = true; }, 0},
        {"a deletion is under way", [](TreeDelete &t) { t.tree.Deleting = true; }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one tree, so whatever an earlier row changed is set back before the next
        // setup runs. The second selected node is dropped by focusOnly.
        tree.Editable = true;
        tree.CanDeleteNode = true;
        tree.InsertingNode = tree.Deleting = false;
        tree.OverrideBeforeDelete = nullptr;
        tree.OverrideBeforeDeleteEx = nullptr;
        focusOnly(project1);
        c.setup(*this);
        // A row with message 0 gets no scripted answer, and the count below must then be 0: these
        // refusals happen before the confirmation question.
        TDialogScript script;
        if (c.message)
            script.Press("OK");
        EXPECT_FALSE(tree.DeleteSelectedNode());
        ASSERT_EQ(script.Shown().size(), c.message ? 1 : 0);
        if (c.message) {
            // The dialog title is the message number, so the check does not depend on the wording.
            EXPECT_EQ(script.Shown()[0].Title, QString::number(c.message));
        }
        EXPECT_TRUE(nodeOf(project1));
        EXPECT_TRUE(stored(project1));
        // The button is cleared again, so that the rows after the catalogue one are refused for
        // their own reason. The pointer also leads into the local catalogue, while the node lives
        // on in the fixture.
        NodeDataOf(nodeOf(project1))->Button = nullptr;
    }
}

TEST_F(TreeDelete, MultiSelectAsksFromTheLastSelectedAndHonoursYesToAll)
{
    tree.AllowMultiSelectDelete = true;
    // The last selected is asked first: No keeps Project 2; Yes to All takes Folder B and, without a
    // question, Project 1.
    selectInOrder({project1, folderB, project2});
    TDialogScript script;
    script.Press("No").Press("YesToAll");
    int after = 0;
    tree.OverrideAfterMultiSelectDelete = [&](QObject *) { ++after; };
    tree.DeleteSelection();
    // Three nodes but two questions: No answers for Project 2, and Yes to All answers for Folder B
    // and for Project 1 after it.
    ASSERT_EQ(script.Shown().size(), 2);
    EXPECT_EQ(script.Shown()[0].Message, "Are you sure you want to delete \"Project 2\"?\r\n\r\n"
                                         "\"Yes to All\" will delete all remaining selected items.\r\n"
                                         "\"No to All\" will stop the deletion process.");
    EXPECT_EQ(script.Shown()[0].Buttons, QStringList({"Yes", "No", "NoToAll", "YesToAll"}));
    EXPECT_TRUE(script.Shown()[1].Message.startsWith("Are you sure you want to delete \"Folder B\"?"));
    EXPECT_TRUE(stored(project2));
    EXPECT_FALSE(stored(folderB));
    EXPECT_FALSE(stored(project1));
    EXPECT_EQ(after, 1);
    // All three flags must be down again. A YesToAll left standing would let the next multi-select
    // deletion run without asking.
    EXPECT_FALSE(tree.MultiDeleting || tree.YesToAll || tree.NoToAll);
    EXPECT_EQ(BusyCursorLevel, 0);
}

TEST_F(TreeDelete, MultiSelectStopsAtNoToAllAndAsksForAChildOnlyThroughItsParent)
{
    tree.AllowMultiSelectDelete = true;
    selectInOrder({folderB, project1});
    {
        TDialogScript script;
        script.Press("NoToAll");
        tree.MultiSelectDelete();
        // Project 1 was selected last and is asked for first. No to All there ends the run, so
        // Folder B is never asked for and both elements stay.
        EXPECT_EQ(script.Shown().size(), 1);
    }
    EXPECT_TRUE(stored(folderB));
    EXPECT_TRUE(stored(project1));
    EXPECT_FALSE(tree.NoToAll);

    // Project 1 was selected after its folder: only the folder is asked for, and both go.
    selectInOrder({folderA, project1});
    TDialogScript script;
    script.Press("Yes");
    tree.MultiSelectDelete();
    ASSERT_EQ(script.Shown().size(), 1);
    EXPECT_TRUE(script.Shown()[0].Message.startsWith("Are you sure you want to delete \"Folder A\"?"));
    EXPECT_FALSE(stored(folderA));
    // The single Yes for the folder covers its child in the store as well as in the tree. Asking
    // for Project 1 afterwards would be about an element that is already gone.
    EXPECT_FALSE(stored(project1));
    EXPECT_FALSE(nodeOf(project1));
    EXPECT_TRUE(nodeOf(folderB));
}

TEST_F(TreeDelete, MultiSelectRefusalsAndAbort)
{
    selectInOrder({project1, project2});
    {
        TDialogScript script;
        script.Press("OK");
        tree.DeleteSelection();
        ASSERT_EQ(script.Shown().size(), 1);
        // With AllowMultiSelectDelete off, two selected nodes are refused with the same message
        // that DeleteSelectedNode gives.
        EXPECT_EQ(script.Shown()[0].Title, "300071");
    }
    tree.AllowMultiSelectDelete = true;
    int after = 0;
    tree.OverrideAfterMultiSelectDelete = [&](QObject *) { ++after; };
    // The page can stop the run before the first question. Then nothing is asked, the hook for the
    // end is not called, and the selection stays as it was.
    tree.OverrideBeforeMultiSelectDelete = [](QObject *, bool &abort) { abort = true; };
    {
        TDialogScript script;
        tree.DeleteSelection();
        EXPECT_TRUE(script.Shown().isEmpty());
    }
    EXPECT_EQ(after, 0);
    EXPECT_EQ(tree.SelectedCount(), 2);
    EXPECT_TRUE(stored(project1) && stored(project2));
    EXPECT_FALSE(tree.MultiDeleting || tree.NoToAll);
}

TEST_F(TreeDelete, AnElementShownTwiceLosesBothNodesUnlessDuplicatesAreKept)
{
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "keep duplicates" : "remove duplicates");
        // Both passes really delete the element from the store, so the second needs another
        // victim.
        const QString victim = keep ? project2 : project1;
        tree.DontCheckForDuplicates = keep;
        // The second node exists in the tree alone; nothing is inserted in the store. It stands
        // for the same uid under Folder B, which the duplicate search has to find.
        TdxTreeListNode *copy = tree.AddNode(nodeOf(folderB), victim, "Shown again", pmePROJECT, 0, victim,
                                             nullptr, true, false, 0);
        ASSERT_TRUE(copy);
        ASSERT_EQ(nodesOf(victim), 2);
        focusOnly(victim); // the first one, under Folder A
        TDialogScript script;
        script.Press("Yes");
        EXPECT_TRUE(tree.DeleteSelectedNode());
        // With duplicates kept, just the focused node under Folder A goes and the copy remains, 1
        // of 2. Otherwise both go. The stored element is deleted either way.
        EXPECT_EQ(nodesOf(victim), keep ? 1 : 0);
        EXPECT_FALSE(stored(victim));
    }
}

TEST_F(TreeDelete, TheParentIdIsTheParentsUidTheGlobalIdOrNull)
{
    auto recorder = std::make_shared<TRecordingBroker>();
    tree.Broker = Variant(recorder);
    // Without a submit the recorder sees the Delete call alone, so a single entry is expected
    // below.
    tree.AutoSubmit = false;
    struct Case {
        const char *name;
        QString uid;
        Variant globalId;
        Variant expectedParent;
    };
    // A child passes its parent's uid and ignores the global id. A root node passes the global id,
    // and an Empty one is turned into Null. The order matters, as each row removes its node:
    // Project 1 must go before Folder A.
    const Case cases[] = {
        {"child", project1, Variant("G-1"), Variant(folderA)},
        {"root with global id", folderB, Variant("G-1"), Variant("G-1")},
        {"root with Null global id", folderA, Variant::null(), Variant::null()},
        {"root with Empty global id", "LOOSE", Variant(), Variant::null()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tree.SetGlobalID(c.globalId);
        // "LOOSE" is in no store, so it is added as a root node. By then both folders have been
        // deleted by the rows before.
        if (!nodeOf(c.uid))
            tree.AddNode(nullptr, c.uid, "Loose", pmeFOLDER, 0, c.uid, nullptr, true, false, 0);
        focusOnly(c.uid);
        TDialogScript script;
        script.Press("Yes");
        recorder->calls.clear();
        EXPECT_TRUE(tree.DeleteSelectedNode());
        ASSERT_EQ(recorder->calls.size(), 1);
        EXPECT_TRUE(recorder->calls[0].startsWith("Delete(" + c.uid + ","));
        EXPECT_TRUE(recorder->calls[0].endsWith(",X)"));
        EXPECT_TRUE(recorder->lastParent == c.expectedParent) << qPrintable(recorder->lastParent.toString());
        EXPECT_FALSE(nodeOf(c.uid)); // no submit: the node goes
    }
}

TEST_F(TreeDelete, AFailedServerDeletionKeepsTheNodeAndShowsItsCode)
{
    // Another user deleted Project 1 meanwhile: the submit fails with "Item already deleted".
    {
        // A separate broker deletes and submits, so the tree still shows a node whose element no
        // longer exists.
        Variant other = brokerOf(storekinds::pebFINSYS_COMPLEXWBS);
        other.call("Delete", {project1, folderA, "X"});
        ASSERT_TRUE(other.call("submit", {ByRef(other)}).toBool());
    }
    focusOnly(project1);
    {
        TDialogScript script;
        script.Press("Yes").Press("OK");
        EXPECT_FALSE(tree.DeleteSelectedNode());
        // The two dialogs are the question and then the error, whose title is the server's code.
        ASSERT_EQ(script.Shown().size(), 2);
        EXPECT_EQ(script.Shown()[1].Title, "200006");
    }
    EXPECT_TRUE(nodeOf(project1));
    EXPECT_FALSE(tree.LastSubmitOk);
    EXPECT_EQ(BusyCursorLevel, 0);

    // The page's submit-error hook takes the code: no message.
    QString taken;
    tree.OverrideSubmitError = [&](QObject *, const QString &uid, const QString &code, bool &handled) {
        taken = uid + " " + code;
        handled = true;
    };
    {
        TDialogScript script;
        script.Press("Yes");
        EXPECT_FALSE(tree.DeleteSelectedNode());
        // Only the question is shown this time: the hook set handled, which suppresses the message
        // but does not turn the failure into a success, so the node stays.
        EXPECT_EQ(script.Shown().size(), 1);
    }
    EXPECT_EQ(taken, project1 + " 200006");
    EXPECT_TRUE(nodeOf(project1));
}

TEST_F(TreeDelete, ALostConnectionAtTheSubmitIsShownAndTheNodeStays)
{
    focusOnly(project2);
    TDialogScript script;
    script.Press("Yes").Press("OK");
    // Makes the next request fail, which is the submit, since the question before it sends none.
    // The element is still stored afterwards.
    BrokerTestHooks::FailNextRequest();
    EXPECT_FALSE(tree.DeleteSelectedNode());
    ASSERT_EQ(script.Shown().size(), 2);
    EXPECT_EQ(script.Shown()[1].Title, "100012");
    EXPECT_TRUE(nodeOf(project2));
    EXPECT_TRUE(stored(project2));
    EXPECT_FALSE(tree.LastSubmitOk);
    EXPECT_EQ(BusyCursorLevel, 0);
}

TEST_F(TreeDelete, ADeleteTheBrokerRefusesIsNotTakenForSuccessByTheEmptySubmitAfterIt)
{
    auto recorder = std::make_shared<TRecordingBroker>();
    tree.Broker = Variant(recorder);
    // The delete is refused while the recorder's Submit still answers true, so the submit's answer
    // alone would look like success.
    recorder->deleteAnswer = false;
    struct Case {
        const char *name;
        QString error;
        int requestError;
        QString shown;
    };
    // A lost connection is shown under the tree's own message 300074 instead of its code 100012,
    // whereas a server refusal is shown under the code the server gave.
    const Case cases[] = {
        {"lost connection", "100012", 100012, "300074"},
        {"server refusal", "200006", 200006, "200006"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        recorder->error = c.error;
        recorder->requestError = c.requestError;
        recorder->calls.clear();
        focusOnly(project2);
        TDialogScript script;
        script.Press("Yes").Press("OK");
        EXPECT_FALSE(tree.DeleteSelectedNode());
        ASSERT_EQ(script.Shown().size(), 2);
        EXPECT_EQ(script.Shown()[1].Title, c.shown);
        // The submit is still sent after the refused delete. The tree therefore has to remember
        // the first answer, or it would remove the node.
        EXPECT_EQ(recorder->calls, QStringList({"Delete(" + project2 + "," + folderA + ",X)", "Submit"}));
        EXPECT_TRUE(nodeOf(project2));
        EXPECT_FALSE(tree.LastSubmitOk);
    }
}

TEST_F(TreeDelete, WithoutAutoSubmitTheNodeGoesAndNothingIsSent)
{
    tree.AutoSubmit = false;
    focusOnly(project2);
    TDialogScript script;
    script.Press("Yes");
    EXPECT_TRUE(tree.DeleteSelectedNode());
    EXPECT_FALSE(nodeOf(project2));
    // The deletion is known to the broker but was never submitted, so the element is still stored
    // although its node is gone. The ClearShadow call below discards the pending change.
    EXPECT_TRUE(stored(project2));
    tree.Broker.call("ClearShadow");
}

TEST_F(TreeDelete, ThePagesDeleteHooks)
{
    // OverrideDeleteSelectedNode: the page deletes; the node goes only when it says so.
    int after = 0;
    tree.OnAfterDelete = [&](QObject *) { ++after; };
    // The false pass comes first because the true pass removes the node that both need.
    for (bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted" : "not deleted");
        after = 0;
        tree.OverrideDeleteSelectedNode = [&](QObject *, const QString &uid, bool &d) {
            EXPECT_EQ(uid, project1);
            d = deleted;
        };
        focusOnly(project1);
        TDialogScript script;
        // The return value is false in both passes, even when the page reports a deletion and the
        // node goes. A caller cannot tell from it whether the node is still there.
        EXPECT_FALSE(tree.DeleteSelectedNode());
        EXPECT_TRUE(script.Shown().isEmpty());
        EXPECT_EQ(nodeOf(project1) == nullptr, deleted);
        EXPECT_EQ(after, deleted ? 1 : 0);
        EXPECT_TRUE(stored(project1));
    }
    // The first hook would take over before the question is asked, so it has to be cleared for
    // OverrideDelete to be reached.
    tree.OverrideDeleteSelectedNode = nullptr;
    tree.OnAfterDelete = nullptr;

    // OverrideDelete replaces the broker's delete; its answer is submitted as usual.
    QString flagSeen;
    tree.OverrideDelete = [&](QObject *, const QString &, const QString &, QString &flag, bool &d) {
        flagSeen = flag;
        // A false from this hook does not keep the node, unlike a refusal by the broker's own
        // delete. The submit that follows has nothing to send and succeeds, so the node goes while
        // the element stays stored.
        d = false;
    };
    focusOnly(project2);
    TDialogScript script;
    script.Press("Yes");
    EXPECT_TRUE(tree.DeleteSelectedNode()); // the submit decides
    EXPECT_EQ(flagSeen, "X");
    EXPECT_FALSE(nodeOf(project2));
    EXPECT_TRUE(stored(project2));
}

TEST_F(TreeDelete, AssignModeKeepsTheNodeWhenTheServerRefusesTheUnAssignOrItsHookSaysSo)
{
    tree.AssignMode = true;
    // Project 1 is assigned to nothing: the refused submit is shown and the node stays.
    focusOnly(project1);
    int after = 0;
    tree.OnAfterDelete = [&](QObject *) { ++after; };
    {
        TDialogScript script;
        script.Press("Yes").Press("OK");
        // In this mode Yes removes the assignment, not the element. The server refuses because
        // there is none, and its code 200045 is shown after the question.
        EXPECT_FALSE(tree.DeleteSelectedNode());
        ASSERT_EQ(script.Shown().size(), 2);
        EXPECT_EQ(script.Shown()[1].Title, "200045");
        EXPECT_EQ(script.Shown()[1].Message, GetServerErrorText(200045));
    }
    EXPECT_TRUE(nodeOf(project1));
    EXPECT_TRUE(stored(project1));
    EXPECT_EQ(after, 1); // the notice follows every attempt
    EXPECT_EQ(BusyCursorLevel, 0);

    QString seen;
    // The hook gets the node's uid and its parent's. It replaces the server's un-assign, and its
    // false is respected, unlike that of OverrideDelete.
    tree.OverrideUnAssign = [&](QObject *, const QString &uid, const QString &parent, bool &d) {
        seen = uid + " from " + parent;
        d = false;
    };
    focusOnly(project2);
    TDialogScript script;
    script.Press("Yes");
    EXPECT_FALSE(tree.DeleteSelectedNode());
    EXPECT_EQ(seen, project2 + " from " + folderA);
    EXPECT_TRUE(nodeOf(project2)); // un-assign refused, AutoSubmit on: the node stays
}

TEST_F(TreeDelete, CopyPutsTheElementsUnderTheTargetAndReportsFailuresByCode)
{
    TQelNodeDataList list = listOf({project1, project2});
    QString result;
    tree.CopyNodes(folderB, &list, 0, result);
    EXPECT_EQ(result, "0");
    EXPECT_EQ(storedChildren(folderB), QStringList({"Project 1", "Project 2"}));
    // Folder A still has both projects, which sets a copy apart from a move.
    EXPECT_EQ(storedChildren(folderA), QStringList({"Project 1", "Project 2"}));
    EXPECT_EQ(BusyCursorLevel, 0);

    // A folder under itself is refused.
    TQelNodeDataList self = listOf({folderA});
    {
        TDialogScript script;
        script.Press("OK");
        tree.CopyNodes(folderA, &self, 0, result);
        // The result carries the error code back to the caller in addition to the message, so a
        // caller can react without reading the dialog.
        EXPECT_EQ(result, "200066");
        ASSERT_EQ(script.Shown().size(), 1);
        EXPECT_EQ(script.Shown()[0].Title, "200066");
    }

    // The page's copy: its result, no server call.
    tree.OverrideCopy = [](QObject *, Variant &, TQelNodeDataList *, int &, bool &handled, QString &r) {
        handled = true;
        r = "page";
    };
    tree.CopyNodes(folderA, &list, 0, result);
    EXPECT_EQ(result, "page");
    // The source list was meant for Folder A this time, and its stored children are unchanged, so
    // the page's handler kept the server out of it.
    EXPECT_EQ(storedChildren(folderA), QStringList({"Project 1", "Project 2"}));
    EXPECT_EQ(BusyCursorLevel, 0);
}

TEST_F(TreeDelete, MoveAsksWhenToldAndSendsTheFlagWithBitFourOnlyForMoves)
{
    TQelNodeDataList list = listOf({project1});
    QString result;
    {
        TDialogScript script;
        script.Press("No");
        tree.MoveNodes(folderB, &list, 0, true, result);
        // A declined question gives "-1", which is neither success ("0") nor a server code. The
        // empty Folder B below confirms that nothing was moved.
        EXPECT_EQ(result, "-1");
        ASSERT_EQ(script.Shown().size(), 1);
        EXPECT_EQ(script.Shown()[0].Title, "300160");
        EXPECT_EQ(script.Shown()[0].Message, "Do you want to move all selected objects?");
        EXPECT_TRUE(script.Shown()[0].HasIcon);
    }
    EXPECT_EQ(storedChildren(folderB), QStringList());
    {
        TDialogScript script;
        script.Press("Yes");
        tree.MoveNodes(folderB, &list, 0, true, result);
        EXPECT_EQ(result, "0");
    }
    EXPECT_EQ(storedChildren(folderB), QStringList({"Project 1"}));
    EXPECT_EQ(storedChildren(folderA), QStringList({"Project 2"}));
    EXPECT_EQ(BusyCursorLevel, 0);

    auto recorder = std::make_shared<TRecordingBroker>();
    tree.Broker = Variant(recorder);
    TQelNodeDataList two = listOf({project1, project2});
    // A copy sends the flag as given, a move sends it with bit 4 added: 0 becomes 4 and 1 becomes
    // 5, while 4 and 5 already have the bit and stay. The ids are joined without a separator, and
    // each call is followed by ClearShadow.
    for (int flag : {0, 1, 4, 5}) {
        recorder->calls.clear();
        tree.CopyNodes(folderA, &two, flag, result);
        tree.MoveNodes(folderA, &two, flag, false, result);
        EXPECT_EQ(
            recorder->calls,
            QStringList({QString("Copy(%1,%2,%3)").arg(folderA, project1 + project2).arg(flag), "ClearShadow",
                         QString("Move(%1,%2,%3)").arg(folderA, project1 + project2).arg(flag | 4),
                         "ClearShadow"}));
    }
}

TEST_F(TreeDelete, MoveFailuresAndThePagesMoveHooks)
{
    // A project cannot stand at the root level.
    TQelNodeDataList list = listOf({project1});
    QString result;
    {
        TDialogScript script;
        script.Press("OK");
        // An empty target stands for the root level. The exact code is not fixed here, just that
        // it is not "0" and that the dialog shows the same one.
        tree.MoveNodes(QString(), &list, 0, false, result);
        EXPECT_NE(result, "0");
        ASSERT_EQ(script.Shown().size(), 1);
        EXPECT_EQ(script.Shown()[0].Title, result);
    }
    EXPECT_EQ(storedChildren(folderA), QStringList({"Project 1", "Project 2"}));

    // The error hook takes the failure: no message; it sees the flag without bit 4.
    int flagSeen = -1;
    tree.OverrideMoveError = [&](QObject *, const Variant &, TQelNodeDataList *, int bitflag, QString &,
                                 bool &h) {
        flagSeen = bitflag;
        h = true;
    };
    {
        TDialogScript script;
        tree.MoveNodes(QString(), &list, 2, false, result);
        EXPECT_TRUE(script.Shown().isEmpty());
        EXPECT_NE(result, "0");
        // The hook is given the caller's flag 2, not the 6 (2 | 4) that goes to the broker.
        EXPECT_EQ(flagSeen, 2);
    }

    // The page's move, taken over: "-1" and no question even when asked to confirm.
    tree.OverrideMove = [](QObject *, Variant &, TQelNodeDataList *, int &, bool &handled) {
        handled = true;
    };
    {
        TDialogScript script;
        tree.MoveNodes(folderB, &list, 0, true, result);
        // A move taken over by the page gives the same "-1" as a declined question, and the
        // question is skipped although confirmation was asked for.
        EXPECT_EQ(result, "-1");
        EXPECT_TRUE(script.Shown().isEmpty());
    }

    // Without the broker at all: the event's result, no busy cursor.
    int busyInside = -1;
    // OverrideMove is still assigned, so the result "local" instead of "-1" shows that this event
    // comes first. The level read inside is 0 because the busy cursor has not been raised yet.
    tree.OnMoveWithoutBroker = [&](QString &r, bool &without) {
        busyInside = BusyCursorLevel;
        r = "local";
        without = true;
    };
    tree.MoveNodes(folderB, &list, 0, true, result);
    EXPECT_EQ(result, "local");
    EXPECT_EQ(busyInside, 0);
    EXPECT_EQ(storedChildren(folderB), QStringList());
}

} // namespace
