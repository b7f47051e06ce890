// Header and band dragging, the layout-name box of band headers, band best fit and band widths,
// driven with real mouse events on an offscreen tree list.
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistbase/TdxTreeListCustomizeForm.h"
#include "platform/treelistbase/TdxTreeListModel.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "tests/platform/treelistbase/ShownColumnNames.h"

#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Drives header and band drags, a band edge double-click and layout-box clicks on a shown tree
// with simulated mouse events, then checks column order, visibility, widths and the hooks that
// ran. This subclass appends the recorded hooks with their arguments to one list, so a test can
// compare both which hooks ran and in what order; the list keeps growing until a test clears it.
// Fixture builds three columns in two bands and shows the tree, and the tests wait for exposure
// before they read geometry or send events.
class DragTree : public TdxTreeList
{
public:
    using TdxTreeList::BandHeaderRect;
    QStringList calls;
    // -1 matches no column, so a header dragged out counts as no group column unless a test sets
    // an index here.
    int groupColumn = -1;
    QString groupPage;
    void SetLayoutModified(bool m) override
    {
        calls << QStringLiteral("SetLayoutModified %1").arg(m);
        // Unlike the hooks below that just record the call, this one also runs the base method, so
        // the tree's own handling of the change stays in play.
        TdxTreeList::SetLayoutModified(m);
    }
    void ShowLayoutList(int band) override { calls << QStringLiteral("ShowLayoutList %1").arg(band); }
    void EditLayoutName(int band) override { calls << QStringLiteral("EditLayoutName %1").arg(band); }
    void SaveOrDeleteLayout() override { calls << "SaveOrDeleteLayout"; }
    bool IsGroupColumn(int column) override
    {
        calls << QStringLiteral("IsGroupColumn %1").arg(column);
        return column == groupColumn;
    }
    void RemoveGroupColumn(int column) override
    {
        calls << QStringLiteral("RemoveGroupColumn %1").arg(column);
    }
    void BandHiddenByDrag(int band) override { calls << QStringLiteral("BandHiddenByDrag %1").arg(band); }
    // The page stays empty unless a test names one; for an empty name the drag test expects the
    // form to show tsHeaders.
    void GetColumnGroupPage(int, QString &page) override { page = groupPage; }
    void GetCustomizeGroups(std::optional<std::vector<TdxCustomizeGroup>> &groups) override
    {
        groups.emplace();
        groups->push_back({"Custom Fields", new TdxGroupCustomizingListBox});
    }
};

// Band 0 (left-fixed) holds columns A and B, band 1 holds C.
struct Fixture {
    DragTree tree;
    TdxTreeListHeader *header = nullptr;
    QWidget *bandHeader = nullptr;
    Fixture()
    {
        tree.AddBand()->Caption = "Left";
        tree.AddBand()->Caption = "Right";
        tree.Bands(0)->SetFixed(bfLeft);
        const char *names[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            TdxTreeListColumn *c = tree.CreateColumn();
            c->SetName(names[i]);
            c->Caption = names[i];
            c->SetWidth(100);
            c->SetBandIndex(i < 2 ? 0 : 1);
        }
        tree.SetShowBands(true);
        tree.resize(500, 300);
        tree.show();
        header = tree.Header();
        bandHeader = tree.findChild<TdxTreeListBandHeader *>();
    }
    QStringList order() const { return ShownColumnNames(tree); }
    // Centre of a column's header in the header viewport.
    QPoint headerPoint(int column, int dx = 0) const
    {
        // The rectangle is in the tree's coordinates, but the mouse events go to the header's
        // viewport, hence the mapping. With columns 100 wide, a dx of -30 or 30 lands in the left
        // or right half.
        const QRect r = tree.ColumnHeaderRect(column);
        return header->viewport()->mapFrom(&tree, r.center() + QPoint(dx, 0));
    }
    // Presses at the header's centre and moves in steps: 10 pixels so that the drag can begin,
    // then half way, then the target. The dragging flag is read at the target with the button
    // still down, because the release ends the drag.
    void dragHeader(int column, QPoint to, bool *draggingMidway = nullptr)
    {
        QWidget *vp = header->viewport();
        const QPoint from = headerPoint(column);
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        QTest::mouseMove(vp, from + QPoint(10, 0));
        QTest::mouseMove(vp, (from + to) / 2);
        QTest::mouseMove(vp, to);
        if (draggingMidway)
            *draggingMidway = tree.HeaderDragging;
        QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
    }
};

} // namespace

