// Tool tips of the tree list: the texts, when a cell goes to the shared web hint, when the own hint
// window shows and where, its size, the hour-grid lines, and hiding.
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsMultyType.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "treelist/QelTreeList.h"
#include "treelist/QelTreeListHooks.h"
#include "treelist/hints/QelHintControl.h"

#include <QPixmap>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace
{

// The web hint's calls as the tree list makes them.
struct WebHintCall {
    QRect rect;
    QString text, fallback;
    bool cellHint = false;
};

// One shown tree list with two columns and two nodes, whose web hint calls are collected in
// webCalls instead of opening a window. Member order matters: hooks is declared last, so its scope
// starts after tree and webCalls exist, before the constructor body shows the tree, and ends
// before either of them is destroyed.
struct HintTree {
    TQelTreeList tree;
    QList<WebHintCall> webCalls;
    TdxTreeListNode *n, *m;
    QelTreelistColumn *name, *value;
    // The web hint is recorded and the screen is 800 by 600.
    static TQelTreeListHooks hooksOf(HintTree *t)
    {
        // Starts from a copy of the hooks in force, so that just the two replaced below differ and
        // the others keep working as they did.
        TQelTreeListHooks hooks = TreeListHooks();
        // The lambda keeps the pointer, so a HintTree has to stay where it was built for as long
        // as its hooks are installed.
        hooks.ShowWebHint = [t](QWidget *control, const QRect &rect, const QString &text, const QString &,
                                const QString &fallback, bool cell) {
            EXPECT_EQ(control, &t->tree);
            t->webCalls.append({rect, text, fallback, cell});
        };
        // A fixed screen makes the edge arithmetic in the window tests independent of the monitor
        // the tests run on.
        hooks.HintScreenRect = [] { return QRect(0, 0, 800, 600); };
        return hooks;
    }
    // Runs while the HintTree is still being built. That works because hooksOf just stores the
    // pointer and reads no member through it.
    const TTreeListHooksScope hooks{hooksOf(this)};
    HintTree()
    {
        QPixmap image(16, 16);
        image.fill(Qt::green);
        tree.Images = {QIcon(image)};
        name = new QelTreelistColumn(&tree);
        name->Caption = "Name";
        value = new QelTreelistColumn(&tree);
        value->Caption = "Value";
        // The width is chosen for the texts used here: "short" fits into 80 pixels, a run of 60
        // letters w does not.
        value->SetWidth(80);
        n = tree.Add();
        n->SetStrings(0, "N");
        n->SetStrings(1, "short");
        // The image gives this node's first cell an image area, which the own-window tests hover
        // as column -1.
        n->SetImageIndex(0);
        m = tree.Add();
        m->SetStrings(0, "M");
        m->SetStrings(1, "other");
        tree.resize(400, 300);
        tree.show();
        // Cell rects and hit tests need the real layout, so the constructor waits for the window.
        // It uses EXPECT because gtest's ASSERT macros return from the function and cannot be used
        // in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&tree));
    }
    QPoint cell(TdxTreeListNode *node, int column) const { return tree.CellRect(node, column).center(); }
    void hover(const QPoint &p)
    {
        // Hands the hit straight to the mouse move handler with no button held. The real cursor
        // stays where it is, so a test that depends on the cursor's position has to set it as
        // well.
        tree.MouseMoveWithButtons(tree.GetHitInfo(p), Qt::NoButton, Qt::NoModifier);
    }
};

} // namespace

TEST(TreeTooltipText, NodeTextsComeFromThePageOrTheCell)
{
    HintTree t;
    // Starts filled, so the first check proves that a missing node clears the text and does not
    // merely leave it alone.
    QString text = "x";
    bool summary = false;
    t.tree.GetNodeTooltipText(nullptr, 1, text, summary);
    EXPECT_EQ(text, "");
    t.tree.GetNodeTooltipText(t.n, 1, text, summary);
    EXPECT_EQ(text, "short");
    t.tree.GetNodeTooltipText(t.n, -1, text, summary);
    EXPECT_EQ(text, "") << "the image area has no cell text";

    t.tree.OnGetNodeTooltip = [](QObject *, TdxTreeListNode *, int column, QString &tip, bool &isSummary,
                                 bool &done) {
        // For column 1 the handler is done with an empty tip, and the cell text must not come back
        // in its place. For column -1 it leaves done false, yet its tip and its summary flag still
        // reach the caller.
        done = column == 1;
        tip = column == 1 ? QString() : QString("page");
        isSummary = column == -1;
    };
    t.tree.GetNodeTooltipText(t.n, 1, text, summary);
    EXPECT_EQ(text, "") << "a handler that is done keeps its empty text";
    t.tree.GetNodeTooltipText(t.n, -1, text, summary);
    EXPECT_EQ(text, "page");
    EXPECT_TRUE(summary);
}

