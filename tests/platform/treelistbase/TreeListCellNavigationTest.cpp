// Moving the focused cell by keys: Tab and Shift+Tab through a row's cells (aoTabs), on to the next
// or previous row (aoTabThrough) and out of the list past its last cell; Left and Right off a node's
// opening; Escape with nothing to end goes on to the dialog.
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/treelistcolumns/TdxTreeListButtonColumn.h"
#include "platform/treelistcolumns/TdxTreeListPickColumn.h"
#include "platform/window/KeyChar.h"
#include "tests/support/ButtonKeys.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{
// An editor that refuses to close on the text "bad".
class TRefusingEdit : public TdxInplaceTextEdit
{
public:
    using TdxInplaceTextEdit::TdxInplaceTextEdit;
    bool ValidateEdit() override { return Text() != u"bad"; }
};

class TRefusingColumn : public TdxTreeListColumn
{
public:
    using TdxTreeListColumn::TdxTreeListColumn;
    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override
    {
        return std::make_unique<TRefusingEdit>(parent);
    }
};

// Three columns A, B, C in a window between two buttons; rows p (child c, closed) and q.
struct CellGrid {
    QWidget window;
    QPushButton *before = new QPushButton(QStringLiteral("before"), &window);
    TdxTreeList *tree = new TdxTreeList(&window);
    QPushButton *after = new QPushButton(QStringLiteral("after"), &window);
    TdxTreeListNode *p = nullptr, *c = nullptr, *q = nullptr;
    int a = 0, b = 1, cc = 2;

    explicit CellGrid(TdxTreeListOptions options)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(tree);
        layout->addWidget(after);
        for (const char *name : {"A", "B", "C"}) {
            TdxTreeListColumn *column = new TRefusingColumn(tree);
            column->SetName(QString::fromLatin1(name));
            column->SetWidth(80);
        }
        tree->SetOptions(options | aoEditing);
        p = row(nullptr, "p");
        c = row(p, "c");
        q = row(nullptr, "q");
        window.resize(400, 300);
    }
    TdxTreeListNode *row(TdxTreeListNode *parent, const char *name)
    {
        TdxTreeListNode *n = tree->AddChild(parent);
        for (int i = 0; i < 3; ++i)
            n->SetStrings(i, QString::fromLatin1(name) + QString::number(i));
        return n;
    }
    bool shown()
    {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        tree->View()->setFocus();
        return QTest::qWaitFor([this] { return tree->View()->hasFocus(); });
    }
    void focus(TdxTreeListNode *node, int column) { tree->ChangeFocus(node, column, true, false); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(QApplication::focusWidget(), k, m); }
};

const char *name(const CellGrid &g, const TdxTreeListNode *n)
{
    return n == g.p ? "p" : n == g.c ? "c" : n == g.q ? "q" : "none";
}
} // namespace

