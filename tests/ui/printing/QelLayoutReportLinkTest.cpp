// The layout report: portlet captions over their print controls' reports stretched to the page
// width; the org-chart report printed from the origin with the scroll position kept; both exported
// to PDF.
#include "core/QelNumberTexts.h"
#include "platform/layout/TdxLayoutControl.h"
#include "platform/orgchart/TdxOrgChart.h"
#include "tests/support/PdfProbe.h"
#include "tests/support/TestSupport.h"
#include "ui/controls/QelEdits.h"
#include "ui/panels/QelCaptionedFrameUnit.h"
#include "ui/printing/QelComponentPrinter.h"
#include "ui/printing/QelPSLayoutLnk.h"
#include "ui/printing/QelPSOLnk.h"

#include <QScrollBar>
#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>

namespace
{

// A captioned frame that hands the link a caption panel and a print control chosen by the test. It
// starts as loaded, because an unloaded portlet is left out of the report. The print control is
// only pointed to, may be null, and belongs to its own Qt parent.
class PortletFrame : public TQelCaptionedFrame
{
public:
    PortletFrame(const QString &caption, QWidget *printControl, QWidget *parent)
        : TQelCaptionedFrame(parent), m_print(printControl)
    {
        QelCaptionPanel->SetCaption(caption);
        // Fixes the height that the tests expect of each caption cell in the report; their
        // positions are counted from this 22.
        QelCaptionPanel->setFixedHeight(22);
        IsLoadedPortlet = true;
    }
    TQelCaptionPanel *GetCaptionPanel() const override { return QelCaptionPanel; }
    QWidget *GetPrintControl() const override { return m_print; }

private:
    QWidget *m_print;
};

// Builds a memo whose lines read prefix + "line" + number, counted from 0, so "Alpha" with 3 lines
// gives Alphaline0 to Alphaline2. The prefix shows which portlet a printed line came from, and
// having no space keeps each line one word in a PDF.
TQelMemo *memoOf(QWidget *parent, const QString &prefix, int lines)
{
    auto *memo = new TQelMemo(parent);
    QStringList text;
    for (int i = 0; i < lines; ++i)
        text << QStringLiteral("%1line%2").arg(prefix).arg(i);
    memo->SetText(text.join("\r\n"));
    return memo;
}

// Portlets Alpha and, inside a hidden group, Beta print; Gamma is minimised, Delta not loaded and
// Epsilon's item hidden.
struct LayoutPage {
    TdxLayoutControl control;
    PortletFrame *frames[5];
    LayoutPage()
    {
        // Has to come before a printer is asked for a link, since CreateLink finds the link class
        // by the kind of control.
        RegisterQelUIReportLinks();
        const char *names[] = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"};
        TdxLayoutGroup *group = nullptr;
        for (int i = 0; i < 5; ++i) {
            // Beta alone goes into the group. Hiding the group must not keep its portlet from
            // printing, whereas hiding the item itself, as done for Epsilon, must.
            if (i == 1) {
                group = control.CreateGroup(control.Root(), "grp");
                group->Hidden = true;
            }
            frames[i] = new PortletFrame(names[i], memoOf(&control, names[i], 3), &control);
            TdxLayoutItem *item =
                control.CreateItem(i == 1 ? group : control.Root(), QString::fromLatin1(names[i]), frames[i]);
            if (i == 4)
                item->SetVisible(false);
        }
        frames[2]->QelCaptionPanel->SetQelState(pcsMinimized);
        frames[3]->IsLoadedPortlet = false;
    }
};

// Collects the strings depth first, a cell's own items before those of its child cells, so the
// list can be compared with the expected reading order. Items that are not strings, such as lines,
// are passed over.
QStringList texts(const TdxReportCell *cell)
{
    QStringList out;
    for (int i = 0; i < cell->DataItemCount(); ++i)
        if (auto *s = dynamic_cast<const TdxReportCellString *>(cell->DataItems(i)))
            out << s->Text;
    for (int i = 0; i < cell->CellCount(); ++i)
        out << texts(cell->Cells(i));
    return out;
}

// Walks in the same order as texts() but stops at the first string and returns the item, so its
// font index can be checked. Returns null when the cell holds no string at any depth.
const TdxReportItem *firstString(const TdxReportCell *cell)
{
    for (int i = 0; i < cell->DataItemCount(); ++i)
        if (dynamic_cast<const TdxReportCellString *>(cell->DataItems(i)))
            return cell->DataItems(i);
    for (int i = 0; i < cell->CellCount(); ++i)
        if (const TdxReportItem *found = firstString(cell->Cells(i)))
            return found;
    return nullptr;
}

} // namespace