// Asks about single points first, then repeats the drop with real drags of C. In the table just
// the left half of the first header refuses, and either CanDragHeaderToMargin or an unfixed band
// lifts that.
TEST(TreeListHeaderDrag, DropInFrontOfALeftFixedFirstBandIsRefused)
{
    Fixture f;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.tree));
    const QRect a = f.tree.ColumnHeaderRect(0);
    struct Case {
        int dx;
        bool canDragToMargin;
        TdxTreeListBandFixed fixed;
        bool refused;
    };
    const Case cases[] = {
        {-30, false, bfLeft, true}, {-1, false, bfLeft, true},   {+10, false, bfLeft, false},
        {-30, true, bfLeft, false}, {-30, false, bfNone, false},
    };
    for (const Case &c : cases) {
        f.tree.CanDragHeaderToMargin = c.canDragToMargin;
        f.tree.Bands(0)->SetFixed(c.fixed);
        EXPECT_EQ(f.tree.IsHeaderDropRefused(a.center() + QPoint(c.dx, 0)), c.refused)
            << c.dx << " " << c.fixed;
    }
    // The second header of the band is no margin.
    f.tree.CanDragHeaderToMargin = false;
    f.tree.Bands(0)->SetFixed(bfLeft);
    EXPECT_FALSE(f.tree.IsHeaderDropRefused(f.tree.ColumnHeaderRect(1).center() - QPoint(30, 0)));

    // A real drag of C onto the left half of A goes back; the drag still counts as a layout change.
    bool midway = false;
    f.dragHeader(2, f.headerPoint(0, -30), &midway);
    EXPECT_TRUE(midway);
    EXPECT_FALSE(f.tree.HeaderDragging);
    EXPECT_EQ(f.order(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(f.tree.Columns(2)->BandIndex(), 1);
    // The single entry also shows that a drop inside the headers does not ask whether C is a group
    // column; that question comes when a header is dragged out.
    EXPECT_EQ(f.tree.calls, QStringList({"SetLayoutModified 1"}));
    EXPECT_TRUE(f.tree.LayoutChangedFlag);

    // Allowed, the same drop moves C in front of A, into A's band.
    f.tree.CanDragHeaderToMargin = true;
    f.dragHeader(2, f.headerPoint(0, -30));
    // The move renumbers the columns: C is now 0, A is 1 and B is 2. The next drag therefore takes
    // C by index 0 and aims at B by index 2.
    EXPECT_EQ(f.order(), QStringList({"C", "A", "B"}));
    EXPECT_EQ(f.tree.ColumnByName("C")->BandIndex(), 0);
    // Onto the right half of B: behind it, still in the first band.
    f.dragHeader(0, f.headerPoint(2, 30));
    EXPECT_EQ(f.order(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(f.tree.ColumnByName("C")->BandIndex(), 0);
    // The order is checked in the header widget too: its first visual position must hold the
    // section that the model assigns to A.
    EXPECT_EQ(f.header->logicalIndex(0), f.tree.Model()->viewColumnOf(f.tree.ColumnByName("A")->Index()));
}

TEST(TreeListHeaderDrag, DraggingAHeaderOutHidesItAndAsksForGroupColumns)
{
    Fixture f;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.tree));
    f.tree.groupColumn = 1;
    f.tree.ColumnsCustomizing();
    f.tree.groupPage = "tsCustomFields";
    f.tree.CustomizeForm()->PageControl()->setCurrentIndex(0);
    const QPoint below = f.headerPoint(1) + QPoint(0, 150);
    f.dragHeader(1, below);
    EXPECT_EQ(f.tree.CustomizeForm()->PageControl()->currentWidget()->objectName(), "tsCustomFields");
    EXPECT_FALSE(f.tree.ColumnByName("B")->Visible());
    // The order matters here: the group question comes first, then the removal, and the layout is
    // marked as changed last.
    EXPECT_EQ(f.tree.calls, QStringList({"IsGroupColumn 1", "RemoveGroupColumn 1", "SetLayoutModified 1"}));
    EXPECT_EQ(f.tree.CustomizeForm()->HeadersList()->count(), 1); // listed among the hidden headers

    f.tree.calls.clear();
    f.tree.groupPage.clear();
    f.tree.ColumnByName("A")->DisableCustomizing = true; // may not be hidden: it goes back
    f.dragHeader(0, f.headerPoint(0) + QPoint(0, 150));
    EXPECT_EQ(f.tree.CustomizeForm()->PageControl()->currentWidget()->objectName(), "tsHeaders");
    EXPECT_TRUE(f.tree.ColumnByName("A")->Visible());
    // No IsGroupColumn entry: A is not hidden, so there is no group to give up, yet the finished
    // drag still marks the layout as changed.
    EXPECT_EQ(f.tree.calls, QStringList({"SetLayoutModified 1"}));

    f.tree.calls.clear();
    f.tree.ColumnByName("C")->DisableDragging = true;
    f.dragHeader(2, f.headerPoint(0));
    EXPECT_EQ(f.order(), QStringList({"A", "C"}));
    // With DisableDragging no drag takes place, so unlike the refused hiding above this does not
    // even mark the layout as changed.
    EXPECT_TRUE(f.tree.calls.isEmpty());
}

TEST(TreeListBandDrag, BandsMoveHideAndBestFitByMouse)
{
    Fixture f;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.tree));
    f.tree.Bands(0)->SetFixed(bfNone);
    f.tree.AddBand()->Caption = "Third";
    TdxTreeListColumn *d = f.tree.CreateColumn();
    d->SetName("D");
    d->SetBandIndex(2);
    f.tree.ColumnsCustomizing();
    f.tree.CustomizeForm()->PageControl()->setCurrentIndex(1);
    QApplication::processEvents();

    // Reads the rectangle at each call, because indices shift as bands move: after the first drag
    // the order is Third, Left, Right, so index 1 means Left.
    auto bandCentre = [&](int band) { return f.tree.BandHeaderRect(band).center(); };
    auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(f.bandHeader, Qt::LeftButton, {}, from);
        QTest::mouseMove(f.bandHeader, from + QPoint(12, 0));
        EXPECT_TRUE(f.tree.HeaderDragging);
        QTest::mouseMove(f.bandHeader, to);
        QTest::mouseRelease(f.bandHeader, Qt::LeftButton, {}, to);
        EXPECT_FALSE(f.tree.HeaderDragging);
    };
    drag(bandCentre(2), bandCentre(0));
    EXPECT_EQ(f.tree.CustomizeForm()->PageControl()->currentWidget()->objectName(), "tsBands");
    EXPECT_EQ(f.tree.Bands(0)->Caption, "Third");
    EXPECT_EQ(f.order(), QStringList({"D", "A", "B", "C"}));
    EXPECT_EQ(f.tree.calls, QStringList({"SetLayoutModified 1"}));

    f.tree.calls.clear();
    drag(bandCentre(1), bandCentre(1) + QPoint(0, 200));
    EXPECT_FALSE(f.tree.Bands(1)->Visible());
    EXPECT_EQ(f.tree.calls, QStringList({"BandHiddenByDrag 1", "SetLayoutModified 1"}));
    EXPECT_EQ(f.tree.CustomizeForm()->BandsList()->count(), 1);

    // A band that may not be dragged stays where it is.
    f.tree.calls.clear();
    f.tree.Bands(2)->DisableDragging = true;
    QTest::mousePress(f.bandHeader, Qt::LeftButton, {}, bandCentre(2));
    QTest::mouseMove(f.bandHeader, bandCentre(0));
    EXPECT_FALSE(f.tree.HeaderDragging);
    QTest::mouseRelease(f.bandHeader, Qt::LeftButton, {}, bandCentre(0));
    EXPECT_EQ(f.tree.Bands(2)->Caption, "Right");
    EXPECT_TRUE(f.tree.calls.isEmpty());

    // Double-clicking a band's right edge fits its columns.
    f.tree.Root()->AddChild()->SetStrings(f.tree.ColumnByName("D")->Index(), QString(60, u'W'));
    const QRect third = f.tree.BandHeaderRect(0);
    QTest::mouseDClick(f.bandHeader, Qt::LeftButton, {}, QPoint(third.right() - 1, third.center().y()));
    EXPECT_EQ(d->Width(), f.tree.BestFitWidth(d->Index()));
    // The caption of D is one letter, so a width above 300 shows that the 60 wide letters in the
    // cell were measured.
    EXPECT_GT(d->Width(), 300);
    EXPECT_EQ(f.tree.calls, QStringList({"SetLayoutModified 1"}));
}

