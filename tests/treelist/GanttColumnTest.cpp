// The Gantt column on the broker-bound tree list: records on node data, painting at chosen
// pixels, links, the span index against the scan, mouse, menu, settings file and printing.
#include "columns/gantt/GanttColumn.h"
#include "columns/hourgrid/QelHourGrid.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "tests/support/GanttDays.h"
#include "tests/support/PdfProbe.h"
#include "tests/support/ScopedClock.h"
#include "tests/support/TestSupport.h"
#include "treelist/QelPSTLLnk.h"
#include "treelist/QelTreeList.h"
#include "ui/printing/QelComponentPrinter.h"
#include "ui/printing/QelReportCellLink.h"

#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

using testsupport::GanttDay;

// A tree with a text column and a Gantt column 365 pixels wide whose header starts on 1 January
// 2024. At the yearly zoom it begins with, one day is one pixel, so x is the number of days since
// 1 January: the 11th is at x 10. The clock is declared first, so the date is fixed before the
// tree exists and until it is gone.
struct GanttTree {
    testsupport::ScopedClock clock{QDate(2024, 1, 1)};
    TQelTreeList tree;
    TQelGanttColumn *gantt;
    QImage image{365, 200, QImage::Format_RGB32};

    // Without labels unless the column's defaults are kept.
    explicit GanttTree(bool defaultLabels = false)
    {
        // Fixes the language of dates and numbers, which the label tests compare as text. The
        // destructor sets the C locale rather than the one found here.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        tree.CreateColumn()->Caption = "Name";
        gantt = new TQelGanttColumn(&tree);
        gantt->Loaded();
        gantt->SetWidth(365);
        if (!defaultLabels) {
            gantt->SetShowPercentComplete(false);
            gantt->SetShowFinishDates(false);
        }
        gantt->SetHeaderStart(GanttDay(2024, 1, 1));
    }
    ~GanttTree() { QLocale::setDefault(QLocale::c()); }

    // Adds a row with a planned bar below parent, or at the top level for null. The uid is also
    // the text of column 0, by which the PDF test finds the row again. The type goes on both the
    // node data and the record, so a test can change the record's alone.
    TGanttDataElement *task(TdxTreeListNode *parent, const QString &uid, TDateTime start, TDateTime finish)
    {
        TdxTreeListNode *node = tree.AddChild(parent);
        node->SetStrings(0, uid);
        GetNodeData(node)->Uid = uid;
        GetNodeData(node)->ElementType = pmeTASK;
        TGanttDataElement *r = gantt->GetDataElement(node);
        r->ElementType = pmeTASK;
        r->PlannedStart = start;
        r->PlannedFinish = finish;
        r->HasPlanned = true;
        return r;
    }
    // Paints the header, then the row, into the image.
    void paint(TGanttDataElement *r, const QRect &row, bool selected = false)
    {
        // Cleared to white each time, so a white pixel afterwards means that nothing was drawn
        // there.
        image.fill(Qt::white);
        QPainter p(&image);
        QString text;
        QColor colour;
        QFont font;
        Qt::Alignment alignment;
        tree.DrawColumnHeader(p, QRect(0, 0, 365, 20), gantt->Index()); // through the column's header event
        // Has to follow the header: its painting moves the generation on, and ComputeBar then
        // works the bar out anew. The link slots come next, and PaintRow draws from the finished
        // r->Bar.
        gantt->ComputeBar(r->Node);
        gantt->ArrangeLinkSlots(r);
        gantt->PaintRow(p, row, false, 1, r->Bar.get(), QString(), Qt::white, 0, selected, r->Node);
    }
    QColor at(int x, int y) const { return image.pixelColor(x, y); }
};

} // namespace

// The finish day's own pixel stays open: 11 to 20 January gives start 10 and finish 19, and the
// last filled pixel is 18. In a row 36 high the bar takes the rows 12 to 23, so y 52 to 63 below a
// row top of 40.
TEST(GanttRows, PlannedBarEndsAtItsDaysAndRowHeight36DoublesTheLanes)
{
    GanttTree f;
    TGanttDataElement *r = f.task(nullptr, "T1", GanttDay(2024, 1, 11), GanttDay(2024, 1, 20));
    f.paint(r, QRect(0, 40, 365, 36));
    const QColor planned = f.gantt->PlannedColor().ToQColor();
    EXPECT_EQ(f.gantt->VisibleStartX, 0);
    EXPECT_EQ(r->Bar->PlannedStartX, 10);
    EXPECT_EQ(r->Bar->PlannedFinishX, 19);
    // The outside probes lie one pixel beyond an edge of the bar, so a shift by a single pixel
    // makes at least one probe fail.
    struct Probe {
        const char *name;
        int x, y;
        bool inside;
    } probes[] = {{"first pixel", 10, 52, true},
                  {"last pixel", 18, 63, true},
                  {"right of the finish", 19, 52, false},
                  {"left of the start", 9, 52, false},
                  {"above lane 1 (12 of 36)", 10, 51, false},
                  {"below lane 1 (24 of 36)", 10, 64, false}};
    for (const Probe &p : probes)
        EXPECT_EQ(f.at(p.x, p.y) == planned, p.inside) << p.name;
}

TEST(GanttRows, ZeroTypeDrawsOnlyBackgroundAndWeekendsAreShadedBelowYearly)
{
    GanttTree f;
    TGanttDataElement *r = f.task(nullptr, "T1", GanttDay(2024, 1, 2), GanttDay(2024, 1, 4));
    // Only the record loses its type; the node data still says task.
    r->ElementType = 0;
    f.gantt->SelectZoom(0); // one week over 365 pixels
    // Set again after each change of zoom, so that the pixels below count from 1 January.
    f.gantt->SetHeaderStart(GanttDay(2024, 1, 1));
    f.gantt->SetShowWeekEnds(true);
    f.paint(r, QRect(0, 40, 365, 18));
    const QColor shade(230, 230, 230); // 90 % of white
    // A day is about 52 pixels wide here (365 / 7), so two pixels to the right is still well
    // inside Saturday.
    const int saturday = f.gantt->DateToX(GanttDay(2024, 1, 6)) + 2;
    EXPECT_EQ(f.at(saturday, 45), shade);
    EXPECT_EQ(f.at(f.gantt->DateToX(GanttDay(2024, 1, 3)), 49), QColor(Qt::white)) << "no bar for type 0";
    f.gantt->SelectZoom(3);
    f.gantt->SetHeaderStart(GanttDay(2024, 1, 1));
    f.paint(r, QRect(0, 40, 365, 18));
    // At one day a pixel, x 5 is 6 January, a Saturday, so weekend shading would show exactly
    // here.
    EXPECT_EQ(f.at(5, 45), QColor(Qt::white)) << "no weekends at the yearly level";
}