TEST(LayoutReportLink, PortletsStackUnderTheirCaptionsAtThePageWidth)
{
    LayoutPage page;
    TQelComponentPrinter printer;
    auto made = printer.CreateLink(&page.control);
    auto *link = qobject_cast<TQelLayoutReportLink *>(made.get());
    ASSERT_NE(link, nullptr);
    link->RebuildReport();
    const TdxReportCell *body = link->ReportCells()->Body();
    const int w = link->PrinterPage().PrintableWidth();

    // Caption, then the memo's report cells (its header and footer are empty), per printed portlet.
    struct Expect {
        const char *caption;
    };
    const Expect printed[] = {{"Alpha"}, {"Beta"}};
    // Two printed portlets with two cells each. Gamma, Delta and Epsilon must add nothing, not
    // even a caption.
    ASSERT_EQ(body->CellCount(), 4);
    int y = 0;
    for (int p = 0; p < 2; ++p) {
        const TdxReportCell *caption = body->Cells(2 * p);
        const TdxReportCell *report = body->Cells(2 * p + 1);
        EXPECT_EQ(texts(caption), QStringList{printed[p].caption});
        // The gap of 15 stands between portlets only, so the first caption starts at 0.
        if (y > 0)
            y += 15;
        EXPECT_EQ(caption->BoundsRect, QRect(0, y, w, 22)) << printed[p].caption;
        EXPECT_TRUE(link->Fonts(caption->DataItems(0)->FontIndex).bold());
        // The report starts 5 below its caption: for Alpha the caption covers 0 to 22 and the
        // report begins at 27.
        y += 22 + 5;
        EXPECT_EQ(report->BoundsRect.top(), y) << printed[p].caption;
        EXPECT_EQ(report->BoundsRect.width(), w) << "stretched to the page";
        EXPECT_EQ(report->CellSides, 0);
        const QString prefix = QString::fromLatin1(printed[p].caption);
        EXPECT_EQ(texts(report), QStringList({prefix + "line0", prefix + "line1", prefix + "line2"}));
        // QRect::bottom() is top + height - 1, so 1 is added to reach the first free row. After
        // the last portlet this is also the expected height of the whole body.
        y = report->BoundsRect.bottom() + 1;
    }
    EXPECT_EQ(body->BoundsRect, QRect(0, 0, w, y));
    // Memo fonts were merged after the link's own and the caption font.
    const TdxReportItem *line = firstString(body->Cells(1));
    ASSERT_NE(line, nullptr);
    EXPECT_GE(line->FontIndex, 2);
    EXPECT_LT(line->FontIndex, link->FontCount());
}

TEST(LayoutReportLink, EmptyControlsAndEmptyReportsPrintNothing)
{
    RegisterQelUIReportLinks();
    TdxLayoutControl empty;
    TQelLayoutReportLink link;
    link.SetComponent(&empty);
    link.RebuildReport();
    // With no portlets the build still finishes and leaves empty bounds. The same link is then
    // pointed at a second control, so nothing may linger from this first build.
    EXPECT_TRUE(link.ReportCells()->BoundsRect().isEmpty());

    // A portlet whose print control gives an empty report, or has none, leaves only its caption.
    TdxLayoutControl control;
    auto *blank = new PortletFrame("Blank", new TQelMemo(&control), &control);
    auto *none = new PortletFrame("None", nullptr, &control);
    control.CreateItem(control.Root(), "i1", blank);
    control.CreateItem(control.Root(), "i2", none);
    link.SetComponent(&control);
    link.RebuildReport();
    const TdxReportCell *body = link.ReportCells()->Body();
    ASSERT_EQ(body->CellCount(), 2);
    EXPECT_EQ(texts(body), QStringList({"Blank", "None"}));
    // The first portlet takes up its caption's 22 only. The gap of 5 belongs to a report and is
    // not added when there is none, so the next caption stands at 22 + 15 = 37.
    EXPECT_EQ(body->Cells(1)->BoundsRect.top(), 22 + 15);
}

