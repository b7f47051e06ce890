// Node data copies, the node-data list, the accessors, temporary uids and the node deletion step.
#include "platform/treelistbase/TdxTreeListModel.h"
#include "treelist/QelTreeList.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <gtest/gtest.h>

namespace
{

// Fills the fields with values that differ from a fresh object's, so that a field missed in a copy
// shows. Rights and user object stay unset; a test that needs them adds them itself.
std::unique_ptr<TQelNodeData> fullSource()
{
    auto source = std::make_unique<TQelNodeData>();
    source->Uid = "U1";
    source->OriginalId = "O1";
    source->ElementType = pmePROJECT;
    source->SubType = 3;
    source->Name = "Alpha";
    source->Button = reinterpret_cast<TQelDragDropButton *>(&source); // any address: a reference only
    source->MinutesPerDay = "450";
    source->Flag = true;
    return source;
}

} // namespace

TEST(QelNodeData, CopyTakesEverythingButSubTypeAndUserObject)
{
    auto source = fullSource();
    QObject page;
    source->UserObject = &page;
    source->Security = TSecurityObject::Create();
    source->Security->SetWord(7, 0x55);

    TQelNodeData copy(source.get());
    EXPECT_EQ(copy.Uid, "U1");
    EXPECT_EQ(copy.OriginalId, "O1");
    EXPECT_EQ(copy.ElementType, pmePROJECT);
    EXPECT_EQ(copy.Name, "Alpha");
    EXPECT_EQ(copy.Button, source->Button);
    EXPECT_EQ(copy.MinutesPerDay, "450");
    EXPECT_TRUE(copy.Flag);
    EXPECT_EQ(copy.SubType, 0);
    EXPECT_EQ(copy.UserObject, nullptr);
    ASSERT_NE(copy.Security, nullptr);
    // The rights must be a copy of their own: a different object holding the same words. With a
    // shared one, changing or freeing the rights of one node would reach the other.
    EXPECT_NE(copy.Security.get(), source->Security.get());
    EXPECT_EQ(copy.Security->Word(7), 0x55u);

    // Assign over an existing target also leaves its sub-type and user object alone.
    TQelNodeData target;
    // The source has sub-type 3 and the target 9. Finding 9 afterwards shows that Assign neither
    // copies the value nor resets it to 0.
    target.SubType = 9;
    target.UserObject = &page;
    target.Assign(source.get());
    EXPECT_EQ(target.SubType, 9);
    EXPECT_EQ(target.UserObject, &page);
}

TEST(QelNodeData, AssignFromSourceWithoutRightsGivesDefaultRightsOfItsOwn)
{
    auto source = fullSource();
    TQelNodeData target;
    target.Security = TSecurityObject::Create();
    // A value that differs from what the source can supply, so that rights left over from the
    // earlier target would be noticed in the comparison below.
    target.Security->SetWord(1, 0xFFFF);
    target.Assign(source.get());
    ASSERT_NE(target.Security, nullptr);
    const TSecurityObject defaults;
    // Rights words are numbered from 1 up to and including WordCount, hence the bounds of this
    // loop.
    for (int word = 1; word <= TSecurityObject::WordCount; ++word)
        EXPECT_EQ(target.Security->Word(word), defaults.Word(word)) << "word " << word;

    // The copy constructor has to follow the same rule as Assign, and two copies of one source
    // must not end up with a common default object.
    TQelNodeData second(source.get());
    ASSERT_NE(second.Security, nullptr);
    EXPECT_NE(second.Security.get(), target.Security.get());
}

TEST(QelNodeData, ClipboardCopiesExtraTextOnlyFromClipboardData)
{
    TQelInternalClipboardData clip;
    clip.Uid = "C";
    clip.ExtraText = "extra";

    TQelInternalClipboardData fromClip(&clip);
    EXPECT_EQ(fromClip.Uid, "C");
    EXPECT_EQ(fromClip.ExtraText, "extra");

    auto plain = fullSource();
    // The uid is replaced while the extra text survives, so Assign from plain node data must leave
    // the field untouched and not clear it.
    fromClip.Assign(plain.get());
    EXPECT_EQ(fromClip.Uid, "U1");
    EXPECT_EQ(fromClip.ExtraText, "extra"); // a plain source has no extra text to give

    // Assign through the base type reaches the clipboard override.
    TQelInternalClipboardData target;
    // The cast makes the call go through the base type. Only virtual dispatch can bring the extra
    // text across, which matters to code that knows its target just as node data.
    static_cast<TQelNodeData &>(target).Assign(&clip);
    EXPECT_EQ(target.ExtraText, "extra");
}

