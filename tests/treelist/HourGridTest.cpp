// The hour grid on the broker-bound tree list: day texts, cell texts, day-cell drawing, scrolling,
// the menu and the grid's lifetime against its tree list.
#include "columns/gantt/GanttColumn.h"
#include "columns/hourgrid/QelHourGrid.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "tests/support/GanttDays.h"
#include "tests/support/ScopedClock.h"
#include "treelist/QelTreeList.h"
#include "treelist/QelTreeListHooks.h"
#include "treelist/hints/QelHintControl.h"

#include <QMenu>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

using testsupport::GanttDay;

// A tree list with one ordinary column and a visible, attached hour grid with all four captions.
// Member order matters: the clock is fixed before the grid is made, so the first shown day comes
// from it, and the grid, declared last, is destroyed before the tree list it hooks into.
struct GridTree {
    testsupport::ScopedClock clock{QDate(2024, 3, 4)}; // a Monday
    TQelTreeList tree;
    std::unique_ptr<TQelHourGrid> grid = std::make_unique<TQelHourGrid>();
    GridTree()
    {
        tree.CreateColumn()->Caption = "Name";
        grid->SetFirstValueHintCaption("Planned");
        grid->SetSecondValueHintCaption("Scheduled");
        grid->SetThirdValueHintCaption("Affected");
        grid->SetFourthValueHintCaption("Actual");
        grid->SetVisible(true);
        grid->SetTreeList(&tree);
    }
    // Adds a node marked as a task assignment and gets its day data from the grid. The data
    // argument may be null when the caller has no use for the pointer.
    TdxTreeListNode *node(TSchedData **data = nullptr)
    {
        TdxTreeListNode *n = tree.Add();
        GetNodeData(n)->ElementType = pmeTASK_ASSIGNMENT;
        TSchedData *d = grid->GetSchedData(n);
        if (data)
            *data = d;
        return n;
    }
    // A node whose planned days start on the first shown day.
    TdxTreeListNode *planned(int actualEffort, const QString &text, TSchedData **data)
    {
        // The effort goes in before the text, as setting the text is what finds the day where the
        // effort ends. Unlike in node(), the data argument must not be null.
        TdxTreeListNode *n = node(data);
        (*data)->ActualEffort = actualEffort;
        (*data)->SetPlannedStartDate(grid->FirstDate);
        (*data)->SetPlannedText(text);
        return n;
    }
};

} // namespace

TEST(HourGridDays, DayTextsAreParsedWithinTheirLimit)
{
    // Entries are parted by commas and hold minutes, or a count times minutes; days come out in
    // hours with up to two decimals. "3*480,240" gives three days of 480 / 60 = 8 and one of 240 /
    // 60 = 4, and 20 minutes become 0.33. A count that is zero, negative or unreadable gives no
    // day, while an unreadable or empty value still takes up a day of 0.
    struct Case {
        const char *name;
        QString text;
        std::vector<QString> days;
        int refused;
    } cases[] = {
        {"count and value", "3*480,240", {"8", "8", "8", "4"}, 0},
        {"not a number is a day of 0", "abc", {"0"}, 0},
        {"zero count", "0*480", {}, 0},
        {"negative count", "-2*480", {}, 0},
        {"count not a number", "x*480", {}, 0},
        {"empty entries", ",,", {"0", "0", "0"}, 0},
        {"empty text", "", {}, 0},
        {"decimals", "90,20", {"1.5", "0.33"}, 0},
    };
    for (const Case &c : cases) {
        TSchedData data;
        data.SetPlannedText(c.text);
        EXPECT_EQ(data.PlannedValues, c.days) << c.name;
        EXPECT_EQ(data.PlannedDuration(), int(c.days.size())) << c.name;
        EXPECT_EQ(data.RefusedDays, c.refused) << c.name;
    }
    TSchedData huge;
    // The count is larger than a 32-bit integer holds. The list must stop at MaxDays, with days
    // beyond it counted as refused.
    huge.SetPlannedText("99999999999*480,60");
    EXPECT_EQ(int(huge.PlannedValues.size()), TSchedData::MaxDays);
    EXPECT_GT(huge.RefusedDays, 0);
}