TEST(GanttRows, MilestoneDiamondAndActualProgress)
{
    GanttTree f;
    // Start and finish on the same day, 31 January, put the milestone at x 30.
    TGanttDataElement *m = f.task(nullptr, "M", GanttDay(2024, 1, 31), GanttDay(2024, 1, 31));
    m->ElementType = pmeMILESTONE;
    m->Duration = 1;
    f.paint(m, QRect(0, 40, 365, 36));
    const QColor planned = f.gantt->PlannedColor().ToQColor();
    EXPECT_EQ(f.at(34, 58), planned) << "the diamond's middle: x + 4, row top + 18";
    EXPECT_EQ(f.at(34, 52), QColor(Qt::white)) << "above the diamond's top";
    // The right extent is the larger of the left extent plus 9 and 39, which is the milestone's x
    // of 30 plus 9.
    EXPECT_EQ(m->Bar->ExtentRightX, m->Bar->ExtentLeftX + 9 > 39 ? m->Bar->ExtentLeftX + 9 : 39);

    TGanttDataElement *t = f.task(nullptr, "T", GanttDay(2024, 1, 1), GanttDay(2024, 1, 10));
    t->ScheduledStart = GanttDay(2024, 1, 1), t->ScheduledFinish = GanttDay(2024, 1, 10),
    t->HasScheduled = true;
    t->ActualStart = GanttDay(2024, 1, 1);
    struct Case {
        int percent;
        // PercentComplete counts hundredths of a percent, so 5000 is 50 %. No progress gives -1.
        // Half of the summed widths, 20, is 10 pixels, which from x 0 end at 9, the pixel of 10
        // January; the finished task ends there too.
        int progressX;
    } cases[] = {{0, -1}, {10000, 9}, {5000, 9}}; // half of scheduled (10) plus planned (10) widths
    for (const Case &c : cases) {
        t->PercentComplete = c.percent;
        // Changing the record does not renew its bar. Without a new generation, ComputeBar would
        // keep the result of the case before.
        f.gantt->RecalcScale(f.gantt->Generation + 1);
        f.gantt->ComputeBar(t->Node);
        EXPECT_EQ(t->Bar->ActualProgressX, c.progressX) << c.percent;
    }
}

