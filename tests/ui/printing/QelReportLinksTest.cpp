// The page report: strips of page width cut between tree-list columns, titles and blocks 5 apart,
// stretching, the thin-line width, the designer's enabling rules, and the memo and rich-edit links
// exported to PDF.
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistcolumns/TdxTreeListColumn.h"
#include "platform/window/DialogScript.h"
#include "tests/support/PdfProbe.h"
#include "tests/support/TestSupport.h"
#include "ui/controls/QelEdits.h"
#include "ui/controls/QelRichEdit.h"
#include "ui/printing/QelComponentPrinter.h"
#include "ui/printing/QelPCReportLinkDesignWindow.h"
#include "ui/printing/QelPSMemoLnk.h"
#include "ui/printing/QelPSPCLnk.h"
#include "ui/printing/QelPSRELnk.h"
#include "ui/printing/QelPrintingController.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

// A page whose printable width is exactly 500 report units.
void pageOf500(TBasedxReportLink &link)
{
    // Without margins the printable width is the paper width: 375 points are 375 / 72 * 96 = 500
    // units at 96 to the inch. ExactMatch keeps Qt from snapping the size to a similar standard
    // paper.
    link.PrinterPage().SetMargins(QMarginsF(0, 0, 0, 0));
    link.PrinterPage().SetPaperSize(
        QPageSize(QSizeF(375, 800), QPageSize::Point, QString(), QPageSize::ExactMatch));
}

// Adds one column per width, headed C0, C1 and so on, and the given number of rows with text in
// the first column only. The widths decide where the strips are cut.
void fillTree(TdxTreeList &tree, const std::vector<int> &widths, int rows)
{
    for (size_t i = 0; i < widths.size(); ++i) {
        auto *column = tree.CreateColumn();
        column->Caption = QStringLiteral("C%1").arg(i);
        column->SetWidth(widths[i]);
    }
    for (int r = 0; r < rows; ++r)
        tree.Add()->SetStrings(0, QStringLiteral("r%1").arg(r));
}

// A controller and its page report link on the 500-unit page. The controller is declared first, so
// it outlives the link that refers to it.
struct Page {
    TQelPrintingController controller;
    TQelPrintingControllerReportLink link;
    Page()
    {
        RegisterQelUIReportLinks();
        link.SetComponent(&controller);
        pageOf500(link);
    }
    void add(QWidget *control, const QString &title = {})
    {
        TControlToPrint *entry = controller.ControlsToPrint()->Add();
        entry->SetControl(control);
        entry->SetTitle(title);
    }
    // The cells under the report's root.
    TdxReportCell *root()
    {
        link.RebuildReport();
        TdxReportCell *body = link.ReportCells()->Body();
        return body->CellCount() ? body->Cells(0) : nullptr;
    }
};

// The ranges are half open, in source units: {300, 600} holds 300 up to but not including 600.
// printedWidths gives each strip's width on the page after any stretching.
struct StripCase {
    const char *name;
    std::vector<int> widths;
    bool scaleLastBand, dontScaleBands;
    std::vector<std::pair<int, int>> ranges; // source columns of each strip
    std::vector<int> printedWidths;
};