// The rule itself: where Tab and Shift+Tab go from each boundary, with each option.
TEST(TreeListCellNavigation, TabCellByOptionsAndBoundaries)
{
    enum From { P, C, Q };
    enum To { Leaves = -1 };
    const struct {
        const char *name;
        TdxTreeListOptions options;
        bool expanded, hideB;
        From from;
        int column;
        bool back;
        int toNode; // a From, or Leaves
        int toColumn;
    } cases[] = {
        {"no option: Tab leaves", {}, false, false, P, 0, false, Leaves, 0},
        {"row select, editing: next cell", aoTabThrough | aoRowSelect, false, false, P, 0, false, P, 1},
        {"tabs: next cell", aoTabs, false, false, P, 0, false, P, 1},
        {"tabs: previous cell", aoTabs, false, false, P, 2, true, P, 1},
        {"tabs: past the row's last cell leaves", aoTabs, false, false, P, 2, false, Leaves, 0},
        {"tabs: before the row's first cell leaves", aoTabs, false, false, Q, 0, true, Leaves, 0},
        {"through: on to the next row's first cell", aoTabThrough, false, false, P, 2, false, Q, 0},
        {"through: back to the previous row's last cell", aoTabThrough, false, false, Q, 0, true, P, 2},
        {"through: into an open node's child", aoTabThrough, true, false, P, 2, false, C, 0},
        {"through: a closed node's child is skipped", aoTabThrough, false, false, Q, 0, true, P, 2},
        {"through: past the last row's last cell leaves", aoTabThrough, false, false, Q, 2, false, Leaves, 0},
        {"through: before the first row's first cell leaves", aoTabThrough, false, false, P, 0, true, Leaves,
         0},
        {"through: inside the row as with tabs", aoTabThrough, false, false, Q, 1, false, Q, 2},
        {"hidden column is skipped forward", aoTabs, false, true, P, 0, false, P, 2},
        {"hidden column is skipped back", aoTabs, false, true, P, 2, true, P, 0},
        {"from a hidden column forward: the first", aoTabs, false, true, P, 1, false, P, 0},
        {"from a hidden column back: the last", aoTabs, false, true, P, 1, true, P, 2},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.name);
        CellGrid g(t.options);
        if (t.expanded)
            g.tree->ExpandNode(g.p);
        TdxTreeListNode *nodes[] = {g.p, g.c, g.q};
        g.focus(nodes[t.from], t.column);
        if (t.hideB)
            g.tree->Columns(1)->SetVisible(false);
        TdxTreeListNode *node = nullptr;
        int column = -1;
        const bool moves = g.tree->TabCell(t.back, node, column);
        ASSERT_EQ(moves, t.toNode != Leaves);
        if (!moves)
            continue;
        EXPECT_STREQ(name(g, node), name(g, nodes[t.toNode]));
        EXPECT_EQ(column, t.toColumn);
    }

    // A list that selects whole rows and edits nothing has no cells to visit.
    CellGrid rows(aoTabs | aoTabThrough | aoRowSelect);
    rows.tree->SetOptions(rows.tree->Options() & ~TdxTreeListOptions(aoEditing));
    rows.focus(rows.p, 0);
    TdxTreeListNode *node = nullptr;
    int column = -1;
    EXPECT_FALSE(rows.tree->TabCell(false, node, column));
}

// Real Tab keys on the rows and in an open editor: the cells in turn, the post on the way, a refused
// text keeping its editor, and the focus leaving the list past the last cell either way.
TEST(TreeListCellNavigation, TabKeysWalkTheCellsPostTheEditorAndLeaveTheList)
{
    CellGrid g(aoTabs | aoTabThrough);
    ASSERT_TRUE(g.shown());
    g.focus(g.p, 0);
    g.key(Qt::Key_Tab);
    EXPECT_EQ(g.tree->FocusedColumn(), 1);
    EXPECT_TRUE(g.tree->View()->hasFocus());

    // Tab in an editor posts it and moves on; no editor opens on the next cell.
    g.key(Qt::Key_F2);
    ASSERT_TRUE(g.tree->Editing());
    g.tree->InplaceEditor()->SetText(QStringLiteral("typed"));
    g.key(Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !g.tree->Editing(); }));
    EXPECT_EQ(g.p->Strings(1), "typed");
    EXPECT_EQ(g.tree->FocusedNode(), g.p);
    EXPECT_EQ(g.tree->FocusedColumn(), 2);
    EXPECT_TRUE(g.tree->View()->hasFocus());

    // A refused text keeps its editor, its cell and the focus.
    g.key(Qt::Key_F2);
    ASSERT_TRUE(g.tree->Editing());
    g.tree->InplaceEditor()->SetText(QStringLiteral("bad"));
    QWidget *editor = g.tree->InplaceEditor()->Widget();
    g.key(Qt::Key_Tab);
    QTest::qWait(50);
    ASSERT_TRUE(g.tree->Editing());
    EXPECT_EQ(g.tree->FocusedColumn(), 2);
    EXPECT_EQ(g.p->Strings(2), "p2");
    EXPECT_TRUE(editor->hasFocus());
    g.tree->InplaceEditor()->SetText(QStringLiteral("fine"));

    // From the row's last cell on to the next row (the closed node's child is not shown).
    g.key(Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !g.tree->Editing(); }));
    EXPECT_EQ(g.p->Strings(2), "fine");
    EXPECT_EQ(g.tree->FocusedNode(), g.q);
    EXPECT_EQ(g.tree->FocusedColumn(), 0);

    // Shift+Tab back over the row's start to the previous row's last cell.
    g.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(g.tree->FocusedNode(), g.p);
    EXPECT_EQ(g.tree->FocusedColumn(), 2);

    // The last row's last cell: Tab leaves the list, and an open editor is posted first.
    g.focus(g.q, 2);
    g.key(Qt::Key_F2);
    ASSERT_TRUE(g.tree->Editing());
    g.tree->InplaceEditor()->SetText(QStringLiteral("last"));
    g.key(Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return g.after->hasFocus(); }));
    EXPECT_FALSE(g.tree->Editing());
    EXPECT_EQ(g.q->Strings(2), "last");

    // The first row's first cell: Shift+Tab leaves the list backwards.
    g.tree->View()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return g.tree->View()->hasFocus(); }));
    g.focus(g.p, 0);
    g.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(g.before->hasFocus());
    EXPECT_EQ(g.tree->FocusedNode(), g.p);
}