TEST(GanttRows, BarsAtBothEdgesOfTheCellFillUpToItsLastPixelAndNoFurther)
{
    // 2024 at the yearly level on 365 pixels: one day a pixel, 31 December (x 365) is past the
    // cell's last pixel (364) but not past the visible end.
    struct Case {
        // outline draws the proposed dates instead of the planned ones, printing is handed to
        // PaintRow, and filled says whether the pixel at x has the bar's colour.
        const char *name;
        TDateTime start, finish;
        bool outline, printing;
        int x;
        bool filled;
    };
    // Most pairs test both sides of an edge. 30 December is at x 364, so a bar finishing that day
    // fills up to 363 and leaves 364 open. A bar that finished on 31 December 2023 lies wholly
    // before x 0 and must not leave a sliver in the first pixel.
    const Case cases[] = {
        {"past the right edge: last pixel", GanttDay(2024, 12, 1), GanttDay(2025, 3, 1), false, false, 364,
         true},
        {"past the right edge: last pixel but one", GanttDay(2024, 12, 1), GanttDay(2025, 3, 1), false, false,
         363, true},
        {"past the right edge, printed: last pixel", GanttDay(2024, 12, 1), GanttDay(2025, 3, 1), false, true,
         364, true},
        {"past the right edge, printed: right of the cell", GanttDay(2024, 12, 1), GanttDay(2025, 3, 1),
         false, true, 365, false},
        {"outline past the right edge, printed: last pixel", GanttDay(2024, 12, 1), GanttDay(2025, 3, 1),
         true, true, 364, true},
        {"outline past the right edge, printed: right of the cell", GanttDay(2024, 12, 1),
         GanttDay(2025, 3, 1), true, true, 365, false},
        {"starts past the last pixel: no sliver on 30 December", GanttDay(2024, 12, 31),
         GanttDay(2024, 12, 31), false, false, 364, false},
        {"starts past the last pixel, printed: nothing right of the cell", GanttDay(2024, 12, 31),
         GanttDay(2024, 12, 31), false, true, 365, false},
        {"ends on 30 December: up to the pixel before", GanttDay(2024, 12, 1), GanttDay(2024, 12, 30), false,
         false, 363, true},
        {"ends on 30 December: its finish pixel stays open", GanttDay(2024, 12, 1), GanttDay(2024, 12, 30),
         false, false, 364, false},
        {"from before the visible start: first pixel", GanttDay(2023, 11, 1), GanttDay(2024, 1, 10), false,
         false, 0, true},
        {"ends the day before the visible start: first pixel", GanttDay(2023, 12, 1), GanttDay(2023, 12, 31),
         false, false, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree for each case, so no bar, scale or option carries over.
        GanttTree f;
        f.gantt->SetShowProposed(c.outline);
        TGanttDataElement *r = f.task(nullptr, "T", c.start, c.finish);
        // Exactly one of the two bars is drawn, so the colour found at the probe can come from
        // that bar only.
        r->HasPlanned = !c.outline;
        r->ProposedStart = c.start, r->ProposedFinish = c.finish;
        // Wider than the 365 pixel cell, so that drawing beyond its right edge can be seen at x
        // 365. The fixture's own image ends at 364.
        QImage image(400, 80, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        f.tree.DrawColumnHeader(p, QRect(0, 0, 365, 20), f.gantt->Index());
        // These three checks hold the test's premise: x counts from the cell's left edge, and 31
        // December falls past the last pixel but within the visible end.
        ASSERT_EQ(f.gantt->VisibleStartX, f.gantt->DateToX(GanttDay(2024, 1, 1)));
        ASSERT_EQ(f.gantt->DateToX(GanttDay(2024, 12, 31)) - f.gantt->VisibleStartX, 365);
        ASSERT_LE(f.gantt->DateToX(GanttDay(2024, 12, 31)), f.gantt->VisibleEndX);
        f.gantt->ComputeBar(r->Node);
        const QRect row(0, 40, 365, 18);
        f.gantt->PaintRow(p, row, c.printing, 1, r->Bar.get(), QString(), Qt::white, 0, false, r->Node);
        p.end();
        // Planned: lane 2 of layout 1 (rows 46 to 51); proposed outline: its top edge in lane 1 (46).
        const QColor colour = (c.outline ? f.gantt->ProposedColor() : f.gantt->PlannedColor()).ToQColor();
        EXPECT_EQ(image.pixelColor(c.x, 46) == colour, c.filled)
            << image.pixelColor(c.x, 46).name().toStdString();
    }
}

// Bars are cached by generation, not by the row's place. The second painting adds one computation
// because its header moves the generation on; the direct call after it finds the bar up to date
// and adds none.
TEST(GanttRows, VerticalScrollingRecomputesNoBar)
{
    GanttTree f;
    TGanttDataElement *r = f.task(nullptr, "T1", GanttDay(2024, 1, 11), GanttDay(2024, 1, 20));
    f.paint(r, QRect(0, 40, 365, 18));
    const qint64 computed = f.gantt->BarsComputed;
    f.paint(r, QRect(0, 0, 365, 18)); // the same row further up; the header paints again
    f.gantt->ComputeBar(r->Node);
    EXPECT_EQ(f.gantt->BarsComputed, computed + 1) << "each header painting moves the generation once";
    // ComputeBar must not move the generation itself, or each row painted would make the bars of
    // the others stale.
    const quint32 g = f.gantt->Generation;
    f.gantt->ComputeBar(r->Node);
    EXPECT_EQ(f.gantt->Generation, g);
    EXPECT_EQ(f.gantt->BarsComputed, computed + 1);
}

TEST(GanttLinks, HiddenPredecessorShowsArrowheadsEightUnitsApart)
{
    GanttTree f;
    f.gantt->WithDependency = true;
    TGanttDataElement *r = f.task(nullptr, "T1", GanttDay(2024, 1, 11), GanttDay(2024, 1, 20));
    // Neither predecessor has a node in the tree, so no line can be routed to it and only an
    // arrowhead is drawn at the bar.
    f.gantt->AddUnloadedLink(r, "Far", "P9", 0);
    f.gantt->AddUnloadedLink(r, "Far2", "P9", 0);
    f.paint(r, QRect(0, 40, 365, 36));
    EXPECT_EQ(r->Links[0]->ArrowStyle(), 1);
    EXPECT_EQ(r->Links[0]->SlotOffset, 0);
    // The second arrowhead moves over by one slot, so the two do not cover each other.
    EXPECT_EQ(r->Links[1]->SlotOffset, 8);
    const int x = r->Bar->ExtentLeftX;
    // Arrowhead tip at SA - h - 1 = 40 + 18 - 6 - 1, base 3 units higher.
    EXPECT_NE(f.at(x, 50), QColor(Qt::white));
    EXPECT_NE(f.at(x + 8, 50), QColor(Qt::white));
    // The tip is at y 51 and the base at 48, so 50 is inside the arrowhead and 46 is above it.
    EXPECT_EQ(f.at(x, 46), QColor(Qt::white));
}

TEST(GanttLinks, SlotsOfHiddenStartLinks)
{
    GanttTree f;
    TGanttDataElement *a = f.task(nullptr, "A", GanttDay(2024, 1, 11), GanttDay(2024, 1, 20));
    TGanttDataElement *b = f.task(nullptr, "B", GanttDay(2024, 2, 1), GanttDay(2024, 2, 9));
    TGanttDataElement *c = f.task(nullptr, "C", GanttDay(2024, 2, 1), GanttDay(2024, 2, 9));
    TGanttDataElement *parent = f.task(nullptr, "P", GanttDay(2024, 3, 1), GanttDay(2024, 3, 9));
    // New parents stay collapsed, so this row and those added below it are hidden.
    TGanttDataElement *hidden = f.task(parent->Node, "H", GanttDay(2024, 3, 1), GanttDay(2024, 3, 9));
    TdxTreeListNode *hiddenNode = hidden->Node;
    // Two outgoing start-to-start links to hidden successors, one hidden incoming start-to-start.
    f.gantt->AddLink(hidden, a, 1);
    // AddLink takes the successor first, then the predecessor; type 1 is start to start. The dates
    // 1 and 2 only fill the record, as this test looks at the slots alone.
    f.gantt->AddLink(f.task(hiddenNode, "H2", 1, 2), a, 1);
    f.gantt->AddLink(a, f.task(hiddenNode, "H3", 1, 2), 1);
    (void)b, (void)c;
    f.gantt->ArrangeLinkSlots(a);
    // Slots lie 5 units apart, outgoing links before incoming ones: 0 and 5 for the two outgoing,
    // 10 for the incoming. Three slots make the left gutter 15.
    EXPECT_EQ(a->BackLinks[0]->SlotOffset, 0);
    EXPECT_EQ(a->BackLinks[1]->SlotOffset, 5);
    EXPECT_EQ(a->Links[0]->SlotOffset, 10);
    EXPECT_EQ(a->LeftGutter, 15);
}

TEST(GanttLinks, VisibleFinishToStartRunsFlatAndTurnsInTheSuccessorsGutter)
{
    GanttTree f;
    TGanttDataElement *pred = f.task(nullptr, "A", GanttDay(2024, 1, 11), GanttDay(2024, 1, 20));
    TGanttDataElement *succ = f.task(nullptr, "B", GanttDay(2024, 3, 1), GanttDay(2024, 3, 9));
    // AddLink returns the successor's incoming record. Its Partner is the outgoing record on the
    // predecessor's side, which RouteOutgoing needs.
    TGanttLink *in = f.gantt->AddLink(succ, pred, 0);
    f.gantt->WithDependency = true;
    f.paint(pred, QRect(0, 40, 365, 18));
    // paint worked out only the predecessor's bar. The route turns beside the successor, so that
    // bar is needed as well.
    f.gantt->ComputeBar(succ->Node);
    const auto route = f.gantt->RouteOutgoing(in->Partner, QRect(0, 40, 365, 18), 1);
    // The turn lies 4 units left of the successor's gutter, so the vertical run touches neither
    // its bar nor its link slots.
    const int G = succ->Bar->ExtentLeftX - (succ->LeftGutter + 4);
    EXPECT_EQ(route.P[1].x(), G);
    EXPECT_EQ(route.P[2].y(), route.P[0].y()) << "one horizontal run at the finish anchor";
    EXPECT_EQ(route.P[4], QPoint(G, 40 + 17 + 1)) << "then down to below the row";
    // The incoming record keeps the x of the vertical run.
    EXPECT_EQ(in->CrossingX, G);
    EXPECT_FALSE(in->IsCrossProject());
}

TEST(GanttLinks, ClearLinksFromEitherSideAndFreedEnds)
{
    GanttTree f;
    // The dates are of no interest here, so any small day numbers do.
    TGanttDataElement *a = f.task(nullptr, "A", 1, 2);
    TGanttDataElement *b = f.task(nullptr, "B", 1, 2);
    TGanttDataElement *c = f.task(nullptr, "C", 1, 2);
    TGanttLink *ab = f.gantt->AddLink(b, a, 0);
    f.gantt->AddLink(c, b, 0);
    EXPECT_EQ(f.gantt->AddLink(a, a, 0), nullptr) << "no link to the row itself";
    // Deleting the predecessor's node leaves the successor's incoming link without partner.
    f.tree.DeleteNode(a->Node);
    ASSERT_EQ(b->GetLinkCount(), 1);
    EXPECT_EQ(b->GetLink(0), ab);
    // Both pointers are cleared because the predecessor's node and records are freed; a value left
    // here would dangle.
    EXPECT_EQ(ab->Partner, nullptr);
    EXPECT_EQ(ab->TargetNode, nullptr);
    EXPECT_EQ(f.gantt->AllLinks().size(), 1u);
    EXPECT_EQ(f.gantt->LinkOrder().back(), ab);
    // Deleting the successor's node frees the predecessor's outgoing record.
    ASSERT_EQ(b->GetBackLinkCount(), 1);
    f.tree.DeleteNode(c->Node);
    // B's outgoing record led to C and goes with it, which leaves B's record as the only one.
    EXPECT_EQ(b->GetBackLinkCount(), 0);
    EXPECT_EQ(f.gantt->RecordCount(), 1);
    f.tree.ClearNodes(); // the last record goes with its node
    EXPECT_EQ(f.gantt->RecordCount(), 0);
    EXPECT_TRUE(f.gantt->AllLinks().empty());
}

TEST(GanttLinks, SpanIndexMatchesTheScanOverExpansionsAndDeletions)
{
    GanttTree f;
    // The fixed seed gives the same tree and links in each run, so a failure can be repeated.
    QRandomGenerator random(7);
    std::vector<TGanttDataElement *> records;
    // The null entry stands for the top level. About one row in four becomes a possible parent,
    // which gives nested branches of different depths.
    std::vector<TdxTreeListNode *> parents{nullptr};
    for (int i = 0; i < 300; ++i) {
        TdxTreeListNode *parent = parents[size_t(random.bounded(int(parents.size())))];
        records.push_back(f.task(parent, QString::number(i), 1, 2));
        if (random.bounded(4) == 0)
            parents.push_back(records.back()->Node);
    }
    for (int i = 0; i < 600; ++i) {
        // The ends are at most 40 rows of the creation order apart, and clamping keeps b within 0
        // to 299. When a equals b, AddLink refuses the link and returns null.
        const int a = random.bounded(300), b = std::clamp(a + random.bounded(-40, 40), 0, 299);
        f.gantt->AddLink(records[size_t(a)], records[size_t(b)], random.bounded(4));
    }
    // Compares the two searches for each visible row, including the order of the links. A failed
    // ASSERT leaves only this lambda, so the later stages still run.
    const auto compare = [&](const char *stage) {
        for (TdxTreeListNode *n = f.tree.TopNode(); n; n = n->GetNextVisible()) {
            std::vector<TGanttLink *> byIndex, byScan;
            f.gantt->PassingLinks(n, byIndex);
            f.gantt->PassingLinksByScan(n, byScan);
            ASSERT_EQ(byIndex, byScan) << stage << " row " << n->Strings(0).toStdString();
        }
    };
    compare("all collapsed");
    f.tree.FullExpand();
    compare("all expanded");
    // Starts at 1 because entry 0 is the null for the top level. Collapsing every third parent
    // mixes open and hidden branches.
    for (size_t i = 1; i < parents.size(); i += 3)
        f.tree.CollapseNode(parents[i]);
    compare("some collapsed");
    // records and parents may hold freed pointers from here on; compare uses only the nodes it
    // reaches from the tree.
    f.tree.DeleteNode(records[5]->Node);
    compare("after a deletion");
}

// The column and the hour grid both keep their object on the node, and whichever asks first has
// it. The other must get null rather than read an object of a foreign type; both orders are
// tested.
TEST(GanttRecords, UserObjectOfAnotherKindIsNeverReadAsARecord)
{
    GanttTree f;
    TQelHourGrid grid;
    grid.SetTreeList(&f.tree);
    TdxTreeListNode *node = f.tree.Add();
    GetNodeData(node)->ElementType = pmeTASK;
    TSchedData *data = grid.GetSchedData(node);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(f.gantt->GetDataElement(node), nullptr);
    TdxTreeListNode *other = f.tree.Add();
    // Called for its effect: the node gets its data before the column is asked for a record.
    GetNodeData(other);
    ASSERT_NE(f.gantt->GetDataElement(other), nullptr);
    EXPECT_EQ(grid.GetSchedData(other), nullptr);
}

TEST(GanttRecords, FreeHandlerCallsTheExtraDataEventAndChainsWithTheHourGrid)
{
    // Runs with either one attached first, because each must pass the freeing of a node on to the
    // handler that was there before it.
    for (bool gridFirst : {false, true}) {
        testsupport::ScopedClock clock{QDate(2024, 1, 1)};
        TQelTreeList tree;
        tree.CreateColumn();
        auto grid = std::make_unique<TQelHourGrid>();
        // The grid then deletes its own data when a node is freed, which the QPointer below shows.
        grid->SetAutoDeleteData(true);
        if (gridFirst)
            grid->SetTreeList(&tree);
        auto *gantt = new TQelGanttColumn(&tree);
        if (!gridFirst)
            grid->SetTreeList(&tree);
        int extra = 0;
        // Counts a call only when it brings exactly the pointer stored in ExtraData. The address
        // of the counter serves as that mark.
        gantt->OnDeleteExtraData = [&](QObject *, void *p) { extra += p == &extra; };
        TdxTreeListNode *a = tree.Add();
        TdxTreeListNode *b = tree.Add();
        GetNodeData(a);
        GetNodeData(b);
        gantt->GetDataElement(a)->ExtraData = &extra;
        // The QPointer becomes null when the object is destroyed, so the deletion can be checked
        // without touching freed memory.
        QPointer<TSchedData> data = grid->GetSchedData(b);
        tree.DeleteNode(a);
        EXPECT_EQ(extra, 1) << gridFirst;
        EXPECT_EQ(gantt->RecordCount(), 0);
        tree.DeleteNode(b);
        EXPECT_TRUE(data.isNull()) << gridFirst;
        // Releasing the grid leaves the column's handler working.
        grid.reset();
        TdxTreeListNode *c = tree.Add();
        GetNodeData(c);
        gantt->GetDataElement(c)->ExtraData = &extra;
        tree.DeleteNode(c);
        EXPECT_EQ(extra, 2) << gridFirst;
    }
}

TEST(GanttSettings, FileRoundTripBadValuesAndAFailedWrite)
{
    testsupport::ScratchDir dir;
    const TGanttSettingsFolderScope settingsFolder(dir.path());
    {
        // Each stage has a tree of its own, so the values read later can come from the file only.
        GanttTree f;
        f.gantt->IniFileSection = "Plan";
        f.gantt->SetShowWeekEnds(true);
        f.gantt->SelectZoom(1);
        f.gantt->SetHeaderStart(GanttDay(2024, 5, 6));
        f.gantt->SaveSettings();
        // Writes at once instead of waiting for the delayed write, so the file can be read on the
        // next line.
        EXPECT_TRUE(f.gantt->FlushSettings());
        const QString text = QString::fromUtf8(dir.read("Gantt.ini"));
        EXPECT_TRUE(text.contains("SelectedZoom=1")) << text.toStdString();
        EXPECT_TRUE(text.contains("HeaderMinDate=2024-05-06")) << text.toStdString();
        EXPECT_TRUE(text.contains("ShowWeekEnds=1"));
    }
    {
        GanttTree f;
        f.gantt->IniFileSection = "Plan";
        f.gantt->LoadSettings();
        // Level 1 differs from the level 3 a new column starts with, so it must have come from the
        // file.
        EXPECT_EQ(f.gantt->ZoomLevel(), 1);
        EXPECT_DOUBLE_EQ(f.gantt->HeaderStart, GanttDay(2024, 5, 6));
        EXPECT_TRUE(f.gantt->ShowWeekEnds());
    }
    // Neither value is usable: there is no zoom level 7, and the date has the wrong form and a
    // trailing letter. The section name matches, so the lines are really read.
    dir.write("Gantt.ini", "[Plan]\nSelectedZoom=7\nHeaderMinDate=05/06/2024x\n");
    {
        GanttTree f;
        f.gantt->IniFileSection = "Plan";
        f.gantt->LoadSettings();
        EXPECT_EQ(f.gantt->ZoomLevel(), 3);
        EXPECT_DOUBLE_EQ(f.gantt->HeaderStart, GanttDay(2024, 1, 1)) << "an unreadable date keeps the start";
        EXPECT_FALSE(f.gantt->SettingsPending()) << "reading writes nothing back";
        // A write that cannot be made (its folder is a file) reports failure and leaves the old
        // file alone.
        const TGanttSettingsFolderScope blocked(dir.file("blocker"));
        // The settings folder now points at a path that is a plain file, so no file can be created
        // below it.
        dir.write("blocker", "not a folder");
        // A real change from level 3 to 0, so that there is something to write.
        f.gantt->SelectZoom(0);
        EXPECT_TRUE(f.gantt->SettingsPending());
        EXPECT_FALSE(f.gantt->FlushSettings());
        EXPECT_EQ(dir.read("blocker"), "not a folder");
        EXPECT_EQ(dir.read("Gantt.ini"), "[Plan]\nSelectedZoom=7\nHeaderMinDate=05/06/2024x\n");
    }
    {
        GanttTree f; // no section: nothing read or written
        f.gantt->SelectZoom(0);
        EXPECT_FALSE(f.gantt->SettingsPending());
    }
}

TEST(GanttSettings, ScrollStepsAndPaintingAreCoalescedIntoOneWrite)
{
    testsupport::ScratchDir dir;
    const TGanttSettingsFolderScope settingsFolder(dir.path());
    GanttTree f;
    f.gantt->IniFileSection = "Plan";
    // Nothing is painted in this test, so the scale is worked out by hand before the first step.
    f.gantt->RecalcScale(f.gantt->Generation + 1);
    // Each round changes both the header start and the earliest date, from 31 December backwards a
    // day at a time, so each round has something new to save.
    for (int i = 0; i < 20; ++i) {
        f.gantt->ScrollOneStep(2);
        f.gantt->LowerEarliestDate(GanttDay(2023, 12, 31) - i);
    }
    // No event loop has run since the first step, so a delayed write cannot have happened yet.
    EXPECT_EQ(f.gantt->SettingsWrites, 0);
    EXPECT_TRUE(f.gantt->SettingsPending());
    QElapsedTimer waited;
    waited.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.gantt->SettingsWrites == 1; }, 2000)) << waited.elapsed();
    // Waits on after the first write, so that a second one would be noticed.
    QTest::qWait(500);
    EXPECT_EQ(f.gantt->SettingsWrites, 1) << "one write for all the steps";
    // The one write must hold the position after the last step, not the one that first asked for
    // saving.
    const QString expected = GanttDayOf(f.gantt->HeaderStart).toString("yyyy-MM-dd");
    EXPECT_TRUE(QString::fromUtf8(dir.read("Gantt.ini")).contains("HeaderMinDate=" + expected));
}

