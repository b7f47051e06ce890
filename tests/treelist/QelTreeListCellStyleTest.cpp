// The editable-cell style of the tree list painted on an image, the click-to-edit timer, best fit
// with its notice, band column limits, the hot-node reset and the exit step.
#include "platform/treelistbase/TdxTreeListCustomizeForm.h"
#include "tests/support/CellKeys.h"
#include "treelist/QelTreeList.h"
#include "treelist/QelTreeListHooks.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

// Fixture of a shown tree with two rows and three columns: a name, an editable value and a
// read-only column. The paint helper draws a single cell into an image, so tests can check exact
// pixels. The same DrawCell call also sets CellEditable and CellEditFrame on the tree, so these
// describe the cell painted last and must be read before the next paint.
struct StyleTree {
    TQelTreeList tree;
    // Row a is added first and lies directly above b, which the test of the shared edge relies on.
    TdxTreeListNode *a, *b;
    StyleTree()
    {
        tree.Editable = true;
        tree.DrawCellUseQelStyle = true;
        tree.DrawCellQelStyleColor = QColor(0, 128, 0);
        tree.CreateColumn()->Caption = "Name";
        tree.CreateColumn()->Caption = "Value";
        tree.CreateColumn()->Caption = "Fixed";
        tree.Columns(2)->ReadOnly = true;
        a = tree.Add();
        a->SetStrings(0, "A");
        a->SetStrings(1, "IIIIIIII");
        b = tree.Add();
        b->SetStrings(0, "B");
        b->SetStrings(1, "IIIIIIII");
        tree.resize(400, 200);
        tree.show();
        // ASSERT macros cannot be used in a constructor, so a failure here is recorded and the
        // test still runs on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&tree));
    }
    // Paints one cell into a white image with a 4-pixel margin; the cell is 60 x 20.
    QImage paint(TdxTreeListNode *node, int column, bool focused)
    {
        // The size is the 60 x 20 cell plus 4 pixels on each side. The cell covers x 4 to 63 and y
        // 4 to 23, so row 23 is its bottom edge and row 22 the line just inside.
        QImage image(68, 28, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        tree.DrawCell(p, QRect(4, 4, 60, 20), node, column, node->Selected(), focused);
        return image;
    }
    // Whether a text pixel in the area is blue (anti-aliased strokes blend into the background).
    static bool hasBlueText(const QImage &image, const QRect &area)
    {
        // QRect's bottom() and right() are the last pixels inside the area, hence the <= in both
        // loops.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // White also has a blue part of 255, so red and green must be low as well. The
                // green frame colour fails on its blue part of 0.
                if (c.blue() > 200 && c.red() < 150 && c.green() < 150)
                    return true;
            }
        return false;
    }
};

} // namespace

TEST(TreeCellStyle, EditableCellsAreFramedWhiteWithBlueTextAndTheFirstColumnNever)
{
    struct Case {
        const char *name;
        bool treeEditable;
        int column;
        bool focused;
        bool editable, frame, blueText, outerFrame;
    };
    const Case cases[] = {
        {"editable cell", true, 1, false, true, false, true, true},
        {"focused editable cell", true, 1, true, true, true, true, true},
        {"first column", true, 0, true, false, false, false, false},
        {"read-only column", true, 2, false, false, false, false, false},
        {"read-only tree", false, 1, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new tree, so no flags or focus carry over from the case before.
        StyleTree t;
        t.tree.Editable = c.treeEditable;
        const QImage image = t.paint(t.b, c.column, c.focused);
        EXPECT_EQ(t.tree.CellEditable, c.editable);
        EXPECT_EQ(t.tree.CellEditFrame, c.frame);
        // The area covers x 8 to 57 and y 8 to 19 and stays clear of the cell's edges. The blue
        // inner frame of a focused cell, at row 22, is therefore not taken for text.
        EXPECT_EQ(StyleTree::hasBlueText(image, QRect(8, 8, 50, 12)), c.blueText);
        // The frame runs along the cell's bottom edge.
        EXPECT_EQ(image.pixelColor(30, 23) == t.tree.DrawCellQelStyleColor, c.outerFrame);
        if (c.frame) {
            EXPECT_EQ(image.pixelColor(30, 22), QColor(0, 0, 255)) << "the inner frame of the focused cell";
        }
    }
}

TEST(TreeCellStyle, ANonEditableCellDrawsTheTopEdgeOfAnEditableCellBelow)
{
    StyleTree t;
    // Setting handled makes this answer count in place of the tree's own rule, so row b is
    // editable and row a is not, in the same column.
    t.tree.OverrideCellEditing = [&](QObject *, TdxTreeListNode *node, const QString &, int, const QString &,
                                     int, bool &handled, bool &editable) {
        handled = true;
        editable = node == t.b;
    };
    // Starts from a copy of the current hooks and replaces only the one for write rights, so the
    // others keep working. The scope object below is declared after the tree and ends before it.
    TQelTreeListHooks hooks = TreeListHooks();
    hooks.GetColumnWriteRights = [](const TdxTreeListColumn *, TQelTreeList::TQelColumnWriteRights &r) {
        r.Key = "VALUE";
        return true;
    };
    const TTreeListHooksScope scope(hooks);
    const QImage image = t.paint(t.a, 1, false);
    EXPECT_FALSE(t.tree.CellEditable);
    // Row 23 is the bottom edge of a's cell. It has the frame colour although a is not editable,
    // because the cell of b below it is.
    EXPECT_EQ(image.pixelColor(30, 23), t.tree.DrawCellQelStyleColor);
    t.paint(t.b, 1, false);
    EXPECT_TRUE(t.tree.CellEditable);
}

TEST(TreeCellStyle, BoldFirstNodeMakesTopLevelRowsBold)
{
    StyleTree t;
    t.tree.DrawCellUseQelStyle = false;
    t.tree.BoldFirstNode = true;
    TdxTreeListNode *child = t.tree.AddChild(t.a);
    child->SetStrings(0, "IIIIIIII");
    // Both rows show the same text in the same column, so a difference in dark pixels comes from
    // the font weight and not from the content.
    t.a->SetStrings(0, "IIIIIIII");
    t.tree.ExpandNode(t.a);
    const auto dark = [](const QImage &image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y).lightness() < 100;
        return count;
    };
    const int top = dark(t.paint(t.a, 0, false));
    const int below = dark(t.paint(child, 0, false));
    EXPECT_GT(top, below) << "bold strokes are wider";
}

