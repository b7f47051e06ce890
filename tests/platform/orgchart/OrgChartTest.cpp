/*
 * Drives a TdxOrgChart through its public calls and event handlers and checks layout, zoom, hints,
 * bars, vetoes, scrolling, dragging and painting. Tests that need a chart build their own small
 * tree, so no state passes from one test to the next. Input goes in either through direct calls
 * such as MousePressAt, which take viewport coordinates, or as Qt events sent to the widgets.
 * Timers are fired by hand and the cursor position comes from a handler, so the hint and auto-hide
 * checks need no waiting. Painting is checked by grabbing a widget into an image and reading
 * single pixels.
 */
#include "platform/orgchart/TdxOrgChart.h"

#include <QPainter>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace
{

// Boss over Ann and Bob; Bob over Cid.
struct Chart {
    // The chart has to be shown: isVisible() on a child widget is true only while its parents are
    // shown, and the tests check the header and status bars that way.
    Chart()
    {
        chart.resize(600, 400);
        boss = chart.Add(nullptr, "Boss");
        ann = chart.Add(boss, "Ann");
        bob = chart.Add(boss, "Bob");
        cid = chart.Add(bob, "Cid");
        chart.show();
    }
    // Worked out from the current layout at each call, so it can be used again after a collapse, a
    // drop or a resize; a stored point would go stale.
    QPoint centre(TdxOcNode *n) const { return chart.NodeClientRect(n).center(); }
    // Global coordinates, the form in which the tests supply CursorPos, while the chart's own
    // mouse calls take viewport coordinates.
    QPoint screen(TdxOcNode *n) const { return chart.viewport()->mapToGlobal(centre(n)); }

    TdxOrgChart chart;
    // Nothing here frees the nodes. The test that deletes Ann does not use her pointer as a node
    // afterwards.
    TdxOcNode *boss, *ann, *bob, *cid;
};

} // namespace

TEST(OrgChart, NodesAreLaidOutTopDownAndHitTested)
{
    Chart c;
    const QRect boss = c.boss->DisplayRect(), ann = c.ann->DisplayRect(), bob = c.bob->DisplayRect();
    EXPECT_EQ(boss.size(), QSize(64, 40));
    // QRect::bottom() and right() name the last pixel inside the rectangle, hence the + 1 before
    // the indent of 16.
    EXPECT_EQ(ann.top(), boss.bottom() + 1 + 16);
    EXPECT_EQ(bob.left(), ann.right() + 1 + 16);
    EXPECT_EQ(c.cid->DisplayRect().center().x(), bob.center().x());
    // A parent is centred over the span of its children. Ann, the gap and Bob take 64 + 16 + 64 =
    // 144 pixels, so Boss, 64 wide, starts 40 to the right of Ann's left edge.
    EXPECT_EQ(boss.center().x(), (ann.left() + bob.right()) / 2);

    TdxOcHitInfo hit = c.chart.HitTest(c.centre(c.ann));
    EXPECT_EQ(hit.Node, c.ann);
    EXPECT_TRUE(hit.OnShape);
    hit = c.chart.HitTest(c.chart.ButtonRect(c.bob).center());
    EXPECT_EQ(hit.Node, c.bob);
    EXPECT_TRUE(hit.OnButton);
    EXPECT_FALSE(c.chart.HitTest(c.chart.ButtonRect(c.ann).center()).OnButton); // no children
    // The ellipse fills the node's rectangle, so a corner pixel is inside the rectangle but off
    // the shape. For (1, 1) in 64 x 40 the ellipse sum is (31/32)² + (19/20)², about 1.84, and
    // anything above 1 is outside.
    c.ann->Shape = shEllipse;
    EXPECT_FALSE(c.chart.HitTest(c.chart.NodeClientRect(c.ann).topLeft() + QPoint(1, 1)).OnShape);
    // (2, 2) lies in the margin before the first node; other tests use the same point for "on no
    // node".
    EXPECT_EQ(c.chart.HitTest(QPoint(2, 2)).Node, nullptr);

    // A click on the button collapses; the hidden child is not hit any more.
    c.chart.MousePressAt(c.chart.ButtonRect(c.bob).center(), Qt::LeftButton);
    EXPECT_FALSE(c.bob->Expanded());
    EXPECT_FALSE(c.cid->IsVisible());
}

