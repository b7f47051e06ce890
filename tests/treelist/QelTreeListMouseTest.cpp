// Mouse, focus and in-place editing of the tree list, driven by real mouse events on an offscreen
// tree list.
#include "columns/typed/QelColumns.h"
#include "core/QelElementUtils.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "tests/support/CellKeys.h"
#include "tests/support/TestSupport.h"
#include "treelist/QelTreeList.h"
#include "treelist/QelTreeListHooks.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

// An in-place editor of dates: its check passes for an empty text or a "yyyy-mm-dd" date.
class TestDateEdit : public TdxInplaceTextEdit
{
public:
    using TdxInplaceTextEdit::TdxInplaceTextEdit;
    bool IsDateEditor() const override { return true; }
    bool ValidateEdit() override
    {
        // The format check also tests the calendar: "2024-13-45" matches the digits but has no
        // month 13, so it fails, while "2024-02-29" passes because 2024 is a leap year. The empty
        // text needs its own test, since parsing it gives an invalid date.
        return Text().isEmpty() || QDate::fromString(Text(), QStringLiteral("yyyy-MM-dd")).isValid();
    }
};

// Plugs TestDateEdit into a column by overriding the editor factory, so a MouseTree built with
// dateColumn set edits its "Value" cells under the date check.
class DateColumn : public TdxTreeListColumn
{
public:
    using TdxTreeListColumn::TdxTreeListColumn;
    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override
    {
        return std::make_unique<TestDateEdit>(parent);
    }
};

// A tree list that records when its layout counts as changed.
class RecordingTree : public TQelTreeList
{
public:
    // Counts only the calls that pass true; a call with false leaves the number as it is. Building
    // and showing a tree may count too, so a test sets this to zero just before the step it
    // measures.
    int layoutModified = 0;
    void SetLayoutModified(bool modified) override
    {
        layoutModified += modified ? 1 : 0;
        // The base class still gets the call, so recording does not change how the tree behaves.
        TQelTreeList::SetLayoutModified(modified);
    }
};

// A shown, editable tree list: "Name" and "Value" columns, parent P with children C1 and C2,
// and a second top node Q. Every node carries node data with a uid.
struct MouseTree {
    RecordingTree tree;
    // Plain pointers to nodes that AddChild returned. The fixture never deletes them, and they
    // must not be used once the tree has dropped the nodes.
    TdxTreeListNode *p, *c1, *c2, *q;

    explicit MouseTree(bool dateColumn = false)
    {
        // This flag is static, so it outlives any one tree. Left set by an earlier test, it would
        // swallow the first focus change of this one.
        TQelTreeList::SkipNextFocusChange = false;
        tree.Editable = true;
        tree.SetOptions(tree.Options() | aoEditing);
        tree.CreateColumn()->Caption = "Name";
        // Either way the second column must end up at index 1, because at() defaults to that
        // column and the tests address it by number.
        TdxTreeListColumn *second = dateColumn ? new DateColumn(&tree) : tree.CreateColumn();
        second->Caption = "Value";
        p = node(nullptr, "P", "E1", 10);
        c1 = node(p, "C1", "E2", 11);
        c2 = node(p, "C2", "E3", 11);
        q = node(nullptr, "Q", "E4", 12);
        // C1 and C2 need to be showing, or there would be no cell on screen for at() to aim at.
        tree.ExpandNode(p);
        tree.resize(400, 300);
        tree.show();
        // The wait comes last, so that every cell has its final place before a test works out
        // coordinates. It is an EXPECT because a fatal assertion returns from its function and
        // cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&tree));
    }
    ~MouseTree()
    {
        // A test may end in the middle of a drag, as the drag cases that send no release do. The
        // drag manager is shared by the whole program, so the drag is cancelled here, while the
        // tree still exists: members are destroyed only after this body has run.
        if (TDragManager::Instance().Dragging())
            TDragManager::Instance().Cancel();
        TQelTreeList::SkipNextFocusChange = false;
    }
    // Adds a node under the given parent, or a top node for null, and fills both cells and the
    // node data. The second cell is derived from the name, so "Q" gets "Q-value", the text the
    // editor tests expect. The node data is filled in here, not created: it has to be there as
    // soon as AddChild returns.
    TdxTreeListNode *node(TdxTreeListNode *parent, const QString &name, const QString &uid, quint16 type)
    {
        TdxTreeListNode *n = tree.AddChild(parent);
        n->SetStrings(0, name);
        n->SetStrings(1, name + "-value");
        TQelNodeData *data = GetNodeData(n);
        data->Uid = uid;
        data->ElementType = type;
        data->Name = name;
        return n;
    }
    QWidget *viewport() const { return tree.View()->viewport(); }
    // The centre of a cell in viewport coordinates.
    QPoint at(TdxTreeListNode *n, int column = 1) const
    {
        // CellRect answers in the tree's coordinates but the events go to the viewport, so the
        // point is mapped. It is worked out afresh on each call and therefore follows scrolling,
        // expanding and resizing.
        return viewport()->mapFrom(&tree, tree.CellRect(n, column).center());
    }
    void send(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The event can live on the stack because sendEvent delivers it before returning and takes
        // no ownership. For the same reason a test may check the tree's state right after the
        // call, without running the event loop.
        QMouseEvent event(type, pos, viewport()->mapToGlobal(pos), button, buttons, modifiers);
        QApplication::sendEvent(viewport(), &event);
    }
    void press(QPoint pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton, modifiers);
    }
    void release(QPoint pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Qt reports the buttons still down after the event, so a release of the left button
        // carries NoButton as its state, while the press carries LeftButton in both places.
        send(QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    // A move is caused by no button, hence NoButton first; the held left button shows only in the
    // state. That state is what tells a drag from a mere hover.
    void moveHeld(QPoint pos) { send(QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton); }
    void click(QPoint pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(pos, modifiers);
        release(pos, modifiers);
    }
    // Follows the order in which Qt delivers a double click: press, release, double click,
    // release. The second press is replaced by the double-click event, so the handlers of a full
    // single click have already run when it arrives.
    void doubleClick(QPoint pos)
    {
        click(pos);
        send(QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton);
        release(pos);
    }
    // Gives a null string when no editor is open, so a comparison with the expected text fails
    // instead of crashing.
    QString editorText() const { return tree.InplaceEditor() ? tree.InplaceEditor()->Text() : QString(); }
    // Q's cell in column focused: the row by a click on its name, the cell by keys.
    void toQCell(int column)
    {
        // The click is skipped when Q already has the focus, because another click on the focused
        // row would start the click-to-edit delay and open an editor the test did not ask for.
        if (tree.FocusedNode() != q)
            click(at(q, 0));
        ASSERT_EQ(tree.FocusedNode(), q);
        // A fatal assertion only leaves this helper, not the test that called it. Callers
        // therefore wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(testsupport::keyToColumn(tree, column, testsupport::keysToView(tree)));
    }
};

} // namespace