TEST(HourGridDays, ActualEffortFindsItsDay)
{
    TSchedData data;
    data.ActualEffort = 1000;
    data.SetPlannedText("480,480,480");
    // Days 0 and 1 use up 480 + 480 = 960, so an effort of 1000 ends in day 2, 40 minutes in. The
    // flag is a day index from 0, the remainder is in hours.
    EXPECT_EQ(data.ActualFlag, 2);
    EXPECT_DOUBLE_EQ(data.ActualRemainder, 40.0 / 60.0);
    TSchedData exact;
    exact.ActualEffort = 960;
    exact.SetPlannedText("480,480,480");
    // An effort that ends exactly with a day stays on that day: 960 is reached on day 1 and does
    // not open day 2 with a rest of 0.
    EXPECT_EQ(exact.ActualFlag, 1);
    EXPECT_DOUBLE_EQ(exact.ActualRemainder, 0);
    TSchedData beyond;
    beyond.ActualEffort = 5000;
    beyond.SetPlannedText("480,480");
    // 5000 minutes exceed the 960 planned, so the flag is the number of days, one past the last
    // index.
    EXPECT_EQ(beyond.ActualFlag, 2);
}

TEST(HourGridCells, CellTextsBySlots)
{
    GridTree f;
    TSchedData *d = nullptr;
    TdxTreeListNode *n = f.node(&d);
    d->SetPlannedStartDate(f.grid->FirstDate);
    // Trailing commas add days: this text gives 8, 8, 0, 0, 0, the scheduled one 4, 0, 0, and the
    // affected one a single 1. Day 10 lies past all three, which is how an empty cell differs from
    // a day of 0.
    d->SetPlannedText("480,480,0,,");
    d->SetScheduledStartDate(f.grid->FirstDate);
    d->SetScheduledText("240,,0");
    d->AffectedStartDate = f.grid->FirstDate;
    d->SetAffectedText("60");
    struct Case {
        const char *name;
        TShowState state;
        bool fourth;
        int dayIndex;
        QString text;
    } cases[] = {
        {"two values", ssSetA | ssSetB, true, 0, "8/4"},
        {"no scheduled value", ssSetA | ssSetB, true, 1, "8/0"},
        {"two zeros", ssSetA | ssSetB, true, 2, "0/0"},
        {"no value at all", ssSetA | ssSetB, true, 10, ""},
        {"slot B reads scheduled with a fourth caption", ssSetB, true, 0, "4"},
        {"slot B reads affected without it", ssSetB, false, 0, "1"},
        {"slot D reads nothing without it", ssSetD, false, 0, ""},
        {"empty set", 0, true, 0, ""},
    };
    for (const Case &c : cases) {
        // The fourth caption does more than name a value: with it slot B reads the scheduled days,
        // without it the affected ones. So it is set anew for each case, before the text is read.
        f.grid->SetFourthValueHintCaption(c.fourth ? "Actual" : "");
        f.grid->SetShowState(c.state);
        // A fresh string per case keeps the text of the case before out of cells that must stay
        // empty.
        QString text;
        f.grid->GetCellText(n, f.grid->DayColumn(c.dayIndex), text);
        EXPECT_EQ(text, c.text) << c.name;
    }
}