// Without aoTabs and aoTabThrough Tab leaves the list at once, as before; with aoTabs alone past the
// row's last cell, not on to the next row.
TEST(TreeListCellNavigation, WithoutTheOptionsTabLeavesTheList)
{
    for (const bool tabs : {false, true}) {
        SCOPED_TRACE(tabs ? "aoTabs" : "no option");
        CellGrid g(tabs ? TdxTreeListOptions(aoTabs) : TdxTreeListOptions());
        ASSERT_TRUE(g.shown());
        g.focus(g.p, tabs ? 2 : 0);
        g.key(Qt::Key_Tab);
        EXPECT_TRUE(g.after->hasFocus());
        EXPECT_EQ(g.tree->FocusedNode(), g.p);
        EXPECT_EQ(g.tree->FocusedColumn(), tabs ? 2 : 0);
    }
}

// Left and Right open and close a node that can; elsewhere they move the focused column; at the
// row's ends the old tree steps remain (to the parent, into an open node).
TEST(TreeListCellNavigation, LeftAndRightMoveTheColumnWhereTheNodeDoesNotOpenOrClose)
{
    enum From { P, C, Q };
    const struct {
        const char *name;
        bool expanded, hideB;
        From from;
        int column;
        Qt::Key key;
        From toNode;
        int toColumn;
        bool expandedAfter;
    } cases[] = {
        {"Right opens a closed node", false, false, P, 0, Qt::Key_Right, P, 0, true},
        {"Right on an open node: next column", true, false, P, 0, Qt::Key_Right, P, 1, true},
        {"Right at an open node's last column: its child", true, false, P, 2, Qt::Key_Right, C, 2, true},
        {"Right on a leaf: next column", false, false, Q, 1, Qt::Key_Right, Q, 2, false},
        {"Right at a leaf's last column stays", false, false, Q, 2, Qt::Key_Right, Q, 2, false},
        {"Right skips a hidden column", false, true, Q, 0, Qt::Key_Right, Q, 2, false},
        {"Left closes an open node", true, false, P, 2, Qt::Key_Left, P, 2, false},
        {"Left on a closed node: previous column", false, false, P, 2, Qt::Key_Left, P, 1, false},
        {"Left on a child: previous column", true, false, C, 1, Qt::Key_Left, C, 0, true},
        {"Left at a child's first column: its parent", true, false, C, 0, Qt::Key_Left, P, 0, true},
        {"Left at a top leaf's first column stays", false, false, Q, 0, Qt::Key_Left, Q, 0, false},
        {"Left skips a hidden column", false, true, Q, 2, Qt::Key_Left, Q, 0, false},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.name);
        CellGrid g(aoTabs);
        if (t.expanded)
            g.tree->ExpandNode(g.p);
        if (t.hideB)
            g.tree->Columns(1)->SetVisible(false);
        TdxTreeListNode *nodes[] = {g.p, g.c, g.q};
        g.focus(nodes[t.from], t.column);
        QTest::keyClick(g.tree->View(), t.key);
        EXPECT_STREQ(name(g, g.tree->FocusedNode()), name(g, nodes[t.toNode]));
        EXPECT_EQ(g.tree->FocusedColumn(), t.toColumn);
        const TdxTreeListNode *opened = t.from == Q ? g.q : g.p;
        EXPECT_EQ(opened->Expanded(), t.expandedAfter);
    }

    // A flat list: Left and Right only move the column, from the first cell to the last and back.
    CellGrid flat(aoTabs);
    flat.tree->ClearNodes();
    TdxTreeListNode *only = flat.row(nullptr, "only");
    flat.focus(only, 0);
    for (const auto &[key, want] : {std::pair{Qt::Key_Right, 1},
                                    {Qt::Key_Right, 2},
                                    {Qt::Key_Right, 2},
                                    {Qt::Key_Left, 1},
                                    {Qt::Key_Left, 0},
                                    {Qt::Key_Left, 0}}) {
        QTest::keyClick(flat.tree->View(), key);
        EXPECT_EQ(flat.tree->FocusedColumn(), want);
    }
    EXPECT_EQ(flat.tree->FocusedNode(), only);
}

