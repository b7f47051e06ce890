// Sort values by column kind and the sibling groups the tree list sorts.
#include "columns/typed/QelColumnsDate.h"
#include "columns/typed/QelColumnsHour.h"
#include "columns/typed/QelColumnsNumber.h"
#include "treelist/QelTreeList.h"

#include <gtest/gtest.h>

namespace
{
// Republishes two inherited methods so that the tests can call them directly, without a real
// header click or a full sort.
struct SortTree : TQelTreeList {
    using TQelTreeList::DoHeaderClick;
    using TQelTreeList::GetSortVariant;
};

// Lists the cell texts of one sibling group in its present order; a null parent stands for the top
// level. Deeper levels are not included.
QStringList texts(TQelTreeList &tree, TdxTreeListNode *parent, int column = 0)
{
    QStringList out;
    const int n = parent ? parent->Count() : tree.Count();
    for (int i = 0; i < n; ++i)
        out << (parent ? parent->Items(i) : tree.Items(i))->Strings(column);
    return out;
}

// The platform's own tree list, used to show where its sort values differ from those of
// TQelTreeList.
struct PlainSortTree : TdxTreeList {
    using TdxTreeList::GetSortVariant;
};

// Adds a new top-level node for each call and leaves it in the tree. The calls don't disturb one
// another, because the value is read from the node just added.
template <class Tree> QVariant valueOf(Tree &tree, TdxTreeListColumn *column, const QString &text)
{
    TdxTreeListNode *node = tree.Add();
    node->SetStrings(column->Index(), text);
    return tree.GetSortVariant(node, column->Index());
}
} // namespace

TEST(TreeSortValues, EachColumnKindGivesItsValue)
{
    SortTree tree;
    TdxTreeListColumn *text = tree.CreateColumn();
    TdxTreeListColumn *combin = tree.CreateColumn();
    combin->CombinSort = true;
    auto *hour = new QelHourColumn(&tree);
    auto *currency = new QelTreeListCurrencyColumn(&tree);
    auto *date = new QelTreeListDateColumn(&tree);
    auto *dateTime = new QelTreeListDateTimeColumn(&tree);
    // The constructors of these three kinds switch numeric sorting on. The date kinds still give
    // their text as the sort value in the table below.
    ASSERT_TRUE(currency->NumericSort && date->NumericSort && dateTime->NumericSort);

    struct Case {
        TdxTreeListColumn *column;
        QString text;
        QVariant expected;
    };
    // Hour cells hold minutes, a "#" and the minutes of a day, and sort by days: 600 / 480 = 1.25.
    // A zero or missing divisor gives 0, while missing minutes before a divisor give a huge
    // negative number that sorts first. CombinSort pads numbers with zeros to six characters, sign
    // included, so "-5" becomes "0000-5"; longer numbers and words stay as they are. Text that is
    // no number comes back unchanged from the hour and currency columns.
    const std::vector<Case> cases = {
        {text, "abc", QString("ABC")},
        {combin, "7", QString("000007")},
        {combin, "42", QString("000042")},
        {combin, "123456", QString("123456")},
        {combin, "1234567", QString("1234567")},
        {combin, "-5", QString("0000-5")},
        {combin, "word", QString("word")},
        {hour, "600#480", 1.25},
        {hour, "#480", -1.7E308},
        {hour, "600#0", 0},
        {hour, "600#", 0},
        {hour, "600", 0},
        {hour, "", 0},
        {hour, "abc#480", QString("abc#480")},
        {currency, "1,234.50", 1234.5},
        {currency, "n/a", QString("n/a")},
        {currency, "", 0},
        {date, "2024-10-02", QString("2024-10-02")},
        {dateTime, "2024-10-02 08:30", QString("2024-10-02 08:30")},
    };
    for (const Case &c : cases) {
        const QVariant v = valueOf(tree, c.column, c.text);
        EXPECT_EQ(TCustomdxTreeList::CompareSortValues(v, c.expected), 0)
            << c.column->ClassName().toStdString() << " '" << c.text.toStdString() << "' gave "
            << v.toString().toStdString();
        // The table mixes int and double for numbers, so the exact type is not compared. What
        // counts is that text stays text and a number stays a number.
        EXPECT_EQ(v.typeId() == QMetaType::QString, c.expected.typeId() == QMetaType::QString)
            << c.text.toStdString();
    }

    // Case-sensitive sorting is the platform tree list's choice; ours keeps case-insensitive search.
    TdxTreeListOptions options = tree.Options();
    // With the flag off, TQelTreeList still folds "abc" to "ABC", while the plain tree list
    // changes from "ABC" to "abc" once it gets the same options.
    options.setFlag(aoCaseInsensitive, false);
    tree.SetOptions(options);
    EXPECT_EQ(valueOf(tree, text, "abc").toString(), "ABC");
    PlainSortTree plain;
    TdxTreeListColumn *plainText = plain.CreateColumn();
    EXPECT_EQ(valueOf(plain, plainText, "abc").toString(), "ABC");
    plain.SetOptions(options);
    EXPECT_EQ(valueOf(plain, plainText, "abc").toString(), "abc");

    // The column's event overrides every rule, for hour and numeric columns too.
    int calls = 0;
    // The handler rewrites the text through its reference argument. Getting "x600#480" instead of
    // 1.25, and "x1,234.50" instead of 1234.5, shows that the numeric rules are not applied
    // afterwards. The column is captured by value because the loop variable changes.
    for (TdxTreeListColumn *c :
         {static_cast<TdxTreeListColumn *>(hour), static_cast<TdxTreeListColumn *>(currency)})
        c->OnQelGetNodeVariantSort = [&, c](TCustomdxTreeList *sender, TdxTreeListColumn *column,
                                            TdxTreeListNode *, QString &value) {
            ++calls;
            EXPECT_EQ(sender, &tree);
            EXPECT_EQ(column, c);
            value = "x" + value;
        };
    EXPECT_EQ(valueOf(tree, hour, "600#480").toString(), "x600#480");
    EXPECT_EQ(valueOf(tree, currency, "1,234.50").toString(), "x1,234.50");
    EXPECT_EQ(calls, 2);
}