TEST(HourGridCells, PastActualDaysDrawShadedWithADoubleLineAndTwoValuesInTwoColours)
{
    GridTree f;
    TSchedData *d = nullptr;
    // 1000 minutes over days of 480 end in day 2, so days 0 to 2 count as past and day 3 does not.
    TdxTreeListNode *n = f.planned(1000, "480,480,480,480", &d);
    f.grid->SetShowState(ssSetA);
    QImage image(40, 18, QImage::Format_RGB32);
    for (int i = 0; i < 4; ++i) {
        image.fill(Qt::white);
        QPainter p(&image);
        f.grid->DrawDayCell(p, QRect(0, 0, 32, 18), n, f.grid->DayColumn(i), false, Qt::white);
        p.end();
        const bool past = i <= 2;
        // Pixel (1, 1) samples the shaded ground; rows 14 and 13 at the middle of the cell sample
        // the two lines, counted up from its last row, 17. Comparing with the past flag also
        // checks that day 3 shows neither.
        EXPECT_EQ(image.pixelColor(1, 1) == QColor(0xD3, 0xD3, 0xE4), past) << i;
        EXPECT_EQ(image.pixelColor(16, 17 - 3) == QColor(Qt::black), past) << i;
        EXPECT_EQ(image.pixelColor(16, 17 - 4) == QColor(Qt::black), past) << i;
    }
    EXPECT_EQ(f.grid->DayColumnWidth, 32);
}

TEST(HourGridScroll, HoldingTheRightHalfScrollsOneDayPerTickUntilTheLatestFinish)
{
    GridTree f;
    TSchedData *d = nullptr;
    f.node(&d);
    d->SetPlannedStartDate(f.grid->FirstDate);
    d->SetPlannedText("20*480");
    // The finish is exclusive: 20 days end at first + 20. With 14 days in view, the last first day
    // to scroll to is first + 20 - 14 = first + 6, where the scrolling below must end.
    EXPECT_DOUBLE_EQ(f.grid->LatestFinish, f.grid->FirstDate + 20);
    const TDateTime first = f.grid->FirstDate;
    f.grid->ScrollDirection = 2;
    f.grid->StartScroll(); // the first press scrolls by a step of 0
    EXPECT_DOUBLE_EQ(f.grid->FirstDate, first);
    f.grid->StopScroll();
    EXPECT_EQ(f.grid->ScrollTimer()->interval(), 500);
    f.grid->ScrollDirection = 2;
    // This press moves a day at once and the timer carries on, from an interval of 500 ms down to
    // 50 ms by the time three days have passed.
    f.grid->StartScroll();
    EXPECT_DOUBLE_EQ(f.grid->FirstDate, first + 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.grid->FirstDate >= first + 3; }, 3000));
    EXPECT_EQ(f.grid->ScrollTimer()->interval(), 50);
    // Dates count days as doubles, and steps of whole days add up exactly, so a plain comparison
    // is enough.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.grid->FirstDate == first + 6; }, 3000));
    // 150 ms leave room for about three more ticks of 50 ms, so a scroll running past the end
    // would show.
    QTest::qWait(150);
    EXPECT_DOUBLE_EQ(f.grid->FirstDate, first + 6) << "stops where the 14 days reach the latest finish";
    f.grid->StopScroll();
}

TEST(HourGridMenu, ShowItemsAndDates)
{
    GridTree f;
    QMenu *show = f.grid->ShowMenu();
    ASSERT_NE(show, nullptr);
    // Four captions give four single items and six pairs.
    ASSERT_EQ(show->actions().size(), 10);
    EXPECT_EQ(show->actions()[4]->text(), "Planned / Scheduled");
    EXPECT_TRUE(show->actions()[4]->isChecked());
    // Pairs follow the four single items in the order AB, AC, AD, BC, BD, CD, so index 4 is the
    // first pair and index 7 the fourth.
    show->actions()[7]->trigger(); // (B, C)
    EXPECT_EQ(f.grid->ShowState(), ssSetB | ssSetC);
    EXPECT_EQ(f.grid->DayColumnWidth, 56);
    TSchedData *d = nullptr;
    TdxTreeListNode *n = f.node(&d);
    // Ten days from 1 May finish on 11 May, exclusive. No other node has dates, so those of the
    // focused item and of the whole tree list are the same here.
    d->SetPlannedStartDate(GanttDay(2024, 5, 1));
    d->SetPlannedText("10*480");
    f.tree.SetFocusedNode(n);
    f.grid->SetShowState(ssSetA);
    f.grid->MenuCommand(44);
    // The finish goes to the end of the 14 shown days: 11 May less 14 makes 27 April the first
    // day.
    EXPECT_DOUBLE_EQ(f.grid->FirstDate, GanttDay(2024, 5, 11) - 14);
    f.grid->MenuCommand(41);
    EXPECT_DOUBLE_EQ(f.grid->FirstDate, GanttDay(2024, 5, 1));
    f.grid->MenuCommand(45);
    // Today comes from the fixed clock and not from a node's dates.
    EXPECT_DOUBLE_EQ(f.grid->FirstDate, GanttDay(2024, 3, 4));
    f.grid->SetPlannedOnly(true);
    EXPECT_FALSE(show->menuAction()->isVisible());
    EXPECT_EQ(f.grid->ShowState(), ssSetA);
}