// Escape on the rows ends an incremental search or an edit and goes no further; with neither it
// reaches the dialog, which closes as by its Cancel.
TEST(TreeListCellNavigation, EscapeWithNothingToEndReachesTheDialog)
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *tree = new TdxTreeList(&dialog);
    layout->addWidget(tree);
    tree->CreateColumn()->SetWidth(100);
    tree->SetOptions(aoEditing | aoAutoSearch);
    for (const char *t : {"alpha", "beta"})
        tree->AddChild(nullptr)->SetStrings(0, QString::fromLatin1(t));
    int rejected = 0;
    QObject::connect(&dialog, &QDialog::rejected, [&] { ++rejected; });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    tree->SetFocusedNode(tree->TopNode());

    ASSERT_TRUE(tree->SearchStep(QStringLiteral("b")));
    QTest::keyClick(tree->View(), Qt::Key_Escape);
    EXPECT_TRUE(tree->SearchText().isEmpty());
    EXPECT_EQ(rejected, 0) << "the first Escape ends the search";

    ASSERT_TRUE(tree->ShowEditor());
    tree->InplaceEditor()->SetText(QStringLiteral("dropped"));
    QTest::keyClick(tree->InplaceEditor()->Widget(), Qt::Key_Escape);
    EXPECT_FALSE(tree->Editing());
    EXPECT_EQ(tree->FocusedNode()->Strings(0), "beta");
    EXPECT_EQ(rejected, 0) << "the first Escape drops the edit";

    QTest::keyClick(tree->View(), Qt::Key_Escape);
    EXPECT_EQ(rejected, 1);
    EXPECT_FALSE(dialog.isVisible());
}

namespace
{
// A button column whose editor counts the presses of its button.
class TCountingButtonColumn : public TdxTreeListButtonColumn
{
public:
    using TdxTreeListButtonColumn::TdxTreeListButtonColumn;
    int presses = 0;
    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override
    {
        struct Edit : TdxInplaceTextEdit {
            Edit(QWidget *parent, int &presses) : TdxInplaceTextEdit(parent), m_presses(presses) {}
            bool PressButton() override { return ++m_presses, true; }
            int &m_presses;
        };
        return std::make_unique<Edit>(parent, presses);
    }
};
} // namespace