// Starts with the focus on P and presses on Q. After the press P is still focused and DeferFocus
// is set; the release then moves the focus to Q and clears the flag. The Shift press on C1 shows
// the other path, and the last click a move that is turned down.
TEST(QelTreeListMouse, PressDefersTheFocusToTheReleaseUnlessShiftOrCtrlIsHeld)
{
    MouseTree t;
    t.tree.SetFocusedNode(t.p);
    ASSERT_EQ(t.tree.FocusedNode(), t.p);
    ASSERT_TRUE(t.p->Selected());

    t.press(t.at(t.q));
    EXPECT_EQ(t.tree.FocusedNode(), t.p) << "a plain press leaves the focus to the release";
    EXPECT_TRUE(t.tree.DeferFocus);
    t.release(t.at(t.q));
    EXPECT_EQ(t.tree.FocusedNode(), t.q);
    EXPECT_TRUE(t.q->Selected());
    EXPECT_FALSE(t.tree.DeferFocus);
    EXPECT_EQ(t.tree.LastFocusedNode, nullptr) << "a release on another row forgets the last focused node";

    t.press(t.at(t.c1), Qt::ShiftModifier);
    EXPECT_EQ(t.tree.FocusedNode(), t.c1) << "with Shift the press moves the focus itself";
    t.release(t.at(t.c1), Qt::ShiftModifier);

    // The page may refuse the move.
    t.tree.onBeforeSetFocusedNode = [&](TdxTreeList *, TdxTreeListNode *current, bool &allow) {
        // The callback is given the node that has the focus now, C1, and not the one that was
        // clicked, C2.
        EXPECT_EQ(current, t.c1);
        allow = false;
    };
    t.click(t.at(t.c2));
    EXPECT_EQ(t.tree.FocusedNode(), t.c1);
}

TEST(QelTreeListMouse, AfterSelectionFollowsOnceTheReleaseIsDone)
{
    MouseTree t;
    int after = 0;
    t.tree.OnAfterSelection = [&](QObject *sender) {
        EXPECT_EQ(sender, &t.tree);
        ++after;
    };
    t.click(t.at(t.q));
    // The click has been delivered in full by now, so zero shows that the callback does not run
    // inside the release. It comes when the event loop runs, which the wait below does.
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return after == 1; }));
}