TEST(HourGridProperties, ScheduledColourKeepsTheAssignedValue)
{
    TQelHourGrid grid;
    grid.SetScheduledColor(clWhite);
    EXPECT_EQ(grid.ScheduledColor(), clWhite);
}

TEST(HourGridLifetime, ReleaseAndMoveLeaveNothingPointingAtTheGrid)
{
    testsupport::ScopedClock clock{QDate(2024, 3, 4)};
    TQelTreeList first, second;
    first.CreateColumn();
    second.CreateColumn();
    bool ownBand = false;
    // Both handlers are set before the grid attaches, as the test is about getting them back once
    // it leaves. The free handler only counts, so it can be given an object on the stack.
    first.OnCustomDrawBand = [&](TCustomdxTreeList *, int, QPainter &, const QRect &, QColor &, QString &,
                                 bool &) { ownBand = true; };
    int pageFreed = 0;
    first.SetOnFreeNodeObject([&](QObject *) { ++pageFreed; });
    auto grid = std::make_unique<TQelHourGrid>();
    grid->SetAutoDeleteData(true);
    grid->SetTreeList(&first);
    EXPECT_EQ(grid->MenuBuilds, 1);
    // One column of its own plus the 14 day columns.
    EXPECT_EQ(first.ColumnCount(), 15);
    grid->SetTreeList(&second);
    EXPECT_EQ(grid->MenuBuilds, 1) << "the menu is built once";
    EXPECT_EQ(first.ColumnCount(), 1);
    EXPECT_EQ(first.FindBandByName("bandHourGrid"), nullptr);
    EXPECT_EQ(second.ColumnCount(), 15);
    // The first tree list has its own band drawing and free handler back.
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter p(&image);
    QColor colour;
    QString text;
    bool done = false;
    // Called directly, the event must reach the handler set above, not the grid that has moved on.
    first.OnCustomDrawBand(&first, 0, p, QRect(0, 0, 10, 10), colour, text, done);
    EXPECT_TRUE(ownBand);
    TdxTreeListNode *n = first.Add();
    QObject page;
    GetNodeData(n)->UserObject = &page;
    first.DeleteNode(n);
    EXPECT_EQ(pageFreed, 1);
    // Data the grid made goes with the grid, and the node no longer points at it.
    TdxTreeListNode *m = second.Add();
    GetNodeData(m);
    // QPointer turns null when its object is destroyed, so it can still be asked once the grid has
    // gone.
    QPointer<TSchedData> made = grid->GetSchedData(m);
    grid.reset();
    EXPECT_TRUE(made.isNull());
    EXPECT_EQ(GetNodeData(m)->UserObject, nullptr);
    EXPECT_EQ(second.ColumnCount(), 1);
}