TEST(GanttMenu, EntriesTagsAndCommands)
{
    GanttTree f;
    QMenu *menu = f.gantt->Menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(f.gantt->MenuAction(11)->isVisible()) << "Show Dependencies never shows";
    EXPECT_FALSE(f.gantt->MenuAction(2)->isVisible());
    EXPECT_EQ(f.gantt->MenuAction(1)->text(), "Show Planned ");
    // Tag 24 belongs to zoom level 3, the level at the start, and tag 21 to level 0; choosing one
    // moves the check mark.
    EXPECT_TRUE(f.gantt->MenuAction(24)->isChecked());
    f.gantt->MenuCommand(21);
    EXPECT_EQ(f.gantt->ZoomLevel(), 0);
    EXPECT_TRUE(f.gantt->MenuAction(21)->isChecked());
    EXPECT_FALSE(f.gantt->MenuAction(24)->isChecked());
    EXPECT_FALSE(f.gantt->MenuAction(31)->isEnabled());
    f.gantt->MenuCommand(1); // planned off
    EXPECT_FALSE(f.gantt->ShowPlanned());
    f.gantt->MenuCommand(1); // planned on also shows the expected bar, whose entry was hidden
    EXPECT_TRUE(f.gantt->ShowProposed());
    EXPECT_TRUE(f.gantt->MenuAction(2)->isVisible()) << "the menu was rebuilt";
    // Item Earliest Start with a focused node whose record has none does nothing.
    TGanttDataElement *r = f.task(nullptr, "T", 1, 2);
    f.tree.SetFocusedNode(r->Node);
    // Taken while the record has no earliest start, so the first command 43 must leave the header
    // where it is.
    const TDateTime before = f.gantt->HeaderStart;
    f.gantt->MenuCommand(43);
    EXPECT_DOUBLE_EQ(f.gantt->HeaderStart, before);
    r->EarliestStart = GanttDay(2024, 6, 1);
    f.gantt->MenuCommand(43);
    // The header starts one scroll step before the date, so the date does not stick to the
    // column's left edge.
    EXPECT_DOUBLE_EQ(f.gantt->HeaderStart, GanttDay(2024, 6, 1) - f.gantt->ScrollStep);
    f.gantt->CycleZoom();
    EXPECT_EQ(f.gantt->ZoomLevel(), 3) << "from weekly the cycle jumps to yearly";
}