TEST(LayoutReportLink, OptionsFlagARebuildAndAreCopiedAndRestored)
{
    TQelLayoutReportLink link, other;
    EXPECT_EQ(link.Options(), 0);
    EXPECT_EQ(link.Color(), QColor(Qt::white));
    // Building first clears the flag, so the true seen after SetOptions can only come from that
    // call.
    link.RebuildReport();
    EXPECT_FALSE(link.RebuildNeeded);
    link.SetOptions(lpoNone);
    EXPECT_TRUE(link.RebuildNeeded);
    link.SetColor(Qt::yellow);
    // Takes over both the options and the colour, which gives RestoreDefaults two changed values
    // to undo in other.
    other.Assign(link);
    EXPECT_EQ(other.Options(), lpoNone);
    EXPECT_EQ(other.Color(), QColor(Qt::yellow));
    other.RestoreDefaults();
    EXPECT_EQ(other.Options(), 0);
    EXPECT_EQ(other.Color(), QColor(Qt::white));
}

namespace
{

// A chart of a root over twelve children, in a viewport small enough to scroll.
struct Chart {
    TdxOrgChart chart;
    Chart()
    {
        RegisterQelUIReportLinks();
        chart.resize(120, 90);
        TdxOcNode *root = chart.Add(nullptr, "Board");
        for (int i = 0; i < 12; ++i)
            chart.Add(root, QStringLiteral("Unit%1").arg(i));
        chart.Relayout();
    }
    // Rebuilds the link's report and gives the bounds of its first cell, which is the root node's.
    // The tests compare this rectangle before and after scrolling. An empty report gives an empty
    // rectangle instead of reading a missing cell.
    QRect firstNode(TBasedxReportLink &link)
    {
        link.RebuildReport();
        const TdxReportCell *body = link.ReportCells()->Body();
        return body->CellCount() ? body->Cells(0)->BoundsRect : QRect();
    }
};

} // namespace

TEST(OrgChartReportLink, AScrolledChartPrintsFromItsOriginAndStaysScrolled)
{
    Chart c;
    TQelComponentPrinter printer;
    auto made = printer.CreateLink(&c.chart);
    auto *link = qobject_cast<TQelOrgChartReportLink *>(made.get());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Font().family(), QFont(TGUISettings::FontName).family());
    const QRect unscrolled = c.firstNode(*link);
    EXPECT_EQ(unscrolled.topLeft(), c.chart.Roots(0)->DisplayRect().topLeft());

    const QPoint scrolled(40, 30);
    c.chart.SetScrollPos(scrolled);
    // Makes sure the chart took the position as asked. Had it been clamped to a smaller one, the
    // shift expected below would be wrong for a reason that has nothing to do with the link.
    ASSERT_EQ(c.chart.ScrollPos(), scrolled);
    // The platform's link prints what the chart shows; the program's from the origin.
    TdxOrgChartReportLink platformLink;
    platformLink.SetComponent(&c.chart);
    EXPECT_EQ(c.firstNode(platformLink), unscrolled.translated(-scrolled));

    // The link moves the chart to its origin for the build and has to put it back, so both the
    // position and the scroll bar are read afterwards.
    EXPECT_EQ(c.firstNode(*link), unscrolled);
    EXPECT_EQ(c.chart.ScrollPos(), scrolled);
    EXPECT_EQ(c.chart.horizontalScrollBar()->value(), scrolled.x());

    // A build that fails part-way restores the position as well.
    // (The first call is the build's start, the second the chart's own progress.)
    int calls = 0;
    // Throws from inside the build, when the chart is no longer at its scrolled position. The
    // exception has to reach the caller of RebuildReport, and the position must be put back on
    // that way out too.
    link->OnProgress = [&calls](TBasedxReportLink *, int) {
        if (++calls == 2)
            throw std::runtime_error("cancelled");
    };
    EXPECT_THROW(link->RebuildReport(), std::runtime_error);
    EXPECT_EQ(c.chart.ScrollPos(), scrolled);
}

// One control to export: make builds it as a child of the holder, which then owns it, and words
// lists every word the PDF may contain, each expected exactly once.
struct PdfCase {
    const char *name;
    std::function<QWidget *(QWidget *holder)> make;
    QStringList words;
};

