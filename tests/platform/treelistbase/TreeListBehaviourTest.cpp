// Focus, selection, expansion, hooks and the added properties of the tree-list base.
#include "platform/dbgrid/TdxDBGrid.h"
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistbase/TdxTreeListCustomizeForm.h"
#include "platform/treelistbase/TdxTreeListModel.h"
#include "platform/treelistbase/TdxTreeListView.h"

#include <QAbstractItemModelTester>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

// Classes whose exact names take the platform's own focus change.
class TQelTreeList : public TdxTreeList
{
    Q_OBJECT
public:
    using TdxTreeList::TdxTreeList;
};

// The name of the class itself is what counts, not its ancestry: this one derives from a class
// that takes the platform's focus change, yet the tests expect it to get the extended change with
// the veto.
class TQelGrid : public TQelTreeList
{
    Q_OBJECT
public:
    using TQelTreeList::TQelTreeList;
};

// The data-aware grids: the real one and a descendant by name; both take the platform's focus change.
class TQelDxDBGrid : public TdxDBGrid
{
    Q_OBJECT
public:
    using TdxDBGrid::TdxDBGrid;
};

// A descendant with a name of its own that has no rule.
class TPortletGrid : public TQelDxDBGrid
{
    Q_OBJECT
public:
    using TQelDxDBGrid::TQelDxDBGrid;
};

namespace
{

// Without Q_OBJECT a descendant reports its nearest named ancestor.
class UnnamedQelTreeList : public TQelTreeList
{
};

// Records every hook call it receives, in order.
class Recorder : public TdxTreeList
{
public:
    // One entry per hook call, the hook's name followed by its arguments, with a bool written as 1
    // or 0. Several tests compare the whole list, so recording another hook, or the same hook
    // twice, changes their expected results.
    QStringList calls;
    // While set, the parent hook refuses, so closed ancestors stay closed.
    bool vetoParentExpand = false;
    TdxTreeListNode *vetoed = nullptr;
    // Stands for the header cell of every column, so hit tests work on known coordinates without a
    // shown window.
    QRect cell{0, 0, 100, 20};
    bool CanExpandParentToShow() override
    {
        calls << "CanExpandParentToShow";
        return !vetoParentExpand;
    }
    // The call is recorded and the answer still comes from the base, which keeps the real hit rule
    // under test.
    bool IsInFilterButton(int x, int y, int column) override
    {
        calls << "IsInFilterButton";
        return TdxTreeList::IsInFilterButton(x, y, column);
    }
    void FilterButtonClick(int column) override
    {
        calls << QStringLiteral("FilterButtonClick %1").arg(column);
    }
    void StatusButtonClick(bool b, const QString &) override
    {
        calls << QStringLiteral("StatusButtonClick %1").arg(b);
    }
    bool StatusBarHasButton() override { return true; }
    bool StatusBarVisible() override { return true; }
    void UpdateStatusBarHover(const TdxTreeListHitInfo &hit) override
    {
        calls << QStringLiteral("UpdateStatusBarHover %1").arg(hit.hasPos);
        TdxTreeList::UpdateStatusBarHover(hit);
    }
    // Recorded first, then passed on, so the tree's own reaction to a changed layout still takes
    // place.
    void SetLayoutModified(bool m) override
    {
        calls << QStringLiteral("SetLayoutModified %1").arg(m);
        TdxTreeList::SetLayoutModified(m);
    }
    void GetNodeSearchText(TdxTreeListNode *node, int column, QString &text) override
    {
        // The base has to fill the text before it is cut: "xbeta" becomes "beta". An empty text
        // stays empty, since mid(1) of it is empty.
        TdxTreeList::GetNodeSearchText(node, column, text);
        text = text.mid(1); // searches skip the first character
    }
    // Engages the optional and adds a single group. That makes one more page in the customize
    // form: three here against the two of a plain tree.
    void GetCustomizeGroups(std::optional<std::vector<TdxCustomizeGroup>> &groups) override
    {
        calls << "GetCustomizeGroups";
        groups.emplace();
        groups->push_back({"Attributes", new TdxGroupCustomizingListBox});
    }
    void CustomizePageChange(QTabWidget *) override { calls << "CustomizePageChange"; }
    void CustomizeFormClosed() override { calls << "CustomizeFormClosed"; }
    // Only recorded, with no call to the base, so no band is really highlighted during a test.
    void SetBandHighlight(int band, bool on) override
    {
        calls << QStringLiteral("SetBandHighlight %1 %2").arg(band).arg(on);
    }
    void SetHighlightedBand(int band) override { calls << QStringLiteral("SetHighlightedBand %1").arg(band); }
    void InvalidateColumnHeaders() override { calls << "InvalidateColumnHeaders"; }

protected:
    // Ignores the column index: every header cell has the rectangle set in cell.
    QRect HeaderCellRect(int) const override { return cell; }
};

// A null parent adds a top-level node. Only column 0 gets the text; tests that need other cells
// write them on the returned node. The tree keeps the node, so the caller must not delete it, only
// Free() it.
TdxTreeListNode *add(TCustomdxTreeList &tree, TdxTreeListNode *parent, const QString &text)
{
    TdxTreeListNode *n = tree.AddChild(parent);
    n->SetStrings(0, text);
    return n;
}

} // namespace

