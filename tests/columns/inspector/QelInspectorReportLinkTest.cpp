// Printing the broker-bound inspector: its link, every visible row (children of collapsed rows
// too) with caption and value, at the page width, exported to PDF.
#include "columns/inspector/QelInspector.h"
#include "columns/inspector/QelInspectorRows.h"
#include "columns/inspector/QelPSInsLnk.h"
#include "tests/support/PdfProbe.h"
#include "tests/support/TestSupport.h"
#include "ui/printing/QelComponentPrinter.h"

#include <gtest/gtest.h>

namespace
{

// The 80 captioned rows form eight groups of ten: rows 0, 10, 20 and so on are top-level, and each
// is the parent of the nine after it.
TEST(InspectorReportPdf, EveryVisibleRowPrintsOnceWithItsValue)
{
    RegisterQelInspectorReportLinks();
    testsupport::ScratchDir dir;
    TQelInspector inspector;
    inspector.resize(300, 200);
    TdxInspectorRow *parent = nullptr;
    for (int i = 0; i < 80; ++i) {
        auto *row =
            inspector.CreateRow<TQelInspectorTextRow>(i % 10 == 0 || !parent ? nullptr : parent->Node());
        row->SetName(QStringLiteral("Row%1").arg(i));
        row->SetCaption(QStringLiteral("Caption%1").arg(i));
        row->SetText(QStringLiteral("value%1").arg(i));
        if (i % 10 == 0)
            parent = row;
    }
    inspector.CreateRow<TQelInspectorTextRow>()->SetCaption("Hidden");
    // The row just created is the last one, so this hides "Hidden" and leaves 80 rows to print.
    inspector.Rows(inspector.RowCount() - 1)->SetVisible(false);
    inspector.Collapse(inspector.Rows(0)->Node()); // children of collapsed rows print as well

    TQelComponentPrinter printer;
    auto link = printer.CreateLink(&inspector);
    auto *insLink = qobject_cast<TQelInspectorReportLink *>(link.get());
    // The cast yields null if the registration above did not pick this link type for the
    // inspector, so the test stops before using the pointer.
    ASSERT_NE(insLink, nullptr);
    EXPECT_TRUE(insLink->AutoNodesExpand);
    EXPECT_TRUE(insLink->AutoWidth);
    const QString file = dir.file("inspector.pdf");
    QString error;
    ASSERT_TRUE(printer.ExportToPdf(*link, file, &error)) << error.toStdString();
    const TdxReportCell *body = link->ReportCells()->Body();
    ASSERT_EQ(body->CellCount(), 80);
    EXPECT_EQ(body->BoundsRect.width(), 719); // the page width
    // rows of the inspector's row height on a page of 1047
    const int rowHeight = body->Cells(0)->BoundsRect.height();
    // Integer division, as a row is not split over two pages. With a height of 20, 52 rows fit and
    // 80 rows need (80 + 51) / 52 = 2 pages.
    const int perPage = 1047 / rowHeight;
    testsupport::PdfProbe pdf(file);
    EXPECT_EQ(pdf.Pages, (80 + perPage - 1) / perPage);
    for (int i = 0; i < 80; ++i) {
        const auto caption = pdf.Find(QStringLiteral("Caption%1").arg(i));
        const auto value = pdf.Find(QStringLiteral("value%1").arg(i));
        // One hit each requires whole-word matching, since "Caption1" is also the start of
        // "Caption10". It also makes the [0] below valid.
        ASSERT_EQ(caption.size(), 1u) << i;
        ASSERT_EQ(value.size(), 1u) << i;
        EXPECT_EQ(caption[0].Page, value[0].Page);
        // The caption has to end to the left of where its value starts, so the two columns do not
        // overlap.
        EXPECT_LT(caption[0].XMax, value[0].XMin);
    }
    EXPECT_TRUE(pdf.Find("Hidden").empty());
    EXPECT_EQ(pdf.WordsOutsideWidth(), 0);
}

} // namespace