TEST(OrgChartReportLink, ConnectorsRunBetweenTheNodesTopDownAndRotated)
{
    for (const bool rotated : {false, true}) {
        SCOPED_TRACE(rotated ? "rotated" : "top-down");
        TdxOrgChart chart;
        chart.resize(600, 400);
        TdxOcNode *board = chart.Add(nullptr, "Board");
        TdxOcNode *first = chart.Add(board, "Unit1");
        chart.Add(board, "Unit2");
        chart.Add(first, "Team");
        chart.SetRotated(rotated);
        TdxOrgChartReportLink link;
        link.SetComponent(&chart);
        link.RebuildReport();
        const TdxReportCell *body = link.ReportCells()->Body();
        ASSERT_EQ(body->CellCount(), 4);
        QList<QRect> lines;
        for (int i = 0; i < body->DataItemCount(); ++i)
            lines << body->DataItems(i)->BoundsRect;
        // Board has two children and Unit1 has one, so three children with three pieces each give
        // 9.
        ASSERT_EQ(lines.size(), 9); // three per child
        for (int i = 0; i < body->CellCount(); ++i)
            for (const QRect &line : lines)
                EXPECT_FALSE(line.intersects(body->Cells(i)->BoundsRect));
        // Each child is reached on its side towards the parent.
        for (TdxOcNode *child : {first, board->Items(1), first->Items(0)}) {
            // Client coordinates can be compared with report coordinates here because the
            // platform's link prints the chart as it is shown.
            const QRect c = chart.NodeClientRect(child);
            // The pixel just outside the child's edge: to the left at mid height when rotated,
            // above at mid width otherwise. Some connector must cover it, or the line would end
            // short of the node.
            const QRect reach = rotated ? QRect(QPoint(c.left() - 1, c.center().y()), QSize(1, 1))
                                        : QRect(QPoint(c.center().x(), c.top() - 1), QSize(1, 1));
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QRect &line) {
                return line.contains(reach.topLeft());
            })) << child->Text.toStdString();
        }
    }
}

TEST(LayoutAndOrgChartReportPdf, EveryWordPrintsOnceInsideThePage)
{
    RegisterQelUIReportLinks();
    QWidget holder;
    const PdfCase cases[] = {
        {"layout",
         [](QWidget *h) -> QWidget * {
             auto *control = new TdxLayoutControl(h);
             for (const char *name : {"Alpha", "Beta"})
                 control->CreateItem(control->Root(), name,
                                     new PortletFrame(name, memoOf(control, name, 3), control));
             return control;
         },
         {"Alpha", "Alphaline0", "Alphaline1", "Alphaline2", "Beta", "Betaline0", "Betaline1", "Betaline2"}},
        {"orgChart",
         [](QWidget *h) -> QWidget * {
             auto *chart = new TdxOrgChart(h);
             chart->resize(120, 90);
             TdxOcNode *root = chart->Add(nullptr, "Board");
             for (const char *unit : {"Sales", "Works", "Audit"})
                 chart->Add(root, unit);
             chart->Relayout();
             // Scrolled on purpose: a report that started at the visible part could lose Board or
             // push it off the page, and the word count below would show it.
             chart->SetScrollPos(QPoint(30, 20));
             return chart;
         },
         {"Board", "Sales", "Works", "Audit"}},
    };
    for (const PdfCase &c : cases) {
        // A new directory for each case, so a file left by the case before cannot pass for this
        // one's output.
        testsupport::ScratchDir dir;
        QWidget *control = c.make(&holder);
        TQelComponentPrinter printer;
        auto link = printer.CreateLink(control);
        ASSERT_NE(link, nullptr) << c.name;
        const QString file = dir.file("report.pdf");
        QString error;
        ASSERT_TRUE(printer.ExportToPdf(*link, file, &error)) << c.name << error.toStdString();
        testsupport::PdfProbe pdf(file);
        ASSERT_TRUE(pdf.Error.isEmpty()) << pdf.Error.toStdString();
        EXPECT_EQ(pdf.Pages, 1) << c.name;
        for (const QString &word : c.words) {
            int found = 0;
            for (const testsupport::PdfWord &w : pdf.Words)
                if (w.Text == word) {
                    ++found;
                    EXPECT_GE(w.XMin, 0) << c.name << " " << word.toStdString();
                    EXPECT_LE(w.XMax, pdf.PageWidth) << c.name << " " << word.toStdString();
                }
            EXPECT_EQ(found, 1) << c.name << " " << word.toStdString();
        }
        // The total has to match as well, which catches words that are printed but not listed,
        // such as stray headers.
        EXPECT_EQ(int(pdf.Words.size()), int(c.words.size())) << c.name;
    }
}