// Each tree is asked to focus a, then b, with the second move refused. The extended change asks
// twice, stays on a and announces once; the platform's change asks nothing, goes to b and
// announces twice.
TEST(TreeListFocus, ExtendedFocusChangeAsksVetoAndAnnounces)
{
    // Each case builds its own tree through make, so no focus or handler carries over to the next
    // one.
    struct Case {
        const char *name;
        std::function<std::unique_ptr<TdxTreeList>()> make;
        bool extended;
    };
    const Case cases[] = {
        {"TdxTreeList", [] { return std::make_unique<TdxTreeList>(); }, true},
        {"TQelTreeList", [] { return std::make_unique<TQelTreeList>(); }, false},
        {"TQelGrid", [] { return std::make_unique<TQelGrid>(); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto tree = c.make();
        EXPECT_EQ(tree->UsesPlatformFocusChange(), !c.extended);
        tree->CreateColumn();
        TdxTreeListNode *a = add(*tree, nullptr, "a");
        TdxTreeListNode *b = add(*tree, nullptr, "b");
        int asked = 0;
        bool allow = true;
        QList<std::pair<TdxTreeListNode *, TdxTreeListNode *>> changes;
        // The handler reads allow by reference, so the test can switch from consent to refusal
        // without attaching it again.
        tree->QelCanChangeFocuseNode = [&](TCustomdxTreeList *, TdxTreeListNode *, TdxTreeListNode *,
                                           bool &ok) {
            ++asked;
            ok = allow;
        };
        tree->OnChangeNode = [&](TCustomdxTreeList *, TdxTreeListNode *o, TdxTreeListNode *n) {
            changes.append(std::make_pair(o, n));
        };
        tree->SetFocusedNode(a);
        EXPECT_EQ(tree->FocusedNode(), a);
        allow = false;
        tree->SetFocusedNode(b);
        EXPECT_EQ(tree->FocusedNode(), c.extended ? a : b);
        EXPECT_EQ(asked, c.extended ? 2 : 0);
        EXPECT_EQ(changes.size(), c.extended ? 1 : 2);
        // The cast gives this pair the same type as the recorded ones; a bare nullptr would be
        // deduced as std::nullptr_t. The first announcement has no old node because nothing was
        // focused before.
        EXPECT_EQ(changes.front(), std::make_pair(static_cast<TdxTreeListNode *>(nullptr), a));
    }
}

// The table pairs the name a tree reports with the focus change it must take. UnnamedQelTreeList
// and Recorder have no Q_OBJECT, so they report TQelTreeList and TdxTreeList and follow the rules
// for those names.
TEST(TreeListFocus, ExactClassNamesDecideTheFocusChange)
{
    struct Case {
        const char *className;
        std::function<std::unique_ptr<TCustomdxTreeList>()> make;
        bool platform;
    };
    const Case cases[] = {
        {"TdxDBGrid", [] { return std::make_unique<TdxDBGrid>(); }, true},
        {"TQelDxDBGrid", [] { return std::make_unique<TQelDxDBGrid>(); }, true},
        {"TPortletGrid", [] { return std::make_unique<TPortletGrid>(); }, false},
        {"TQelTreeList", [] { return std::make_unique<UnnamedQelTreeList>(); }, true},
        {"TdxTreeList", [] { return std::make_unique<Recorder>(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.className);
        auto tree = c.make();
        // Checked first, because the expected focus change below rests on the reported name and
        // not on the C++ type.
        EXPECT_EQ(tree->ClassName(), c.className);
        EXPECT_EQ(tree->UsesPlatformFocusChange(), c.platform);
        tree->CreateColumn();
        TdxTreeListNode *a = tree->Add();
        int asked = 0;
        tree->QelCanChangeFocuseNode = [&](TCustomdxTreeList *, TdxTreeListNode *, TdxTreeListNode *,
                                           bool &ok) {
            ++asked;
            // Refuses every move, so one attempt tells the two ways apart: the platform's change
            // focuses the node unasked, the extended one asks once and leaves the focus empty.
            ok = false;
        };
        tree->SetFocusedNode(a);
        EXPECT_EQ(asked, c.platform ? 0 : 1);
        EXPECT_EQ(tree->FocusedNode(), c.platform ? a : nullptr);
    }
}

// The last argument of ChangeFocus marks a right click. The focus moves at once in that case, but
// OnChangeNode is called only if the right-click event leaves its flag true.
TEST(TreeListFocus, RightClickEventCanWithholdTheAnnouncement)
{
    TdxTreeList tree;
    tree.CreateColumn();
    TdxTreeListNode *a = add(tree, nullptr, "a");
    TdxTreeListNode *b = add(tree, nullptr, "b");
    int announced = 0;
    bool setFocus = false;
    tree.OnChangeNode = [&](TCustomdxTreeList *, TdxTreeListNode *, TdxTreeListNode *) { ++announced; };
    tree.OnQELRightClickNode = [&](TCustomdxTreeList *, TdxTreeListNode *, TdxTreeListNode *, bool &sf) {
        sf = setFocus;
    };
    // The handler answers false, so the focus is on a while the announcement is still owed.
    tree.ChangeFocus(a, 0, false, true);
    EXPECT_EQ(tree.FocusedNode(), a);
    EXPECT_EQ(announced, 0);
    tree.ChangeFocus(a, 0, false, false); // same node, never announced: now it is
    EXPECT_EQ(announced, 1);
    // With consent from the event, the right click on b is announced immediately, which takes the
    // count from 1 to 2.
    setFocus = true;
    tree.ChangeFocus(b, 0, false, true);
    EXPECT_EQ(announced, 2);
}

TEST(TreeListFocus, FocusApartFromSelectionInSelectionOrder)
{
    TdxTreeList tree;
    tree.CreateColumn();
    // Multiple selection must be on before the nodes are selected, since a single selection
    // follows the focus and could not hold three of them.
    tree.SetOptions(tree.Options() | aoMultiSelect);
    TdxTreeListNode *n[4];
    for (int i = 0; i < 4; ++i)
        n[i] = add(tree, nullptr, QString::number(i));
    // Selected in the order 2, 0, 3, which differs from the row order, so the checks on
    // SelectedNodes can tell selection order from position.
    tree.SelectNode(n[2], true);
    tree.SelectNode(n[0], true);
    tree.SelectNode(n[3], true);
    tree.SetFocusedNode(n[1]);
    EXPECT_EQ(tree.FocusedNode(), n[1]);
    EXPECT_FALSE(n[1]->Selected());
    ASSERT_EQ(tree.SelectedCount(), 3);
    EXPECT_EQ(tree.SelectedNodes(0), n[2]);
    EXPECT_EQ(tree.SelectedNodes(1), n[0]);
    EXPECT_EQ(tree.SelectedNodes(2), n[3]);
    // Freeing a selected node also takes it out of the selection, leaving two. The pointer n[0]
    // must not be used after this.
    n[0]->Free();
    EXPECT_EQ(tree.SelectedCount(), 2);
    // Leaving multiple selection drops nodes 2 and 3 and selects the focused node 1, which was not
    // selected until now.
    tree.SetOptions(tree.Options() & ~TdxTreeListOptions(aoMultiSelect));
    EXPECT_EQ(tree.SelectedCount(), 1); // single selection follows the focus
    EXPECT_EQ(tree.SelectedNodes(0), n[1]);
}

// Deleting the focused node moves the focus to a sibling or the parent; deleting the last one leaves no
// focus, and its announcement never hands on the node that went.
TEST(TreeListFocus, DeletingTheFocusedNodeAnnouncesWithoutIt)
{
    TdxTreeList tree;
    tree.CreateColumn();
    TdxTreeListNode *parent = add(tree, nullptr, "parent");
    TdxTreeListNode *a = add(tree, parent, "a");
    TdxTreeListNode *b = add(tree, parent, "b");
    QList<std::pair<TdxTreeListNode *, TdxTreeListNode *>> changes;
    tree.OnChangeNode = [&](TCustomdxTreeList *, TdxTreeListNode *o, TdxTreeListNode *n) {
        changes.append(std::make_pair(o, n));
    };
    // From here the focus goes from a to its sibling b, then to the parent, then to nothing, one
    // step for each deletion.
    tree.SetFocusedNode(a);
    a->Free();
    EXPECT_EQ(tree.FocusedNode(), b);
    b->Free();
    EXPECT_EQ(tree.FocusedNode(), parent);
    // Forgets the earlier moves, so the list holds only what the last deletion announces.
    changes.clear();
    parent->Free();
    EXPECT_EQ(tree.FocusedNode(), nullptr);
    using Change = std::pair<TdxTreeListNode *, TdxTreeListNode *>;
    // Exactly one announcement, with null on both sides. Handing on the old node would give the
    // handler a pointer to a deleted object.
    EXPECT_EQ(changes, QList<Change>({{nullptr, nullptr}})) << "the node that went is not handed on";
}

TEST(TreeListExpand, VetoAndChildrenOnDemand)
{
    TdxTreeList tree;
    // Watches the model for the whole test and aborts on the first inconsistent signal or index,
    // so rows added during an expansion must be reported to the view correctly.
    QAbstractItemModelTester tester(tree.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    tree.CreateColumn();
    TdxTreeListNode *lazy = add(tree, nullptr, "lazy");
    TdxTreeListNode *locked = add(tree, nullptr, "locked");
    // Marks the node as having children while it has none yet. That is what lets it be expanded at
    // all and gives OnExpanding the chance to add them.
    lazy->SetHasChildren(true);
    locked->SetHasChildren(true);
    EXPECT_TRUE(tree.Model()->hasChildren(tree.Model()->indexOf(lazy)));
    int loads = 0;
    tree.OnExpanding = [&](TCustomdxTreeList *t, TdxTreeListNode *n, bool &allow) {
        if (n == locked) {
            allow = false;
            return;
        }
        // Loads only into an empty node. Without this test, opening the node a second time would
        // add three more children.
        if (n->Count() == 0) {
            ++loads;
            // The three insertions are bracketed as one update; every BeginUpdate needs its
            // EndUpdate.
            t->BeginUpdate();
            for (int i = 0; i < 3; ++i)
                n->AddChild()->SetStrings(0, QString::number(i));
            t->EndUpdate();
        }
    };
    EXPECT_TRUE(tree.ExpandNode(lazy));
    EXPECT_FALSE(tree.ExpandNode(locked));
    EXPECT_FALSE(locked->Expanded());
    EXPECT_EQ(lazy->Count(), 3);
    // The view has to agree with the nodes: open where the expansion was allowed, closed where it
    // was refused.
    EXPECT_TRUE(tree.View()->isExpanded(tree.Model()->indexOf(lazy)));
    EXPECT_FALSE(tree.View()->isExpanded(tree.Model()->indexOf(locked)));
    // Collapsing keeps the children, so the second opening finds a count of 3 and loads stays at
    // 1.
    lazy->Collapse(false);
    lazy->Expand(false);
    EXPECT_EQ(loads, 1);
    // Two top nodes and the three loaded children; the locked node adds only its own row.
    EXPECT_EQ(tree.RowCount(), 5);
}

// Closing p would hide the focused child. Normally the focus change is asked for first, and a
// refusal stops the collapse; with QELNoChangeFocusOnCollapse nothing is asked, p closes and takes
// the focus.
TEST(TreeListExpand, CollapseAroundTheFocusedNode)
{
    for (bool noQuestion : {false, true}) {
        SCOPED_TRACE(noQuestion);
        TdxTreeList tree;
        tree.CreateColumn();
        tree.QELNoChangeFocusOnCollapse = noQuestion;
        TdxTreeListNode *p = add(tree, nullptr, "p");
        TdxTreeListNode *c = add(tree, p, "c");
        p->Expand(false);
        tree.SetFocusedNode(c);
        int asked = 0;
        // Attached only after the child has the focus, so the count covers what the collapse asks
        // and not the preparation.
        tree.OnChanging = [&](TCustomdxTreeList *, TdxTreeListNode *, bool &allow) {
            ++asked;
            allow = false;
        };
        const bool collapsed = tree.CollapseNode(p);
        EXPECT_EQ(collapsed, noQuestion);
        EXPECT_EQ(asked, noQuestion ? 0 : 1);
        EXPECT_EQ(tree.FocusedNode(), noQuestion ? p : c);
    }
}

TEST(TreeListHooks, ParentsToShowAreAskedOneByOne)
{
    Recorder tree;
    tree.CreateColumn();
    TdxTreeListNode *a = add(tree, nullptr, "a");
    TdxTreeListNode *b = add(tree, a, "b");
    TdxTreeListNode *c = add(tree, b, "c");
    tree.vetoParentExpand = true;
    // Both closed ancestors are asked, although the first has already refused, and neither opens.
    tree.MakeNodeVisible(c);
    EXPECT_EQ(tree.calls.count("CanExpandParentToShow"), 2);
    EXPECT_FALSE(a->Expanded());
    EXPECT_FALSE(b->Expanded());
    tree.vetoParentExpand = false;
    b->Expand(false); // already open: not asked again
    tree.calls.clear();
    tree.MakeNodeVisible(c);
    // Only a is still closed, so there is one question; then both ancestors are open and c can be
    // seen.
    EXPECT_EQ(tree.calls.count("CanExpandParentToShow"), 1);
    EXPECT_TRUE(c->IsVisible());
}

TEST(TreeListHooks, FilterButtonHitTestAndClick)
{
    struct Case {
        int width;
        int x;
        bool inside;
    };
    // At width 100 the hit starts between x 82 and 84, and x 100 lies just past the cell, whose
    // last pixel is 99. In the 19-wide cell x 16 is only 3 from the edge and still misses, so
    // there the width itself rules the button out.
    const Case cases[] = {{100, 90, true}, {100, 82, false}, {100, 84, true},
                          {19, 16, false}, {20, 17, true},   {100, 100, false}};
    Recorder tree;
    tree.CreateColumn();
    for (const Case &c : cases) {
        tree.cell = QRect(0, 0, c.width, 20);
        EXPECT_EQ(tree.IsInFilterButton(c.x, 10, 0), c.inside) << c.width << " " << c.x;
    }
    EXPECT_EQ(tree.GetFilterButtonState(0), 0); // DisableFilter is on by default
    tree.Columns(0)->SetDisableFilter(false);
    EXPECT_EQ(tree.GetFilterButtonState(0), 1);
    // The hit tests above were recorded too and would spoil the comparison at the end.
    tree.calls.clear();
    TdxTreeListHitInfo filter;
    filter.hitType = htFilterButton;
    filter.column = 0;
    // Press and release on the same button make a click. The second press below is released over a
    // row and must give none, so the list holds a single entry.
    tree.MousePress(filter, Qt::LeftButton, {});
    tree.MouseRelease(filter, Qt::LeftButton);
    TdxTreeListHitInfo elsewhere; // a row, not the header of the pressed column
    elsewhere.hitType = htLabel;
    elsewhere.column = 0;
    tree.MousePress(filter, Qt::LeftButton, {});
    tree.MouseRelease(elsewhere, Qt::LeftButton);
    EXPECT_EQ(tree.calls, QStringList({"FilterButtonClick 0"}));
}

TEST(TreeListHooks, MouseLeaveAndStatusButton)
{
    Recorder tree;
    tree.CreateColumn();
    tree.ColumnsCustomizing();
    // Opening the customize form has already called GetCustomizeGroups; drop that entry.
    tree.calls.clear();
    // During a header drag the mouse may leave the tree without any highlight being reset.
    tree.HeaderDragging = true;
    tree.MouseLeave();
    EXPECT_TRUE(tree.calls.isEmpty());
    tree.HeaderDragging = false;
    tree.MouseLeave();
    // The order counts as well. The band index -1 means no band, and the final 0 shows that the
    // hover update got a hit without a position.
    EXPECT_EQ(tree.calls, QStringList({"SetBandHighlight -1 0", "SetHighlightedBand -1",
                                       "InvalidateColumnHeaders", "UpdateStatusBarHover 0"}));
    tree.calls.clear();
    TdxTreeListHitInfo button;
    button.hitType = htStatusButton;
    button.hasPos = true;
    tree.MousePress(button, Qt::LeftButton, {});
    tree.MouseRelease(button, Qt::LeftButton);
    tree.MouseMove(button);
    // The press records nothing, the release gives the one click, and the move gives the hover
    // update with a position.
    EXPECT_EQ(tree.calls, QStringList({"StatusButtonClick 1", "UpdateStatusBarHover 1"}));
    EXPECT_TRUE(tree.StatusButtonHover);
}

TEST(TreeListHooks, CustomizeFormGroupsPagesAndClose)
{
    Recorder tree;
    tree.CreateColumn()->Caption = "Hidden";
    // A hidden column is what the form's header list offers, hence its single entry below.
    tree.Columns(0)->SetVisible(false);
    tree.ColumnsCustomizing();
    TdxTreeListCustomizeForm *form = tree.CustomizeForm();
    ASSERT_NE(form, nullptr);
    // The two standard pages and the "Attributes" page from the hook, which has index 2.
    EXPECT_EQ(form->PageControl()->count(), 3);
    EXPECT_EQ(form->HeadersList()->count(), 1);
    form->PageControl()->setCurrentIndex(2);
    tree.EndColumnsCustomizing();
    // The form does not go away within the call that ends customizing, so the event loop has to
    // run until the tree has let go of it, for at most two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree.CustomizeForm() == nullptr; }, 2000));
    EXPECT_EQ(tree.calls, QStringList({"GetCustomizeGroups", "CustomizePageChange", "CustomizeFormClosed"}));

    TdxTreeList plain;
    plain.ColumnsCustomizing();
    EXPECT_EQ(plain.CustomizeForm()->PageControl()->count(), 2);
    EXPECT_EQ(plain.CustomizeForm()->CreateButton(), nullptr); // no band-button panel
}

TEST(TreeListHooks, DefaultsOfADescendantThatOverridesNothing)
{
    TdxTreeList tree;
    tree.CreateColumn();
    EXPECT_FALSE(tree.StatusBarVisible());
    EXPECT_FALSE(tree.IsBandHighlighted(0));
    QString folder;
    tree.GetLocalLayoutFolder(folder);
    EXPECT_EQ(folder, ".");
    // Starts with a value on purpose: only then does an empty optional afterwards prove that the
    // base clears it.
    std::optional<std::vector<TdxCustomizeGroup>> groups = std::vector<TdxCustomizeGroup>{};
    tree.GetCustomizeGroups(groups);
    EXPECT_FALSE(groups.has_value());
    // The base knows no group columns, so creating one and looking one up both answer -1.
    EXPECT_EQ(tree.CreateGroupColumn(nullptr), -1);
    EXPECT_EQ(tree.FindGroupColumnIndex("ELEMENT_ID_1"), -1);
    EXPECT_TRUE(tree.CanShowLevelSummaryText(3));
    tree.Columns(0)->SetHeaderImageIndex(4);
    EXPECT_EQ(tree.GetHeaderImageIndex(0), 4);
}

TEST(TreeListSearch, IncrementalSearchUsesTheHookText)
{
    Recorder tree;
    tree.CreateColumn();
    for (const char *t : {"xalpha", "xbeta", "xbravo"})
        add(tree, nullptr, t);
    // The hook hides the leading x, so "b" is found at the start of "beta". The next step searches
    // for "bR" and reaches "bravo", ignoring case.
    EXPECT_TRUE(tree.SearchStep("b"));
    EXPECT_EQ(tree.FocusedNode()->Strings(0), "xbeta");
    EXPECT_TRUE(tree.SearchStep("R"));
    EXPECT_EQ(tree.FocusedNode()->Strings(0), "xbravo");
    // A step that finds nothing is not kept: the search text stays "bR" and the focus does not
    // move on.
    EXPECT_FALSE(tree.SearchStep("z"));
    EXPECT_EQ(tree.SearchText(), "bR");
}

TEST(TreeListEditing, PostThroughValueVetoAndUtf8Limit)
{
    TdxTreeList tree;
    tree.show();
    // The limit counts UTF-8 bytes, not characters. Three times é needs 6 bytes; two need 4, and
    // the cut falls between whole characters, so the fifth byte stays unused.
    tree.CreateColumn()->EditLimit = 5;
    tree.SetOptions(tree.Options() | aoEditing);
    TdxTreeListNode *n = add(tree, nullptr, "old");
    tree.SetFocusedNode(n);
    bool allow = false;
    int edited = 0;
    tree.OnAllowValue = [&](TdxTreeList *, TdxTreeListNode *, int, const QString &, bool &ok) { ok = allow; };
    tree.OnEdited = [&](TCustomdxTreeList *, TdxTreeListNode *) { ++edited; };
    ASSERT_TRUE(tree.ShowEditor());
    tree.InplaceEditor()->SetText(QStringLiteral("\u00e9\u00e9\u00e9")); // 6 bytes: cut to 2 characters
    EXPECT_EQ(tree.InplaceEditor()->Text(), QStringLiteral("\u00e9\u00e9"));
    // Posting succeeds even though the value is refused: the cell keeps "old" and OnEdited is not
    // called.
    EXPECT_TRUE(tree.PostEditor());
    EXPECT_EQ(n->Strings(0), "old");
    EXPECT_EQ(edited, 0);
    allow = true;
    tree.ShowEditor();
    tree.InplaceEditor()->SetText("new");
    tree.PostEditor();
    EXPECT_EQ(n->Strings(0), "new");
    EXPECT_EQ(edited, 1);
    // A read-only column refuses the editor, even with editing on and its node focused.
    tree.Columns(0)->ReadOnly = true;
    EXPECT_FALSE(tree.ShowEditor());
}

TEST(TreeListEditing, ClickToEditNeedsTheNodeFocusedBeforeTheClick)
{
    TdxTreeList tree;
    tree.CreateColumn();
    tree.SetOptions(tree.Options() | aoEditing);
    tree.DisableClickToEdit = true;
    TdxTreeListNode *a = add(tree, nullptr, "a");
    TdxTreeListNode *b = add(tree, nullptr, "b");
    tree.SetFocusedNode(a);
    // Plays one whole click and then fires the click-to-edit timer by hand, so the test does not
    // wait for real time to pass.
    auto click = [&](TdxTreeListNode *n) {
        TdxTreeListHitInfo hit;
        hit.hitType = htLabel;
        hit.node = n;
        hit.column = 0;
        tree.MousePress(hit, Qt::LeftButton, {});
        tree.MouseRelease(hit, Qt::LeftButton);
        tree.ClickToEditTimerFired();
    };
    // The focus is still on a when this click begins, so the click only moves it to b. The second
    // click finds b focused and opens the editor.
    click(b);
    EXPECT_FALSE(tree.Editing());
    click(b);
    EXPECT_TRUE(tree.Editing());
}

TEST(TreeListFocus, NoFocusOnDragMovesFocusOnRelease)
{
    TdxTreeList tree;
    tree.CreateColumn();
    tree.QELNoFocusOnDrag = true;
    TdxTreeListNode *a = add(tree, nullptr, "a");
    TdxTreeListNode *b = add(tree, nullptr, "b");
    TdxTreeListNode *c = add(tree, nullptr, "c");
    tree.SetFocusedNode(a);
    TdxTreeListHitInfo hit;
    hit.hitType = htLabel;
    hit.node = b;
    // The press alone leaves the focus on a; the release without a drag moves it to b.
    tree.MousePress(hit, Qt::LeftButton, {});
    EXPECT_EQ(tree.FocusedNode(), a);
    tree.MouseRelease(hit, Qt::LeftButton);
    EXPECT_EQ(tree.FocusedNode(), b);
    hit.node = c;
    tree.MousePress(hit, Qt::LeftButton, {});
    // Once a drag has begun, the pressed node is selected but not focused. The release then ends
    // the drag state and leaves the focus on b.
    tree.BeginNodeDrag();
    EXPECT_TRUE(tree.NoFocusDragStarted());
    EXPECT_TRUE(c->Selected());
    tree.MouseRelease(hit, Qt::LeftButton);
    EXPECT_EQ(tree.FocusedNode(), b);
    EXPECT_FALSE(tree.NoFocusDragStarted());
}

// With infinite scrolling the page is 1 and the last row may stand at the top: 10 rows give a last
// top of 9. Otherwise the page is the rows per page and the last top is 10 - 4 = 6, or 0 when the
// rows all fit.
TEST(TreeListProperties, InfiniteScrollFigures)
{
    struct Case {
        int rows, perPage;
        bool infinite;
        int page, lastTop;
        bool range;
    };
    const Case cases[] = {{10, 4, true, 1, 9, true}, {10, 4, false, 4, 6, true}, {3, 4, true, 1, 2, true},
                          {3, 5, true, 1, 2, false}, {3, 3, false, 3, 0, false}, {1, 4, true, 1, 0, false}};
    for (const Case &c : cases) {
        const TdxScrollInfo info = TCustomdxTreeList::ComputeScrollInfo(c.rows, c.perPage, c.infinite);
        EXPECT_EQ(info.Page, c.page) << c.rows << "/" << c.perPage;
        EXPECT_EQ(info.HasRange, c.range) << c.rows << "/" << c.perPage;
        // Values far beyond either end show the clamp: 1000 comes back as the last allowed top row
        // and -3 as 0.
        EXPECT_EQ(TCustomdxTreeList::ClampTopRow(1000, c.rows, c.perPage, c.infinite), c.lastTop);
        EXPECT_EQ(TCustomdxTreeList::ClampTopRow(-3, c.rows, c.perPage, c.infinite), 0);
    }
}

TEST(TreeListProperties, InfiniteScrollOnAnOffscreenView)
{
    TdxTreeList tree;
    tree.CreateColumn();
    for (int i = 0; i < 10; ++i)
        add(tree, nullptr, QString::number(i));
    tree.resize(200, 300);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    // Read from the shown view, because the number of rows that fit depends on the font and style
    // of the machine.
    const int perPage = tree.RowsPerPage();
    tree.SetInfiniteScroll(true);
    tree.SetTopIndex(100);
    EXPECT_EQ(tree.TopIndex(), 9);
    tree.SetInfiniteScroll(false);
    tree.SetTopIndex(100);
    // The lower bound of 0 covers a view that has room for all ten rows.
    EXPECT_EQ(tree.TopIndex(), std::max(0, 10 - perPage));
}

TEST(TreeListProperties, GroupTextStatusCountAndLayoutModified)
{
    Recorder tree;
    tree.CreateColumn();
    // A text of blanks alone counts as empty and is replaced; any other text keeps its outer
    // blanks.
    EXPECT_EQ(tree.GroupRowText("   "), "(none)");
    EXPECT_EQ(tree.GroupRowText(" x "), " x ");
    tree.ShowQelRowCount = true;
    TdxTreeListNode *top = add(tree, nullptr, "t");
    add(tree, top, "c1");
    add(tree, top, "c2");
    // One top node with two children counts as 2 without the indicator and as 1 with it, so the
    // flag changes what is counted and not just how it is shown.
    EXPECT_EQ(tree.StatusPanelText(), "  [Count: 2]");
    tree.ShowIndicator = true;
    EXPECT_EQ(tree.StatusPanelText(), "  [Count: 1]");
    tree.calls.clear();
    tree.Columns(0)->SetWidth(140);
    EXPECT_TRUE(tree.calls.isEmpty()); // a program change is no user change
    tree.ColumnWidthsChanged();
    tree.EndHeaderDrag(false);
    // One entry for each of the two user actions, the changed widths and the ended header drag;
    // equal entries are not merged.
    EXPECT_EQ(tree.calls, QStringList({"SetLayoutModified 1", "SetLayoutModified 1"}));
    EXPECT_TRUE(tree.LayoutChangedFlag);
}

TEST(TreeListProperties, BestFitInBoldIsWider)
{
    TdxTreeList tree;
    TdxTreeListColumn *c = tree.CreateColumn();
    tree.CreateColumn();
    add(tree, nullptr, "")->SetStrings(1, "a fairly long cell text");
    // Measured before the bold setting is made, since the setting changes every later measurement
    // of this column.
    const int normal = tree.BestFitWidth(1);
    tree.Columns(1)->BoldBestFit = true;
    EXPECT_GT(tree.BestFitWidth(1), normal);
    tree.ApplyBestFit(1);
    EXPECT_EQ(tree.Columns(1)->Width(), tree.BestFitWidth(1));
    // Fitting column 1 must leave the width of column 0 alone.
    EXPECT_LT(c->Width(), 101);
}

TEST(TreeListBands, DefaultLayoutAndHeaderRows)
{
    TdxTreeList tree;
    QAbstractItemModelTester tester(tree.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (int i = 0; i < 3; ++i)
        tree.AddBand()->Caption = QString::number(i);
    for (int i = 0; i < 4; ++i) {
        TdxTreeListColumn *c = tree.CreateColumn();
        c->SetName(QStringLiteral("c%1").arg(i));
        // Spreads columns 0 to 3 over bands 2, 1, 0, 2. Band 0 then holds column 2 and band 2
        // holds columns 0 and 3, which gives the order 2, 0, 3 once band 1 is hidden.
        c->SetBandIndex(2 - i % 3);
    }
    tree.Bands(1)->SetVisible(false);
    tree.SetShowBands(true);
    EXPECT_EQ(tree.VisibleColumnOrder(), std::vector<int>({2, 0, 3})); // band 1 hidden
    // A band fixed to the right goes behind the others whatever its index, so column 2 moves to
    // the end.
    tree.Bands(0)->SetFixed(bfRight);
    EXPECT_EQ(tree.VisibleColumnOrder(), std::vector<int>({0, 3, 2}));
    EXPECT_TRUE(tree.BandHasLayoutBox(0));
    EXPECT_FALSE(tree.BandShowsLayoutName(2));
    tree.SetHeaderPanelRowCount(2);
    EXPECT_FALSE(tree.DefaultLayout());
    // Going back to the default layout undoes everything above: one header row, one visible band
    // that takes all columns, and the band row switched off.
    tree.SetDefaultLayout(true);
    EXPECT_EQ(tree.HeaderPanelRowCount(), 1);
    EXPECT_EQ(tree.BandCount(), 1);
    EXPECT_FALSE(tree.ShowBands());
    EXPECT_TRUE(tree.Bands(0)->Visible());
    for (int i = 0; i < tree.ColumnCount(); ++i)
        EXPECT_EQ(tree.Columns(i)->BandIndex(), 0);
}

TEST(TreeListBands, AssignCopiesTheAddedSettings)
{
    TdxTreeList tree;
    TdxTreeListBand *a = tree.AddBand();
    TdxTreeListBand *b = tree.AddBand();
    a->SetName("Main");
    a->QelBandIndex = 7;
    a->QVNCanCustomizeCaption = true;
    a->SaveToIni = false;
    a->Highlighted = true;
    a->DisableDragging = true;
    // For bands the added settings go along with the name. For columns below only some do:
    // DisableFilter and Caption are copied, while EditLimit keeps its 50 and not the 9 of the
    // source.
    b->Assign(*a);
    EXPECT_EQ(b->Name(), "Main");
    EXPECT_EQ(b->QelBandIndex, 7);
    EXPECT_TRUE(b->QVNCanCustomizeCaption && !b->SaveToIni && b->Highlighted && b->DisableDragging);
    TdxTreeListColumn *c = tree.CreateColumn();
    TdxTreeListColumn *d = tree.CreateColumn();
    c->SetDisableFilter(false);
    c->EditLimit = 9;
    c->Caption = "C";
    d->Assign(*c);
    EXPECT_FALSE(d->DisableFilter());
    EXPECT_EQ(d->Caption, "C");
    EXPECT_EQ(d->EditLimit, 50); // the other added properties stay
}

TEST(TreeListBands, IniStorageRoundTrip)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("layout.ini");
    // Builds the same starting layout twice. The names must agree in both trees, as the stored
    // settings are checked by column name.
    auto make = [] {
        auto tree = std::make_unique<TdxTreeList>();
        tree->IniSectionName = "Tree\\";
        tree->AddBand()->SetName("B0");
        for (const char *n : {"colA", "colB"})
            tree->CreateColumn()->SetName(n);
        return tree;
    };
    auto first = make();
    first->ColumnByName("colB")->SetWidth(222);
    first->ColumnByName("colA")->SetVisible(false);
    first->ColumnByName("colB")->SetIndex(0);
    first->SaveToIniFile(file);
    // A fresh tree with default widths and order, so whatever matches afterwards can only come
    // from the file.
    auto second = make();
    second->LoadFromIniFile(file);
    EXPECT_EQ(second->ColumnByName("colB")->Width(), 222);
    EXPECT_EQ(second->ColumnByName("colB")->Index(), 0);
    EXPECT_FALSE(second->ColumnByName("colA")->Visible());
}

TEST(TreeListView, OffscreenClicksFocusAndExpandThroughTheTree)
{
    TdxTreeList tree;
    tree.CreateColumn()->SetWidth(150);
    TdxTreeListNode *p = add(tree, nullptr, "parent");
    add(tree, p, "child");
    TdxTreeListNode *q = add(tree, nullptr, "other");
    tree.resize(300, 200);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    auto *viewport = tree.View()->viewport();
    // This rectangle is in viewport coordinates. Mouse events go to the viewport and can use it as
    // it is, while GetHitInfo takes tree coordinates and needs mapTo.
    const QRect otherRect = tree.View()->visualRect(tree.Model()->indexOf(q));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, otherRect.center());
    EXPECT_EQ(tree.FocusedNode(), q);
    // The node p is still closed, so the row above "other" is p and not its child.
    QTest::keyClick(tree.View(), Qt::Key_Up);
    EXPECT_EQ(tree.FocusedNode(), p);
    QTest::keyClick(tree.View(), Qt::Key_Right);
    EXPECT_TRUE(p->Expanded());
    const QRect parentRect = tree.View()->visualRect(tree.Model()->indexOf(p));
    // The expand button lies in the indentation to the left of the item's rectangle, so half an
    // indentation to the left of its edge hits the middle of it.
    const TdxTreeListHitInfo onButton = tree.GetHitInfo(viewport->mapTo(
        &tree, QPoint(parentRect.left() - tree.View()->indentation() / 2, parentRect.center().y())));
    EXPECT_EQ(onButton.hitType, htButton);
    EXPECT_EQ(tree.GetHitInfo(viewport->mapTo(&tree, parentRect.center())).hitType, htLabel);
    QTest::mouseClick(viewport, Qt::LeftButton, {},
                      QPoint(parentRect.left() - tree.View()->indentation() / 2, parentRect.center().y()));
    EXPECT_FALSE(p->Expanded());
}

#include "TreeListBehaviourTest.moc"