TEST(TreeSortValues, PaddedNumbersSortByMagnitudeBeforeWords)
{
    TQelTreeList tree;
    TdxTreeListColumn *c = tree.CreateColumn();
    c->CombinSort = true;
    // As padded texts the numbers are "000009", "000025" and "000100", so text order equals
    // numeric order and digits come before letters. CombinSort does not fold case, which puts
    // "Beta" before "alpha".
    for (const char *t : {"Beta", "100", "9", "alpha", "25"})
        tree.Add()->SetStrings(0, t);
    c->SetSorted(csUp);
    // Without this switch off, the focused node would choose which sibling group is sorted; here
    // the top level is wanted whatever has the focus.
    tree.SortNodeOnly = false;
    tree.SortNodes(0, false);
    EXPECT_EQ(texts(tree, nullptr), QStringList({"9", "25", "100", "Beta", "alpha"}));
}

TEST(TreeSortValues, DateOnlyRuleIgnoresTheTimeOfDay)
{
    TQelTreeList tree;
    auto *date = new QelTreeListDateColumn(&tree);
    for (const char *t : {"2024-03-05 18:00", "2024-03-05 07:00", "2024-03-04 23:00"})
        tree.Add()->SetStrings(date->Index(), t);
    tree.SortNodeOnly = false;
    date->SetSorted(csUp);
    tree.SortNodes(date->Index(), false);
    EXPECT_EQ(texts(tree, nullptr, date->Index()),
              QStringList({"2024-03-04 23:00", "2024-03-05 07:00", "2024-03-05 18:00"}));

    // Same day compares equal: the stable sort keeps their order.
    date->QelSortOnlyByDate = true;
    // After the first sort, row 1 is the 07:00 entry. At 19:00 it is later than the 18:00 entry
    // below it, so a sort that looked at the time would swap the two.
    tree.Items(1)->SetStrings(date->Index(), "2024-03-05 19:00");
    tree.SortNodes(date->Index(), false);
    EXPECT_EQ(texts(tree, nullptr, date->Index()),
              QStringList({"2024-03-04 23:00", "2024-03-05 19:00", "2024-03-05 18:00"}));
}

