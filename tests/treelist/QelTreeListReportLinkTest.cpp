// Printing tree lists and grids: "***" for rights-hidden hour values, no image for folders and
// custom nodes, borrowed header switches, glyphs and text offsets of both paint styles, empty
// trees, the custom-draw chain, and the tree list, the grid and a whole page exported to PDF.
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsHour.h"
#include "tests/support/PdfProbe.h"
#include "tests/support/TestSupport.h"
#include "treelist/QelGrid.h"
#include "treelist/QelPSTLLnk.h"
#include "treelist/QelPlusMinusButtons.h"
#include "treelist/QelTreeList.h"
#include "ui/controls/QelEdits.h"
#include "ui/printing/QelComponentPrinter.h"
#include "ui/printing/QelPSPCLnk.h"
#include "ui/printing/QelPrintingController.h"

#include <QPixmap>
#include <gtest/gtest.h>

namespace
{

// The column attaches itself to the tree. The first one made has index 0, the column that
// addNode() fills with the node's name, and the widths given here drive the offsets and page
// breaks checked below.
QelTreelistColumn *textColumn(TQelTreeList &tree, const QString &caption, int width)
{
    auto *column = new QelTreelistColumn(&tree);
    column->Caption = caption;
    column->SetWidth(width);
    return column;
}

// A null parent makes a top-level node. At least one column must exist, because the name goes into
// column 0. The type decides whether the node's image prints, and the node takes ownership of its
// data.
TdxTreeListNode *addNode(TQelTreeList &tree, TdxTreeListNode *parent, const QString &name,
                         int type = pmePROJECT)
{
    TdxTreeListNode *node = tree.AddChild(parent);
    auto data = std::make_unique<TQelNodeData>();
    data->ElementType = quint16(type);
    node->SetData(std::move(data));
    node->SetStrings(0, name);
    return node;
}

// Registers the link classes, lets the registry choose one for the component's class and builds
// the report, so ReportCells() can be read at once. The result is null when no link class fits.
// The link works on the component, so declare the component first and let it outlive the link.
std::unique_ptr<TBasedxReportLink> builtLink(QObject *component)
{
    RegisterQelTreeListReportLinks();
    auto link = TdxPSRegistry::CreateLink(component);
    if (link)
        link->RebuildReport();
    return link;
}

// Searches by column and not by position, because a row also holds image cells, such as the expand
// glyph at index 0. Returns null when the row has no text cell for that column.
const TQelTLReportCellString *cellOf(const TdxReportCell *row, const TdxTreeListColumn *column)
{
    for (int i = 0; i < row->DataItemCount(); ++i)
        if (auto *c = dynamic_cast<const TQelTLReportCellString *>(row->DataItems(i));
            c && c->Column == column)
            return c;
    return nullptr;
}

// Both columns get the same "-1", and only the hour column turns it into stars; in a text column
// it is ordinary text and prints unchanged.
TEST(TreeListReportLink, RightsHiddenValuesPrintAsStarsOnlyInHourColumns)
{
    TQelTreeList tree;
    textColumn(tree, "Name", 100);
    auto *hours = new QelHourColumn(&tree);
    hours->Caption = "Hours";
    auto *text = textColumn(tree, "Text", 100);
    struct Case {
        const char *name;
        QString hourValue, textValue;
        QString hourPrinted, textPrinted;
    };
    const Case cases[] = {
        {"hiddenHour", "-1", "-1", "***", "-1"},
        {"realHour", "0", "x", "", "x"},
    };
    for (const Case &c : cases) {
        // Nodes are added in the order of the table, so body row i belongs to cases[i].
        TdxTreeListNode *node = addNode(tree, nullptr, c.name);
        node->SetStrings(hours->Index(), c.hourValue);
        node->SetStrings(text->Index(), c.textValue);
    }
    auto link = builtLink(&tree);
    // Also catches a missing link, since qobject_cast of null gives null; the lines below
    // dereference it.
    ASSERT_NE(qobject_cast<TQelTreeListReportLink *>(link.get()), nullptr);
    const TdxReportCell *body = link->ReportCells()->Body();
    ASSERT_EQ(body->CellCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const Case &c = cases[i];
        const auto *hourCell = cellOf(body->Cells(i), hours);
        ASSERT_NE(hourCell, nullptr);
        // An hourPrinted other than the stars only means "not hidden": the real text of the cell
        // is not compared.
        if (c.hourPrinted == "***")
            EXPECT_EQ(hourCell->Text, "***") << c.name;
        else
            EXPECT_NE(hourCell->Text, "***") << c.name;
        EXPECT_EQ(cellOf(body->Cells(i), text)->Text, c.textPrinted) << c.name;
        EXPECT_TRUE(hourCell->EndEllipsis);
        EXPECT_FALSE(hourCell->Multiline);
    }
}

// The three nodes have the same image index 0 and differ only in type, so any difference in print
// comes from the type.
TEST(TreeListReportLink, FolderAndCustomNodesPrintWithoutTheirImage)
{
    TQelTreeList tree;
    textColumn(tree, "Name", 200);
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    tree.Images = {QIcon(picture)};
    const int types[] = {pmeFOLDER, pmeCUSTOM, pmePROJECT};
    for (int type : types)
        addNode(tree, nullptr, "n", type)->SetImageIndex(0);
    auto link = builtLink(&tree);
    const TdxReportCell *body = link->ReportCells()->Body();
    for (int i = 0; i < 3; ++i) {
        const TdxReportCellImage *image = nullptr;
        // The expand glyph is an image cell too. It starts at the left edge and is 15 wide, so
        // asking for a left of at least 15 leaves just the node's own picture.
        for (int k = 0; k < body->Cells(i)->DataItemCount(); ++k)
            if (auto *im = dynamic_cast<const TdxReportCellImage *>(body->Cells(i)->DataItems(k));
                im && im->BoundsRect.left() >= 15)
                image = im;
        ASSERT_NE(image, nullptr) << types[i];
        // Folder and custom nodes keep their image cell but with index -1 and a null image; the
        // cell itself is not dropped from the row.
        EXPECT_EQ(image->ImageIndex, types[i] == pmePROJECT ? 0 : -1) << types[i];
        EXPECT_EQ(image->Image.isNull(), types[i] != pmePROJECT) << types[i];
    }
}

TEST(TreeListReportLink, HeadersFollowTheTreeInBorrowModeAndEmptyTreesPrintNothing)
{
    TQelTreeList tree;
    textColumn(tree, "Name", 200);
    auto link = builtLink(&tree);
    EXPECT_TRUE(link->ReportCells()->BoundsRect().isEmpty()); // no node, no QelPrintEmpty
    tree.QelPrintEmpty = true;
    // The flag was set after the link had been built, so the component is assigned again and the
    // report rebuilt. The header row then appears although there are still no nodes.
    link->SetComponent(&tree);
    link->RebuildReport();
    EXPECT_EQ(link->ReportCells()->Header()->BoundsRect.height(), 17);

    addNode(tree, nullptr, "a");
    tree.SetShowHeader(false);
    link = builtLink(&tree);
    EXPECT_EQ(link->ReportCells()->Header()->CellCount(), 0);
    EXPECT_EQ(link->ReportCells()->Body()->CellCount(), 1);
    auto *tl = qobject_cast<TQelTreeListReportLink *>(link.get());
    // The test never touches the link's options: the switch went off because the tree hides its
    // header.
    EXPECT_FALSE(tl->Options & tlpoHeaders);
    EXPECT_TRUE(tl->SupportedCustomDraw);
    EXPECT_EQ(tl->HeaderColor, QColor(0xD0, 0xD0, 0xD0));
}

TEST(TreeListReportLink, GlyphAndTextOffsetOfStandardAndOutlookStyles)
{
    // Fills dmPlusMinus, whose image lists are compared below, so it has to come before the first
    // link. Each link lives inside the loop and is gone before the matching Finalize call.
    InitializePlusMinusButtons();
    TQelTreeList tree;
    textColumn(tree, "Name", 300);
    TdxTreeListNode *leaf = addNode(tree, nullptr, "leaf");
    TdxTreeListNode *collapsed = addNode(tree, nullptr, "collapsed");
    addNode(tree, collapsed, "hidden child");
    TdxTreeListNode *expanded = addNode(tree, nullptr, "expanded");
    TdxTreeListNode *child = addNode(tree, expanded, "child");
    expanded->Expand(false);
    struct Case {
        TdxTreeListNode *node;
        int glyph;
        int standard, outlook; // text offsets, indent 15
    };
    // Glyph 0 stands for a closed node with children, 1 for an open one and 2 for a node without
    // children. The rows stand in display order, so cases[i] matches body row i.
    const Case cases[] = {
        {leaf, 2, 15, 16},
        {collapsed, 0, 15, 31},
        {expanded, 1, 15, 31},
        {child, 2, 16 + 15, 16 + 16},
    };
    for (TdxTreeListPaintStyle style : {psStandard, psOutlook}) {
        // The style is set before the link gets its component, and each style has a new link, so
        // nothing carries over from the previous one.
        tree.PaintStyle = style;
        TQelTreeListReportLink link;
        link.SetComponent(&tree);
        EXPECT_EQ(link.ExpandButtonImages(),
                  style == psOutlook ? dmPlusMinus->OutPlusMinusButtons : dmPlusMinus->PlusMinusButtons);
        link.RebuildReport();
        const TdxReportCell *body = link.ReportCells()->Body();
        ASSERT_EQ(body->CellCount(), 4); // the collapsed node's child is not shown
        for (int i = 0; i < 4; ++i) {
            const Case &c = cases[i];
            EXPECT_EQ(TdxTreeListReportLink::ExpandGlyphIndex(c.node), c.glyph) << i;
            const int offset = style == psOutlook ? c.outlook : c.standard;
            EXPECT_EQ(link.RowTextOffset(c.node), offset) << i << " style " << style;
            const auto *glyph = dynamic_cast<const TdxReportCellImage *>(body->Cells(i)->DataItems(0));
            ASSERT_NE(glyph, nullptr);
            EXPECT_EQ(glyph->ImageIndex, c.glyph);
            EXPECT_EQ(glyph->BoundsRect.width(), style == psOutlook ? 16 : 15);
            // QRect::right() is left + width - 1, so this says that the text starts right where
            // the glyph ends. For the child in standard style the glyph covers 16 to 30 and the
            // text starts at 31; for the collapsed node in Outlook style it covers 15 to 30.
            EXPECT_EQ(glyph->BoundsRect.right() + 1, offset);
            EXPECT_EQ(cellOf(body->Cells(i), tree.Columns(0))->BoundsRect.left(), offset);
        }
    }
    FinalizePlusMinusButtons();
}

// The tree's handler runs first and the column's handler gets its result: "plain1" becomes
// "treeplain1" and then "coltreeplain1". A swapped order would print "treecolplain1".
TEST(TreeListReportLink, TheCustomDrawChainRunsInPrintModeAndCanReplaceTheText)
{
    testsupport::ScratchDir dir;
    TQelTreeList tree;
    auto *name = textColumn(tree, "Name", 200);
    textColumn(tree, "Other", 200);
    for (int i = 0; i < 3; ++i)
        addNode(tree, nullptr, QStringLiteral("plain%1").arg(i));
    bool printMode = false;
    tree.OnCustomDrawCell = [&](TCustomdxTreeList *sender, QPainter &, const QRect &, TdxTreeListNode *,
                                int column, bool, bool, QString &text, QColor &, QFont &, Qt::Alignment &,
                                bool &) {
        // Recorded inside the handler, because the mode is on only while printing; after the
        // export the tree must report it off again.
        printMode = sender->PrintMode();
        if (column == 0)
            text = "tree" + text;
    };
    int columnCalls = 0;
    name->OnCustomDrawCell = [&](TdxTreeListColumn *, QPainter &, const QRect &, TdxTreeListNode *, bool,
                                 bool, QString &text, QColor &, QFont &, QColor &, Qt::Alignment &, bool &) {
        ++columnCalls;
        text = "col" + text;
    };
    auto link = builtLink(&tree);
    TQelComponentPrinter printer;
    const QString file = dir.file("draw.pdf");
    ASSERT_TRUE(printer.ExportToPdf(*link, file));
    EXPECT_TRUE(printMode);
    EXPECT_FALSE(tree.PrintMode());
    // Three nodes and one call for each: the handler has to run exactly once per printed cell, so
    // a second drawing or measuring pass that called it would fail here.
    EXPECT_EQ(columnCalls, 3);
    testsupport::PdfProbe pdf(file);
    EXPECT_EQ(pdf.Find("coltreeplain1").size(), 1u);
    // Find() has to match whole words, or "coltreeplain1" would count here as well. Zero hits show
    // that the original text is not drawn along with the replaced one.
    EXPECT_EQ(pdf.Find("plain1").size(), 0u);
}

// ---- PDF, one row per control

struct TreePdfCase {
    const char *name;
    bool grid;
    int rows;
    std::vector<int> widths;
    int pages; // worked out by hand below
};

// A header and 60 rows take 61 * 17 = 1037 of 1047, so 100 rows need 2 pages and 130 need 3 (60 +
// 60 + 10). In the shrunk case 1310 - 17 = 1293 leaves room for 76 rows, so 100 rows again need 2.
TEST(TreeListReportPdf, CaptionsOnEveryPageAndEachRowOnceInsideThePage)
{
    // Page 719 x 1047; rows and header 17. Two columns of 200: 60 rows a page under the header.
    // Three of 300 (900) shrink to 719: the page holds 1047 * 900 / 719 = 1310 units, 76 rows.
    const TreePdfCase cases[] = {
        {"treeList", false, 100, {200, 200}, 2},
        {"grid", true, 130, {200, 200}, 3},
        {"wideTreeList", false, 100, {300, 300, 300}, 2},
    };
    for (const TreePdfCase &c : cases) {
        testsupport::ScratchDir dir;
        std::unique_ptr<TQelTreeList> tree(c.grid ? new TQelGrid : new TQelTreeList);
        for (size_t i = 0; i < c.widths.size(); ++i)
            textColumn(*tree, QStringLiteral("Caption%1").arg(i), c.widths[i]);
        // Padding to three digits (row007) gives all the names the same length, so none is the
        // beginning of another.
        for (int r = 0; r < c.rows; ++r)
            addNode(*tree, nullptr, QStringLiteral("row%1").arg(r, 3, 10, QLatin1Char('0')));
        auto link = builtLink(tree.get());
        ASSERT_NE(link, nullptr);
        // The registry must tell a grid from a plain tree list, although the grid is handed over
        // through a TQelTreeList pointer.
        EXPECT_EQ(qobject_cast<TQelGridReportLink *>(link.get()) != nullptr, c.grid) << c.name;
        TQelComponentPrinter printer;
        const QString file = dir.file("t.pdf");
        ASSERT_TRUE(printer.ExportToPdf(*link, file)) << c.name;
        testsupport::PdfProbe pdf(file);
        EXPECT_EQ(pdf.Pages, c.pages) << c.name;
        for (size_t i = 0; i < c.widths.size(); ++i)
            EXPECT_EQ(int(pdf.Find(QStringLiteral("Caption%1").arg(i)).size()), c.pages) << c.name;
        // Exactly one hit per row means that a page break neither drops a row nor repeats it on
        // the next page.
        for (int r = 0; r < c.rows; ++r)
            EXPECT_EQ(pdf.Find(QStringLiteral("row%1").arg(r, 3, 10, QLatin1Char('0'))).size(), 1u)
                << c.name << " row " << r;
        EXPECT_EQ(pdf.WordsOutsideWidth(), 0) << c.name;
    }
}

// Prints two controls through one controller. The order of the Add() calls is the order down the
// page, and both controls are declared before the controller that points to them.
TEST(PageReportPdf, ATitledTreeListAndAMemoOnOnePage)
{
    RegisterQelTreeListReportLinks();
    testsupport::ScratchDir dir;
    TQelTreeList tree;
    for (int i = 0; i < 3; ++i)
        textColumn(tree, QStringLiteral("Column%1").arg(i), 300);
    for (int r = 0; r < 20; ++r) {
        TdxTreeListNode *node = addNode(tree, nullptr, QStringLiteral("row%1").arg(r));
        // Column 2 gets its own text so that the rows of the second strip can be found; column 1
        // has only its caption.
        node->SetStrings(2, QStringLiteral("third%1").arg(r));
    }
    TQelMemo memo;
    memo.SetText("memoline1\r\nmemoline2");
    TQelPrintingController controller;
    TControlToPrint *entry = controller.ControlsToPrint()->Add();
    entry->SetControl(&tree);
    entry->SetTitle("Resources");
    controller.ControlsToPrint()->Add()->SetControl(&memo);
    TQelComponentPrinter printer;
    // The link comes from the printer here and not from builtLink(), so the registration at the
    // top of the test has to be done by hand.
    auto link = printer.CreateLink(&controller);
    ASSERT_NE(qobject_cast<TQelPrintingControllerReportLink *>(link.get()), nullptr);
    const QString file = dir.file("page.pdf");
    ASSERT_TRUE(printer.ExportToPdf(*link, file));
    // title 20, the tree list cut after its second column (600 of 900 on 719) into two strips of
    // 21 rows of 17 each, the memo below: 25 + 5 + 357 + 5 + 357 + 10 + two lines < 1047
    testsupport::PdfProbe pdf(file);
    // The listed heights add up to 759 before the two memo lines, well under 1047.
    EXPECT_EQ(pdf.Pages, 1);
    ASSERT_EQ(pdf.Find("Resources").size(), 1u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pdf.Find(QStringLiteral("Column%1").arg(i)).size(), 1u) << i;
    for (int r = 0; r < 20; ++r) {
        EXPECT_EQ(pdf.Find(QStringLiteral("row%1").arg(r)).size(), 1u) << r;
        EXPECT_EQ(pdf.Find(QStringLiteral("third%1").arg(r)).size(), 1u) << r;
    }
    // Y grows down the page, so a larger YMin means lower on it.
    const auto first = pdf.Find("Column0")[0], third = pdf.Find("Column2")[0];
    EXPECT_GT(third.YMin, pdf.Find("row19")[0].YMax); // the third column's strip stands below the first
    // The second strip starts again at the left margin. Without the cut the third column would
    // begin two column widths further right, far beyond the 50 allowed here.
    EXPECT_LT(third.XMin, first.XMin + 50);
    EXPECT_GT(pdf.Find("memoline1")[0].YMin, pdf.Find("third19")[0].YMax);
    EXPECT_LT(pdf.Find("Resources")[0].YMax, first.YMin);
    EXPECT_EQ(pdf.WordsOutsideWidth(), 0);
}

} // namespace