TEST(TreeTooltipText, HeaderTextsTakeTheHintTheCaptionAndTheHomeBand)
{
    HintTree t;
    QString text;
    t.tree.GetHeaderTooltipText(1, text);
    EXPECT_EQ(text, "Value");
    EXPECT_EQ(t.value->Hint, "Value") << "the caption becomes the hint for good";
    // The first call has already stored "Value" in Hint, and a filled Hint goes before the
    // caption, so the new caption does not reach the tip.
    t.value->Caption = "Renamed";
    t.tree.GetHeaderTooltipText(1, text);
    EXPECT_EQ(text, "Value");

    // Adds bands until there are two, whatever number the tree list starts with.
    while (t.tree.BandCount() < 2)
        t.tree.AddBand();
    t.tree.Bands(0)->Caption = "Costs";
    t.tree.Bands(1)->Caption = "Other";
    // The column belongs to band 0 but now stands in band 1. The tip then starts with the caption
    // of the home band, "Costs", and not with that of the band it is shown in.
    t.value->HomeBandIndex = 0;
    t.value->SetBandIndex(1);
    t.tree.GetHeaderTooltipText(1, text);
    EXPECT_EQ(text, "Costs - Value");

    t.tree.OnGetHeaderTooltip = [](QObject *, int, QString &tip, bool &done) {
        tip = "page";
        done = true;
    };
    // The handler's text replaces the whole tip, including the home band prefix of the call
    // before.
    t.tree.GetHeaderTooltipText(1, text);
    EXPECT_EQ(text, "page");
}