TEST(HourGridLifetime, DataTheGridMadeGoesWithClearedNodesAndResetsTheRange)
{
    GridTree f;
    TSchedData *d = nullptr;
    f.node(&d);
    d->SetPlannedStartDate(GanttDay(2024, 5, 1));
    d->SetPlannedText("3*480");
    QPointer<TSchedData> watch(d);
    // 99999 and 0 stand for no dates, a start later and a finish earlier than the dates used here.
    // Clearing the nodes must bring both back, or the range of deleted data would go on limiting
    // the scrolling.
    EXPECT_LT(f.grid->EarliestStart, 99999);
    f.tree.ClearNodes();
    EXPECT_TRUE(watch.isNull());
    EXPECT_DOUBLE_EQ(f.grid->EarliestStart, 99999);
    EXPECT_DOUBLE_EQ(f.grid->LatestFinish, 0);
}

TEST(HourGridLifetime, AGanttColumnAndAnHourGridHookInEitherOrder)
{
    // Qt runs the event filter installed last first, so both orders are tried. When the column
    // hooks second, releasing the grid further down takes out the earlier of the two hooks, and
    // the column must go on working without it.
    for (bool ganttFirst : {true, false}) {
        testsupport::ScopedClock clock{QDate(2024, 3, 4)};
        TQelTreeList tree;
        tree.CreateColumn();
        auto grid = std::make_unique<TQelHourGrid>();
        grid->SetVisible(true);
        TQelGanttColumn *gantt = nullptr;
        if (ganttFirst)
            gantt = new TQelGanttColumn(&tree);
        grid->SetTreeList(&tree);
        if (!ganttFirst)
            gantt = new TQelGanttColumn(&tree);
        tree.resize(900, 300);
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
        gantt->SetWidth(200);
        // The grid's day header scrolls, the Gantt header zones answer: both filters work.
        const QRect dayHeader = tree.ColumnHeaderRect(grid->DayColumn(13)->Index());
        QWidget *viewport = tree.Header()->viewport();
        const QPoint dayPoint = viewport->mapFrom(&tree, dayHeader.center());
        QTest::mouseMove(viewport, dayPoint);
        EXPECT_EQ(grid->ScrollDirection, 2) << ganttFirst;
        const QRect ganttHeader = gantt->GetHeaderRect();
        const QPoint ganttPoint =
            viewport->mapFrom(&tree, QPoint(ganttHeader.left() + 3, ganttHeader.center().y()));
        QTest::mouseMove(viewport, ganttPoint);
        EXPECT_EQ(TQelGanttColumn::HeaderZone(), 0) << ganttFirst;
        gantt->EndMouse();
        grid.reset(); // the column's hook stays
        // Releasing the grid took its 14 day columns away, so the rectangle is asked for again in
        // case the column has moved.
        const QRect moved = gantt->GetHeaderRect();
        QTest::mouseMove(viewport, viewport->mapFrom(&tree, QPoint(moved.right() - 3, moved.center().y())));
        EXPECT_EQ(TQelGanttColumn::HeaderZone(), 1) << ganttFirst;
        gantt->EndMouse();
    }
}