TEST(QelTreeListMouse, DragStartsOnlyBeyondFivePixelsWithAnEditableTreeAndAWillingHandler)
{
    // Here handler says whether OnCanDrag is assigned at all, handlerAllows is the answer it
    // gives, dx and dy are the offset of the held move from the press, and drags is the expected
    // outcome.
    struct Case {
        const char *name;
        bool editable;
        bool handler;
        bool handlerAllows;
        int dx, dy;
        bool drags;
    };
    // The limit holds for each axis and regardless of direction: 5 pixels across or down start
    // nothing, 6 across or 6 upwards (dy of -6) do. The last three cases move 20 pixels, well past
    // the limit, so that only the handler or Editable can stop the drag.
    const Case cases[] = {
        {"five across", true, true, true, 5, 0, false},
        {"five down", true, true, true, 0, 5, false},
        {"six across", true, true, true, 6, 0, true},
        {"six down", true, true, true, 0, -6, true},
        {"no handler", true, false, false, 20, 0, false},
        {"handler refuses", true, true, false, 20, 0, false},
        {"not editable", false, true, true, 20, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a tree of its own, because a case that drags leaves the drag running; the
        // fixture's destructor cancels it before the next case begins.
        MouseTree t;
        t.tree.Editable = c.editable;
        QString askedUid;
        TQelElementType askedType = pmeNONE;
        if (c.handler)
            t.tree.OnCanDrag = [&](QObject *, const QString &uid, TQelElementType type, TdxTreeListNode *,
                                   bool &canDrag) {
                askedUid = uid;
                askedType = type;
                canDrag = c.handlerAllows;
            };
        const QPoint from = t.at(t.c1, 0);
        t.press(from);
        t.moveHeld(from + QPoint(c.dx, c.dy));
        EXPECT_EQ(t.tree.Dragging, c.drags);
        EXPECT_EQ(TDragManager::Instance().Dragging(), c.drags);
        // The skip flag is up for as long as the drag runs.
        EXPECT_EQ(TQelTreeList::SkipNextFocusChange, c.drags);
        // These are the cases in which the handler must have been asked: the tree is editable and
        // the move went beyond the limit. "handler refuses" is among them, so the uid and type of
        // C1 must arrive even though no drag follows.
        if (c.handler && c.editable && (std::abs(c.dx) > 5 || std::abs(c.dy) > 5)) {
            EXPECT_EQ(askedUid, "E2");
            EXPECT_EQ(int(askedType), 11);
        }
        if (c.drags) {
            // The cast checks that the running drag carries the tree list's own drag object. It
            // gives null for any other type, so the assertion has to come before the fields are
            // read.
            auto *object = dynamic_cast<TQelDragObject *>(TDragManager::Instance().DragObject());
            ASSERT_NE(object, nullptr);
            ASSERT_NE(object->ElementEvent(), nullptr);
            EXPECT_EQ(object->ElementEvent()->ElementId, "E2");
            EXPECT_EQ(object->ElementEvent()->ElementType, 11);
            EXPECT_EQ(object->Caption, "C1");
            EXPECT_EQ(object->Control(), &t.tree);
            EXPECT_EQ(TQelTreeList::CurrentDragSource, &t.tree);
        }
    }
}

TEST(QelTreeListMouse, EndOfADragClearsTheDragStateAndAnnouncesTheFocusedNode)
{
    MouseTree t;
    // The focus sits on Q while C1 is dragged, so the check at the end can tell the focused node
    // from the dragged one.
    t.tree.SetFocusedNode(t.q);
    t.tree.DependencyDrag = true;
    t.tree.OnCanDrag = [](QObject *, const QString &, TQelElementType, TdxTreeListNode *, bool &canDrag) {
        canDrag = true;
    };
    TQelNodeData *announced = nullptr;
    // Assigned only after the focus has moved to Q, so that earlier move cannot be what fills the
    // variable.
    t.tree.OnChangeBrokerSelection = [&](TQelNodeData *, TQelNodeData *newNode, TQelNodeData *) {
        announced = newNode;
    };
    const QPoint from = t.at(t.c1, 0);
    t.press(from);
    t.moveHeld(from + QPoint(10, 0));
    ASSERT_TRUE(t.tree.Dragging);
    auto *object = dynamic_cast<TQelDragObject *>(TDragManager::Instance().DragObject());
    ASSERT_NE(object, nullptr);
    // The flag was set on the tree before the press; the drag object must have taken it over when
    // the drag started.
    EXPECT_TRUE(object->DependencyDrag);

    // Cancelling ends the drag without a drop, and the clean-up has to be complete by the time the
    // call returns, since no event loop runs before the checks.
    TDragManager::Instance().Cancel();
    EXPECT_FALSE(t.tree.Dragging);
    EXPECT_FALSE(TQelTreeList::SkipNextFocusChange);
    EXPECT_EQ(TQelTreeList::CurrentDragSource, nullptr);
    EXPECT_EQ(announced, GetNodeData(t.q));
    EXPECT_TRUE(t.tree.Options().testFlag(aoEditing)) << "the editing options are reset";
}

// Q stays focused after the first click, so each later click is a click on the focused row. The
// steps then vary one condition at a time: a read-only column, the Ctrl key, and finally neither,
// which is the only one to start the timer.
TEST(QelTreeListMouse, SecondClickOnTheFocusedRowStartsTheClickToEditDelay)
{
    MouseTree t;
    t.click(t.at(t.q));
    ASSERT_EQ(t.tree.FocusedNode(), t.q);
    EXPECT_FALSE(t.tree.ClickEditTimer()->isActive()) << "the first click only focuses";

    t.tree.Columns(1)->ReadOnly = true;
    t.click(t.at(t.q));
    EXPECT_FALSE(t.tree.ClickEditTimer()->isActive()) << "a read-only column opens no editor";
    // Made writable again before the Ctrl click, so that the key alone can be the reason why no
    // delay starts there.
    t.tree.Columns(1)->ReadOnly = false;

    t.click(t.at(t.q), Qt::ControlModifier);
    EXPECT_FALSE(t.tree.ClickEditTimer()->isActive()) << "Ctrl held";

    t.click(t.at(t.q));
    EXPECT_TRUE(t.tree.ClickEditTimer()->isActive());
    EXPECT_FALSE(t.tree.Editing()) << "the editor waits for the delay";
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.tree.Editing(); }));
    EXPECT_EQ(t.editorText(), "Q-value");
    // The text at the moment the editor opened is kept apart from the editor's own text, which
    // changes with typing.
    EXPECT_EQ(t.tree.EditStartValue.toString(), "Q-value");
}

TEST(QelTreeListMouse, DoubleClickStopsTheClickToEditDelayAndRaisesDblClickOnTheRowOnly)
{
    MouseTree t;
    int dblClicks = 0;
    t.tree.OnDblClick = [&](TCustomdxTreeList *) { ++dblClicks; };
    t.click(t.at(t.q));
    // Q is focused by the click before, so the first half of this double click is a click on the
    // focused row and would lead to an editor. The double-click event that follows has to stop
    // that delay.
    t.doubleClick(t.at(t.q));
    EXPECT_FALSE(t.tree.ClickEditTimer()->isActive());
    EXPECT_FALSE(t.tree.Editing());
    EXPECT_EQ(dblClicks, 1);

    // On the expand button: the first click toggles, the double click toggles back.
    const QRect cell = t.tree.CellRect(t.p, 0);
    // The expand button lies in the indentation to the left of the name cell, so the point is half
    // an indentation left of the cell's edge at mid-height. With an indentation of 20 that is 10
    // pixels to the left.
    const int indent = t.tree.View()->indentation();
    const QPoint button = t.viewport()->mapFrom(&t.tree, QPoint(cell.left() - indent / 2, cell.center().y()));
    // Guards the computed point: if it missed the button, the toggling checks below would fail for
    // a reason that has nothing to do with double clicks.
    ASSERT_EQ(t.tree.GetHitInfo(t.viewport()->mapTo(&t.tree, button)).hitType, htButton);
    ASSERT_TRUE(t.p->Expanded());
    t.click(button);
    EXPECT_FALSE(t.p->Expanded());
    // Sent by itself because doubleClick() would begin with one more click and toggle the node
    // once too often. As written, the click collapses P and the double-click event expands it.
    t.send(QEvent::MouseButtonDblClick, button, Qt::LeftButton, Qt::LeftButton);
    t.release(button);
    EXPECT_TRUE(t.p->Expanded());
    EXPECT_EQ(dblClicks, 1) << "no double-click event on the expand button";
}