TEST(TreeListLayoutBox, AreasOfTheBoxAndTheirHooks)
{
    Fixture f;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.tree));
    f.tree.ShowLayoutFilter = true;
    f.tree.ColumnByName("B")->SetVisible(false);
    f.tree.ColumnByName("A")->SetWidth(30);
    QApplication::processEvents();
    const QRect narrow = f.tree.BandHeaderRect(0);
    ASSERT_EQ(narrow.width(), 30);
    f.tree.ColumnByName("B")->SetVisible(true);
    f.tree.ColumnByName("A")->SetWidth(100);
    // Lets the new widths reach the band header before its rectangle is read; A and B at 100 each
    // give the 200 that the offsets below rely on.
    QApplication::processEvents();
    const QRect wide = f.tree.BandHeaderRect(0);
    ASSERT_EQ(wide.width(), 200);
    // A 30-pixel band has no name area: its left 13 pixels are the list area, the rest saves.
    struct Case {
        int offset;
        TdxLayoutBoxArea wideArea;
    };
    // Each area is probed at its first and last pixel. In a band of 200 the name takes 0 to 147,
    // the list 148 to 182 and the save area 183 to 199.
    const Case cases[] = {{0, lbaName},   {147, lbaName}, {148, lbaList},
                          {182, lbaList}, {183, lbaSave}, {199, lbaSave}};
    for (const Case &c : cases)
        EXPECT_EQ(f.tree.LayoutBoxAreaAt(0, wide.left() + c.offset), c.wideArea) << c.offset;

    // A null releaseAt means release where the press was. QPoint(0, 0) is null as well, so that
    // point cannot be given as a release position.
    auto click = [&](int x, QPoint releaseAt = {}) {
        const QPoint p(x, wide.center().y());
        QTest::mousePress(f.bandHeader, Qt::LeftButton, {}, p);
        QTest::mouseRelease(f.bandHeader, Qt::LeftButton, {}, releaseAt.isNull() ? p : releaseAt);
    };
    click(wide.left() + 10);
    click(wide.left() + 160);
    click(wide.left() + 190);
    EXPECT_EQ(f.tree.calls, QStringList({"EditLayoutName 0", "ShowLayoutList 0", "SaveOrDeleteLayout"}));

    // Released off the band header: nothing, and the press state stays until the next press.
    f.tree.calls.clear();
    click(wide.left() + 160, QPoint(wide.left() + 160, f.bandHeader->height() + 40));
    EXPECT_EQ(f.tree.LayoutBoxPress(), lbaList);
    EXPECT_TRUE(f.tree.calls.isEmpty());
    f.tree.DisableLayoutFilter = true;
    click(wide.left() + 190);
    // The disabled box still takes part in the press: it replaces the lbaList left over from the
    // click before with lbaNone, and no hook follows.
    EXPECT_EQ(f.tree.LayoutBoxPress(), lbaNone);
    EXPECT_TRUE(f.tree.calls.isEmpty());

    // A band that is not fixed has no box: a press there is a band press.
    f.tree.DisableLayoutFilter = false;
    const QRect right = f.tree.BandHeaderRect(1);
    // Five pixels from the right edge would fall in the save area if this band had a box, so an
    // empty call list shows that it has none.
    QTest::mouseClick(f.bandHeader, Qt::LeftButton, {}, QPoint(right.right() - 5, right.center().y()));
    EXPECT_TRUE(f.tree.calls.isEmpty());
}