TEST(TreeTooltipShow, CellsGoToTheWebHintOnlyWhenTheirTextDoesNotShow)
{
    // The field shown tells whether a web hint call is expected. With asFallback the cell text
    // travels in the fallback argument and the text argument stays empty.
    struct Case {
        const char *name;
        QString text;
        bool alwaysShowHint, webToolTip;
        bool shown;
        bool asFallback;
    };
    // Either a text that does not show in full or one of the two column flags causes a call. The
    // last row has both flags set and still expects none, because there is nothing to show.
    const Case cases[] = {
        {"a fitting text", "short", false, false, false, false},
        {"a text wider than the cell", QString(60, u'w'), false, false, true, false},
        {"a multi-line text", "one\r\ntwo", false, false, true, false},
        {"AlwaysShowHint", "short", true, false, true, false},
        {"AlwaysShowHint with blanks only", "   ", true, false, false, false},
        {"web tool tip column", "short", false, true, true, true},
        {"an empty text", "", true, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh tree list for each case starts without recorded calls and without a remembered
        // hint cell from the case before.
        HintTree t;
        t.n->SetStrings(1, c.text);
        t.value->AlwaysShowHint = c.alwaysShowHint;
        t.value->QelShowWebToolTip = c.webToolTip;
        t.hover(t.cell(t.n, 1));
        // Has to stop the test on a wrong count, since the checks below read webCalls[0].
        ASSERT_EQ(t.webCalls.size(), c.shown ? 1 : 0);
        if (c.shown) {
            EXPECT_EQ(t.webCalls[0].rect, t.tree.CellRect(t.n, 1));
            EXPECT_TRUE(t.webCalls[0].cellHint);
            EXPECT_EQ(t.webCalls[0].text, c.asFallback ? QString() : c.text);
            EXPECT_EQ(t.webCalls[0].fallback, c.asFallback ? c.text : QString());
        }
        // The hint cell is remembered for any text that is not empty, even when no call is made:
        // "short" and the three blanks both leave a rect behind.
        EXPECT_EQ(t.tree.HintCellRect().isEmpty(), c.text.isEmpty());
        EXPECT_FALSE(t.tree.HintTimer()->isActive()) << "ordinary cells leave the own window alone";
    }
}

TEST(TreeTooltipShow, AMultiTypeCheckCellShowsNothing)
{
    HintTree t;
    // AlwaysShowHint would bring up a tip for the text "Y" in an ordinary column. The check type
    // has to win over it.
    auto *multy = new QelTreeListMultyTypeColumn(&t.tree);
    multy->SetQelMultyTypeColumnType(pmtCheck);
    multy->AlwaysShowHint = true;
    t.n->SetStrings(multy->Index(), "Y");
    // The column was added after the tree list was shown, so the layout is refreshed before the
    // cell's rect is read.
    t.tree.RefreshLayout();
    // Calls the preparation directly with point, column and node, so no hit test decides whether
    // it is reached.
    t.tree.PrepareNodeHint(t.cell(t.n, multy->Index()).x(), t.cell(t.n, multy->Index()).y(), multy->Index(),
                           t.n);
    EXPECT_TRUE(t.webCalls.isEmpty());
    EXPECT_TRUE(t.tree.HintCellRect().isEmpty());
}

TEST(TreeTooltipShow, TheImageAreaUsesTheOwnWindowInsideTheScreen)
{
    HintTree t;
    // The image area counts as a summary unless the page says otherwise.
    t.tree.OnGetNodeTooltip = [](QObject *, TdxTreeListNode *, int column, QString &tip, bool &isSummary,
                                 bool &done) {
        if (column == -1) {
            tip = "first\rsecond line";
            // Without this the image area would be in summary mode, where the timer runs for 500
            // milliseconds instead of HintPause.
            isSummary = false;
            done = true;
        }
    };
    const QRect first = t.tree.CellRect(t.n, 0);
    // One pixel inside the left edge of the first cell is where the image lies. The hit type check
    // below stops the test if the layout ever moves it.
    const QPoint icon(first.left() + 1, first.center().y());
    ASSERT_EQ(t.tree.GetHitInfo(icon).hitType, htIcon);
    t.hover(icon);
    ASSERT_NE(t.tree.HintControl(), nullptr);
    EXPECT_TRUE(t.webCalls.isEmpty());
    EXPECT_TRUE(t.tree.HintTimer()->isActive());
    EXPECT_EQ(t.tree.HintTimer()->interval(), t.tree.HintPause);
    EXPECT_FALSE(t.tree.HintControl()->isVisible()) << "the window waits for the timer";
    EXPECT_GT(t.tree.HintCellRect().width(), 0);
    // What is armed is the image's part of the cell and not the whole cell, so moving on to the
    // text counts as leaving it.
    EXPECT_LT(t.tree.HintCellRect().width(), first.width());
    EXPECT_TRUE(t.tree.HintCellRect().contains(icon));
    const QRect armed = t.tree.HintCellRect();
    // The window's normal place is 20 pixels below the mouse point, in screen coordinates.
    const QPoint at = t.tree.mapToGlobal(QPoint(icon.x(), icon.y() + 20));
    const QRect window = t.tree.HintControl()->geometry();
    // The normal place is checked just when the window fits there. The limits are 4 pixels from
    // the right edge and 30 from the bottom: a window 100 wide fits up to x = 696, as 696 + 100 =
    // 796.
    if (at.x() + window.width() <= 800 - 4 && at.y() + window.height() <= 600 - 30) {
        EXPECT_EQ(window.topLeft(), at);
    }
    QRect needed;
    t.tree.HintControl()->CalcHintSize(needed);
    // The window already has its final size while it is still hidden, so the timer merely has to
    // show it.
    EXPECT_EQ(window.size(), needed.size());

    // Moving inside the armed cell changes nothing.
    t.hover(icon + QPoint(1, 0));
    EXPECT_TRUE(t.tree.HintTimer()->isActive());
    EXPECT_EQ(t.tree.HintCellRect(), armed);

    // The timer shows the window while the mouse stays in the cell.
    QCursor::setPos(t.tree.mapToGlobal(icon));
    // Not every platform lets a program move the cursor. Where the move had no effect, this part
    // is skipped, because the window shows only while the mouse is in the cell.
    if (QCursor::pos() == t.tree.mapToGlobal(icon)) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return t.tree.HintControl()->isVisible(); }, 3000));
        EXPECT_FALSE(t.tree.HintTimer()->isActive());
        t.tree.HideNodeHint();
        t.hover(icon);
    }

    // A small screen pulls the window back from its right and bottom edges.
    t.tree.HideNodeHint();
    // The small screen is laid out from the tree list's own place, so that its edges cut close to
    // the image wherever the window system put the tree list.
    const QPoint origin = t.tree.mapToGlobal(QPoint(0, 0));
    TQelTreeListHooks smallScreen = TreeListHooks();
    smallScreen.HintScreenRect = [origin] { return QRect(0, 0, origin.x() + 60, origin.y() + 40); };
    // Nests inside the scope of HintTree. As smallScreen was copied from the current hooks, web
    // hint calls are still recorded in t.
    const TTreeListHooksScope scope(smallScreen);
    t.hover(icon);
    const QRect pulled = t.tree.HintControl()->geometry();
    // QRect::right() is the last pixel inside, hence the -1; then come the margin of 4 and one
    // pixel of tolerance. With origin.x() at 100 the window may reach 156. The bottom works the
    // same with a margin of 30.
    EXPECT_LE(pulled.right(), origin.x() + 60 - 1 - 4 + 1);
    EXPECT_LE(pulled.bottom(), origin.y() + 40 - 1 - 30 + 1);

    // Leaving the cell hides and disarms.
    t.hover(t.cell(t.m, 1));
    EXPECT_FALSE(t.tree.HintTimer()->isActive());
    EXPECT_FALSE(t.tree.HintControl()->isVisible());
}