class TreeSortGroups : public ::testing::Test
{
protected:
    // Top level: c (children z, x, y; collapsed), a (leaf), b (children 2, 3, 1; expanded), d (leaf).
    void SetUp() override
    {
        column = tree.CreateColumn();
        // The children tests need a sorted column: SortNodeChildren does nothing when no column is
        // sorted.
        column->SetSorted(csUp);
        for (const char *t : {"c", "a", "b", "d"})
            tree.Add()->SetStrings(0, t);
        for (const char *t : {"z", "x", "y"})
            node("c")->AddChild()->SetStrings(0, t);
        for (const char *t : {"2", "3", "1"})
            node("b")->AddChild()->SetStrings(0, t);
        tree.ExpandNode(node("b"));
    }
    // Finds a node by its text at the top level, so it keeps working after a sort has moved the
    // nodes. It returns null for an unknown text, and the callers use the result unchecked, so
    // pass one of the texts set up above.
    TdxTreeListNode *node(const QString &text)
    {
        for (int i = 0; i < tree.Count(); ++i)
            if (tree.Items(i)->Strings(0) == text)
                return tree.Items(i);
        return nullptr;
    }
    SortTree tree;
    TdxTreeListColumn *column = nullptr;
};

TEST_F(TreeSortGroups, TheFocusedNodeChoosesTheGroup)
{
    // Expanded node with children: only its children.
    tree.SetFocusedNode(node("b"));
    // The second argument asks for descending order, as the next group shows. The top level keeps
    // its unsorted order, since the expanded b limits the sort to its own children.
    tree.SortNodes(0, false);
    EXPECT_EQ(texts(tree, nullptr), QStringList({"c", "a", "b", "d"}));
    EXPECT_EQ(texts(tree, node("b")), QStringList({"1", "2", "3"}));
    // A child: its siblings, descending.
    tree.SetFocusedNode(node("b")->Items(0));
    tree.SortNodes(0, true);
    EXPECT_EQ(texts(tree, node("b")), QStringList({"3", "2", "1"}));
    // Collapsed node with children: its siblings, not its own children.
    tree.SetFocusedNode(node("c"));
    tree.SortNodes(0, false);
    EXPECT_EQ(texts(tree, nullptr), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(texts(tree, node("c")), QStringList({"z", "x", "y"}));
    EXPECT_FALSE(node("c")->Expanded());
    // Top-level leaf: the top level.
    tree.SetFocusedNode(node("d"));
    tree.SortNodes(0, true);
    EXPECT_EQ(texts(tree, nullptr), QStringList({"d", "c", "b", "a"}));
}

TEST_F(TreeSortGroups, WithoutSortNodeOnlyTheTopLevelOnly)
{
    tree.SortNodeOnly = false;
    // The same focus that limited the sort to b's children in the test above has no effect here:
    // the top level is sorted and b's children keep their order.
    tree.SetFocusedNode(node("b"));
    tree.SortNodes(0, false);
    EXPECT_EQ(texts(tree, nullptr), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(texts(tree, node("b")), QStringList({"2", "3", "1"}));
}

TEST_F(TreeSortGroups, LeadingTopLevelNodesKeepTheirPlaces)
{
    // Counts the leading nodes left alone: c stays first and the other three are sorted descending
    // to d, b, a.
    tree.QelFirstSortedNode = 1;
    tree.SortRootNodes(true);
    EXPECT_EQ(texts(tree, nullptr), QStringList({"c", "d", "b", "a"}));
    // With 3 one node is left to sort, with 4 none, and 10 lies past the end. The order therefore
    // stays, although ascending is asked for now.
    for (int first : {3, 4, 10}) {
        tree.QelFirstSortedNode = first;
        tree.SortRootNodes(false);
        EXPECT_EQ(texts(tree, nullptr), QStringList({"c", "d", "b", "a"})) << first;
    }
}

TEST_F(TreeSortGroups, ChildrenOfACollapsedNodeAreExpandedAndSorted)
{
    tree.SortNodeChildren(node("c"), false);
    EXPECT_TRUE(node("c")->Expanded());
    EXPECT_EQ(texts(tree, node("c")), QStringList({"x", "y", "z"}));

    // A single child: nothing to sort, but the node is still expanded.
    TdxTreeListNode *a = node("a");
    a->AddChild()->SetStrings(0, "only");
    tree.SortNodeChildren(a, false);
    EXPECT_TRUE(a->Expanded());

    // No sorted column: nothing happens.
    column->SetSorted(csNone);
    tree.SortNodeChildren(node("b"), false);
    EXPECT_EQ(texts(tree, node("b")), QStringList({"2", "3", "1"}));
}

TEST_F(TreeSortGroups, HeaderClicksRememberTheColumnForLaterExpansions)
{
    TdxTreeListColumn *fixed = tree.CreateColumn();
    fixed->NoSorting = true;
    // Clears the order set up by the fixture, so that the first click below sorts up and the
    // second down.
    column->SetSorted(csNone);
    // The focus on a top-level leaf makes the clicks sort the top level and leaves c collapsed
    // with its children unsorted.
    tree.SetFocusedNode(node("d"));
    tree.DoHeaderClick(fixed->Index());
    EXPECT_EQ(tree.HeaderSortColumn(), nullptr);

    tree.DoHeaderClick(column->Index()); // up
    EXPECT_EQ(tree.HeaderSortColumn(), column);
    EXPECT_EQ(texts(tree, nullptr), QStringList({"a", "b", "c", "d"}));
    // A click on a column that refuses sorting does not replace the remembered one.
    tree.DoHeaderClick(fixed->Index());
    EXPECT_EQ(tree.HeaderSortColumn(), column);

    tree.DoHeaderClick(column->Index()); // down
    EXPECT_EQ(texts(tree, nullptr), QStringList({"d", "c", "b", "a"}));
    // Expanding c later sorts its children the same way.
    tree.ExpandNode(node("c"));
    EXPECT_EQ(texts(tree, node("c")), QStringList({"z", "y", "x"}));
}

TEST(TreeSortScale, ManyNodesAskOneValuePerNode)
{
    TQelTreeList tree;
    TdxTreeListColumn *c = tree.CreateColumn();
    const int n = 100000;
    tree.BeginUpdate();
    // 7919 and 100,000 share no factor, so the remainders take each value from 0 to 99,999 once,
    // in scattered order. The largest product, about 792 million, still fits an int.
    for (int i = 0; i < n; ++i)
        tree.Add()->SetStrings(0, QString::number((i * 7919) % n));
    tree.EndUpdate();
    int calls = 0;
    c->OnQelGetNodeVariantSort = [&](TCustomdxTreeList *, TdxTreeListColumn *, TdxTreeListNode *,
                                     QString &value) {
        // Counting the calls shows that the value is fetched once per node and then kept; asking
        // in each comparison would call the handler many more times than n.
        ++calls;
        // The values are compared as text, so without padding "10" would come before "9". With at
        // most five digits, the padded numbers sort by size.
        value = TdxTreeList::PadSortNumber(value, c);
    };
    c->SetSorted(csUp);
    tree.SortRootNodes(false);
    EXPECT_EQ(calls, n);
    // As the values run from 0 to n - 1 without gaps, the node at position i must show i. The
    // first two, the middle and the last are checked.
    for (int i : {0, 1, n / 2, n - 1})
        EXPECT_EQ(tree.Items(i)->Strings(0), QString::number(i));
}