TEST(PageReportStrips, ATreeListIsCutBetweenColumnsAndTheStripsAreStretched)
{
    // With columns of 300 on a page of 500, a second column would end at 600, so each strip holds
    // one. Strips are stretched to 500 except the last, which needs scaleLastBand; dontScaleBands
    // wins over both. A column of 800 is wider than the page and has to be cut inside, at 500. Its
    // remaining 300 makes a strip of its own, because the next column would bring it to 600.
    const StripCase cases[] = {
        {"threeOf300", {300, 300, 300}, false, false, {{0, 300}, {300, 600}, {600, 900}}, {500, 500, 300}},
        {"scaleLastBand", {300, 300, 300}, true, false, {{0, 300}, {300, 600}, {600, 900}}, {500, 500, 500}},
        {"dontScaleBands", {300, 300, 300}, true, true, {{0, 300}, {300, 600}, {600, 900}}, {300, 300, 300}},
        {"columnWiderThanPage",
         {800, 300},
         false,
         true,
         {{0, 500}, {500, 800}, {800, 1100}},
         {500, 300, 300}},
    };
    for (const StripCase &c : cases) {
        Page page;
        TdxTreeList tree;
        fillTree(tree, c.widths, 2);
        page.add(&tree);
        page.link.SetScaleLastBand(c.scaleLastBand);
        page.link.SetDontScaleBands(c.dontScaleBands);
        TdxReportCell *root = page.root();
        ASSERT_NE(root, nullptr) << c.name;
        ASSERT_EQ(root->CellCount(), 1) << c.name;
        TdxReportCell *block = root->Cells(0);
        ASSERT_EQ(block->CellCount(), int(c.ranges.size())) << c.name;
        // Starts at -5 so that the gap of 5 added in the loop puts the first strip at 0.
        int previousBottom = -5;
        for (int i = 0; i < block->CellCount(); ++i) {
            const QRect strip = block->Cells(i)->BoundsRect;
            EXPECT_EQ(strip.width(), c.printedWidths[size_t(i)]) << c.name << " strip " << i;
            EXPECT_EQ(strip.top(), previousBottom + 5) << c.name << " strip " << i;
            previousBottom = strip.top() + strip.height();
            // the body copy starts at the strip's first source column
            const int s = c.ranges[size_t(i)].first;
            const double scale = double(strip.width()) / (c.ranges[size_t(i)].second - s);
            // The strip shows its part of the body by moving the whole copy left. In threeOf300
            // the second strip starts at 300 and is scaled by 500 / 300, so the copy stands at
            // -500; the last one, unscaled, stands at -600.
            EXPECT_EQ(block->Cells(i)->Cells(1)->BoundsRect.left(), qRound(-s * scale))
                << c.name << " strip " << i;
        }
    }
}

TEST(PageReportBlocks, TitleAndBlocksStandFiveApartAndNarrowReportsStretch)
{
    Page page;
    TQelMemo first, second;
    first.SetText("one\r\ntwo");
    second.SetText("three");
    page.add(&first, "Title");
    page.add(&second);
    page.link.SetDontWrapCells(true);
    TdxReportCell *root = page.root();
    ASSERT_EQ(root->CellCount(), 3);
    const QRect title = root->Cells(0)->BoundsRect, block1 = root->Cells(1)->BoundsRect,
                block2 = root->Cells(2)->BoundsRect;
    EXPECT_EQ(title.top(), 0);
    EXPECT_EQ(title.height(), 20);
    // The title takes 20 and the gap 5. The second entry has no title, so its block follows the
    // first directly after another 5.
    EXPECT_EQ(block1.top(), 25);
    EXPECT_EQ(block2.top(), block1.top() + block1.height() + 5);
    EXPECT_EQ(title.width(), block1.width());
    EXPECT_EQ(page.link.ReportCells()->Body()->BoundsRect, QRect(0, 0, 500, block2.top() + block2.height()));

    struct WholeCase {
        const char *name;
        int columnWidth;
        bool dontScale;
        int blockWidth;
    };
    // With wrapping off, the list stays in one piece. A narrow one grows from 200 to 500 unless
    // scaling is off, while one of 900 keeps its width and is not shrunk to the page.
    const WholeCase whole[] = {
        {"narrowStretched", 200, false, 500},
        {"narrowKept", 200, true, 200},
        {"wideKept", 900, false, 900},
    };
    for (const WholeCase &c : whole) {
        Page p;
        TdxTreeList tree;
        fillTree(tree, {c.columnWidth}, 1);
        p.add(&tree);
        p.link.SetDontWrapCells(true);
        p.link.SetDontScaleBands(c.dontScale);
        EXPECT_EQ(p.root()->Cells(0)->BoundsRect.width(), c.blockWidth) << c.name;
    }
}