TEST(GanttMouse, LeftQuarterAutoScrollsEarlierAndSpeedsUpAfterTenTicks)
{
    GanttTree f;
    f.tree.resize(600, 300);
    f.tree.show();
    // Header geometry and mouse events need a window that is really on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.tree));
    f.gantt->SetWidth(400);
    f.gantt->RecalcScale(f.gantt->Generation + 1);
    // Leaves a year to scroll back into; otherwise the limit checked at the end could stop the
    // automatic scrolling at once.
    f.gantt->EarliestDate = GanttDay(2023, 1, 1);
    const QRect header = f.gantt->GetHeaderRect();
    ASSERT_TRUE(header.width() > 0);
    QWidget *viewport = f.tree.Header()->viewport();
    // The header rectangle is in the tree's coordinates, the events go to the header's viewport.
    // Five pixels from the left is inside the left quarter, which is 100 of 400 pixels.
    const QPoint left = viewport->mapFrom(&f.tree, QPoint(header.left() + 5, header.center().y()));
    const TDateTime start = f.gantt->HeaderStart;
    QTest::mouseMove(viewport, left);
    QTest::mousePress(viewport, Qt::LeftButton, {}, left);
    EXPECT_TRUE(f.gantt->IsAutoScrolling());
    EXPECT_EQ(f.gantt->ScrollDirection(), 1);
    // The scrolling runs on a timer, so the test lets events pass until the speed has grown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.gantt->ScrollSpeed() > 1; }, 3000));
    EXPECT_LT(f.gantt->HeaderStart, start);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, left);
    EXPECT_FALSE(f.gantt->IsAutoScrolling());
    // Scrolling earlier stops one and a half steps (dependencies shown) before the earliest date.
    for (int i = 0; i < 400; ++i)
        f.gantt->ScrollOneStep(1);
    // 400 steps are more than the way to the limit, so those left over must not push the start any
    // further.
    EXPECT_DOUBLE_EQ(f.gantt->HeaderStart, GanttDay(2023, 1, 1) - 1.5 * f.gantt->ScrollStep);
}