// The click key and the drop-down keys: a shortcut value read as keys, with its nearest misses.
TEST(TreeListCellNavigation, ShortCutValuesAndDropDownKeys)
{
    const struct {
        int shortCut;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool matches;
    } shortCuts[] = {
        {DefaultButtonClickKey, Qt::Key_Return, Qt::ControlModifier, true},
        {DefaultButtonClickKey, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, true},
        {DefaultButtonClickKey, Qt::Key_Return, Qt::NoModifier, false},
        {DefaultButtonClickKey, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, false},
        {DefaultButtonClickKey, Qt::Key_Space, Qt::ControlModifier, false},
        {0x2000 | 0x8000 | 'B', Qt::Key_B, Qt::ShiftModifier | Qt::AltModifier, true},
        {0x73, Qt::Key_F4, Qt::NoModifier, true},
        {0, Qt::Key_Return, Qt::ControlModifier, false},
    };
    for (const auto &t : shortCuts)
        EXPECT_EQ(MatchesShortCut(t.shortCut, t.key, t.modifiers), t.matches)
            << std::hex << t.shortCut << " " << t.key << " " << t.modifiers.toInt();
    EXPECT_TRUE(IsDropDownKey(Qt::Key_F4, Qt::NoModifier));
    EXPECT_TRUE(IsDropDownKey(Qt::Key_Down, Qt::AltModifier | Qt::KeypadModifier));
    EXPECT_FALSE(IsDropDownKey(Qt::Key_Down, Qt::NoModifier));
    EXPECT_FALSE(IsDropDownKey(Qt::Key_F4, Qt::AltModifier));
    EXPECT_FALSE(IsDropDownKey(Qt::Key_Up, Qt::AltModifier));
}

// A button cell's button by keys alone: from the rows the editor opens and its button is pressed,
// in the open editor the button is pressed; other keys and a read-only cell press nothing.
TEST(TreeListCellNavigation, ButtonCellsArePressedByTheirKeys)
{
    CellGrid g(aoTabs);
    auto *button = new TCountingButtonColumn(g.tree);
    g.p->SetStrings(button->Index(), QStringLiteral("R1"));
    ASSERT_TRUE(g.shown());
    const std::vector<testsupport::ButtonKey> keys =
        testsupport::buttonKeys({{"Down", Qt::Key_Down, Qt::NoModifier, false}});
    for (const bool open : {false, true}) {
        for (const auto &k : keys) {
            SCOPED_TRACE(std::string(open ? "in the editor, " : "on the rows, ") + k.name);
            g.tree->HideEditor();
            g.focus(g.p, button->Index());
            if (open) {
                ASSERT_TRUE(g.tree->ShowEditor());
            }
            button->presses = 0;
            g.key(k.key, k.modifiers);
            QTest::qWait(20);
            EXPECT_EQ(button->presses, k.presses ? 1 : 0);
            if (k.presses) {
                EXPECT_TRUE(g.tree->Editing()) << "the button is pressed on the cell's open editor";
                EXPECT_EQ(g.tree->FocusedNode(), g.p);
            }
        }
    }
    g.tree->HideEditor();
    button->ReadOnly = true;
    button->presses = 0;
    g.focus(g.p, button->Index());
    g.key(Qt::Key_F4);
    QTest::qWait(20);
    EXPECT_EQ(button->presses, 0) << "a read-only cell opens no editor and presses nothing";
    EXPECT_FALSE(g.tree->Editing());
    // A column without a button takes F4 as nothing of its own.
    g.focus(g.p, 0);
    g.key(Qt::Key_F4);
    EXPECT_FALSE(g.tree->Editing());
}