TEST(PageReportBlocks, DestroyedUnlinkedAndEmptyControlsAreSkipped)
{
    Page page;
    auto *gone = new TQelMemo;
    page.add(gone);
    // Deleted while its entry is still in the list; the entry drops the pointer, and the build has
    // to step over an entry without a control.
    delete gone;
    QLabel noLink("no link");
    page.add(&noLink);
    TQelMemo empty;
    // Has a title but no text. An empty report must take its title with it, or a heading would
    // stand over nothing.
    page.add(&empty, "Empty");
    TQelMemo memo;
    memo.SetText("kept");
    page.add(&memo, "Memo");
    TdxReportCell *root = page.root();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->CellCount(), 2); // the memo's title and block only
    // The skipped entries stand before the memo, so a top of 0 proves that they leave no gap
    // behind.
    EXPECT_EQ(root->Cells(0)->BoundsRect.top(), 0);
    EXPECT_EQ(static_cast<TdxReportCellString *>(root->Cells(0)->DataItems(0))->Text, "Memo");
}

TEST(PageReportBlocks, AnEmptyListGivesAnEmptyReportAndTheLinkStillRebuilds)
{
    Page page;
    int raised = 0;
    page.controller.OnCreateReport = [&](QObject *sender, TBasedxReportLink *link) {
        EXPECT_EQ(sender, &page.controller);
        EXPECT_EQ(link, &page.link);
        ++raised;
    };
    // Lets the link rebuild by itself when the page setup changes, which the orientation change
    // below relies on.
    page.link.Active = true;
    page.link.RebuildReport();
    EXPECT_TRUE(page.link.ReportCells()->BoundsRect().isEmpty());
    // The build state has to be cleared on the empty path too.
    EXPECT_FALSE(page.link.Building());
    page.link.PrinterPage().SetOrientation(QPageLayout::Landscape);
    // One event from the explicit rebuild and one from the change of orientation.
    EXPECT_EQ(raised, 2);
}

TEST(ReportCellRoutines, DeviceLineWidth)
{
    struct Case {
        int perPixel;
        bool raster;
        int dpi;
        int expected;
    };
    // Without a raster device the answers stay within 1 and 2: 0 is raised to 1 and 3 is lowered
    // to 2. The raster cases agree with whole multiples of 144 dpi: 600 / 144 gives 4, times 4 is
    // 16; 300 / 144 gives 2; and at 144 a width of 5 counts as 4.
    const Case cases[] = {{1, false, 96, 1},  {2, false, 96, 2}, {3, false, 96, 2}, {0, false, 96, 1},
                          {4, true, 600, 16}, {1, true, 300, 2}, {5, true, 144, 4}};
    for (const Case &c : cases)
        EXPECT_EQ(DeviceLineWidth(c.perPixel, c.raster, c.dpi), c.expected)
            << c.perPixel << " " << c.raster << " " << c.dpi;
}

TEST(ReportCellRoutines, SqueezingWrapsAndFontsShiftWithTheirCells)
{
    TdxReportCell cell;
    cell.BoundsRect = QRect(0, 30, 600, 30);
    TdxReportCell *child = cell.AddCell();
    child->BoundsRect = QRect(300, 0, 300, 30);
    auto *item = child->AddItem<TdxReportCellString>();
    item->BoundsRect = QRect(0, 0, 300, 30);
    item->FontIndex = 1;
    // Squeezes by 300 / 600: widths and left edges halve, while the height grows from 30 to 50 to
    // make room for text that now wraps. The cell's own top moves from 30 to 50 as well, so cells
    // stacked below one another stay clear of each other.
    ScaleReportCell(&cell, 300, 600);
    EXPECT_EQ(cell.BoundsRect, QRect(0, 50, 300, 50));
    EXPECT_EQ(child->BoundsRect, QRect(150, 0, 150, 50));
    EXPECT_TRUE(item->Multiline);
    // Called on the outer cell, yet the item sits in its child, so the shift has to go down
    // through the tree: 1 + 3 = 4.
    ShiftFontIndexes(&cell, 3);
    EXPECT_EQ(item->FontIndex, 4);
    ScaleReportCell(&cell, 600, 300); // stretching keeps heights
    EXPECT_EQ(child->BoundsRect, QRect(300, 0, 300, 50));
}