TEST(GanttMouse, DraggingTheMiddleLeftPansLaterOncePerScrollPixels)
{
    GanttTree f;
    f.gantt->SetWidth(400);
    f.gantt->RecalcScale(f.gantt->Generation + 1);
    f.tree.resize(600, 300);
    f.tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.tree));
    const QRect header = f.gantt->GetHeaderRect();
    const int y = header.center().y(), x = header.center().x();
    // Hovering comes first because it sets the zone under the mouse; the middle of the header is
    // zone 2.
    f.gantt->HeaderHover(x, y);
    EXPECT_EQ(TQelGanttColumn::HeaderZone(), 2);
    f.gantt->HeaderPress(x, y, {});
    const TDateTime start = f.gantt->HeaderStart;
    // Five pixels are below the distance for one pan. The next move is only five pixels further,
    // yet it pans, so the distance counts from the press and not from the last move.
    f.gantt->DragMove(x - 5, y);
    EXPECT_DOUBLE_EQ(f.gantt->HeaderStart, start) << "smaller moves pan nothing";
    f.gantt->DragMove(x - 10, y);
    EXPECT_GT(f.gantt->HeaderStart, start);
    EXPECT_EQ(TQelGanttColumn::DragMode(), 1);
    // Zone and drag mode are static and shared by the columns, so the drag is ended here and not
    // left for the next test.
    f.gantt->EndMouse();
}

TEST(GanttMouse, ContextMenuOverACellOpensTheMenuAndHidesTheTreeListsToolTip)
{
    GanttTree f;
    // One row is enough to have a cell to click.
    f.task(nullptr, "T", 1, 2);
    f.tree.resize(600, 300);
    f.tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.tree));
    const QRect cell = f.tree.CellRect(f.tree.TopNode(), f.gantt->Index());
    ASSERT_TRUE(cell.isValid());
    // The row's summary tool tip is on its way.
    f.tree.OnGetNodeTooltip = [](QObject *, TdxTreeListNode *, int, QString &text, bool &, bool &done) {
        text = QStringLiteral("summary");
        done = true;
    };
    // The pointer rests on the name cell first, away from the Gantt cell where the menu opens.
    const QPoint name = f.tree.CellRect(f.tree.TopNode(), 0).center();
    f.tree.PrepareNodeHint(name.x(), name.y(), -1, f.tree.TopNode());
    // Without a running timer the checks below would prove nothing.
    ASSERT_TRUE(f.tree.HintTimer()->isActive());
    // Hidden before the menu shows, not only by the leave its window causes.
    bool armedAtMenu = true;
    // Reads the timer at the moment the menu is about to show. The flag starts as true, so a
    // signal that never comes also fails the test.
    QObject::connect(f.gantt->Menu(), &QMenu::aboutToShow, &f.tree,
                     [&] { armedAtMenu = f.tree.HintTimer()->isActive(); });
    QWidget *viewport = f.tree.View()->viewport();
    const QPoint local = viewport->mapFrom(&f.tree, cell.center());
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, viewport->mapToGlobal(local));
    // Delivered directly, so the menu is open when the call returns.
    QApplication::sendEvent(viewport, &event);
    EXPECT_TRUE(f.gantt->Menu()->isVisible());
    EXPECT_FALSE(armedAtMenu);
    EXPECT_FALSE(f.tree.HintTimer()->isActive());
    f.gantt->Menu()->hide();
}