TEST(QelNodeDataList, ConcatUidsAndRemoveUid)
{
    struct Case {
        const char *name;
        QStringList uids;
        QString removed;
        QString concatBefore;
        QString concatAfter;
    };
    const Case cases[] = {
        {"empty", {}, "A", "", ""},
        {"two", {"A1", "B2"}, "", "A1B2", "A1B2"},
        {"every match goes", {"A", "B", "A", "C", "A"}, "A", "ABACA", "BC"},
        {"last one", {"A", "B"}, "B", "AB", "A"},
    };
    for (const Case &c : cases) {
        TQelNodeDataList list;
        for (const QString &uid : c.uids) {
            // The local object dies at the end of the pass, so the list can't rely on the pointer
            // it is given and has to keep a copy.
            TQelNodeData data;
            data.Uid = uid;
            list.AddCopy(&data);
        }
        // The old text must be replaced, not appended to: the empty list has to turn "stale" into
        // an empty string.
        QString text = "stale";
        list.ConcatUids(text);
        EXPECT_EQ(text, c.concatBefore) << c.name;
        // Removes every entry with that uid, neighbours or not: A, B, A, C, A without A leaves
        // "BC". In the case "two" the uid to remove is empty and matches no entry, so the list
        // stays as it is.
        list.RemoveUid(c.removed);
        list.ConcatUids(text);
        EXPECT_EQ(text, c.concatAfter) << c.name;
    }
}

TEST(QelNodeDataList, ItemsAreClipboardCopiesOfTheirSource)
{
    TQelNodeDataList list;
    auto source = fullSource();
    list.AddCopy(source.get());
    // Changing the source after the copy shows that the list entry is independent of it.
    source->Uid = "changed";
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0)->Uid, "U1");
    EXPECT_NE(dynamic_cast<TQelInternalClipboardData *>(list.Items(0)), nullptr);
}

// Other tests may draw temporary uids first, so the counter is read from the first one drawn here.
TEST(QelNodeData, TemporaryUidsCountUpAndNeverRepeat)
{
    QString uid;
    NewTemporaryUid(uid);
    ASSERT_TRUE(uid.startsWith(u'%'));
    bool ok = false;
    // A temporary uid is "%" followed by a decimal counter. If the first one drawn is "%1", the
    // loop below expects "%2" to "%1001".
    const qint64 first = uid.mid(1).toLongLong(&ok);
    ASSERT_TRUE(ok);
    EXPECT_GE(first, 1);
    QSet<QString> seen{uid};
    for (qint64 i = first + 1; i <= first + 1000; ++i) {
        NewTemporaryUid(uid);
        EXPECT_EQ(uid, "%" + QString::number(i));
        EXPECT_FALSE(seen.contains(uid));
        seen.insert(uid);
    }
}

TEST(QelNodeData, AccessorsAreNilSafeAndAttachOneEmptyNodeData)
{
    EXPECT_EQ(GetNodeData(nullptr), nullptr);
    EXPECT_EQ(GetNodeType(nullptr), 0);
    QString uid = "x";
    GetNodeUid(nullptr, uid);
    EXPECT_TRUE(uid.isEmpty());

    TQelTreeList tree;
    TdxTreeListNode *node = tree.Add();
    // Asking for the type must not attach data, whereas GetNodeData below does attach it on the
    // first call and returns the same object on the second.
    EXPECT_EQ(GetNodeType(node), 0); // no data yet, and none made
    EXPECT_EQ(node->Data(), nullptr);

    TQelNodeData *data = GetNodeData(node);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(node->Data(), data);
    EXPECT_TRUE(data->Uid.isEmpty());
    EXPECT_EQ(data->ElementType, 0);
    EXPECT_EQ(data->Button, nullptr);
    EXPECT_EQ(data->UserObject, nullptr);
    EXPECT_EQ(GetNodeData(node), data);

    data->Uid = "E7";
    data->ElementType = pmeRESOURCE;
    EXPECT_EQ(GetNodeType(node), pmeRESOURCE);
    GetNodeUid(node, uid);
    EXPECT_EQ(uid, "E7");

    // No node is focused yet, so there is no data to return, even though the tree holds a node
    // that has some.
    EXPECT_EQ(tree.FocusedNodeData(), nullptr);
    tree.SetFocusedNode(node);
    EXPECT_EQ(tree.FocusedNodeData(), data);
}

namespace
{

// A tree with one parent and two children, each with node data, a user object and rights whose
// owned object shows when the rights are freed.
struct DeletionFixture {
    TQelTreeList tree;
    TdxTreeListNode *parent = nullptr;
    // The fixture owns the user objects and node data merely points at them. That lets a test see
    // whether deletion touched one without a handler being set.
    std::vector<std::unique_ptr<QObject>> userObjects;
    std::vector<QPointer<QObject>> rightsProbes;
    QStringList freed;