TEST(PageReportDesigner, EnablingRulesAndChangesReachTheLink)
{
    // Declared before the window, which works on this link for as long as it lives.
    TQelPrintingControllerReportLink link;
    TQelPCReportLinkDesignWindow window(&link);
    EXPECT_EQ(window.windowTitle(), "Report Designer");
    EXPECT_FALSE(window.Modified); // filling from the link is no change
    struct Case {
        bool wrap, expand, transparent;
        bool lastEnabled, colourEnabled;
    };
    // Stretching the last strip makes sense only when the report is both cut and stretched, so
    // that box needs wrap and expand together. The colour and its label need only a report that is
    // not transparent.
    const Case cases[] = {{true, true, false, true, true},
                          {false, true, false, false, true},
                          {true, false, true, false, false},
                          {false, false, true, false, false}};
    for (const Case &c : cases) {
        window.chbxWrapCells->setChecked(c.wrap);
        window.chbxScaleBands->setChecked(c.expand);
        window.chbxTransparent->setChecked(c.transparent);
        EXPECT_EQ(window.chbxScaleLastBand->isEnabled(), c.lastEnabled) << c.wrap << c.expand;
        EXPECT_EQ(window.ccbxColor->isEnabled(), c.colourEnabled);
        EXPECT_EQ(window.lblColor->isEnabled(), c.colourEnabled);
        // The window words these two boxes positively while the link stores the opposite, so both
        // values are inverted on the way.
        EXPECT_EQ(link.DontWrapCells(), !c.wrap);
        EXPECT_EQ(link.DontScaleBands(), !c.expand);
        EXPECT_EQ(link.Transparent(), c.transparent);
    }
    EXPECT_TRUE(window.Modified);
    window.chbxDrawBorder->setChecked(true);
    window.ccbxBorderColor->SetColorValue(Qt::red);
    EXPECT_TRUE(link.DrawBorder());
    EXPECT_EQ(link.BorderColor(), QColor(Qt::red));
    // the automatic entries: white colour, black border
    window.ccbxColor->setCurrentIndex(0);
    EXPECT_EQ(link.Color(), QColor(Qt::white));
}

// ---- memo and rich edit through PDF

struct MemoCase {
    const char *name;
    int pointSize;
    int lines;
};

TEST(MemoReportPdf, EveryLinePrintsOnceWithoutOverlapAndPagesEndBetweenLines)
{
    RegisterQelUIReportLinks();
    const MemoCase cases[] = {{"default", 8, 150}, {"twentyPoint", 20, 80}};
    for (const MemoCase &c : cases) {
        testsupport::ScratchDir dir;
        TQelMemo memo;
        memo.setFont(QFont("DejaVu Sans", c.pointSize));
        QStringList lines;
        for (int i = 0; i < c.lines; ++i)
            lines << QStringLiteral("line%1 text").arg(i);
        memo.SetText(lines.join("\r\n"));
        TQelComponentPrinter printer;
        auto link = printer.CreateLink(&memo);
        ASSERT_NE(qobject_cast<TQelMemoReportLink *>(link.get()), nullptr);
        const QString file = dir.file("memo.pdf");
        QString error;
        ASSERT_TRUE(printer.ExportToPdf(*link, file, &error)) << error.toStdString();
        // Worked out from the same font the memo prints with, so the expected page count follows
        // the fonts of the machine that runs the test.
        const int h = MemoLineHeight(memo.font());
        const int perPage = 1047 / h;
        testsupport::PdfProbe pdf(file);
        // Rounds up in whole numbers. With a line height of 15, a page of 1047 holds 69 lines, and
        // 150 lines need (150 + 68) / 69 = 3 pages.
        EXPECT_EQ(pdf.Pages, (c.lines + perPage - 1) / perPage) << c.name << " line height " << h;
        double lastBottom = -1;
        int lastPage = -1;
        for (int i = 0; i < c.lines; ++i) {
            const auto found = pdf.Find(QStringLiteral("line%1").arg(i));
            // Exactly one hit also means that "line1" is not found within "line10", so whole words
            // are compared.
            ASSERT_EQ(found.size(), 1u) << c.name << " line " << i;
            // Lines are compared only with the one before on the same page, since vertical
            // positions start again on a new page. The 0.01 allows for rounding in the PDF's
            // coordinates.
            if (found[0].Page == lastPage) {
                EXPECT_LE(lastBottom, found[0].YMin + 0.01) << c.name << " line " << i;
            }
            lastPage = found[0].Page;
            lastBottom = found[0].YMax;
        }
        EXPECT_EQ(pdf.WordsOutsideWidth(), 0) << c.name;
    }
}