TEST(HourGridCells, BandHeaderMarksTheNextSundaysWithSeparators)
{
    GridTree f; // the first day is a Monday: the next Sunday is six days on
    EXPECT_EQ(f.grid->FirstDayOfWeek, 2);
    QImage image(448, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    f.grid->DrawBand(p, QRect(0, 0, 448, 20), QColor(Qt::lightGray));
    p.end();
    const QRgb shadow = clBtnShadow.ToQColor().rgb();
    // Day 0 is a Monday, so the Sundays are days 6 and 13. The separator is the last pixel before
    // such a day: 6 * 32 - 1 = 191 and 13 * 32 - 1 = 415. The edge at 5 * 32 - 1 = 159, before the
    // Saturday, has none.
    EXPECT_EQ(image.pixel(6 * 32 - 1, 10), shadow);
    EXPECT_EQ(image.pixel(13 * 32 - 1, 10), shadow);
    EXPECT_NE(image.pixel(5 * 32 - 1, 10), shadow);
    EXPECT_NE(f.grid->HourGridBand(), nullptr);
}

TEST(HourGridTooltip, ADayCellArmsTheTreeListsOwnWindowInHourGridModeWithTheGridsCaptions)
{
    GridTree t;
    // The node gets no planned days: hour-grid mode must not depend on a value in the cell.
    TdxTreeListNode *n = t.node();
    t.tree.resize(600, 300);
    t.tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.tree));
    TQelHourGridColumn *day = t.grid->DayColumn(0);
    ASSERT_NE(day, nullptr);
    const QPoint at = t.tree.CellRect(n, day->Index()).center();

    THourGridHintCaptions captions;
    ASSERT_TRUE(TreeListHooks().HourGridHintOf(day, captions));
    EXPECT_EQ(captions.FirstValueHintCaption, "Planned");
    EXPECT_EQ(captions.FourthValueHintCaption, "Actual");
    EXPECT_FALSE(TreeListHooks().HourGridHintOf(t.tree.Columns(0), captions)) << "not a day column";

    t.tree.PrepareNodeHint(at.x(), at.y(), day->Index(), n);
    ASSERT_NE(t.tree.HintControl(), nullptr);
    EXPECT_TRUE(t.tree.HintControl()->HourGridMode());

    // A grid that disables its hint leaves the cell to the ordinary road.
    t.grid->DisableHint = true;
    // The first hint is hidden so that the same cell is prepared afresh with the grid's hint
    // disabled.
    t.tree.HideNodeHint();
    t.tree.PrepareNodeHint(at.x(), at.y(), day->Index(), n);
    EXPECT_FALSE(t.tree.HintControl()->HourGridMode());
}

TEST(HourGridScroll, ScrollingEarlierNeverMovesTheViewLater)
{
    GridTree f;
    const TDateTime earliest = GanttDay(2024, 3, 1);
    // A step earlier is cut short at the earliest start only when the view begins on or after it:
    // from 2 days after, a step of 3 moves 2. A view already before it moves the full step;
    // pulling it to the earliest start would move it later, by 28 days in the four-week case. With
    // no earliest start the view stays. The day offset counts from the local date above, also in
    // that last case.
    struct Case {
        const char *name;
        TDateTime earliestStart;
        int firstAfterEarliest; // days from the earliest start to the first shown day
        int step;
        int expectedMove; // days the first shown day moves
    } cases[] = {
        {"a full step after the earliest start", earliest, 5, 3, -3},
        {"the step ends on the earliest start", earliest, 3, 3, -3},
        {"the step would pass the earliest start", earliest, 2, 3, -2},
        {"on the earliest start", earliest, 0, 3, 0},
        {"a day before the earliest start", earliest, -1, 1, -1},
        {"four weeks before the earliest start", earliest, -28, 3, -3},
        {"no earliest start", 99999, 0, 3, 0},
    };
    for (const Case &c : cases) {
        f.grid->EarliestStart = c.earliestStart;
        const TDateTime first = earliest + c.firstAfterEarliest;
        f.grid->SetFirstDate(first);
        f.grid->ScrollStep = c.step;
        f.grid->ScrollEarlier();
        EXPECT_DOUBLE_EQ(f.grid->FirstDate, first + c.expectedMove) << c.name;
    }
    // Held on the left half, the press scrolls one day earlier, before the earliest start too.
    f.grid->EarliestStart = earliest;
    f.grid->SetFirstDate(earliest - 28);
    // The last case left a step of 3. After StopScroll() a press moves by one day again, here from
    // 28 to 29 days before the earliest start.
    f.grid->StopScroll();
    f.grid->ScrollDirection = 1;
    f.grid->StartScroll();
    f.grid->StopScroll();
    EXPECT_DOUBLE_EQ(f.grid->FirstDate, earliest - 29);
}