TEST(TreeClickToEdit, TheTimerOpensTheEditorOnceAndADoubleClickStopsIt)
{
    StyleTree t;
    t.tree.ResetOptions();
    // The row by a click on its name, the cell by keys.
    QWidget *viewport = t.tree.View()->viewport();
    // CellRect answers in the tree's coordinates while the click goes to the viewport, so the
    // point has to be mapped first.
    QTest::mouseClick(viewport, Qt::LeftButton, {},
                      viewport->mapFrom(&t.tree, t.tree.CellRect(t.a, 0).center()));
    ASSERT_EQ(t.tree.FocusedNode(), t.a);
    ASSERT_TRUE(testsupport::keyToColumn(t.tree, 1, testsupport::keysToView(t.tree)));
    // The timer is started by hand and stopped before it can fire, as a double click would do; no
    // editor may open.
    t.tree.ClickEditTimer()->start();
    t.tree.StopClickEditTimer();
    EXPECT_FALSE(t.tree.ClickEditTimer()->isActive());
    EXPECT_FALSE(t.tree.Editing());

    t.tree.ClickEditTimer()->start();
    // Calling the handler directly avoids waiting for the interval. The timer is still running at
    // this point, so the handler itself has to stop it, or it would fire again.
    t.tree.ClickEditTimerFired();
    EXPECT_FALSE(t.tree.ClickEditTimer()->isActive());
    ASSERT_TRUE(t.tree.Editing());
    t.tree.InplaceEditor()->SetText("typed");
    // Firing again while the editor is open must not reopen it, since that would replace the typed
    // text with the cell's value.
    t.tree.ClickEditTimerFired();
    EXPECT_EQ(t.tree.InplaceEditor()->Text(), "typed") << "an open editor is left alone";
    t.tree.HideEditor();

    // The tree list takes the platform's focus change: with DisableClickToEdit no click edits.
    t.tree.DisableClickToEdit = true;
    t.tree.ClickEditTimerFired();
    EXPECT_FALSE(t.tree.Editing());
    // The 20 ms beyond the double-click interval leave time for a second click to stop the timer
    // before the editor opens.
    EXPECT_EQ(t.tree.ClickEditTimer()->interval(), QApplication::doubleClickInterval() + 20);
}

TEST(TreeBestFit, TheNoticeFollowsOnceWithTheColumnOrNone)
{
    StyleTree t;
    QList<int> notices;
    t.tree.OnAfterBestFitColumn = [&](QObject *, int column) { notices << column; };
    // The value -1 names no single column and is passed on to the notice unchanged.
    t.tree.ApplyBestFitColumn(-1);
    t.tree.ApplyBestFitColumn(1);
    EXPECT_EQ(notices, QList<int>({-1, 1}));
    EXPECT_EQ(t.tree.Columns(1)->Width(), t.tree.BestFitWidth(1));
}