TEST(MemoReportLink, LongLinesWrapIntoLinesOfEqualHeight)
{
    const QFont font("DejaVu Sans", 20);
    const QString longLine = QString("word ").repeated(60);
    const QStringList wrapped = CloneMemo({"short", longLine, ""}, font, 476);
    ASSERT_GT(wrapped.size(), 4);
    EXPECT_EQ(wrapped.first(), "short");
    EXPECT_EQ(wrapped.last(), "");
    // The pieces are joined without a separator, so the words only come apart if each piece keeps
    // the space it was broken at. simplified() evens out doubled and trailing spaces on both
    // sides.
    EXPECT_EQ(wrapped.mid(1, wrapped.size() - 2).join("").simplified(), longLine.simplified());
    EXPECT_GT(MemoLineHeight(font), MemoLineHeight(QFont("DejaVu Sans", 8)));

    TQelMemo memo;
    memo.setFont(font);
    memo.SetText("short\r\n" + longLine);
    TQelMemoReportLink link;
    link.SetComponent(&memo);
    link.RebuildReport();
    const TdxReportCell *root = link.ReportCells()->Body()->Cells(0);
    const int h = MemoLineHeight(font);
    for (int i = 0; i < root->CellCount(); ++i)
        EXPECT_EQ(root->Cells(i)->BoundsRect, QRect(0, i * h, 719, h)) << i;
}

// Guards the build against work that grows faster than the number of lines, and checks that a
// large memo loses none: one cell for each line.
TEST(MemoReportLink, FiftyThousandLinesBuild)
{
    TQelMemo memo;
    QStringList lines;
    for (int i = 0; i < 50000; ++i)
        lines << QStringLiteral("line %1").arg(i);
    memo.SetText(lines.join("\r\n"));
    TQelMemoReportLink link;
    link.SetComponent(&memo);
    link.RebuildReport();
    EXPECT_EQ(link.ReportCells()->Body()->Cells(0)->CellCount(), 50000);
}

TEST(RichEditReportPdf, EveryLayoutLinePrintsOnceInsideThePage)
{
    RegisterQelUIReportLinks();
    testsupport::ScratchDir dir;
    TQelRichEdit edit;
    QStringList paragraphs;
    // Every third paragraph gets 40 filler words and wraps, which is why more than 60 rows are
    // expected. The rest stay short, and only the first word of a paragraph is unique.
    for (int i = 0; i < 60; ++i)
        paragraphs << QStringLiteral("para%1 ").arg(i) + QString("filler ").repeated(i % 3 == 0 ? 40 : 1);
    edit.SetText(paragraphs.join("\r\n"));
    TQelComponentPrinter printer;
    auto link = printer.CreateLink(&edit);
    ASSERT_NE(qobject_cast<TQelRichEditReportLink *>(link.get()), nullptr);
    const QString file = dir.file("rich.pdf");
    QString error;
    ASSERT_TRUE(printer.ExportToPdf(*link, file, &error)) << error.toStdString();
    testsupport::PdfProbe pdf(file);
    ASSERT_TRUE(pdf.Error.isEmpty());
    // one row per layout line, each a full page's line
    const TdxReportCell *root = link->ReportCells()->Body()->Cells(0);
    EXPECT_GT(root->CellCount(), 60);
    // pages by hand: rows fill a page of 1047 until the next one does not fit
    int pages = 1, used = 0;
    for (int i = 0; i < root->CellCount(); ++i) {
        const int h = root->Cells(i)->BoundsRect.height();
        // A row is never split: when it does not fit, it opens the next page. With rows of 20, 52
        // of them fill 1040, and the 53rd would reach 1060 and moves on. The comma keeps both
        // assignments under the condition.
        if (used + h > 1047)
            ++pages, used = 0;
        used += h;
    }
    EXPECT_EQ(pdf.Pages, pages);
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(pdf.Find(QStringLiteral("para%1").arg(i)).size(), 1u) << i;
    EXPECT_EQ(pdf.WordsOutsideWidth(), 0);
}

} // namespace