TEST(HourGridDays, ANewPlannedTextFindsTheDayOfActualEffortAgain)
{
    // Each case puts two texts into one object, because the day and rest found for the first must
    // not survive the second. With 600,600 the effort of 1000 ends 400 minutes into day 1; four
    // days of 250 reach it exactly on day 3; a single 480 falls short, giving flag 1, the number
    // of days. An effort of -1 means none and sets the flag to -1.
    struct Case {
        const char *name;
        int effort;
        QString text;
        int newEffort;
        QString newText;
        int flag;
        double remainder;
    } cases[] = {
        {"reached a day earlier, with a rest", 1000, "480,480,480", 1000, "600,600", 1, 400.0 / 60.0},
        {"reached a day later, exactly", 1000, "480,480,480", 1000, "250,250,250,250,250", 3, 0},
        {"not reached: after the last day", 1000, "480,480,480", 1000, "480", 1, 0},
        {"same day, a rest where there was none", 960, "480,480,480", 960, "100,1000", 1, 860.0 / 60.0},
        {"same day, no rest where there was one", 1000, "480,480,480", 1000, "480,520", 1, 0},
        {"no actual effort any more", 1000, "480,480,480", -1, "480,480,480", -1, 0},
    };
    for (const Case &c : cases) {
        TSchedData data;
        data.ActualEffort = c.effort;
        data.SetPlannedText(c.text);
        data.ActualEffort = c.newEffort;
        data.SetPlannedText(c.newText);
        EXPECT_EQ(data.ActualFlag, c.flag) << c.name;
        EXPECT_DOUBLE_EQ(data.ActualRemainder, c.remainder) << c.name;
    }
    // The shading follows the new figures.
    GridTree f;
    TSchedData *d = nullptr;
    TdxTreeListNode *n = f.planned(1000, "480,480,480,480", &d);
    // Only the text changes, and the stored effort of 1000 is placed again. Day 0 now takes all of
    // it, so the three past days shrink to one.
    d->SetPlannedText("1000,480,480,480");
    f.grid->SetShowState(ssSetA);
    for (int i = 0; i < 4; ++i) {
        QString text;
        f.grid->GetCellText(n, f.grid->DayColumn(i), text);
        EXPECT_EQ(f.grid->IsPastActual(n, i, text), i == 0) << i;
    }
}

TEST(HourGridMenu, CaptionsSetAfterAttachingBuildTheShowItems)
{
    testsupport::ScopedClock clock{QDate(2024, 3, 4)};
    TQelTreeList tree, other;
    tree.CreateColumn();
    other.CreateColumn();
    auto grid = std::make_unique<TQelHourGrid>();
    // No caption is set yet, so the menu starts with its date items alone; captions set later must
    // add the Show item to this same menu.
    grid->SetTreeList(&tree);
    QMenu *menu = grid->GridMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(grid->ShowMenu(), nullptr);
    // A submenu is listed among its parent's actions as an item with its title, so Show turns up
    // here like the plain items.
    const auto texts = [](QMenu *m) {
        QStringList list;
        for (QAction *a : m->actions())
            list << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return list;
    };
    const QStringList dates{
        "Item Earliest Start", "Item Latest Finish", "-", "Earliest Start", "Latest Finish", "-", "Today"};
    EXPECT_EQ(texts(menu), dates);

    grid->SetFirstValueHintCaption("Planned");
    ASSERT_NE(grid->ShowMenu(), nullptr);
    EXPECT_EQ(texts(grid->ShowMenu()), QStringList{"Planned"});
    EXPECT_EQ(texts(menu), QStringList({"Show", "-"}) + dates);
    // The submenu's items change with each caption, so ShowMenu() is asked again each time, while
    // the pointer to the outer menu is kept throughout.
    grid->SetSecondValueHintCaption("Scheduled");
    EXPECT_EQ(texts(grid->ShowMenu()), QStringList({"Planned", "Scheduled", "Planned / Scheduled"}));
    EXPECT_EQ(texts(menu), QStringList({"Show", "-"}) + dates) << "one Show item";
    EXPECT_EQ(grid->CaptionCount, 1);
    grid->ShowMenu()->actions()[1]->trigger();
    EXPECT_EQ(grid->ShowState(), ssSetB);
    EXPECT_TRUE(grid->ShowMenu()->actions()[1]->isChecked());

    // Without a first caption there is no Show item; with one again while detached, re-attaching shows it.
    grid->SetFirstValueHintCaption("");
    EXPECT_EQ(grid->ShowMenu(), nullptr);
    EXPECT_EQ(texts(menu), dates);
    grid->SetTreeList(nullptr);
    // The caption changes while the grid has no tree list. Attaching must show it without building
    // the menu a second time, and the second caption, set earlier, is still there to form the
    // pair.
    grid->SetFirstValueHintCaption("Booked");
    grid->SetTreeList(&other);
    ASSERT_NE(grid->ShowMenu(), nullptr);
    EXPECT_EQ(texts(grid->ShowMenu()), QStringList({"Booked", "Scheduled", "Booked / Scheduled"}));
    EXPECT_EQ(grid->MenuBuilds, 1);

    // Planned only keeps a rebuilt Show item hidden.
    grid->SetPlannedOnly(true);
    // The new caption changes the Show item while planned only is set, so the hiding must hold for
    // the rebuilt item too and not just at the moment the property is set.
    grid->SetThirdValueHintCaption("Affected");
    EXPECT_FALSE(grid->ShowMenu()->menuAction()->isVisible());
    grid->SetPlannedOnly(false);
    EXPECT_TRUE(grid->ShowMenu()->menuAction()->isVisible());
}