TEST(OrgChart, CustomZoomScalesSizesIndentsAndFont)
{
    Chart c;
    const int font = c.chart.FontHeight();
    // At 50 percent the defaults 64 x 40 and 16 become 32 x 20 and 8.
    c.chart.SetCustomZoomPercent(50);
    EXPECT_EQ(c.chart.NodeWidth(c.boss), 32);
    EXPECT_EQ(c.chart.NodeHeight(c.boss), 20);
    EXPECT_EQ(c.chart.IndentX(), 8);
    EXPECT_EQ(c.chart.IndentY(), 8);
    EXPECT_EQ(c.chart.FontHeight(), font * 50 / 100);
    EXPECT_EQ(c.boss->DisplayRect().size(), QSize(32, 20)); // laid out again at once
    // An odd width shows the rounding: 101 * 50 / 100 is 50 in integer arithmetic, so the fraction
    // is dropped.
    c.ann->Width = 101;
    c.chart.Relayout();
    EXPECT_EQ(c.chart.NodeWidth(c.ann), 50);

    // The platform's fit comes first, the custom zoom after it.
    c.chart.SetCustomZoomPercent(100);
    // The widget's width less the viewport's is what the frame and any scroll bar take. Adding
    // half the chart's width to that leaves a viewport about half as wide as the chart, which
    // forces a fit below 100 percent.
    c.chart.resize(c.chart.width() - c.chart.viewport()->width() + c.chart.ChartSize().width() / 2,
                   c.chart.height());
    c.chart.SetZoom(true);
    const int fit = c.chart.PlatformZoomPercent();
    EXPECT_LT(fit, 100);
    EXPECT_LE(c.chart.ChartSize().width(), c.chart.viewport()->width());
    EXPECT_EQ(c.chart.NodeWidth(c.boss), 64 * fit / 100);
    c.chart.SetCustomZoomPercent(50);
    // The fit is read again instead of reusing the earlier value, because it may differ once the
    // custom zoom has changed the sizes. Both factors are applied in turn, each with integer
    // division.
    EXPECT_EQ(c.chart.NodeWidth(c.boss), 64 * c.chart.PlatformZoomPercent() / 100 * 50 / 100);
    c.chart.SetZoom(false);
    c.chart.SetCustomZoomPercent(100);
    // On a rotated chart the two stored indents swap roles: IndentY() returns the stored X value,
    // here 30.
    c.chart.Rotated = true;
    c.chart.IndentXStored = 30;
    EXPECT_EQ(c.chart.IndentY(), 30);
}

TEST(OrgChart, TheHintWaitsForTheDelayAndShowsWhereTheCursorIs)
{
    Chart c;
    c.chart.HintDelay = 700;
    QPoint cursor = c.screen(c.ann);
    // The handler reads the local variable by reference, so the test moves the cursor by assigning
    // to it, without a real pointer.
    c.chart.CursorPos = [&] { return cursor; };
    QObject *senderSeen = nullptr;
    int drawn = 0;
    // Size and permission are passed by reference, and what the handler leaves in them decides the
    // hint window: 120 x 40 and shown.
    c.chart.OnPrePaintHintEvent = [&](QObject *sender, TdxOcNode *node, int &w, int &h, bool &canShown) {
        senderSeen = sender;
        EXPECT_EQ(node, c.ann);
        w = 120;
        h = 40;
        canShown = true;
    };
    c.chart.OnDrawHintWindow = [&](QObject *sender, QPainter *canvas, TdxOcNode *node) {
        EXPECT_EQ(sender, c.chart.HintWindow());
        EXPECT_NE(canvas, nullptr);
        EXPECT_EQ(node, c.ann);
        ++drawn;
    };
    // A move onto a node only starts the timer with HintDelay as its interval; the window stays
    // hidden until a tick.
    c.chart.MouseMoveAt(c.centre(c.ann));
    EXPECT_EQ(c.chart.HoverNode(), c.ann);
    EXPECT_TRUE(c.chart.HintTimer()->Enabled());
    EXPECT_EQ(c.chart.HintTimer()->Interval(), 700);
    EXPECT_FALSE(c.chart.HintWindow()->isVisible());

    // The tick asks the handler with the timer as sender, whereas the drawing handler below gets
    // the hint window as sender.
    c.chart.HintTimer()->Fire();
    EXPECT_EQ(senderSeen, c.chart.HintTimer());
    ASSERT_TRUE(c.chart.HintWindow()->isVisible());
    EXPECT_EQ(c.chart.HintWindow()->geometry(), QRect(cursor + QPoint(20, 20), QSize(120, 40)));
    // grab() paints the window at once, without an event loop. The count is checked with "at
    // least" because showing the window may already have painted it.
    c.chart.HintWindow()->grab();
    EXPECT_GE(drawn, 1);

    // Any button press hides it; a tick with the cursor off the node stops the timer.
    c.chart.MousePressAt(c.centre(c.ann), Qt::RightButton);
    EXPECT_FALSE(c.chart.HintWindow()->isVisible());
    // Starts the timer again after the press. The cursor then goes to the empty corner without a
    // move event, so the tick itself has to notice that the node was left.
    c.chart.MouseMoveAt(c.centre(c.ann));
    cursor = c.chart.viewport()->mapToGlobal(QPoint(2, 2));
    c.chart.HintTimer()->Fire();
    EXPECT_FALSE(c.chart.HintWindow()->isVisible());
    EXPECT_FALSE(c.chart.HintTimer()->Enabled());
    // Off every node, the move stops the timer.
    c.chart.MouseMoveAt(c.centre(c.ann));
    c.chart.MouseMoveAt(QPoint(2, 2));
    EXPECT_FALSE(c.chart.HintTimer()->Enabled());
}