TEST(TreeBands, OnlyOwnColumnsByBandIndex)
{
    TQelTreeList tree;
    // The loop adds only the bands still missing, whatever number a new tree starts with.
    while (tree.BandCount() < 2)
        tree.AddBand();
    tree.Bands(1)->OnlyOwnColumns = true;
    EXPECT_FALSE(tree.BandOnlyOwnColumns(0));
    EXPECT_TRUE(tree.BandOnlyOwnColumns(1));
    EXPECT_FALSE(tree.BandOnlyOwnColumns(2));
    // An index that belongs to no band answers false instead of failing.
    EXPECT_FALSE(tree.BandOnlyOwnColumns(-1));
}

TEST(TreeBands, AColumnDoesNotCrossIntoOrOutOfABandThatKeepsItsOwnColumns)
{
    StyleTree t;
    while (t.tree.BandCount() < 2)
        t.tree.AddBand();
    t.tree.Columns(0)->SetBandIndex(0);
    t.tree.Columns(1)->SetBandIndex(0);
    t.tree.Columns(2)->SetBandIndex(1);
    // The header rectangles below depend on the new band assignment, so the layout is refreshed
    // before they are read.
    t.tree.RefreshLayout();
    const QPoint onThird = t.tree.ColumnHeaderRect(2).center();
    const QPoint onFirst = t.tree.ColumnHeaderRect(0).center();
    // An empty rectangle would give a meaningless drop point, so the test stops here instead of
    // checking the wrong place.
    ASSERT_FALSE(t.tree.ColumnHeaderRect(2).isEmpty());
    // The same move is allowed before the flag is set, which shows that the later refusal comes
    // from OnlyOwnColumns.
    EXPECT_EQ(t.tree.HeaderDropAt(1, onThird), hdMove);
    t.tree.Bands(1)->OnlyOwnColumns = true;
    EXPECT_EQ(t.tree.HeaderDropAt(1, onThird), hdRefused) << "into the band";
    // The flag works in both directions: column 2 may not leave band 1 either, although the target
    // band 0 has no limit.
    EXPECT_EQ(t.tree.HeaderDropAt(2, onFirst), hdRefused) << "out of the band";
    EXPECT_EQ(t.tree.HeaderDropAt(1, onFirst), hdMove) << "within another band";
}

TEST(TreeHotNodes, ResetForgetsTheFocusedRowWithoutANotice)
{
    StyleTree t;
    // The focus is set before the handler is assigned, so its own change is not counted and the
    // counter sees only the reset.
    t.tree.SetFocusedNode(t.a);
    int notices = 0;
    t.tree.OnChangeNode = [&](TCustomdxTreeList *, TdxTreeListNode *, TdxTreeListNode *) { ++notices; };
    t.tree.ResetHotNodes();
    EXPECT_EQ(t.tree.FocusedNode(), nullptr);
    EXPECT_EQ(t.tree.PressedNode(), nullptr);
    EXPECT_EQ(notices, 0);
}

TEST(TreeExit, LeavingTheTreeListClosesTheCustomizeFormAndRaisesOnExit)
{
    StyleTree t;
    QWidget other;
    other.show();
    int exits = 0;
    t.tree.OnExit = [&](QObject *sender) {
        EXPECT_EQ(sender, &t.tree);
        ++exits;
    };
    t.tree.ColumnsCustomizing();
    ASSERT_NE(t.tree.CustomizeForm(), nullptr);
    t.tree.DoExit();
    EXPECT_EQ(exits, 1);
    // The form may be either destroyed or just hidden on exit; both count as closed.
    EXPECT_TRUE(t.tree.CustomizeForm() == nullptr || !t.tree.CustomizeForm()->isVisible());
}

TEST(TreeRootCaption, TheFirstRowTakesTheCaptionAndTheImageOfItsType)
{
    TQelTreeList tree;
    TQelDDButtons catalogue;
    catalogue.LoadButtons({{"Folder", pmeFOLDER, 7, true, true, {}}});
    tree.QelDDButtonComponent = &catalogue;
    tree.CreateColumn();
    TdxTreeListNode *first = tree.Add();
    // Image 1 differs from the catalogue's 7, so the checks can tell a kept image from one taken
    // from the entry.
    first->SetImageIndex(1);
    tree.SetRootCaption("All folders", 0);
    EXPECT_EQ(first->Strings(0), "All folders");
    // A row made by Add has no node data yet, so SetRootCaption has to create it before it can
    // store the name.
    EXPECT_EQ(GetNodeData(first)->Name, "All folders");
    EXPECT_EQ(first->ImageIndex(), 1) << "type 0 keeps the image";
    // A type with an entry sets both indexes to that entry's image 7; type 0 above left them
    // alone.
    tree.SetRootCaption("Folders", pmeFOLDER);
    EXPECT_EQ(first->ImageIndex(), 7);
    EXPECT_EQ(first->SelectedIndex(), 7);
    EXPECT_EQ(tree.RootCaption, "Folders");
    EXPECT_EQ(tree.RootElementType, pmeFOLDER);
}
