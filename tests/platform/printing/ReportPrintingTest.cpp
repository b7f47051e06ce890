// The printing system: pagination at break positions, page setup that refuses no printable area,
// the link of the nearest registered class, repeated headers and atomic PDF export.
#include "platform/printing/dxPSCore.h"
#include "platform/printing/dxPSTLLnk.h"
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistcolumns/TdxTreeListColumn.h"
#include "tests/support/PdfProbe.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFileDevice>
#include <gtest/gtest.h>

namespace
{

// The breaks in horz and vert are the positions where columns and rows start; pages lists the
// expected rectangles in printing order.
struct PageCase {
    const char *name;
    QRect report;
    int width, height;
    std::vector<int> horz, vert;
    std::vector<QRect> pages;
};

TEST(ReportPagination, PagesEndAtBreaksAndAlwaysAdvance)
{
    // In the last case the first page starts at 0 and the next break, 800, is beyond 500, so it is
    // cut at 500. The second page could reach 1000 but stops at the break at 800, and the third
    // takes the remaining 300. A break at the page's own start does not count, or a page would
    // have no size and the loop would not advance.
    const PageCase cases[] = {
        {"fits", {0, 0, 300, 200}, 500, 500, {}, {}, {{0, 0, 300, 200}}},
        // rows of 30: a page of 100 ends at 90, never inside a row
        {"rowsNotSplit",
         {0, 0, 100, 150},
         500,
         100,
         {},
         {0, 30, 60, 90, 120},
         {{0, 0, 100, 90}, {0, 90, 100, 60}}},
        // no break inside the page: cut at the page edge
        {"noBreakCutsAtEdge",
         {0, 0, 100, 250},
         500,
         100,
         {},
         {0},
         {{0, 0, 100, 100}, {0, 100, 100, 100}, {0, 200, 100, 50}}},
        // columns 300, 300, 300 on 500: across at the column edges, then down
        {"across",
         {0, 0, 900, 50},
         500,
         100,
         {0, 300, 600},
         {0},
         {{0, 0, 300, 50}, {300, 0, 300, 50}, {600, 0, 300, 50}}},
        // a column of 800 on 500: cut inside it
        {"columnWiderThanPage",
         {0, 0, 1100, 10},
         500,
         100,
         {0, 800},
         {},
         {{0, 0, 500, 10}, {500, 0, 300, 10}, {800, 0, 300, 10}}},
    };
    for (const PageCase &c : cases) {
        const auto pages = PaginateReport(c.report, c.width, c.height, c.horz, c.vert);
        std::vector<QRect> rects;
        for (const auto &p : pages)
            rects.push_back(p.Rect);
        EXPECT_EQ(rects, c.pages) << c.name;
    }
}

TEST(ReportPrinterPage, MarginsWithoutPrintableWidthAreRefusedAndChangeNothing)
{
    TdxPrinterPage page;
    // A4 (595 x 842 points) less 10 mm margins, at 96 units per inch
    EXPECT_EQ(page.PrintableWidth(), 719);
    EXPECT_EQ(page.PrintableHeight(), 1047);
    int changes = 0;
    page.OnChange = [&] { ++changes; };
    // 110 + 100 mm is the full 210 mm width of A4, so nothing would be left to print on. The
    // exception must come before any value changes, which the unchanged width and the change
    // counter confirm.
    EXPECT_THROW(page.SetMargins(QMarginsF(110, 10, 100, 10)), EdxPrinterPageError);
    EXPECT_THROW(page.SetMargins(QMarginsF(-1, 10, 10, 10)), EdxPrinterPageError);
    EXPECT_EQ(page.PrintableWidth(), 719);
    EXPECT_EQ(changes, 0);
    page.SetOrientation(QPageLayout::Landscape);
    EXPECT_EQ(changes, 1);
    // Landscape swaps the sides, so the printable width is now about the former height of 1047.
    EXPECT_GT(page.PrintableWidth(), 1046);
}

// Changes the page from inside its own build. Without a guard in the link each build would start
// the next one and never return.
class BuildCounter : public TBasedxReportLink
{
public:
    int builds = 0;

protected:
    void ConstructReport(TdxReportCells &cells) override
    {
        ++builds;
        PrinterPage().SetOrientation(QPageLayout::Landscape); // a change while building does not recurse
        // Gives the report a size, so that it is not empty.
        cells.Body()->BoundsRect = QRect(0, 0, 10, 10);
    }
};

TEST(ReportLink, APageChangeRebuildsAnActiveLinkButNotWhileBuilding)
{
    BuildCounter link;
    link.PrinterPage().SetMargins(QMarginsF(5, 5, 5, 5));
    EXPECT_EQ(link.builds, 0); // not active
    link.Active = true;
    link.PrinterPage().SetMargins(QMarginsF(6, 6, 6, 6));
    // The total over activation and the margin change together; the orientation change inside the
    // build added none.
    EXPECT_EQ(link.builds, 1);
    EXPECT_FALSE(link.Building());
}

TEST(ReportRegistry, TheNearestRegisteredAncestorGivesTheLink)
{
    // Fills the registry before it is asked, so the test does not depend on another one having run
    // first.
    RegisterPlatformReportLinks();
    TdxTreeList tree;
    // The link is declared after the tree and so destroyed before it, and does not outlive its
    // component.
    auto link = TdxPSRegistry::CreateLink(&tree); // TdxTreeList itself is not registered
    ASSERT_NE(link, nullptr);
    EXPECT_NE(qobject_cast<TdxTreeListReportLink *>(link.get()), nullptr);
    EXPECT_EQ(link->Component(), &tree);
    // Neither QObject nor a class above it is registered, so the search ends without a link; a
    // null component gives the same result.
    QObject plain;
    EXPECT_EQ(TdxPSRegistry::CreateLink(&plain), nullptr);
    EXPECT_EQ(TdxPSRegistry::CreateLink(nullptr), nullptr);
}

// The two columns are 400 wide together, which fits the default printable width of 719, so pages
// are split only between rows.
TdxTreeList *treeOfRows(QObject *, int rows, TdxTreeList &tree)
{
    auto *a = tree.CreateColumn();
    a->Caption = "Alpha";
    a->SetWidth(200);
    auto *b = tree.CreateColumn();
    b->Caption = "Beta";
    b->SetWidth(200);
    for (int i = 0; i < rows; ++i) {
        TdxTreeListNode *node = tree.Add();
        // Padded to three digits, as in row007, so that no name is the beginning of another and a
        // search finds exactly one row.
        node->SetStrings(0, QStringLiteral("row%1").arg(i, 3, 10, QLatin1Char('0')));
        node->SetStrings(1, QStringLiteral("b%1").arg(i));
    }
    return &tree;
}

TEST(ReportExport, ATreeListPrintsItsHeaderOnEveryPageAndEachRowOnce)
{
    testsupport::ScratchDir dir;
    TdxTreeList tree;
    treeOfRows(nullptr, 120, tree);
    TdxTreeListReportLink link;
    link.SetComponent(&tree);
    TdxComponentPrinter printer;
    const QString file = dir.file("tree.pdf");
    QString error;
    ASSERT_TRUE(printer.ExportToPdf(link, file, &error)) << error.toStdString();
    // 1047 high, header 17 on every page: 60 rows of 17 per page, 120 rows
    testsupport::PdfProbe pdf(file);
    ASSERT_TRUE(pdf.Error.isEmpty()) << pdf.Error.toStdString();
    // The header leaves 1047 - 17 = 1030 pixels, enough for 60 whole rows of 17. So row059 is the
    // last on the first page and row060 opens the second.
    EXPECT_EQ(pdf.Pages, 2);
    EXPECT_EQ(pdf.Find("Alpha").size(), 2u);
    for (int i = 0; i < 120; ++i)
        EXPECT_EQ(pdf.Find(QStringLiteral("row%1").arg(i, 3, 10, QLatin1Char('0'))).size(), 1u) << i;
    EXPECT_EQ(pdf.Find("row059")[0].Page, 0);
    EXPECT_EQ(pdf.Find("row060")[0].Page, 1);
    EXPECT_EQ(pdf.WordsOutsideWidth(), 0);
}

TEST(ReportExport, AFileThatCannotBeWrittenLeavesTheOlderOneAndSaysWhy)
{
    testsupport::ScratchDir dir;
    TdxTreeList tree;
    treeOfRows(nullptr, 3, tree);
    TdxTreeListReportLink link;
    link.SetComponent(&tree);
    TdxComponentPrinter printer;
    QString error;
    // a missing folder
    EXPECT_FALSE(printer.ExportToPdf(link, dir.file("missing/new.pdf"), &error));
    EXPECT_TRUE(error.contains("new.pdf")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("missing/new.pdf")));

    // a read-only folder (not read-only for a superuser)
    const QString file = dir.file("old.pdf");
    dir.write("old.pdf", "older file");
    // Without write permission on the folder no new file can be created in it or moved over the
    // old one.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    error.clear();
    const bool written = printer.ExportToPdf(link, file, &error);
    // Put back before the checks, so that the scratch folder can be used and removed whatever the
    // outcome.
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A superuser may write in spite of the permissions; the export then succeeds and there is no
    // error to check.
    if (!written) {
        EXPECT_TRUE(error.contains("old.pdf")) << error.toStdString();
        EXPECT_EQ(dir.read("old.pdf"), QByteArray("older file"));
    }

    // an empty report is refused the same way
    TdxTreeList empty;
    TdxTreeListReportLink emptyLink;
    // With the headers off, a tree without columns and rows has nothing at all to print.
    emptyLink.Options &= ~tlpoHeaders;
    emptyLink.SetComponent(&empty);
    EXPECT_FALSE(printer.ExportToPdf(emptyLink, dir.file("empty.pdf"), &error));
    EXPECT_TRUE(error.contains("empty")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("empty.pdf")));
}

} // namespace