TEST(QelTreeListMouse, ImmediateEditOpensTheEditorAtOnceOutsideTheFirstColumn)
{
    MouseTree t;
    t.tree.ImmediateEdit = true;
    t.click(t.at(t.q, 0));
    EXPECT_FALSE(t.tree.Editing()) << "the first column keeps the delay";
    t.click(t.at(t.q, 1));
    ASSERT_TRUE(t.tree.Editing());
    // Opening the editor at once also switches the options: the immediate editor and opening by
    // Enter come on and row selection goes off. The post further down takes the immediate editor
    // away again.
    EXPECT_TRUE(t.tree.Options().testFlag(aoImmediateEditor));
    EXPECT_FALSE(t.tree.Options().testFlag(aoRowSelect));
    EXPECT_TRUE(t.tree.Options().testFlag(aoEnterShowEditor));

    // A press on another row while editing ends the edit like Enter, then moves there.
    t.tree.InplaceEditor()->SetText("typed");
    // Only the press is sent here, so the checks that follow show the edit being posted before any
    // release arrives.
    t.press(t.at(t.p));
    EXPECT_FALSE(t.tree.Editing());
    EXPECT_EQ(t.q->Strings(1), "typed");
    // An ordinary press on another row would leave this flag set; a press that ends an edit does
    // not.
    EXPECT_FALSE(t.tree.DeferFocus);
    EXPECT_FALSE(t.tree.Options().testFlag(aoImmediateEditor)) << "posting resets the options";
    t.release(t.at(t.p));
    EXPECT_EQ(t.tree.FocusedNode(), t.p);
}

TEST(QelTreeListMouse, FocusEventsAreWithheldWhileANewNodeIsNamed)
{
    MouseTree t;
    t.tree.SetFocusedNode(t.q);
    // Collects the callbacks in the order they fire, so the comparisons below check both which
    // ones are raised and their sequence.
    std::vector<std::string> raised;
    TQelNodeData *root = nullptr;
    t.tree.OnChangeBrokerSelection = [&](TQelNodeData *, TQelNodeData *, TQelNodeData *r) {
        raised.push_back("broker");
        root = r;
    };
    t.tree.OnSelectionChanged = [&](TQelNodeData *, TQelNodeData *, TQelNodeData *) {
        raised.push_back("selection");
    };
    t.tree.OnNodeSelectionChanged = [&](TdxTreeListNode *, TdxTreeListNode *) { raised.push_back("node"); };
    t.tree.OnChangeNode = [&](TCustomdxTreeList *, TdxTreeListNode *, TdxTreeListNode *) {
        raised.push_back("platform");
    };

    t.tree.NamingNewNode = true;
    t.tree.SetFocusedNode(t.c2);
    // The two selection callbacks are missing while the new node is being named; the broker and
    // platform ones still come, in that order.
    EXPECT_EQ(raised, (std::vector<std::string>{"broker", "platform"}));
    EXPECT_EQ(root, GetNodeData(t.p)) << "the root data is the top-level ancestor's";

    raised.clear();
    t.tree.NamingNewNode = false;
    t.tree.SetFocusedNode(t.q);
    EXPECT_EQ(raised, (std::vector<std::string>{"broker", "selection", "node", "platform"}));
    // Q is a top node and so is its own root, whereas C2 above had P as its root.
    EXPECT_EQ(root, GetNodeData(t.q));

    raised.clear();
    // This flag silences all four callbacks, including the two that still fire during naming, but
    // for a single change only.
    TQelTreeList::SkipNextFocusChange = true;
    t.tree.SetFocusedNode(t.p);
    EXPECT_TRUE(raised.empty());
    EXPECT_FALSE(TQelTreeList::SkipNextFocusChange) << "the skipped change clears the flag";
}

TEST(QelTreeListMouse, TabStopOnlyWhileANodeShows)
{
    TQelTreeList tree;
    tree.CreateColumn();
    tree.resize(300, 200);
    tree.show();
    // The request and its effect are kept apart. With no node TabStop() answers false even though
    // true was asked for; the first node makes it true without a further call, and ClearNodes
    // takes it back.
    tree.SetTabStop(true);
    EXPECT_FALSE(tree.TabStop());
    EXPECT_FALSE(tree.View()->focusPolicy() & Qt::TabFocus);
    tree.Add()->SetStrings(0, "one");
    EXPECT_TRUE(tree.TabStop());
    EXPECT_TRUE(tree.View()->focusPolicy() & Qt::TabFocus);
    tree.ClearNodes();
    EXPECT_FALSE(tree.TabStop());

    tree.SetTabStop(false);
    tree.Add();
    EXPECT_FALSE(tree.TabStop()) << "a tree list that was no tab stop stays none";
}

