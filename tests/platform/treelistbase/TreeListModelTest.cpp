// The item model of the tree list under QAbstractItemModelTester, and node handling.
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistbase/TdxTreeListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <cstddef>
#include <gtest/gtest.h>
#include <set>

namespace
{

struct ModelFixture {
    TdxTreeList tree;
    TdxTreeListColumn *name;
    TdxTreeListColumn *code;
    std::unique_ptr<QAbstractItemModelTester> tester;
    ModelFixture()
    {
        name = tree.CreateColumn();
        name->SetName("colName");
        code = tree.CreateColumn();
        code->SetName("colCode");
        tester = std::make_unique<QAbstractItemModelTester>(
            tree.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
};

QStringList names(TdxTreeListNode *parent, TdxTreeList &tree)
{
    QStringList out;
    const int n = parent ? parent->Count() : tree.Count();
    for (int i = 0; i < n; ++i)
        out << (parent ? parent->Items(i) : tree.Items(i))->Strings(0);
    return out;
}

} // namespace

TEST(TreeListModel, BulkFillUnderLockAnnouncesRangesAndKeepsIndexes)
{
    ModelFixture f;
    QSignalSpy inserted(f.tree.Model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(f.tree.Model(), &QAbstractItemModel::modelReset);
    f.tree.BeginUpdate();
    f.tree.BeginUpdate();
    for (int i = 0; i < 50; ++i) {
        TdxTreeListNode *top = f.tree.Add();
        top->SetStrings(0, QString::number(i));
        for (int j = 0; j < 3; ++j)
            top->AddChild()->SetStrings(0, QStringLiteral("%1.%2").arg(i).arg(j));
    }
    f.tree.EndUpdate();
    // Still locked: the children of the last top node are not announced yet.
    EXPECT_EQ(f.tree.Model()->rowCount(f.tree.Model()->indexOf(f.tree.Items(49))), 0);
    f.tree.EndUpdate();
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(inserted.count(), 100); // one range per parent run, never one per row
    EXPECT_EQ(f.tree.Model()->rowCount(), 50);
    EXPECT_EQ(f.tree.AbsoluteCount(), 200);
    TdxTreeListNode *n = f.tree.Items(7)->Items(2);
    EXPECT_EQ(n->Index(), 2);
    EXPECT_EQ(n->Level(), 1);
    EXPECT_EQ(f.tree.Model()->nodeOf(f.tree.Model()->indexOf(n)), n);
    EXPECT_EQ(f.tree.Model()->parent(f.tree.Model()->indexOf(n)).row(), 7);
}

TEST(TreeListModel, InsertMoveAndDeleteKeepRowsConsistent)
{
    ModelFixture f;
    for (const char *t : {"a", "b", "c", "d"})
        f.tree.Add()->SetStrings(0, t);
    f.tree.Insert(f.tree.Items(1))->SetStrings(0, "x");
    EXPECT_EQ(names(nullptr, f.tree), QStringList({"a", "x", "b", "c", "d"}));
    f.tree.Items(0)->MoveTo(f.tree.Items(4), natAdd); // a to the end
    EXPECT_EQ(names(nullptr, f.tree), QStringList({"x", "b", "c", "d", "a"}));
    f.tree.Items(4)->MoveTo(f.tree.Items(1), natAddChild); // a under b
    EXPECT_EQ(names(f.tree.Items(1), f.tree), QStringList({"a"}));
    TdxTreeListNode *b = f.tree.Items(1);
    f.tree.Items(0)->MoveTo(b->Items(0), natInsert); // x before a, inside b
    EXPECT_EQ(names(b, f.tree), QStringList({"x", "a"}));
    b->MoveTo(b->Items(0), natAddChild); // into its own subtree: refused
    EXPECT_EQ(b->Parent(), nullptr);
    for (int i = 0; i < f.tree.Count(); ++i)
        EXPECT_EQ(f.tree.Items(i)->Index(), i);
    int deleted = 0;
    f.tree.OnDeletion = [&](TCustomdxTreeList *, TdxTreeListNode *) { ++deleted; };
    b->Free();
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(names(nullptr, f.tree), QStringList({"c", "d"}));
    EXPECT_EQ(f.tree.AbsoluteCount(), 2);
}

TEST(TreeListModel, ValuesKeyedByStableColumnIdSurviveColumnChanges)
{
    ModelFixture f;
    TdxTreeListNode *n = f.tree.Add();
    n->SetStrings(0, "name");
    n->SetStrings(1, "code");
    f.code->SetIndex(0);
    EXPECT_EQ(n->Strings(0), "code");
    delete f.tree.ColumnByName("colName");
    TdxTreeListColumn *added = f.tree.CreateColumn();
    EXPECT_EQ(n->Strings(f.code->Index()), "code");
    EXPECT_EQ(n->Strings(added->Index()), ""); // a new column never sees an old column's text
    f.code->SetVisible(false);
    EXPECT_EQ(f.tree.Model()->columnCount(), 1);
}

// A column removed while the tree list is locked for an update: the view, laid out before the lock
// ends, asks for the old columns; the removed one gives nothing, and the lock's end follows it.
TEST(TreeListModel, AColumnRemovedUnderTheUpdateLockIsNoneUntilTheLayoutFollows)
{
    ModelFixture f;
    f.name->Caption = QStringLiteral("Name");
    f.code->Caption = QStringLiteral("Code");
    TdxTreeListNode *n = f.tree.Add();
    n->SetStrings(0, "name");
    n->SetStrings(1, "code");
    TdxTreeListModel *model = f.tree.Model();
    f.tree.BeginUpdate();
    delete f.code;
    ASSERT_EQ(model->columnCount(), 2); // announced when the lock ends
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Name"));
    EXPECT_FALSE(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).isValid());
    EXPECT_FALSE(model->data(model->index(0, 1, QModelIndex()), Qt::DisplayRole).isValid());
    f.tree.EndUpdate();
    EXPECT_EQ(model->columnCount(), 1);
    EXPECT_EQ(model->data(model->index(0, 0, QModelIndex()), Qt::DisplayRole).toString(),
              QStringLiteral("name"));
}

TEST(TreeListModel, ClearNodesRunsItsHookOnlyWhenAsked)
{
    struct Recorder : TdxTreeList {
        int before = 0;
        int nodesAtHook = -1;
        void BeforeClearNodes() override
        {
            ++before;
            nodesAtHook = AbsoluteCount();
        }
    } tree;
    QAbstractItemModelTester tester(tree.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    tree.CreateColumn();
    tree.Add()->AddChild();
    tree.ClearNodes(false);
    EXPECT_EQ(tree.before, 0);
    tree.Add();
    tree.ClearNodes(true);
    EXPECT_EQ(tree.before, 1);
    EXPECT_EQ(tree.nodesAtHook, 1); // runs before anything is freed
    EXPECT_EQ(tree.Count(), 0);
}

TEST(TreeListModel, SortByTextAndNumberKeepsPersistentIndexes)
{
    ModelFixture f;
    for (const char *t : {"b10", "A2", "a1"})
        f.tree.Add()->SetStrings(0, t);
    for (const char *t : {"10", "9", "", "100"})
        f.tree.Items(0)->AddChild()->SetStrings(1, t);
    QPersistentModelIndex keep(f.tree.Model()->indexOf(f.tree.Items(0)));
    f.tree.SortNodes(0, false);
    EXPECT_EQ(names(nullptr, f.tree), QStringList({"a1", "A2", "b10"}));
    EXPECT_EQ(keep.row(), 2);
    f.code->NumericSort = true;
    f.tree.SortNodeChildren(f.tree.Items(2), 1, true);
    QStringList codes;
    for (int i = 0; i < 4; ++i)
        codes << f.tree.Items(2)->Items(i)->Strings(1);
    EXPECT_EQ(codes, QStringList({"100", "10", "9", ""}));
}

// Views look indexes up in hashes that take the bucket from the low bits of row, column and internal
// id: the indexes of many siblings, and of many parents, spread over the buckets as far as the nodes'
// addresses tell them apart at all (where the allocator put them is its own affair), and each index
// still leads back to its node.
TEST(TreeListModel, IndexesOfManyNodesSpreadOverHashBuckets)
{
    ModelFixture f;
    constexpr int kTops = 64, kChildren = 256, kBuckets = 256;
    {
        TTreeListUpdateLock lock(f.tree);
        for (int i = 0; i < kTops; ++i) {
            TdxTreeListNode *top = f.tree.Add();
            for (int j = 0; j < kChildren; ++j)
                top->AddChild();
        }
    }
    const TdxTreeListModel *model = f.tree.Model();
    struct Spread {
        int buckets = 0;   // of the indexes' hashes
        int addresses = 0; // of the addresses' bits above their alignment, as many as the buckets' bits
    };
    const auto spreadOf = [&](const std::vector<TdxTreeListNode *> &nodes) {
        std::set<size_t> buckets, addresses;
        for (TdxTreeListNode *n : nodes) {
            const QModelIndex index = model->indexOf(n);
            EXPECT_EQ(model->nodeOf(index), n);
            EXPECT_EQ(model->nodeOf(model->index(n->Index(), 0, model->indexOf(n->Parent()))), n);
            buckets.insert(qHash(index, 0) % kBuckets);
            addresses.insert(reinterpret_cast<quintptr>(n) / alignof(std::max_align_t) % kBuckets);
        }
        return Spread{int(buckets.size()), int(addresses.size())};
    };
    std::vector<TdxTreeListNode *> tops, siblings;
    for (int i = 0; i < kTops; ++i)
        tops.push_back(f.tree.Items(i));
    for (int j = 0; j < kChildren; ++j)
        siblings.push_back(f.tree.Items(kTops / 2)->Items(j));
    // Keys that differ in those bits fill at least 63 % of as many buckets as they have values when
    // spread at random; an id that kept the aligned low bits of the address would fill one in 16.
    for (const auto &[what, nodes] : {std::pair{"siblings", &siblings}, std::pair{"parents", &tops}}) {
        SCOPED_TRACE(what);
        const Spread s = spreadOf(*nodes);
        EXPECT_GE(2 * s.buckets, s.addresses)
            << s.buckets << " buckets for " << s.addresses << " address values";
    }
}