TEST(GanttPrinting, AFixturePrintsToPdfAtLineWidthThree)
{
    testsupport::ScratchDir dir;
    GanttTree f;
    f.gantt->WithDependency = true;
    TGanttDataElement *r = f.task(nullptr, "T1", GanttDay(2024, 2, 1), GanttDay(2024, 3, 31));
    f.gantt->AddUnloadedLink(r, "Far", "P9", 0);
    // This node never gets a record, for the case that PrintCell does not handle.
    TdxTreeListNode *bare = f.tree.Add();
    const QString file = dir.file("gantt.pdf");
    {
        // The page has no margins and is rasterised at 96 dots per inch below, so the painter's
        // coordinates can be used as pixels of the image. The block ends the painter before the
        // printer, which completes the file before it is read.
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setFullPage(true);
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&printer);
        // The 3 is the line width that link symbols grow with.
        TQelPainterReportLink link(3);
        f.tree.SetPrintMode(true);
        QString text;
        QColor colour;
        QFont font = f.tree.font();
        Qt::Alignment alignment;
        bool done = false;
        f.gantt->PrintColumnHeader(&link, painter, QRect(0, 0, 365, 30), font, done);
        EXPECT_TRUE(done);
        bool handled = false;
        QString cellText;
        // The row starts at y 30, right below the header, and is 36 high, so its middle is y 48.
        f.gantt->PrintCell(&link, painter, handled, 3, QString(), font, Qt::white, cellText, f.gantt, r->Node,
                           QRect(0, 30, 365, 36));
        EXPECT_TRUE(handled);
        bool bareHandled = false;
        f.gantt->PrintCell(&link, painter, bareHandled, 3, QString(), font, Qt::white, cellText, f.gantt,
                           bare, QRect(0, 66, 365, 36));
        EXPECT_FALSE(bareHandled) << "a node without a record is left to the report link";
        // The column holds the report link during a print call only; kept longer, it could outlive
        // the link.
        EXPECT_EQ(f.gantt->ReportLink(), nullptr);
        f.tree.SetPrintMode(false);
    }
    QProcess text;
    // The dash sends the text to standard output. This tool and the next one must be installed, or
    // the test fails at the wait.
    text.start("pdftotext", {file, "-"});
    ASSERT_TRUE(text.waitForFinished(10000));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains("Jan")) << "header captions printed";
    QProcess raster;
    raster.start("pdftoppm", {"-r", "96", "-png", "-singlefile", file, dir.file("page")});
    ASSERT_TRUE(raster.waitForFinished(20000));
    QImage page(dir.file("page.png"));
    ASSERT_FALSE(page.isNull());
    // 15 February is well inside the bar, away from both ends.
    const int barX = f.gantt->DateToX(GanttDay(2024, 2, 15));
    const QColor bar = page.pixelColor(barX, 30 + 18);
    // Red and blue may differ by less than 40 in sum, which allows for colour changes through the
    // PDF and the raster.
    EXPECT_LT(std::abs(bar.blue() - 255) + std::abs(bar.red() - 0xBF), 40) << "the planned bar";
    // The arrowhead of the hidden predecessor is three times as large: its tip 3 units above the
    // anchor lane, its base 12.
    const int x = r->Bar->ExtentLeftX + 3;
    // The anchor lane is at y 42, the tip at 39 and the base at 30. This point at y 35 is inside
    // the arrowhead, and y 26 further down is above it.
    const QColor inside = page.pixelColor(x, 30 + 18 - 6 - 7);
    EXPECT_TRUE(inside.red() > 200 && inside.green() < 80)
        << "cross-project red" << inside.name().toStdString();
    EXPECT_EQ(page.pixelColor(x, 30 + 18 - 6 - 16), QColor(Qt::white));
}

TEST(GanttMouse, ClickingTheBandHeaderAboveTheColumnStepsTheZoom)
{
    GanttTree f;
    f.tree.AddBand()->Caption = "Plan";
    f.tree.SetShowBands(true);
    int widthNotices = 0;
    // Counts only notices for the Gantt column with a width of 0. One click must send exactly one.
    f.tree.OnColumnWidthChanged = [&](QObject *, int column, int width) {
        widthNotices += column == f.gantt->Index() && width == 0;
    };
    f.tree.resize(600, 300);
    f.tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.tree));
    f.gantt->SelectZoom(0);
    auto *bandHeader = f.tree.findChild<TdxTreeListBandHeader *>();
    ASSERT_NE(bandHeader, nullptr);
    const QRect header = f.gantt->GetHeaderRect();
    // The x comes from the Gantt column and the y from the band header, so the click lands on the
    // band right above the column.
    const QPoint point = bandHeader->mapFrom(&f.tree, QPoint(header.center().x(), bandHeader->height() / 2));
    QTest::mouseClick(bandHeader, Qt::LeftButton, {}, point);
    EXPECT_EQ(f.gantt->ZoomLevel(), 3) << "from weekly the click jumps to yearly";
    EXPECT_EQ(widthNotices, 1);
    QTest::mouseClick(bandHeader, Qt::LeftButton, {}, point);
    // From yearly the next click goes one level down, to 2; only level 0 jumps back to 3.
    EXPECT_EQ(f.gantt->ZoomLevel(), 2);
}

TEST(GanttPrint, TheTreeListReportLinkPrintsTheBarsThroughTheColumn)
{
    GanttTree f;
    f.task(nullptr, "T1", GanttDay(2024, 2, 1), GanttDay(2024, 3, 31));
    f.tree.resize(600, 200);
    f.tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.tree));
    // Lets pending layout and paint events finish before the report is built.
    QCoreApplication::processEvents();
    // Has to come before CreateLink, which finds the link class for the tree in this registry.
    RegisterQelTreeListReportLinks();
    auto link = TdxPSRegistry::CreateLink(&f.tree);
    ASSERT_NE(link, nullptr);
    link->RebuildReport();
    testsupport::ScratchDir dir;
    const QString file = dir.file("tree.pdf");
    TQelComponentPrinter printer;
    ASSERT_TRUE(printer.ExportToPdf(*link, file));
    QProcess raster;
    raster.start("pdftoppm", {"-r", "96", "-png", "-singlefile", file, dir.file("page")});
    ASSERT_TRUE(raster.waitForFinished(20000));
    const QImage page(dir.file("page.png"));
    ASSERT_FALSE(page.isNull());
    // The bar's place on the page depends on the report's layout, so its colour is counted over
    // the whole page.
    int barPixels = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            barPixels += std::abs(c.blue() - 255) + std::abs(c.red() - 0xBF) < 40;
        }
    // At one pixel a day the bar is 59 pixels wide, so 50 is less than a single pixel row of it.
    EXPECT_GT(barPixels, 50) << "the planned bar is on the printed page";
}