// A tree list is a tab stop from the start, held by its view once a row shows; the frame around the
// view is never a stop of its own.
TEST(QelTreeListMouse, ANewTreeListIsATabStopOnceARowShows)
{
    TQelTreeList tree;
    tree.CreateColumn();
    tree.resize(300, 200);
    tree.show();
    // SetTabStop is not called in this test, so the default of a new tree list is what decides
    // once the row is added.
    EXPECT_FALSE(tree.TabStop());
    tree.Add()->SetStrings(0, "one");
    EXPECT_TRUE(tree.TabStop());
    EXPECT_TRUE(tree.View()->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(tree.focusPolicy() & Qt::TabFocus);
    tree.ClearNodes();
    EXPECT_FALSE(tree.View()->focusPolicy() & Qt::TabFocus);
}

// A one-line cell (a line editor, or a typed text column) posts its text without a line end after it
// and refuses one before its end with a beep, the editor open; a note keeps its lines; a text as loaded
// is posted as it is. A column made writable for the edit is read-only again after the post.
TEST(QelTreeListMouse, PostTakesOneLineInAOneLineCellAndRestoresATemporarilyWritableColumn)
{
    MouseTree t;
    t.tree.IgnoreUpdate = true; // the cells alone: no store behind this tree
    auto *oneLine = new QelTreelistColumn(&t.tree);
    auto *note = new QelTreelistColumn(&t.tree);
    // Turns this column into a note that keeps its line ends; the other new column stays with its
    // default of one line.
    note->SingleLine = false;
    // The plain "Value" column is number 1. The two added columns are asked for their index, so
    // the table does not depend on where they were placed.
    const int line = 1, typed = oneLine->Index(), notes = note->Index();
    struct Case {
        const char *name;
        int column;
        QString loaded;
        QString typed;  // null: left as loaded
        QString posted; // null: refused
    };
    // At most one line end is cut, and only at the very end. "first\r\n" counts as one and posts
    // "first"; "first\n\n" still has a line end inside after the cut and is refused; "\n" posts an
    // empty text. The empty string must not be written as QString(), since null means refused.
    // "a\nb" passes because the editor was not touched.
    const Case cases[] = {
        {"line editor, inner CR", line, "old", "first\rsecond\rthird", QString()},
        {"line editor, CR LF after", line, "old", "first\r\n", "first"},
        {"line editor, LF after", line, "old", "first\n", "first"},
        {"line editor, CR after", line, "old", "first\r", "first"},
        {"line editor, LF alone", line, "old", "\n", ""},
        {"line editor, two after", line, "old", "first\n\n", QString()},
        {"typed, LF after", typed, "old", "x\n", "x"},
        {"typed, inner LF", typed, "old", "two\nlines", QString()},
        {"typed, as loaded", typed, "a\nb", QString(), "a\nb"},
        {"note", notes, "old", "two\nlines\n", "two\nlines\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        t.q->SetStrings(c.column, c.loaded);
        ASSERT_NO_FATAL_FAILURE(t.toQCell(c.column));
        // Row selection is switched on deliberately, so that its absence once the editor is open
        // is due to the editing.
        t.tree.SetOptions(t.tree.Options() | aoEditing | aoRowSelect);
        QTest::keyClick(t.tree.View(), Qt::Key_F2);
        ASSERT_TRUE(t.tree.Editing());
        EXPECT_FALSE(t.tree.Options().testFlag(aoRowSelect)) << "editing drops row selection";
        if (!c.typed.isNull())
            t.tree.InplaceEditor()->SetText(c.typed);
        t.tree.Columns(c.column)->ReadOnly = true;
        t.tree.TempWritableColumn = c.column;
        testsupport::BeepCounter beeps;
        t.tree.PostEdit();
        if (c.posted.isNull()) {
            EXPECT_EQ(beeps.count, 1);
            ASSERT_TRUE(t.tree.Editing()) << "the editor stays open";
            // A refused post loses nothing: the typed text stays in the editor and the cell keeps
            // the loaded one.
            EXPECT_EQ(t.tree.InplaceEditor()->Text(), c.typed);
            EXPECT_EQ(t.q->Strings(c.column), c.loaded);
            // Ends the refused case with a text that is accepted, so both branches reach the
            // checks below with the editor closed.
            t.tree.InplaceEditor()->SetText("done");
            t.tree.PostEdit();
            EXPECT_EQ(t.q->Strings(c.column), "done");
        } else {
            EXPECT_EQ(beeps.count, 0);
            EXPECT_EQ(t.q->Strings(c.column), c.posted);
        }
        EXPECT_FALSE(t.tree.Editing());
        EXPECT_TRUE(t.tree.Columns(c.column)->ReadOnly);
        EXPECT_EQ(t.tree.TempWritableColumn, -1);
        const TdxTreeListOptions reset{
            aoEditing, aoTabs, aoTabThrough, aoMultiSelect, aoEnterThrough, aoEnterShowEditor, aoAutoSearch};
        // Masking with the expected set and comparing with that same set requires each of these
        // flags to be on and ignores the others.
        EXPECT_EQ(t.tree.Options() & reset, reset);
        // The tree is shared by the cases and several use the same column, so the next one has to
        // find it writable.
        t.tree.Columns(c.column)->ReadOnly = false;
    }
}

TEST(QelTreeListMouse, OptionSwitchesAreLeftAloneWhenTheTreeMayNotResetThem)
{
    MouseTree t;
    // Editing and case-insensitive search are always on; row selection without multiple
    // selection still asks for a reset.
    const TdxTreeListOptions rowSelect{aoRowSelect, aoEditing, aoCaseInsensitive};
    t.tree.SetOptions(TdxTreeListOptions(aoRowSelect));
    ASSERT_EQ(t.tree.Options(), rowSelect);
    // First condition: with this flag off, neither call may touch the options, although row
    // selection without multiple selection would call for a reset.
    t.tree.QelNeedToResetOptions = false;
    t.tree.ResetOptions();
    t.tree.EnsureEditOptions();
    EXPECT_EQ(t.tree.Options(), rowSelect);

    t.tree.QelNeedToResetOptions = true;
    // Second condition, tried with the first one lifted, so that Deleting alone holds the reset
    // back.
    t.tree.Deleting = true;
    t.tree.ResetOptions();
    t.tree.EnsureEditOptions();
    EXPECT_EQ(t.tree.Options(), rowSelect);
    t.tree.Deleting = false;

    t.tree.AlwaysImmediateEdit = true;
    t.tree.SetOptions(t.tree.Options() | aoImmediateEditor);
    // Nothing holds the reset back now. It drops row selection, but the immediate editor set by
    // hand just above survives because AlwaysImmediateEdit is on.
    t.tree.ResetOptions();
    EXPECT_TRUE(t.tree.Options().testFlag(aoImmediateEditor)) << "kept with AlwaysImmediateEdit";
    EXPECT_FALSE(t.tree.Options().testFlag(aoRowSelect));
    EXPECT_FALSE(t.tree.HideFocusRect);
}

TEST(QelTreeListMouse, WriteRightsOfTheColumnDecideWhetherACellIsEdited)
{
    // Starts from the hooks in force and replaces one of them, so the rest keep working as before.
    TQelTreeListHooks hooks = TreeListHooks();
    hooks.GetColumnWriteRights = [](const TdxTreeListColumn *c, TQelTreeList::TQelColumnWriteRights &r) {
        // False means that the hook has no write rights to give for this column, which is the case
        // for "Name".
        if (c->Caption != "Value")
            return false;
        r.Key = "VALUE";
        r.WriteBits = {5, 32, 32, 32, 32, 7}; // word 3 bit 5 or word 21 bit 7
        return true;
    };
    const TTreeListHooksScope scope(hooks);
    // word3 and word21 go into the security words of Q. overrideAssigned says whether
    // OverrideCellEditing is set, handles and handlerEditable are what it answers, and edits is
    // whether F2 must open the editor.
    struct Case {
        const char *name;
        quint32 word3, word21;
        bool overrideAssigned, handles, handlerEditable;
        bool edits;
    };
    // A handler that reports the cell as handled decides alone: it can allow editing with no bit
    // set and refuse it with bit 5 present. If it leaves handled false, its "editable" is ignored
    // and the bits decide. One matching bit is enough, and bit 6 of word 3 is not one.
    const Case cases[] = {
        {"no write bit", 0, 0, false, false, false, false},
        {"no write bit, handler not handling", 0, 0, true, false, true, false},
        {"no write bit, handler handles", 0, 0, true, true, true, true},
        {"handler handles and refuses", 1u << 5, 0, true, true, false, false},
        {"bit of word 3", 1u << 5, 0, false, false, false, true},
        {"bit of word 21", 0, 1u << 7, false, false, false, true},
        {"another bit of word 3", 1u << 6, 0, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MouseTree t;
        t.tree.UseSecurity = true;
        TQelNodeData *data = GetNodeData(t.q);
        data->Security = TSecurityObject::Create();
        data->Security->SetWord(3, c.word3);
        data->Security->SetWord(4, 0);
        data->Security->SetWord(21, c.word21);
        QString askedKey;
        if (c.overrideAssigned)
            t.tree.OverrideCellEditing = [&](QObject *, TdxTreeListNode *, const QString &uid, int type,
                                             const QString &key, int col, bool &handled, bool &editable) {
                EXPECT_EQ(uid, "E4");
                EXPECT_EQ(type, 12);
                EXPECT_EQ(col, 1);
                askedKey = key;
                handled = c.handles;
                editable = c.handlerEditable;
            };
        t.tree.SetOptions(t.tree.Options() | aoEditing);
        ASSERT_NO_FATAL_FAILURE(t.toQCell(1));
        QTest::keyClick(t.tree.View(), Qt::Key_F2);
        EXPECT_EQ(t.tree.Editing(), c.edits);
        if (c.overrideAssigned) {
            // The handler receives the key that the rights hook supplied, "VALUE", and not the
            // column's caption, "Value".
            EXPECT_EQ(askedKey, "VALUE");
        }
        // Closes the editor in the cases that opened one, so that ShowEditor below starts from a
        // closed editor each time.
        t.tree.HideEditor();

        // Runs in every case, also after a missing bit or a refusing handler, so naming takes
        // precedence over both.
        t.tree.NamingNewNode = true;
        EXPECT_TRUE(t.tree.ShowEditor()) << "a node being named is always editable";
    }
}

TEST(QelTreeListMouse, NotEditableTreeOpensNoEditor)
{
    MouseTree t;
    t.tree.Editable = false;
    // The platform option is on, which leaves Editable as the only thing that keeps the editor
    // shut. Three ways in are tried: the F2 key, a direct call and clicks on the row that already
    // has the focus.
    t.tree.SetOptions(t.tree.Options() | aoEditing);
    ASSERT_NO_FATAL_FAILURE(t.toQCell(1));
    QTest::keyClick(t.tree.View(), Qt::Key_F2);
    EXPECT_FALSE(t.tree.Editing());
    EXPECT_FALSE(t.tree.ShowEditor());
    t.click(t.at(t.q));
    t.click(t.at(t.q));
    EXPECT_FALSE(t.tree.ClickEditTimer()->isActive());
}

TEST(QelTreeListMouse, InvalidDateKeepsTheEditorOpenAndFocused)
{
    MouseTree t(true);
    // A second window that can take the keyboard focus away from the tree. The tree is activated
    // again after it is shown, because a widget has the focus only in the active window.
    QLineEdit other;
    other.show();
    t.tree.activateWindow();
    t.tree.SetOptions(t.tree.Options() | aoEditing);
    ASSERT_NO_FATAL_FAILURE(t.toQCell(1));
    QTest::keyClick(t.tree.View(), Qt::Key_F2);
    ASSERT_TRUE(t.tree.Editing());
    // Kept for the whole test, which works because the editor stays open through each refusal. The
    // pointer must not be used after the last post, which closes the editor.
    QWidget *editor = t.tree.InplaceEditor()->Widget();
    t.tree.InplaceEditor()->SetText("2024-13-45");

    t.tree.PostEdit();
    EXPECT_TRUE(t.tree.Editing()) << "the post is refused";
    EXPECT_EQ(static_cast<QLineEdit *>(editor)->selectedText(), "2024-13-45");

    // The refused post selected the whole text. Clearing that selection makes sure that the one
    // seen after the click was made by the refused press.
    static_cast<QLineEdit *>(editor)->deselect();
    t.click(t.at(t.p));
    EXPECT_TRUE(t.tree.Editing()) << "the press is refused";
    EXPECT_EQ(t.tree.FocusedNode(), t.q);
    EXPECT_EQ(static_cast<QLineEdit *>(editor)->selectedText(), "2024-13-45");

    editor->setFocus();
    other.setFocus();
    // The focus returns only while the event loop runs, so it has to be waited for instead of
    // checked at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); })) << "leaving the control is refused";

    t.tree.InplaceEditor()->SetText("2024-02-29");
    t.tree.PostEdit();
    EXPECT_FALSE(t.tree.Editing());
    EXPECT_EQ(t.q->Strings(1), "2024-02-29");
}

TEST(QelTreeListMouse, ResizeThatFitsAllRowsScrollsBackToTheFirst)
{
    TQelTreeList tree;
    tree.CreateColumn();
    for (int i = 0; i < 30; ++i)
        tree.Add()->SetStrings(0, QString::number(i));
    tree.resize(300, 120);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    tree.SetTopIndex(10);
    // Makes sure that the list really was scrolled; otherwise the final check would hold without
    // the resize doing anything.
    ASSERT_GT(tree.TopIndex(), 0);
    // Room for all 30 rows plus 200 pixels to spare for the header and frame. With a row height of
    // 18 that is 740 pixels.
    tree.resize(300, 30 * tree.DefaultRowHeight + 200);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree.TopIndex() == 0; }));
}