TEST(HourGridMenu, ARightClickTicksTheItemOfTheShowStateOrNone)
{
    testsupport::ScopedClock clock{QDate(2024, 3, 4)};
    TQelTreeList tree;
    tree.CreateColumn()->Caption = "Name";
    auto grid = std::make_unique<TQelHourGrid>();
    grid->SetFirstValueHintCaption("Planned");
    grid->SetSecondValueHintCaption("Scheduled");
    grid->SetVisible(true);
    grid->SetTreeList(&tree);
    TdxTreeListNode *n = tree.Add();
    GetNodeData(n)->ElementType = pmeTASK_ASSIGNMENT;
    tree.resize(700, 300);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    QWidget *viewport = tree.View()->viewport();
    const QPoint cell = viewport->mapFrom(&tree, tree.CellRect(n, grid->DayColumn(3)->Index()).center());
    // Items: Planned, Scheduled, Planned / Scheduled.
    struct Case {
        const char *name;
        TShowState state;
        int ticked; // -1: none
    } cases[] = {
        {"slot A", ssSetA, 0},
        {"slot B", ssSetB, 1},
        {"the pair", ssSetA | ssSetB, 2},
        {"a pair without an item", ssSetB | ssSetC, -1},
        {"three slots", ssSetA | ssSetB | ssSetC, -1},
        {"no slot", 0, -1},
        {"slot A again", ssSetA, 0},
    };
    for (const Case &c : cases) {
        grid->SetShowState(c.state);
        // The ticks are read after a right click, since the show state is set from code here and
        // the opened menu has to reflect it.
        QTest::mousePress(viewport, Qt::RightButton, {}, cell);
        QTest::mouseRelease(viewport, Qt::RightButton, {}, cell);
        ASSERT_TRUE(grid->GridMenu()->isVisible()) << c.name;
        // Hidden before the next case, or its visibility check would pass on the menu left open by
        // this one.
        grid->GridMenu()->hide();
        const QList<QAction *> items = grid->ShowMenu()->actions();
        ASSERT_EQ(items.size(), 3);
        // With -1 no index matches, so all three items must be unticked. The last case checks that
        // the tick of slot A comes back after states that had none.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(items[i]->isChecked(), i == c.ticked) << c.name << " item " << i;
    }
}