// A cell with a drop-down behind it: F4 and Alt+Down from the rows open its editor with the list
// dropped down; a plain Down only moves the focus.
TEST(TreeListCellNavigation, DropDownCellsOpenTheirListByKeysFromTheRows)
{
    for (const auto &[name, key, modifiers, opens] :
         {std::tuple{"F4", Qt::Key_F4, Qt::KeyboardModifiers(), true},
          {"Alt+Down", Qt::Key_Down, Qt::KeyboardModifiers(Qt::AltModifier), true},
          {"Down", Qt::Key_Down, Qt::KeyboardModifiers(), false}}) {
        SCOPED_TRACE(name);
        CellGrid g(aoTabs);
        auto *pick = new TdxTreeListPickColumn(g.tree);
        pick->Items = QStringList{"http", "https"};
        ASSERT_TRUE(g.shown());
        g.focus(g.p, pick->Index());
        g.key(key, modifiers);
        if (!opens) {
            EXPECT_FALSE(g.tree->Editing());
            EXPECT_EQ(g.tree->FocusedNode(), g.q);
            continue;
        }
        ASSERT_TRUE(g.tree->Editing());
        auto *editor = dynamic_cast<TdxInplacePickEdit *>(g.tree->InplaceEditor());
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor->ComboBox()->view()->isVisible(); }))
            << "the list is dropped down";
        editor->ComboBox()->hidePopup();
    }
}

namespace
{
// Records which cells were drawn as the focused cell.
class TFocusDrawTree : public TdxTreeList
{
public:
    QSet<int> focusedColumns;
    void DrawCell(QPainter &painter, const QRect &rect, TdxTreeListNode *node, int column, bool selected,
                  bool focused) override
    {
        if (focused)
            focusedColumns << column;
        TdxTreeList::DrawCell(painter, rect, node, column, selected, focused);
    }
};
} // namespace

// The focused cell shows where Tab and the arrows moved it; a list that selects whole rows and edits
// nothing marks the whole row, one that edits its cells only the focused cell.
TEST(TreeListCellNavigation, TheFocusedCellIsDrawnWhereTheKeysMovedIt)
{
    const struct {
        const char *name;
        TdxTreeListOptions options;
        QSet<int> focused;
    } cases[] = {
        {"cells", aoEditing | aoTabs, {1}},
        {"rows, editing", aoEditing | aoTabs | aoRowSelect, {1}},
        {"rows, not editing", aoTabs | aoRowSelect, {0, 1, 2}},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.name);
        TFocusDrawTree tree;
        for (int i = 0; i < 3; ++i)
            tree.CreateColumn()->SetWidth(60);
        tree.AddChild(nullptr)->SetStrings(0, QStringLiteral("row"));
        tree.SetOptions(t.options);
        tree.resize(300, 120);
        tree.ChangeFocus(tree.TopNode(), 0, true, false);
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
        QTest::keyClick(tree.View(), Qt::Key_Right);
        ASSERT_EQ(tree.FocusedColumn(), 1);
        tree.focusedColumns.clear();
        tree.View()->viewport()->repaint();
        EXPECT_EQ(tree.focusedColumns, t.focused);
    }
}

// A read-only column is a cell like any other for Tab (the focus shows it, its text can be read and
// searched), but F2 opens no editor on it and Tab goes on from it.
TEST(TreeListCellNavigation, AReadOnlyCellTakesTheFocusButNoEditor)
{
    CellGrid g(aoTabs);
    g.tree->Columns(1)->ReadOnly = true;
    ASSERT_TRUE(g.shown());
    g.focus(g.p, 0);
    g.key(Qt::Key_F2);
    ASSERT_TRUE(g.tree->Editing());
    g.tree->InplaceEditor()->SetText(QStringLiteral("posted"));
    g.key(Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !g.tree->Editing(); }));
    EXPECT_EQ(g.p->Strings(0), "posted");
    EXPECT_EQ(g.tree->FocusedColumn(), 1);
    g.key(Qt::Key_F2);
    EXPECT_FALSE(g.tree->Editing()) << "no editor on the read-only cell";
    g.key(Qt::Key_Tab);
    EXPECT_EQ(g.tree->FocusedColumn(), 2);
    g.key(Qt::Key_F2);
    EXPECT_TRUE(g.tree->Editing());
}