namespace
{
// The words of a PDF page inside a horizontal band, in reading order.
std::vector<testsupport::PdfWord> wordsIn(const testsupport::PdfProbe &pdf, int page, double left,
                                          double right, double top, double bottom)
{
    std::vector<testsupport::PdfWord> found;
    for (const testsupport::PdfWord &w : pdf.Words) {
        // The vertical middle decides, so a word whose box reaches slightly into the next row
        // still belongs to one row. Only a word's left edge is checked against left and right, so
        // one that runs out of the band is found too.
        const double middle = (w.YMin + w.YMax) / 2;
        if (w.Page == page && w.XMin >= left && w.XMin < right && middle > top && middle < bottom)
            found.push_back(w);
    }
    return found;
}

QString joined(const std::vector<testsupport::PdfWord> &words)
{
    QStringList texts;
    for (const testsupport::PdfWord &w : words)
        texts << w.Text;
    return texts.join(u' ');
}
} // namespace

TEST(GanttPrint, DefaultLabelsPrintSmallerThanTheReportFontInsideTheirRowsCellsAndThePage)
{
    // Keeps the column's default labels, finish date and percentage, which the other tests switch
    // off.
    GanttTree f(true);
    EXPECT_TRUE(f.gantt->ShowFinishDates());
    EXPECT_TRUE(f.gantt->ShowPercentComplete());
    RegisterQelTreeListReportLinks();
    auto link = TdxPSRegistry::CreateLink(&f.tree);
    ASSERT_NE(link, nullptr);
    // The Gantt cells end at the printable area's right edge.
    const int nameWidth = link->PrinterPage().PrintableWidth() - 365;
    // The name column takes all the width the Gantt column leaves, so a label that is not clipped
    // would run into the page margin.
    f.tree.Columns(0)->SetWidth(nameWidth);
    struct Kind {
        const char *name;
        TDateTime start, finish;
    };
    // 31 March is at x 90, with ample room for a label. 1 December is at x 335, which leaves 30
    // pixels. The third bar ends before the visible start, so no label may appear.
    const Kind kinds[] = {
        {"fits", GanttDay(2024, 1, 11), GanttDay(2024, 3, 31)},
        {"cut at the cell's right", GanttDay(2024, 11, 1), GanttDay(2024, 12, 1)},
        {"would start left of the cell", GanttDay(2023, 10, 1), GanttDay(2023, 11, 30)},
    };
    // Enough rows for several pages, with 50 of each kind.
    const int rows = 150;
    for (int r = 0; r < rows; ++r) {
        const Kind &k = kinds[r % 3];
        TGanttDataElement *record =
            f.task(nullptr, QStringLiteral("row%1").arg(r, 3, 10, QLatin1Char('0')), k.start, k.finish);
        // 2500 hundredths of a percent, printed as 25.0 %.
        record->PercentComplete = 2500;
    }
    testsupport::ScratchDir dir;
    const QString file = dir.file("labels.pdf");
    TQelComponentPrinter printer;
    ASSERT_TRUE(printer.ExportToPdf(*link, file));
    testsupport::PdfProbe pdf(file);
    ASSERT_TRUE(pdf.Error.isEmpty()) << pdf.Error.toStdString();
    ASSERT_GE(pdf.Pages, 3);

    // Report units are 1/96 inch, PDF units 1/72; the margins are 10 mm.
    const double unit = 72.0 / 96, margin = 10 / 25.4 * 72;
    const double ganttLeft = margin + nameWidth * unit, printableRight = margin + (nameWidth + 365) * unit;
    const double rowHeight = 17 * unit;
    // Holds for each word on each page; half a point allows for rounding in the PDF.
    for (const testsupport::PdfWord &w : pdf.Words) {
        EXPECT_LE(w.XMax, printableRight + 0.5) << w.Text.toStdString() << " on page " << w.Page;
        EXPECT_GE(w.XMin, margin - 0.5) << w.Text.toStdString();
        EXPECT_LE(w.YMax, pdf.PageHeight) << w.Text.toStdString();
    }
    int cut = 0;
    for (int r = 0; r < rows; ++r) {
        const QString rowName = QStringLiteral("row%1").arg(r, 3, 10, QLatin1Char('0'));
        // The three-digit names make each text unique, so exactly one hit also shows that no row
        // is printed twice or lost at a page break.
        const auto found = pdf.Find(rowName);
        ASSERT_EQ(found.size(), 1u) << rowName.toStdString();
        const testsupport::PdfWord &name = found[0];
        // The row's band is laid around the middle of its name, 17 units or 12.75 points high, so
        // no page layout has to be worked out here.
        const double top = (name.YMin + name.YMax - rowHeight) / 2, bottom = top + rowHeight;
        // The right bound is far beyond the page, so a label that runs out of its cell is still
        // found and then fails the check of its right edge.
        const auto label = wordsIn(pdf, name.Page, ganttLeft - 0.5, 1e9, top, bottom);
        SCOPED_TRACE(rowName.toStdString() + " (" + kinds[r % 3].name + "): " + joined(label).toStdString());
        for (const testsupport::PdfWord &w : label) {
            EXPECT_GE(w.YMin, top - 0.5);
            EXPECT_LE(w.YMax, bottom + 0.5);
            EXPECT_LE(w.XMax, printableRight + 0.5);
            // The report font's size times 5/8: 11 pixels become 7.
            const double ratio = (w.YMax - w.YMin) / (name.YMax - name.YMin);
            // 7 / 11 is about 0.64. The range allows for word boxes that do not scale exactly, but
            // still rules out the report font's full size.
            EXPECT_GT(ratio, 0.5);
            EXPECT_LT(ratio, 0.75);
        }
        EXPECT_EQ(joined(wordsIn(pdf, name.Page, 0, ganttLeft - 0.5, top, bottom)), rowName)
            << "nothing of a label in the name column";
        switch (r % 3) {
        case 0:
            EXPECT_EQ(joined(label), "Mar 31, 25.0 %");
            break;
        case 1:
            EXPECT_FALSE(label.empty());
            // Some text must remain, but not the whole label. Counting shows after the loop that
            // each of the 50 rows of this kind was cut.
            cut += joined(label) != "Dec 01, 25.0 %";
            break;
        default:
            EXPECT_TRUE(label.empty());
        }
    }
    EXPECT_EQ(cut, rows / 3) << "the labels near the right edge are cut to their cells";
}