namespace
{

TEST(ComponentPrinterExport, AFileThatCannotBeWrittenIsReportedInAnErrorDialog)
{
    RegisterQelUIReportLinks();
    testsupport::ScratchDir dir;
    TQelMemo memo;
    memo.SetText("text");
    TQelComponentPrinter printer;
    EXPECT_EQ(printer.PreviewCaption, "Print preview");
    auto link = printer.CreateLink(&memo);
    TDialogScript script;
    // The answer has to be queued before the export, because the dialog blocks the call until it
    // is pressed.
    script.Press("OK");
    // The folder "missing" does not exist, so the file cannot be opened. The failure comes back as
    // false and names the file in the dialog.
    EXPECT_FALSE(printer.ExportToPdfShown(*link, dir.file("missing/memo.pdf")));
    ASSERT_EQ(script.Shown().size(), 1);
    EXPECT_TRUE(script.Shown()[0].Message.contains("memo.pdf")) << script.Shown()[0].Message.toStdString();
    EXPECT_TRUE(printer.ExportToPdfShown(*link, dir.file("memo.pdf")));
    // Still the one dialog from the failure: a successful export shows none.
    EXPECT_EQ(script.Shown().size(), 1);
}

} // namespace

namespace
{

TEST(ComponentPrinterPreview, ThePreviewDrawsTheReportUnderItsCaption)
{
    RegisterQelUIReportLinks();
    TQelPrintingController controller;
    TQelMemo memo;
    memo.SetText("previewed");
    controller.ControlsToPrint()->Add()->SetControl(&memo);
    TQelComponentPrinter printer;
    auto link = printer.CreateLink(&controller);
    ASSERT_NE(link, nullptr);
    int progress = 0;
    link->OnProgress = [&](TBasedxReportLink *, int) { ++progress; };
    QString caption;
    // Has to be scheduled before Preview, which does not return until its dialog is closed. The
    // timer fires in the dialog's own event loop, waits up to five seconds for it to appear, notes
    // its title and rejects it; without this the test would hang.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return bool(QApplication::activeModalWidget() != nullptr); }, 5000));
        QWidget *dialog = QApplication::activeModalWidget();
        caption = dialog->windowTitle();
        static_cast<QDialog *>(dialog)->reject();
    });
    printer.Preview(*link);
    EXPECT_EQ(caption, "Print preview");
    EXPECT_GT(progress, 0);
    EXPECT_FALSE(link->ReportCells()->BoundsRect().isEmpty());

    // the controller's class offers its design window
    std::unique_ptr<QWidget> designer(TdxPSRegistry::CreateDesigner(&controller, link.get(), nullptr));
    EXPECT_NE(qobject_cast<TQelPCReportLinkDesignWindow *>(designer.get()), nullptr);
    EXPECT_FALSE(TdxPSRegistry::HasDesigner(&memo));
}

TEST(RichEditReportLink, PicturesPrintInTheirLines)
{
    testsupport::ScratchDir dir;
    TQelRichEdit edit;
    QTextCursor cursor(edit.document());
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (int i = 0; i < 200; ++i) {
        // Stored under the same name that insertImage uses below, so the layout can find the
        // picture and give its line the full 40 of height.
        edit.document()->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic%1").arg(i)),
                                     picture);
        cursor.insertText(QStringLiteral("before%1 ").arg(i));
        cursor.insertImage(QStringLiteral("pic%1").arg(i));
        cursor.insertBlock();
    }
    // Created directly rather than through CreateLink, so this test needs no registered link
    // classes.
    TQelRichEditReportLink link;
    link.SetComponent(&edit);
    TQelComponentPrinter printer;
    const QString file = dir.file("pictures.pdf");
    ASSERT_TRUE(printer.ExportToPdf(link, file));
    const TdxReportCell *root = link.ReportCells()->Body()->Cells(0);
    ASSERT_EQ(root->CellCount(), 200); // the empty last paragraph gets no row
    // The row has to be as tall as the picture in it, not just as the text beside it, or the
    // picture would run into the next row.
    EXPECT_GE(root->Cells(0)->BoundsRect.height(), 40);
    testsupport::PdfProbe pdf(file);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(pdf.Find(QStringLiteral("before%1").arg(i)).size(), 1u) << i;
}

} // namespace