// Widens A from 100 to 140 in a band of 200 and checks where the 40 pixels come from. With the
// default layout or aoBandHeaderWidth the band grows to 140 + 100 = 240; otherwise it stays at 200
// and B shrinks to 200 - 140 = 60.
TEST(TreeListBands, ColumnSizingUnderDefaultLayoutAndBandHeaderWidth)
{
    struct Case {
        bool defaultLayout;
        bool bandHeaderWidth;
        int bandWidth, aWidth, bWidth;
    };
    // A is widened by 40 pixels.
    const Case cases[] = {
        {true, false, 240, 140, 100}, {false, true, 240, 140, 100}, {false, false, 200, 140, 60}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.defaultLayout << c.bandHeaderWidth);
        Fixture f;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.tree));
        f.tree.Bands(0)->SetWidth(200);
        f.tree.SetDefaultLayout(false);
        if (c.defaultLayout) {
            f.tree.SetDefaultLayout(true); // one band left, holding every column
            // With C hidden, A and B are the visible columns of the one band, so the sum is the
            // same as in the other cases.
            f.tree.ColumnByName("C")->SetVisible(false);
        }
        if (c.bandHeaderWidth)
            f.tree.SetOptions(f.tree.Options() | aoBandHeaderWidth);
        const int section = f.tree.Model()->viewColumnOf(0);
        // Resizes the header's section and not the column, so the new width has to travel from the
        // header to the column, its neighbour and the band.
        f.header->resizeSection(section, 140);
        EXPECT_EQ(f.tree.Bands(0)->Width(), c.bandWidth);
        EXPECT_EQ(f.tree.ColumnByName("A")->Width(), c.aWidth);
        EXPECT_EQ(f.tree.ColumnByName("B")->Width(), c.bWidth);
        EXPECT_EQ(f.header->sectionSize(f.tree.Model()->viewColumnOf(1)), c.bWidth);
    }
}