TEST(QelTreeListMouse, ScrollFiguresIgnoreTheInfiniteRange)
{
    TQelTreeList tree;
    tree.CreateColumn();
    tree.resize(300, 200);
    tree.show();
    ASSERT_TRUE(tree.InfiniteScroll());
    const int page = tree.RowsPerPage();
    // Adds exactly as many rows as fit on a page, the largest number that needs no scrolling.
    for (int i = 0; i < page; ++i)
        tree.Add();
    TdxScrollInfo info = tree.GetVertScrollInfo();
    EXPECT_EQ(info.Min, 0);
    EXPECT_EQ(info.Max, 0) << "a page that holds every row";
    EXPECT_EQ(info.Page, page);
    for (int i = 0; i < 5; ++i)
        tree.Add();
    info = tree.GetVertScrollInfo();
    // Max is the index of the last row, not a scroll distance. With a page of 10 there are now 15
    // rows, so Max is 14, which is page + 4, while the view's own scroll bar ends at 15 - 10 = 5.
    EXPECT_EQ(info.Max, page + 4);
    EXPECT_EQ(info.Page, page);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree.View()->verticalScrollBar()->maximum() == 5; }))
        << tree.View()->verticalScrollBar()->maximum();
}

TEST(QelTreeListMouse, ColumnWidthChangeKeepsTheMinimumAndMarksTheLayout)
{
    for (TdxTreeListBandFixed fixed : {bfNone, bfLeft}) {
        SCOPED_TRACE(int(fixed));
        RecordingTree tree;
        tree.AddBand()->SetFixed(fixed);
        TdxTreeListColumn *column = tree.CreateColumn();
        column->MinWidth = 40;
        tree.resize(400, 200);
        tree.show();
        std::vector<std::pair<int, int>> changes;
        tree.OnColumnWidthChanged = [&](QObject *, int index, int width) {
            changes.emplace_back(index, width);
        };
        // Creating the column and showing the tree may have marked the layout already, so counting
        // starts afresh here.
        tree.layoutModified = 0;
        // Asks for 20 pixels where the minimum is 40. The column is set to 40, and the callback
        // must come once with that final width, not a second time for the correction.
        tree.Header()->resizeSection(0, 20);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0], std::make_pair(0, 40));
        EXPECT_EQ(column->Width(), 40);
        // The width change marks the layout for the band that is not fixed, and must not mark it
        // for the one fixed on the left.
        EXPECT_EQ(tree.layoutModified > 0, fixed != bfLeft);
    }
}