TEST(TreeTooltipShow, ASummaryForTheImageAreaWaitsHalfASecond)
{
    HintTree t;
    // The handler does not touch the summary flag, so the image area's default applies: summary
    // mode and the fixed interval of 500 milliseconds.
    t.tree.OnGetNodeTooltip = [](QObject *, TdxTreeListNode *, int, QString &tip, bool &, bool &done) {
        tip = "table";
        done = true;
    };
    const QRect first = t.tree.CellRect(t.n, 0);
    t.hover(QPoint(first.left() + 1, first.center().y()));
    EXPECT_TRUE(t.tree.HintTimer()->isActive());
    EXPECT_EQ(t.tree.HintTimer()->interval(), 500);
    EXPECT_TRUE(t.tree.HintControl()->SummaryMode());

    t.tree.HideNodeHint();
    EXPECT_FALSE(t.tree.HintTimer()->isActive());
    EXPECT_TRUE(t.tree.HintCellRect().isEmpty());
    EXPECT_FALSE(t.tree.HintControl()->isVisible());
}

TEST(TreeTooltipLife, ATreeListFreedWhileItsHintWaitsLeavesNoTimerOrWindowBehind)
{
    // Held by pointer so that the test decides when the tree list dies, namely while its timer is
    // still running.
    auto t = std::make_unique<HintTree>();
    t->tree.OnGetNodeTooltip = [](QObject *, TdxTreeListNode *, int, QString &tip, bool &, bool &done) {
        tip = "table";
        done = true;
    };
    const QRect first = t->tree.CellRect(t->n, 0);
    t->hover(QPoint(first.left() + 1, first.center().y()));
    ASSERT_TRUE(t->tree.HintTimer()->isActive());
    // A QPointer turns null when its object is destroyed, which is how the test sees that the
    // window went with the tree list.
    QPointer<TQelHintControl> window = t->tree.HintControl();
    ASSERT_FALSE(window.isNull());
    bool timerFreed = false;
    // The timer's end is noticed through its destroyed signal. The lambda writes to a local
    // variable, which is fine because t.reset() below runs while that variable still exists.
    QObject::connect(t->tree.HintTimer(), &QObject::destroyed, [&] { timerFreed = true; });

    t.reset();
    EXPECT_TRUE(timerFreed);
    EXPECT_TRUE(window.isNull());
    QTest::qWait(700); // past the armed interval: nothing fires on the freed tree list
}

TEST(TreeTooltipShow, ContextMenuMouseLeaveAndAPressHideTheTip)
{
    HintTree t;
    t.tree.OnGetNodeTooltip = [](QObject *, TdxTreeListNode *, int column, QString &tip, bool &, bool &done) {
        tip = column == -1 ? "a\rb" : QString();
        done = true;
    };
    const QRect first = t.tree.CellRect(t.n, 0);
    const QPoint icon(first.left() + 1, first.center().y());
    // Counts the page's own leave handler. The value 1 after the second way shows that the context
    // menu did not call it, and that DoMouseLeave both hides the tip and passes the event on.
    int left = 0;
    t.tree.OnMouseLeave = [&](QObject *) { ++left; };
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        // Arms the timer anew each time round. The second hover at the same point takes effect
        // because the first way emptied the remembered cell; a move inside an armed cell would
        // change nothing.
        t.hover(icon);
        ASSERT_TRUE(t.tree.HintTimer()->isActive());
        if (way == 0) {
            bool handled = false;
            t.tree.DoContextPopup(icon, handled);
        } else {
            t.tree.DoMouseLeave();
            EXPECT_EQ(left, 1);
        }
        EXPECT_FALSE(t.tree.HintTimer()->isActive());
        EXPECT_TRUE(t.tree.HintCellRect().isEmpty());
    }
}