    DeletionFixture()
    {
        parent = tree.Add();
        attach(parent, "P");
        attach(tree.AddChild(parent), "C1");
        attach(tree.AddChild(parent), "C2");
    }
    void attach(TdxTreeListNode *node, const QString &uid)
    {
        // The first call for a node creates its data, so no separate step is needed to attach it.
        TQelNodeData *data = GetNodeData(node);
        data->Uid = uid;
        userObjects.push_back(std::make_unique<QObject>());
        userObjects.back()->setObjectName(uid);
        data->UserObject = userObjects.back().get();
        data->Security = TSecurityObject::Create();
        data->Security->OwnedObject = std::make_unique<QObject>();
        // A QPointer turns null when its object is destroyed. The rights own this object, so a
        // null probe means that the rights themselves were freed.
        rightsProbes.emplace_back(data->Security->OwnedObject.get());
    }
};

} // namespace

TEST(QelNodeDeletion, HandlerReleasesUserObjectsAndRightsAreFreed)
{
    DeletionFixture f;
    // Watches the tree's model while nodes go away and aborts on an inconsistent change, such as a
    // row removed without the matching notifications.
    QAbstractItemModelTester tester(f.tree.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    bool deletingInHandler = false;
    f.tree.SetOnFreeNodeObject([&](QObject *sender) {
        deletingInHandler = f.tree.Deleting;
        f.freed << sender->objectName();
    });
    int platformSteps = 0;
    f.tree.OnDeletion = [&](TCustomdxTreeList *, TdxTreeListNode *node) {
        ++platformSteps;
        EXPECT_EQ(node->Data(), nullptr); // freed before the platform's step
    };
    f.tree.DeleteNode(f.parent);
    // Children go before their parent: C1, C2, then P. The handler therefore never gets a parent's
    // object while its children still wait for theirs.
    EXPECT_EQ(f.freed, (QStringList{"C1", "C2", "P"}));
    EXPECT_TRUE(deletingInHandler);
    EXPECT_FALSE(f.tree.Deleting);
    EXPECT_EQ(platformSteps, 3);
    for (const auto &probe : f.rightsProbes)
        EXPECT_TRUE(probe.isNull());
    EXPECT_EQ(f.tree.AbsoluteCount(), 0);
}

TEST(QelNodeDeletion, WithoutHandlerUserObjectsAreLeftAlone)
{
    DeletionFixture f;
    // The parent is attached first in the fixture, so the front entry is the one named "P".
    QPointer<QObject> first(f.userObjects.front().get());
    f.tree.DeleteNode(f.parent);
    EXPECT_FALSE(first.isNull());
    EXPECT_EQ(first->objectName(), "P");
    for (const auto &probe : f.rightsProbes)
        EXPECT_TRUE(probe.isNull());
}

TEST(QelNodeDeletion, DeletingIsClearedWhenTheHandlerThrows)
{
    DeletionFixture f;
    TdxTreeListNode *child = f.parent->Items(0);
    f.tree.SetOnFreeNodeObject([](QObject *) { throw std::runtime_error("page failed"); });
    // The exception must travel through DeleteNode to the caller, and the flag must be reset on
    // that way out too. If it stayed set, the tree would look as if a deletion were still running.
    EXPECT_THROW(f.tree.DeleteNode(child), std::runtime_error);
    EXPECT_FALSE(f.tree.Deleting);
}

TEST(QelNodeDeletion, ClearingTheWholeTreeRunsOnlyThePlatformStep)
{
    DeletionFixture f;
    int handlerCalls = 0;
    int platformSteps = 0;
    f.tree.SetOnFreeNodeObject([&](QObject *) { ++handlerCalls; });
    f.tree.OnDeletion = [&](TCustomdxTreeList *, TdxTreeListNode *) {
        ++platformSteps;
        // Clearing the tree has its own flag. Code called in this step can tell it from the
        // deletion of single nodes, as Deleting stays false throughout.
        EXPECT_TRUE(f.tree.ClearingNodes());
        EXPECT_FALSE(f.tree.Deleting);
    };
    f.tree.ClearNodes();
    EXPECT_EQ(handlerCalls, 0);
    EXPECT_EQ(platformSteps, 3);
    EXPECT_FALSE(f.tree.ClearingNodes());
    for (const auto &probe : f.rightsProbes)
        EXPECT_TRUE(probe.isNull()); // the node data went with the nodes
}

TEST(QelNodeDeletion, RootNodeDataSharingTheRootRightsIsFreedOnce)
{
    QPointer<QObject> probe;
    {
        // The inner block ends the tree's life before the probe is read below.
        TQelTreeList tree;
        tree.RootSecurity = TSecurityObject::Create();
        tree.RootSecurity->OwnedObject = std::make_unique<QObject>();
        probe = tree.RootSecurity->OwnedObject.get();
        tree.RootNodeData = std::make_unique<TQelNodeData>();
        // Root rights and root node data now hold the same pointer in two owners. The tree's
        // teardown has to let one of them go, or the rights would be deleted twice.
        tree.RootNodeData->Security.reset(tree.RootSecurity.get());
    }
    EXPECT_TRUE(probe.isNull());
}