TEST(QelTreeListMouse, OnlyHiddenCustomizableBandsAreOffered)
{
    TQelTreeList tree;
    for (int i = 0; i < 3; ++i)
        tree.AddBand();
    tree.Bands(1)->SetVisible(false);
    tree.Bands(2)->SetVisible(false);
    // Band 2 is hidden like band 1 and differs only in this flag, so the flag must be what
    // excludes it. Band 0 is excluded because it is visible, and index 3 is past the last band and
    // must give false.
    tree.Bands(2)->DisableCustomizing = true;
    EXPECT_FALSE(tree.CanCustomizeBand(0));
    EXPECT_TRUE(tree.CanCustomizeBand(1));
    EXPECT_FALSE(tree.CanCustomizeBand(2));
    EXPECT_FALSE(tree.CanCustomizeBand(3));
}

TEST(QelTreeListMouse, MoveOverAHeaderReportsItsBounds)
{
    MouseTree t;
    int column = -1, left = -1, width = -1;
    t.tree.OnMouseOverHeader = [&](QObject *, Qt::KeyboardModifiers, int, int, int c, int l, int w, bool &) {
        column = c;
        left = l;
        width = w;
    };
    QHeaderView *header = t.tree.Header();
    // In the tree's coordinates, which are also those of the reported left edge; only the event
    // position is converted to the header's viewport.
    const QRect expected = t.tree.ColumnHeaderRect(1);
    const QPoint pos = header->viewport()->mapFrom(&t.tree, expected.center());
    QMouseEvent move(QEvent::MouseMove, pos, header->viewport()->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &move);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(left, expected.left());
    EXPECT_EQ(width, expected.width());
}