TEST(OrgChart, HeaderBarStepsThroughItsItems)
{
    Chart c;
    c.chart.SetHeaderItems({"Plan", "Boss", "Actual"});
    // The bar appears only with the handler's consent; the move below falls into the strip at the
    // top of Boss, 5 pixels down.
    c.chart.OnShowScrollHeader = [](QObject *, TdxOcNode *, bool &canShown) { canShown = true; };
    QList<TdxOcNode *> clicked, released;
    c.chart.OnScrollBtnClick = [&](QObject *sender, TdxOcNode *node) {
        EXPECT_EQ(sender, &c.chart);
        clicked << node;
    };
    c.chart.OnScrollBtnUp = [&](QObject *, TdxOcNode *node) { released << node; };

    const QRect boss = c.chart.NodeClientRect(c.boss);
    c.chart.MouseMoveAt(boss.topLeft() + QPoint(10, 5));
    TOrgChartScrollBar *bar = c.chart.HeaderBar();
    ASSERT_TRUE(bar->isVisible());
    // The bar opens at the item whose text equals the node's, so "Boss" in the middle of the list
    // gives index 1 and leaves a step free on both sides.
    EXPECT_EQ(bar->ItemIndex(), 1);
    EXPECT_EQ(bar->Caption, "Boss");
    // Node rectangles are in viewport coordinates and the bar's geometry is in the chart's, so the
    // viewport's offset is added. The bar sits one pixel below the node's top edge and is 63 wide,
    // one less than the node.
    EXPECT_EQ(bar->geometry(),
              QRect(boss.left() + c.chart.viewport()->x(), boss.top() + 1 + c.chart.viewport()->y(), 63, 16));
    EXPECT_TRUE(bar->LeftButton->isEnabled());
    EXPECT_TRUE(bar->RightButton->isEnabled());

    // mouseClick sends a press and a release, which is why one click is expected in both lists.
    // The index goes 1, 0, 1, 2 over the three effective clicks.
    QTest::mouseClick(bar->LeftButton, Qt::LeftButton);
    EXPECT_EQ(bar->ItemIndex(), 0);
    EXPECT_EQ(bar->Caption, "Plan");
    EXPECT_FALSE(bar->LeftButton->isEnabled());
    EXPECT_EQ(clicked, QList<TdxOcNode *>{c.boss});
    EXPECT_EQ(released, QList<TdxOcNode *>{c.boss});
    QTest::mouseClick(bar->RightButton, Qt::LeftButton);
    QTest::mouseClick(bar->RightButton, Qt::LeftButton);
    EXPECT_EQ(bar->Caption, "Actual");
    EXPECT_FALSE(bar->RightButton->isEnabled());
    // Qt drops mouse events for a disabled widget, so this fourth click reaches no handler and the
    // count stays at 3.
    QTest::mouseClick(bar->RightButton, Qt::LeftButton); // disabled at the end
    EXPECT_EQ(clicked.size(), 3);

    // The auto-hide tick hides the bar once the cursor left it.
    QPoint cursor = bar->mapToGlobal(QPoint(5, 5));
    c.chart.CursorPos = [&] { return cursor; };
    bar->AutoHideTimer->Fire();
    EXPECT_TRUE(bar->isVisible());
    // The bar is 16 high, so 200 pixels further down is surely outside it. The tick then hides the
    // bar and also stops its own timer.
    cursor += QPoint(0, 200);
    bar->AutoHideTimer->Fire();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(bar->AutoHideTimer->Enabled());

    bar->SetScrollBarType(sbtVertical);
    // The bar is hidden at this point, so isVisible() would be false for both buttons;
    // isVisibleTo(bar) tells which one would show with it.
    EXPECT_FALSE(bar->LeftButton->isVisibleTo(bar));
    EXPECT_TRUE(bar->UpButton->isVisibleTo(bar));
}

// The argument true moves the triangle one pixel right and down: for bdRight the tip goes from
// (12, 8) to (13, 9). QPolygon compares point by point, so the order of the corners counts as well
// as their places.
TEST(OrgChart, ButtonTriangles)
{
    TOrgChartButton b;
    b.Direction = bdRight;
    EXPECT_EQ(b.Triangle(false), QPolygon({QPoint(4, 4), QPoint(12, 8), QPoint(4, 12)}));
    EXPECT_EQ(b.Triangle(true), QPolygon({QPoint(5, 5), QPoint(13, 9), QPoint(5, 13)}));
    b.Direction = bdLeft;
    EXPECT_EQ(b.Triangle(true), QPolygon({QPoint(13, 5), QPoint(13, 13), QPoint(5, 9)}));
    b.Direction = bdUp;
    EXPECT_EQ(b.Triangle(true), QPolygon({QPoint(6, 12), QPoint(12, 12), QPoint(9, 6)}));
    b.Direction = bdDown;
    EXPECT_EQ(b.Triangle(false), QPolygon({QPoint(5, 5), QPoint(11, 5), QPoint(8, 11)}));
}