TEST(TreeHintWindow, SizesOfTextAndSummaryTable)
{
    HintTree t;
    TQelHintControl hint(&t.tree);
    hint.SetTreeList(&t.tree);
    hint.SetText("text");
    QRect r;
    hint.CalcHintSize(r);
    const QFontMetrics metrics(hint.font());
    EXPECT_EQ(r.topLeft(), QPoint(0, 0));
    // The expected width is a fixed 4, the text's width when wrapped at MaxTextWidth, and Margin
    // once on each side.
    EXPECT_EQ(
        r.width(),
        4 + metrics.boundingRect(QRect(0, 0, hint.MaxTextWidth, 1000), Qt::TextWordWrap, "text").width() +
            2 * hint.Margin);
    EXPECT_FALSE(hint.IsMultiLine());
    hint.SetText("a\rb");
    EXPECT_TRUE(hint.IsMultiLine());

    // A long text wraps at MaxTextWidth.
    hint.SetText(QString(400, u'x').replace(QRegularExpression("(x{9})x"), "\\1 "));
    hint.CalcHintSize(r);
    EXPECT_LE(r.width(), 4 + hint.MaxTextWidth + 2 * hint.Margin);

    hint.SetSummaryMode(true);
    EXPECT_FALSE(hint.HourGridMode());
    // The value has 60 characters. CalcHintSize shortens it in the row itself to the first 50
    // followed by three dots, so the row is read back after the call.
    hint.AddRow({16, "Cost", QString(60, u'9')});
    // A caption of "-" makes a separator row, whose height becomes 5 whatever height it was added
    // with.
    hint.AddRow({16, "-", ""});
    hint.AddRow({16, "Work", "5h"});
    hint.CalcHintSize(r);
    EXPECT_EQ(hint.GetRow(0).Value, QString(50, u'9') + "...");
    EXPECT_EQ(hint.GetRow(1).Height, 5);
    // Row heights 16, 5 and 16 plus the fixed 4 and 6 give 47.
    EXPECT_EQ(r.height(), 16 + 5 + 16 + 4 + 6);
    EXPECT_EQ(r.width(), 4 + hint.CaptionWidth + hint.ValueWidth + 14);
    EXPECT_EQ(hint.CaptionWidth,
              std::max(metrics.horizontalAdvance("Cost"), metrics.horizontalAdvance("Work")));

    // The two modes exclude each other: turning the hour grid on turns the summary off.
    hint.SetHourGridMode(true);
    EXPECT_FALSE(hint.SummaryMode());
    hint.hide();
    EXPECT_EQ(hint.RowCount(), 0) << "hiding clears the rows";
    EXPECT_EQ(hint.CaptionWidth, 0);
}

TEST(TreeHintWindow, HourGridLinesBySlots)
{
    HintTree t;
    TQelHintControl hint(&t.tree);
    THourGridHintCaptions captions;
    // Slot A stands for "Planned" with "Actual" under it, slot B for "Booked" and slot C for
    // "Free". No fourth caption is set, which the last check relies on.
    captions.FirstValueHintCaption = "Planned";
    captions.UnderlineValueHintCaption = "Actual";
    captions.SecondValueHintCaption = "Booked";
    captions.ThirdValueHintCaption = "Free";
    struct Case {
        const char *name;
        TShowState state;
        QString text;
        QString expected;
    };
    // The text comes first, then "\n\r" between the parts, and each caption carries a leading
    // question mark. For "8h" with slots B and C that gives 8h, ?Booked and ?Free. With three
    // slots the text and its separator stay but the captions are dropped.
    const Case cases[] = {
        {"one slot", ShowSlotBit(ssSlotB), "8h", "8h\n\r?Booked"},
        {"two slots", TShowState(ShowSlotBit(ssSlotB) | ShowSlotBit(ssSlotC)), "8h",
         "8h\n\r?Booked\n\r?Free"},
        {"slot A adds the underlined caption", ShowSlotBit(ssSlotA), "8h", "8h\n\r?Planned\n\r?Actual"},
        {"three slots add no captions",
         TShowState(ShowSlotBit(ssSlotB) | ShowSlotBit(ssSlotC) | ShowSlotBit(ssSlotD)), "8h", "8h\n\r"},
        {"an empty text has no first separator", ShowSlotBit(ssSlotB), "", "?Booked"},
    };
    // One hint serves all cases in turn, so loading captions must also replace the slots left from
    // the case before.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        captions.ShowState = c.state;
        hint.LoadHourGridCaptions(captions);
        hint.SetText(c.text);
        EXPECT_EQ(hint.HourGridText(), c.expected);
    }
    EXPECT_EQ(hint.FourthCaption, "") << "an empty caption stays empty";
}