TEST(QelTreeListMouse, DoublePressOnAColumnHeaderNamesTheColumnAndAPressStopsTheHintTimer)
{
    MouseTree t;
    int edge = -1;
    t.tree.OnAfterDbClickColumnEdge = [&](QObject *sender, int column) {
        EXPECT_EQ(sender, &t.tree);
        edge = column;
    };
    QHeaderView *header = t.tree.Header();
    // The centre of the header, so the callback has to come for a double press in the middle of a
    // column too, whatever its name says about an edge.
    const QPoint pos = header->viewport()->mapFrom(&t.tree, t.tree.ColumnHeaderRect(1).center());
    QMouseEvent dbl(QEvent::MouseButtonDblClick, pos, header->viewport()->mapToGlobal(pos), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &dbl);
    EXPECT_EQ(edge, 1);

    // Started by hand so that there is a running timer for the press to stop; no hint needs to be
    // on show.
    t.tree.HintTimer()->start();
    t.press(t.at(t.q));
    EXPECT_FALSE(t.tree.HintTimer()->isActive());
    t.release(t.at(t.q));
}

TEST(QelTreeListMouse, FocusMovesRequestedFromInsideAFocusChangeAreIgnored)
{
    MouseTree t;
    t.tree.OnChangeNode = [&](TCustomdxTreeList *, TdxTreeListNode *, TdxTreeListNode *) {
        // Asks for C2 while the move to Q is still being announced. The request is dropped and not
        // kept for later, so the focus is on Q when the outer call returns.
        t.tree.SetFocusedNode(t.c2);
    };
    t.tree.SetFocusedNode(t.q);
    EXPECT_EQ(t.tree.FocusedNode(), t.q);
    EXPECT_EQ(t.tree.LastFocusedNode, t.q);
    // The guard must be down again after the change, or each later focus move would be ignored as
    // well.
    EXPECT_FALSE(t.tree.FocusGuard);
}

TEST(QelTreeListMouse, ReleaseOnTheNodeImageForgetsTheLastFocusedNode)
{
    for (TdxTreeListHitTest kind : {htLabel, htIcon}) {
        SCOPED_TRACE(int(kind));
        MouseTree t;
        t.tree.SetFocusedNode(t.p);
        ASSERT_EQ(t.tree.LastFocusedNode, t.p);
        // The fixture gives its nodes no image to click on, so a real hit on the label is taken
        // and its type replaced. The press and release handlers are then called directly, and the
        // htLabel round shows that an ordinary hit keeps the last focused node.
        TdxTreeListHitInfo hit = t.tree.GetHitInfo(t.tree.CellRect(t.p, 0).center());
        hit.hitType = kind;
        t.tree.MousePress(hit, Qt::LeftButton, Qt::NoModifier);
        t.tree.MouseRelease(hit, Qt::LeftButton);
        EXPECT_EQ(t.tree.FocusedNode(), t.p);
        EXPECT_EQ(t.tree.LastFocusedNode, kind == htIcon ? nullptr : t.p);
    }
}

TEST(QelTreeListMouse, AClickOnTheFocusedNodesExpandButtonStartsNoRename)
{
    MouseTree t;
    t.click(t.at(t.p, 0)); // the click focuses the name cell
    ASSERT_EQ(t.tree.FocusedNode(), t.p);
    const QRect cell = t.tree.CellRect(t.p, 0);
    const QPoint button = t.viewport()->mapFrom(
        &t.tree, QPoint(cell.left() - t.tree.View()->indentation() / 2, cell.center().y()));
    ASSERT_EQ(t.tree.GetHitInfo(t.viewport()->mapTo(&t.tree, button)).hitType, htButton);
    // P has the focus, so anywhere on the label this would be the second click that starts the
    // delay. On the button it may only toggle the node.
    t.click(button);
    EXPECT_FALSE(t.p->Expanded()) << "the button collapses the node";
    EXPECT_FALSE(t.tree.ClickEditTimer()->isActive()) << "no rename follows a click on the button";
    t.click(button);
    EXPECT_TRUE(t.p->Expanded());
    EXPECT_FALSE(t.tree.ClickEditTimer()->isActive());
    // The nearest case: a second click on the label of the focused node still renames.
    t.click(t.at(t.p, 0));
    EXPECT_TRUE(t.tree.ClickEditTimer()->isActive());
}

TEST(QelTreeListMouse, APressOnAnotherRowPostsTheOpenEditorAndMovesThere)
{
    const struct {
        const char *name;
        bool sameRow;
    } cases[] = {{"another row", false}, {"the edited row's other cell", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MouseTree t;
        QStringList edited;
        t.tree.OnEdited = [&](TCustomdxTreeList *, TdxTreeListNode *node) { edited << node->Strings(0); };
        t.click(t.at(t.q));
        QTest::keyClick(t.tree.View(), Qt::Key_F2);
        ASSERT_TRUE(t.tree.Editing());
        t.tree.InplaceEditor()->SetText("changed");
        // In the same-row case the click goes to Q's name cell, in the other to the "Value" cell
        // of C1. Both leave the edited cell and must post its text.
        TdxTreeListNode *target = c.sameRow ? t.q : t.c1;
        t.click(t.at(target, c.sameRow ? 0 : 1));
        EXPECT_EQ(t.q->Strings(1), "changed") << "the edit was posted";
        // Raised exactly once and for Q, the node that was edited, even when the press leads to
        // C1.
        EXPECT_EQ(edited, QStringList{"Q"});
        EXPECT_EQ(t.tree.FocusedNode(), target);
        // Checked for the other row only, since a click on the row that already has the focus may
        // itself start an edit.
        if (!c.sameRow) {
            EXPECT_FALSE(t.tree.Editing()) << "no editor stays open behind the press";
            EXPECT_FALSE(t.tree.ClickEditTimer()->isActive()) << "a first click on that row";
        }
    }
}