TEST(OrgChart, StatusBarShowsItsCaptionAlongTheBottomAndCloses)
{
    Chart c;
    TOrgChartStatusBar *bar = c.chart.StatusBar();
    EXPECT_FALSE(bar->isVisible());
    // Taken while the bar is hidden, so that the loss of 18 pixels can be measured after it
    // appears. The bar takes its height from the viewport instead of covering the nodes.
    const int before = c.chart.viewport()->height();
    bar->SetCaption("Filtered");
    // Run after the caption is set and before the geometry is read, so that the bar and the
    // viewport have been placed.
    c.chart.UpdateScrollPos();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry(),
              QRect(0, c.chart.contentsRect().height() - 18, c.chart.contentsRect().width(), 18));
    EXPECT_EQ(c.chart.viewport()->height(), before - 18);
    EXPECT_EQ(bar->CloseButton->pos(), QPoint(3, 3));
    // Button offset 3, button width 12 and a gap of 5: the caption starts at 20.
    EXPECT_EQ(bar->CaptionRect().left(), 3 + 12 + 5);

    QList<QObject *> order;
    // The init-capture copies the handler already installed before the assignment replaces it.
    // That handler passes the click on to the chart's own event; without the call to chain, the
    // order list would hold one entry instead of two.
    bar->OnCloseBtnClick = [&, chain = bar->OnCloseBtnClick](QObject *sender) {
        order << sender;
        chain(sender);
    };
    c.chart.OnStatusBarCloseBtnClick = [&](QObject *sender) { order << sender; };
    QTest::mouseClick(bar->CloseButton, Qt::LeftButton);
    // Both entries are the close button: the chart's event passes on the original sender and does
    // not put itself in its place.
    EXPECT_EQ(order, (QList<QObject *>{bar->CloseButton, bar->CloseButton}));
    bar->SetCaption(QString());
    EXPECT_FALSE(bar->isVisible());
}

TEST(OrgChart, VetoEventsDecide)
{
    Chart c;
    // Selection.
    bool allowSelect = false;
    QList<TdxOcNode *> selected;
    // The veto handlers answer through a bool reference. Here it follows allowSelect, so the same
    // press can be refused first and accepted next.
    c.chart.OnBeforeNodeSelected = [&](TdxOcNode *, TdxOcNode *, bool &allow) { allow = allowSelect; };
    c.chart.OnAfterNodeSelected = [&](TdxOcNode *n) { selected << n; };
    c.chart.MousePressAt(c.centre(c.ann), Qt::LeftButton);
    EXPECT_EQ(c.chart.Selected(), nullptr);
    allowSelect = true;
    c.chart.MousePressAt(c.centre(c.ann), Qt::LeftButton);
    EXPECT_EQ(c.chart.Selected(), c.ann);
    // One entry after two presses: the refused selection raised no after event.
    EXPECT_EQ(selected, QList<TdxOcNode *>{c.ann});

    // Deletion: none without a handler.
    EXPECT_FALSE(c.chart.Delete(c.cid));
    EXPECT_EQ(c.bob->Count(), 1);
    // Only Ann may go, so the same handler refuses Cid and accepts Ann.
    c.chart.OnBeforeDeletion = [&](QObject *, TdxOcNode *n, bool &allow) { allow = n == c.ann; };
    EXPECT_FALSE(c.chart.Delete(c.cid));
    EXPECT_TRUE(c.chart.Delete(c.ann));
    // Ann was the selected node when she was removed, so the chart has to drop the selection or it
    // would keep pointing at her.
    EXPECT_EQ(c.chart.Selected(), nullptr);
    EXPECT_EQ(c.boss->Count(), 1);

    // Expanding a leaf only through OnPreExpand, which may add the children.
    c.cid->Collapse();
    c.cid->Expand();
    EXPECT_EQ(c.chart.HitTest(c.chart.ButtonRect(c.cid).center()).OnButton, false);
    c.chart.OnPreExpand = [&](QObject *, TdxOcNode *n, bool &allow) {
        c.chart.Add(n, "Dee");
        allow = true;
    };
    // Having a handler is enough for the button to show: Cid still has no children here, as the
    // refused collapse that follows confirms.
    EXPECT_TRUE(c.chart.HitTest(c.chart.ButtonRect(c.cid).center()).OnButton);
    c.cid->Collapse(); // a leaf does not collapse
    EXPECT_TRUE(c.cid->Expanded());

    // Double click: toggles only when the handler says so; the after event follows either way.
    QStringList events;
    bool canExpand = false;
    c.chart.OnBeforeDbClick = [&](QObject *, TdxOcNode *, bool &expand) {
        events << "before";
        expand = canExpand;
    };
    c.chart.OnDblClick = [&](QObject *) { events << "dbl"; };
    c.chart.OnAfterDbClick = [&](QObject *, TdxOcNode *) { events << "after"; };
    // The first double click leaves Bob expanded because canExpand is false, the second collapses
    // him. The events come in the same order both times.
    c.chart.DoubleClickAt(c.centre(c.bob));
    EXPECT_TRUE(c.bob->Expanded());
    canExpand = true;
    c.chart.DoubleClickAt(c.centre(c.bob));
    EXPECT_FALSE(c.bob->Expanded());
    EXPECT_EQ(events, (QStringList{"before", "dbl", "after", "before", "dbl", "after"}));
    c.bob->Expand();

    // Drops: vetoed, then allowed; never into the node's own branch.
    TdxOcNode *eve = c.chart.Add(nullptr, "Eve");
    bool allowDrop = false;
    int after = 0;
    c.chart.OnBeforeDragDrop = [&](TdxOcNode *s, TdxOcNode *t, TdxOcNodeAttachMode m, bool &allow) {
        EXPECT_EQ(s, eve);
        EXPECT_EQ(t, c.bob);
        EXPECT_EQ(m, naAddChild);
        allow = allowDrop;
    };
    c.chart.OnAfterDragDrop = [&](TdxOcNode *, TdxOcNode *, TdxOcNodeAttachMode) { ++after; };
    c.chart.DropNodeAt(eve, c.centre(c.bob));
    EXPECT_EQ(eve->Parent(), nullptr);
    allowDrop = true;
    // Bob's centre is asked for again rather than kept. Only this accepted drop raises the after
    // event, so the counter ends at 1.
    c.chart.DropNodeAt(eve, c.centre(c.bob));
    EXPECT_EQ(eve->Parent(), c.bob);
    EXPECT_EQ(after, 1);
    // With no handler a drop goes through by default, as the drag test further down relies on. The
    // refusal here therefore comes from the chart itself: Eve is now below Bob, and accepting
    // would make a cycle.
    c.chart.OnBeforeDragDrop = nullptr;
    c.chart.DropNodeAt(c.bob, c.centre(eve));
    EXPECT_EQ(c.bob->Parent(), c.boss);
}