TEST(TreeHintWindow, AnHourGridCellUsesTheOwnWindowUnlessItsGridDisablesHints)
{
    HintTree t;
    bool disable = false;
    TQelTreeListHooks hooks = TreeListHooks();
    // Returning false marks a column as an ordinary one. The lambda reads disable by reference, so
    // the change further down counts at the next hover without installing the hooks again.
    hooks.HourGridHintOf = [&](const TdxTreeListColumn *column, THourGridHintCaptions &captions) {
        if (column != t.tree.Columns(1))
            return false;
        captions.DisableHint = disable;
        captions.FirstValueHintCaption = "Planned";
        captions.ShowState = ShowSlotBit(ssSlotA);
        return true;
    };
    const TTreeListHooksScope scope(hooks);
    t.hover(t.cell(t.n, 1));
    EXPECT_TRUE(t.webCalls.isEmpty());
    EXPECT_TRUE(t.tree.HintTimer()->isActive());
    EXPECT_TRUE(t.tree.HintControl()->HourGridMode());
    EXPECT_EQ(t.tree.HintControl()->FirstCaption, "?Planned");

    // Forgets the armed cell. Otherwise the next hover, over the same cell, would be taken for a
    // move inside it.
    t.tree.HideNodeHint();
    disable = true;
    // The ordinary path makes a call just for a text that does not show, so the cell needs one
    // that is too wide; "short" would give no call and prove nothing.
    t.n->SetStrings(1, QString(60, u'w'));
    t.hover(t.cell(t.n, 1));
    EXPECT_FALSE(t.tree.HintTimer()->isActive());
    EXPECT_EQ(t.webCalls.size(), 1) << "like an ordinary cell";
}

TEST(TreeHorizontalScroll, TheArrowsMoveByHScrollStepAndStopAtTheEnds)
{
    HintTree t;
    t.value->SetWidth(3000);
    QScrollBar *bar = t.tree.View()->horizontalScrollBar();
    // The scroll bar's range may follow the new width later, through the event loop. More than 400
    // leaves room for the moves from 200 in both directions.
    ASSERT_TRUE(QTest::qWaitFor([bar] { return bar->maximum() > 400; })) << bar->maximum();
    // The end depends on the layout, so the last row of the table is built from the measured
    // maximum.
    const int end = bar->maximum();
    struct Row {
        const char *name;
        int step; // 0: the default
        int from;
        QAbstractSlider::SliderAction action;
        int to;
    } rows[] = {
        {"default step, right arrow", 0, 200, QAbstractSlider::SliderSingleStepAdd, 220},
        {"default step, left arrow", 0, 200, QAbstractSlider::SliderSingleStepSub, 180},
        {"step 50, right arrow", 50, 200, QAbstractSlider::SliderSingleStepAdd, 250},
        {"step 50, left arrow", 50, 200, QAbstractSlider::SliderSingleStepSub, 150},
        {"step 50, left arrow to the start", 50, 50, QAbstractSlider::SliderSingleStepSub, 0},
        {"step 50, left arrow past the start", 50, 10, QAbstractSlider::SliderSingleStepSub, 0},
        {"step 50, right arrow past the end", 50, end - 10, QAbstractSlider::SliderSingleStepAdd, end},
    };
    EXPECT_EQ(t.tree.HScrollStep, 20);
    for (const Row &row : rows) {
        // The step is set when a row gives one and is not put back afterwards, so the rows for the
        // default step have to come first in the table.
        if (row.step)
            t.tree.HScrollStep = row.step;
        bar->setValue(row.from);
        // Does what a click on the arrow does. The result stays within the range: from 10 with
        // step 50 the bar stops at 0, and from end - 10 it stops at end.
        bar->triggerAction(row.action);
        EXPECT_EQ(bar->value(), row.to) << row.name;
    }
}