TEST(OrgChart, WheelScrollsOnlyWhenAllowedAndScrollPosIsClamped)
{
    Chart c;
    // Thirty children of 64 with gaps of 16 take 30 * 64 + 29 * 16 = 2384 pixels, far wider than
    // the chart. The four levels take at least 4 * 40 + 3 * 16 = 208 against a height of 150, so a
    // vertical position of 30 is within range.
    for (int i = 0; i < 30; ++i)
        c.chart.Add(c.cid, QString::number(i));
    c.chart.resize(200, 150);
    c.chart.Relayout();
    c.chart.SetScrollPos(QPoint(-5, 30));
    EXPECT_EQ(c.chart.ScrollPos(), QPoint(0, 30));
    // Too large a position is cut to chart width less viewport width, which puts the right end of
    // the chart at the viewport's right edge.
    c.chart.SetScrollPos(QPoint(1000000, 0));
    EXPECT_EQ(c.chart.ScrollPos().x(), c.chart.ChartSize().width() - c.chart.viewport()->width());
    c.chart.SetScrollPos(QPoint(0, 30));
    const QPoint at = c.chart.viewport()->rect().center();
    // An angle delta of -120 is one notch towards the user. sendEvent does not take ownership, so
    // the same event on the stack can be sent twice: first with wheel scrolling at its default,
    // off, then switched on.
    QWheelEvent down(at, c.chart.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(c.chart.viewport(), &down);
    EXPECT_EQ(c.chart.ScrollPos().y(), 30);
    c.chart.AllowMouseWheelScroll = true;
    QCoreApplication::sendEvent(c.chart.viewport(), &down);
    EXPECT_GT(c.chart.ScrollPos().y(), 30);
}

TEST(OrgChart, DrawingHooks)
{
    Chart c;
    // No connector lines, so that the pixels read below come from the nodes alone.
    c.chart.DrawLineLevel = 0;
    c.chart.SetSelected(c.ann);
    c.chart.SelectedClolor = QColor(10, 20, 30);
    int arrows = 0, frames = 0;
    QList<QPoint> buttons;
    c.chart.OnPaintArrows = [&](QPainter *) { ++arrows; };
    c.chart.OnOverrideFrameColor = [&](TdxOcNode *, QColor &colour) {
        ++frames;
        colour = Qt::red;
    };
    c.chart.OnOverrideButtonDraw = [&](QPainter *, bool collapsed, int x, int y) {
        EXPECT_FALSE(collapsed);
        buttons << QPoint(x, y);
    };
    // One grab is one paint, hence one call for the arrows and four for the frames, one for each
    // node.
    const QImage image = c.chart.viewport()->grab().toImage();
    EXPECT_EQ(arrows, 1);
    EXPECT_EQ(frames, 4);
    // Boss and Bob have children.
    EXPECT_EQ(buttons,
              (QList<QPoint>{c.chart.ButtonRect(c.boss).topLeft(), c.chart.ButtonRect(c.bob).topLeft()}));
    // (3, 3) is inside the frame and shows the selection colour; (0, 5) is on the left edge and
    // shows the colour the frame handler put in.
    EXPECT_EQ(image.pixelColor(c.chart.NodeClientRect(c.ann).topLeft() + QPoint(3, 3)), QColor(10, 20, 30));
    EXPECT_EQ(image.pixelColor(c.chart.NodeClientRect(c.ann).topLeft() + QPoint(0, 5)), QColor(Qt::red));
    EXPECT_EQ(c.chart.GradiantStartColor(), QColor(0, 0, 0));
    // An invalid colour means "no own colour", and the getter then answers with the palette's base
    // colour.
    c.chart.SetGradiantStartColor(QColor());
    EXPECT_EQ(c.chart.GradiantStartColor(), c.chart.palette().color(QPalette::Base));
}

TEST(OrgChart, NodesAreDraggedWithTheMouseOntoOtherNodes)
{
    Chart c;
    c.chart.Options |= ocCanDrag;
    QWidget *view = c.chart.viewport();
    QTest::mousePress(view, Qt::LeftButton, {}, c.centre(c.ann));
    EXPECT_EQ(c.chart.Selected(), c.ann);
    // The move is built by hand so that it states the left button as held; the changing button is
    // NoButton, because a move changes none. The global position goes with the local one.
    QMouseEvent move(QEvent::MouseMove, QPointF(c.centre(c.cid)), view->mapToGlobal(QPointF(c.centre(c.cid))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    // The node is being dragged from the move on, but the tree changes only with the release,
    // which also clears DraggedNode.
    EXPECT_EQ(c.chart.DraggedNode(), c.ann);
    QTest::mouseRelease(view, Qt::LeftButton, {}, c.centre(c.cid));
    EXPECT_EQ(c.ann->Parent(), c.cid);
    EXPECT_EQ(c.chart.DraggedNode(), nullptr);

    // Without the option a press and move only hover.
    c.chart.Options &= ~ocCanDrag;
    // Ann now hangs below Cid, so the centres are asked for again. The gesture is the same as
    // before, which leaves the missing option as the only reason why Bob stays under Boss.
    QTest::mousePress(view, Qt::LeftButton, {}, c.centre(c.bob));
    QMouseEvent again(QEvent::MouseMove, QPointF(c.centre(c.boss)),
                      view->mapToGlobal(QPointF(c.centre(c.boss))), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(view, &again);
    QTest::mouseRelease(view, Qt::LeftButton, {}, c.centre(c.boss));
    EXPECT_EQ(c.bob->Parent(), c.boss);
    EXPECT_EQ(c.chart.HoverNode(), c.boss);
}

namespace
{

// Compares with pure black, so a blended grey pixel is not taken for a line. The image must be at
// a device pixel ratio of 1, or widget coordinates would not match its pixels.
bool isLine(const QImage &image, const QPoint &p)
{
    return image.pixelColor(p) == QColor(Qt::black);
}

} // namespace

TEST(OrgChart, RotatedChartsRunFromLeftToRight)
{
    Chart c;
    c.chart.IndentXStored = 16; // between siblings, now one below the other
    c.chart.IndentYStored = 30; // between levels, now side by side
    c.chart.SetRotated(true);
    EXPECT_EQ(c.chart.IndentX(), 30);
    EXPECT_EQ(c.chart.IndentY(), 16);
    // Left edges are 30 for Boss, 30 + 64 + 30 = 124 for Ann and Bob, and 218 for Cid. Top edges
    // are 16 for Ann and 16 + 40 + 16 = 72 for Bob.
    const QRect boss = c.boss->DisplayRect(), ann = c.ann->DisplayRect(), bob = c.bob->DisplayRect(),
                cid = c.cid->DisplayRect();
    EXPECT_EQ(boss.size(), QSize(64, 40));
    EXPECT_EQ(boss.left(), 30);
    EXPECT_EQ(ann.left(), boss.right() + 1 + 30);
    EXPECT_EQ(bob.left(), ann.left());
    EXPECT_EQ(bob.top(), ann.bottom() + 1 + 16);
    EXPECT_EQ(cid.left(), bob.right() + 1 + 30);
    EXPECT_EQ(cid.center().y(), bob.center().y());
    EXPECT_EQ(boss.center().y(), (ann.top() + bob.bottom()) / 2);
    EXPECT_EQ(ann.top(), 16);
    // The same indents close the chart on the far sides: Cid ends at 281, which gives a width of
    // 312, and Bob ends at 111, which gives a height of 128.
    EXPECT_EQ(c.chart.ChartSize(), QSize(cid.right() + 1 + 30, bob.bottom() + 1 + 16));

    // The expand button sits on the edge towards the children.
    const QRect button = c.chart.ButtonRect(c.bob);
    EXPECT_EQ(button, QRect(c.chart.NodeClientRect(c.bob).right() - 5,
                            c.chart.NodeClientRect(c.bob).center().y() - 5, 6, 11));
    EXPECT_TRUE(c.chart.HitTest(button.center()).OnButton);
    const QRect r = c.chart.NodeClientRect(c.bob);
    // The middle of the bottom edge, where a top-down chart has its button, must no longer react.
    EXPECT_FALSE(c.chart.HitTest(QPoint(r.center().x(), r.bottom() - 2)).OnButton);

    // Lines run from the right of a parent to the left of its children.
    c.chart.DrawLineLevel = 2;
    QImage image = c.chart.viewport()->grab().toImage();
    const QRect annC = c.chart.NodeClientRect(c.ann), bossC = c.chart.NodeClientRect(c.boss),
                bobC = c.chart.NodeClientRect(c.bob);
    // Four probes: the stub left of Ann, the line leaving Boss, the bar halfway across the gap of
    // 30, and a place above Ann where only a top-down chart would have a stub.
    EXPECT_TRUE(isLine(image, QPoint(annC.left() - 4, annC.center().y())));
    EXPECT_TRUE(isLine(image, QPoint(bossC.right() + 10, bossC.center().y())));
    EXPECT_TRUE(isLine(image, QPoint(bossC.right() + 15, (annC.center().y() + bobC.center().y()) / 2)));
    EXPECT_FALSE(isLine(image, QPoint(annC.center().x(), annC.top() - 4)));

    // A click on the button collapses; the child leaves the chart.
    c.chart.MousePressAt(button.center(), Qt::LeftButton);
    EXPECT_FALSE(c.bob->Expanded());
    // With Cid gone Bob is the rightmost node, so the width falls from 312 to 187 + 1 + 30 = 218.
    EXPECT_EQ(c.chart.ChartSize().width(), bob.right() + 1 + 30);

    // Back to top-down.
    c.chart.SetRotated(false);
    // The stored indents keep their meaning when the chart turns back: 30 still separates levels
    // and 16 siblings, only the axes change.
    EXPECT_EQ(c.ann->DisplayRect().top(), c.boss->DisplayRect().bottom() + 1 + 30);
    EXPECT_EQ(c.bob->DisplayRect().left(), c.ann->DisplayRect().right() + 1 + 16);
}

TEST(OrgChart, ConnectorLinesAreDrawnDownToDrawLineLevel)
{
    // The level counts generations of lines from the root: 1 joins Boss to Ann and Bob, 2 also
    // joins Bob to Cid. Comparing with the expected bool checks absent lines as well as drawn
    // ones.
    const struct {
        int level;
        bool bossDown, annUp, bobDown, cidUp;
    } cases[] = {
        {0, false, false, false, false},
        {1, true, true, false, false},
        {2, true, true, true, true},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.level);
        Chart c;
        c.chart.DrawLineLevel = t.level;
        const QImage image = c.chart.viewport()->grab().toImage();
        const QRect boss = c.chart.NodeClientRect(c.boss), ann = c.chart.NodeClientRect(c.ann),
                    bob = c.chart.NodeClientRect(c.bob), cid = c.chart.NodeClientRect(c.cid);
        // Below a parent's button, the bar over the children, the stub above a child.
        EXPECT_EQ(isLine(image, QPoint(boss.center().x(), boss.bottom() + 7)), t.bossDown);
        // Five pixels beside Ann's centre, so the probe meets the horizontal bar and not her own
        // stub. The bar runs 8 pixels below Boss, halfway down the gap of 16.
        EXPECT_EQ(isLine(image, QPoint(ann.center().x() + 5, boss.bottom() + 8)), t.bossDown);
        EXPECT_EQ(isLine(image, QPoint(ann.center().x(), ann.top() - 4)), t.annUp);
        EXPECT_EQ(isLine(image, QPoint(bob.center().x(), bob.bottom() + 7)), t.bobDown);
        EXPECT_EQ(isLine(image, QPoint(cid.center().x(), cid.top() - 4)), t.cidUp);
    }
}

TEST(OrgChart, BeforeDrawExpandDecidesWhichButtonsAreDrawn)
{
    Chart c;
    const auto boxDrawn = [&](const QImage &image, TdxOcNode *n) {
        // The left side of the 11-pixel box below the node's bottom edge.
        const QRect r = c.chart.NodeClientRect(n);
        // Five pixels left of the centre keeps clear of the connector leaving the node, and 3
        // below the edge stays above the bar over the children. A black pixel here can only be the
        // box.
        return isLine(image, QPoint(r.center().x() - 5, r.bottom() + 3));
    };
    QImage image = c.chart.viewport()->grab().toImage();
    EXPECT_TRUE(boxDrawn(image, c.boss));
    EXPECT_TRUE(boxDrawn(image, c.bob));
    EXPECT_FALSE(boxDrawn(image, c.ann));

    QList<TdxOcNode *> asked;
    // The handler's answer replaces the rule that only nodes with children get a button: Boss
    // loses his and the leaf Ann gains one.
    c.chart.OnBeforeDrawExpand = [&](QObject *sender, TdxOcNode *node, bool &canDrawn) {
        EXPECT_EQ(sender, &c.chart);
        asked << node;
        canDrawn = node != c.boss;
    };
    c.bob->Collapse();
    image = c.chart.viewport()->grab().toImage();
    EXPECT_EQ(asked, (QList<TdxOcNode *>{c.boss, c.ann, c.bob})); // Cid is not shown
    EXPECT_FALSE(boxDrawn(image, c.boss));
    EXPECT_TRUE(boxDrawn(image, c.ann)); // a leaf the handler wants a button on
    EXPECT_TRUE(boxDrawn(image, c.bob));
    // The expanded leaf shows a minus only, the collapsed Bob a plus.
    const QRect ann = c.chart.NodeClientRect(c.ann), bob = c.chart.NodeClientRect(c.bob);
    // One pixel right of the centre meets only the horizontal stroke; on the centre but lower down
    // lies only the vertical one. Together they tell a minus from a plus.
    EXPECT_TRUE(isLine(image, QPoint(ann.center().x() + 1, ann.bottom() - 1)));
    EXPECT_FALSE(isLine(image, QPoint(ann.center().x(), ann.bottom() + 1)));
    EXPECT_TRUE(isLine(image, QPoint(bob.center().x() + 1, bob.bottom() - 1)));
    EXPECT_TRUE(isLine(image, QPoint(bob.center().x(), bob.bottom() + 1)));
}

TEST(OrgChart, ShowVerticalScrollPlacesTheHeaderBarWhereTheFormSays)
{
    Chart c;
    c.chart.SetHeaderItems({"Boss"});
    int headerAsked = 0;
    c.chart.OnShowScrollHeader = [&](QObject *, TdxOcNode *, bool &canShown) {
        ++headerAsked;
        canShown = true;
    };
    bool allow = false;
    const QRect bounds(40, 30, 20, 60);
    QList<QPair<TdxOcNode *, QPoint>> asked;
    // The permission arrives false and the rectangle empty on each call, so a handler that sets
    // nothing means no bar. The point passed is the mouse position of the move.
    c.chart.OnShowVerticalScroll = [&](QObject *sender, TdxOcNode *node, int x, int y, bool &a, QRect &r) {
        EXPECT_EQ(sender, &c.chart);
        EXPECT_FALSE(a);
        EXPECT_TRUE(r.isEmpty());
        asked << qMakePair(node, QPoint(x, y));
        a = allow;
        r = bounds;
    };
    TOrgChartScrollBar *bar = c.chart.HeaderBar();
    const QPoint onBoss = c.chart.NodeClientRect(c.boss).topLeft() + QPoint(10, 5);
    c.chart.MouseMoveAt(onBoss);
    // The refusal is final: the chart does not fall back to OnShowScrollHeader, although that
    // handler would say yes.
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(headerAsked, 0); // the top strip is the form's now
    allow = true;
    c.chart.MouseMoveAt(onBoss);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry(), bounds);
    // A visible bar stays where it is; a refusal hides it.
    const QPoint onAnn = c.centre(c.ann);
    c.chart.MouseMoveAt(onAnn);
    EXPECT_EQ(bar->geometry(), bounds);
    allow = false;
    c.chart.MouseMoveAt(onAnn);
    EXPECT_FALSE(bar->isVisible());
    c.chart.MouseMoveAt(QPoint(2, 2)); // on no node: not asked
    // Four calls for five moves. Ann was asked about even while the bar was already up, and that
    // is how a later refusal can hide it.
    EXPECT_EQ(asked, (QList<QPair<TdxOcNode *, QPoint>>{
                         {c.boss, onBoss}, {c.boss, onBoss}, {c.ann, onAnn}, {c.ann, onAnn}}));
}

TEST(OrgChart, TheCloseButtonLooksPressedAndHot)
{
    Chart c;
    TOrgChartStatusBar *bar = c.chart.StatusBar();
    bar->SetCaption("Filtered");
    c.chart.UpdateScrollPos();
    TOrgChartStatusBarButton *button = bar->CloseButton;
    ASSERT_TRUE(button->isVisible());
    const QColor face(240, 240, 240), frame(100, 100, 100), window(255, 255, 255), text(0, 0, 0);
    // Two pixels are enough to tell the three looks apart: face with text, window with frame when
    // hot, frame with window when pressed.
    const auto look = [&] {
        const QImage image = button->grab().toImage();
        // The fill at a corner and the cross on its diagonal.
        return qMakePair(image.pixelColor(0, 0), image.pixelColor(4, 4));
    };
    EXPECT_EQ(look(), qMakePair(face, text));

    // The pointer enters through the window system.
    QWindow *window_ = c.chart.window()->windowHandle();
    ASSERT_NE(window_, nullptr);
    // The pointer is first put outside the button, so that the next move really enters it.
    // Positions are relative to the window, hence mapTo().
    QTest::mouseMove(window_, QPoint(c.chart.width() / 2, 5));
    QTest::mouseMove(window_, button->mapTo(c.chart.window(), QPoint(6, 5)));
    // Moves sent to a window may arrive later, so the test waits for the state instead of reading
    // it at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(button->Hot()); }));
    EXPECT_EQ(look(), qMakePair(window, frame));
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(6, 5));
    EXPECT_TRUE(button->Pressed());
    // The pointer is still over the button, so the pressed look takes precedence over the hot one.
    EXPECT_EQ(look(), qMakePair(frame, window));
    int clicks = 0;
    c.chart.OnStatusBarCloseBtnClick = [&](QObject *) { ++clicks; };
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(30, 5)); // released outside: no click
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->Pressed());
    QTest::mouseMove(window_, QPoint(c.chart.width() / 2, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!button->Hot()); }));
    EXPECT_EQ(look(), qMakePair(face, text));
}
